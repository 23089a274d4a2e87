// The XML reader over arbitrary bytes: every input ends in a tree or an Xml_Exception,
// never in a crash, a hang or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kv/kvtxlib/xml_reader.h"

namespace {

// The settings file's names and a few of the text-layout file's, so that both known and
// unknown names are met.
const char* const kNames[] = {"Aktywny", "encoding", "Name", "Item", "Items", "Object", "Property",
                              "Type", "version", "xml", "page", "text", "line", "x1", "width"};
constexpr int kNameCount = sizeof kNames / sizeof kNames[0];

// The debugging dump indents each node by its depth: over every node of a deep tree
// that is quadratic, and the readers never dump. The first nodes take its road.
constexpr int kDumpedNodes = 32;

// Reads everything the tree holds, as its users do.
size_t walk(const Xml_Tree& tree) {
  size_t bytes = 0;
  int dumped = 0;
  for (const Smp_Node* n = tree.root(); n != nullptr; n = n->next_in_tree()) {
    const auto* node = static_cast<const Xml_Tree_Node*>(n);
    bytes += std::strlen(node->name());
    if (node->text() != nullptr) bytes += std::strlen(node->text());
    for (int i = 0; i < node->attr_count(); ++i) {
      const ATTRIB& a = node->attr_at(i);
      bytes += std::strlen(node->attr_name(a)) + std::strlen(a.value);
      bytes += static_cast<size_t>(node->attr_int(a.id, 0) & 1);
      bytes += node->attr_double(a.id, 0.0) > 0 ? 1 : 0;
    }
    if (dumped++ < kDumpedNodes) bytes += node->dump_line().size();
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Xml_Tree tree(kNames, kNameCount, true);
  const int stop[] = {10};  // "page": the stop list path too, on some inputs
  const bool use_stop = size > 0 && (data[0] & 1) != 0;
  try {
    xml_parse_buffer(&tree, reinterpret_cast<const char*>(data), size,
                     use_stop ? std::span<const int>(stop) : std::span<const int>());
  } catch (const Xml_Exception& e) {
    if (e.message().empty() || e.message().back() != '\n') __builtin_trap();
  }
  volatile size_t sink = walk(tree);
  (void)sink;
  return 0;
}
