#pragma once
// Internal to the WTE writer: one save's state and the writers of its sections (the
// frame and the estimate-level sections in wte_writer.cpp, the tree elements and the
// resource table in wte_tree.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "estimate/wte_names.h"
#include "estimate/wte_writer.h"
#include "kv/kvtxlib/xml_writer.h"

class Base_Node;
class Comm_Node;
class Elpz_Node;
class Ktrd_Node;
class Ktrd_Zest;
class Live_Handles;
class Waluty;
struct POZ_KATALOG;
struct WALUTA_CENA;

namespace wte {

// Number texts of the file: never local, '.' as the decimal point.
std::string fmt_d(long long v);
std::string fmt_f2(double v);
std::string fmt_g15(double v);
std::string fmt_fn(double v, int decimals);
std::string fmt_x(std::uint64_t v);
// "yyyy-mm-dd" of a day number counted from 30 December 1899.
std::string fmt_day_number(std::int32_t days);
// The same number texts written at out, which holds number_chars bytes; the length.
constexpr std::size_t number_chars = 400;
std::size_t d_chars(long long v, char* out);
std::size_t g15_chars(double v, char* out);
std::size_t fixed_chars(double v, int decimals, char* out);

// The attributes of one start tag, in file order. The values are copied into the
// object's own room, which a tag's few short values never fill: a tag costs no
// allocation. What finds no room left is kept on the heap.
class Attrs {
public:
  Attrs() = default;
  Attrs(const Attrs&) = delete;
  Attrs& operator=(const Attrs&) = delete;

  // The value up to its first zero byte is what the file shows.
  Attrs& add(int id, std::string_view value);
  Attrs& add(int id, const char* value) { return add(id, std::string_view(value ? value : "")); }
  Attrs& add(int id, const std::string& value) { return add(id, std::string_view(value)); }
  // Number values (fmt_d, fmt_g15, fmt_fn) made in the object's room where it has it.
  Attrs& add_d(int id, long long v);
  Attrs& add_g15(int id, double v);
  Attrs& add_fn(int id, double v, int decimals);
  void start(int element) const;  // start tag left open
  void open(int element) const;   // start tag closed, one level deeper
  void empty(int element) const;  // empty element

private:
  // The value written by put into the room, or kept on the heap when the room is short.
  template <class Put>
  Attrs& add_made(int id, Put put);
  Attrs& keep(int id, const char* value);
  // The attribute added last is plain text of this length (a number).
  void last_plain(std::size_t length);

  static constexpr std::size_t inline_items = 24;
  static constexpr std::size_t inline_bytes = 1024;

  std::size_t count_ = 0;
  std::size_t used_ = 0;                          // bytes of text_ taken
  Xml_Attr_Value items_[inline_items];            // the first inline_items attributes
  std::vector<Xml_Attr_Value> all_items_;         // every attribute, once there are more
  std::vector<std::unique_ptr<char[]>> spilled_;  // values that found no room in text_
  char text_[inline_bytes];
};

class Writer {
public:
  Writer(Koszt_Node* root, const Wte_Sources& sources);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void write_document();

  // Frame and estimate-level sections.
  void write_xml_estimate_sections(Ktrd_Node* node);
  void write_xml_estimate_flat(Ktrd_Node* node);
  void write_xml_estimate_chapters(Ktrd_Node* node);
  void write_xml_dane_ogolne(Ktrd_Node* node);
  void write_xml_cenniki(Ktrd_Node* node);
  void write_xml_waluty(Waluty& set);
  void write_xml_sposob_licz(Ktrd_Node* node);
  void write_xml_narzuty(Ktrd_Node* node);
  void write_xml_stale(Ktrd_Node* node);
  void write_xml_warianty(Ktrd_Node* node);
  void write_xml_dodatki(Ktrd_Node* node);
  void write_xml_dokladnosci(Ktrd_Node* node);
  void write_xml_rozdzial(Ktrd_Node* node);
  void write_xml_amount_attr(Attrs& a, int id, double value);
  int variant_index_of(std::uint32_t identity) const;

  // Tree elements and the resource table.
  void write_xml_node_attrs(Attrs& a, Comm_Node* node);
  void write_xml_ko_gr_el(Base_Node* node);
  void write_xml_group_head(Comm_Node* node, int tag);
  void write_xml_grupa(Comm_Node* node);
  void write_xml_element(Comm_Node* node);
  void write_xml_pozycja(Elpz_Node* node);
  void write_xml_scalona(Elpz_Node* node);
  void write_xml_transport(Elpz_Node* node);
  void write_xml_rusztowanie(Elpz_Node* node);
  void write_xml_deskowanie();
  void write_xml_komentarz(Base_Node* node);
  void write_xml_notatka(const Comm_Node* node);
  void write_xml_katalog(const POZ_KATALOG& rec, bool versioned, int version, bool free_basis, const char* basis);
  void write_xml_cpv(Base_Node* node);
  void write_xml_obmiary(Base_Node* node);
  void write_xml_naklady(Elpz_Node* node);
  void write_xml_tablica_rms(Ktrd_Node* node);
  void write_xml_currency_price(Attrs& a, const WALUTA_CENA& price);
  int rms_index_of(const void* key6) const;
  void free_rms_entries() {
    rms_entries_.clear();
    rms_numbers_.clear();
  }

  std::string id_of(const Base_Node* node) const;

private:
  void write_position_kind(Base_Node* child);
  const Live_Handles& live();

  Koszt_Node* root_;  // not owned
  const Wte_Sources& sources_;
  std::vector<std::uint32_t> variant_ids_;  // identities in the order their sub-types were written
  std::vector<Ktrd_Zest*> rms_entries_;     // not owned: the resource table of the current estimate or chapter
  std::vector<std::uint64_t> rms_numbers_;  // their keys as key_number gives them, in table order
  std::unique_ptr<Live_Handles> live_;      // positions by handle, for measurement formulas
};

}  // namespace wte
