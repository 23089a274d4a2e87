#pragma once
// The price chain of one resource: starting price, discount, amortisation, purchase
// costs, final price, every step rounded to cents. A given final price is worked
// backwards to a starting price, then the chain is run forward again.
#include <cstdint>

#include "kv/kvtxlib/kv_date.h"
#include "kv/kvtxlib/kv_str.h"

// A price in a currency.
#pragma pack(push, 1)
struct WALUTA_CENA {
  std::uint8_t kod = 1;   // currency code (1 the Polish zloty)
  double cena = 0;        // price in that currency
  Kv_Short_Date data;     // date of the price; not set when day is 0
  std::uint8_t zrodlo = 0;  // 1: the central bank's exchange-rate table ("NBP")
  double kurs = 0;        // exchange rate

  void clear() { *this = WALUTA_CENA{}; }
};
#pragma pack(pop)
static_assert(sizeof(WALUTA_CENA) == 1 + 8 + 2 + 1 + 8);

enum Price_Step_Kind : std::uint8_t { PRICE_PERCENT = 0, PRICE_AMOUNT = 1 };
enum Purchase_Cost_Kind : std::uint8_t {
  KZ_NONE = 0,
  KZ_PROCENT = 1,      // "procent"
  KZ_NA_JEDN = 2,      // "na_jedn": amount per unit
  KZ_WART_TRANSP = 3,  // "wart_transp": transport value spread over the quantity
};

class Zest_Ceny {
public:
  Zest_Ceny() { clear(); }
  Zest_Ceny(const Zest_Ceny& other) { assign(other); }
  Zest_Ceny& operator=(const Zest_Ceny& other) {
    assign(other);
    return *this;
  }

  void clear();
  void assign(const Zest_Ceny& other);

  // qty is the quantity the purchase costs of kind 3 are spread over.
  void set_starting_price(double qty, double price);
  void set_discount(double qty, double value);
  void set_amortisation(double qty, double value);
  void set_final_price(double qty, double price);
  void set_purchase_cost_kind(std::uint8_t k) { kz_typ = k; }

  // The single steps, for the entry operations that change one value.
  void forward_discount();
  void forward_amortisation();
  void forward_purchase_costs(double qty);
  void backward_purchase_costs(double qty);
  void backward_amortisation();
  void backward_discount();

  double cena_pocz = 0;         // starting (list) price
  std::uint8_t rabat_typ = 0;   // Price_Step_Kind
  double rabat = 0;             // percent or amount
  double cena_po_rabacie = 0;   // price after discount
  std::uint8_t amort_typ = 0;   // Price_Step_Kind
  double amort = 0;             // percent or amount
  double cena_bez_kz = 0;       // price without purchase costs
  std::uint8_t kz_typ = KZ_PROCENT;  // Purchase_Cost_Kind
  double kz = 0;                // percent, amount per unit, or total amount
  double cena = 0;              // final unit price
  KvStr tekst;                  // carried along, not read
  WALUTA_CENA waluta;           // the price in its own currency
  std::int32_t zrodlo_idx = -1; // -1 after every direct change of a price or rate
};
