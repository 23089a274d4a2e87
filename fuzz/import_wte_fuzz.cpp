// Typed rows come from recognised PDF text and the user's edits: whatever kinds follow
// each other and whatever the cells hold, the import builds a tree without crashing and
// the exchange writer saves it whole.
//
// Input: lines; the first byte of a line is the row kind (mod 18), the rest are cells
// separated by tabs: description, unit, basis, quantity, price, norm, CPV codes. Bit 0
// of the very first byte asks to keep bases as written.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "estimate/estimate_nodes.h"
#include "estimate/import_rows.h"
#include "estimate/wte_writer.h"
#include "fuzz_work_folder.h"
#include "kv/kvtxlib/kv_interp.h"
#include "recognition/row_type.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Views into the input: the pieces are copied only where a row's field takes them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (size_t start = 0;;) {
    const size_t end = s.find(sep, start);
    out.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

double number(std::string_view text) {
  double v = 0;
  (void)evaluate_expression(std::string(text).c_str(), &v);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 20000) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool keep_basis = (data[0] & 1) != 0;

  Mor_Tree8 tree;
  Koszt_Node* root = tree.add(std::make_unique<Koszt_Node>(&tree));
  Import_State state;
  Base_Node* context = root;
  Base_Node* previous = root;
  NodeData row;
  row.zachowaj_podstawe = keep_basis;
  for (std::string_view line : split(input, '\n')) {
    if (line.empty()) continue;
    const int kind = static_cast<unsigned char>(line[0]) % ROW_TYPE_COUNT;
    if (row_type_node_type(kind) == 0) continue;
    std::vector<std::string_view> cells = split(line.substr(1), '\t');
    cells.resize(7);
    row.reset();
    row.typ = static_cast<std::int8_t>(row_type_node_type(kind));
    row.typ_wiersza = static_cast<std::int8_t>(kind);
    row.opis = std::string(cells[0]);
    row.jedn = std::string(cells[1].substr(0, 15));
    row.podstawa = std::string(cells[2]);
    row.ilosc = parse_import_quantity(std::string(cells[3]).c_str());
    row.cena = number(cells[4]);
    row.norma = number(cells[5]);
    row.cpv = std::string(cells[6]);
    previous = add_import_row(state, context, previous, row);
    check(previous != nullptr && context != nullptr);
  }
  finish_import(root);

  const std::string out = fuzz_support::work_folder("import-wte") + "out.xml";
  check(write_estimate_xml(root, std::string_view(out)).ok());
  return 0;
}
