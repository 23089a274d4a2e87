// tree-grid-demo: a small estimate (chapters, elements, positions, resources) in a tree
// grid with the columns of the step-3 grid and the program's colour scheme.
//   tree-grid-demo              shows the window
//   tree-grid-demo --png <dir>  writes tree_grid_expanded.png, tree_grid_sorted.png and
//                               tree_grid_checked.png into dir and ends (exit code 1 when a
//                               picture cannot be written, 2 for bad arguments)
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cmpt/grid_schemes.h"
#include "cmpt/kv_grid_statics.h"
#include "cmpt/kv_tree_grid.h"
#include "estimate/estimate_nodes.h"
#include "estimate/node_cell_texts.h"
#include "estimate/position_nodes.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

// Column ids as the step-3 grid numbers them; 5, 11 and 13 are not shown here.
enum : int {
  // The ids are also indexes into the columns table of Demo_Window, and col_count is its length,
  // so the gaps need entries there too.
  col_check = 0, col_nr = 1, col_cpv = 2, col_kod = 3, col_sst = 4, col_basis = 6, col_name = 7, col_unit = 8,
  col_norm = 9, col_quantity = 10, col_price = 12, col_multiplier = 14, col_count = 15,
};

using win::cp;

// The nodes are handed over as unique_ptr and owned by the tree and their parents; the raw
// pointers kept here and returned by the helpers are good only while tree lives.
struct Demo_Estimate {
  Mor_Tree8 tree;
  Koszt_Node* root = nullptr;
  std::uint32_t next_key = 0;

  Demo_Estimate() {
    // Set before any cell text is made, so that numbers show a comma as in the column samples.
    kv_set_decimal_separator(',');
    // The root has to come first: chapter() and material() both go through it.
    root = tree.add(std::make_unique<Koszt_Node>(&tree));
    root->nazwa = "Remont szkoły podstawowej nr 3"_cp;
    Rozdz_Node* roboty = chapter("1", "Roboty rozbiórkowe");
    Elem_Node* sciany = element(roboty, "1.1", "Ściany i stropy");
    position(sciany, "1", "KNR 4-01 0354-07", "Rozebranie ścianek działowych z cegieł", "m2", 42.5);
    position(sciany, "2", "KNR 4-01 0108-09", "Wywiezienie gruzu samochodem samowyładowczym", "m3", 6.3);
    Elem_Node* posadzki = element(roboty, "1.2", "Posadzki");
    position(posadzki, "3", "KNR 4-01 0811-02", "Zerwanie posadzki z płytek ceramicznych", "m2", 118.0);
    Rozdz_Node* wykonczenie = chapter("2", "Roboty wykończeniowe");
    Elem_Node* tynki = element(wykonczenie, "2.1", "Tynki i gładzie");
    Elpz_Node* tynk = position(tynki, "4", "KNR 2-02 0803-03", "Tynki wewnętrzne zwykłe kat. III na ścianach", "m2", 312.75);
    material(tynk, "Zaprawa cementowo-wapienna M4", "m3", 0.0184);
    material(tynk, "Woda", "m3", 0.0062);
    position(tynki, "5", "KNR 2-02 1505-01", "Gładź gipsowa dwuwarstwowa na ścianach i sufitach", "m2", 298.4);
    Elem_Node* malowanie = element(wykonczenie, "2.2", "Malowanie");
    position(malowanie, "6", "KNR 4-01 1204-08", "Dwukrotne malowanie farbą emulsyjną ścian", "m2", 610.2);
    position(malowanie, "7", "KNR 4-01 1204-02", "Akrylowe malowanie sufitów z gruntowaniem", "m2", 240.0);
  }
  Rozdz_Node* chapter(const char* nr, const char* name) {
    auto* c = root->insert_child(std::make_unique<Rozdz_Node>(root));
    c->nr = nr;
    c->nazwa = cp(name);
    return c;
  }
  Elem_Node* element(Base_Node* parent, const char* nr, const char* name) {
    auto* e = parent->insert_child(std::make_unique<Elem_Node>(parent));
    e->nr = nr;
    e->nazwa = cp(name);
    return e;
  }
  // The code and the specification number are derived from nr: "4" gives "P4" and "B-04". The
  // prefix assumes one digit, as "12" would give "B-012".
  Elpz_Node* position(Base_Node* parent, const char* nr, const char* basis, const char* name, const char* unit,
                      double quantity) {
    auto* p = parent->insert_child(std::make_unique<Elpz_Node>(parent, ST_POZ_SZCZEGOLOWA, true));
    p->nr = nr;
    p->podstawa = basis;
    p->nazwa = cp(name);
    p->kod_ind = std::string("P") + nr;
    p->sst = std::string("B-0") + nr;
    p->set_unit(unit);
    p->ilosc = quantity;
    p->dokl = 2;
    return p;
  }
  // Makes the entry in the root's list first, then a resource node that refers to it in the
  // position's material group, which is used without a null check. The position must have its
  // quantity by now, since the resource's amount is worked out here once.
  void material(Elpz_Node* position, const char* name, const char* unit, double norm) {
    // The key is raised before use, so the first material gets 1 and the next 2; no two calls
    // share an entry, even for the same name.
    Ktrd_Zest* entry = root->zest_get(RMS_KEY{++next_key, 0}, NK_MATERIAL);
    entry->set_name(cp(name).c_str());
    entry->set_unit(unit);
    Naklad_Node* group = position->grupy[GR_MATERIALY];
    auto* r = group->insert_child(std::make_unique<Naklad_Node>(group, entry));
    r->nazwa = cp(name);
    r->set_unit(unit);
    r->norma = norm;
    // For the mortar 0.0184 * 312.75 = 5.7546 m3. A later change of the position's quantity would
    // not be carried over by this code.
    r->ilosc = norm * position->ilosc;
  }
};

