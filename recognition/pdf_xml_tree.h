#pragma once
// Reader of the text-layout XML ("pdf2xml"). Turns the file into pages, the tables of
// every page (from the ruling lines), the word runs placed in them with the ruled cell
// each lies in, and the column boundaries of every table. The table builder walks the
// result; nothing keeps the tree after the conversion.
#include <cstddef>
#include <string>
#include <string_view>

#include "kv/kvtxlib/smp_tree.h"
#include "platform/kv_status.h"
#include "recognition/pdf_xml_nodes.h"
#include "recognition/progress.h"

class Pdf_Xml_Tree final : public Smp_Tree {
public:
  Pdf_Xml_Tree();
  explicit Pdf_Xml_Tree(Progress_Callback progress);
  ~Pdf_Xml_Tree() override;

  // Reads the file (a product path in Windows-1250) into the tree, replacing what it
  // held. The failures are shown to the user and returned:
  //  - the file cannot be opened, is not well-formed XML or holds values that are no
  //    numbers: message 17, io_error or format_error;
  //  - its root element is not pdf2xml: message 16, format_error;
  //  - the progress callback (called once per page) answered "cancelled": that page and
  //    every later one are left out, and the result is cancelled; the pages before it
  //    stay in the tree.
  [[nodiscard]] Kv_Status load(std::string_view path);
  // The same over a file's bytes; name stands for the file in the messages.
  [[nodiscard]] Kv_Status load_buffer(const char* data, std::size_t length, std::string_view name);

  // The one root node (kind 0); the pages hang below it.
  Pdf_Xml_Node* root_node() const { return static_cast<Pdf_Xml_Node*>(root()); }
  const std::string& file_name() const { return file_name_; }
  int page_count() const { return page_count_; }  // the root's "pages", as written

  Progress_Callback progress;  // may be empty

private:
  friend class Pdf_Xml_Loader;
  Kv_Status read(const char* data, std::size_t length, bool from_file);

  std::string file_name_;  // Windows-1250
  int page_count_ = 0;
};

// Why a read layout gave no table rows, as far as the layout tells.
enum class No_Rows_Reason {
  unknown,          // pages with text and a ruled table: the rows were not recognised
  no_pages,         // no page in the range
  no_text,          // pages of pictures only (a scan)
  no_ruled_table,   // text, but no table with ruling lines
};
No_Rows_Reason why_no_table_rows(const Pdf_Xml_Tree& tree);
