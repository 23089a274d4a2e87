#pragma once
// The WTE exchange writer: saves an estimate tree as the XML file that the estimating
// program Morvena reads. The file is written whole or not at all.
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/kv_status.h"

class Base_Node;
class Koszt_Node;

// Where the values that change from save to save come from. The defaults are the
// node's own identity, a fresh checked provenance mark and the program's version; the
// tests and the conversion road give fixed ones so that their files compare byte for byte.
struct Wte_Sources {
  std::function<std::uint64_t(const Base_Node&)> node_id;  // empty: the node's id
  std::function<std::uint64_t()> provenance_mark;          // empty: make_checked_uid64
  int version_major = -1;                                  // -1: the program's own version
  int version_minor = -1;
};

// Writes the tree under root to path (UTF-16, or Windows-1250 bytes). A failure leaves
// an existing file as it was and says why.
[[nodiscard]] Kv_Status write_estimate_xml(Koszt_Node* root, std::u16string_view path,
                                           const Wte_Sources& sources = {});
[[nodiscard]] Kv_Status write_estimate_xml(Koszt_Node* root, std::string_view cp1250_path,
                                           const Wte_Sources& sources = {});
