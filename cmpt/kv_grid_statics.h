#pragma once
// The class-wide defaults the grids read when they are made: the font and colour-scheme
// tables, the INI file of the column layouts, the print fonts and whether printing from
// a grid is offered. The start-up routine sets them before the first grid exists.
#include <string>

#include "kv/kvtxlib/kv_std_fonts.h"
#include "kv/kvtxlib/ui/kv_forms.h"

// One named text element of a colour scheme (font index, text and background colour).
using TEXT_ELEM = Kv_Text_Element;
// One entry of a font table: the font and its measured height and character width;
// empty (no font, zero metrics) when made.
using KV_FONT = Kv_Font_Entry;

class KV_std_grid {
public:
  static Kv_Screen_Fonts* DefFontTable;  // not owned
  static TEXT_ELEM* DefTextElemTable;    // not owned; 19 entries
};

class KV_column_grid : public KV_std_grid {
public:
  static std::u16string IniFilename;
  static KV_FONT* DefPrntTitleFont;   // not owned
  static KV_FONT* DefPrntHdrFtrFont;  // not owned
  static bool PrintGrid;
};

// Back to the state before start-up (tests).
void reset_grid_statics();
