#pragma once
// Where a grid stands: its current cell and its top row, comparable and printable, so
// that a key's effect reads as one expectation.
#include <ostream>

#include "platform/vcl/vcl_grids.h"

struct Cell_And_View {
  int col, row, top;
  bool operator==(const Cell_And_View&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Cell_And_View& v) {
  return os << "(col " << v.col << ", row " << v.row << ", top " << v.top << ")";
}

inline Cell_And_View state_of(const vcl::TCustomGrid& g) { return {g.Col(), g.Row(), g.TopRow()}; }
