/*
 * Shows the estimate built from the step 2 rows in a tree grid that takes no edits, and saves it
 * as XML. Filling makes a new node tree in the document, has build_step2_estimate populate it and
 * gives its root to the grid; on drawing, the grid calls back for each cell and the column id
 * picks the helper that turns the node into text and flags. The expand methods change flags on
 * those same nodes, and saving passes the same root to the writer. The document owns the tree and
 * the grid only points into it, so the grid must let go before the tree is replaced.
 */
#include "app/step3_form.h"

#include <cstring>

#include "app/main_form.h"
#include "app/ribbon_popup.h"
#include "app/ribbon_table.h"
#include "app/wizard_document.h"
#include "cmpt/kv_tree_grid.h"
#include "estimate/estimate_nodes.h"
#include "estimate/estimate_numtext.h"
#include "estimate/node_cell_texts.h"
#include "estimate/position_nodes.h"
#include "kv/kvtxlib/kv_locale.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/ribbon/ribbon_items.h"
#include "platform/vcl/kv_save_dialog.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "recognition/col_type.h"
#include "recognition/pdf_config.h"

using namespace vcl;


namespace {

// Entries stand in the order of the S3_ column ids, by which the rest of the code addresses them.
// An entry too few compiles silently and leaves a zeroed last column, so a new id needs its entry
// at the same place.
const GRID_COLUMN step3_columns[S3_COLUMN_COUNT] = {
    {"Lp.", "", 35, false},
    {"Nr", "8888888", 0, false},
    {"CPV", "88888888888", 0, true},
    {"Kod indyw.", "88888888888", 0, true},
    {"STWiOR", "88888888888", 0, true},
    {"Typ", "RW", 0, true},
    {"Podstawa", "KNRW 9999/999/99", 0, false},
    {"Opis robót"_cp, "                ", 0, false},  // "Opis robót"
    {"J.m.", "88888888", 0, false},
    {"Norma", "88888888888", 0, true},
    {"Ilość"_cp, "88888888888", 0, false},         // "Ilość"
    {"Ilość jedn."_cp, "88888888888888", 0, false},  // "Ilość jedn."
    {"Cena / Wart. jedn.", "-99999999,99", 0, false},
    {"RMS", "M=88.888", 0, false},
    {"Mnoż. Krotn."_cp, "888.88", 0, false},           // "Mnoż. Krotn."
};

// The two rows are the fixed header and one row below it. The id is copied with its terminator,
// nine bytes in all, so the id field must have room for that.
INIT_GRID step3_init() {
  INIT_GRID init;
  init.col_count = S3_COLUMN_COUNT;
  init.row_count = 2;
  init.align_col_id = S3_OPIS;
  init.fixed_cols = 1;
  init.fixed_rows = 1;
  std::strcpy(init.id, "Definiuj");
  init.tree_col_id = S3_OPIS;
  init.sort_arrow_room = false;
  return init;
}

// The step-3 columns that show only when a step-2 column carried their data.
struct Data_Column {
  int column;
  int types[3];  // any of them carried shows the column; -1 ends the list
};
// Columns not listed here, such as "Typ" or "Opis robót", are not touched by the hiding loop in
// fill and stay as init_grid set them up.
const Data_Column data_columns[] = {
    {S3_NR, {COL_NR, -1, -1}},          {S3_CPV, {COL_KOD_CPV, -1, -1}},
    {S3_KOD_IND, {COL_KOD_INDYW, -1, -1}}, {S3_STWIOR, {COL_STWIOR, -1, -1}},
    {S3_PODSTAWA, {COL_PODSTAWA, -1, -1}}, {S3_JM, {COL_JM, -1, -1}},
    {S3_ILOSC, {COL_ILOSC, -1, -1}},    {S3_KROTNOSC, {COL_MNOZ, -1, -1}},
    {S3_RMS, {COL_WSK_R, COL_WSK_M, COL_WSK_S}},
};

// The "Typ" code of a node by its sub-type; nullptr for sub-types without one.
const char* type_code(const Base_Node* node) {
  // A nullptr is a signal, not an error: GridSetData then drops the df_text flag and, for a plain
  // resource, asks resource_code instead.
  switch (node->podtyp) {
    case ST_ELEMENT: return "E";
    case ST_POZ_SZCZEGOLOWA: return "P";
    case ST_POZ_UPROSZCZONA: return "U";
    case ST_GRUPA: return "G";
    case ST_ROZDZIAL: return "R";
    case ST_DODATEK: return "D";
    default: return nullptr;
  }
}

// A resource's code by its kind and, for other resources, by its sub-key.
const char* resource_code(const Naklad_Node* r) {
  static const char* const kinds[3] = {"NR", "NM", "NS"};
  static const char* const others[4] = {"NMM", "NMR", "NSR", "NSS"};
  // Kinds 0 to 2 index the first table directly, so kind 1 gives "NM". NK_INNE goes by ss_ex,
  // where 2 gives "NSR"; whatever is left gets an empty code.
  if (r->rodzaj < 3) return kinds[r->rodzaj];
  if (r->rodzaj == NK_INNE && r->ss_ex < 4) return others[r->ss_ex];
  return "";
}

void basis_cell(const Base_Node* node, long& cell_type, std::string& text, long& text_format) {
  if (node->typ == NT_POZYCJA) {
    // A transport position keeps the text and cell type the grid passed in; only the format at the
    // end is set for it.
    if (node->podtyp != ST_POZ_TRANSPORT) {
      text = node_basis_text(node, true);
      cell_type = gct_normal;
    }
  } else {
    text = node->podstawa.c_str();
    switch (node->typ) {
      case NT_KOSZT: cell_type = gct_element_name; break;
      case NT_ROZDZ:
        cell_type = gct_chapter_name;
        // Replaces the basis text assigned above, so a Z chapter shows this caption even when it
        // has a basis of its own.
        if (node->is_z_chapter()) text = "Rozdział Z."_cp;  // "Rozdział Z."
        break;
      case NT_GRUPA: cell_type = gct_group_name; break;
      case NT_ELEMENT: cell_type = gct_element_name; break;
      default: break;
    }
  }
  text_format = DT_END_ELLIPSIS | DT_WORDBREAK;
}

void description_cell(const Base_Node* node, long& cell_state, long& cell_type, std::string& text, long& text_format) {
  if (node->typ == NT_NAKLAD) {
    const auto* r = static_cast<const Naklad_Node*>(node);
    // Resources of a simplified position are captioned by kind alone, whatever their own name; a
    // resource without a position falls through to its own description.
    if (r->pozycja && r->pozycja->podtyp == ST_POZ_UPROSZCZONA)
      text = simplified_resource_caption(r->rodzaj);
    else
      text = r->rodzaj == NK_ROBOCIZNA_RAZEM ? "Robocizna razem" : r->opis();
    if (r->rodzaj == NK_INNE) cell_state &= ~cs_editable;
  } else {
    text = node->nazwa.c_str();
    // Only the root of the estimate has this fallback: an unnamed one shows its display name if
    // there is one, while other unnamed nodes stay blank.
    if (node->typ == NT_KOSZT && text.empty() && node->display_name()) text = node->display_name();
    switch (node->typ) {
      case NT_KOSZT:
      case NT_ROZDZ:
      case NT_DODATKI: cell_type = gct_chapter_name; break;
      case NT_GRUPA: cell_type = gct_group_name; break;
      case NT_ELEMENT: cell_type = gct_element_name; break;
      default: break;
    }
  }
  // Stands after both branches because the merged name, when not empty, wins over any caption
  // chosen above.
  if (node->is_merged() && !node->nazwa_scal.is_empty()) text = node->nazwa_scal.c_str();
  text_format = DT_END_ELLIPSIS | DT_WORDBREAK;
}

// A resource shows its single factor, other nodes a list of the R, M and S factors that differ
// from 1. The node types turned away first keep the text they came with; past the resource branch
// the cast to Comm_Node is unchecked, so a new node type without these factors has to be turned
// away here too.
void rms_cell(const Base_Node* node, bool one_line, long& cell_type, std::string& text, long& text_format) {
  if (node->is_comment_or_addition() || node->podtyp == ST_POZ_RUSZTOWANIE || node->podtyp == ST_POZ_TRANSPORT) return;
  if (node->typ == NT_NAKLAD) {
    const auto* r = static_cast<const Naklad_Node*>(node);
    double factor = r->wsp_rms;
    // A resource group shows no factor of its own: it is set to 1, which the next test leaves out.
    // The labour total is the exception and keeps its factor.
    if (r->podtyp == ST_NAKLAD_GRUPA) {
      if (r->rodzaj == NK_ROBOCIZNA_RAZEM) cell_type = gct_blocked_resource;
      else factor = 1;
    }
    if (factor != 1) text = format_rms_factor_ex(factor, true);
    text_format |= DT_RIGHT;
    return;
  }
  const auto* c = static_cast<const Comm_Node*>(node);
  static const char* const names[3] = {"R=", "M=", "S="};
  text.clear();
  for (int i = 0; i < 3; ++i) {
    // Rounding comes before the comparison, so a factor of 1.0004 counts as 1 and is left out.
    // Factors 1, 1.05 and 0.9 give an "M=" and an "S=" part, on two lines or, with one_line,
    // parted by a space.
    const double v = round_3dp(c->wsp_rms[i]);
    if (v == 1) continue;
    if (!text.empty()) text += one_line ? " " : "\n";
    text += names[i];
    text += format_rms_factor(v);
  }
}

// The file name with its extension (after the last dot of the name) made ".xml".
template <class String>
String with_xml_extension(const String& path) {
  const String name = win::name_of(path);
  const size_t dot = name.rfind('.');
  // The dot is looked for in the name only, so a dot in a folder name does no harm. For "plan.pdf"
  // the dot is at 4 of 8 characters, so the last 4 are cut from the path; a name without a dot
  // just gets the extension added.
  const String stem = dot == String::npos ? path : path.substr(0, path.size() - (name.size() - dot));
  return stem + String{'.', 'x', 'm', 'l'};
}

}  // namespace

