#pragma once
// The one road from the portable core to the user. The core never opens a window: it
// asks the current Kv_Ui, which the windows (Qt) implement and which, without them,
// answers headless: the message goes to standard error and the default button wins.
// All texts are Windows-1250 bytes.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// Message-box flags as the catalogue styles carry them: the low four bits are the
// button set, bits 4 to 7 the icon.
enum : unsigned {
  kv_mb_ok = 0x00,
  kv_mb_ok_cancel = 0x01,
  kv_mb_abort_retry_ignore = 0x02,
  kv_mb_yes_no_cancel = 0x03,
  kv_mb_yes_no = 0x04,
  kv_mb_retry_cancel = 0x05,
  kv_mb_button_mask = 0x0F,

  kv_mb_icon_error = 0x10,
  kv_mb_icon_question = 0x20,
  kv_mb_icon_exclamation = 0x30,
  kv_mb_icon_information = 0x40,
  kv_mb_icon_mask = 0xF0,

  kv_mb_topmost = 0x40000,  // carried by one style; the dialog is always on top anyway
};

// Results of the message dialog (the Win32 button codes); an extra button answers
// -1, -2, ... by its position among the extras.
enum : int {
  kv_id_ok = 1,
  kv_id_cancel = 2,
  kv_id_abort = 3,
  kv_id_retry = 4,
  kv_id_ignore = 5,
  kv_id_yes = 6,
  kv_id_no = 7,
};

// Answers of `warning`: the key codes of Enter, Escape and the space bar.
enum : int {
  kv_answer_ok = 13,      // OK or Yes
  kv_answer_cancel = 27,  // Cancel
  kv_answer_no = 32,      // No
};

// What the message dialog is asked to show.
struct Kv_Message_Request {
  std::string text;            // lines separated by "\n"
  std::string title;
  unsigned flags = 0;          // button set | icon
  std::string extra_captions;  // "|"-separated extra buttons, may be empty
  std::string captions;        // "|"-separated standard captions; an empty item keeps the built-in one
  bool with_dont_show = false; // show the "Nie pokazuj wiecej" check box
};

// Kinds of the plain message box of the component library.
enum class Kv_Box_Kind {
  error,     // title "Blad", error icon, OK
  question,  // title "Uwaga", question icon, OK and Cancel
  plain,     // empty title, no icon, OK
};

struct Kv_Screen_Metrics {
  int width = 1920;           // primary screen, pixels
  int height = 1080;
  int virtual_width = 1920;   // all monitors together
  int virtual_height = 1080;
  int pixels_per_inch = 96;
};

enum class Kv_Font_Pitch { default_pitch = 0, variable = 1, fixed = 2 };

enum : unsigned {
  kv_font_bold = 1,
  kv_font_italic = 2,
  kv_font_underline = 4,
  kv_font_strike_out = 8,
};

// A font as the core describes it; the windows turn it into a font object.
struct Kv_Font_Request {
  std::string name;       // "Tahoma"
  int size_points = 8;
  Kv_Font_Pitch pitch = Kv_Font_Pitch::default_pitch;
  unsigned styles = 0;    // kv_font_* bits
  int charset = 238;      // east European
  bool operator==(const Kv_Font_Request&) const = default;
};

struct Kv_Font_Metrics {
  int text_height = 0;        // pixels
  int average_char_width = 0; // pixels
};

enum class Kv_Window_State { normal, minimized, maximized };

// Where a window is, as a placement is recorded from it and applied to it.
struct Kv_Window_Geometry {
  int left = 0, top = 0, width = 0, height = 0;  // the window as it stands
  Kv_Window_State state = Kv_Window_State::normal;
  // The position it returns to from minimized or maximized.
  int normal_left = 0, normal_top = 0, normal_width = 0, normal_height = 0;
};

// A window whose placement the settings store records and restores. The forms
// implement it; tests use a plain struct.
class Kv_Placeable_Window {
public:
  virtual ~Kv_Placeable_Window() = default;
  // False when the platform cannot say where the window is (nothing is recorded then).
  virtual bool get_geometry(Kv_Window_Geometry& out) const = 0;
  virtual int get_width() const = 0;
  virtual int get_height() const = 0;
  virtual void set_size(int width, int height) = 0;
  virtual void set_left(int left) = 0;
  virtual void set_top(int top) = 0;
  virtual void set_window_state(Kv_Window_State state) = 0;
};