// The cell-data answer of the step-3 page: text by column, every cell in the fixed look.
void cell_data(int col_id, long& state, long& cell_type, std::string& text, long& format, void* item) {
  // The grid passes the row's node as a bare pointer. Without one, text, state and format stay as
  // they came in.
  auto* node = static_cast<Base_Node*>(item);
  if (!node) return;
  switch (col_id) {
    // c_str() may be null here, and a std::string must not be assigned from a null pointer.
    case col_nr: text = node->nr.c_str() ? node->nr.c_str() : ""; break;
    case col_cpv: node_cell_cpv(node, text); break;
    case col_kod: node_cell_kod_ind(node, state, text); break;
    case col_sst: node_cell_stwior(node, state, text); break;
    case col_basis: text = node_basis_text(node, true); break;
    case col_name: text = node->display_name() ? node->display_name() : ""; break;
    case col_unit: node_cell_jm(node, state, text, false); break;
    case col_norm: node_cell_norma(node, state, text, format); break;
    case col_quantity: node_cell_ilosc(node, state, cell_type, text, format, false); break;
    case col_price: node_cell_price(node, state, text, format); break;
    case col_multiplier: node_cell_krotnosc(node, state, cell_type, text, format, false); break;
    default: break;
  }
  // Done after the switch because the helpers above receive state by reference; setting it earlier
  // would let them undo it. The format bits they chose are kept and word wrapping is added.
  state = (state | ncs_fixed) & ~long(ncs_editable);
  format |= DT_WORDBREAK;
}

// The form is declared before the grid because the grid's initialiser takes its address as owner;
// members are built in this order. The grid is therefore not deleted here.
struct Demo_Window {
  TForm form{nullptr};
  KV_tree_grid* grid = new KV_tree_grid(&form);

