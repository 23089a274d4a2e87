#pragma once
// Column comparisons of the resource summaries (a descending and an ascending function
// per column), for grids that sort them. Each answers -1, 0 or 1 for the ascending
// order; the descending function is its negation. No grid of this program uses them.
#include "estimate/resource_summary_entry.h"

using Zest_Compare = int (*)(const Ktrd_Zest& a, const Ktrd_Zest& b);
using Cplx_Compare = int (*)(const Cplx_Zest& a, const Cplx_Zest& b);

struct Zest_Sort_Column {
  Zest_Compare descending;  // nullptr for the column without a sort
  Zest_Compare ascending;
};
struct Cplx_Sort_Column {
  Cplx_Compare descending;
  Cplx_Compare ascending;
};

// Name, key, quantity, third amount, base price, discount, price after discount,
// depreciation, price without purchase costs, (no sort), final price, value minus
// investor value, amount value.
constexpr int ZEST_SORT_COLUMNS = 13;
extern const Zest_Sort_Column zest_sort_columns[ZEST_SORT_COLUMNS];

// Name, key, two amounts, the six derived values, the percentage change, the difference
// of two amounts, a further amount.
constexpr int CPLX_SORT_COLUMNS = 13;
extern const Cplx_Sort_Column cplx_sort_columns[CPLX_SORT_COLUMNS];

// (second / first - 1) x 100 rounded to cents; 0 when the first is 0.
double percentage_change(double first, double second);
