#pragma once
// The transport and scaffolding values of a position record, and their computation.
#include <cstdint>

#include "estimate/resource_summary_entry.h"

enum Transport_Part { TR_MONTAZ = 0, TR_DEMONTAZ = 1, TR_PIERWSZE_KM = 2, TR_KOLEJNE_KM = 3, TR_PARTS = 4 };

#pragma pack(push, 1)
// A transport position: distance, four prices and four norms give four quantities,
// four part values and their total. Parts in the order loading, unloading, first
// kilometre, further kilometres.
struct TRANSPORT_REC {
  double odleglosc;          // distance in km
  double cena[TR_PARTS];     // prices
  double norma[TR_PARTS];    // norms: loading, unloading, km of the first rate, km of one further step
  double razem;              // sum of the four part values
  double wartosc[TR_PARTS];  // part values
  double ilosc[TR_PARTS];    // quantities
};

// A scaffolding position.
struct RUSZT_REC {
  char podstawa_txt[251];     // its own basis text
  std::uint8_t wolna_podstawa;  // the basis is kept only as text
  char jedn[16];              // unit text, zero-terminated
  RMS_KEY naklad;             // the resource the scaffolding uses
  double ilosc_r_g;           // labour hours
  double wsp_w;
  std::int32_t wsp_s;
  double wsp_p;
  std::int32_t ilosc_zest;    // count of sets
  double ilosc_w_zest;        // quantity in a set
  std::int32_t wsp_kor;
};
#pragma pack(pop)
static_assert(sizeof(TRANSPORT_REC) == 8 * 18);

// Recomputes quantities, parts and total from qty and a price factor; returns the
// previous total.
double transport_recompute(TRANSPORT_REC& rec, double qty, double price_factor);
// The quantity in a set is kept positive.
void set_scaffold_set_quantity(RUSZT_REC& rec, double q);
// The defaults of a new scaffolding: counts 1, factors 1.0, basis "???".
void init_scaffold(RUSZT_REC& rec);
