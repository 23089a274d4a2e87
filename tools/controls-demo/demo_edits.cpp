// The demo rows of the edits and the choice controls, and a grid that takes them as its
// in-cell editors.
#include <QWidget>

#include "cmpt/kv_combo.h"
#include "cmpt/kv_combo_edit.h"
#include "cmpt/kv_date_picker.h"
#include "cmpt/kv_edit.h"
#include "cmpt/kv_editors_grid.h"
#include "cmpt/kv_list_box.h"
#include "cmpt/kv_multi_edit.h"
#include "cmpt/kv_number_edit.h"
#include "cmpt/kv_tree_combo.h"
#include "cmpt/kv_tree_grid.h"
#include "demo_registry.h"
#include "platform/vcl/vcl_text.h"

using namespace vcl;

namespace {

// The literals in this file are UTF-8 while the demo's labels are Windows-1250, so text with
// Polish letters has to pass through here. Plain ASCII is the same in both, which is why "m3" or
// "KV_combo" can be given directly.
std::string pl(const char* utf8) { return to_cp1250(QString::fromUtf8(utf8)); }

// Shared by the KV_combo row and the unit column of the grid. The entries are added without pl(),
// so they have to stay ASCII.
const char* const units[] = {"m3", "m2", "kg", "szt.", "t", "mb", "r-g", "m-g"};

// A focused editor shows the colours of an edited field, as the program's look gives
// them (set once the look has been over the form).
template <class Editor> Editor* coloured(Demo_Registry& demo, Editor* e) {
  // Only queues the step and returns at once; the colours are set when the after-show steps run.
  // The lambda keeps the bare pointer, so the control must still exist by then.
  demo.after_show([e] {
    e->set_color(2, clNavy);
    // TColor holds blue, green, red from the high byte down: 0xD8FFFF is red FF, green FF, blue
    // D8, a pale yellow.
    e->set_color(3, TColor(0xD8FFFF));
  });
  return e;
}

// Appends without clearing, so a second call on the same list would double the entries.
void fill_materials(TItemList* items) {
  for (const char* m : {"Beton C16/20", "Beton C20/25", "Betoniarka 150 dm3", "Cement portlandzki",
                        "Deski sosnowe", "Gwoździe budowlane", "Kruszywo naturalne", "Piasek", "Pręty stalowe"})
    items->Add(pl(m));
}

}  // namespace

