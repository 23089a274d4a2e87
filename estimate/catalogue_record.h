#pragma once
// The catalogue record of a position (its basis after a catalogue of norms, as in
// KNR 2-02 0101-01), the parser that reads a printed basis into it, the formatter that
// writes it back, and the expansion of position references in measurement formulas.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <string>
#include <unordered_map>

#include "estimate/transport_record.h"
#include "kv/kvtxlib/kv_str.h"

class Base_Node;
class Elpz_Node;
class Obmiar_Node;
class Smp_Tree;

#pragma pack(push, 1)
struct POZ_KATALOG {
  // Catalogue view (sub-types 1, 3 and 9).
  char nazwa[21];           // catalogue name, at most 20 characters
  std::int16_t nr;          // volume x 100 + part (2-02 is 202); 0: no catalogue basis
  std::int16_t rozdz;       // chapter of the table; -1 when not known
  std::int16_t tab;         // table as written (0101 is 101)
  std::int8_t kol;          // column
  std::int8_t litera;       // letter after the table: 0 none, n the n-th from "a"
  std::uint16_t wer_typ;    // 1 plain basis, 2 basis with a variant in parentheses
  std::int16_t wer;         // variant number minus 1
  double krotnosc;          // multiplicity of the position
  std::uint8_t wolna_podstawa;  // the basis is kept only as text
  std::uint8_t pokaz_wer;   // a simplified position shows its variant number anyway
  double ceny[4];           // unit prices: labour, materials, equipment, total
  std::uint8_t poz_normowa;
  double norma;
  char podstawa_txt[251];   // the basis text as read, at most 250 characters
  std::int32_t krotnosc_dokl;   // decimals of the multiplicity
  std::uint8_t pokaz_krotnosc;  // show the multiplicity even when it is 1
  double cena_m2;           // second copy of the materials unit price
  // Views of the other sub-types.
  TRANSPORT_REC transport;  // sub-type 2
  RUSZT_REC ruszt;          // sub-type 4
};
#pragma pack(pop)
static_assert(offsetof(POZ_KATALOG, transport) == 348, "the catalogue view is packed");

enum Poz_Price_Index { CENA_R = 0, CENA_M = 1, CENA_S = 2, CENA_RAZEM = 3 };

// All zero bytes.
void clear_catalogue_record(POZ_KATALOG& rec);
// Cleared, then set up for a catalogue position: plain basis, variant 0, multiplicity
// 1.0 with 2 decimals.
void reset_catalogue_record(POZ_KATALOG& rec);
// Cleared, then set up for a transport: no prices; loading and unloading once per
// unit, the first rate for 5 km, further kilometres in steps of 5 km.
void init_transport_record(POZ_KATALOG& rec);

// 0 when the basis was read into the fields, 1 when not. The text (upper-cased by the
// caller) may be changed in place.
int parse_catalogue_basis(POZ_KATALOG& rec, char* text);
int parse_basis_numbers(POZ_KATALOG& rec, char* text);
// What std::sscanf reads of text by a format made of the directives in pattern: 'd' for
// "%d" (into the next of ints, each as sscanf stores it), 's' for "%9s" (skipped), ' '
// for a blank of the format, '-' for itself. The count sscanf answers, 0 for its EOF.
// The import reads the numbers of every position's basis: sscanf cost more than the rest
// of the position.
int scan_as_sscanf(const char* text, std::string_view pattern, int* const* ints);
void set_variant_kind(POZ_KATALOG& rec, bool in_parentheses);

// Writes the basis text into out, which holds at least 251 bytes (longer texts are cut).
// A zero separator writes no separator.
void format_catalogue_basis(char* out, const POZ_KATALOG& rec, int variant_no, bool compact, char separator,
                            bool long_form);
int basis_variant_number(const Elpz_Node* position);
void format_position_basis(char* out, const Elpz_Node* position, bool force, bool long_form, char separator);
// The short form with a no-break space after the catalogue name.
std::string position_basis_text(const Elpz_Node* position, bool force);
inline bool scaffold_basis_is_free(const POZ_KATALOG& rec) { return rec.ruszt.wolna_podstawa != 0; }

// The live nodes and measurement lines of a tree by their handles. Formulas carry
// handles as text, so they are only ever looked up here, never turned into pointers.
class Live_Handles {
public:
  Live_Handles() = default;
  explicit Live_Handles(const Smp_Tree& estimate_tree) { add_tree(estimate_tree); }
  void add_tree(const Smp_Tree& estimate_tree);
  void add_node(const Base_Node* node);
  const Base_Node* node(std::uint64_t handle) const;
  const Obmiar_Node* line(std::uint64_t handle) const;

private:
  std::unordered_map<std::uint64_t, const Base_Node*> nodes_;
  std::unordered_map<std::uint64_t, const Obmiar_Node*> lines_;
};

// The handle by which formulas refer to a node: its identifier.
std::uint64_t node_handle(const Base_Node* node);

// Replaces every position reference "poz[handle(:line)(;name)]" of a formula by the
// referenced quantity; an unknown or missing handle gives "0.0". Braced text is left.
void expand_position_refs(KvStr& out, const KvStr& formula, bool local_separator, const Live_Handles& live);
