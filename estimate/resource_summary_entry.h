#pragma once
// One entry of a resource summary (Ktrd_Zest): a distinct labour, material, equipment
// or other resource of an estimate or chapter, with its key, unit, name, price chains
// and summed quantities; its price history and change texts; and the entry of the
// complex summaries (Cplx_Zest).
#include <cstdint>
#include <memory>
#include <vector>

#include "estimate/price_chain.h"
#include "kv/kvtxlib/kv_str.h"

class Base_Node;

// The catalogue key of a resource: symbol, then sub-code. Six packed bytes; the
// exchange writer orders its resource table by memcmp of exactly these bytes.
#pragma pack(push, 1)
struct RMS_KEY {
  std::uint32_t ss = 0;     // catalogue symbol; 88888888 for the "other" resources
  std::uint16_t ss_ex = 0;  // sub-code; top bit set: a key made up from name and unit
};
#pragma pack(pop)
static_assert(sizeof(RMS_KEY) == 6, "the key is compared as six raw bytes");

// Three-way comparison of two keys as unsigned numbers, symbol first: -1, 0 or 1.
// Unsigned: a signed difference of the symbols would not be transitive once the symbols
// lie more than 2^31 apart. Inline: the summaries' searches compare keys by the thousand.
inline int rms_key_order(const RMS_KEY& a, const RMS_KEY& b) {
  if (a.ss != b.ss) return a.ss < b.ss ? -1 : 1;
  if (a.ss_ex != b.ss_ex) return a.ss_ex < b.ss_ex ? -1 : 1;
  return 0;
}

constexpr std::uint32_t OTHER_RESOURCE_SS = 88888888u;

enum Zest_Kind : std::uint8_t { ZEST_ROBOCIZNA = 0, ZEST_MATERIAL = 1, ZEST_SPRZET = 2, ZEST_INNE = 3 };
enum Mat_Inw_Mode : std::uint8_t { MAT_INW_NONE = 0, MAT_INW_CALY = 1, MAT_INW_BEZ_KZ = 2 };

// A price-history entry; nothing in this program adds one, they are copied and freed.
class Zest_Hist_Cenn {
public:
  Zest_Hist_Cenn() = default;
  virtual ~Zest_Hist_Cenn() = default;
  Zest_Hist_Cenn(const Zest_Hist_Cenn&) = default;
  Zest_Hist_Cenn& operator=(const Zest_Hist_Cenn&) = default;

  double kwoty[6] = {};       // the amounts block, copied as a whole
  std::uint8_t flagi[4] = {};
  WALUTA_CENA waluta;
  Kv_Short_Date data;
  KvStr tekst;
  std::int32_t numer = 0;
};

// The 24 texts that describe an entry's changes.
struct Ktrd_Zest_Diff_Strings {
  KvStr teksty[24];
};

class Ktrd_Zest {
public:
  // owner: the node whose estimate's rounding settings round the quantities (not owned).
  explicit Ktrd_Zest(const Base_Node* owner = nullptr);
  // Everything not copied by assign starts cleared; the change texts are not copied and
  // the owner stays nullptr until the table that takes the copy sets it.
  Ktrd_Zest(const Ktrd_Zest& other);
  Ktrd_Zest& operator=(const Ktrd_Zest&) = delete;
  virtual ~Ktrd_Zest();

  void clear();
  void reset();
  void assign(const Ktrd_Zest& other);

  RMS_KEY key() const { return RMS_KEY{ss, ss_ex}; }
  void set_key(const RMS_KEY& k) {
    ss = k.ss;
    ss_ex = k.ss_ex;
  }
  // Copies at most 15 characters, so the unit always ends in its terminator.
  void set_unit(const char* unit);
  void set_name(const char* name) { nazwa = name; }

  void set_quantity(double q);
  void add_quantity(double q);
  void set_second_quantity(double q);

  double value(bool use_fixed) const;
  double amount_value() const;
  double investor_value(bool use_fixed) const;

  void set_discount(double value);
  void set_amortisation(double value);
  void set_purchase_cost(double value);

  std::uint8_t typ = 0;            // Zest_Kind
  std::uint32_t ss = 0;            // symbol
  std::uint16_t ss_ex = 0;         // sub-code
  char jedn[16] = {};              // unit, zero-terminated
  KvStr nazwa;
  Zest_Ceny ceny;                  // the chain the writer and the values use
  std::uint8_t flaga = 0;          // not read in this program
  std::int32_t numer = 0;          // not read in this program
  std::vector<std::unique_ptr<Zest_Hist_Cenn>> historia;  // owned
  double kwoty[4] = {};            // the third is the factor of amount_value
  std::uint8_t mat_inw = MAT_INW_NONE;  // investor-material mode
  double ilosc = 0;                // total quantity of the resource in the node's positions
  double ilosc_sum = 0;            // accumulator of rounded quantities
  double ilosc_2 = 0;              // a rounded quantity set in one step
  double ilosc_inw = 0;            // investor-supplied quantity
  std::uint8_t dokl = 3;           // decimals
  double kwota = 0;                // not read in this program
  std::uint8_t uzyty = 0;          // set when a summary table merges the entry
  std::uint8_t bajt = 0;           // not read in this program
  Zest_Ceny ceny_2;                // second price chain
  const Base_Node* owner = nullptr;  // not owned
  std::uint8_t bajt_2 = 0;
  Zest_Ceny ceny_3;                // third price chain
  std::uint8_t wart_stala = 0;     // the fixed values below may be used
  double wart_stale[4] = {};       // fixed total value, (unused), fixed investor value in full, without purchase costs
  std::unique_ptr<Ktrd_Zest_Diff_Strings> diff;  // owned, may be empty
  std::uint64_t dostawca[2] = {};  // supplier identifiers of the two supplier tables
};

// An entry of the complex summaries; every value is derived on request.
class Cplx_Zest {
public:
  explicit Cplx_Zest(const Base_Node* owner = nullptr) : owner(owner) {}
  virtual ~Cplx_Zest() = default;
  Cplx_Zest(const Cplx_Zest&) = delete;
  Cplx_Zest& operator=(const Cplx_Zest&) = delete;

  // i from 1 to 4.
  double unit_value(int i) const;
  double difference_2_from_1() const;
  double difference_3_from_2() const;

  KvStr nazwa;
  KvStr jedn;
  KvStr opis;
  WALUTA_CENA waluta;
  double wartosci[4] = {};         // four values, the fourth a total
  double ilosc = 0;
  double dolna[4] = {};            // lower bound of each value
  double gorna[4] = {};            // upper bound of each value
  const Base_Node* owner = nullptr;  // not owned
};
