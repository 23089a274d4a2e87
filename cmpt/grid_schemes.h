#pragma once
// The program's default colour schemes and font tables of the grids, one pair for the
// screen and one for printing. create_grid_fonts fills them before the first grid is
// made; free_grid_fonts releases them when the main window goes.
#include <array>

#include "cmpt/kv_grid_statics.h"

inline constexpr int grid_screen_elem_count = 19;
inline constexpr int grid_print_elem_count = 11;

// The working copies the grids and the look updater refer to (static objects).
extern std::array<TEXT_ELEM, grid_screen_elem_count> grid_screen_text_elems;
extern std::array<TEXT_ELEM, grid_print_elem_count> grid_print_text_elems;
extern Kv_Screen_Fonts grid_screen_fonts;
extern Kv_Print_Fonts grid_print_fonts;

// The defaults as built into the program (names in Windows-1250).
std::array<TEXT_ELEM, grid_screen_elem_count> default_screen_text_elems();
std::array<TEXT_ELEM, grid_print_elem_count> default_print_text_elems();

// Copies the default schemes into the working copies and installs the fonts.
void create_grid_fonts();
void free_grid_fonts();
