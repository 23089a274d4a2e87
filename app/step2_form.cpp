/*
 * Builds and runs the page where a recognised table is shown in a grid and corrected before it
 * becomes an estimate. show_table hands over a View_Table; fill_grid runs recognize_rows on it,
 * sets the columns and gives the grid the first root row. The grid then asks back through
 * callbacks for text, colour and visibility, worked out from columns_, the filter boxes and the
 * settings of pdf_config. Cell editing goes to Step2_Editing, row and column commands to
 * Step2_Commands. The page also runs without a main window, so document_.window is tested before
 * use.
 */
#include "app/step2_form.h"

#include <algorithm>

#include "app/find_replace_form.h"
#include "app/main_form.h"
#include "app/ribbon_icons.h"
#include "app/ribbon_popup.h"
#include "app/ribbon_table.h"
#include "app/step2_editing.h"
#include "app/text_form.h"
#include "app/undo_actions.h"
#include "app/undo_history.h"
#include "cmpt/kv_custom_button.h"
#include "platform/vcl/vcl_image.h"
#include "platform/vcl/vcl_mouse.h"
#include "platform/win/codepage.h"
#include "recognition/col_type.h"
#include "recognition/recognize_context.h"
#include "recognition/row_type.h"
#include "recognition/templates.h"
#include "recognition/view_table.h"

using namespace vcl;


namespace {

using win::cp;

constexpr int FIRST_ROW = 2;  // grid row of the first view row
// Also the unit of the wheel: one wheel event scrolls the options by three of these, 60 pixels.
constexpr int OPTION_ROW_HEIGHT = 20;
constexpr int IMAGE_FILTER_LARGE = 8;  // the ribbon's large "Filtr" picture

// Captions of the template groups, in group order.
const char* const template_group_names[TEMPLATE_GROUP_COUNT] = {"MORVENA", "Norma", "Rodos", "Edbud",
                                                                "Winbud",  "Seko",  "Inne",  "Własne"};

// "Ustaw typ" and the sixteen kind buttons of its drop-down.
// The step-2 radio button of a template, as the settings switch it on.
class Radio_Control : public Template_Control {
public:
  explicit Radio_Control(TRadioButton* radio) : radio_(radio) {}
  // Uses the setter that fires no click, or switching a template on from the settings would run
  // rbtn_mouse_up and apply the template once more.
  void set_checked(bool checked) override { radio_->SetCheckedWithoutClick(checked); }
  TRadioButton* radio() const { return radio_; }

private:
  TRadioButton* radio_;  // not owned: the page's
};

// Doubtful rows with "Błędy" ticked stand out (a red background or a red frame).
bool is_doubtful(const View_Row& row) { return row.flags.is_error(); }

}  // namespace

// The parts are made in the order they lean on each other: the option panel reads
// columns_.cols_hidden, editing_ and the error banner come after the grid, and the find page docks
// into PanelBottom, which make_grid creates.
TFormStep2::TFormStep2(TComponent* owner, Wizard_Document& document)
    : TTabForm(owner), document_(document), columns_(column_role_table()),
      commands_(std::make_unique<Step2_Commands>(*this)) {
  // The document reaches the page through this callback and the options_page pointer. Both lead to
  // this object, so the destructor has to clear them.
  document_.table_rows = [this] { return estimate_rows(); };
  document_.options_page = this;
  Name = "FormStep2";
  SetCaption("Import pliku xls - Ustawienie kolumn");
  SetColor(clWindow);
  SetClientWidth(823);
  SetClientHeight(836);
  Font()->Name = "Tahoma";
  Font()->Size = 8;
  PdfConfig* config = pdf_config();
  // Without settings the unticked columns start hidden. CheckHideCols takes its first state from
  // this field, so it must be set before make_option_panel runs.
  columns_.cols_hidden = config ? config->cols_hidden : true;

  make_icons();
  make_option_panel();
  make_grid();
  editing_ = std::make_unique<Step2_Editing>(*this);
  make_filter_panel();
  make_error_banner();
  find_page_ = std::make_unique<TFormFindReplace>(PanelBottom, *this);
  if (config && config->started_with_parameter) CheckKeepBase->Hide();
  hook_info_hints(PanelOptions);

  // The banner about doubtful rows stays for 3000 ms: fill_grid starts this timer when it shows
  // the banner, and TimerExecute hides it.
  Timer = new TTimer(this);
  Timer->SetEnabled(false);
  Timer->SetInterval(3000);
  Timer->OnTimer = [this](TObject* s) { TimerExecute(s); };

  if (TMainForm* main = document_.window) {
    // The filter panel gets no parent in make_filter_panel; the ribbon's container shows it. The
    // destructor takes it out again.
    main->item_as<TdxBarControlContainerItem>(ribbon_item::ContainerFilter)->Control = PanelFilter;
    // The grid's context menu: the ribbon's steps, saving, the view and the history.
    PopupMenu = new TdxBarPopupMenu(this, main->Manager);
    PopupMenu->Name = "PopupMenu";
    for (const char* name :
         {ribbon_item::ButtonPrev2, ribbon_item::ButtonNext2, ribbon_item::ButtonSaveXls, ribbon_item::ButtonFilter,
          ribbon_item::ButtonOptions, ribbon_item::ButtonUndo, ribbon_item::ButtonRedo}) {
      TdxBarItemLink* link = PopupMenu->ItemLinks.Add(main->item(name));
      const std::string_view n(name);
      // Three entries open a group, so the seven fall into groups of 2, 1, 2 and 2.
      link->BeginGroup =
          n == ribbon_item::ButtonSaveXls || n == ribbon_item::ButtonFilter || n == ribbon_item::ButtonUndo;
    }
    new TdxPopup(Grid, PopupMenu);
  }
}

// Cuts the links that lead here from outside: the document's callback and pointer, the timer, the
// application's message hook, the templates' radio slots and the ribbon's container. One left
// standing would reach a destroyed page.
TFormStep2::~TFormStep2() {
  document_.table_rows = nullptr;
  document_.options_page = nullptr;
  Timer->SetEnabled(false);
  editing_.reset();  // before the controls go: no event of theirs reaches it afterwards
  // hook_installed_ is true only between DoShow and DoHide, so a page that is not shown does not
  // remove a hook set by somebody else.
  if (Application && hook_installed_) Application->OnMessage = nullptr;
  // The templates outlive the page in the tests: their radio slot lets go of ours.
  Template_List& list = pdf_templates();
  for (int i = 0; i < list.count(); ++i) {
    auto& slot = list.at(i)->controls[TEMPLATE_STEP2_RADIO];
    // A slot is emptied only if its radio button is one of radios_; a slot filled for another
    // page's button stays as it is.
    if (auto* radio = dynamic_cast<Radio_Control*>(slot.get());
        radio && std::find(radios_.begin(), radios_.end(), radio->radio()) != radios_.end())
      slot.reset();
  }
  if (TMainForm* main = document_.window) {
    // The container may hold another control by now, so it is emptied only while it still holds
    // this page's panel.
    if (auto* container = main->item_as<TdxBarControlContainerItem>(ribbon_item::ContainerFilter);
        container && container->Control == PanelFilter)
      container->Control = nullptr;
  }
}

// --- construction -------------------------------------------------------------------------
void TFormStep2::make_icons() {
  // The sheet is 80 by 20, four squares of 20, and whatever stays fuchsia becomes transparent in
  // AddMasked. Square 1 is left unpainted, so that the check boxes sit at indexes 2 and 3.
  Icons = new TImageList(this, 20, 20);
  TBitmap sheet;
  sheet.SetSize(80, 20);
  TCanvas* c = sheet.Canvas();
  c->Brush.Color = clFuchsia;
  c->FillRect(Rect(0, 0, 80, 20));
  // 0: the drop-down arrow, a small dark triangle low in its square.
  c->Pen.Color = RGB(64, 64, 64);
  // Each line is shorter by a pixel at both ends: the first runs from x 6 to 14 at y 9, the last
  // from 9 to 11 at y 12.
  for (int i = 0; i < 4; ++i) {
    c->MoveTo(6 + i, 9 + i);
    c->LineTo(14 - i, 9 + i);
  }
  // 2 and 3: the column's check box, empty and ticked.
  for (int k = 2; k < 4; ++k) {
    const int x = k * 20;
    c->Brush.Color = clWhite;
    c->FillRect(Rect(x + 3, 3, x + 16, 16));
    c->Brush.Color = RGB(128, 128, 128);
    c->FrameRect(Rect(x + 3, 3, x + 16, 16));
  }
  // The tick is drawn in sheet coordinates: x 63 to 72 lies in square 3, which starts at 60, so
  // the box of square 2 stays empty.
  c->Pen.Color = RGB(0, 0, 0);
  c->Pen.Width = 2;
  c->MoveTo(63, 9);
  c->LineTo(66, 12);
  c->LineTo(72, 6);
  Icons->AddMasked(sheet, clFuchsia);
}

