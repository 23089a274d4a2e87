#pragma once
// The stages of a conversion, in their order: the layout from the PDF, the table built
// from it, the recognised rows of the step-2 view, the estimate, the exchange file. The
// windows run them one by one with their progress, cancel and messages in between;
// convert_pdf_to_wte runs them all without a window. Each stage reports its failure and
// leaves the showing of it to the caller.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kv_status.h"
#include "platform/win/atomic_file.h"
#include "recognition/pdf_xml_tree.h"
#include "recognition/recognize_context.h"
#include "recognition/step2_columns.h"

namespace KV {
class PdfToXml;
}
class Data_Table;
class Koszt_Node;
struct Layout_Page_Listener;
class PdfConfig;
class View_Table;

// --- the layout from the PDF ---

// Column markers placed on every page (x in page units), with the printout's own vertical
// rules left out, as "Ustaw kolumny" with the rules hidden places them.
void place_column_markers(KV::PdfToXml& loader, const std::vector<double>& markers);
// The loader's pages from first_page to last_page (-1: every page) written as the
// text-layout XML at xml (UTF-8); kept, when given, receives the bytes written. The file
// is the program's own ("Vessaro.xml") unless the caller says the user named it: a link
// planted there is refused, not written through. listener: told of each page written.
[[nodiscard]] Kv_Status write_layout(KV::PdfToXml& loader, int first_page, int last_page, const std::string& xml,
                                     std::string* kept = nullptr, win::Link_Policy links = win::Link_Policy::refuse,
                                     const Layout_Page_Listener* listener = nullptr);

// The message of a failed write: the writer's own, which names the file and the one
// reason in the user's words; "Nie można zapisać pliku <path>" when it gave none, and
// the same before an internal message (a caller's error), which names no file.
std::string write_failure_text(const Kv_Status& st, const std::string& utf8_path);

// --- the table ---

// The text-layout XML read into tree: from bytes when given (what write_layout kept),
// else from the file; xml is the file's Windows-1250 name, for the messages.
[[nodiscard]] Kv_Status read_layout(Pdf_Xml_Tree& tree, const std::string& xml, const std::string* bytes = nullptr);

// The layout written as write_layout writes it, and read into tree page by page as each
// page is written, from what is written (the tree read_layout makes of the file, without
// reading the file back: only a page the builder refused, which the writer never makes,
// sends it to the file just written); with release_pages the loader's pages go once
// written, for a caller that shows none of them afterwards. written is the write's
// status, read the tree's (when written); read fails or is cancelled as read_layout
// would, and shows its failures as read_layout does. xml_name: the file's Windows-1250
// name, for them. With commit_later the file is started there (the disk begins writing it)
// and committed when the caller waits for it (written then tells the writes). With a
// table it is built from each page of the tree as the page is read (Data_Table::
// build_page_taking_texts) and each page goes from the tree once the table has it;
// table_built tells whether the table is whole (no_rows then tells what the pages held,
// as why_no_table_rows would), else it is for the caller to build from the tree, which
// then holds every page read (a read that failed or was cancelled has no table to build).
struct Layout_Statuses {
  Kv_Status written;
  Kv_Status read;
  bool table_built = false;
  No_Rows_Reason no_rows{};
};
[[nodiscard]] Layout_Statuses write_and_read_layout(KV::PdfToXml& loader, int first_page, int last_page,
                                                    const std::string& xml, const std::string& xml_name,
                                                    Pdf_Xml_Tree& tree, win::Link_Policy links, bool release_pages,
                                                    win::Deferred_Commit* commit_later = nullptr,
                                                    Data_Table* table = nullptr);

// The same in two halves, for a writer other than write_layout (the loader writing the
// layout while it reads the pages): the listener to hand the writer, and once it is done
// with the write's status, both statuses.
class Layout_Reading {
public:
  Layout_Reading(Pdf_Xml_Tree& tree, const std::string& xml_name, bool release_pages,
                 win::Deferred_Commit* commit_later, Data_Table* table = nullptr);
  ~Layout_Reading();
  Layout_Reading(const Layout_Reading&) = delete;
  Layout_Reading& operator=(const Layout_Reading&) = delete;

  const Layout_Page_Listener& listener() const { return *listener_; }
  [[nodiscard]] Layout_Statuses finish(Kv_Status written, int page_count);

private:
  Pdf_Xml_Tree& tree_;
  Data_Table* table_;  // not owned; may be none
  No_Rows_Census census_;  // of the pages the table took
  std::string xml_name_;
  std::unique_ptr<Layout_Page_Builder> builder_;
  std::unique_ptr<Layout_Page_Listener> listener_;
};

// --- the recognised rows ---

// The step-2 fill: the settings' hidden-column choice carried to the columns, the rows of
// table recognised into view under the settings' current template (between_passes is
// called between the recognition's passes, within_pass now and then inside a long one),
// and with full the columns typed afresh.
// Without settings the recognition runs with an empty context.
void recognize_rows(Step2_Columns& columns, View_Table& view, Data_Table& table, const PdfConfig* settings,
                    Template_List& templates, Col_Roles& roles, bool full,
                    std::function<void()> between_passes = {}, std::function<void()> within_pass = {});

// --- the estimate ---

// The step-2 table as an estimate: the shown table, the positions of its typed, ticked
// and shown columns (Step2_Columns::type_positions) and "Zachowaj oryginalne podstawy".
struct Step2_Rows {
  const View_Table* view = nullptr;  // not owned; none gives an estimate without rows
  Type_Positions positions = no_type_positions();
  bool keep_basis = false;           // "Zachowaj oryginalne podstawy"

  static Type_Positions no_type_positions() {
    Type_Positions p;
    p.fill(-1);
    return p;
  }
};

// Fills root, which the caller has just made, from the top-level rows of the view; with
// expanded, every node a row is added after is marked expanded. The root is marked
// modified even when no row was carried.
void build_step2_estimate(const Step2_Rows& rows, Koszt_Node* root, bool expanded);
// The same from view (rows.view is not read) for a road that keeps neither the view nor
// its table afterwards: they are let go row by row as the estimate grows.
void build_step2_estimate_releasing(View_Table& view, const Step2_Rows& rows, Koszt_Node* root, bool expanded);

// --- the exchange file ---

// What changes from one written file to the next; left empty, the writer gives its own
// (the nodes' ids, a fresh provenance mark, the program's version, the day the estimate
// was made). Files that must compare byte for byte fix them all.
struct Wte_File_Values {
  bool sequential_ids = false;                   // node ids numbered from 1 in tree order
  std::optional<std::uint64_t> provenance_mark;
  int version_major = -1;                        // -1: the program's own version
  int version_minor = -1;
  std::optional<std::string> date;               // "yymmdd" of the estimate and its chapters

  // The values of vessaro-batch --reproducible: ids from 1, one fixed checked mark,
  // version 1.0 and 2025-01-01.
  static Wte_File_Values reproducible();
};

// The estimate under root written as WTE XML at output (UTF-8), with the values given,
// replaced only when written whole.
[[nodiscard]] Kv_Status write_wte(Koszt_Node* root, const std::string& output, const Wte_File_Values& values = {});
