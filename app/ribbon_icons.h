#pragma once
// The pictures of the main window's image lists: the desktop's themed icons by their
// freedesktop names where one fits the command, else a picture drawn here (the bulbs,
// the row kinds, anything the theme lacks).
#include <QImage>
#include <string_view>

// Image i of the small (16 x 16) or the large (32 x 32) list; both are filled with the
// same numbers, which mean different commands in the two lists.
QImage ribbon_small_icon(int index);
QImage ribbon_large_icon(int index);
// Entry i of the grids' own menu (20 x 20): the column dialog, the export, the
// one-line list, the printout.
QImage grid_menu_icon(int index);
// The large picture of "Usuń filtr" (the filter while it is on).
constexpr int IMAGE_FILTER_ON_LARGE = 49;

// The large pictures of the sixteen row kinds of "Ustaw typ", kind k at 16 + k.
constexpr int IMAGE_ROW_KIND_LARGE = 16;
constexpr int ROW_KIND_PICTURES = 16;
// The background a row of the kind gets in the step-2 grid (a Windows colour, blue in
// the high byte; -1 for a row without a kind: the grid's own), odd and even rows of the
// kinds without a colour of their own alternating.
unsigned row_kind_colour(std::string_view code, bool odd_row);
// The picture of a row kind: its code on its colour, as the grid's "Typ" column shows
// it (a dash for no kind).
QImage row_kind_picture(int kind, int size);