// Builds the side panel: template radio buttons, recognition options, editing switches and the
// information text. Several heights set here are provisional, because layout_template_panel works
// them out again at the end.
void TFormStep2::make_option_panel() {
  ScrollOptions = new TScrollBox(this);
  ScrollOptions->SetParent(this);
  ScrollOptions->SetWidth(370);
  ScrollOptions->SetAlign(TAlign::alRight);
  ScrollOptions->Hide();

  const int inner = 350;  // the panel's width inside the box, its scroll bar aside
  PanelOptions = new KV_Panel(ScrollOptions);
  PanelOptions->SetParent(ScrollOptions);
  PanelOptions->SetBevelOuter(TBevelCut::bvNone);
  PanelOptions->SetColor(clWhite);
  PanelOptions->SetBounds(0, 0, inner, 600);
  // Passes on the present state of the ribbon's button instead of flipping it, so the panel's
  // visibility follows that button.
  PanelOptions->OnClick = [this](TObject*) {
    if (document_.window)
      ButtonOptionsClick(document_.window->item_as<TdxBarButton>(ribbon_item::ButtonOptions)->Down());
  };

  PanelTemplate = new KV_Panel(PanelOptions);
  PanelTemplate->SetParent(PanelOptions);
  PanelTemplate->SetBevelOuter(TBevelCut::bvNone);
  PanelTemplate->SetParentColor(true);
  PanelTemplate->SetBounds(0, 0, inner, 400);
  PanelTemplate->SetAlign(TAlign::alTop);

  GroupTemplate = new TGroupBox(PanelTemplate);
  GroupTemplate->SetParent(PanelTemplate);
  GroupTemplate->SetCaption("Szablon");
  GroupTemplate->SetParentColor(true);
  GroupTemplate->SetBounds(0, 0, inner, 200);
  GroupTemplate->SetAlign(TAlign::alTop);

  GroupAdvanced = new TGroupBox(PanelTemplate);
  GroupAdvanced->SetParent(PanelTemplate);
  GroupAdvanced->SetCaption("Zaawansowane");
  GroupAdvanced->SetParentColor(true);
  GroupAdvanced->SetBounds(0, 200, inner, 100);
  GroupAdvanced->SetAlign(TAlign::alTop);

  // One box per option this page offers, two per row; a caption too long for half the
  // row gets the whole row, so that no caption is cut.
  const auto& options = recognition_options();
  // row and column name the next free half cell. With a width of 350 half is 175, so a caption
  // wider than 165 takes a whole row; if the left half of the current row is used already, it
  // first moves down to the next one.
  const int half = GroupAdvanced->Width() / 2;
  int row = 0, column = 0;
  for (int i = 0; i < TEMPLATE_OPTION_COUNT; ++i) {
    if (!options[size_t(i)].shown) continue;
    auto* box = new TCheckBox(GroupAdvanced);
    box->SetParent(GroupAdvanced);
    // The option's own index, by which load_options and check_mouse_up find its place in the
    // settings. Options not shown are skipped, so a box's place in option_boxes can differ from
    // it.
    box->Tag = i;
    box->SetCaption(options[size_t(i)].name);
    box->SetHint(options[size_t(i)].description);
    const bool whole_row = box->CaptionWidth() > half - 10;
    if (whole_row && column == 1) {
      ++row;
      column = 0;
    }
    const int top = row * OPTION_ROW_HEIGHT + 10;
    if (whole_row) box->SetBounds(10, top, GroupAdvanced->Width() - 20, 17);
    else box->SetBounds(column == 0 ? 10 : half, top, half - 10, 17);
    if (whole_row || column == 1) {
      ++row;
      column = 0;
    } else {
      column = 1;
    }
    // A change of the tick by the mouse, Space or a screen reader; never one made by code.
    box->OnClick = [this](TObject* s) { check_mouse_up(s); };
    option_boxes.push_back(box);
  }
  // column is 1 when the last row holds only a left box, which still needs its height. Five
  // half-width boxes leave row at 2 and column at 1, hence three rows and a group height of 80.
  const int rows = row + column;
  GroupAdvanced->SetHeight(rows * OPTION_ROW_HEIGHT + 20);
  // Puts a button 5 pixels below the present bottom of the group and makes the group 30 taller, so
  // the next one lands beneath it: from a height of 80 the two buttons stand at 85 and 115.
  auto add_button = [this](const char* caption, std::function<void()> click) {
    auto* b = new KV_custom_button(GroupAdvanced);
    b->SetParent(GroupAdvanced);
    b->SetCaption(cp(caption));
    b->SetBounds(2, GroupAdvanced->Height() + 5, GroupAdvanced->Width() - 4, 24);
    b->OnClick = [click](TObject*) { click(); };
    GroupAdvanced->SetHeight(GroupAdvanced->Height() + 30);
    return b;
  };
  btn_text = add_button("Zaawansowane wyodrębnianie tekstu", [this] { show_text_dialog(); });
  btn_save_szablon = add_button("Zapisz szablon", [this] { commands_->save_template(); });

  // One radio button per template; the template keeps it so that applying it checks it.
  PdfConfig* config = pdf_config();
  Template_List& list = pdf_templates();
  for (int i = 0; i < list.count(); ++i) {
    TRadioButton* radio = template_radio(i);
    // Set without a click, so that building the page applies no template. Without settings no
    // button is ticked.
    radio->SetCheckedWithoutClick(config && list.at(i)->id == config->current_template);
  }

  GroupEdit = new TGroupBox(PanelOptions);
  GroupEdit->SetParent(PanelOptions);
  GroupEdit->SetCaption("Edycja");
  GroupEdit->SetParentColor(true);
  GroupEdit->SetBounds(0, 400, inner, 80);
  GroupEdit->SetAlign(TAlign::alTop);
  auto edit_box = [this](const char* caption, const char* hint, int top) {
    auto* box = new TCheckBox(GroupEdit);
    box->SetParent(GroupEdit);
    box->SetCaption(cp(caption));
    box->SetHint(cp(hint));
    box->SetBounds(10, top, GroupEdit->Width() - 20, 17);
    return box;
  };
  CheckHideCols = edit_box("Ukryj odznaczone kolumny", "Ukryj/pokaż odznaczone kolumny", 18);
  CheckQuickEdit = edit_box("Szybka edycja", "Włącz/Wyłącz tryb szybkiej edycji", 38);
  CheckKeepBase = edit_box("Zachowaj oryginalne podstawy",
                           "Zachowuje oryginalne podstawy pozycji podczas konwersji do kroku 3", 58);
  // Ticked before OnClick is connected, so the starting state does not pass through
  // check_hid_cols_click.
  CheckHideCols->SetChecked(columns_.cols_hidden);
  CheckHideCols->OnClick = [this](TObject* s) { check_hid_cols_click(s); };
  CheckQuickEdit->OnClick = [this](TObject* s) { check_fast_edit_click(s); };
  CheckKeepBase->OnClick = [this](TObject* s) { check_fast_edit_click(s); };

  PanelInfo = new KV_Panel(PanelOptions);
  PanelInfo->SetParent(PanelOptions);
  PanelInfo->SetBevelOuter(TBevelCut::bvNone);
  PanelInfo->SetParentColor(true);
  PanelInfo->SetBounds(0, 500, inner, 90);
  PanelInfo->Hide();
  LabelInfo = new TLabel(PanelInfo);
  LabelInfo->SetParent(PanelInfo);
  LabelInfo->SetCaption("Informacja:");
  LabelInfo->Font()->Style = fsBold;
  LabelInfo->SetBounds(10, 4, 100, 14);
  pnl_line = new KV_Panel(PanelInfo);
  pnl_line->SetParent(PanelInfo);
  pnl_line->SetBevelOuter(TBevelCut::bvLowered);
  pnl_line->SetBounds(10, 20, inner - 20, 2);
  LabelHint = new TLabel(PanelInfo);
  LabelHint->SetParent(PanelInfo);
  LabelHint->SetAutoSize(false);
  LabelHint->SetWordWrap(true);
  LabelHint->SetBounds(10, 26, inner - 20, 60);

  // Comes last because it adds up the heights of GroupAdvanced, GroupEdit and PanelInfo, made
  // above.
  layout_template_panel();
}