// Nothing is built here: add() stores the lambdas, and a control comes into being when its make is
// called. Those lambdas hold demo by reference and queue their after-show steps while they run, so
// the registry must outlive them and the steps can be read only after the rows are made.
void add_edit_and_choice_rows(Demo_Registry& demo) {
  demo.add("KV_line_edit", 22, [&demo](TWinControl* p) {
    auto* e = coloured(demo, new KV_line_edit(p));
    e->SetText(pl("Roboty ziemne"));
    return e;
  });
  demo.add(pl("KV_line_edit (przycisk)"), 22, [&demo](TWinControl* p) {
    auto* e = coloured(demo, new KV_line_edit(p));
    e->SetText(pl("Katalog: KNR 2-01"));
    e->set_show_button(true);
    return e;
  });
  demo.add("KV_number_edit", 22, [&demo](TWinControl* p) {
    auto* e = coloured(demo, new KV_number_edit(p));
    e->set_char_range("0123456789-,");
    e->set_value(1234.5);
    return e;
  });
  demo.add("KV_multi_edit", 44, [&demo](TWinControl* p) {
    auto* e = coloured(demo, new KV_multi_edit(p));
    // The \r\n splits the text into two lines, and the row is 44 high, twice a single-line row.
    e->set_text(pl("Wykopy oraz przekopy wykonywane\r\nkoparkami podsiębiernymi"));
    return e;
  });
  demo.add("KV_combo", 22, [&demo](TWinControl* p) {
    auto* c = coloured(demo, new KV_combo(p));
    for (const char* u : units) c->Items()->Add(u);
    c->SetText("m3");
    return c;
  });
  demo.add("KV_combo_edit", 22, [&demo](TWinControl* p) {
    auto* c = coloured(demo, new KV_combo_edit(p));
    fill_materials(c->list()->Items());
    c->SetText(pl("Beton C16/20"));
    // The registry keeps a single opener, so another row calling drop_down() would replace this
    // one. Focus is taken before the list opens, and the drop-down's own widget is returned
    // because it is a window apart from the form.
    demo.drop_down([c] {
      c->SetFocus();
      c->set_dropped_down(true);
      return c->drop_down_window()->widget();
    });
    return c;
  });
  demo.add("KV_date_picker", 22, [&demo](TWinControl* p) {
    auto* d = coloured(demo, new KV_date_picker(p));
    d->set_editor_text("15.12.2026");
    return d;
  });
  demo.add("KV_tree_combo", 22, [&demo](TWinControl* p) {
    auto* t = coloured(demo, new KV_tree_combo(p));
    TTreeNodes* nodes = t->tree()->Items();
    // A null parent puts the node at the top level; the last argument is the node's data, unused
    // here.
    TTreeNode* root = nodes->AddObject(nullptr, pl("Kosztorys"), nullptr);
    TTreeNode* chapter = nodes->AddChildObject(root, pl("Rozdział 1. Roboty ziemne"), nullptr);
    nodes->AddChildObject(chapter, pl("Wykopy"), nullptr);
    nodes->AddChildObject(root, pl("Rozdział 2. Fundamenty"), nullptr);
    // Expands all levels below the root, so it has to follow the adding of the children; "Wykopy",
    // two levels down, is then visible.
    root->Expand(true);
    t->SetText(pl("Wykopy"));
    return t;
  });
  demo.add("KV_list_box", 54, [](TWinControl* p) {
    auto* l = new KV_list_box(p);
    fill_materials(l->Items());
    return l;
  });
  demo.add(pl("KV_editors_grid (edytory)"), 110, [](TWinControl* p) {
    // The library's own scheme stands in for the program's tables.
    KV_std_grid::DefFontTable = KV_common_grid::DefFonts();
    // Both tables are static members, so they are set before the grid is constructed and stay set
    // for other grids after it.
    KV_std_grid::DefTextElemTable = KV_common_grid::DefElems();
    auto* grid = new KV_editors_grid(p);
    grid->SetParent(p);
    grid->SetColCount(5);
    // One fixed header row and three data rows. The column count 5 must agree with headers,
    // widths, rows and the editors below.
    grid->SetRowCount(4);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetOptions(TGridOptions{goVertLine, goHorzLine, goEditing, goFixedVertLine, goFixedHorzLine});
    grid->UseCells = true;
    const char* headers[] = {"Opis", "Ilość", "J.m.", "Materiał", "Data"};
    const int widths[] = {86, 44, 38, 85, 72};
    for (int col = 0; col < 5; ++col) {
      grid->set_cells(col, 0, pl(headers[col]));
      grid->SetColWidths(col, widths[col]);
    }
    const char* rows[][5] = {{"Wykopy", "12,5", "m3", "Piasek", "01.12.2026"},
                             {"Zasypanie", "8", "m3", "Piasek", "02.12.2026"},
                             {"Zbrojenie", "0,75", "t", "Pręty stalowe", "03.12.2026"}};
    // Data starts under the header: rows[0] goes to grid row 1, rows[2] to row 3.
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 5; ++col) grid->set_cells(col, row + 1, pl(rows[row][col]));
    auto* number = new KV_number_edit(p);
    number->set_char_range("0123456789-,");
    auto* unit = new KV_combo(p);
    for (const char* u : units) unit->Items()->Add(u);
    auto* material = new KV_combo_edit(p);
    fill_materials(material->list()->Items());
    material->ExitAfterCloseUp = true;
    // The first argument is the column, so one editor object serves all rows of its column. The
    // editors are created on p, beside the grid, not on the grid.
    grid->set_editor(0, new KV_multi_edit(p));
    grid->set_editor(1, number);
    grid->set_editor(2, unit);
    grid->set_editor(3, material);
    grid->set_editor(4, new KV_date_picker(p));
    grid->UpdateView();
    return grid;
  });
}
