#include "convert/conversion_stages.h"

#include "estimate/estimate_nodes.h"
#include "estimate/import_table.h"
#include "estimate/wte_writer.h"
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
                       win::Link_Policy links) {
  if (first_page != -1) loader.set_page_range(first_page, last_page);
  return loader.save_xml(xml, kept, links);
}

std::string write_failure_text(const Kv_Status& st, const std::string& utf8_path) {
  if (!st.message().empty()) return st.message();
  return "Nie można zapisać pliku "_cp + win::utf8_to_cp1250(utf8_path);
}

Kv_Status read_layout(Pdf_Xml_Tree& tree, const std::string& xml, const std::string* bytes) {
  if (bytes) return tree.load_buffer(bytes->data(), bytes->size(), xml);
  return tree.load(xml);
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

Kv_Status write_wte(Koszt_Node* root, const std::string& output, const Wte_Sources& sources) {
  return write_estimate_xml(root, std::u16string_view(win::utf8_to_utf16(output)), sources);
}
