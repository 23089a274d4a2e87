#pragma once
// The estimate tree: Mor_Tree8 with a single Koszt_Node root, and below it chapters,
// groups, elements, positions with their resources, comments and additions. Every node
// derives from Base_Node; its type and sub-type select how the import, the step-3 grid
// and the exchange writer treat it. The tree keeps the numbers and values of the
// printout: nothing here renumbers the nodes or adds up their values.
//
// Ownership: a node owns its children (Smp_Node) and its change texts. Inserting a node
// binds it: its owner (the estimate-level node that governs it) and the blocked, merged,
// inside-composite and discount flags inherited from above.
#include <cstdint>
#include <memory>
#include <vector>

#include "estimate/cpv_codes.h"
#include "estimate/measurements.h"
#include "estimate/undo_records.h"
#include "kv/kvtxlib/kv_str.h"
#include "kv/kvtxlib/smp_tree.h"

class Ktrd_Node;
class Koszt_Node;
class Elpz_Node;
class Base_Node;

// Node types (byte typ).
enum Node_Type : std::uint8_t {
  NT_NONE = 0,
  NT_KOSZT = 1,     // estimate (root)
  NT_ROZDZ = 2,     // chapter
  NT_GRUPA = 3,     // group
  NT_ELEMENT = 4,   // element
  NT_KOMENTARZ = 5, // comment
  NT_POZYCJA = 6,   // position
  NT_NAKLAD = 7,    // resource or resource group heading
  NT_DODATKI = 8,   // additions group
  NT_DODATEK = 9,   // addition
  NT_HASHED = 13,   // tested in one place; no class of this program has it
};

// Sub-types (signed byte podtyp).
enum Node_Sub_Type : std::int8_t {
  ST_NONE = -1,
  ST_ELEMENT = 0,
  ST_POZ_SZCZEGOLOWA = 1,  // detailed position
  ST_POZ_TRANSPORT = 2,
  ST_POZ_UPROSZCZONA = 3,  // simplified position
  ST_POZ_RUSZTOWANIE = 4,  // scaffolding
  ST_POZ_DESKOWANIE = 5,   // reserved for formwork
  ST_KOMENTARZ = 6,
  ST_GRUPA = 7,
  ST_ROZDZIAL = 8,
  ST_POZ_SCALONA = 9,      // merged position holding component positions
  ST_DODATEK = 10,
  ST_NAKLAD = 11,          // resource linked to a summary entry
  ST_NAKLAD_GRUPA = 12,    // resource group heading or resource without an entry
};

// Second base of every node: links to other nodes, and one notification.
class Graph_Node {
public:
  virtual ~Graph_Node() = default;
  virtual void graph_notify(void* /*argument*/) {}
  std::vector<Graph_Node*> graph_links;  // not owned
};

// An optional object that points back at a node (not filled in this program). The
// node clears the back pointer when it dies; a resource tells it its blocked state.
class Node_Link {
public:
  virtual ~Node_Link() = default;
  virtual void blocked_changed(bool /*blocked*/) {}
  Base_Node* node = nullptr;  // not owned
};

struct Base_Diff_Strings {
  KvStr teksty[28];
};

class Base_Node : public Smp_Node, public Graph_Node {
public:
  explicit Base_Node(Ktrd_Node* owner);
  ~Base_Node() override;

  // Slot 3: the estimate root that governs the node; nullptr without an owner.
  virtual Ktrd_Node* estimate() const;
  virtual bool test_option(int) const { return false; }
  // Slot 5: number, two blanks and the display name, cut to width (6..128, else 128)
  // with "..." when cut. One static buffer, valid until the next call.
  virtual const char* label(int width) const;
  virtual const char* display_name() const;
  // Slot 7: moves n with its subtree; mode 0 after this node's last sibling, 2 last
  // child, 3 first child, 4 after this node. An unknown mode gives n back to the caller.
  [[nodiscard]] virtual std::unique_ptr<Base_Node> take_node(Base_Node* n, int mode, Undo_List* undo = nullptr);
  // Slot 8: whether anything changed.
  bool set_blocked(bool state, bool inherited, bool force);
  bool is_blocked() const { return blok || is_blocked_inherited(); }
  bool is_blocked_inherited() const { return blok_nadrz != 0; }
  virtual bool has_unit() const { return false; }
  virtual const char* unit() const { return jedn.c_str(); }
  virtual const KvStr& unit_str() const { return jedn; }
  virtual void set_unit(const char* text, Undo_List* undo = nullptr);
  void set_unit_from(const KvStr& u, Undo_List* undo = nullptr) { set_unit(u.c_str(), undo); }
  virtual bool is_merged() const { return false; }
  virtual void apply_merge(bool flag);
  // Whether a chapter is a "Z." chapter (its basis then reads "Rozdział Z."). No chapter
  // read from a printout is one; the answer is a hook for chapters that carry the mark.
  virtual bool is_z_chapter() const { return false; }

