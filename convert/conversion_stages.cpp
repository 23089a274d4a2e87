#include "convert/conversion_stages.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "estimate/estimate_nodes.h"
#include "estimate/import_table.h"
#include "estimate/wte_writer.h"
#include "kv/kvtxlib/kv_uid.h"
#include "pdf/pdf_to_xml.h"
#include "pdf/pdf_tree.h"
#include "platform/win/codepage.h"
#include "recognition/pdf_config.h"
#include "recognition/pdf_xml_tree.h"
#include "recognition/view_table.h"

void place_column_markers(KV::PdfToXml& loader, const std::vector<double>& markers) {
  if (markers.empty()) return;
  loader.set_user_lines(true);
  loader.set_skip_cols(true);
  for (int n = 1; n <= loader.page_count(); ++n)
    for (double x : markers)
      if (const Pdf_Page* page = loader.document()->page(n)) loader.add_column_line_at(n, x * page->scale());
}

Kv_Status write_layout(KV::PdfToXml& loader, int first_page, int last_page, const std::string& xml, std::string* kept,
                       win::Link_Policy links, const Layout_Page_Listener* listener) {
  if (first_page != -1) loader.set_page_range(first_page, last_page);
  return loader.save_xml(xml, kept, links, listener);
}

std::string write_failure_text(const Kv_Status& st, const std::string& utf8_path) {
  std::string text = "Nie można zapisać pliku "_cp + win::utf8_to_cp1250(utf8_path);
  if (st.message().empty()) return text;
  if (st.kind() != Kv_Status_Kind::internal_error) return st.message();
  return text + " (błąd wewnętrzny: "_cp + st.message() + ")";
}

Kv_Status read_layout(Pdf_Xml_Tree& tree, const std::string& xml, const std::string* bytes) {
  if (bytes) return tree.load_buffer(bytes->data(), bytes->size(), xml);
  return tree.load(xml);
}

Layout_Reading::Layout_Reading(Pdf_Xml_Tree& tree, const std::string& xml_name, bool release_pages,
                               win::Deferred_Commit* commit_later, Data_Table* table)
    : tree_(tree),
      table_(table),
      xml_name_(xml_name),
      builder_(std::make_unique<Layout_Page_Builder>(tree, xml_name)),
      listener_(std::make_unique<Layout_Page_Listener>()) {
  listener_->page_written = [builder = builder_.get()](std::string_view page) { builder->add_page(page); };
  listener_->elements = &builder_->elements();
  listener_->release_pages = release_pages;
  listener_->commit_later = commit_later;
  if (table_) {
    table_->start_build();
    builder_->page_built = [this](Pdf_Xml_Node& page) {
      table_->build_page_taking_texts(page);
      census_.count_page(page);
      delete &page;  // what the road reads of it is in the table now
    };
  }
}

Layout_Reading::~Layout_Reading() = default;

Layout_Statuses Layout_Reading::finish(Kv_Status written, int page_count) {
  Layout_Statuses r;
  r.written = std::move(written);
  if (!r.written.ok()) return r;
  if (!builder_->failed()) {
    r.read = builder_->finish(page_count);
    r.table_built = table_ && r.read.ok();
    r.no_rows = census_.reason();
    return r;
  }
  // Pages the builder refused (the writer's own never are) are read as the file just
  // written, which says why: once it is there.
  if (listener_->commit_later) r.written = listener_->commit_later->wait();
  if (r.written.ok()) r.read = read_layout(tree_, xml_name_);
  return r;
}

Layout_Statuses write_and_read_layout(KV::PdfToXml& loader, int first_page, int last_page, const std::string& xml,
                                      const std::string& xml_name, Pdf_Xml_Tree& tree, win::Link_Policy links,
                                      bool release_pages, win::Deferred_Commit* commit_later, Data_Table* table) {
  Layout_Reading reading(tree, xml_name, release_pages, commit_later, table);
  // The bytes are not kept: the file takes them in pieces as the pages are written.
  Kv_Status written = write_layout(loader, first_page, last_page, xml, nullptr, links, &reading.listener());
  return reading.finish(std::move(written), loader.page_count());
}

