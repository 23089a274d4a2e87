#pragma once
// Estimate-level nodes: the estimate (Koszt_Node, the root) and its chapters
// (Rozdz_Node), with their title data, settings, price lists, currencies, overhead
// tables, constants, print settings and resource summary (Kst_Zest_Tbl).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "estimate/base_node.h"
#include "estimate/currency_set.h"
#include "estimate/estimate_header.h"
#include "estimate/estimate_settings.h"
#include "estimate/price_lists.h"
#include "estimate/print_config.h"
#include "estimate/resource_summary_entry.h"
#include "estimate/variants_tree.h"
#include "kv/kvtxlib/rec_file_header.h"

class Ktrd_Node;

// The resource summary of an estimate-level node, kept sorted by key. Owns its entries.
class Kst_Zest_Tbl {
public:
  explicit Kst_Zest_Tbl(Ktrd_Node* owner) : owner_(owner) {}
  virtual ~Kst_Zest_Tbl() = default;
  Kst_Zest_Tbl(const Kst_Zest_Tbl&) = delete;
  Kst_Zest_Tbl& operator=(const Kst_Zest_Tbl&) = delete;

  // The entry of the key; with create, a missing entry is made, inserted in key order
  // and initialised.
  Ktrd_Zest* find(const RMS_KEY& key, std::uint8_t kind, bool create);
  // Adds a copy of the entry or assigns it into the entry of its key; marks it used.
  // known: this table's entry of the entry's key when the caller has just found it
  // (then no search), else nullptr.
  Ktrd_Zest* merge(const Ktrd_Zest& entry, Ktrd_Zest* known = nullptr);
  void init_entry(const Ktrd_Node* owner, Ktrd_Zest& entry, bool reset);

  Ktrd_Zest* first();
  Ktrd_Zest* next();
  Ktrd_Zest* first_of_kind(std::uint8_t kind);
  Ktrd_Zest* next_of_kind();
  std::size_t count() const { return entries_.size(); }
  Ktrd_Zest* at(std::size_t i) const { return entries_[i].get(); }
  Ktrd_Node* owner() const { return owner_; }

  std::uint8_t init_against_owner = 0;  // 1: new entries of a chapter are set up against the chapter
  double factor = 1.0;

private:
  // Index of the key, or the insertion point with found false.
  std::size_t search(const RMS_KEY& key, bool* found) const;

  Ktrd_Node* owner_;  // not owned
  std::vector<std::unique_ptr<Ktrd_Zest>> entries_;
  std::int32_t index_ = -1;
  std::uint8_t kind_filter_ = 0;
  std::int32_t kind_index_ = -1;
  std::int32_t third_index_ = -1;
};

// The summary of complex items (only the estimate has one; nothing adds entries here).
class Cplx_Zest_Tbl {
public:
  explicit Cplx_Zest_Tbl(Koszt_Node* owner) : owner_(owner) {}
  virtual ~Cplx_Zest_Tbl() = default;
  Cplx_Zest_Tbl(const Cplx_Zest_Tbl&) = delete;
  Cplx_Zest_Tbl& operator=(const Cplx_Zest_Tbl&) = delete;

  std::vector<std::unique_ptr<Cplx_Zest>> entries;
  std::int32_t index_1 = -1;
  std::int32_t index_2 = -1;
  Koszt_Node* owner() const { return owner_; }

private:
  Koszt_Node* owner_;  // not owned
};

// Key for a resource without a catalogue number, from its name and unit ("???" when
// the unit is missing); the sub-code 32768 marks it as made up.
RMS_KEY make_resource_key(const char* name, const char* unit);

struct AUTOR_ITEM {
  KvStr nazwisko;
  KvStr funkcja;
};

struct Dostawca {
  std::uint64_t id = 0;
  KvStr nazwa;
  double wartosc = 0;
};

struct Dostawcy_Set {
  std::map<std::uint64_t, Dostawca> mapa;
  double wartosc = 0;
};

class Ktrd_Node : public Sumup_Node {
public:
  Ktrd_Node();
  ~Ktrd_Node() override;

