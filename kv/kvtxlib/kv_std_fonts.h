#pragma once
// The standard fonts of the grids, the look updater and the report engine, and the
// print elements of the report engine, as plain data. The windows turn the font
// descriptions into font objects and measure them (Kv_Ui::font_metrics); the INI form
// of a font table and of the print elements is text, handled here.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "kv/kvtxlib/kv_ui.h"

inline constexpr int kv_screen_font_count = 10;
inline constexpr int kv_print_font_count = 11;

// One entry of a font table: the font and what it measures.
struct Kv_Font_Entry {
  Kv_Font_Request font;
  Kv_Font_Metrics metrics;  // filled by measuring
};

using Kv_Screen_Fonts = std::array<Kv_Font_Entry, kv_screen_font_count>;
using Kv_Print_Fonts = std::array<Kv_Font_Entry, kv_print_font_count>;

// The default size of a font given as size 0: 8 points on a 640 or 800 pixel wide
// screen, else 10.
int kv_default_font_size(int screen_width);

// A font description; size 0 takes kv_default_font_size of the primary screen.
Kv_Font_Request kv_make_font(std::string_view name, int size_points, Kv_Font_Pitch pitch, unsigned styles,
                             int charset, int screen_width);

// The default tables (all black, character set 238 unless stated), measured through ui.
Kv_Screen_Fonts kv_default_screen_fonts(Kv_Ui& ui);
Kv_Print_Fonts kv_default_print_fonts(Kv_Ui& ui);

// Re-measures one entry (after its font changed).
void kv_measure_font(Kv_Font_Entry& entry, Kv_Ui& ui);

// --- Print elements ---------------------------------------------------------------
struct Kv_Print_Edge {
  std::string name;  // Windows-1250
  int width = 0;     // pen width
};

struct Kv_Print_Elements {
  std::array<Kv_Print_Edge, 3> edges;   // inner, outer, dotted
  std::string page_number_name;         // "Numer strony"
  int page_number_a = 1, page_number_b = 1;
  std::string page_header_name;         // "Naglowek strony"
  std::string page_header_text = "  ";  // two blanks once the print fonts are filled
  int page_header_font = 2;
  std::string line_spacing_name;        // "Odstep miedzy wierszami"
  int line_spacing = 0;
};

Kv_Print_Elements kv_default_print_elements();

// The pens of the three edges as plain data; the windows make pen objects of them.
enum class Kv_Pen_Style { solid, dot, user_dashes };
struct Kv_Pen_Spec {
  Kv_Pen_Style style = Kv_Pen_Style::solid;
  int width = 1;
  std::array<int, 2> dashes{};  // on, off in device pixels (user_dashes only)
};
struct Kv_Printer_Info {
  bool is_pdf = false;          // prints into a PDF file
  int resolution_x = 600;       // horizontal pixels per inch
};
// Inner and outer edge: solid pens of their widths. Dotted edge: on a PDF printer a
// dotted pen twice its width, else dashes of 1 on, 2 off at 96 pixels per inch, scaled
// to the printer's resolution (600 without a printer).
std::array<Kv_Pen_Spec, 3> kv_print_pen_specs(const Kv_Print_Elements& elements, const Kv_Printer_Info* printer);

// --- INI form ---------------------------------------------------------------------
// A font as the value of key "Czcionka<n>": size, pitch, styles, name, character set,
// joined with ", ".
std::string kv_font_ini_value(const Kv_Font_Request& font);
// Reads such a value back; a missing or empty value gives nullopt (the entry stays as
// it is); a character set of 0 reads as 238; missing items keep those of `current`.
std::optional<Kv_Font_Request> kv_parse_font_ini_value(std::string_view value, const Kv_Font_Request& current);

// Print element n (1 to 5) as the value of key "ElementWydruku<n>", and back (false
// when the value is missing or empty: the element stays as it is).
std::string kv_print_element_ini_value(const Kv_Print_Elements& elements, int n);
bool kv_parse_print_element_ini_value(Kv_Print_Elements& elements, int n, std::string_view value);
