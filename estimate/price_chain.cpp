/*
 * Computes a resource's unit price in both directions through four fields: cena_pocz,
 * cena_po_rabacie, cena_bez_kz and cena. A forward step derives the next price from the one before
 * it and a backward step undoes one, so each step relies on what the previous one left in the
 * fields and they must run in chain order. The setters store one value and then rerun the chain
 * from the first step it affects.
 */
#include "estimate/price_chain.h"

#include <cmath>

#include "kv/kvtxlib/kv_numtext.h"

namespace {
// Below this absolute quantity the transport value is not spread, which avoids dividing by zero or
// nearly zero.
constexpr double tiny_quantity = 0.000001;
double cents(double x) { return round_to_cents(x); }
}  // namespace

void Zest_Ceny::clear() {
  cena_pocz = 0;
  rabat_typ = PRICE_PERCENT;
  rabat = 0;
  cena_po_rabacie = 0;
  amort_typ = PRICE_PERCENT;
  amort = 0;
  cena_bez_kz = 0;
  kz_typ = KZ_PROCENT;
  kz = 0;
  cena = 0;
  tekst.clear();
  waluta.clear();
  zrodlo_idx = -1;
}

// The copy constructor and operator= both go through this list, so a field added to the class must
// be added here and in clear.
void Zest_Ceny::assign(const Zest_Ceny& o) {
  if (&o == this) return;
  cena_pocz = o.cena_pocz;
  rabat_typ = o.rabat_typ;
  rabat = o.rabat;
  cena_po_rabacie = o.cena_po_rabacie;
  amort_typ = o.amort_typ;
  amort = o.amort;
  cena_bez_kz = o.cena_bez_kz;
  kz_typ = o.kz_typ;
  kz = o.kz;
  cena = o.cena;
  tekst = o.tekst;
  waluta = o.waluta;
  zrodlo_idx = o.zrodlo_idx;
}

void Zest_Ceny::forward_discount() {
  switch (rabat_typ) {
    case PRICE_PERCENT: cena_po_rabacie = cena_pocz * (1 - 0.01 * rabat); break;
    case PRICE_AMOUNT: cena_po_rabacie = cena_pocz > rabat ? cena_pocz - rabat : 0; break;
    default: break;
  }
  cena_po_rabacie = cents(cena_po_rabacie);
}

void Zest_Ceny::forward_amortisation() {
  switch (amort_typ) {
    case PRICE_PERCENT: cena_bez_kz = cena_po_rabacie * (1 - 0.01 * amort); break;
    case PRICE_AMOUNT: cena_bez_kz = cena_po_rabacie - amort; break;
    default: break;
  }
  cena_bez_kz = cents(cena_bez_kz);
}

void Zest_Ceny::forward_purchase_costs(double qty) {
  switch (kz_typ) {
    case KZ_PROCENT: cena = (kz + 100) * cena_bez_kz * 0.01; break;
    case KZ_NA_JEDN: cena = cena_bez_kz + kz; break;
    case KZ_WART_TRANSP:
      // With kz 50, a quantity of -20 and cena_bez_kz 10.00 the unit price is 10 + 50 / 20 =
      // 12.50.
      cena = std::fabs(qty) < tiny_quantity ? cena_bez_kz : cena_bez_kz + kz / std::fabs(qty);
      break;
    default: break;
  }
  cena = cents(cena);
}

void Zest_Ceny::backward_purchase_costs(double qty) {
  double p;
  switch (kz_typ) {
    case KZ_PROCENT: p = cena * 100 / (kz + 100); break;
    case KZ_NA_JEDN: p = cena - kz; break;
    // The exact inverse of the forward step, which spreads the value over |qty|: a
    // deduction (negative quantity) gets back the price it was given.
    case KZ_WART_TRANSP: p = std::fabs(qty) < tiny_quantity ? cena : cena - kz / std::fabs(qty); break;
    default: p = cena; break;
  }
  // Costs larger than the final price leave 0 here, not a negative price.
  cena_bez_kz = p < 0 ? 0 : cents(p);
}

void Zest_Ceny::backward_amortisation() {
  switch (amort_typ) {
    case PRICE_PERCENT:
      if (amort >= 100) {
        // A full amortisation has no way back: the earlier price is kept.
        amort = 100;
        cena_bez_kz = 0;
      } else {
        cena_po_rabacie = cena_bez_kz / (1 - 0.01 * amort);
      }
      break;
    case PRICE_AMOUNT: cena_po_rabacie = cena_bez_kz + amort; break;
    default: break;
  }
  cena_po_rabacie = cents(cena_po_rabacie);
}

void Zest_Ceny::backward_discount() {
  switch (rabat_typ) {
    case PRICE_PERCENT:
      if (rabat >= 100) {
        rabat = 100;
        cena_po_rabacie = 0;
      } else {
        cena_pocz = cena_po_rabacie / (1 - 0.01 * rabat);
      }
      break;
    case PRICE_AMOUNT: cena_pocz = cena_po_rabacie + rabat; break;
    default: break;
  }
  cena_pocz = cents(cena_pocz);
}

void Zest_Ceny::set_starting_price(double qty, double price) {
  cena_pocz = cents(price);
  forward_discount();
  forward_amortisation();
  forward_purchase_costs(qty);
  zrodlo_idx = -1;
}

void Zest_Ceny::set_discount(double qty, double value) {
  if (rabat_typ == PRICE_PERCENT || rabat_typ == PRICE_AMOUNT) rabat = cents(value);
  forward_discount();
  forward_amortisation();
  forward_purchase_costs(qty);
}

void Zest_Ceny::set_amortisation(double qty, double value) {
  if (amort_typ == PRICE_PERCENT || amort_typ == PRICE_AMOUNT) amort = cents(value);
  forward_amortisation();
  forward_purchase_costs(qty);
}

void Zest_Ceny::set_final_price(double qty, double price) {
  cena = cents(price);
  backward_purchase_costs(qty);
  backward_amortisation();
  backward_discount();
  // Rounding on the way back can move the price that was asked for: with kz 200 percent and no
  // discount or amortisation, 1.00 goes back to 0.33 and forward again to 0.99. The forward run
  // leaves fields that agree with each other.
  forward_discount();
  forward_amortisation();
  forward_purchase_costs(qty);
  zrodlo_idx = -1;
}
