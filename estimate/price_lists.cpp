/*
 * Fills and copies the price-list names and the currencies of an estimate. Names given as
 * Windows-1250 text are held as UTF-16 and converted back by name_text. Cenniki_Set gives each
 * list its kind on construction and entries take that kind over when they are added, so the kind
 * has to be set first.
 */
#include "estimate/price_lists.h"

#include <cstdlib>
#include <memory>

#include "estimate/currency_set.h"
#include "kv/kvtxlib/kv_cstr.h"
#include "platform/win/codepage.h"

Default_Estimate_Settings* default_estimate_settings = nullptr;

// The result is overwritten by the next call for any entry, so copy it before asking for another.
const char* Cenn_Name::name_text() const {
  static char buffer[260];
  std::u16string wide;
  for (const char16_t* p = nazwa; *p && wide.size() < 259; ++p) wide += *p;
  str_copy_n(buffer, win::utf16_to_cp1250(wide).c_str(), sizeof buffer);
  return buffer;
}

Cenn_Name& Cennik_Item_Vct::entry(std::size_t i) {
  while (entries_.size() <= i) add(std::u16string());
  // The reference holds only until the list grows again, since the vector may then move its
  // entries.
  return entries_[i];
}

std::size_t Cennik_Item_Vct::add(const std::u16string& name) {
  Cenn_Name e;
  e.bajty[2] = rodzaj;
  e.slowo = 0;
  // Cutting at 259 leaves the last element of the zero-filled array as the terminator.
  const std::size_t n = name.size() < 259 ? name.size() : 259;
  for (std::size_t k = 0; k < n; ++k) e.nazwa[k] = name[k];
  entries_.push_back(e);
  return entries_.size() - 1;
}

std::size_t Cennik_Item_Vct::add(const char* name_cp1250) {
  return add(win::cp1250_to_utf16(name_cp1250 ? name_cp1250 : ""));
}

Cenniki_Set::Cenniki_Set() {
  for (int k = 0; k < CENNIK_KINDS; ++k) listy[k].rodzaj = static_cast<std::uint8_t>(k);
}

void Cenniki_Set::clear() {
  for (Cennik_Item_Vct& list : listy) list.clear();
}

bool Cenniki_Set::has_named_entry() const {
  for (const Cennik_Item_Vct& list : listy)
    for (const Cenn_Name& e : list.entries_)
      if (e.nazwa[0]) return true;
  return false;
}

void Cenniki_Set::assign(const Cenniki_Set& other) {
  // Without this check clear would empty the very lists that are about to be copied.
  if (&other == this) return;
  clear();
  stawka.assign(other.stawka);
  for (int k = 0; k < CENNIK_KINDS; ++k) {
    listy[k].entries_ = other.listy[k].entries_;
    listy[k].flaga = other.listy[k].flaga;
    listy[k].rodzaj = other.listy[k].rodzaj;
    for (Cenn_Name& e : listy[k].entries_) e.slowo = 0;
  }
  flaga = other.flaga;
}

void Cenniki_Set::fill_from_defaults(const Default_Estimate_Settings& defaults, Cenniki_Set& set) {
  set.clear();
  for (int k = 0; k < CENNIK_KINDS; ++k) {
    for (const std::string& line : defaults.price_list_names[k]) set.listy[k].add(line.c_str());
    set.listy[k].flaga = defaults.price_list_flags[k];
  }
  set.stawka.set_starting_price(1.0, defaults.labour_rate);
}

// In a list such as "x,7, 12" the x is skipped up to its comma, then 7 and 12 are read as codes;
// strtol itself passes over leading spaces.
void fill_currencies(const Default_Estimate_Settings* source, Waluty& currencies) {
  if (!source) return;
  currencies.clear();
  const char* p = source->currencies.c_str();
  while (*p) {
    char* end = nullptr;
    const long code = std::strtol(p, &end, 10);
    if (end == p) {  // not a number: skip to the next item
      while (*p && *p != ',') ++p;
      if (*p == ',') ++p;
      continue;
    }
    // The zloty is the shared record with rate 1.0; a list entry would overwrite it.
    if (code >= 0 && code <= 36 && code != CURRENCY_PLN) {
      auto record = std::make_unique<WALUTA_NBP>();
      record->kod = static_cast<std::uint8_t>(code);
      record->data = 0;
      record->kurs = 0;
      record->przelicznik = 1;
      currencies.put(std::move(record));
    }
    p = end;
    while (*p == ' ') ++p;
    if (*p == ',') ++p;
  }
}