// Returns the radio button of the template at this list index and makes it on first use. radios_
// keeps the button for the next call and grows with null entries if an index is skipped, so
// readers of radios_ test for null.
TRadioButton* TFormStep2::template_radio(int index) {
  if (index < int(radios_.size()) && radios_[size_t(index)]) return radios_[size_t(index)];
  PdfTemplate* t = pdf_templates().at(index);
  auto* radio = new TRadioButton(GroupTemplate);
  radio->SetParent(GroupTemplate);
  radio->SetCaption(t->name);
  // Tag holds the template's id, while radios_ is ordered by the index in the list; the two must
  // not be mixed up.
  radio->Tag = t->id;
  radio->SetTabStop(false);
  // Checked by the mouse, Space or a screen reader; the settings check it without a click.
  radio->OnClick = [this](TObject* s) { rbtn_mouse_up(s); };
  // Replaces whatever the slot held before: from now on the template ticks this page's button.
  t->controls[TEMPLATE_STEP2_RADIO] = std::make_unique<Radio_Control>(radio);
  if (index >= int(radios_.size())) radios_.resize(size_t(index) + 1, nullptr);
  radios_[size_t(index)] = radio;
  return radio;
}

// The grid is fed by callbacks: text comes from grid_set_data, background from row_color and
// visibility from row_shown. A change to columns_ or to the filter boxes therefore shows once the
// grid asks again, without touching the rows.
void TFormStep2::make_grid() {
  // The find-and-replace page docks here, under the grid.
  PanelBottom = new KV_Panel(this);
  PanelBottom->SetParent(this);
  PanelBottom->SetBevelOuter(TBevelCut::bvNone);
  PanelBottom->SetHeight(183);
  PanelBottom->SetAlign(TAlign::alBottom);
  PanelBottom->Hide();
  Grid = new KV_tree_grid(this);
  Grid->Name = "Grid";
  Grid->SetParent(this);
  Grid->SetAlign(TAlign::alClient);
  Grid->Font()->Name = "Tahoma";
  Grid->Font()->Size = 12;
  INIT_GRID init;
  init.col_count = 3;
  init.row_count = 3;
  // No column stretches yet; show_columns names one when the columns are known.
  init.align_col_id = -1;
  init.fixed_cols = 1;
  init.fixed_rows = FIRST_ROW;
  init.tree_col_id = 1;
  Grid->init_grid(&init, nullptr, nullptr);
  Grid->AlignColMinWidth = 200;
  Grid->AutoRowHeight = true;
  Grid->SetColWidths(0, 30);
  Grid->SetColWidths(1, 60);
  Grid->OnDrawCellSetData = [this](TObject*, int col, int row, TRect& rect, long& cell_state, long& cell_type,
                                   std::string& text, long& text_format, long&, bool edited, void* item) {
    grid_set_data(col, row, rect, cell_state, cell_type, text, text_format, edited, item);
  };
  Grid->BeforeDrawCell = [this](TObject*, int col, int row, TEXT_ELEM& te) {
    if (row < FIRST_ROW || col < 1) return;
    // TColor(-1) leaves the background the grid has chosen itself. The header rows and the fixed
    // column are not asked for at all.
    const TColor color = row_color(row);
    if (color != TColor(-1)) te.back_color = color;
  };
  Grid->OnDrawCellFinish = [this](TObject*, TCanvas* canvas, int col, int row, TRect& rect, long, long, long,
                                  TEXT_ELEM&, std::string&) { grid_cell_finish(canvas, col, row, rect); };
  Grid->OnDrawCellText = [this](TObject*, int col, int row, TRect& rect) {
    if (row >= FIRST_ROW && col == typ_column() && col >= 0) rect.right -= 16;  // room for the arrow
  };
  Grid->OnDrawCellSetRowHeight = [this](TObject*, int row, int& height) {
    // The row of type captions grows by half a picture, 10 pixels, which makes room for the arrow
    // that grid_cell_finish draws at its bottom.
    if (row == 1) height += Icons->Height() / 2;
  };
  Grid->OnCheckRowChanged = [this](TObject*, int row, bool) {
    // Header rows stand for no view row, so a mark put on one is taken back. The get_checks test
    // ends the matter if clearing the mark fires this event again.
    if (row < FIRST_ROW && Grid->get_checks(row)) Grid->set_checks(row, false);
  };
  Grid->OnNodeCount = [this](TObject*, Smp_Node* node, bool& counted) {
    // The filter hides a row by leaving it out of the node count. The cast relies on the grid's
    // nodes being View_Rows.
    counted = row_shown(*static_cast<View_Row*>(node));
  };
  Grid->OnClickHead = [this](TObject* s, int col, int row) { grid_click_head(s, col, row); };
  Grid->OnSelectCell = [this](TObject* s, int col, int row, bool& can) { GridSelectCell(s, col, row, can); };
  Grid->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    // editing_ is tested here and in the other handlers because the grid is made before it and is
    // still there when the destructor resets it.
    if (editing_) editing_->grid_mouse_down(button, shift, x, y);
    if (button == TMouseButton::mbLeft) commands_->head_mouse_down(x, y);
  };
  Grid->OnMouseMove = [this](TObject*, TShiftState shift, int x, int y) {
    if (editing_) editing_->grid_mouse_move(shift, x, y);
  };
  // The block's drag ends first, then the column check box is answered.
  Grid->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    if (editing_) editing_->grid_mouse_up(button, shift, x, y);
    if (button == TMouseButton::mbLeft) commands_->head_mouse_up(x, y);
  };
  Grid->OnMouseLeave = [this](TObject*) {
    if (editing_) editing_->grid_mouse_leave();
  };
  Grid->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { GridKeyDown(s, key, shift); };
}

// Insert and Delete on the grid (not in an editor, which has the keys then) insert a row
// before the current one and delete the checked rows or the current one, as the ribbon.
void TFormStep2::GridKeyDown(TObject*, uint16_t& key, TShiftState shift) {
  // With Shift, Ctrl or Alt the key is left alone. Otherwise setting it to zero tells the grid, as
  // usual in the VCL, that it has been dealt with.
  if (shift & (ssShift | ssCtrl | ssAlt)) return;
  if (key == VK_INSERT) {
    commands_->insert_row();
    key = 0;
  } else if (key == VK_DELETE) {
    commands_->delete_rows();
    key = 0;
  }
}

void TFormStep2::make_filter_panel() {
  PanelFilter = new KV_Panel(this);
  PanelFilter->SetBevelOuter(TBevelCut::bvNone);
  PanelFilter->SetColor(clWhite);
  PanelFilter->SetBounds(0, 0, 190, 150);
  PanelFilter->Hide();
  grp_filter = new TGroupBox(PanelFilter);
  grp_filter->SetParent(PanelFilter);
  grp_filter->SetCaption("Pokaż wiersze"_cp);
  grp_filter->SetParentColor(true);
  grp_filter->SetBounds(4, 2, 182, 144);
  // Box i gets Tag i and place i in filter_boxes, and row_shown looks the boxes up by Step2_Filter
  // value. Captions and names must therefore stay in the order of those values.
  const char* captions[FILTER_COUNT] = {"Bez typu", "Pozycje", "Rozdział/grupa/element", "Pozostałe", "Błędy",
                                        "Nakłady"};
  const char* names[FILTER_COUNT] = {"check_empty", "check_poz", "check_ro_gr_el", "check_else", "check_error",
                                     "check_naklad"};
  for (int i = 0; i < FILTER_COUNT; ++i) {
    auto* box = new TCheckBox(grp_filter);
    box->SetParent(grp_filter);
    box->Name = names[i];
    box->SetCaption(cp(captions[i]));
    box->SetBounds(10, 18 + i * 20, 165, 17);
    // All boxes start ticked, which lets each kind of row through. This is done before OnClick is
    // connected, so it pushes no undo action.
    box->SetChecked(true);
    box->Tag = i;
    box->OnClick = [this](TObject* s) { btn_set_filter_click(s); };
    filter_boxes[size_t(i)] = box;
  }
}

