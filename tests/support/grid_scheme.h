#pragma once
// The library's own scheme standing in for the program's font and element tables while a
// test's grids live; the grid statics are reset when the scope ends.
#include "cmpt/kv_grid_statics.h"
#include "cmpt/kv_tree_grid.h"

struct Scheme_Scope {
  Scheme_Scope() {
    KV_std_grid::DefFontTable = KV_common_grid::DefFonts();
    KV_std_grid::DefTextElemTable = KV_common_grid::DefElems();
  }
  ~Scheme_Scope() { reset_grid_statics(); }
  Scheme_Scope(const Scheme_Scope&) = delete;
  Scheme_Scope& operator=(const Scheme_Scope&) = delete;
};
