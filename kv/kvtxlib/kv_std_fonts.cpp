/*
 * Keeps the built-in screen and print fonts as constant rows, expands them into measured table
 * entries, and converts fonts and print elements to and from comma-separated INI text. The default
 * builders read the screen width once, then pass each row through kv_make_font and
 * kv_measure_font. Reading a font back yields only the request, so whoever stores it in an entry
 * must call kv_measure_font again for the metrics to match. The parsers fall back to the present
 * value item by item, so a partly unreadable value still applies its readable parts. Pen specs are
 * derived from the edge widths and the printer.
 */
#include "kv/kvtxlib/kv_std_fonts.h"

#include <charconv>
#include <vector>

#include "platform/win/codepage.h"

namespace {

struct Font_Row {
  const char* name;
  int size;
  Kv_Font_Pitch pitch;
  unsigned styles;
  int charset;
};

constexpr Kv_Font_Pitch def = Kv_Font_Pitch::default_pitch;
constexpr Kv_Font_Pitch fixed = Kv_Font_Pitch::fixed;

// A row's position is its index in the finished table, so reordering rows changes which font an
// index gives. A missing row would be zero-filled with a null name, which std::string_view cannot
// take; change the count and the rows together.
constexpr Font_Row screen_rows[kv_screen_font_count] = {
    {"Tahoma", 8, def, 0, 238},
    {"Tahoma", 8, def, 0, 238},
    {"Tahoma", 8, def, 0, 238},
    {"Courier New", 8, fixed, 0, 238},
    {"Arial", 10, def, kv_font_bold, 238},
    {"Arial", 10, def, kv_font_bold, 238},
    {"Arial", 10, def, kv_font_bold, 238},
    {"Tahoma", 8, def, kv_font_italic, 238},
    {"Courier New", 9, fixed, 0, 238},
    {"Arial", 10, def, kv_font_bold, 238},
};

constexpr Font_Row print_rows[kv_print_font_count] = {
    {"Arial", 8, fixed, 0, 238},
    {"Arial", 10, def, kv_font_bold, 238},
    {"Arial", 8, def, kv_font_bold, 238},
    {"Arial", 8, def, 0, 238},
    {"Arial", 9, def, kv_font_bold, 238},
    {"Arial", 8, def, kv_font_bold, 238},
    {"Arial", 8, def, 0, 238},
    {"Arial", 9, def, kv_font_bold, 238},
    {"Arial", 10, def, kv_font_bold, 238},
    {"Marlett", 10, def, 0, 1},
    {"Arial", 1, def, 0, 1},
};

// The font must be set before measuring, because kv_measure_font reads it from the entry.
Kv_Font_Entry entry_of(const Font_Row& row, Kv_Ui& ui, int screen_width) {
  Kv_Font_Entry e;
  e.font = kv_make_font(row.name, row.size, row.pitch, row.styles, row.charset, screen_width);
  kv_measure_font(e, ui);
  return e;
}

// Items of a ", "-joined list, trimmed.
std::vector<std::string> split_list(std::string_view value) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    std::string_view item = value.substr(start, comma == std::string_view::npos ? comma : comma - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    // Empty items are kept so that later ones hold their positions: "8, , 1" gives "8", "" and
    // "1".
    items.emplace_back(item);
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

// The whole text must be a decimal number that fits an int; "", "12pt" and "+5" all give nullopt.
std::optional<int> to_int(const std::string& text) {
  int v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

// Empty items are left out together with their separator, so an edge of width 2 without a name
// gives "2".
std::string join(std::initializer_list<std::string> items) {
  std::string out;
  for (const std::string& item : items) {
    if (item.empty()) continue;
    if (!out.empty()) out += ", ";
    out += item;
  }
  return out;
}

}  // namespace

int kv_default_font_size(int screen_width) { return screen_width == 640 || screen_width == 800 ? 8 : 10; }

Kv_Font_Request kv_make_font(std::string_view name, int size_points, Kv_Font_Pitch pitch, unsigned styles,
                             int charset, int screen_width) {
  Kv_Font_Request f;
  f.name = std::string(name);
  f.size_points = size_points == 0 ? kv_default_font_size(screen_width) : size_points;
  f.pitch = pitch;
  // Only the low four style bits survive: 17 becomes 1.
  f.styles = styles & 15u;
  f.charset = charset;
  return f;
}

void kv_measure_font(Kv_Font_Entry& entry, Kv_Ui& ui) { entry.metrics = ui.font_metrics(entry.font); }

Kv_Screen_Fonts kv_default_screen_fonts(Kv_Ui& ui) {
  const int width = ui.screen_metrics().width;
  Kv_Screen_Fonts table;
  for (int i = 0; i < kv_screen_font_count; ++i) table[static_cast<size_t>(i)] = entry_of(screen_rows[i], ui, width);
  return table;
}

Kv_Print_Fonts kv_default_print_fonts(Kv_Ui& ui) {
  const int width = ui.screen_metrics().width;
  Kv_Print_Fonts table;
  for (int i = 0; i < kv_print_font_count; ++i) table[static_cast<size_t>(i)] = entry_of(print_rows[i], ui, width);
  return table;
}

// Members not set here, such as the page numbers and the line spacing, keep the defaults of the
// struct.
Kv_Print_Elements kv_default_print_elements() {
  Kv_Print_Elements e;
  e.edges[0] = {win::utf8_to_cp1250("Krawędź wewnętrzna"), 2};
  e.edges[1] = {win::utf8_to_cp1250("Krawędź zewnętrzna"), 5};
  e.edges[2] = {win::utf8_to_cp1250("Krawędź kropkowana"), 2};
  e.page_number_name = "Numer strony";
  e.page_header_name = win::utf8_to_cp1250("Nagłówek strony");
  e.line_spacing_name = win::utf8_to_cp1250("Odstęp między wierszami");
  return e;
}

std::string kv_font_ini_value(const Kv_Font_Request& font) {
  return std::to_string(font.size_points) + ", " + std::to_string(static_cast<int>(font.pitch)) + ", " +
         std::to_string(font.styles) + ", " + font.name + ", " + std::to_string(font.charset);
}

std::optional<Kv_Font_Request> kv_parse_font_ini_value(std::string_view value, const Kv_Font_Request& current) {
  if (value.empty()) return std::nullopt;
  const std::vector<std::string> items = split_list(value);
  Kv_Font_Request f = current;
  // Gives null for an item that is absent or blank, which leaves that field as copied from
  // current.
  auto item = [&](size_t i) -> const std::string* { return i < items.size() && !items[i].empty() ? &items[i] : nullptr; };
  if (auto* s = item(0)) f.size_points = to_int(*s).value_or(f.size_points);
  if (auto* s = item(1)) {
    const int p = to_int(*s).value_or(static_cast<int>(f.pitch));
    // The range check comes before the cast, so a number outside 0 to 2 keeps the present pitch.
    if (p >= 0 && p <= 2) f.pitch = static_cast<Kv_Font_Pitch>(p);
  }
  if (auto* s = item(2)) f.styles = static_cast<unsigned>(to_int(*s).value_or(static_cast<int>(f.styles))) & 15u;
  if (auto* s = item(3)) f.name = *s;
  if (auto* s = item(4)) f.charset = to_int(*s).value_or(f.charset);
  // Runs even when the text held no character set, so a 0 taken over from current also becomes
  // 238.
  if (f.charset == 0) f.charset = 238;
  return f;
}

// An n outside 1 to 5 gives an empty string, which the parser below rejects.
std::string kv_print_element_ini_value(const Kv_Print_Elements& elements, int n) {
  if (n >= 1 && n <= 3) {
    const Kv_Print_Edge& edge = elements.edges[static_cast<size_t>(n - 1)];
    return join({std::to_string(edge.width), edge.name});
  }
  if (n == 4)
    return join({std::to_string(elements.page_number_a), std::to_string(elements.page_number_b), elements.page_number_name});
  if (n == 5) return join({std::to_string(elements.line_spacing), elements.line_spacing_name});
  return {};
}

// Only the numbers are read back; names in the text are ignored. True means that n and the value
// were accepted, not that a number changed: for element 4, "3, x" sets page_number_a to 3 and
// keeps page_number_b.
bool kv_parse_print_element_ini_value(Kv_Print_Elements& elements, int n, std::string_view value) {
  // Checking n first keeps the index n - 1 below within the three edges.
  if (value.empty() || n < 1 || n > 5) return false;
  const std::vector<std::string> items = split_list(value);
  auto number = [&](size_t i, int& target) {
    if (i < items.size()) target = to_int(items[i]).value_or(target);
  };
  if (n <= 3) {
    number(0, elements.edges[static_cast<size_t>(n - 1)].width);
    return true;
  }
  if (n == 4) {
    number(0, elements.page_number_a);
    number(1, elements.page_number_b);
    return true;
  }
  number(0, elements.line_spacing);
  return true;
}

std::array<Kv_Pen_Spec, 3> kv_print_pen_specs(const Kv_Print_Elements& elements, const Kv_Printer_Info* printer) {
  std::array<Kv_Pen_Spec, 3> pens;
  pens[0] = {Kv_Pen_Style::solid, elements.edges[0].width, {}};
  pens[1] = {Kv_Pen_Style::solid, elements.edges[1].width, {}};
  const int dotted = elements.edges[2].width;
  if (printer && printer->is_pdf) {
    pens[2] = {Kv_Pen_Style::dot, 2 * dotted, {}};
    return pens;
  }
  const int resolution = printer ? printer->resolution_x : 600;
  // Adding 48, half of 96, rounds to the nearest pixel. At 600 pixels per inch, 1 gives 648 / 96 =
  // 6 and 2 gives 1248 / 96 = 13.
  const auto scale = [resolution](int pixels_at_96) { return (pixels_at_96 * resolution + 48) / 96; };
  pens[2] = {Kv_Pen_Style::user_dashes, dotted, {scale(1), scale(2)}};
  return pens;
}
