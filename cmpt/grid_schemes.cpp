/*
 * Builds the default text styles of the grids from two constant tables and sets up the screen and
 * print fonts with them. create_grid_fonts copies the tables into the global arrays and hands
 * those arrays to init_fonts; free_grid_fonts gives back the fonts and leaves the arrays filled.
 * The default_ functions return fresh copies and do not touch the globals.
 */
#include "cmpt/grid_schemes.h"

#include <cstdint>

#include "kv/kvtxlib/kv_ui.h"
#include "kv/kvtxlib/ui/kv_look.h"
#include "platform/win/codepage.h"

// Being static objects, these arrays outlive any pointer to their data that is passed on; their
// elements hold no scheme until create_grid_fonts has run.
std::array<TEXT_ELEM, grid_screen_elem_count> grid_screen_text_elems;
std::array<TEXT_ELEM, grid_print_elem_count> grid_print_text_elems;
Kv_Screen_Fonts grid_screen_fonts;
Kv_Print_Fonts grid_print_fonts;

namespace {

struct Elem_Row {
  const char* name_utf8;
  int attribute;
  int font;
  // Colours are in TColor order, blue-green-red from the high end, so 0x000000FF is red and
  // 0x00FF0000 is blue.
  std::uint32_t text;
  std::uint32_t back;
};

// 0x80000000 + n is system colour n; 0xFF in the high byte is left to the grids.
constexpr Elem_Row screen_rows[grid_screen_elem_count] = {
    {"Markowany tekst", 0, 0, 0x8000000E, 0x8000000D},
    {"Nagłówek tabeli", 3, 2, 0x007F007F, 0x8000000F},
    {"Nakład zablokowany", 7, 7, 0x00000000, 0x00FFFFFF},
    {"Pole aktywne", 6, 0, 0x00000000, 0x0042AEFE},
    {"Pole wyróżnione", 6, 0, 0x00000000, 0x0059DAFF},
    {"Nazwa elementu", 7, 6, 0x000000FF, 0x00FFFFFF},
    {"Opis opcji", 0, 0, 0x00000000, 0x00FFFFFF},
    {"Pole edytowane", 6, 0, 0x00000000, 0x0080FFFF},
    {"Pole niedostępne", 3, 0, 0x80000012, 0x8000000F},
    {"Pole podstawowe", 3, 0, 0x00000000, 0x00FFFFFF},
    {"Tekst stały", 2, 0, 0x00000000, 0x00FFFFFF},
    {"Teksty przeglądane", 11, 3, 0x00000000, 0x00FFFFFF},
    {"Zakładka aktywna", 0, 1, 0x000000FF, 0xFF00000F},
    {"Zakładka nieaktywna", 0, 1, 0x00000000, 0xFF00000F},
    {"Nazwa grupy", 7, 5, 0x00FF0000, 0x00FFFFFF},
    {"Nazwa rozdziału", 7, 4, 0x00008000, 0x00FFFFFF},
    {"Błędny wpis", 0, 0, 0x000000FF, 0x00FFFFFF},
    {"Notatka", 1, 8, 0x00000000, 0x00FFFFFF},
    {"Nazwa kosztorysu", 7, 9, 0x00FF00FF, 0x00FFFFFF},
};

// The printed elements are all black on white and differ only in attribute and font.
constexpr Elem_Row print_rows[grid_print_elem_count] = {
    {"Podgląd wydruku tekstowego", 3, 0, 0, 0x00FFFFFF},
    {"Tytuł wydruku", 3, 1, 0, 0x00FFFFFF},
    {"Nagłówek tabeli", 3, 2, 0, 0x00FFFFFF},
    {"Pole podstawowe", 3, 3, 0, 0x00FFFFFF},
    {"Nazwa elementu", 3, 4, 0, 0x00FFFFFF},
    {"Pole wyróżnione", 2, 5, 0, 0x00FFFFFF},
    {"Nagłówek i stopka strony", 2, 6, 0, 0x00FFFFFF},
    {"Nazwa grupy", 3, 7, 0, 0x00FFFFFF},
    {"Nazwa rozdziału", 3, 8, 0, 0x00FFFFFF},
    {"Marlett", 3, 9, 0, 0x00FFFFFF},
    {"Arial", 3, 10, 0, 0x00FFFFFF},
};

// The length comes from the table itself, so the result cannot differ from it in size; element i
// is always row i, and reordering a table changes what an index refers to.
template <std::size_t N>
std::array<TEXT_ELEM, N> make_elems(const Elem_Row (&rows)[N]) {
  std::array<TEXT_ELEM, N> out;
  for (std::size_t i = 0; i < N; ++i) {
    out[i].name = win::utf8_to_cp1250(rows[i].name_utf8);
    out[i].attribute = rows[i].attribute;
    out[i].font_index = rows[i].font;
    out[i].text_color = rows[i].text;
    out[i].back_color = rows[i].back;
  }
  return out;
}

}  // namespace

std::array<TEXT_ELEM, grid_screen_elem_count> default_screen_text_elems() { return make_elems(screen_rows); }
std::array<TEXT_ELEM, grid_print_elem_count> default_print_text_elems() { return make_elems(print_rows); }

void create_grid_fonts() {
  // The arrays must be filled before init_fonts receives their addresses. Calling this again puts
  // the defaults back over any changes made to the working copies.
  grid_screen_text_elems = default_screen_text_elems();
  grid_print_text_elems = default_print_text_elems();
  init_fonts(app_look_hook, grid_screen_fonts, grid_screen_text_elems.data(), grid_screen_elem_count,
             &grid_print_fonts, grid_print_text_elems.data());
}

void free_grid_fonts() {
  free_fonts(grid_screen_fonts, &grid_print_fonts);
}
