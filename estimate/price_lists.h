#pragma once
// The price lists of an estimate-level node: the labour-rate price chain and five
// lists of price-list names (labour, materials, equipment, simplified, merged). Also
// the default-estimate-settings object the constructors would consult; this program
// never creates one.
#include <cstdint>
#include <string>
#include <vector>

#include "estimate/estimate_settings.h"
#include "estimate/price_chain.h"

class Waluty;

enum Cennik_Kind : std::uint8_t { CENNIK_ROB = 0, CENNIK_MAT = 1, CENNIK_SPRZ = 2, CENNIK_UPROSZ = 3, CENNIK_SCAL = 4 };
constexpr int CENNIK_KINDS = 5;

struct Cenn_Name {
  std::uint8_t bajty[3] = {1, 1, 0};  // the third is the list's kind
  std::uint32_t slowo = 0;            // reset whenever an entry is added or a set copied
  char16_t nazwa[260] = {};           // at most 259 characters and the terminator

  // The name in Windows-1250, in one static buffer of 260 bytes.
  const char* name_text() const;
};

class Cennik_Item_Vct {
public:
  std::size_t count() const { return entries_.size(); }
  // The i-th entry; entries with an empty name are appended until it exists.
  Cenn_Name& entry(std::size_t i);
  const Cenn_Name& at(std::size_t i) const { return entries_[i]; }
  // Appends an entry (name cut to 259 characters); returns its index.
  std::size_t add(const char* name_cp1250);
  std::size_t add(const std::u16string& name);
  void clear() { entries_.clear(); }

  std::uint8_t flaga = 0;  // the exchange file's Ceny_do_cennika
  std::uint8_t rodzaj = 0; // Cennik_Kind

private:
  friend class Cenniki_Set;
  std::vector<Cenn_Name> entries_;
};

struct Default_Estimate_Settings;

class Cenniki_Set {
public:
  Cenniki_Set();
  Cenniki_Set(const Cenniki_Set& other) : Cenniki_Set() { assign(other); }
  Cenniki_Set& operator=(const Cenniki_Set& other) {
    assign(other);
    return *this;
  }

  void clear();
  bool has_named_entry() const;
  void assign(const Cenniki_Set& other);
  static void fill_from_defaults(const Default_Estimate_Settings& defaults, Cenniki_Set& set);

  Zest_Ceny stawka;        // labour rate: starting price the starting rate, final price the final rate
  std::uint8_t flaga = 1;
  Cennik_Item_Vct listy[CENNIK_KINDS];
};

inline Cennik_Item_Vct& price_list(Cenniki_Set& set, int k) { return set.listy[k]; }
inline const Cennik_Item_Vct& price_list(const Cenniki_Set& set, int k) { return set.listy[k]; }

// The settings new estimates would start from.
struct Default_Estimate_Settings {
  std::vector<std::string> price_list_names[CENNIK_KINDS];
  std::uint8_t price_list_flags[CENNIK_KINDS] = {};
  double labour_rate = 0;
  std::string currencies;  // comma-separated currency codes
  std::vector<Overhead_Source> overheads;
  std::vector<Overhead_Source> overheads_2;
};
// Never set in this program: every estimate starts from the built-in defaults.
extern Default_Estimate_Settings* default_estimate_settings;

// Refills the currency set from the source's code list (each with date 0, rate 0,
// unit 1); nothing without a source. The zloty is never put in a list.
void fill_currencies(const Default_Estimate_Settings* source, Waluty& currencies);