  // Insertion binds n (owner, inherited flags), then links it; the tree takes n over.
  Base_Node* insert_after(Base_Node* n, Undo_List* undo = nullptr);
  Base_Node* insert_before(Base_Node* n, Undo_List* undo = nullptr);
  Base_Node* insert_first_child(Base_Node* n, Undo_List* undo = nullptr);
  Base_Node* insert_child(Base_Node* n, Undo_List* undo = nullptr);
  template <class T> T* insert_after(std::unique_ptr<T> n) { return static_cast<T*>(insert_after(n.release())); }
  template <class T> T* insert_before(std::unique_ptr<T> n) { return static_cast<T*>(insert_before(n.release())); }
  template <class T> T* insert_first_child(std::unique_ptr<T> n) { return static_cast<T*>(insert_first_child(n.release())); }
  template <class T> T* insert_child(std::unique_ptr<T> n) { return static_cast<T*>(insert_child(n.release())); }

  static void bind_owner(Base_Node* node, Ktrd_Node* k);
  static void inherit_flags(Base_Node* n, bool blocked, bool merged, bool inside, std::uint32_t word, bool discount);
  std::uint32_t inherited_word() const { return 0; }
  void set_block_flag(bool state, bool inherited);
  // The nearest position at or above the node lies inside a merged position.
  bool is_component() const;

  // Discount under the estimate's discount mode: writes rabat_wart to out and answers
  // whether it counts.
  bool discount(double& out) const;
  double discount_value() const;

  static void assign_base(Base_Node& dst, const Base_Node& src);
  void clear_values();
  // The value the exchange writer writes: groups and elements the third further
  // amount, every other node the fifth.
  double value() const { return (typ == NT_GRUPA || typ == NT_ELEMENT) ? wartosci[2] : wartosci[4]; }
  void set_value(double v) { ((typ == NT_GRUPA || typ == NT_ELEMENT) ? wartosci[2] : wartosci[4]) = v; }

  // Links and tests.
  Base_Node* parent_node() const { return static_cast<Base_Node*>(parent()); }
  Base_Node* first_child_node() const { return static_cast<Base_Node*>(first_child()); }
  Base_Node* last_child_node() const { return static_cast<Base_Node*>(last_child()); }
  Base_Node* next_node() const { return static_cast<Base_Node*>(next()); }
  Base_Node* prev_node() const { return static_cast<Base_Node*>(prev()); }
  Smp_Tree* tree() const { return owner() ? owner() : tree_link; }
  Ktrd_Node* ktrd() const { return owner_; }
  void set_ktrd(Ktrd_Node* k) { owner_ = k; }
  bool is_type(int t) const { return typ == t; }
  bool is_sub_type(int s) const { return podtyp == s; }
  bool is_sub_type_12() const { return podtyp == ST_NAKLAD_GRUPA; }
  bool is_estimate_root() const { return typ == NT_KOSZT; }
  bool is_chapter() const { return typ == NT_ROZDZ; }
  bool is_chapter_group_element() const { return typ >= NT_ROZDZ && typ <= NT_ELEMENT; }
  bool is_summed_type() const { return typ >= NT_KOSZT && typ <= NT_ELEMENT; }
  bool is_comm_type() const { return (typ >= NT_KOSZT && typ <= NT_ELEMENT) || typ == NT_POZYCJA; }
  bool is_comment_or_addition() const { return typ == NT_KOMENTARZ || typ == NT_DODATKI || typ == NT_DODATEK; }
  bool is_position() const { return typ == NT_POZYCJA; }
  bool is_resource() const { return typ == NT_NAKLAD; }
  bool is_catalogue_position() const {
    return podtyp == ST_POZ_SZCZEGOLOWA || podtyp == ST_POZ_UPROSZCZONA || podtyp == ST_POZ_SCALONA;
  }
  bool is_simplified() const { return podtyp == ST_POZ_UPROSZCZONA; }
  bool is_merged_position() const { return podtyp == ST_POZ_SCALONA; }
  bool is_ingredient() const { return podtyp == ST_NAKLAD; }
  bool inside_composite() const { return w_zlozonej != 0; }
  bool merged_inherited() const { return scal_nadrz != 0; }
  bool is_blocked_counted() const { return is_blocked(); }
  Base_Node* first_chapter() const;
  Base_Node* next_chapter() const;
  bool is_flat_estimate() const;
  bool is_chaptered_estimate() const;

