#pragma once
// One typed row of the recognised table as the step-2 page hands it to the estimate
// import. The caller owns the record and reuses it for every row of a build.
#include <cstdint>

#include "kv/kvtxlib/kv_str.h"

class Base_Node;

struct NodeData {
  NodeData();
  ~NodeData() = default;
  NodeData(const NodeData&) = delete;
  NodeData& operator=(const NodeData&) = delete;

  std::int8_t typ = 0;          // node type of the row's kind
  std::int8_t typ_wiersza = 0;  // ROW_TYPE of the row
  KvStr podstawa;               // catalogue basis
  KvStr opis;                   // description
  KvStr jedn;                   // unit, at most 15 characters
  KvStr sst;                    // ST (STWiOR) code
  KvStr kod_ind;                // individual code
  KvStr nr;                     // printed number
  KvStr cpv;                    // CPV codes separated by blanks
  KvStr notatka;                // note
  KvStr wsk_rms[3];             // R, M and S indicator expressions ("1" by default)
  double ilosc = 0;             // quantity
  double ilosc_jedn = 1.0;      // unit quantity
  double norma = 0;             // consumption per unit
  double cena = 0;              // unit price or value
  double krotnosc = 1.0;        // multiplier
  bool mat_inw = false;         // material supplied by the investor
  bool stala_ilosc = false;     // the quantity is the resource's own, not a norm
  bool mp = true;               // first resource attribute; not read by the import
  bool zachowaj_podstawe = false;  // keep the basis as written, do not parse it

  // Every field back to its default except zachowaj_podstawe, which holds for a build.
  void reset();
};

// An indicator text becomes "1", the text of nearly every row; one that holds it already
// is left as it is.
void set_default_indicator(KvStr& text);
// to becomes from's text, by set_default_indicator when that is "1".
void copy_indicator(KvStr& to, const KvStr& from);

// For a node of type 1, 2, 3, 4 or 6: the note, the indicator texts and their values.
// Other nodes are left alone. A text that does not evaluate leaves the factor as the
// evaluation leaves it.
void copy_import_values(Base_Node* node, const NodeData& row);
