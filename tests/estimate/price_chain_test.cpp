// Price chains, summary entries, currency sets and complex-summary values.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "estimate/currency_set.h"
#include "estimate/price_chain.h"
#include "estimate/resource_summary_entry.h"
#include "platform/win/codepage.h"

namespace {

// One price chain: the inputs, then the price expected after each step. The discount comes off the
// starting price, amortisation off that result, and purchase costs are added last: 100 less 10% is
// 90, less 5.00 is 85, plus 10% is 93.50.
struct Chain_Row {
  const char* name;
  double start;
  std::uint8_t discount_kind;
  double discount;
  std::uint8_t amort_kind;
  double amort;
  std::uint8_t kz_kind;
  double kz;
  // Matters for KZ_WART_TRANSP, where the transport value is divided by the absolute quantity: 50
  // over 4 or -4 adds 12.50, and over 0 adds nothing.
  double qty;
  double after_discount;
  double without_kz;
  double final_price;
};

// Copies only the kinds and their values; the prices stay at their defaults until a set_ call
// works them out.
Zest_Ceny chain_of(const Chain_Row& r) {
  Zest_Ceny c;
  c.rabat_typ = r.discount_kind;
  c.rabat = r.discount;
  c.amort_typ = r.amort_kind;
  c.amort = r.amort;
  c.kz_typ = r.kz_kind;
  c.kz = r.kz;
  return c;
}

// The first row is also used by the backward test with its numbers written out there, so changing
// or moving it breaks that test too.
const Chain_Row chain_rows[] = {
    {"10% discount, 5.00 amortisation, 10% purchase costs", 100, PRICE_PERCENT, 10, PRICE_AMOUNT, 5, KZ_PROCENT, 10, 1,
     90, 85, 93.5},
    {"amount discount larger than the price gives 0, not a negative price", 50, PRICE_AMOUNT, 80, PRICE_AMOUNT, 0,
     KZ_PROCENT, 0, 1, 0, 0, 0},
    {"transport value 50 spread over quantity 4 adds 12.50", 100, PRICE_PERCENT, 0, PRICE_PERCENT, 0, KZ_WART_TRANSP, 50,
     4, 100, 100, 112.5},
    {"transport value over quantity 0 adds nothing", 100, PRICE_PERCENT, 0, PRICE_PERCENT, 0, KZ_WART_TRANSP, 50, 0, 100,
     100, 100},
    {"transport value over a negative quantity adds value / |qty|", 100, PRICE_PERCENT, 0, PRICE_PERCENT, 0,
     KZ_WART_TRANSP, 50, -4, 100, 100, 112.5},
    {"amount per unit", 10, PRICE_PERCENT, 0, PRICE_PERCENT, 0, KZ_NA_JEDN, 1.5, 1, 10, 10, 11.5},
    {"every step rounds to cents", 10.005, PRICE_PERCENT, 33.333, PRICE_PERCENT, 0, KZ_PROCENT, 0, 1, 6.67, 6.67, 6.67},
};

TEST(Price_Chain, ForwardStepsFromAStartingPrice) {
  for (const Chain_Row& r : chain_rows) {
    SCOPED_TRACE(r.name);
    Zest_Ceny c = chain_of(r);
    // Any index other than -1 would do: a price given by hand must drop the link to its former
    // source.
    c.zrodlo_idx = 7;
    c.set_starting_price(r.qty, r.start);
    EXPECT_DOUBLE_EQ(c.cena_po_rabacie, r.after_discount);
    EXPECT_DOUBLE_EQ(c.cena_bez_kz, r.without_kz);
    EXPECT_DOUBLE_EQ(c.cena, r.final_price);
    EXPECT_EQ(c.zrodlo_idx, -1);
  }
}

TEST(Price_Chain, FinalPriceWorksBackToTheStartingPrice) {
  const Chain_Row& r = chain_rows[0];
  Zest_Ceny c = chain_of(r);
  // Runs the chain in reverse: 93.5 / 1.1 = 85, plus 5.00 is 90, and 90 / 0.9 = 100.
  c.set_final_price(1, 93.5);
  EXPECT_DOUBLE_EQ(c.cena_pocz, 100);
  EXPECT_DOUBLE_EQ(c.cena_po_rabacie, 90);
  EXPECT_DOUBLE_EQ(c.cena_bez_kz, 85);
  EXPECT_DOUBLE_EQ(c.cena, 93.5);
}

TEST(Price_Chain, FullDiscountGivenByFinalPriceKeepsTheStartingPrice) {
  Zest_Ceny c;
  c.rabat_typ = PRICE_PERCENT;
  c.rabat = 120;  // capped at 100, never a division by zero
  // After a full discount every starting price leads to 0, so the final price of 20 cannot tell
  // what it was. The stored 40 is therefore kept, and the price after discount follows the
  // discount.
  c.cena_pocz = 40;
  c.set_final_price(1, 20);
  EXPECT_DOUBLE_EQ(c.rabat, 100);
  EXPECT_DOUBLE_EQ(c.cena_pocz, 40);
  EXPECT_DOUBLE_EQ(c.cena_po_rabacie, 0);
}

TEST(Price_Chain, FullAmortisationGivenByFinalPriceKeepsThePriceAfterDiscount) {
  Zest_Ceny c;
  c.amort_typ = PRICE_PERCENT;
  c.amort = 100;
  c.cena_pocz = 30;
  // The same rule one step later: with 100% amortisation the price before it cannot be worked out,
  // so this 30 must survive while the price without purchase costs becomes 0.
  c.cena_po_rabacie = 30;
  c.set_final_price(1, 20);
  EXPECT_DOUBLE_EQ(c.amort, 100);
  EXPECT_DOUBLE_EQ(c.cena_po_rabacie, 30);
  EXPECT_DOUBLE_EQ(c.cena_bez_kz, 0);
}

TEST(Price_Chain, NegativePurchaseCostResultGivesZero) {
  Zest_Ceny c;
  c.kz_typ = KZ_NA_JEDN;
  c.kz = 50;
  // The -30 is raised to 0 before the remaining backward steps, so the starting price ends at 0 as
  // well.
  c.set_final_price(1, 20);  // 20 - 50 < 0
  EXPECT_DOUBLE_EQ(c.cena_bez_kz, 0);
  EXPECT_DOUBLE_EQ(c.cena_pocz, 0);
}

TEST(Price_Chain, FinalPriceRoundTripReturnsTheGivenPrice) {
  // The backward steps undo the forward ones, so the final price comes out as given,
  // a transport value spread over a negative quantity (a deduction) included.
  struct Case {
    const char* name;
    std::uint8_t kz_kind;
    double kz;
    double qty;
    double final_price;
    double start;
  };
  // Expected starts: 100 - 50 / 4 = 87.5 for either sign of the quantity, 100 / 1.25 = 80 for the
  // percentage, and 100 - 2.5 = 97.5 per unit. Quantity 0 drops the transport value, so the price
  // stays 100.
  const Case cases[] = {
      {"transport value over a positive quantity", KZ_WART_TRANSP, 50, 4, 100, 87.5},
      {"transport value over a negative quantity", KZ_WART_TRANSP, 50, -4, 100, 87.5},
      {"transport value over quantity 0", KZ_WART_TRANSP, 50, 0, 100, 100},
      {"percentage", KZ_PROCENT, 25, -4, 100, 80},
      {"amount per unit", KZ_NA_JEDN, 2.5, -4, 100, 97.5},
  };
  for (const Case& r : cases) {
    SCOPED_TRACE(r.name);
    Zest_Ceny c;
    c.kz_typ = r.kz_kind;
    c.kz = r.kz;
    c.set_final_price(r.qty, r.final_price);
    EXPECT_DOUBLE_EQ(c.cena_pocz, r.start);
    EXPECT_DOUBLE_EQ(c.cena, r.final_price);
  }
}

TEST(Price_Chain, DiscountAndAmortisationValuesRoundToCentsOnlyForKnownKinds) {
  Zest_Ceny c;
  c.set_starting_price(1, 100);
  // 12.345 is stored as 12.35, and the chain uses the rounded value. From a start of 100, a
  // percentage and an amount both lead to 87.65, so the result does not depend on the default
  // kind.
  c.set_discount(1, 12.345);
  EXPECT_DOUBLE_EQ(c.rabat, 12.35);
  EXPECT_DOUBLE_EQ(c.cena_po_rabacie, 87.65);
  c.rabat_typ = 7;  // unknown kind: the value is not taken, the price stays
  c.set_discount(1, 50);
  EXPECT_DOUBLE_EQ(c.rabat, 12.35);
  EXPECT_DOUBLE_EQ(c.cena_po_rabacie, 87.65);
}

TEST(Price_Chain, AssignCopiesEveryField) {
  Zest_Ceny a;
  a.set_starting_price(1, 12.5);
  a.tekst = "cennik";
  a.waluta.kod = 2;
  a.waluta.kurs = 4.3;
  // Set after set_starting_price, which would put the index back to -1.
  a.zrodlo_idx = 3;
  Zest_Ceny b;
  b.assign(a);
  EXPECT_DOUBLE_EQ(b.cena, a.cena);
  EXPECT_STREQ(b.tekst.c_str(), "cennik");
  EXPECT_EQ(b.waluta.kod, 2);
  EXPECT_DOUBLE_EQ(b.waluta.kurs, 4.3);
  EXPECT_EQ(b.zrodlo_idx, 3);
  // Clearing does not just zero the fields: purchase costs return to the percentage kind and the
  // currency to CURRENCY_PLN.
  b.clear();
  EXPECT_EQ(b.kz_typ, KZ_PROCENT);
  EXPECT_EQ(b.waluta.kod, CURRENCY_PLN);
  EXPECT_TRUE(b.tekst.is_empty());
}

// --- Summary entries --------------------------------------------------------------------------

TEST(Ktrd_Zest, UnitCopyKeepsItsTerminator) {
  Ktrd_Zest e;
  e.set_unit("0123456789abcdefXYZ");
  // Of 19 characters 15 are kept, which leaves room for the terminator; strlen on jedn relies on
  // it.
  EXPECT_EQ(std::strlen(e.jedn), 15u);
  EXPECT_STREQ(e.jedn, "0123456789abcde");
  Ktrd_Zest copy(e);
  EXPECT_STREQ(copy.jedn, "0123456789abcde");
}

TEST(Ktrd_Zest, ClearSetsDecimalsAndEmptiesHistory) {
  Ktrd_Zest e;
  e.dokl = 1;
  e.historia.push_back(std::make_unique<Zest_Hist_Cenn>());
  e.diff = std::make_unique<Ktrd_Zest_Diff_Strings>();
  // Decimals go back to 3, not 0, so a cleared entry is not the same as a zeroed one.
  e.clear();
  EXPECT_EQ(e.dokl, 3);
  EXPECT_TRUE(e.historia.empty());
  EXPECT_EQ(e.diff, nullptr);
}

TEST(Ktrd_Zest, CopyDuplicatesHistoryButNotChangeTextsOrFixedFlag) {
  Ktrd_Zest e;
  e.typ = ZEST_MATERIAL;
  e.ss = 5;
  e.ss_ex = 2;
  e.nazwa = "Cement";
  e.wart_stala = 1;
  e.wart_stale[0] = 99;
  e.historia.push_back(std::make_unique<Zest_Hist_Cenn>());
  e.historia.back()->tekst = "stara cena";
  e.diff = std::make_unique<Ktrd_Zest_Diff_Strings>();
  Ktrd_Zest copy(e);
  EXPECT_EQ(copy.typ, ZEST_MATERIAL);
  EXPECT_EQ(copy.ss, 5u);
  EXPECT_EQ(copy.ss_ex, 2);
  EXPECT_STREQ(copy.nazwa.c_str(), "Cement");
  ASSERT_EQ(copy.historia.size(), 1u);
  // Different addresses with equal text show a deep copy, so each entry owns its history records.
  EXPECT_NE(copy.historia[0].get(), e.historia[0].get());
  EXPECT_STREQ(copy.historia[0]->tekst.c_str(), "stara cena");
  EXPECT_EQ(copy.diff, nullptr);
  // The fixed amounts are copied but the flag that puts them to use is not, so the copy calculates
  // from its quantity until the flag is set again.
  EXPECT_EQ(copy.wart_stala, 0);
  EXPECT_DOUBLE_EQ(copy.wart_stale[0], 99);
}

TEST(Ktrd_Zest, ValuesFromQuantityOrFixedValues) {
  Ktrd_Zest e;
  e.ilosc = 3;
  e.ceny.set_starting_price(0, 2.5);
  e.ceny.kz = 10;
  // Assigning kz directly recalculates nothing; this call redoes the last step: 2.5 plus 10% is
  // 2.75, and 3 * 2.75 = 8.25.
  e.ceny.forward_purchase_costs(3);  // final 2.75
  EXPECT_DOUBLE_EQ(e.value(true), 8.25);
  e.wart_stala = 1;
  // Fixed values are rounded to cents on reading, so 100.004 gives 100. Passing false ignores them
  // and returns quantity times price.
  e.wart_stale[0] = 100.004;
  EXPECT_DOUBLE_EQ(e.value(true), 100);
  EXPECT_DOUBLE_EQ(e.value(false), 8.25);

  // Investor values use their own quantity: 2 * 2.75 = 5.50 for the whole price and 2 * 2.50 =
  // 5.00 without purchase costs. The fixed flag is switched off first so that it plays no part.
  e.ilosc_inw = 2;
  e.wart_stala = 0;
  e.mat_inw = MAT_INW_NONE;
  EXPECT_DOUBLE_EQ(e.investor_value(true), 0);
  e.mat_inw = MAT_INW_CALY;
  EXPECT_DOUBLE_EQ(e.investor_value(true), 5.5);
  e.mat_inw = MAT_INW_BEZ_KZ;
  EXPECT_DOUBLE_EQ(e.investor_value(true), 5);
  e.mat_inw = 9;  // any other mode counts as whole
  EXPECT_DOUBLE_EQ(e.investor_value(true), 5.5);
  // The amount is multiplied by the final price: 4 * 2.75 = 11.
  e.kwoty[2] = 4;
  EXPECT_DOUBLE_EQ(e.amount_value(), 11);
}

TEST(Ktrd_Zest, QuantitiesAreRoundedByMagnitudeWithoutAnEstimate) {
  Ktrd_Zest e;
  e.set_quantity(1.123456789);
  e.add_quantity(1.000004);
  // The value given to set_quantity already counts in the sum, and 1.000004 adds exactly 1.0.
  // Small quantities keep five decimals, while 12345.67891 below keeps three.
  EXPECT_DOUBLE_EQ(e.ilosc_sum, 1.12346 + 1.0);
  e.set_second_quantity(12345.67891);
  EXPECT_DOUBLE_EQ(e.ilosc_2, 12345.679);
}

TEST(Ktrd_Zest, PurchaseCostIsTakenUnroundedAndSpreadOverTheQuantity) {
  Ktrd_Zest e;
  e.ilosc = 4;
  e.ceny.kz_typ = KZ_WART_TRANSP;
  e.ceny.set_starting_price(4, 100);
  // Unlike a discount, the cost keeps its third decimal; only the price is rounded: 50.004 / 4 =
  // 12.501, and 112.501 becomes 112.50. The divisor is the entry's own quantity.
  e.set_purchase_cost(50.004);
  EXPECT_DOUBLE_EQ(e.ceny.kz, 50.004);
  EXPECT_DOUBLE_EQ(e.ceny.cena, 112.5);
  EXPECT_EQ(e.ceny.zrodlo_idx, -1);
}

TEST(Rms_Key, OrderIsUnsignedSymbolThenSubCode) {
  struct Row {
    const char* name;
    RMS_KEY a, b;
    int order;
  };
  const Row rows[] = {
      {"sub-code breaks a tie", {5, 1}, {5, 2}, -1},
      {"symbol first", {4, 9}, {5, 0}, -1},
      {"equal keys", {7, 3}, {7, 3}, 0},
      {"symbols far apart compare as unsigned", {0x90000000u, 0}, {0x10000000u, 0}, 1},
      {"the other-resource symbol sorts after smaller ones", {OTHER_RESOURCE_SS, 0}, {1000, 0}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The result is compared exactly, so it must be -1, 0 or 1. Comparing through signed numbers
    // would fail the 0x90000000 row, as that symbol would turn negative.
    EXPECT_EQ(rms_key_order(r.a, r.b), r.order);
    EXPECT_EQ(rms_key_order(r.b, r.a), -r.order);
  }
}

// --- Currency sets -----------------------------------------------------------------------------

std::unique_ptr<WALUTA_NBP> rate(std::uint8_t code, std::int32_t date, double kurs) {
  auto r = std::make_unique<WALUTA_NBP>();
  r->kod = code;
  r->data = date;
  r->kurs = kurs;
  return r;
}

TEST(Waluty, SecondRecordOfACurrencyReplacesTheFirstOnesValues) {
  Waluty set;
  EXPECT_EQ(set.waluta, CURRENCY_PLN);
  set.put(rate(2, 45000, 4.30));
  set.put(rate(3, 45000, 4.00));
  // Replaces the values of code 2 and adds no record, so the count stays 2 and the rate becomes
  // 4.35.
  set.put(rate(2, 45100, 4.35));
  ASSERT_EQ(set.count(), 2u);
  const WALUTA_NBP* eur = set.find(2);
  ASSERT_NE(eur, nullptr);
  EXPECT_DOUBLE_EQ(eur->kurs, 4.35);
  EXPECT_EQ(+eur->data, 45100);
  EXPECT_EQ(set.find(4), nullptr);
  int n = 0;
  // next() takes no argument, so the set itself remembers the position and supports one walk at a
  // time.
  for (WALUTA_NBP* r = set.first(); r; r = set.next()) ++n;
  EXPECT_EQ(n, 2);
  set.clear();
  EXPECT_EQ(set.count(), 0u);
}

TEST(Waluty, ZlotyIsTheSharedRecordInEverySet) {
  Waluty empty;
  const WALUTA_NBP* pln = empty.find(CURRENCY_PLN);
  ASSERT_NE(pln, nullptr);
  EXPECT_DOUBLE_EQ(pln->kurs, 1.0);
  EXPECT_EQ(+pln->przelicznik, 1);

  // A copy by value, because the put below changes a record that outlives this test.
  const WALUTA_NBP saved = zloty_record();
  Waluty other;
  other.put(rate(CURRENCY_PLN, 45000, 2.0));  // changes the shared record, adds nothing
  EXPECT_EQ(other.count(), 0u);
  EXPECT_DOUBLE_EQ(empty.find(CURRENCY_PLN)->kurs, 2.0);
  // Puts the rate of 1.0 back for later tests. Only EXPECT checks stand between the copy and this
  // line, since a failing ASSERT would return early and skip it.
  zloty_record() = saved;
}

TEST(Waluty, CurrencyCodeTexts) {
  EXPECT_STREQ(currency_code_text(0), "zl");
  EXPECT_STREQ(currency_code_text(1), "zł"_cp);
  EXPECT_STREQ(currency_code_text(2), "EUR");
  EXPECT_STREQ(currency_code_text(36), "CNY");
  // Codes past either end give an empty string and not null, which EXPECT_STREQ would tell apart.
  EXPECT_STREQ(currency_code_text(37), "");
  EXPECT_STREQ(currency_code_text(-1), "");
}

// --- Complex summary entries ---------------------------------------------------------------------

TEST(Cplx_Zest, UnitValuesAndDifferences) {
  Cplx_Zest z;
  // Without a quantity the unit value is the mean of the two bounds: (10 + 20) / 2 = 15. Positions
  // count from 1, so unit_value(4) reads index 3: 3.333 / 2 = 1.6665, rounded to 1.67.
  z.ilosc = 0;
  z.dolna[0] = 10;
  z.gorna[0] = 20;
  EXPECT_DOUBLE_EQ(z.unit_value(1), 15);
  z.dolna[3] = 1.111;
  z.gorna[3] = 2.222;
  EXPECT_DOUBLE_EQ(z.unit_value(4), 1.67);

  // With a quantity the bounds are ignored and the value is divided by it: 10 / 4 = 2.5 and 30 / 4
  // = 7.5.
  z.ilosc = 4;
  z.wartosci[0] = 10;
  z.wartosci[1] = 8;
  z.wartosci[2] = 6;
  z.wartosci[3] = 30;
  EXPECT_DOUBLE_EQ(z.unit_value(1), 2.5);
  EXPECT_DOUBLE_EQ(z.unit_value(4), 7.5);
  // Differences are percentages of the earlier value: (10 - 8) / 10 is 20%, and (8 - 6) / 8 is
  // 25%.
  EXPECT_DOUBLE_EQ(z.difference_2_from_1(), 20);
  EXPECT_DOUBLE_EQ(z.difference_3_from_2(), 25);
  // A first value that rounds to zero cents makes both differences 0, the second one too, although
  // its own values 8 and 6 have not changed.
  z.wartosci[0] = 0.001;
  EXPECT_DOUBLE_EQ(z.difference_2_from_1(), 0);
  EXPECT_DOUBLE_EQ(z.difference_3_from_2(), 0);
  EXPECT_DOUBLE_EQ(z.unit_value(0), 0);
}

}  // namespace