  // Purchase-cost and method tests of the node's estimate.
  bool kz_mode_0() const;
  bool kz_mode_1() const;
  bool kz_mode_2() const;
  double kz_rate() const;

  std::uint8_t typ = NT_NONE;
  std::int8_t podtyp = ST_NONE;
  std::uint64_t id = 0;           // written as the Id of the exchange file
  std::uint8_t scal_nadrz = 0;    // merge flag inherited from an ancestor
  std::uint8_t blok = 0;          // own blocked flag
  std::uint8_t blok_nadrz = 0;    // blocked flag inherited from an ancestor
  std::uint32_t wariant_id = 0;   // 0: no variant
  std::uint32_t slowo_nadrz = 0;  // word handed down the subtree
  KvStr nr;
  KvStr nazwa;
  KvStr nazwa_scal;
  KvStr podstawa;
  KvStr sst;
  KvStr kod_ind;
  std::uint8_t w_zlozonej = 0;    // inside a merged position
  std::int8_t pochodzenie = 1;    // origin code
  std::uint8_t aktywny = 1;       // not blocked
  double rabat_wart = 0;
  KvStr jedn;
  std::uint8_t rabat_nadrz = 0;   // an ancestor carries a discount
  Node_Link* powiazany = nullptr; // not owned; its back pointer is cleared with the node
  std::vector<void*> ifc_links;   // interface links, not filled here; not owned
  std::unique_ptr<Base_Diff_Strings> diff;
  double wart_rms[3] = {};        // labour, material, equipment
  double wart_rms_2[3] = {};
  double wartosci[5] = {};        // further amounts; [2] group/element value, [4] other values
  double dalsze[5] = {};
  std::vector<Base_Node*> child_links;      // not filled here; not owned
  std::vector<Obmiar_Node*> obmiar_links;   // not filled here; not owned
  std::int32_t word_minus_1 = -1;
  Smp_Tree* tree_link = nullptr;  // not owned: the tree a detached estimate-level node belongs to

protected:
  // Called by bind_owner once the node has an owner (resources link their summary entry).
  virtual void on_bound() {}
  // Called by set_blocked after the node and its children changed (transport recomputes).
  virtual void after_block_change() {}
  // Step 3 of binding: the inside-composite flag n gets under new_parent.
  std::uint8_t inside_flag_for(const Base_Node* n, const Base_Node* new_parent) const;

private:
  Ktrd_Node* owner_ = nullptr;  // not owned
};

// Estimate, chapter, group, element and position: quantity, unit, factors, measurements.
class Comm_Node : public Base_Node {
public:
  explicit Comm_Node(Ktrd_Node* owner);

  bool has_unit() const override;
  const char* unit() const override { return unit_str().c_str(); }
  const KvStr& unit_str() const override;
  void set_unit(const char* text, Undo_List* undo = nullptr) override;
  bool is_merged() const override { return scal != 0; }
  void apply_merge(bool flag) override;
  void set_merged(bool flag) { apply_merge(flag); }

  // The measurements in use.
  OBMIARY& obmiary();
  const OBMIARY& obmiary() const;
  // A resource's description: its summary entry's name, else nazwa.
  const char* opis() const { return nazwa.c_str(); }

  static void assign(Comm_Node& dst, const Comm_Node& src);
  static void copy_cpv(Comm_Node& dst, const Comm_Node& src);