TFormStep3::TFormStep3(TComponent* owner, Wizard_Document& document) : TTabForm(owner), document_(document) {
  Name = "FormStep3";
  SetColor(clWindow);
  Grid = new KV_tree_grid(this);
  Grid->Name = "Grid";
  // Its layout key is the template dialog's; on the bus it is the estimate.
  Grid->AccessibleName = "Kosztorys";
  Grid->SetParent(this);
  Grid->SetAlign(TAlign::alClient);
  Grid->SetBorderStyle(TBorderStyle::bsNone);
  Grid->set_line_color(clBtnShadow);
  Grid->OnDrawCellSetData = [this](TObject* s, int col_id, int row, TRect& rect, long& state, long& type,
                                   std::string& text, long& format, long& flags, bool edited, void* item) {
    GridSetData(s, col_id, row, rect, state, type, text, format, flags, edited, item);
  };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnHide = [this](TObject* s) { FormHide(s); };
  // The menu is built from the main window's bar manager and ribbon items, so a page without a
  // window has no context menu.
  if (TMainForm* main = document_.window) {
    PopupMenu = new TdxBarPopupMenu(this, main->Manager);
    PopupMenu->Name = "PopupMenu";
    PopupMenu->ItemLinks.Add(main->item(ribbon_item::ButtonPrev3));
    PopupMenu->ItemLinks.Add(main->item(ribbon_item::ButtonSaveXml));
    new TdxPopup(Grid, PopupMenu);  // the grid's context menu is the ribbon's pop-up menu of the page
  }
}

