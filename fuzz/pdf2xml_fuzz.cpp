// The text-layout reader and the table builder over arbitrary bytes: whatever the
// file holds, the conversion ends with a result or a message, never a crash.
#include <cstddef>
#include <cstdint>

#include "kv/kvtxlib/kv_ui.h"
#include "recognition/pdf_table.h"
#include "recognition/pdf_xml_tree.h"
#include "recognition/table_tsv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  Pdf_Xml_Tree tree;
  if (!tree.load_buffer(reinterpret_cast<const char*>(data), size, "fuzz.xml").ok()) return 0;
  Data_Table table;
  if (!table.build(tree).ok()) return 0;
  (void)data_table_tsv(table);
  return 0;
}
