#pragma once
// The form bases of the system's dialogs and pages: TKVForm (plain), TSizeForm
// (minimum size, look, insert mode), TTabForm (a borderless page docked into another
// window) and TIniForm (a dialog that remembers where it was, in the settings'
// window placements or in the INI file).
#include <cstdint>
#include <string>
#include <string_view>

#include "kv/kvtxlib/kv_config_windows.h"
#include "kv/kvtxlib/kv_std_fonts.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/vcl/vcl_forms.h"

// One element of a colour scheme as the look updater reads it.
struct Kv_Text_Element {
  std::string name;            // Windows-1250
  int attribute = 0;
  int font_index = 0;          // into the screen font table
  vcl::TColor text_color = vcl::clWindowText;
  vcl::TColor back_color = vcl::clWindow;
};

// The slots of a screen colour scheme, in the order of its 19 elements.
enum : int {
  te_marked_text = 0,         // "Markowany tekst"
  te_table_header = 1,        // "Nagłówek tabeli"
  te_blocked_resource = 2,    // "Nakład zablokowany"
  te_active_field = 3,        // "Pole aktywne"
  te_marked_field = 4,        // "Pole wyróżnione"
  te_element_name = 5,        // "Nazwa elementu"
  te_option_description = 6,  // "Opis opcji"
  te_edited_field = 7,        // "Pole edytowane"
  te_unavailable_field = 8,   // "Pole niedostępne"
  te_basic_field = 9,         // "Pole podstawowe"
  te_fixed_text = 10,         // "Tekst stały"
  te_browsed_text = 11,       // "Teksty przeglądane"
  te_active_tab = 12,         // "Zakładka aktywna"
  te_inactive_tab = 13,       // "Zakładka nieaktywna"
  te_group_name = 14,         // "Nazwa grupy"
  te_chapter_name = 15,       // "Nazwa rozdziału"
  te_wrong_entry = 16,        // "Błędny wpis"
  te_note = 17,               // "Notatka"
  te_estimate_name = 18,      // "Nazwa kosztorysu"
};

// The look parameters every form copies when it is made.
struct Kv_Look_Params {
  const Kv_Screen_Fonts* screen_fonts = nullptr;        // not owned
  const Kv_Text_Element* screen_text_elements = nullptr; // not owned; 19 entries
  int screen_text_element_count = 0;
  const Kv_Text_Element* print_text_elements = nullptr;  // not owned; 11 entries
  const Kv_Print_Fonts* print_fonts = nullptr;          // not owned
};

// The look hook: restyles control (and, with include_control false, only what it holds).
using Kv_Look_Hook = void (*)(vcl::TControl* control, bool include_control, const Kv_Look_Params& params);

// 1 while a form is being restyled; the controls skip work while it is set.
extern uint8_t form_resizing;

// A control whose typing mode follows the application's (the edits, multi-line edits
// and combos of the control library implement it).
class Kv_Insert_Mode_Target {
public:
  virtual ~Kv_Insert_Mode_Target() = default;
  virtual void set_insert_mode(bool insert) = 0;
};

// Every control below control (not control itself), windowed ones searched too, that
// takes the typing mode gets mode. A null control does nothing.
void set_insert_mode_recursive(vcl::TWinControl* control, bool mode);

class TKVForm : public vcl::TForm {
public:
  explicit TKVForm(vcl::TComponent* owner) : vcl::TForm(owner) {}
};

class TSizeForm : public TKVForm, public Kv_Placeable_Window {
public:
  explicit TSizeForm(vcl::TComponent* owner);

  static void set_look_hook(Kv_Look_Hook hook, const Kv_Look_Params& params);
  static Kv_Look_Hook look_hook();

  void set_min_size(int min_client_width, int min_client_height);
  void enforce_min_size();
  // Makes control the active control only when it and every parent are visible and enabled.
  void safe_focus(vcl::TWinControl* control);
  virtual void update_look();
  virtual void apply_look(vcl::TControl* control);
  virtual void set_insert_mode(bool insert);
  const Kv_Look_Params& look() const { return look_; }

  void DoShow() override;

  // Kv_Placeable_Window
  bool get_geometry(Kv_Window_Geometry& out) const override;
  int get_width() const override { return Width(); }
  int get_height() const override { return Height(); }
  void set_size(int width, int height) override { SetBounds(Left(), Top(), width, height); }
  void set_left(int left) override { SetLeft(left); }
  void set_top(int top) override { SetTop(top); }
  void set_window_state(Kv_Window_State state) override;

protected:
  int design_width_ = 0, design_height_ = 0;
  int min_client_width_ = 0, min_client_height_ = 0;

private:
  Kv_Look_Params look_;
  bool look_flag_ = false;
  bool insert_mode_asked_ = false;
};

class TTabForm : public TSizeForm {
public:
  explicit TTabForm(vcl::TComponent* owner);
  void embed(vcl::TWinControl* container, vcl::TAlign align, bool visible);
};

class TIniForm : public TSizeForm {
public:
  // Throws std::runtime_error when the INI file name was never set.
  explicit TIniForm(vcl::TComponent* owner);

  // Sets the INI file once; a second call throws std::runtime_error.
  static void set_ini_filename(std::string_view name);
  static const std::string& ini_filename();
  // Forgets the INI file name (tests).
  static void reset_ini_filename();
  static KV_windows_config* windows_config;  // not owned; null: the INI file keeps positions

  // Sizes and centres the form, then applies the saved position; returns the data text
  // saved with it ("" when nothing was saved). A size of 0 keeps the form's own.
  std::string load_position(std::string_view id, int min_client_width, int min_client_height, int client_width = 0,
                            int client_height = 0, vcl::TWindowState state = vcl::TWindowState::wsNormal,
                            std::string_view section = {});
  // Stores the position with the data text; a failed INI write is reported.
  [[nodiscard]] Kv_Status save_position(std::string_view data = {});

  std::string Id;
  std::string section = "Windows";
};