void TFormStep2::make_error_banner() {
  // The strip is a child of the grid, aligned to its bottom, and transparent; only the 251 pixels
  // of PanelError2 at its right are painted.
  PanelError = new KV_Panel(Grid);
  PanelError->SetParent(Grid);
  PanelError->SetBevelOuter(TBevelCut::bvNone);
  PanelError->SetTransparent(true);
  PanelError->SetHeight(61);
  PanelError->SetAlign(TAlign::alBottom);
  PanelError->Hide();
  PanelError2 = new KV_Panel(PanelError);
  PanelError2->SetParent(PanelError);
  PanelError2->SetWidth(251);
  PanelError2->SetAlign(TAlign::alRight);
  PanelError2->SetColor(clActiveCaption);
  PanelError2->SetBevelOuter(TBevelCut::bvRaised);
  PanelError2->set_colors(kv_border_lo, TColor(0x7F7F7F));
  PanelError2->set_colors(kv_border_hi, TColor(0x7F7F7F));
  // A warning sign: a yellow triangle with a dark exclamation mark.
  ImageError = new TImage(PanelError2);
  ImageError->SetParent(PanelError2);
  ImageError->SetBounds(8, 12, 32, 32);
  TBitmap* sign = ImageError->Picture();
  sign->SetSize(32, 32);
  TCanvas* c = sign->Canvas();
  // The picture has no transparent part, so the corners around the triangle take the panel's
  // colour.
  c->Brush.Color = PanelError2->Color();
  c->FillRect(Rect(0, 0, 32, 32));
  c->Pen.Color = RGB(128, 96, 0);
  c->Brush.Color = RGB(255, 210, 40);
  c->Polygon({{16, 2}, {30, 28}, {2, 28}});
  c->Brush.Color = RGB(32, 32, 32);
  c->Pen.Color = RGB(32, 32, 32);
  c->FillRect(Rect(15, 10, 18, 21));
  c->FillRect(Rect(15, 23, 18, 26));
  // The bitmap was changed in place through its canvas, so the image has to be told.
  ImageError->PictureChanged();
  LabelError1 = new TLabel(PanelError2);
  LabelError1->SetParent(PanelError2);
  LabelError1->SetCaption("Uwaga:");
  LabelError1->Font()->Style = fsBold;
  LabelError1->SetBounds(46, 10, 60, 14);
  LabelError2 = new TLabel(PanelError2);
  LabelError2->SetParent(PanelError2);
  LabelError2->SetAutoSize(false);
  LabelError2->SetWordWrap(true);
  LabelError2->SetCaption("Niektóre wiersze mogą zawierać błędne dane."_cp);
  LabelError2->SetBounds(46, 28, 198, 30);
}

// The wheel over the options box or any control in it moves the panel, as its bar does:
// the controls answer it themselves, so that it reaches the box from wherever it turns.
void TFormStep2::hook_wheel(TWinControl* control) {
  control->OnMouseWheel = [this](TObject*, TShiftState, int delta, TPoint, bool& handled) {
    // A negative delta moves down, a positive one up. scroll_options returns true even at the end
    // of the range, so the turn counts as handled there too.
    handled = scroll_options(delta < 0 ? 3 * OPTION_ROW_HEIGHT : -3 * OPTION_ROW_HEIGHT);
  };
  // Goes down to nested controls. layout_template_panel calls this again on each layout, which
  // reaches radio buttons made since and merely replaces the handler on the others.
  for (int i = 0; i < control->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(control->Controls(i))) hook_wheel(w);
}

// Hooks controls at each depth and lets show_info_hint decide by the sender. Group boxes and
// panels show no text of their own; they are hooked so that moving from a radio button or check
// box onto them hides its information.
void TFormStep2::hook_info_hints(TWinControl* parent) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    const bool hooked = dynamic_cast<TRadioButton*>(c) || dynamic_cast<TCheckBox*>(c) ||
                        dynamic_cast<TGroupBox*>(c) || dynamic_cast<TPanel*>(c);
    if (hooked) c->OnMouseMove = [this](TObject* s, TShiftState, int, int) { show_info_hint(s); };
    if (auto* w = dynamic_cast<TWinControl*>(c)) hook_info_hints(w);
  }
}

// --- template panel -------------------------------------------------------------------------
void TFormStep2::layout_template_panel() {
  // The group is hidden while its parts move and is shown again near the end. Headings and lines
  // are made anew on each call, whereas template_radio hands back the existing buttons.
  GroupTemplate->Hide();
  // Cleared right after the deletion, because update_look walks group_decor_ and would touch
  // deleted labels.
  for (TControl* c : group_decor_) delete c;
  group_decor_.clear();
  Template_List& list = pdf_templates();
  const int width = GroupTemplate->Width();
  int right = 15, left = 15;  // the running tops of the two columns
  for (int g = GROUP_MORVENA; g < TEMPLATE_GROUP_COUNT; ++g) {
    // A group without templates gets neither a heading nor any space.
    bool any = false;
    for (int i = 0; i < list.count() && !any; ++i) any = list.at(i)->group == g;
    if (!any) continue;
    right += 3;
    left += 3;
    auto* label = new TLabel(GroupTemplate);
    label->SetParent(GroupTemplate);
    label->SetCaption(cp(template_group_names[g]));
    label->Font()->Style = fsBold;
    // The heading goes below the longer column. Three bills and one estimate starting at 40 leave
    // left at 100 and right at 60; after the gap of 3 the next heading stands at 103.
    label->SetBounds(10, std::max(right, left), label->Width(), label->Height());
    auto* line = new KV_Panel(GroupTemplate);
    line->SetParent(GroupTemplate);
    line->SetBevelOuter(TBevelCut::bvLowered);
    line->SetBounds(10, label->Top() + label->Height(), width - 20, 2);
    group_decor_.push_back(label);
    group_decor_.push_back(line);
    right = left = line->Top() + 5;
    // Bills of quantities on the left, estimates on the right; a group with a name too
    // long for half the width lists its templates one under the other, bills first, so
    // that no name is cut.
    bool one_column = false;
    for (int i = 0; i < list.count(); ++i)
      if (list.at(i)->group == g && template_radio(i)->CaptionWidth() > width / 2 - 10) one_column = true;
    // Two columns fill in one pass, since each template knows its side. A single column needs two:
    // pass 0 takes the bills of quantities, pass 1 the rest.
    for (int pass = 0; pass < (one_column ? 2 : 1); ++pass)
      for (int i = 0; i < list.count(); ++i) {
        PdfTemplate* t = list.at(i);
        if (t->group != g) continue;
        TRadioButton* radio = template_radio(i);
        if (one_column) {
          if (t->bill_of_quantities != (pass == 0)) continue;
          radio->SetBounds(10, left, width - 20, 17);
          left += 20;
          right = left;
        } else if (t->bill_of_quantities) {
          radio->SetBounds(10, left, width / 2 - 10, 17);
          left += 20;
        } else {
          radio->SetBounds(width / 2, right, width / 2 - 10, 17);
          right += 20;
        }
      }
  }
  right += 3;
  left += 3;
  // The heights are worked out from the inside outwards: GroupTemplate from the longer column,
  // PanelTemplate from its two groups, PanelOptions from its three parts. update_bars comes after
  // them so that it finds the final size.
  GroupTemplate->SetHeight(std::max(right, left));
  PanelTemplate->SetHeight(GroupTemplate->Height() + GroupAdvanced->Height());
  PanelOptions->SetHeight(PanelTemplate->Height() + GroupEdit->Height() + PanelInfo->Height());
  update_look();
  GroupTemplate->Show();
  hook_wheel(ScrollOptions);
  ScrollOptions->update_bars();
}

// Moves the panel by distance pixels, kept between 0 and the part that does not fit. With a range
// of 900 and a client height of 700 the last position is 200, so 180 plus 60 stops at 200. If
// everything fits, last is 0.
bool TFormStep2::scroll_options(int distance) {
  TControlScrollBar& bar = ScrollOptions->VertScrollBar;
  const int last = std::max(0, bar.Range() - ScrollOptions->ClientHeight());
  const int position = std::clamp(bar.Position() + distance, 0, last);
  if (position != bar.Position()) bar.SetPosition(position);
  return true;
}

// The base class goes first, so that the bold labels, the white filter panel and the grey borders
// set here have the last word. layout_template_panel calls it too, as its headings are new each
// time.
void TFormStep2::update_look() {
  TTabForm::update_look();
  if (!PanelError2) return;  // asked while the page is still being made
  for (TControl* c : group_decor_)
    if (auto* label = dynamic_cast<TLabel*>(c)) label->Font()->Style = fsBold;
  LabelInfo->Font()->Style = fsBold;
  LabelError1->Font()->Style = fsBold;
  PanelFilter->SetColor(clWhite);
  PanelError2->set_colors(kv_border_lo, TColor(0x7F7F7F));
  PanelError2->set_colors(kv_border_hi, TColor(0x7F7F7F));
  // The descriptions appear in PanelInfo through show_info_hint, so the floating hints are
  // switched off.
  for (TCheckBox* box : option_boxes) box->SetShowHint(false);
  ScrollOptions->SetColor(PanelOptions->Color());
}