void recognize_rows(Step2_Columns& columns, View_Table& view, Data_Table& table, const PdfConfig* settings,
                    Template_List& templates, Col_Roles& roles, bool full, std::function<void()> between_passes,
                    std::function<void()> within_pass) {
  if (settings) columns.cols_hidden = settings->cols_hidden;
  Recognition_Context ctx = settings ? settings->recognition_context(templates, roles) : Recognition_Context{};
  ctx.between_passes = std::move(between_passes);
  ctx.within_pass = std::move(within_pass);
  columns.fill(view, table, full, ctx);
}

namespace {

// The numbers of a tree's nodes in pre-order from 1, found by node address: the nodes
// in pre-order, and a table of open addressing that holds each one's place among them.
// It is made while the whole estimate is held, and takes less room than the address and
// number pairs of every node would.
class Node_Numbers {
public:
  void number(Base_Node* root) {
    std::size_t nodes = 0;
    for (Smp_Node* n = root; n; n = n->next_in_tree()) ++nodes;
    order_.clear();
    order_.reserve(nodes);  // one block of the right size, not one grown by doubling
    for (Smp_Node* n = root; n; n = n->next_in_tree()) order_.push_back(static_cast<const Base_Node*>(n));
    slots_.assign(order_.size() + order_.size() / 2 + 1, 0);
    for (std::size_t place = 0; place < order_.size(); ++place) {
      std::size_t i = start_of(order_[place]);
      while (slots_[i] != 0) i = next(i);
      slots_[i] = static_cast<std::uint32_t>(place + 1);
    }
  }
  // 0 for a node that was not numbered.
  std::uint64_t of(const Base_Node* node) const {
    if (slots_.empty()) return 0;
    for (std::size_t i = start_of(node);; i = next(i)) {
      const std::uint32_t s = slots_[i];
      if (s == 0) return 0;
      if (order_[s - 1] == node) return s;
    }
  }

private:
  std::size_t next(std::size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }
  std::size_t start_of(const Base_Node* node) const {
    // Nodes lie at least 16 bytes apart: the low bits say nothing.
    const auto a = reinterpret_cast<std::uintptr_t>(node) >> 4;
    const std::uint64_t hash = (a * 0x9E3779B97F4A7C15ull) >> 32;
    return static_cast<std::size_t>((hash * slots_.size()) >> 32);
  }
  std::vector<const Base_Node*> order_;
  std::vector<std::uint32_t> slots_;  // 0 empty, else a place in order_ plus 1
};

Import_Choices import_choices(const Step2_Rows& rows, bool expanded) {
  Import_Choices choices;
  choices.columns = rows.positions;
  choices.keep_basis = rows.keep_basis;
  choices.expand = expanded;
  return choices;
}

}  // namespace

void build_step2_estimate(const Step2_Rows& rows, Koszt_Node* root, bool expanded) {
  if (!root) return;
  if (!rows.view) {
    root->set_modified();
    return;
  }
  rows_to_estimate(*rows.view, root, import_choices(rows, expanded));
}

void build_step2_estimate_releasing(View_Table& view, const Step2_Rows& rows, Koszt_Node* root, bool expanded) {
  if (!root) return;
  rows_to_estimate_releasing(view, root, import_choices(rows, expanded));
}

Wte_File_Values Wte_File_Values::reproducible() {
  Wte_File_Values v;
  v.sequential_ids = true;
  const std::uint64_t base = 0x123456789ABCull;  // the check word is made as for a fresh mark
  v.provenance_mark = base | (std::uint64_t{uid64_check_word(base)} << 48);
  v.version_major = 1;
  v.version_minor = 0;
  v.date = "250101";
  return v;
}

Kv_Status write_wte(Koszt_Node* root, const std::string& output, const Wte_File_Values& values) {
  if (root && values.date) set_estimate_date(root, values.date->c_str());
  Wte_Sources sources;
  // Numbered as the tree stands when it is written: an estimate built anew numbers anew.
  Node_Numbers ids;
  if (values.sequential_ids) {
    ids.number(root);
    sources.node_id = [&ids](const Base_Node& n) { return ids.of(&n); };
  }
  if (values.provenance_mark) {
    const std::uint64_t mark = *values.provenance_mark;
    sources.provenance_mark = [mark] { return mark; };
  }
  sources.version_major = values.version_major;
  sources.version_minor = values.version_minor;
  return write_estimate_xml(root, std::u16string_view(win::utf8_to_utf16(output)), sources);
}
