#pragma once
// The pictures of the main window's image lists: the desktop's themed icons by their
// freedesktop names where one fits the command, else a picture drawn here (the bulbs,
// the row kinds, anything the theme lacks).
#include <QImage>

// Image i of the small (16 x 16) or the large (32 x 32) list; both are filled with the
// same numbers, which mean different commands in the two lists.
QImage ribbon_small_icon(int index);
QImage ribbon_large_icon(int index);
// Entry i of the grids' own menu (20 x 20): the column dialog, the export, the
// one-line list, the printout.
QImage grid_menu_icon(int index);
// The large picture of "Usuń filtr" (the filter while it is on).
constexpr int IMAGE_FILTER_ON_LARGE = 49;