  explicit Demo_Window(Smp_Node* root) {
    form.SetCaption("Kosztorys w siatce drzewa"_cp);
    form.SetBounds(0, 0, 1180, 520);
    grid->SetParent(&form);
    grid->SetAlign(TAlign::alClient);
    // Entries stand in column id order: entry 10 has to be the quantity because col_quantity is
    // 10. The blank ones at 5, 11 and 13 only keep the later entries in their places. Being
    // static, the table outlives the constructor.
    static const GRID_COLUMN columns[col_count] = {
        {"", "", 20, false},        {"Nr", "00.00", 0, false},     {"CPV", "45000000-7", 0, false},
        {"Kod", "P00", 0, false},   {"SST", "B-00", 0, false},     {"", "", 0, true},
        {"Podstawa", "KNR 0-00 0000-00", 0, false}, {"Opis", "", 260, false}, {"j.m.", "m3", 0, false},
        {"Norma", "0,0000", 0, false}, {"Ilość"_cp, "0000,00", 0, false}, {"", "", 0, true},
        {"Cena", "00 000,00", 0, false}, {"", "", 0, true}, {"Krotność"_cp, "0,000", 0, false},
    };
    INIT_GRID init;
    init.col_count = col_count;
    init.row_count = 2;
    init.align_col_id = col_name;
    init.fixed_cols = 1;
    init.fixed_rows = 1;
    init.tree_col_id = col_name;
    std::strcpy(init.id, "TreeGridDemo");
    grid->TreeColId = col_name;
    // The handlers are all assigned before init_grid(), so they are in place when the grid first
    // meets the nodes. This one passes on just what cell_data() needs.
    grid->OnDrawCellSetData = [](TObject*, int col_id, int, TRect&, long& state, long& type, std::string& text,
                                 long& format, long&, bool, void* item) { cell_data(col_id, state, type, text, format, item); };
    grid->OnSortCol = [](TObject*, int col_id, void* a, void* b) {
      // The range is tested before the table is indexed, and a column may lack a comparison. In
      // both cases 0 is returned, which means the two nodes count as equal.
      if (col_id < 0 || col_id >= node_sort_column_count || !node_sort_columns[size_t(col_id)].ascending) return 0;
      return node_sort_columns[size_t(col_id)].ascending(static_cast<Base_Node*>(a), static_cast<Base_Node*>(b));
    };
    // Resource groups without resources stay out of the rows, as in step 3.
    grid->OnNodeCount = [](TObject*, Smp_Node* node, bool& counted) {
      auto* n = static_cast<Base_Node*>(node);
      // is_resource() is tested first because the cast to Naklad_Node holds only for resources.
      // counted is only ever turned off, otherwise it keeps the value it came with. The material
      // group of position 4 has two children and is left alone.
      if (n->is_resource() && static_cast<Naklad_Node*>(n)->podtyp == ST_NAKLAD_GRUPA && !n->first_child())
        counted = false;
    };
    grid->init_grid(&init, columns, root);
    // Comes after init_grid(), which is given the column table; Columns is indexed by id.
    for (int id : {5, 11, 13}) grid->Columns[size_t(id)].Visible = false;
    grid->ShowMenu = true;
  }
  // Handles the waiting events first, so that the picture shows finished layout and painting. The
  // image format follows from the .png ending of the name. The printed row count leaves out the
  // header.
  bool save(const std::string& dir, const char* name) {
    Application->ProcessMessages();
    const QString path = QString::fromStdString(dir + "/" + name);
    const bool ok = form.widget()->grab().toImage().save(path);
    std::printf("%s %s (%d rows, %d checked)\n", ok ? "wrote" : "cannot write", path.toUtf8().constData(),
                grid->RowCount() - grid->FixedRows(), grid->CheckCount());
    return ok;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string png_dir;
  if (argc == 3 && std::strcmp(argv[1], "--png") == 0) {
    png_dir = argv[2];
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: tree-grid-demo [--png <folder>]\n");
    return 2;
  }
  // Qt picks its platform when the application starts, so this must precede start_application(). A
  // platform already chosen in the environment is respected, and the window mode is left
  // untouched.
  if (!png_dir.empty() && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  start_application(argc, argv);
  create_grid_fonts();
  // The grid class keeps pointers into these tables, so the fonts must be created first and may be
  // freed only after the grids are gone.
  KV_std_grid::DefFontTable = grid_screen_fonts.data();
  KV_std_grid::DefTextElemTable = grid_screen_text_elems.data();
  int rc = 0;
  {
    // The inner block makes both objects end before the shared fonts are released. Within it the
    // window is destroyed first, as the later one, so the grid never outlives the nodes it shows.
    Demo_Estimate estimate;
    Demo_Window window(estimate.root);
    KV_tree_grid& g = *window.grid;
    window.form.Show();
    g.change_all_state(true);
    g.force_redraw(true);
    if (png_dir.empty()) {
      Application->Run();
    } else {
      // The three pictures build on one another: the sorting done for the second still holds in
      // the third.
      bool ok = window.save(png_dir, "tree_grid_expanded.png");
      g.sort(col_name);  // by the description, within each parent
      g.force_redraw(true);
      // save() is called before ok is looked at, so a failed picture does not keep the later ones
      // from being written.
      ok = window.save(png_dir, "tree_grid_sorted.png") && ok;
      // Two rows checked, their chapter folded and unfolded: the marks live in the nodes.
      g.SetCheckAdd(4);
      g.SetCheckAdd(6);
      Smp_Node* chapter = g.get_node(2);
      // The flag is written straight into the node, so the grid learns of it through
      // force_redraw(). The redraw between the two writes matters: without it the folding would be
      // cancelled before the grid ever saw it.
      chapter->expanded = 0;
      g.force_redraw(true);
      chapter->expanded = 1;
      g.force_redraw(true);
      // Puts the current row between the two checked ones.
      g.SetRow(5);
      ok = window.save(png_dir, "tree_grid_checked.png") && ok;
      rc = ok ? 0 : 1;
    }
  }
  // The reverse of the start: the grid's statics are reset before the fonts they refer to are
  // freed, and the application stops last.
  reset_grid_statics();
  free_grid_fonts();
  stop_application();
  return rc;
}