  virtual bool shares_estimate_settings() const = 0;
  virtual bool has_own_settings() const = 0;
  virtual std::uint16_t flags_word() const = 0;
  virtual void set_modified() = 0;
  virtual void clear_modified() = 0;
  virtual bool is_modified() const = 0;
  // The overheads table in use: the second under the public-procurement method.
  virtual NARZUTY& narzuty_table();
  virtual const NARZUTY& narzuty_table() const;
  virtual OBMIARY& stale_tree() { return stale; }
  virtual const OBMIARY& stale_tree() const { return stale; }
  virtual Waluty& waluty_set() = 0;
  virtual const Waluty& waluty_set() const = 0;
  // The estimate's variants tree; nullptr when it has none (always, in this program).
  virtual Vrnt_Tree* warianty_tree() const = 0;
  virtual void set_warianty(std::unique_ptr<Vrnt_Tree> tree) = 0;
  virtual bool has_prices() const;
  virtual void add_undo(std::unique_ptr<Undo_Item> record);
  virtual void change_supplier_price(int table, std::uint8_t kind, std::uint64_t supplier, int mode,
                                     std::uint8_t type, double value, Undo_Item* record);
  const NARZUTY& narzuty_used() const { return narzuty_table(); }

  Ktrd_Zest* zest_find(const RMS_KEY& key, std::uint8_t kind) { return zestawienie->find(key, kind, false); }
  Ktrd_Zest* zest_get(const RMS_KEY& key, std::uint8_t kind) { return zestawienie->find(key, kind, true); }
  Ktrd_Zest* zest_merge(const Ktrd_Zest& entry, Ktrd_Zest* known = nullptr) { return zestawienie->merge(entry, known); }
  Ktrd_Zest* zest_first() { return zestawienie->first(); }
  Ktrd_Zest* zest_next() { return zestawienie->next(); }
  Ktrd_Zest* zest_first_of_kind(std::uint8_t kind) { return zestawienie->first_of_kind(kind); }
  Ktrd_Zest* zest_next_of_kind() { return zestawienie->next_of_kind(); }
  void zest_copy_from(const Ktrd_Node& other);

  // The calculation block of the estimate (own for the estimate, the parent's for a chapter).
  CALC_BLOCK& calc();
  const CALC_BLOCK& calc() const;
  bool labour_as_total() const { return calc().rob_razem != 0; }
  bool method_is_zero() const { return calc().calculate == 0; }
  bool uses_second_table() const { return calc().calculate == CDC_UPZP; }
  double labour_rate() const { return cenniki.stawka.cena_pocz; }
  double labour_rate_final() const { return cenniki.stawka.cena; }
  void set_labour_rate(double value) { cenniki.stawka.set_starting_price(1.0, value); }
  bool labour_priced_by_rate(std::uint8_t kind) const;
  // Own rounding settings when the node has its own, else the estimate's.
  const Config_Round* rounding() const;
  const char* currency_code() const;
  void set_date(const char* text);
  bool has_date() const;
  const char* date() const;  // six characters "yymmdd", not terminated in the record; nullptr without a date
  void clear_price_lists();
  void close_files(bool clear_lists);
  static void assign(Ktrd_Node& dst, const Ktrd_Node& src);
  static void assign_title(Ktrd_Node& dst, const Ktrd_Node& src);
  void clear_totals(bool all);