TFormStep3::~TFormStep3() {
  // The grid lets go of the nodes; the estimate stays the document's.
  if (Grid) Grid->set_root(nullptr);
}

Koszt_Node* TFormStep3::estimate() const { return document_.estimate; }

void TFormStep3::fill() { fill(document_.rows()); }

// Every call discards the previous tree, so node pointers taken earlier, including the result of
// estimate(), are invalid afterwards.
void TFormStep3::fill(const Step2_Rows& rows) {
  record("fill");
  // The grid lets go of the old nodes before they go.
  Grid->set_root(nullptr);
  // Cleared before the tree is destroyed so that the document never points at a freed root;
  // GridSetData also draws nothing while it is null.
  document_.estimate = nullptr;
  document_.estimate_tree.reset();
  document_.estimate_tree = std::make_unique<Mor_Tree8>();
  Koszt_Node* estimate = document_.estimate_tree->add(std::make_unique<Koszt_Node>(document_.estimate_tree.get()));
  document_.estimate = estimate;
  // The tree is filled before init_grid receives its root, so the grid is set up over the finished
  // estimate.
  build_step2_estimate(rows, estimate, true);

  const INIT_GRID init = step3_init();
  Grid->init_grid(&init, step3_columns, estimate);
  for (const Data_Column& d : data_columns) {
    bool carried = false;
    // The unused -1 slots are skipped by the t >= 0 test, which also keeps them from becoming huge
    // indexes. One hit is enough: a table with only COL_WSK_M typed still shows the RMS column.
    for (int t : d.types)
      if (t >= 0 && rows.positions[size_t(t)] >= 0) carried = true;
    Grid->setColHidden(d.column, !carried);
  }
}

