#pragma once
// Reader of the text-layout XML ("pdf2xml"). Turns the file into pages, the tables of
// every page (from the ruling lines), the word runs placed in them with the ruled cell
// each lies in, and the column boundaries of every table. The table builder walks the
// result; nothing keeps the tree after the conversion.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kv/kvtxlib/smp_tree.h"
#include "platform/kv_status.h"
#include "recognition/pdf_xml_nodes.h"
#include "recognition/progress.h"

class Layout_Element_Sink;
class Pdf_Xml_Loader;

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
  friend class Layout_Page_Builder;
  Kv_Status read(const char* data, std::size_t length, bool from_file);
  void clear_pages();
  // The cell bounds of every run, then the column boundaries of every table (of page).
  void build_cells_and_columns();
  static void build_cells_and_columns(Smp_Node& page);

  std::string file_name_;  // Windows-1250
  int page_count_ = 0;
};

// The tree built page by page while the layout is written (Pdf_Tree's
// Layout_Page_Listener), instead of from the whole file read back afterwards: the tree
// load_buffer makes of the same bytes, without an XML tree between. Each page is built
// from its elements as the writer tells them (elements()) when it tells them, else from
// the writer's bytes of it.
class Layout_Page_Builder {
public:
  // The tree is emptied; name stands for the file in the messages.
  Layout_Page_Builder(Pdf_Xml_Tree& tree, std::string_view name);
  ~Layout_Page_Builder();
  Layout_Page_Builder(const Layout_Page_Builder&) = delete;
  Layout_Page_Builder& operator=(const Layout_Page_Builder&) = delete;

  // One page, from "<page" to the line end after "</page>"; the tree's progress callback
  // is asked before it, as the file's reading asks it. Nothing after a failure. The page
  // is whole then, its tables' cells and columns made, and told to page_built when set
  // (its std::bad_alloc fails the builder).
  void add_page(std::string_view page_xml);
  std::function<void(Pdf_Xml_Node& page)> page_built;
  // To be told of the elements of each page before its bytes come (the listener's
  // elements): the page is then built from them, and its bytes are not scanned.
  Layout_Element_Sink& elements();
  // Pages built from their bytes, the writer having told no usable elements of them.
  int pages_from_bytes() const;
  // A page held what the writer never makes, or a value the reader refuses: the tree is
  // to be read from the whole file (load_buffer), which says what it makes of it.
  bool failed() const { return failed_; }
  // After the last page (and only without a failure): the page count the file's root
  // holds; cancelled when the progress callback cancelled a page (the pages before it
  // stay).
  [[nodiscard]] Kv_Status finish(int page_count);

private:
  Pdf_Xml_Tree& tree_;
  std::unique_ptr<Pdf_Xml_Loader> loader_;
  bool failed_ = false;
};

// Why a read layout gave no table rows, as far as the layout tells.
enum class No_Rows_Reason {
  unknown,          // pages with text and a ruled table: the rows were not recognised
  no_pages,         // no page in the range
  no_text,          // pages of pictures only (a scan)
  no_ruled_table,   // text, but no table with ruling lines
};
No_Rows_Reason why_no_table_rows(const Pdf_Xml_Tree& tree);
// The same, counted page by page as the pages come: a page may go once counted.
class No_Rows_Census {
public:
  void count_page(const Smp_Node& page);
  No_Rows_Reason reason() const;

private:
  int pages_ = 0, texts_ = 0, ruled_tables_ = 0;
};
