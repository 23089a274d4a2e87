#pragma once
// The class-wide defaults the grids read when they are made: the font and colour-scheme
// tables, the INI file of the column layouts, the print fonts and whether printing from
// a grid is offered. The start-up routine sets them before the first grid exists.
#include "cmpt/kv_column_grid.h"

// Back to the state before start-up (tests).
void reset_grid_statics();