// info_control_ is the control whose text stands in PanelInfo; further moves over it return at
// once. A radio button or check box with a hint replaces it, any other control hides the panel.
// The free notification follows the pointer, so that Notification can clear it if the control is
// destroyed.
void TFormStep2::show_info_hint(TObject* sender) {
  auto* control = dynamic_cast<TControl*>(sender);
  if (!control || control == info_control_) return;
  const bool has_hint = (dynamic_cast<TRadioButton*>(control) || dynamic_cast<TCheckBox*>(control)) &&
                        !control->Hint().empty();
  if (has_hint) {
    LabelHint->SetCaption(control->Hint());
    // PanelInfo is not aligned, so its place is taken from GroupEdit each time, which moves down
    // as the template group grows. GroupEdit is 80 high, which leaves a gap of 20.
    PanelInfo->SetTop(GroupEdit->Top() + 100);
    PanelInfo->Show();
    if (info_control_) info_control_->RemoveFreeNotification(this);
    info_control_ = control;
    control->FreeNotification(this);
    return;
  }
  if (PanelInfo->Visible()) PanelInfo->Hide();
  if (info_control_) info_control_->RemoveFreeNotification(this);
  info_control_ = nullptr;
}

void TFormStep2::ButtonOptionsClick(bool show) {
  ScrollOptions->SetVisible(show);
  PanelOptions->SetVisible(show);
  ScrollOptions->update_bars();  // the panel counts for the bars once it is shown
  if (PdfConfig* config = pdf_config()) config->pokaz_opcje = show;
}

// --- options and templates ----------------------------------------------------------------
void TFormStep2::load_options() {
  PdfConfig* config = pdf_config();
  if (!config) return;
  // Set without clicks, or each box changed here would push an undo action and refill the grid
  // through check_mouse_up.
  for (TCheckBox* box : option_boxes) box->SetCheckedWithoutClick(config->opcje[size_t(box->Tag)] != 0);
}

// Stores one option and recognises the rows again. An index out of range or missing settings
// change nothing. The refill passes full as false, unlike that of a new table or template.
void TFormStep2::set_option(int option, bool value) {
  PdfConfig* config = pdf_config();
  if (!config || option < 0 || option >= TEMPLATE_OPTION_COUNT) return;
  config->opcje[size_t(option)] = value ? 1 : 0;
  fill_grid(view_, false, true);
}

void TFormStep2::push_undo(std::unique_ptr<UndoItem> action) {
  // A page without the main window (tested alone) keeps no history.
  if (document_.undo) document_.undo->PushUndo(std::move(action));
}

void TFormStep2::mark_modified() { document_.table_modified = true; }

void TFormStep2::check_mouse_up(TObject* sender) {
  auto* box = dynamic_cast<TCheckBox*>(sender);
  if (!box) return;
  // The box already shows the new state, but the settings still hold the old value: the action is
  // made before set_option overwrites it.
  push_undo(std::make_unique<UndoChangeOption>(*this, *box));
  set_option(int(box->Tag), box->Checked());
}

void TFormStep2::rbtn_mouse_up(TObject*) { apply_template(true); }

// Applies the template of the first ticked radio button. Quick editing is off during the refill
// and then follows CheckQuickEdit again. With no button ticked or no settings no template is
// applied, yet the grid is still refilled.
void TFormStep2::apply_template(bool record_undo) {
  fast_edit_ = false;
  PdfConfig* config = pdf_config();
  Template_List& list = pdf_templates();
  int checked = -1;
  for (int i = 0; i < list.count() && checked < 0; ++i)
    if (i < int(radios_.size()) && radios_[size_t(i)] && radios_[size_t(i)]->Checked()) checked = i;
  if (checked >= 0 && config) {
    if (record_undo) push_undo(std::make_unique<UndoChangeTemplate>(*this, checked, list.at(checked)->name));
    config->apply_template(checked, this);
    // The boxes are read from the settings again, so that they show the options as they stand with
    // the template applied.
    load_options();
  }
  fill_grid(view_, true, true);
  fast_edit_ = CheckQuickEdit->Checked();
}

// --- filling --------------------------------------------------------------------------------
void TFormStep2::show_table(View_Table* table) {
  // The rows of the table shown so far may be gone already: the grid lets go of them
  // before anything repaints.
  view_ = nullptr;
  Grid->set_root(nullptr);
  layout_template_panel();
  // The current template's step-1 button, if its slot is filled, is brought in line with the
  // settings as well.
  if (PdfConfig* config = pdf_config())
    if (PdfTemplate* t = pdf_templates().at(config->current_template))
      if (auto& button = t->controls[TEMPLATE_STEP1_BUTTON]) button->set_checked(true);
  fill_grid(table, true, true);
}

// Recognises the rows of view and shows them. The grid first lets go of the old rows and shrinks
// to one empty row under the headers; only then do the recognition, the columns and the new root
// follow. A caller passing set_root as false must set the root itself, as refill_keep_scroll does.
// A null view leaves an empty grid.
void TFormStep2::fill_grid(View_Table* view, bool full, bool set_root) {
  view_ = view;
  document_.step = Wizard_Step::table;
  if (TMainForm* main = document_.window) main->tab(2)->SetVisible(false);
  // Resetting the grid can select cells, which would hide the banner and reach the editing code
  // while no rows are there. The handler is moved aside and has to be put back on each way out,
  // the early return included.
  auto select = std::move(Grid->OnSelectCell);
  Grid->OnSelectCell = nullptr;
  Grid->DontUpdateView();
  Grid->set_root(nullptr);
  Grid->SetRowCount(FIRST_ROW + 1);
  Grid->SetFixedRows(FIRST_ROW);
  Grid->SetRow(FIRST_ROW);
  // edit_row_ may name a row of the table just taken away, so it is forgotten here and editing_ is
  // told of the refill.
  edit_row_ = nullptr;
  editing_->grid_refilled();
  // The document's own data table has precedence over the source of the view; with neither there
  // is nothing to recognise.
  Data_Table* source = document_.data_table ? document_.data_table.get() : view ? view->source : nullptr;
  if (!view || !source) {
    // Nothing to recognise: the empty grid says "Brak wyników".
    hide_error_banner();
    Grid->OnSelectCell = std::move(select);
    Grid->UpdateView(-1, -1);
    return;
  }
  const PdfConfig* config = pdf_config();
  CheckHideCols->SetCheckedWithoutClick(config ? config->cols_hidden : columns_.cols_hidden);
  recognize_rows(columns_, *view, *source, config, pdf_templates(), column_role_table(), full, fill_progress,
                 fill_progress);
  if (fill_progress) fill_progress();
  // A refill shows rows unmarked.
  for (View_Row* r = view->first_root(); r; r = r->next_row()) r->checked = 0;
  // The widths are set before the rows arrive, since with AutoRowHeight and wrapped text the row
  // heights depend on them.
  show_columns();
  if (set_root) {
    Grid->set_root(view->first_root());
    if (fill_progress) fill_progress();
    if (view->has_errors()) {
      PanelError->Show();
      PanelError->BringToFront();
      // Off and on again starts the 3000 ms afresh when the timer is still running for an earlier
      // fill.
      Timer->SetEnabled(false);
      Timer->SetEnabled(true);
    } else {
      hide_error_banner();
    }
  }
  // A table without rows: "Brak wyników" stands whole in one cell, which the grid clips
  // it to.
  if (!view->first_root()) {
    // grid_set_data asks empty_table_column again while painting. Widening the column that is
    // already the widest keeps the answer the same.
    const int c = empty_table_column();
    const int wanted = Grid->Canvas()->TextWidth("Brak wyników"_cp) + 16;
    if (Grid->ColWidths(c) < wanted) Grid->SetColWidths(c, wanted);
  }
  Grid->OnSelectCell = std::move(select);
  Grid->UpdateView(-1, -1);
}

