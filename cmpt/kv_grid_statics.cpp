/*
 * Clears the grids' shared tables, layout file name, print fonts and print handlers, and turns
 * printing back on.
 */
#include "cmpt/kv_grid_statics.h"

void reset_grid_statics() {
  KV_std_grid::DefFontTable = nullptr;
  KV_std_grid::DefTextElemTable = nullptr;
  KV_column_grid::IniFilename.clear();
  KV_column_grid::DefPrntTitleFont = nullptr;
  KV_column_grid::DefPrntHdrFtrFont = nullptr;
  KV_column_grid::PrintGrid = true;
  KV_column_grid::BeforePrint = nullptr;
  KV_column_grid::AfterPrint = nullptr;
}