void TFormStep3::GridSetData(TObject*, int col_id, int row, TRect&, long& cell_state, long& cell_type,
                             std::string& text, long& text_format, long& draw_flags, bool, void* grid_item) {
  if (row == 0) {
    text_format = (text_format | DT_VCENTER) & ~long(DT_SINGLELINE);
    return;
  }
  auto* node = static_cast<Base_Node*>(grid_item);
  if (!node || !document_.estimate) return;
  switch (col_id) {
    case S3_LP: cell_type = gct_button; text.clear(); break;
    case S3_NR:
      if (node->typ != NT_NAKLAD) text = node->nr.c_str();
      text_format = DT_END_ELLIPSIS;
      break;
    case S3_CPV: node_cell_cpv(node, text); break;
    case S3_KOD_IND: node_cell_kod_ind(node, cell_state, text); break;
    case S3_STWIOR: node_cell_stwior(node, cell_state, text); break;
    case S3_TYP:
      if (const char* code = type_code(node)) {
        text = code;
      } else {
        // Reached for every node without a type code; only plain resources then get a text, the
        // others keep what the grid passed in.
        draw_flags &= ~long(df_text);
        if (node->podtyp == ST_NAKLAD) text = resource_code(static_cast<const Naklad_Node*>(node));
      }
      break;
    case S3_PODSTAWA: basis_cell(node, cell_type, text, text_format); break;
    case S3_OPIS: description_cell(node, cell_state, cell_type, text, text_format); break;
    case S3_JM: node_cell_jm(node, cell_state, text, false); break;
    case S3_NORMA: node_cell_norma(node, cell_state, text, text_format); break;
    case S3_ILOSC: node_cell_ilosc(node, cell_state, cell_type, text, text_format, false); break;
    case S3_ILOSC_JEDN: break;
    case S3_CENA: node_cell_price(node, cell_state, text, text_format); break;
    case S3_RMS: rms_cell(node, Grid->OneLineList, cell_type, text, text_format); break;
    case S3_KROTNOSC: node_cell_krotnosc(node, cell_state, cell_type, text, text_format, false); break;
    default: break;
  }
  if (Grid->get_checks(row) && col_id != S3_LP) cell_state |= cs_selected;
  // Nothing here is edited: every cell has the disabled look.
  cell_state = (cell_state & ~long(cs_editable)) | cs_disabled;
  // Runs after the column helpers, so it overrides their formats: the number column, set to an
  // ellipsis only, still wraps.
  text_format = (text_format | DT_WORDBREAK) & ~long(DT_SINGLELINE);
  if (row == Grid->Row()) cell_state |= cs_highlighted;
}

// Opens the tree just far enough to show nodes whose typ is not above node_type. Each node with
// children is closed first, and the recursion into its children reopens it when one of them
// qualifies. The closing must therefore come before the recursion, or it would undo that result.
void TFormStep3::expand_list(Smp_Node* first, int node_type) {
  bool parent_opened = false;
  for (Smp_Node* n = first; n; n = n->next()) {
    auto* node = static_cast<Base_Node*>(n);
    if (n->first_child()) n->expanded = 0;
    if (!parent_opened && node->typ <= node_type) {
      if (n->parent()) n->parent()->expanded = 1;
      parent_opened = true;
    }
    if (!n->first_child()) continue;
    // Resource groups are always left open and their children are not visited, so nothing below
    // them is changed.
    if (node->podtyp == ST_NAKLAD_GRUPA) n->expanded = 1;
    else expand_list(n->first_child(), node_type);
  }
}

