#pragma once
// Positions (Elpz_Node) and resources (Naklad_Node). Below a detailed or simplified
// position stand four resource group headings (labour, material, auxiliary,
// equipment; sub-type 12) and below them the resources (sub-type 11), each linked to
// its entry in the resource summary of its estimate-level node.
#include <cstdint>
#include <memory>
#include <vector>

#include "estimate/base_node.h"
#include "estimate/catalogue_record.h"
#include "estimate/resource_summary_entry.h"

class Naklad_Node;

enum Naklad_Kind : std::uint8_t {
  NK_ROBOCIZNA = 0,
  NK_MATERIAL = 1,
  NK_SPRZET = 2,
  NK_INNE = 3,
  NK_ROBOCIZNA_RAZEM = 4,  // labour priced as a total (group headings only)
};

// Group slots of a position.
enum Grupa_Slot { GR_ROBOCIZNA = 0, GR_MATERIALY = 1, GR_SPRZET = 2, GR_POMOCNICZE = 3, GR_COUNT = 4 };

class Elpz_Node : public Comm_Node {
public:
  Elpz_Node(int podtyp, bool groups);
  Elpz_Node(Base_Node* parent, int podtyp, bool groups);

  const char* display_name() const override { return nazwa.c_str(); }
  std::unique_ptr<Base_Node> take_node(Base_Node* n, int mode, Undo_List* undo = nullptr) override;
  std::unique_ptr<Smp_Node> copy(Smp_Copy_Callback callback, void* user) const override;
  std::unique_ptr<Smp_Node> copy_tree(Smp_Copy_Callback callback, void* user) const override;

  void init_subtype(int podtyp, bool groups);
  void create_groups();
  void clear_groups(Undo_List* undo = nullptr);
  static void assign(Elpz_Node& dst, const Elpz_Node& src, bool groups);
  // mode 0 a price, 1 a norm (index 0..3), 2 the quantity (clamped to -999..999),
  // 3 the distance, 4 nothing; then the transport record is recomputed.
  void update_transport(double value, int index, int mode);
  double scaffold_quantity() const;
  bool has_free_basis() const;
  const char* basis_suffix() const;
  bool has_named_resource() const;
  // The group slot that holds resources of a kind.
  Naklad_Node* group_of_kind(int kind) const;

  POZ_KATALOG katalog;               // catalogue, transport or scaffolding record by sub-type
  std::vector<std::int32_t> rms_types;  // not filled here
  std::uint32_t ruszt_idx = 0;       // identity of the scaffolding the position uses; 0 none
  std::uint8_t bajt_p = 0;
  void* price_cell_mark = nullptr;   // not owned; none in this program
  Naklad_Node* grupy[GR_COUNT] = {}; // the group headings (children); not owned

protected:
  void after_block_change() override;
};

#pragma pack(push, 1)
// A resource as stored in a record file.
struct NAKLAD_REC {
  std::uint8_t bits;        // kind bits 0-2, group bits 3-6, flag bit 7
  std::uint32_t ss;
  std::uint16_t ss_ex;
  double norma;
  double wsp_rms;
  std::uint8_t blok;
  std::uint8_t mat_inw_full;
  std::uint8_t norma_stala;
  std::uint8_t norma_dokl;
  std::uint8_t unused[16];
  double ilosc;
  double kwota_1;
  double kwota_5;
};
#pragma pack(pop)
static_assert(sizeof(NAKLAD_REC) == 1 + 4 + 2 + 8 + 8 + 4 + 16 + 24);

struct Naklad_Diff_Strings {
  KvStr teksty[15];
};

class Naklad_Node final : public Base_Node {
public:
  // Without a record: a group heading or a resource without an entry (sub-type 12).
  Naklad_Node(Base_Node* parent, const NAKLAD_REC* record);
  explicit Naklad_Node(Base_Node* parent) : Naklad_Node(parent, static_cast<const NAKLAD_REC*>(nullptr)) {}
  Naklad_Node(Base_Node* parent, Ktrd_Zest* entry);
  Naklad_Node(const Naklad_Node& other);

  std::unique_ptr<Smp_Node> copy(Smp_Copy_Callback callback, void* user) const override;
  bool has_unit() const override;
  const char* unit() const override;
  const KvStr& unit_str() const override;
  // Into the summary entry (at most 15 characters) when there is one, else jedn.
  void set_unit(const char* text, Undo_List* undo = nullptr) override;

  static void assign(Naklad_Node& dst, const Naklad_Node& src);
  void link_zest(Ktrd_Zest* entry);
  RMS_KEY key() const { return RMS_KEY{ss, ss_ex}; }
  const char* opis() const { return zest ? zest->nazwa.c_str() : nazwa.c_str(); }

  double price_start() const;
  double price_without_kz() const;
  double price_final() const;

  std::uint32_t ss = 0;
  std::uint16_t ss_ex = 0;
  std::uint8_t rodzaj = 0;        // Naklad_Kind
  std::uint8_t grupa = 0;
  std::uint8_t flaga = 0;
  double wsp_rms = 1.0;
  double norma = 0;
  std::uint8_t mat_inw_full = 0;
  std::uint8_t norma_stala = 0;
  std::uint8_t norma_dokl = 5;
  double ilosc_inw = 0;
  std::uint8_t np = 1;
  std::uint8_t nazwa_do_poz = 0;
  Elpz_Node* pozycja = nullptr;   // not owned: the owning position
  Ktrd_Zest* zest = nullptr;      // not owned: the summary table owns it
  double ilosc = 0;
  double kwoty[5] = {};
  std::unique_ptr<Naklad_Diff_Strings> diff_n;

protected:
  void on_bound() override;

private:
  void set_position_from(Base_Node* parent);
  mutable KvStr unit_text_;  // the summary entry's unit as a KvStr
};

// Saved states of a resource around a change; undo and redo copy them back.
class Undo_Naklad : public Undo_Item {
public:
  Undo_Naklad(std::unique_ptr<Naklad_Node> before, std::unique_ptr<Naklad_Node> after, Naklad_Node* resource)
      : before_(std::move(before)), after_(std::move(after)), resource_(resource) {}
  void undo() override { restore(before_.get()); }
  void redo() override { restore(after_.get()); }

private:
  void restore(const Naklad_Node* state);
  std::unique_ptr<Naklad_Node> before_;
  std::unique_ptr<Naklad_Node> after_;
  Naklad_Node* resource_;  // not owned
};

// Other-kind resources (symbol 88888888, sub-key 0 to 3).
void set_other_resource(const RMS_KEY& key, Naklad_Node* node);
void set_other_zest(const RMS_KEY& key, Ktrd_Zest* entry);
void other_resource_name(KvStr& name, const RMS_KEY& key);
const char* other_resource_name_of(std::uint16_t ss_ex);  // nullptr for another sub-key
// Resource kind of an imported resource row kind.
int resource_kind_of_row_type(int row_kind);

// Positions below a node, in pre-order.
class Poz_Node_Iterator {
public:
  Elpz_Node* first(Base_Node* start);
  Elpz_Node* next();

private:
  Smp_Node* current_ = nullptr;
  Smp_Node* start_ = nullptr;
};

// The resources that follow a node in pre-order up to the first node that is not a
// resource; only sub-type 11 unless all.
class Naklad_Node_Iterator {
public:
  explicit Naklad_Node_Iterator(bool all = false) : all_(all) {}
  Naklad_Node* first(Base_Node* start);
  Naklad_Node* next();

private:
  Smp_Node* current_ = nullptr;
  int start_depth_ = 0;
  bool all_;
};
