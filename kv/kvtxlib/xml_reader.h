#pragma once
// The XML reader: parses a whole document into an Xml_Tree. Text and attribute values
// are converted to Windows-1250 from the encoding the document declares (utf-8 when it
// declares none). Malformed input raises Xml_Exception; the elements read before the
// fault stay in the tree. Nesting deeper than XML_MAX_DEPTH elements is refused.
//
// Read: comments, processing instructions and a DOCTYPE (skipped), elements with
// attributes, the text before an element's first child, the five named entities,
// decimal and hexadecimal character references, CDATA sections (a CDATA section is a
// child node with tag XML_TAG_CDATA). Text after an element's first child is not kept.
#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include "kv/kvtxlib/xml_exception.h"
#include "kv/kvtxlib/xml_tree.h"

constexpr int XML_MAX_DEPTH = 256;

// Called with each element child of the document element as soon as its end tag is
// read; the child (with its subtree) is dropped from the tree after the call. A long
// document of many like children (the pages of a layout) is so read with one child in
// memory at a time. The document element itself stays in the tree with its attributes.
using Xml_Child_Handler = std::function<void(const Xml_Tree_Node& child)>;

// Reads the file at path into tree (the document element becomes its first root).
// false when the file cannot be opened or read; Xml_Exception when it is malformed.
// The path is a product path: UTF-16, or Windows-1250 bytes; either separator. A
// non-empty stop_ids list ends the parse at the first start tag "<name>" whose id it
// holds (the tree holds what was read up to there). A non-empty on_child takes the
// document element's children as they are read (Xml_Child_Handler).
[[nodiscard]] bool xml_read_file(Xml_Tree* tree, std::u16string_view wide_path,
                                 std::span<const int> stop_ids = {}, const Xml_Child_Handler& on_child = {});
[[nodiscard]] bool xml_read_file(Xml_Tree* tree, std::string_view cp1250_path,
                                 std::span<const int> stop_ids = {}, const Xml_Child_Handler& on_child = {});

// The same over bytes in memory; true, or Xml_Exception. Sets the encoding mode to
// utf-8 first, then to what the document's declaration names.
bool xml_parse_buffer(Xml_Tree* tree, const char* data, std::size_t length,
                      std::span<const int> stop_ids = {}, const Xml_Child_Handler& on_child = {});