void TFormStep3::expand_to_type(int node_type) {
  record("expand_to_type " + std::to_string(node_type));
  expand_list(Grid->root(), node_type);
  Grid->force_redraw(true);
}

// Returns the greatest depth met in the walk, whether or not those nodes end up open, and 0 for an
// empty tree.
int TFormStep3::expand_to_depth(int depth) {
  record("expand_to_depth " + std::to_string(depth));
  int deepest = 0;
  for (Smp_Node* n = Grid->root(); n; n = n->next_in_tree()) {
    deepest = std::max(deepest, n->depth());
    if (!n->first_child()) continue;
    // With depth 2, a node at depth 1 opens and shows its children at depth 2, which stay closed
    // themselves. Resource nodes with children open at any depth.
    bool open = static_cast<Base_Node*>(n)->typ == NT_NAKLAD || n->depth() < depth;
    n->expanded = open ? 1 : 0;
    // The grid's handler, if set, is told of each node as if its tree sign had been clicked,
    // including nodes whose state did not change.
    if (Grid->OnTreeSignClick) Grid->OnTreeSignClick(Grid, n, open);
  }
  Grid->force_redraw(true);
  return deepest;
}

void TFormStep3::save(TObject* sender) {
  TMainForm* main = document_.window;
  PdfConfig* config = pdf_config();
  Koszt_Node* estimate = document_.estimate;
  if (!main || !config || !estimate) return;
  KV_save_dialog* dialog = main->DialogSave;
  // The suggested name comes from the source file: "oferta.pdf" is offered as "oferta.xml".
  dialog->FileName = with_xml_extension(win::utf16_to_cp1250(win::name_of(config->source_file)));
  if (Visible() || sender == main->item(ribbon_item::ButtonSaveXml)) {
    dialog->Filter = "Morvena XML|*.xml";
    if (!initial_dir_given_) dialog->InitialDir = win::utf16_to_cp1250(config->xml_folder);
  } else {
    // Only "Zapisz jako xls" (never enabled) comes here.
    dialog->Filter = "Excel|*.xls";
    if (!initial_dir_given_) dialog->InitialDir = win::utf16_to_cp1250(config->xls_folder);
  }
  // Set before the dialog runs, so even a cancelled one counts: the configured folder is used only
  // the first time, and later calls start from the dialog's own InitialDir.
  initial_dir_given_ = true;
  dialog->FilterIndex = 1;
  // The box shows the stored choice (unticking it every time made the stored one void).
  dialog->OpenAfterwards = config->auto_open_file;
  if (!dialog->Execute()) return;
  config->auto_open_file = dialog->OpenAfterwards;
  dialog->InitialDir = win::folder_of(dialog->FileName);
  // The name as the file system has it: FileName loses the letters Windows-1250 has not,
  // and a file written under it would not be the one chosen.
  const std::u16string path = with_xml_extension(dialog->FileNameW);

  // The writer keeps an old file whole when it cannot write the new one: the user learns
  // of it, and nothing that is not there is handed to the desktop to open.
  if (const Kv_Status written =
          write_wte(estimate, win::utf16_to_utf8(path), save_values ? save_values() : Step3_Save_Values{});
      !written.ok()) {
    // The writer's message says why and names the file.
    kv_ui().message_box(Kv_Box_Kind::error, written.message().empty()
                                                ? loc_text_by_index(16) + "\n\n" + win::utf16_to_cp1250(path)
                                                : written.message());
    // Leaves table_modified as it was, so the corrections still count as unsaved after a failed
    // write.
    return;
  }
  document_.table_modified = false;  // the corrections are in a file now
  if (dialog->OpenAfterwards) open_with_default_program(std::u16string_view(path));
}

// The flag is set before the refresh so that the ribbon is updated with the page already marked as
// shown; FormHide keeps the same order.
void TFormStep3::FormShow(TObject*) {
  document_.estimate_shown = true;
  if (document_.window) document_.window->refresh_ribbon();
}

void TFormStep3::FormHide(TObject*) {
  document_.estimate_shown = false;
  if (document_.window) document_.window->refresh_ribbon();
}
