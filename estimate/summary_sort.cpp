/*
 * Supplies the comparison functions behind the sortable columns and lists them in two tables
 * indexed by column number. For numeric columns a small getter reads or computes the value, and a
 * template turns it into an ascending and a descending comparison through order(); name and key
 * columns have their own pairs. Nothing here keeps state, and ties give 0 in both directions.
 */
#include "estimate/summary_sort.h"

#include "kv/kvtxlib/kv_cstr.h"
#include "kv/kvtxlib/kv_numtext.h"

// The zero test guards the division. A rise is positive: 80 to 100 gives 25.
double percentage_change(double first, double second) {
  if (first == 0) return 0;
  return round_to_cents((second / first - 1) * 100);
}

namespace {

// A NaN fails both tests and so counts as equal to any number.
int order(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }
// Reduces a text comparison to -1, 0 or 1, so that the descending versions can negate it without
// overflow.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The getter is a template argument, so each instance is an ordinary function that fits the
// Zest_Compare pointer.
template <double (*Value)(const Ktrd_Zest&)>
int zest_asc(const Ktrd_Zest& a, const Ktrd_Zest& b) { return order(Value(a), Value(b)); }
template <double (*Value)(const Ktrd_Zest&)>
int zest_desc(const Ktrd_Zest& a, const Ktrd_Zest& b) { return -order(Value(a), Value(b)); }

int zest_name_asc(const Ktrd_Zest& a, const Ktrd_Zest& b) {
  return sign(str_compare_natural(a.nazwa.c_str(), b.nazwa.c_str()));
}
int zest_name_desc(const Ktrd_Zest& a, const Ktrd_Zest& b) { return -zest_name_asc(a, b); }
int zest_key_asc(const Ktrd_Zest& a, const Ktrd_Zest& b) { return rms_key_order(a.key(), b.key()); }
int zest_key_desc(const Ktrd_Zest& a, const Ktrd_Zest& b) { return -zest_key_asc(a, b); }

double z_quantity(const Ktrd_Zest& z) { return z.ilosc; }
double z_amount_3(const Ktrd_Zest& z) { return z.kwoty[2]; }
double z_base(const Ktrd_Zest& z) { return z.ceny.cena_pocz; }
double z_discount(const Ktrd_Zest& z) { return z.ceny.rabat; }
double z_after_discount(const Ktrd_Zest& z) { return z.ceny.cena_po_rabacie; }
double z_amort(const Ktrd_Zest& z) { return z.ceny.amort; }
double z_without_kz(const Ktrd_Zest& z) { return z.ceny.cena_bez_kz; }
double z_final(const Ktrd_Zest& z) { return z.ceny.cena; }
double z_value_less_investor(const Ktrd_Zest& z) { return z.value(true) - z.investor_value(true); }
double z_amount_value(const Ktrd_Zest& z) { return z.amount_value(); }

template <double (*Value)(const Cplx_Zest&)>
int cplx_asc(const Cplx_Zest& a, const Cplx_Zest& b) { return order(Value(a), Value(b)); }
template <double (*Value)(const Cplx_Zest&)>
int cplx_desc(const Cplx_Zest& a, const Cplx_Zest& b) { return -order(Value(a), Value(b)); }

int cplx_name_asc(const Cplx_Zest& a, const Cplx_Zest& b) {
  return sign(str_compare_natural(a.nazwa.c_str(), b.nazwa.c_str()));
}
int cplx_name_desc(const Cplx_Zest& a, const Cplx_Zest& b) { return -cplx_name_asc(a, b); }
// Cplx_Zest has no RMS_KEY; its opis text takes that role, in natural order.
int cplx_key_asc(const Cplx_Zest& a, const Cplx_Zest& b) {
  return sign(str_compare_natural(a.opis.c_str(), b.opis.c_str()));
}
int cplx_key_desc(const Cplx_Zest& a, const Cplx_Zest& b) { return -cplx_key_asc(a, b); }

double c_amount_1(const Cplx_Zest& z) { return z.wartosci[0]; }
double c_amount_2(const Cplx_Zest& z) { return z.wartosci[1]; }
double c_unit_1(const Cplx_Zest& z) { return z.unit_value(1); }
double c_unit_2(const Cplx_Zest& z) { return z.unit_value(2); }
double c_unit_3(const Cplx_Zest& z) { return z.unit_value(3); }
double c_unit_4(const Cplx_Zest& z) { return z.unit_value(4); }
double c_diff_21(const Cplx_Zest& z) { return z.difference_2_from_1(); }
double c_diff_32(const Cplx_Zest& z) { return z.difference_3_from_2(); }
// Signed the other way from c_diff_21: a fall from 200 to 150 gives -25 here and 25 there. It also
// compares unit values, not the stored amounts.
double c_change(const Cplx_Zest& z) { return percentage_change(z.unit_value(1), z.unit_value(2)); }
double c_difference(const Cplx_Zest& z) { return z.wartosci[1] - z.wartosci[0]; }
double c_further(const Cplx_Zest& z) { return z.wartosci[3]; }

}  // namespace

// The row position is the column number. The row of null pointers keeps column 9 in place,
// counting from 0, so callers must test for null before calling.
const Zest_Sort_Column zest_sort_columns[ZEST_SORT_COLUMNS] = {
    {zest_name_desc, zest_name_asc},
    {zest_key_desc, zest_key_asc},
    {zest_desc<z_quantity>, zest_asc<z_quantity>},
    {zest_desc<z_amount_3>, zest_asc<z_amount_3>},
    {zest_desc<z_base>, zest_asc<z_base>},
    {zest_desc<z_discount>, zest_asc<z_discount>},
    {zest_desc<z_after_discount>, zest_asc<z_after_discount>},
    {zest_desc<z_amort>, zest_asc<z_amort>},
    {zest_desc<z_without_kz>, zest_asc<z_without_kz>},
    {nullptr, nullptr},
    {zest_desc<z_final>, zest_asc<z_final>},
    {zest_desc<z_value_less_investor>, zest_asc<z_value_less_investor>},
    {zest_desc<z_amount_value>, zest_asc<z_amount_value>},
};

// Descending comes first in each row, as in the struct; swapping the two compiles without
// complaint but reverses the sort.
const Cplx_Sort_Column cplx_sort_columns[CPLX_SORT_COLUMNS] = {
    {cplx_name_desc, cplx_name_asc},
    {cplx_key_desc, cplx_key_asc},
    {cplx_desc<c_amount_1>, cplx_asc<c_amount_1>},
    {cplx_desc<c_amount_2>, cplx_asc<c_amount_2>},
    {cplx_desc<c_unit_1>, cplx_asc<c_unit_1>},
    {cplx_desc<c_unit_2>, cplx_asc<c_unit_2>},
    {cplx_desc<c_unit_3>, cplx_asc<c_unit_3>},
    {cplx_desc<c_unit_4>, cplx_asc<c_unit_4>},
    {cplx_desc<c_diff_21>, cplx_asc<c_diff_21>},
    {cplx_desc<c_diff_32>, cplx_asc<c_diff_32>},
    {cplx_desc<c_change>, cplx_asc<c_change>},
    {cplx_desc<c_difference>, cplx_asc<c_difference>},
    {cplx_desc<c_further>, cplx_asc<c_further>},
};