// Brings the grid's count, widths and stretched column in line with columns_. It suspends the view
// and does not resume it, so a caller has to finish with UpdateView.
void TFormStep2::show_columns() {
  const int n = std::max(columns_.count(), 3);
  Grid->DontUpdateView();
  if (Grid->ColCount() != n) Grid->set_col_count(n);
  Grid->SetFixedCols(1);
  for (int c = 0; c < n; ++c) {
    const Step2_Columns::Column& col = columns_.column(c);
    // A width of -1 marks a hidden column; the letters of row 0 and last_visible_column rely on it
    // by testing for widths above 0.
    Grid->SetColWidths(c, col.hidden ? -1 : col.width);
  }
  const int stretch = columns_.stretch_column();
  Grid->AlignColMinWidth = stretch >= 0 ? columns_.stretch_min_width() : 200;
  Grid->set_align_col_number(stretch, true);
  if (find_page_) find_page_->rebuild_tree();
}

void TFormStep2::set_column_type(int col, int type) {
  columns_.set_column_type(col, type);
  show_columns();
  Grid->UpdateView(-1, -1);
}

// Flips the setting and keeps the copies in the settings and in columns_ equal; where both exist,
// the settings decide the old value. Only unticked columns change, and column 0 is left out. No
// undo action is pushed here: check_hid_cols_click does that.
void TFormStep2::toggle_hidden_columns() {
  PdfConfig* config = pdf_config();
  const bool hidden = !(config ? config->cols_hidden : columns_.cols_hidden);
  if (config) config->cols_hidden = hidden;
  columns_.cols_hidden = hidden;
  CheckHideCols->SetCheckedWithoutClick(hidden);  // the box shows the setting, whoever flipped it
  for (int c = 1; c < columns_.count(); ++c)
    if (!columns_.column(c).checked) columns_.set_column_hidden(c, hidden);
  show_columns();
  Grid->UpdateView(-1, -1);
}

void TFormStep2::check_hid_cols_click(TObject*) {
  if (CheckHideCols->Checked() == columns_.cols_hidden) return;  // set from code
  // Pushed while columns_ still holds the old state, which toggle_hidden_columns then changes.
  push_undo(std::make_unique<UndoHideCol>(*this, *CheckHideCols));
  toggle_hidden_columns();
}

void TFormStep2::check_fast_edit_click(TObject*) {
  fast_edit_ = CheckQuickEdit->Checked();
  editing_->fast_edit_changed();
}

Tfrm_text& TFormStep2::text_dialog() {
  // Made on first use and then kept, so later calls get the same dialog.
  if (!text_dialog_) text_dialog_ = std::make_unique<Tfrm_text>(nullptr, *this);
  return *text_dialog_;
}

void TFormStep2::show_text_dialog() {
  // An editor left open in a cell would stay there under the modal dialog.
  close_cell_editor();
  text_dialog().ShowModal();
}

void TFormStep2::close_cell_editor() {
  if (editing_) editing_->close_cell_editor();
}

bool TFormStep2::open_edit_changes() const { return editing_ && editing_->open_edit_changes(); }

void TFormStep2::open_edit_changed() {
  if (document_.window) document_.window->refresh_ribbon();
}

// --- filter ---------------------------------------------------------------------------------
bool TFormStep2::row_shown(const View_Row& row) const {
  auto ticked = [this](Step2_Filter f) { return filter_boxes[size_t(f)]->Checked(); };
  // Comes before the test of the kind: a doubtful position is shown with "Błędy" ticked even if
  // "Pozycje" is not. With "Błędy" unticked it is judged by its kind like the rest.
  if (is_doubtful(row) && ticked(FILTER_ERRORS)) return true;
  const int k = row_type_index_of(kind_code(row));
  if (k == ROW_NONE) return ticked(FILTER_EMPTY);
  if (row_type_is_division(k)) return ticked(FILTER_CHAPTERS);
  if (row_type_is_position(k)) return ticked(FILTER_POSITIONS);
  if (row_type_is_resource(k)) return ticked(FILTER_RESOURCES);
  // Whatever is neither without a type nor a division, position or resource ends up here, so each
  // row belongs to exactly one of these five boxes.
  return ticked(FILTER_OTHER);
}

// Marks are cleared first, so that no row hidden by the filter stays checked, and the editor is
// closed because its row may disappear. filter_active becomes true as soon as one box is unticked.
void TFormStep2::apply_filter() {
  if (view_)
    for (View_Row* r = view_->first_root(); r; r = r->next_row()) r->checked = 0;
  close_cell_editor();
  filter_active = !std::all_of(filter_boxes.begin(), filter_boxes.end(), [](TCheckBox* b) { return b->Checked(); });
  Grid->force_redraw(true);
}

void TFormStep2::btn_set_filter_click(TObject* sender) {
  // Built before the filter clears the row marks, which its undo puts back.
  if (auto* box = dynamic_cast<TCheckBox*>(sender)) push_undo(std::make_unique<Pdf_Undo_Filter>(*this, *box));
  apply_filter();
}

// The ribbon button has two uses: with no filter active it opens its drop-down, otherwise it ticks
// all the boxes, shows the rows again and restores its own picture and caption.
void TFormStep2::btn_filtr_click(TObject*) {
  if (!filter_active) {
    if (document_.window) document_.window->item_as<TdxBarButton>(ribbon_item::ButtonFilter)->DropDown();
    return;
  }
  for (TCheckBox* box : filter_boxes) box->SetCheckedWithoutClick(true);  // one refilter for the six
  apply_filter();
  if (TMainForm* main = document_.window) {
    TdxBarItem* button = main->item(ribbon_item::ButtonFilter);
    button->SetLargeImageIndex(IMAGE_FILTER_LARGE);
    button->SetCaption("Filtr");
  }
}

void TFormStep2::post_filter_changed() {
  // Posted and not called directly, so the window deals with it after the current event has ended.
  if (document_.window) PostMessage(document_.window, WM_FILTER_CHANGED, 0, 0);
}

// --- error banner ---------------------------------------------------------------------------
void TFormStep2::hide_error_banner() {
  PanelError->Hide();
  Timer->SetEnabled(false);
}

void TFormStep2::TimerExecute(TObject*) { hide_error_banner(); }

void TFormStep2::GridSelectCell(TObject*, int col, int row, bool& can_select) {
  // Selecting a cell dismisses the banner before its timer does. fill_grid disconnects this
  // handler while it resets the grid.
  hide_error_banner();
  if (editing_) editing_->GridSelectCell(col, row, can_select);
}

// The column check boxes of row 0 answer the press and release inside them
// (Step2_Commands), not a click anywhere in the cell; a letter picks its column, a
// type caption opens the column-type combo (Step2_Editing).
void TFormStep2::grid_click_head(TObject*, int col, int row) {
  if (editing_) editing_->grid_click_head(col, row);
}

// --- row kinds from the ribbon -------------------------------------------------------------
void TFormStep2::ButtonTypeClick(TObject* sender) {
  auto* button = dynamic_cast<TdxBarItem*>(sender);
  if (!button) return;
  // The sender's Tag carries the kind. A kind picked from the drop-down is then copied with its
  // picture and caption to the main button, whose next click repeats it; a click on the main
  // button itself has nothing to copy.
  set_row_kind(int(button->Tag));
  TMainForm* main = document_.window;
  if (!main || button == main->item(ribbon_item::ButtonType)) return;
  TdxBarItem* repeat = main->item(ribbon_item::ButtonType);
  repeat->SetLargeImageIndex(button->LargeImageIndex());
  repeat->Tag = button->Tag;
  repeat->SetCaption(button->Caption());
  show_type_tip_picture();
}

// The tip of "Ustaw typ" shows what the button shows: the list of kinds, or the kind it
// repeats.
void TFormStep2::show_type_tip_picture() {
  TMainForm* main = document_.window;
  TdxBarItem* button = main ? main->item(ribbon_item::ButtonType) : nullptr;
  if (!button || !button->ScreenTip || !main->ImagesLarge) return;
  const QImage* picture = main->ImagesLarge->image(button->LargeImageIndex());
  // An index without a picture yields null, and the tip then gets an empty image in place of an
  // outdated one.
  button->ScreenTip->HeaderGlyph = picture ? picture->scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                           : QImage();
}

