#include "convert/conversion_stages.h"

#include <unordered_map>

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

Layout_Statuses write_and_read_layout(KV::PdfToXml& loader, int first_page, int last_page, const std::string& xml,
                                      const std::string& xml_name, Pdf_Xml_Tree& tree, win::Link_Policy links,
                                      bool release_pages) {
  Layout_Page_Builder builder(tree, xml_name);
  Layout_Page_Listener listener;
  listener.page_written = [&builder](std::string_view page) { builder.add_page(page); };
  listener.release_pages = release_pages;
  std::string bytes;
  Layout_Statuses r;
  r.written = write_layout(loader, first_page, last_page, xml, &bytes, links, &listener);
  if (!r.written.ok()) return r;
  // Bytes the pages' reading refused are read as the file they are, which says why.
  r.read = builder.failed() ? read_layout(tree, xml_name, &bytes) : builder.finish(loader.page_count());
  return r;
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

void build_step2_estimate(const Step2_Rows& rows, Koszt_Node* root, bool expanded) {
  if (!root) return;
  if (!rows.view) {
    root->set_modified();
    return;
  }
  Import_Choices choices;
  choices.columns = rows.positions;
  choices.keep_basis = rows.keep_basis;
  choices.expand = expanded;
  rows_to_estimate(*rows.view, root, choices);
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
  std::unordered_map<const Base_Node*, std::uint64_t> ids;
  if (values.sequential_ids) {
    std::uint64_t next = 1;
    for (Smp_Node* n = root; n; n = n->next_in_tree()) ids[static_cast<const Base_Node*>(n)] = next++;
    sources.node_id = [&ids](const Base_Node& n) {
      const auto it = ids.find(&n);
      return it == ids.end() ? std::uint64_t{0} : it->second;
    };
  }
  if (values.provenance_mark) {
    const std::uint64_t mark = *values.provenance_mark;
    sources.provenance_mark = [mark] { return mark; };
  }
  sources.version_major = values.version_major;
  sources.version_minor = values.version_minor;
  return write_estimate_xml(root, std::u16string_view(win::utf8_to_utf16(output)), sources);
}
