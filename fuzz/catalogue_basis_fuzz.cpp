// Printed catalogue bases and measurement formulas come from PDF text: whatever they
// hold, the basis parser leaves a well-formed record whose formatted text fits its
// buffer, and the expansion of position references never reads past the formula.
//
// Input: byte 0 picks the decimal separator and the formula's separator flag; the rest
// up to the first "\n" is the basis text, the rest after it is the formula.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "estimate/catalogue_record.h"
#include "estimate/base_node.h"
#include "estimate/estimate_nodes.h"
#include "estimate/measurements.h"
#include "estimate/position_nodes.h"
#include "kv/kvtxlib/kv_numtext.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void parse_and_format(const std::string& basis, bool upper) {
  std::vector<char> text(basis.begin(), basis.end());
  text.push_back(0);
  if (upper)
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  POZ_KATALOG rec;
  reset_catalogue_record(rec);
  const int result = parse_catalogue_basis(rec, text.data());
  check(result == 0 || result == 1);
  check(std::memchr(rec.nazwa, 0, sizeof rec.nazwa) != nullptr);
  check(std::memchr(rec.podstawa_txt, 0, sizeof rec.podstawa_txt) != nullptr);
  char out[251];
  for (int variant : {0, 1, 99, -5}) {
    format_catalogue_basis(out, rec, variant, false, ' ', true);
    check(std::strlen(out) < sizeof out);
    format_catalogue_basis(out, rec, variant, true, '\0', false);
    check(std::strlen(out) < sizeof out);
  }
}

// A small estimate whose nodes the formulas can name: the element is 2, the position 3
// and its measurement line 4, as the seed corpus refers to them.
struct Estimate {
  Estimate() {
    root = tree.add(std::make_unique<Koszt_Node>(&tree));
    root->id = 1;
    Elem_Node* element = root->insert_child(std::make_unique<Elem_Node>(root));
    element->id = 2;
    element->ilosc_jedn = 2.5;
    element->ilosc_jedn_dokl = 1;
    Elpz_Node* position = element->insert_child(std::make_unique<Elpz_Node>(element, ST_POZ_SZCZEGOLOWA, true));
    position->id = 3;
    position->ilosc = 1e300;
    position->dokl = 40;
    auto line = std::make_unique<Obmiar_Node>();
    line->id = 4;
    line->wartosc = -3.25;
    position->obmiary_data.add(std::move(line));
    live.add_tree(tree);
  }
  Mor_Tree8 tree;
  Koszt_Node* root = nullptr;
  Live_Handles live;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static Estimate estimate;
  const char separator_before = kv_decimal_separator();
  kv_set_decimal_separator((data[0] & 1) ? ',' : '.');
  const bool local_separator = (data[0] & 2) != 0;

  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  input = std::string(input.c_str());  // up to the first zero byte, as the product sees it
  const size_t cut = input.find('\n');
  const std::string basis = input.substr(0, cut);
  const std::string formula = cut == std::string::npos ? input : input.substr(cut + 1);

  parse_and_format(basis, (data[0] & 4) != 0);

  KvStr in(formula.c_str()), out;
  expand_position_refs(out, in, local_separator, estimate.live);
  check(int(std::strlen(out.c_str())) <= out.length());

  kv_set_decimal_separator(separator_before);
  return 0;
}
