#include "cmpt/kv_grid_statics.h"

Kv_Screen_Fonts* KV_std_grid::DefFontTable = nullptr;
TEXT_ELEM* KV_std_grid::DefTextElemTable = nullptr;
std::u16string KV_column_grid::IniFilename;
KV_FONT* KV_column_grid::DefPrntTitleFont = nullptr;
KV_FONT* KV_column_grid::DefPrntHdrFtrFont = nullptr;
bool KV_column_grid::PrintGrid = true;

void reset_grid_statics() {
  KV_std_grid::DefFontTable = nullptr;
  KV_std_grid::DefTextElemTable = nullptr;
  KV_column_grid::IniFilename.clear();
  KV_column_grid::DefPrntTitleFont = nullptr;
  KV_column_grid::DefPrntHdrFtrFont = nullptr;
  KV_column_grid::PrintGrid = true;
}