// Writes the kind's code into the type column of the checked rows or, if none is checked, of the
// current row. The loop goes over the grid's rows, so rows hidden by the filter are not changed.
void TFormStep2::set_row_kind(int kind) {
  const int data_column = column_role_table()[COL_TYP];
  // Leaves before mark_modified: without a table, a root or a data column for the type, the table
  // does not count as changed.
  if (!view_ || !Grid->root() || data_column < 0) return;
  mark_modified();
  const std::string code = row_type_code(kind);
  const int position = view_->find_column(data_column);
  // The checked rows change as one action, each part built before its row's change.
  auto multi = std::make_unique<UndoMultiText>(*this, code);
  bool any_checked = false;
  for (int g = FIRST_ROW; g < Grid->RowCount(); ++g) {
    View_Row* r = row_at(g);
    if (!r || !r->checked) continue;
    any_checked = true;
    write_cell_text(*multi, *r, position, code);
  }
  // Only a filled group is pushed; with no row checked, multi is dropped and no empty step enters
  // the history.
  if (any_checked) {
    push_group(std::move(multi));
  } else if (View_Row* r = row_at(Grid->Row())) {
    write_cell_text(*r, position, code);
  }
  Grid->Invalidate();
}

// --- what the undo actions reach ------------------------------------------------------------
// A text given back may have more or fewer lines than the one it replaces: the rows are
// measured again before they repaint, or the text is cut and the rows below misplaced.
void TFormStep2::repaint_grid() {
  Grid->check_visible_rows_height();
  Grid->Invalidate();
}

void TFormStep2::rows_changed() {
  if (!view_) return;
  // The scroll position is read first and put back once the root is set. If rows or columns have
  // gone, a position past the end is dropped, and std::max keeps it out of the fixed rows and
  // columns.
  const int top = Grid->TopRow(), left = Grid->LeftCol();
  Grid->set_root(view_->first_root());
  if (top < Grid->RowCount()) Grid->SetTopRow(std::max(top, FIRST_ROW));
  if (left < Grid->ColCount()) Grid->SetLeftCol(std::max(left, Grid->FixedCols()));
}

void TFormStep2::columns_changed() {
  show_columns();
  Grid->UpdateView(-1, -1);
}

void TFormStep2::fill_grid(bool full) {
  if (view_) fill_grid(view_, full, true);
}

void TFormStep2::refill_keep_scroll() {
  if (!view_) return;
  const int top = Grid->TopRow(), left = Grid->LeftCol();
  // With set_root as false fill_grid does not set the root and skips the showing of the banner
  // too. The root is set here instead, before the scroll position is put back.
  fill_grid(view_, false, false);
  Grid->set_root(view_->first_root());
  if (top < Grid->RowCount()) Grid->SetTopRow(std::max(top, FIRST_ROW));
  if (left < Grid->ColCount()) Grid->SetLeftCol(std::max(left, Grid->FixedCols()));
}

// Recognises the columns alone, without recognize_rows, then sets the same root again so that the
// grid shows the rows under the new columns. It does nothing without settings, from which the
// recognition context is made.
void TFormStep2::recognize_columns() {
  PdfConfig* config = pdf_config();
  if (!view_ || !config) return;
  columns_.recognize_columns(config->recognition_context(pdf_templates(), column_role_table()));
  show_columns();
  Grid->set_root(view_->first_root());
  Grid->UpdateView(-1, -1);
}

int TFormStep2::template_index() const {
  PdfConfig* config = pdf_config();
  return config ? config->current_template : 0;
}

// Applies a template chosen by code: the button is ticked without a click and false is passed on,
// so no new undo action is pushed. An index without a button is ignored.
void TFormStep2::apply_template(int index) {
  if (index < 0 || index >= int(radios_.size()) || !radios_[size_t(index)]) return;
  radios_[size_t(index)]->SetCheckedWithoutClick(true);
  apply_template(false);
}

Template_Options& TFormStep2::option_bytes() {
  static Template_Options none{};  // no settings: nothing reads them
  PdfConfig* config = pdf_config();
  return config ? config->opcje : none;
}

// Column 0 holds the row numbers and has no box. While unticked columns are being hidden,
// unticking makes a column vanish at once, and ticking brings it back.
void TFormStep2::toggle_column_check(int col) {
  if (col < 1 || col >= columns_.count()) return;
  const bool checked = !columns_.column(col).checked;
  columns_.set_column_checked(col, checked);
  if (columns_.cols_hidden) columns_.set_column_hidden(col, !checked);
  show_columns();
  Grid->UpdateView(-1, -1);
}

void TFormStep2::filter_changed() { post_filter_changed(); }

void TFormStep2::insert_column(int position) { commands_->insert_column(position); }
void TFormStep2::delete_column(int position) { commands_->delete_column(position); }

// --- cells ----------------------------------------------------------------------------------
View_Row* TFormStep2::row_at(int grid_row) const {
  // Header rows give null, so callers test the result and need not know where the rows start.
  return grid_row >= FIRST_ROW ? static_cast<View_Row*>(Grid->get_node(grid_row)) : nullptr;
}

// The grid column of the type, or -1; if several carry COL_TYP, the leftmost wins. Subtracting
// STEP2_FIRST_DATA_COLUMN from a grid column gives the position that View_Row::get_text expects.
int TFormStep2::typ_column() const {
  for (int c = STEP2_FIRST_DATA_COLUMN; c < columns_.count(); ++c)
    if (columns_.column_type(c) == COL_TYP) return c;
  return -1;
}

// The column typed COL_TYP on the page decides. Failing that, the view's ROLE_TYP column is read,
// by data column and not by grid position. Without either the code is empty.
std::string TFormStep2::kind_code(const View_Row& row) const {
  const int c = typ_column();
  if (c >= 0) return row.get_text(c - STEP2_FIRST_DATA_COLUMN);
  const int d = view_ ? view_->role(ROLE_TYP) : -1;
  return d >= 0 ? row.get_cell_text(d) : std::string();
}

// Starts from the last visible column, which wins a tie because only a strictly wider one replaces
// it: data columns of 80, 120 and 120 give the third. The final std::max keeps the text out of the
// leading columns when no data column is visible.
int TFormStep2::empty_table_column() const {
  int widest = last_visible_column();
  for (int c = STEP2_FIRST_DATA_COLUMN; c < Grid->ColCount(); ++c)
    if (Grid->ColWidths(c) > Grid->ColWidths(widest)) widest = c;
  return std::max(widest, int(STEP2_FIRST_DATA_COLUMN));
}

int TFormStep2::last_visible_column() const {
  for (int c = Grid->ColCount() - 1; c >= 0; --c)
    if (Grid->ColWidths(c) > 0) return c;
  return 0;
}

TFormStep2::Cell_Look TFormStep2::cell_look(int col, int row) {
  Cell_Look look;
  look.rect = Grid->CellRect(col, row);
  // Asks the painting callback without painting, so the look matches the grid's. edited is false,
  // or the call would be taken for the start of an edit.
  grid_set_data(col, row, look.rect, look.cell_state, look.cell_type, look.text, look.text_format, false,
                Grid->get_node(row));
  return look;
}

// Answers for one cell, the special cases first: the number column, the two header rows, then the
// row of an empty table, which has no item. Only what remains is read from a View_Row.
void TFormStep2::grid_set_data(int col, int row, TRect& /*rect*/, long& cell_state, long& cell_type, std::string& text,
                               long& text_format, bool edited, void* item) {
  text_format = DT_WORDBREAK;
  if (col == 0) {
    // Numbers start at 1 below the two header rows: grid row 2 shows 1.
    text = row >= FIRST_ROW ? std::to_string(row - 1) : std::string();
    text_format = DT_RIGHT;
    cell_type = gct_header;
    cell_state = 0;
    return;
  }
  if (row == 0) {
    char letter = 'A';
    // Letters count visible columns only: with column 2 hidden, columns 1 and 3 are A and B.
    for (int c = 1; c < col; ++c)
      if (Grid->ColWidths(c) > 0) ++letter;
    text = std::string(1, letter);
    text_format = DT_CENTER | DT_VCENTER;
    cell_type = gct_header;
    cell_state = col == hot_column_ ? long(cs_focused) : 0L;
    return;
  }
  if (row == 1) {
    if (col == 1) {
      text = "Info";
    } else {
      const int type = columns_.column_type(col);
      text = type >= 0 ? col_type_caption(type) : "   ";
    }
    text_format = DT_CENTER | DT_WORDBREAK;
    cell_type = gct_element_name;
    cell_state &= ~cs_disabled;
    return;
  }
  auto* view_row = static_cast<View_Row*>(static_cast<Smp_Node*>(item));
  if (!view_row) {
    if (col < STEP2_FIRST_DATA_COLUMN) return;
    // An empty table: the line stands in one cell; the others of the row stay blank.
    if (col == empty_table_column()) text = "Brak wyników"_cp;
    text_format = DT_CENTER;
    cell_state = (cell_state | cs_disabled) & ~(cs_selected | cs_focused);
    return;
  }
  const bool typ = col == typ_column();
  if (col == 1) {
    view_row->attribute_text(text);
  } else {
    text = view_row->get_text(col - STEP2_FIRST_DATA_COLUMN);
  }
  if (typ) {
    text_format = DT_RIGHT;
    cell_state |= cs_bold;
  }
  cell_state &= ~cs_disabled;
  // Here the grid is opening an editor on the cell. The row is remembered and editing_ told, and
  // the table counts as modified from this moment, not only once the text changes.
  if (edited && col >= STEP2_FIRST_DATA_COLUMN) {
    edit_row_ = view_row;
    editing_->edit_started(view_row, col);
    mark_modified();
  }
}

