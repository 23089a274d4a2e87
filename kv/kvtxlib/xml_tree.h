#pragma once
// A parsed XML document: a tree of elements whose element and attribute names are
// resolved to ids of the caller's name table (Xml_Name_Map). Texts and attribute values
// are held in Windows-1250, converted from the document's encoding when they were set.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kv/kvtxlib/dptr_vct.h"
#include "kv/kvtxlib/kv_str.h"
#include "kv/kvtxlib/smp_tree.h"
#include "kv/kvtxlib/xml_names.h"

class Xml_Tree;

// Tag ids besides the table's indices.
constexpr int XML_TAG_UNKNOWN = -1;  // the name is not in the table; the node keeps it
constexpr int XML_TAG_CDATA = -2;    // a CDATA section; its text is the node's text

// One attribute, in document order. The node that holds it owns both texts; they stay
// valid until the node adds another attribute or is cleared.
struct ATTRIB {
  char* name;     // copy of the name only when id is -1, else NULL
  int32_t id;     // index in the name table, -1 when the table lacks the name
  char* value;    // copy, Windows-1250
};

class Xml_Tree_Node : public Smp_Node {
public:
  // names: the table that tags and attribute ids refer to (not owned; the tree that
  // holds the node outlives it). NULL: every name is kept as text.
  explicit Xml_Tree_Node(const Xml_Name_Map* names);
  explicit Xml_Tree_Node(const Xml_Tree& tree);
  ~Xml_Tree_Node() override;
  Xml_Tree_Node(const Xml_Tree_Node&) = delete;
  Xml_Tree_Node& operator=(const Xml_Tree_Node&) = delete;

  // Child and sibling elements (CDATA sections included, tag XML_TAG_CDATA).
  Xml_Tree_Node* first_child() const;
  Xml_Tree_Node* next() const;
  Xml_Tree_Node* parent() const;

  int tag() const { return tag_; }
  // The table's name of the tag, or the kept name; "" for a CDATA node or a node
  // without a name.
  const char* name() const;
  // The element's text in Windows-1250, or NULL when it has none.
  const char* text() const;

  // Attributes. Lookup by id finds the first attribute with that id; by name, the first
  // whose name (the table's text for a known id) equals name byte for byte. NULL when
  // there is none.
  const char* attr(int id) const;
  const char* attr_by_name(const char* name) const;
  // The value read as "%d" / "%lf" (locale-free: '.' is the decimal point); def when
  // the attribute is missing or its value does not start with a number.
  int attr_int(int id, int def) const;
  int attr_int_by_name(const char* name, int def) const;
  double attr_double(int id, double def) const;
  // A copy of the value; empty pointer when the attribute is missing.
  std::unique_ptr<char[]> attr_dup(int id) const;

  int attr_count() const;
  const ATTRIB& attr_at(int index) const;   // index below attr_count()
  // The name of an attribute of this node: the table's text, or its kept name.
  const char* attr_name(const ATTRIB& attribute) const;

  // Name by text: the table id when the table holds it (ignoring ASCII case), else -1
  // and the node keeps a copy of the name.
  void set_name(const char* name);
  // Name by id; a kept name is dropped.
  void set_tag(int id);
  // Text in the document's encoding, converted by xml_convert_input (NULL: no text).
  void set_text(const char* text);
  // Text already in Windows-1250 (NULL: no text).
  void set_text_cp1250(const char* text);
  // Appends an attribute; the value is in the document's encoding and converted by
  // xml_convert_input. NULL values count as empty.
  void add_attr(const char* name, const char* value);
  // The same with a value already in Windows-1250.
  void add_attr_cp1250(const char* name, const char* value);
  // Drops name, text and attributes; tag -1.
  void clear();

  // Writes the node to LOG.LOG: (depth + 1) x 3 blanks, the kept name or "NULL",
  // " name=value" per attribute, "  text" when there is a text, a line feed.
  virtual void dump() const;
  // The line dump() writes, without its line feed.
  std::string dump_line() const;

private:
  void append_attr(const char* name, std::string_view value);
  // Copies text with its terminating zero into attr_text_; returns its offset there.
  size_t store_attr_text(std::string_view text);

  const Xml_Name_Map* names_ = nullptr;  // not owned
  int32_t tag_ = XML_TAG_UNKNOWN;
  KvStr kept_name_;                       // set only while tag_ is -1
  KvStr text_;
  bool has_text_ = false;
  Dptr_vct<ATTRIB> attributes_{6};        // a text of the text layout has six
  // Every attribute text of the node in one block, so a node costs one allocation for
  // them rather than one per text; the records point into it.
  char* attr_text_ = nullptr;
  size_t attr_text_used_ = 0;
  size_t attr_text_capacity_ = 0;
};

class Xml_Tree : public Smp_Tree {
public:
  // names[0..count-1]: the table of element and attribute names; the index is the id.
  // The table must outlive the tree. flag is kept for callers; the reader ignores it.
  Xml_Tree(const char* const* names, int count, bool flag = true);
  ~Xml_Tree() override;
  Xml_Tree(const Xml_Tree&) = delete;
  Xml_Tree& operator=(const Xml_Tree&) = delete;

  // The document element (the first root), or NULL for an empty tree.
  Xml_Tree_Node* root() const;
  const Xml_Name_Map& names() const { return names_; }
  int name_count() const { return names_.count(); }

private:
  Xml_Name_Map names_;
  bool flag_ = true;
};

// "%d" / "%lf" of s without regard to the process locale; 0 for NULL, an empty text or
// a text that does not start with a number.
int xml_atoi(const char* s);
double xml_atof(const char* s);
// The same, telling a text that does not start with a number (false, out untouched);
// attr_int and attr_double read their values so.
bool xml_scan_int(const char* s, int* out);
bool xml_scan_double(const char* s, double* out);
