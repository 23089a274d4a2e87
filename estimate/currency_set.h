#pragma once
// The currency set of an estimate: its own currency and the exchange rates of the other
// currencies it uses. The Polish zloty never stands in a list: it is one record shared
// by every set (rate 1.0).
#include <cstdint>
#include <memory>
#include <vector>

#pragma pack(push, 1)
struct WALUTA_NBP {
  std::uint8_t kod = 0;          // currency code 0..36
  std::int32_t data = 0;         // date of the rate, days since 1899-12-30
  double kurs = 0;               // exchange rate
  std::int32_t przelicznik = 1;  // number of currency units the rate refers to
};
#pragma pack(pop)
static_assert(sizeof(WALUTA_NBP) == 1 + 4 + 8 + 4);

constexpr std::uint8_t CURRENCY_PLN = 1;

// The module-wide zloty record (code 1, date 0, rate 1.0, unit 1).
WALUTA_NBP& zloty_record();

class Waluty {
public:
  Waluty() = default;
  Waluty(const Waluty&) = delete;
  Waluty& operator=(const Waluty&) = delete;

  // Iteration with the set's own cursor; nullptr at the end.
  WALUTA_NBP* first();
  WALUTA_NBP* next();
  // The zloty record for code 1; otherwise the first record of the code, or nullptr.
  // Moves the cursor.
  WALUTA_NBP* find(std::uint8_t code);
  // A record of a code already held (the zloty included) updates that record and the
  // new one is dropped; otherwise the set takes it.
  void put(std::unique_ptr<WALUTA_NBP> record);
  void clear() { list_.clear(); }
  std::size_t count() const { return list_.size(); }
  const std::vector<std::unique_ptr<WALUTA_NBP>>& records() const { return list_; }

  std::uint8_t waluta = CURRENCY_PLN;  // the estimate's own currency

private:
  std::vector<std::unique_ptr<WALUTA_NBP>> list_;  // owned records
  std::int32_t cursor_ = -1;
};

// Text of a currency code 0..36 ("zl", "zł", "EUR", ...); "" outside the table.
const char* currency_code_text(int code);
