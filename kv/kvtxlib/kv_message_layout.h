#pragma once
// The message dialog's arithmetic: which buttons it has, where they sit, how wide the
// dialog becomes and where the text lines go. Pure functions, so the windows only
// place what comes out and the tests need no window. Texts are Windows-1250.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Fixed measures of the dialog, in pixels.
inline constexpr int kv_dlg_button_width = 100;
inline constexpr int kv_dlg_button_height = 25;
inline constexpr int kv_dlg_button_step_x = 108;
inline constexpr int kv_dlg_button_step_y = 33;
inline constexpr int kv_dlg_button_margin = 8;
inline constexpr int kv_dlg_border = 12;        // border width of the icon and message panels
inline constexpr int kv_dlg_icon_panel_width = 44;
inline constexpr int kv_dlg_image_size = 32;
inline constexpr int kv_dlg_max_width = 520;
inline constexpr int kv_dlg_check_left = 9;
inline constexpr int kv_dlg_check_height = 20;

struct Kv_Dialog_Button {
  std::string name;      // "Btn1", "Btn2", ...
  std::string caption;   // markers removed
  int value = 0;         // kv_id_* for a standard button, -(n) for the n-th extra
  bool shield = false;   // "~": the elevation shield
  int left = 0;          // within the button panel
  int top = 0;
};

struct Kv_Dialog_Buttons {
  std::vector<Kv_Dialog_Button> buttons;
  int default_index = 0;   // pressed by Enter
  int cancel_index = -1;   // pressed by Escape and by closing the window; -1 none
  int width = 0;           // width the buttons need (largest left + 108)
  int panel_height = 0;    // height of the button panel (largest top + 33)
};

// Caption of the dialog's check box, "Nie pokazuj wiecej" with its Polish letter.
const std::string& kv_dlg_dont_show_caption();

// Items of a "|"-separated list; an empty list has none.
std::vector<std::string> kv_split_caption_list(std::string_view list);

// The buttons of button set `set` (flags & 15) with the caller's standard captions
// (an empty item keeps the built-in caption) and extra buttons. Sets 2 (Abort, Retry,
// Ignore) and 5 (Retry, Cancel) are supported as well, with their Win32 values.
Kv_Dialog_Buttons kv_make_dialog_buttons(unsigned set, std::string_view extra_captions,
                                         std::string_view captions);

// The answer when the window is closed without a button: that of the cancel button.
int kv_dialog_close_answer(const Kv_Dialog_Buttons& buttons);

struct Kv_Dialog_Label {
  std::string name;                 // "Txt1", ...
  std::string text;                 // one line of the message
  std::vector<std::string> wrapped; // the line as it is shown, wrapped at the text width
  int left = 0, top = 0, width = 0, height = 0;  // within the message panel
};

struct Kv_Dialog_Layout {
  std::vector<Kv_Dialog_Label> labels;
  int text_width = 0;     // the widest unwrapped line
  int client_width = 0;
  int client_height = 0;
  int main_height = 0;    // height of the panel holding icon and text
  int space_height = 1;   // the spacer above the first line (centres short text beside the icon)
  int button_shift = 0;   // every button moves right by this much
  int check_top = 0;      // top of the check box in the button panel
};

struct Kv_Dialog_Metrics {
  std::function<int(std::string_view)> text_width;  // pixels of one line of text
  int line_height = 13;                              // pixels of one wrapped line
  int virtual_screen_width = 1920;
  bool has_icon = true;
};

// Lays out `text` for buttons made by kv_make_dialog_buttons.
Kv_Dialog_Layout kv_layout_message_dialog(std::string_view text, const Kv_Dialog_Buttons& buttons,
                                          const Kv_Dialog_Metrics& metrics);

// Greedy word wrap at `width` pixels; a word wider than the line is broken between
// characters. Always at least one line.
std::vector<std::string> kv_wrap_text_line(std::string_view line, int width,
                                           const std::function<int(std::string_view)>& text_width);