class Kv_Ui {
public:
  virtual ~Kv_Ui() = default;

  // The message dialog. Returns kv_id_* of the pressed button or -(n) for the n-th
  // extra button; closing the window answers as the cancel button. When dont_show is
  // given, it receives the state of the check box.
  virtual int show_message_dialog(const Kv_Message_Request& request, bool* dont_show) = 0;
  // The plain message box; returns kv_id_ok or kv_id_cancel.
  virtual int message_box(Kv_Box_Kind kind, std::string_view text) = 0;
  // The box of a fatal error, titled "Error Exit"; the caller ends the process after it.
  virtual void fatal_box(std::string_view text) = 0;

  // The application's typing mode for new forms (insert when nobody answers).
  virtual bool insert_mode() = 0;
  // An editor asks the application to switch to mode; true when it did (the editor
  // then swallows the Insert key).
  virtual bool request_insert_mode(bool mode) = 0;

  virtual Kv_Screen_Metrics screen_metrics() = 0;
  virtual Kv_Font_Metrics font_metrics(const Kv_Font_Request& font) = 0;
  // Width in pixels of one line of text in the message font.
  virtual int message_text_width(std::string_view line) = 0;
};

// The answer a dialog gives when nobody presses anything: the default button ("$"
// marker, else the first), as Enter would.
int kv_default_dialog_answer(const Kv_Message_Request& request);

// Writes to standard error and answers with the defaults; the process-wide default.
class Kv_Headless_Ui : public Kv_Ui {
public:
  int show_message_dialog(const Kv_Message_Request& request, bool* dont_show) override;
  int message_box(Kv_Box_Kind kind, std::string_view text) override;
  void fatal_box(std::string_view text) override;
  bool insert_mode() override { return true; }
  bool request_insert_mode(bool) override { return false; }
  Kv_Screen_Metrics screen_metrics() override { return {}; }
  Kv_Font_Metrics font_metrics(const Kv_Font_Request& font) override;
  int message_text_width(std::string_view line) override;
};

// For tests: answers from a queue (the default answer once it is empty) and keeps
// everything it was asked.
class Kv_Scripted_Ui : public Kv_Headless_Ui {
public:
  struct Box { Kv_Box_Kind kind; std::string text; };

  std::deque<int> dialog_answers;          // show_message_dialog results, in order
  std::deque<bool> dont_show_answers;      // check box states, in order (false once empty)
  std::deque<int> box_answers;             // message_box results
  bool insert = true;
  bool accept_insert_requests = false;
  Kv_Screen_Metrics screen;

  std::vector<Kv_Message_Request> dialogs; // every dialog asked for
  std::vector<Box> boxes;
  std::vector<std::string> fatal_texts;
  std::vector<bool> insert_requests;

  int show_message_dialog(const Kv_Message_Request& request, bool* dont_show) override;
  int message_box(Kv_Box_Kind kind, std::string_view text) override;
  void fatal_box(std::string_view text) override;
  bool insert_mode() override { return insert; }
  bool request_insert_mode(bool mode) override;
  Kv_Screen_Metrics screen_metrics() override { return screen; }
};

// The current implementation; the headless one until the windows install theirs.
Kv_Ui& kv_ui();
// Installs ui (nullptr: back to headless) and returns the previous one. The caller
// keeps ownership; ui must outlive its installation.
Kv_Ui* set_kv_ui(Kv_Ui* ui);

// Installs a ui for the life of a scope (tests, the conversion road).
class Kv_Ui_Scope {
public:
  explicit Kv_Ui_Scope(Kv_Ui& ui) : previous_(set_kv_ui(&ui)) {}
  ~Kv_Ui_Scope() { set_kv_ui(previous_); }
  Kv_Ui_Scope(const Kv_Ui_Scope&) = delete;
  Kv_Ui_Scope& operator=(const Kv_Ui_Scope&) = delete;

private:
  Kv_Ui* previous_;  // not owned
};