// A TColor holds red in its lowest byte, so 0x0000FF is red and 0xFFDFBF a light blue for lines
// without a row. With only_frame_error the row keeps the colour of its kind, which differs between
// odd and even lines.
TColor TFormStep2::row_color(int row) const {
  const View_Row* r = row_at(row);
  if (!r) return TColor(0xFFDFBF);
  PdfConfig* config = pdf_config();
  const bool frame_only = config && config->only_frame_error;
  if (is_doubtful(*r) && !frame_only && filter_boxes[FILTER_ERRORS]->Checked()) return TColor(0x0000FF);
  return TColor(int(row_kind_colour(kind_code(*r), row % 2 == 1)));
}

// The counterpart of the red background in row_color: the conditions are the same but for
// only_frame_error, so a doubtful row gets one of the two marks, or neither when "Błędy" is
// unticked.
bool TFormStep2::frame_errors(const View_Row& row) const {
  PdfConfig* config = pdf_config();
  return config && config->only_frame_error && is_doubtful(row) && filter_boxes[FILTER_ERRORS]->Checked();
}

// Adds what lies on top of the grid's own painting: check boxes in row 0, arrows in row 1 and in
// the type column, then the error frame. editing_ draws last, so its marks cover the frame.
void TFormStep2::grid_cell_finish(TCanvas* canvas, int col, int row, TRect& rect) {
  if (row == 0 && col >= 1) {
    Icons->Draw(canvas, rect.left, rect.top,
                columns_.column(col).checked ? STEP2_ICON_CHECKED : STEP2_ICON_UNCHECKED);
    return;
  }
  const int typ = typ_column();
  if (row == 1 && col >= STEP2_FIRST_DATA_COLUMN) {
    Icons->Draw(canvas, (rect.left + rect.right - Icons->Width()) / 2, rect.bottom - Icons->Height() * 2 / 3,
                STEP2_ICON_DROP_DOWN);
    return;
  }
  const View_Row* r = row_at(row);
  if (!r) return;
  if (col == typ && typ >= 0) Icons->Draw(canvas, rect.right - Icons->Width(), rect.top, STEP2_ICON_DROP_DOWN);
  if (frame_errors(*r)) draw_row_frame(canvas, col, rect);
  if (editing_) editing_->cell_finish(*canvas, col, row, rect);
}

void TFormStep2::draw_row_frame(TCanvas* canvas, int col, const TRect& rect) {
  // Square ends close the corners where the lines of neighbouring cells meet.
  canvas->Pen.Color = clRed;
  canvas->Pen.Width = 3;
  canvas->Pen.EndCap = TPenEndCap::pecSquare;
  canvas->Pen.Style = TPenStyle::psSolid;
  // The pen is 3 wide, so its centre is set in from the edges to keep the line inside the cell.
  // Each cell draws its top and bottom; column 0 adds the left side and the last visible column
  // the right one, which together frame the whole row.
  const int left = rect.left + 1, top = rect.top + 1, right = rect.right - 2, bottom = rect.bottom - 2;
  canvas->MoveTo(rect.left, top);
  canvas->LineTo(rect.right, top);
  canvas->MoveTo(rect.left, bottom);
  canvas->LineTo(rect.right, bottom);
  if (col == 0) {
    canvas->MoveTo(left, top);
    canvas->LineTo(left, bottom);
  }
  if (col == last_visible_column()) {
    canvas->MoveTo(right, top);
    canvas->LineTo(right, bottom);
  }
  // Cap and width are put back, because the same canvas goes on to the editing code's cell_finish.
  canvas->Pen.EndCap = TPenEndCap::pecFlat;
  canvas->Pen.Width = 1;
}

// --- the find page under the grid --------------------------------------------------------------
void TFormStep2::dock_bottom_panel(int wanted_height) {
  // The wish is kept apart from the height actually given, so that Resize can return to it when
  // the window grows again.
  bottom_wanted_height_ = wanted_height;
  fit_bottom_panel();
}

void TFormStep2::fit_bottom_panel() {
  // Nothing is docked yet, or a resize arrives while the page is still being made.
  if (bottom_wanted_height_ <= 0 || !PanelBottom) return;
  // The two header rows, three table rows, the frame and a horizontal scroll bar.
  const int grid_room =
      Grid->RowHeights(0) + Grid->RowHeights(1) + 3 * Grid->DefaultRowHeight() + 4 * Grid->GridLineWidth() + 20;
  constexpr int FIND_PAGE_MIN_HEIGHT = 130;  // its tabs, the find field and its buttons
  const int room = ClientHeight() - grid_room;
  // With 183 wanted, a room of 300 gives 183, 150 gives 150 and 90 gives 130. The inner std::min
  // keeps the lower bound from passing the upper one when less than 130 is wanted, which
  // std::clamp does not allow.
  const int height = std::clamp(room, std::min(FIND_PAGE_MIN_HEIGHT, bottom_wanted_height_), bottom_wanted_height_);
  if (PanelBottom->Height() != height) PanelBottom->SetHeight(height);
}

void TFormStep2::Resize() {
  TTabForm::Resize();
  fit_bottom_panel();
}

// --- shown and hidden -----------------------------------------------------------------------
void TFormStep2::DoShow() {
  TTabForm::DoShow();
  if (Application) {
    Application->OnMessage = [this](TMessage& m, bool& handled) { app_message(m, handled); };
    hook_installed_ = true;
  }
  // Set before the ribbon is refreshed, so that the refresh already finds the table shown.
  document_.table_shown = true;
  if (document_.window) document_.window->refresh_ribbon();
  show_type_tip_picture();
}

void TFormStep2::DoHide() {
  TTabForm::DoHide();
  if (Application && hook_installed_) Application->OnMessage = nullptr;
  hook_installed_ = false;
  // With the hook gone mouse moves are no longer followed, so the control last under the cursor is
  // forgotten and its notification withdrawn.
  set_mouse_control(nullptr);
  document_.table_shown = false;
  if (document_.window) document_.window->refresh_ribbon();
}

void TFormStep2::WndProc(TMessage& m) {
  if (m.Msg == WM_OPEN_FAST_EDITOR) {
    if (editing_) editing_->open_fast_editor_on_current();
    return;
  }
  TTabForm::WndProc(m);
}

// Sees the application's messages while the page is shown. Ctrl+R toggles the find page and is
// marked handled; mouse moves are only watched, to find which control the cursor has left.
void TFormStep2::app_message(TMessage& m, bool& handled) {
  if (m.Msg == WM_KEYDOWN && m.WParam == 'R' && (TShiftState(m.LParam) & ssCtrl)) {
    find_page_->show_page(true, !find_page_->page_shown());
    handled = true;
    return;
  }
  if (m.Msg != WM_MOUSEMOVE || !Mouse) return;
  const TPoint at = Mouse->CursorPos();
  TControl* under = FindDragTarget(at, true);
  // The leave message goes out before set_mouse_control replaces the pointer to the old control.
  if (under != mouse_control_ && mouse_control_) mouse_control_->Perform(CM_MOUSELEAVE);
  set_mouse_control(under);
  mouse_pos_ = at;
}

// Moves the free notification along with the pointer, so that a tracked control which is destroyed
// reports to Notification.
void TFormStep2::set_mouse_control(TControl* control) {
  if (control == mouse_control_) return;
  if (mouse_control_) mouse_control_->RemoveFreeNotification(this);
  mouse_control_ = control;
  if (control) control->FreeNotification(this);
}

// mouse_control_ and info_control_ point at controls this page may outlive; clearing them on
// removal keeps later mouse moves from reaching a destroyed one.
void TFormStep2::Notification(TComponent* component, TOperation operation) {
  TTabForm::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == mouse_control_) mouse_control_ = nullptr;
  if (component == info_control_) info_control_ = nullptr;
}