  std::uint16_t flagi = 0;
  std::uint8_t opcje[12] = {0, 1, 1, 1};
  KvStr teksty[16];
  Kto_Kiedy kto_kiedy[2];
  std::unique_ptr<Config_Round> dokladnosci;  // own rounding settings; the estimate always has them
  std::uint8_t opcje_2[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  std::uint8_t data_stan = 0;   // 1 set, 2 empty, 0 unknown
  std::uint8_t bajty_daty[2] = {};
  char data[7] = {};            // "yymmdd" (the seventh byte keeps it terminated)
  Cenniki_Set cenniki;
  std::vector<AUTOR_ITEM> autorzy;
  KvStr charakterystyka, zalozenia, klauzula, opracowujacy, zamawiajacy, wykonawca, obiekt, lokalizacja, budowa,
      warunki_kontraktu;
  Rec_File_Header naglowek_pliku{0x2B};  // header of the estimate's data file (none is written here)
  Mor_Header_Ex naglowek;
  KvStr tekst;
  std::uint8_t rabaty_licz = 0;   // discount mode 0, 1 or 2
  std::uint8_t rabat_w_cenie = 0;
  std::uint8_t bajt_k = 0;
  std::vector<std::u16string> wide_texts;
  Dostawcy_Set dostawcy[2][3];
  double sumy_k[16] = {};
  double totals[16] = {};
  std::int32_t plik = -1;         // data file handle; -1 closed
  std::uint32_t slowo_k = 1;
  Waluty waluty;
  // The estimate's print settings; null in a chapter (a Ktrd_Node too), which is never
  // printed on its own and would otherwise build fonts, report parts and their titles
  // for every chapter of an import.
  std::unique_ptr<Print_Config> print_config;
  std::unique_ptr<Kst_Zest_Tbl> zestawienie;
  NARZUTY narzuty[2];
  OBMIARY stale;
  std::uint8_t zmieniony = 0;
  double kz_s = 0;
  double kz_r = 0;
};

class Koszt_Node : public Ktrd_Node {
public:
  explicit Koszt_Node(Mor_Tree8* tree);
  ~Koszt_Node() override;
  std::unique_ptr<Smp_Node> copy(Smp_Copy_Callback callback, void* user) const override;
  const char* label(int width) const override;

  Ktrd_Node* estimate() const override { return const_cast<Koszt_Node*>(this); }
  bool shares_estimate_settings() const override { return true; }
  bool has_own_settings() const override { return false; }
  std::uint16_t flags_word() const override { return flagi; }
  void set_modified() override { zmieniony = 1; }
  void clear_modified() override { zmieniony = 0; }
  bool is_modified() const override { return zmieniony != 0; }
  Waluty& waluty_set() override { return waluty; }
  const Waluty& waluty_set() const override { return waluty; }
  bool has_prices() const override;
  Vrnt_Tree* warianty_tree() const override { return warianty.get(); }
  void set_warianty(std::unique_ptr<Vrnt_Tree> tree) override { warianty = std::move(tree); }

  std::unique_ptr<Vrnt_Tree> warianty;  // variants tree; none in this program
  std::unique_ptr<Cplx_Zest_Tbl> cplx_zest;
  Undo_List* undo_stack = nullptr;  // not owned; none in this program
};

class Rozdz_Node : public Ktrd_Node {
public:
  Rozdz_Node();
  explicit Rozdz_Node(Koszt_Node* estimate);
  ~Rozdz_Node() override;
  std::unique_ptr<Smp_Node> copy(Smp_Copy_Callback callback, void* user) const override;

  // The parent, or the first root of the tree when the chapter stands alone.
  Ktrd_Node* estimate() const override;
  bool shares_estimate_settings() const override { return wspolne != 0; }
  bool has_own_settings() const override { return wspolne == 0; }
  std::uint16_t flags_word() const override;
  void set_modified() override;
  void clear_modified() override;
  bool is_modified() const override;
  NARZUTY& narzuty_table() override;
  const NARZUTY& narzuty_table() const override;
  OBMIARY& stale_tree() override { return has_own_settings() ? stale_wlasne : stale; }
  const OBMIARY& stale_tree() const override { return has_own_settings() ? stale_wlasne : stale; }
  Waluty& waluty_set() override;
  const Waluty& waluty_set() const override;
  Vrnt_Tree* warianty_tree() const override;
  void set_warianty(std::unique_ptr<Vrnt_Tree> tree) override;

  NARZUTY narzuty_wlasne[2];
  std::uint8_t wspolne = 1;  // the chapter shares the estimate's settings
  OBMIARY stale_wlasne;
};

// The process-wide repository of loaded estimates, by a 64-bit key. Empty in this program.
namespace Koszt_Repository {
struct Koszt_Reference {
  Koszt_Node* estimate = nullptr;  // not owned
  std::int32_t uses = 0;
};
}  // namespace Koszt_Repository
std::map<std::int64_t, Koszt_Repository::Koszt_Reference>& koszt_repository();

// Gives the estimate and each of its chapters the date ("yymmdd") it was made on.
void set_estimate_date(Koszt_Node* root, const char* yymmdd);
