#pragma once
// Small tables for the recognition tests: data rows written as texts (UTF-8 here,
// Windows-1250 in the table), a view over them with chosen roles, and the row kinds
// read back.
#include <memory>
#include <string>
#include <vector>

#include "platform/win/codepage.h"
#include "recognition/pdf_table.h"
#include "recognition/recognize_context.h"
#include "recognition/view_table.h"

namespace recognition_test {

inline std::string cp(const std::string& utf8) { return win::utf8_to_cp1250(utf8); }
inline std::string utf8(const std::string& cp1250) { return win::cp1250_to_utf8(cp1250); }

struct Cell_Spec {
  int col;
  std::string text;  // UTF-8; "\n" cuts fragments
  int span = 0;
};

struct Row_Spec {
  Row_Key key;
  std::vector<Cell_Spec> cells;
  bool header = false;
};

inline constexpr int TEST_COLUMNS = 24;

inline std::unique_ptr<Data_Table> make_table(const std::vector<Row_Spec>& rows, int columns = TEST_COLUMNS) {
  auto table = std::make_unique<Data_Table>();
  table->set_col_count(columns);
  for (const Row_Spec& spec : rows) {
    auto d = std::make_unique<Data_Row>(columns);
    d->key = spec.key;
    d->header = spec.header ? 1 : 0;
    for (const Cell_Spec& c : spec.cells) {
      const std::string text = cp(c.text);
      d->cell_create(c.col)->add_lines(text.c_str(), c.col, c.span);
    }
    table->append_row(std::move(d));
  }
  return table;
}

// Roles of the tests' layout: Nr 16, Podstawa 17, Opis 18, Jm 19, Ilość 20, Norma 21,
// Cena 22; the other types at their reserved columns.
inline Col_Roles test_roles() {
  Col_Roles r;
  r.fill(-1);
  r[COL_NR] = 16;
  r[COL_PODSTAWA] = 17;
  r[COL_OPIS] = 18;
  r[COL_JM] = 19;
  r[COL_ILOSC] = 20;
  r[COL_NORMA] = 21;
  r[COL_CENA] = 22;
  return r;
}

// One view row per data row, as the pass would show them without joining.
inline void fill_view(View_Table& view, Data_Table& table, const Col_Roles& roles = test_roles()) {
  view.source = &table;
  view.set_col_count(table.col_count());
  view.set_role_columns(roles);
  for (Data_Row* d = table.first_row(); d; d = d->next_row()) {
    View_Row* r = view.add_row();
    r->add_data_row(d);
    r->rebuild_texts();
  }
}

inline std::string cell_text(View_Row& r, int col) {
  View_Cell* c = r.cell(col);
  return c ? utf8(c->get_text()) : std::string();
}

inline std::string role_text(View_Row& r, const View_Table& v, Role_Index role) { return cell_text(r, v.role(role)); }

inline std::vector<std::string> kinds(const View_Table& view) {
  std::vector<std::string> out;
  for (View_Row* r = view.first_root(); r; r = r->next_row()) out.push_back(role_text(*r, view, ROLE_TYP));
  return out;
}

inline Recognition_Context context_with(std::initializer_list<Template_Option> on = {}) {
  Recognition_Context ctx;
  for (Template_Option o : on) ctx.options[o] = 1;
  return ctx;
}

}  // namespace recognition_test
