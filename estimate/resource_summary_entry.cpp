/*
 * Fills, copies and evaluates the entries of the resource summaries. Quantities are rounded by the
 * owner's settings as they come in, while money values are computed on request from ilosc, the
 * price chain and, where allowed, fixed amounts. The price setters work with the current ilosc, so
 * that has to be set before them. set_quantity and add_quantity feed ilosc_sum, a field that the
 * value methods here do not read.
 */
#include "estimate/resource_summary_entry.h"

#include <cstring>

#include "estimate/estimate_numtext.h"
#include "kv/kvtxlib/kv_numtext.h"

Ktrd_Zest::Ktrd_Zest(const Base_Node* owner_node) : owner(owner_node) { clear(); }

Ktrd_Zest::Ktrd_Zest(const Ktrd_Zest& other) {
  clear();
  assign(other);
}

Ktrd_Zest::~Ktrd_Zest() = default;

void Ktrd_Zest::clear() {
  typ = 0;
  ss = 0;
  ss_ex = 0;
  std::memset(jedn, 0, sizeof jedn);
  nazwa.clear();
  flaga = 0;
  numer = 0;
  for (double& k : kwoty) k = 0;
  ilosc = ilosc_sum = ilosc_2 = ilosc_inw = 0;
  kwota = 0;
  dokl = 3;
  mat_inw = MAT_INW_NONE;
  wart_stala = 0;
  for (double& w : wart_stale) w = 0;
  ceny.clear();
  historia.clear();
  diff.reset();
}

void Ktrd_Zest::reset() { clear(); }  // clear empties the price chain too

void Ktrd_Zest::assign(const Ktrd_Zest& o) {
  // Self-assignment must stop here: historia is emptied further down before the source's entries
  // are copied.
  if (&o == this) return;
  typ = o.typ;
  ss = o.ss;
  ss_ex = o.ss_ex;
  std::memcpy(jedn, o.jedn, sizeof jedn);
  jedn[sizeof jedn - 1] = 0;
  ilosc = o.ilosc;
  ilosc_sum = o.ilosc_sum;
  ilosc_2 = o.ilosc_2;
  ilosc_inw = o.ilosc_inw;
  for (int i = 0; i < 4; ++i) kwoty[i] = o.kwoty[i];
  kwota = o.kwota;
  ceny = o.ceny;
  ceny_2 = o.ceny_2;
  ceny_3 = o.ceny_3;
  nazwa = o.nazwa;
  mat_inw = o.mat_inw;
  dokl = o.dokl;
  uzyty = o.uzyty;
  flaga = o.flaga;
  numer = o.numer;
  bajt = o.bajt;
  bajt_2 = o.bajt_2;
  for (int i = 0; i < 4; ++i) wart_stale[i] = o.wart_stale[i];
  dostawca[0] = o.dostawca[0];
  dostawca[1] = o.dostawca[1];
  historia.clear();
  historia.reserve(o.historia.size());
  for (const auto& h : o.historia) historia.push_back(std::make_unique<Zest_Hist_Cenn>(*h));
}

void Ktrd_Zest::set_unit(const char* unit) {
  std::memset(jedn, 0, sizeof jedn);
  if (!unit) return;
  std::size_t n = std::strlen(unit);
  if (n > sizeof jedn - 1) n = sizeof jedn - 1;
  std::memcpy(jedn, unit, n);
}

void Ktrd_Zest::set_quantity(double q) {
  ilosc_sum = 0;
  add_quantity(q);
}

// Each addend is rounded before it is summed: at two decimals, adding 0.004 twice gives 0, not
// 0.01.
void Ktrd_Zest::add_quantity(double q) { ilosc_sum += round_norm_for(q, owner); }

void Ktrd_Zest::set_second_quantity(double q) { ilosc_2 = round_norm_for(q, owner); }

double Ktrd_Zest::value(bool use_fixed) const {
  if (wart_stala && use_fixed) return round_to_cents(wart_stale[0]);
  return round_to_cents(ilosc * ceny.cena);
}

double Ktrd_Zest::amount_value() const { return round_to_cents(kwoty[2] * ceny.cena); }

double Ktrd_Zest::investor_value(bool use_fixed) const {
  const double q = round_norm_for(ilosc_inw, owner);
  const bool fixed = wart_stala && use_fixed;
  // Fixed amounts are returned as stored, without the rounding that value() applies.
  switch (mat_inw) {
    case MAT_INW_NONE: return 0;
    case MAT_INW_BEZ_KZ: return fixed ? wart_stale[3] : round_to_cents(q * ceny.cena_bez_kz);
    default: return fixed ? wart_stale[2] : round_to_cents(q * ceny.cena);
  }
}

void Ktrd_Zest::set_discount(double v) {
  ceny.set_discount(ilosc, v);
  ceny.zrodlo_idx = -1;
}

void Ktrd_Zest::set_amortisation(double v) {
  ceny.set_amortisation(ilosc, v);
  ceny.zrodlo_idx = -1;
}

void Ktrd_Zest::set_purchase_cost(double v) {
  ceny.kz = v;
  ceny.forward_purchase_costs(ilosc);
  ceny.zrodlo_idx = -1;
}

// Without a quantity the mean of the bounds stands in, which also avoids dividing by zero: bounds
// 10 and 14 give 12. The test uses the rounded quantity, so one that rounds to 0 counts as none.
// For 1 to 3 that mean is returned unrounded, for 4 it is rounded to cents.
double Cplx_Zest::unit_value(int i) const {
  if (i < 1 || i > 4) return 0;
  const int k = i - 1;
  const double mean = (dolna[k] + gorna[k]) / 2;
  const bool no_quantity = round_norm_for(ilosc, owner) == 0;
  if (i == 4) return round_to_cents(no_quantity ? mean : wartosci[3] / ilosc);
  if (no_quantity) return mean;
  return round_to_cents(wartosci[k] / ilosc);
}

// A fall counts as positive: values 200 and 150 give (1 - 0.75) x 100 = 25.
double Cplx_Zest::difference_2_from_1() const {
  if (round_to_cents(wartosci[0]) == 0) return 0;
  return round_to_cents((1 - wartosci[1] / wartosci[0]) * 100);
}

double Cplx_Zest::difference_3_from_2() const {
  if (round_to_cents(wartosci[0]) == 0 || round_to_cents(wartosci[1]) == 0) return 0;
  return round_to_cents((1 - wartosci[2] / wartosci[1]) * 100);
}
