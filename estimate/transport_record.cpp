/*
 * Recomputes the quantities, amounts and total of a transport record and sets the starting values
 * of a scaffold record.
 */
#include "estimate/transport_record.h"

#include <cmath>
#include <cstring>

#include "kv/kvtxlib/kv_numtext.h"

double transport_recompute(TRANSPORT_REC& rec, double qty, double price_factor) {
  double d = rec.odleglosc - rec.norma[TR_PIERWSZE_KM];
  if (d < 0) d = 0;
  double k = 0;
  // A started step counts in full: a remaining distance of 7 with steps of 3 gives 3.
  if (rec.norma[TR_KOLEJNE_KM] > 0) k = std::ceil(d / rec.norma[TR_KOLEJNE_KM]);
  if (k < 0) k = 0;

  rec.ilosc[TR_MONTAZ] = rec.norma[TR_MONTAZ] * qty;
  rec.ilosc[TR_DEMONTAZ] = rec.norma[TR_DEMONTAZ] * qty;
  rec.ilosc[TR_PIERWSZE_KM] = rec.odleglosc != 0 ? qty : 0;
  rec.ilosc[TR_KOLEJNE_KM] = round_to_decimals(k * qty, 0);

  double total = 0;
  for (int i = 0; i < TR_PARTS; ++i) {
    // The unit price is rounded before multiplying, so the amount agrees with the rounded price.
    rec.wartosc[i] = round_to_cents(round_to_cents(rec.cena[i] * price_factor) * rec.ilosc[i]);
    total += rec.wartosc[i];
  }
  const double previous = rec.razem;
  rec.razem = total;
  return previous;
}

void set_scaffold_set_quantity(RUSZT_REC& rec, double q) { rec.ilosc_w_zest = std::fabs(q); }

void init_scaffold(RUSZT_REC& rec) {
  // Clears the whole record first; done later, it would wipe the values set below.
  rec = RUSZT_REC{};
  std::strcpy(rec.podstawa_txt, "???");
  rec.wsp_w = 1.0;
  rec.wsp_s = 1;
  rec.wsp_p = 1.0;
  rec.ilosc_zest = 1;
  rec.wsp_kor = 1;
}