  std::uint8_t poziom = 0;   // 2 estimate-level, 3 chapter, 4 group, 5 element, 6 position
  KvStr notatka;
  double wsp_rms[3] = {1.0, 1.0, 1.0};
  KvStr wsp_rms_txt[3];
  KvStr jedn_scal;
  CPV_ADD_VCT cpv;
  std::uint8_t scal = 0;     // own merge flag
  double ilosc = 1.0;
  double mnoznik = 1.0;
  std::uint8_t mnoznik_dokl = 3;
  std::uint8_t dokl = 3;
  double ilosc_jedn = 1.0;
  std::uint8_t ilosc_jedn_dokl = 0;
  double wsp_dalszy = 1.0;
  KvStr krotnosc_txt;
  std::uint8_t krotnosc_ok = 1;  // 0 marks the multiplier cell in step 3
  double wsp3[3] = {1.0, 1.0, 1.0};
  double kwoty_2[2] = {0.0, 1.0};
  std::uint8_t bajty[2] = {};
  double wart_jedn = 0;      // unit value (the step-3 price column)
  double wart_jedn_2 = 0;
  std::uint8_t bajt = 0;
  std::vector<const char*> teksty_1;  // not filled here
  std::vector<const char*> teksty_2;  // not filled here
  OBMIARY obmiary_data;       // measurements
  OBMIARY obmiary_scal_data;  // measurements while the node is merged
  std::uint8_t poz_scal = 0;  // position merge byte
};

class Sumup_Node : public Comm_Node {
public:
  explicit Sumup_Node(Ktrd_Node* owner) : Comm_Node(owner) {}
  std::string tekst_sum;
  double sumy[16] = {};  // the sums block
};

class Grel_Node : public Sumup_Node {
public:
  Grel_Node();
  explicit Grel_Node(Base_Node* context);
};

class Grup_Node : public Grel_Node {
public:
  Grup_Node();
  explicit Grup_Node(Base_Node* context);
  std::unique_ptr<Smp_Node> copy(Smp_Copy_Callback callback, void* user) const override;

private:
  void init();
};

class Elem_Node : public Grel_Node {
public:
  Elem_Node();
  explicit Elem_Node(Base_Node* context);
  std::unique_ptr<Smp_Node> copy(Smp_Copy_Callback callback, void* user) const override;

private:
  void init();
};

class Komt_Node : public Base_Node {
public:
  explicit Komt_Node(Base_Node* parent);
  std::unique_ptr<Smp_Node> copy(Smp_Copy_Callback callback, void* user) const override;
};

class Dodatki_Grp_Node : public Base_Node {
public:
  explicit Dodatki_Grp_Node(Base_Node* parent);
  std::unique_ptr<Smp_Node> copy(Smp_Copy_Callback callback, void* user) const override;
};

class Dodatek_Node : public Base_Node {
public:
  explicit Dodatek_Node(Base_Node* parent);
  std::unique_ptr<Smp_Node> copy(Smp_Copy_Callback callback, void* user) const override;
  const char* unit() const override { return addition_unit(); }
  // "%" for a percentage, else the estimate's currency code.
  const char* addition_unit() const;

  double wartosc = 0;            // the addition's value (XML Wartosc)
  std::uint8_t procentowy = 0;   // 0 an amount, 1 a percentage
};

class Mor_Tree8 : public Smp_Tree {
public:
  Mor_Tree8() = default;
};

// A new detached node for a node type: 2 chapter, 3 group, 4 element, 5 comment,
// 6 simplified position with groups when asked, 8 additions group, 9 addition; any
// other type gives nullptr. context is the estimate.
[[nodiscard]] std::unique_ptr<Base_Node> create_estimate_node(Base_Node* context, int typ, bool groups);

// Chapters, groups, elements and positions below a node, in pre-order.
class Comm_Node_Iterator {
public:
  Comm_Node* first(Base_Node* start);
  Comm_Node* next();

private:
  Smp_Node* current_ = nullptr;
  Smp_Node* start_ = nullptr;
};

// The next node of the pre-order walk that still lies below start; nullptr past it.
Smp_Node* next_below(const Smp_Node* node, const Smp_Node* start);
