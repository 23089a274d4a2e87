/*
 * Keeps an estimate's exchange rates in a list and hands out the one zloty record that the sets
 * share. first and next walk the list through a cursor inside the set, and find uses that same
 * cursor. put relies on find to choose between updating and appending.
 */
#include "estimate/currency_set.h"

#include "platform/win/codepage.h"

WALUTA_NBP& zloty_record() {
  static WALUTA_NBP zloty{CURRENCY_PLN, 0, 1.0, 1};
  return zloty;
}

WALUTA_NBP* Waluty::first() {
  cursor_ = -1;
  return next();
}

WALUTA_NBP* Waluty::next() {
  ++cursor_;
  if (cursor_ < 0 || static_cast<std::size_t>(cursor_) >= list_.size()) {
    cursor_ = -1;
    return nullptr;
  }
  return list_[static_cast<std::size_t>(cursor_)].get();
}

WALUTA_NBP* Waluty::find(std::uint8_t code) {
  if (code == CURRENCY_PLN) return &zloty_record();
  // A hit leaves the cursor on that record, so calling find inside a first/next loop moves the
  // loop.
  for (WALUTA_NBP* r = first(); r; r = next())
    if (r->kod == code) return r;
  return nullptr;
}

void Waluty::put(std::unique_ptr<WALUTA_NBP> record) {
  if (!record) return;
  if (WALUTA_NBP* held = find(record->kod)) {
    *held = *record;
    return;
  }
  list_.push_back(std::move(record));
}

const char* currency_code_text(int code) {
  static const char* const texts[] = {
      "zl",  "zł"_cp, "EUR", "USD", "CHF", "AUD", "HKD", "CAD", "HUF", "THB",
      "GBP", "UAH",   "JPY", "CZK", "DKK", "NZD", "NOK", "SGD", "SEK", "BGN",
      "ISK", "LTL",   "RON", "ZAR", "RUB", "XDR", "HRK", "TRY", "ILS", "CLP",
      "PHP", "MXN",   "BRL", "MYR", "INR", "KRW", "CNY",
  };
  if (code < 0 || code >= static_cast<int>(sizeof texts / sizeof texts[0])) return "";
  return texts[code];
}
