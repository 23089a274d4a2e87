/*
 * Lets the user choose, order and lock the columns of a grid. Cols_Dialog_Model turns the grid
 * into a list of rows and two check boxes and carries changes back; Tdlg_cols shows that list and
 * passes clicks to the model, then copies the model's answer to the screen. Ticks, moves, defaults
 * and the lock reach the grid at once, while the add-up choice waits for close, which also writes
 * the columns to the ini. A row's state number doubles as the index of its check picture, so the
 * two orders must stay alike.
 */
#include "cmpt/kv_cols_dialog.h"

#include <utility>

#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_listview.h"

#include "cmpt/kv_column_grid.h"
#include "kv/kvtxlib/kv_locale.h"

using namespace vcl;

void Cols_Dialog_Model::load() {
  items_.clear();
  const INIT_GRID& init = grid_->init_data();
  for (int p = 0; p < grid_->ColCount(); ++p) {
    const int id = grid_->get_col_id(p);
    // A position whose id has no entry in Columns gets no row, so row numbers and grid positions
    // can differ; item.position keeps the link.
    if (id < 0 || id >= int(grid_->Columns.size())) continue;
    const KV_column& c = grid_->Columns[size_t(id)];
    // Columns that are not Visible are left out altogether, while hidden ones are listed unticked.
    if (!c.Visible) continue;
    Cols_Dialog_Item item;
    item.name = c.Caption;
    for (char& ch : item.name)
      if (ch == '\n' || ch == '\r') ch = ' ';
    if (p == 0 && item.name.empty()) item.name = loc_text("grid.selection");
    item.position = p;
    item.state = grid_->getColHidden(id) ? 0 : 1;
    // Adding 2 marks a row the user cannot toggle and keeps its tick: a shown one becomes 3, a
    // hidden one 2.
    if (id == init.align_col_id || id == 0 || c.Disabled || c.Align) item.state += 2;
    items_.push_back(item);
  }
  const int align = init.align_col_id;
  const std::string align_caption =
      align >= 0 && align < int(grid_->Columns.size()) ? grid_->Columns[size_t(align)].Caption : std::string();
  add_up_box.enabled = align != -1;
  add_up_box.checked = grid_->getAlignColId() != -1;
  add_up_box.caption = align < 0 ? loc_text("grid.calc_columns") : loc_text("grid.calc_column") + " " + align_caption;
  lock_box.enabled = align >= 0;
  lock_box.checked = grid_->getAlignColFixed();
  lock_box.caption = align < 0 ? loc_text("grid.lock_columns") : loc_text("grid.lock_column") + " " + align_caption;
}

void Cols_Dialog_Model::toggle(int i) {
  if (i < 0 || i >= int(items_.size()) || items_[size_t(i)].state >= 2) return;
  Cols_Dialog_Item& item = items_[size_t(i)];
  item.state = 1 - item.state;
  // Looked up by position each time, since moves put other columns there.
  const int id = grid_->get_col_id(item.position);
  if (grid_->getColHidden(id) != (item.state == 0)) grid_->setColHidden(id, item.state == 0);
}

bool Cols_Dialog_Model::move_up(int i) {
  // Rows 0 and 1 are refused, so nothing moved up lands in row 0.
  if (i <= 1 || i >= int(items_.size())) return false;
  grid_->exchange_cols(items_[size_t(i)].position, items_[size_t(i - 1)].position, true);
  // Name and state travel with the column, but position stays with the row: rows at positions 2
  // and 5 still stand at 2 and 5 after the exchange.
  std::swap(items_[size_t(i)].name, items_[size_t(i - 1)].name);
  std::swap(items_[size_t(i)].state, items_[size_t(i - 1)].state);
  lock_box.checked = grid_->getAlignColFixed();
  return true;
}

bool Cols_Dialog_Model::move_down(int i) {
  // The last row has nothing below to change places with: of 5 rows, row 4 is refused.
  if (i < 0 || i + 1 >= int(items_.size())) return false;
  grid_->exchange_cols(items_[size_t(i)].position, items_[size_t(i + 1)].position, true);
  std::swap(items_[size_t(i)].name, items_[size_t(i + 1)].name);
  std::swap(items_[size_t(i)].state, items_[size_t(i + 1)].state);
  lock_box.checked = grid_->getAlignColFixed();
  return true;
}

void Cols_Dialog_Model::set_defaults() {
  grid_->set_to_default();
  // The reset can change order and visibility, so the rows are rebuilt; the form has to refill its
  // list afterwards.
  load();
}

void Cols_Dialog_Model::set_lock(bool checked) {
  grid_->setAlignColFixed(checked);
  // The grid has the last word: the box takes what it reports, not what was asked.
  lock_box.checked = grid_->getAlignColFixed();
}

// Expects the checked fields to hold the user's final choice; apply_and_close sees to that. A
// disabled box leaves its setting alone.
void Cols_Dialog_Model::close() {
  const INIT_GRID& init = grid_->init_data();
  if (add_up_box.enabled) {
    if (add_up_box.checked) {
      grid_->setAlignColId(init.align_col_id);
      // Switching adding up on also gives the column the Width from Columns again.
      if (init.align_col_id >= 0 && init.align_col_id < int(grid_->Columns.size()))
        grid_->set_width(init.align_col_id, grid_->Columns[size_t(init.align_col_id)].Width);
    } else {
      grid_->setAlignColId(-1);
    }
  }
  if (lock_box.enabled) grid_->setAlignColFixed(lock_box.checked);
  // Last, so that the settings made above are written too.
  grid_->WriteColumnsToIni();
}

// --- the form ---------------------------------------------------------------------------
namespace {

constexpr TColor grey_text = 0x808080;

// Four 13 x 13 check pictures: unchecked, checked, then both greyed.
void add_check_pictures(TImageList* list) {
  TBitmap strip;
  strip.SetSize(4 * 13, 13);
  TCanvas* c = strip.Canvas();
  for (int i = 0; i < 4; ++i) {
    // Must match the state numbers from load: 3, say, is odd and at least 2, so a greyed tick.
    const bool checked = i % 2 == 1, greyed = i >= 2;
    const int x = i * 13;
    c->Brush.Color = greyed ? TColor(0x808080) : TColor(0x404040);
    c->FillRect(Rect(x, 0, x + 13, 13));
    c->Brush.Color = greyed ? TColor(0xE0E0E0) : clWhite;
    c->FillRect(Rect(x + 1, 1, x + 12, 12));
    if (!checked) continue;
    c->Pen.Color = greyed ? TColor(0x808080) : TColor(0x000000);
    c->Pen.Width = 2;
    c->MoveTo(x + 3, 6);
    c->LineTo(x + 5, 9);
    c->LineTo(x + 10, 3);
  }
  list->Add(strip);
}

// Three 16 x 16 glyphs on a transparent key: defaults (three columns), up, down.
void add_button_pictures(TImageList* list) {
  TBitmap strip;
  strip.SetSize(3 * 16, 16);
  TCanvas* c = strip.Canvas();
  c->Brush.Color = clFuchsia;
  c->FillRect(Rect(0, 0, 48, 16));
  c->Brush.Color = TColor(0x804000);
  c->Pen.Color = TColor(0x804000);
  for (int k = 0; k < 3; ++k) c->FillRect(Rect(2 + k * 4, 3, 5 + k * 4, 13));
  c->Polygon({{16 + 3, 11}, {16 + 8, 4}, {16 + 13, 11}});
  c->Polygon({{32 + 3, 5}, {32 + 8, 12}, {32 + 13, 5}});
  // Pixels in clFuchsia become transparent; the indices 0, 1 and 2 are the ones passed to glyph in
  // the form.
  list->AddMasked(strip, clFuchsia);
}

}  // namespace

Cols_Glyph_Button::Cols_Glyph_Button(TComponent* owner, TImageList* images, int image_index)
    : TCustomControl(owner), images_(images), image_index_(image_index) {
  SetBounds(0, 0, 28, 28);
  click_on_mouse_up_ = true;
}

void Cols_Glyph_Button::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush.Color = EffectiveColor();
  c->FillRect(r);
  // Light and shadow edges change places while pressed, and the picture moves by one pixel, so the
  // button looks pushed in.
  c->Brush.Color = pressed_ ? clBtnShadow : clBtnHighlight;
  c->FillRect(Rect(0, 0, r.right, 1));
  c->FillRect(Rect(0, 0, 1, r.bottom));
  c->Brush.Color = pressed_ ? clBtnHighlight : clBtnShadow;
  c->FillRect(Rect(0, r.bottom - 1, r.right, r.bottom));
  c->FillRect(Rect(r.right - 1, 0, r.right, r.bottom));
  if (!images_) return;
  const int shift = pressed_ ? 1 : 0;
  images_->Draw(c, (r.Width() - images_->Width()) / 2 + shift, (r.Height() - images_->Height()) / 2 + shift,
                image_index_, Enabled());
}

void Cols_Glyph_Button::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) {
    pressed_ = true;
    Invalidate();
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void Cols_Glyph_Button::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  pressed_ = false;
  Invalidate();
  TCustomControl::MouseUp(button, shift, x, y);
}

Tdlg_cols::Tdlg_cols(TComponent* owner, KV_column_grid* grid) : TSizeForm(owner), model_(grid) {
  SetCaption(loc_text("grid.choose_columns"));
  SetBorderIcons(biSystemMenu);
  SetPosition(TPosition::poMainFormCenter);
  Font()->Name = "Tahoma";
  Font()->SetHeight(-11);
  SetClientWidth(352);
  SetClientHeight(332);
  set_min_size(240, 212);
  SetColor(grid->Colors.GradientLo());

  images_checks = new TImageList(this, 13, 13);
  add_check_pictures(images_checks);
  images_cols = new TImageList(this, 16, 16);
  add_button_pictures(images_cols);

  pnl_bottom = new TPanel(this);
  pnl_bottom->SetParent(this);
  pnl_bottom->SetAlign(TAlign::alBottom);
  pnl_bottom->SetHeight(38);
  pnl_bottom->SetBevelOuter(TBevelCut::bvNone);
  pnl_bottom->SetParentColor(true);
  btn_ok = new TButton(this);
  btn_ok->SetParent(pnl_bottom);
  btn_ok->SetCaption(loc_text("common.close"));
  btn_ok->Default = true;
  btn_ok->ModalResult = mrOk;
  btn_ok->SetBounds(352 - 88, 6, 80, 25);

  pnl_top = new TPanel(this);
  pnl_top->SetParent(this);
  pnl_top->SetAlign(TAlign::alRight);
  pnl_top->SetWidth(32);
  pnl_top->SetBevelOuter(TBevelCut::bvNone);
  pnl_top->SetParentColor(true);
  auto glyph = [this](int image, const char* hint_key, int top) {
    auto* b = new Cols_Glyph_Button(this, images_cols, image);
    b->SetParent(pnl_top);
    b->SetBounds(2, top, 28, 28);
    b->SetHint(loc_text(hint_key));
    b->SetShowHint(true);
    return b;
  };
  btn_move_up = glyph(1, "grid.move_up", 2);
  btn_move_down = glyph(2, "grid.move_down", 32);
  btn_default = glyph(0, "grid.get_defaults", 62);
  btn_move_up->OnClick = [this](TObject*) { move_selected(true); };
  btn_move_down->OnClick = [this](TObject*) { move_selected(false); };
  btn_default->OnClick = [this](TObject*) {
    model_.set_defaults();
    load_cols_to_list();
  };

  pnl_check = new TPanel(this);
  pnl_check->SetParent(this);
  pnl_check->SetAlign(TAlign::alBottom);
  pnl_check->SetHeight(45);
  pnl_check->SetBevelOuter(TBevelCut::bvNone);
  pnl_check->SetParentColor(true);
  // Has no click handler, unlike check_fixed: its tick is first read in apply_and_close.
  btn_dolicz = new TCheckBox(this);
  btn_dolicz->SetParent(pnl_check);
  btn_dolicz->SetBounds(8, 4, 300, 17);
  check_fixed = new TCheckBox(this);
  check_fixed->SetParent(pnl_check);
  check_fixed->SetBounds(8, 24, 300, 17);
  check_fixed->OnClick = [this](TObject*) {
    // SetChecked from code can raise OnClick as well; without this test, filling the form would
    // write to the grid.
    if (loading_) return;
    model_.set_lock(check_fixed->Checked());
    show_lock_box();
  };

  list = new TListView(this);
  list->SetParent(this);
  list->SetAlign(TAlign::alClient);
  list->ReadOnly = true;
  list->RowSelect = true;
  list->ColumnClick = false;
  list->HideSelection = false;
  list->StateImages = images_checks;
  list->SetColor(clWindow);
  // This column holds the check picture alone; the name goes into the first sub-item, under the
  // second column.
  TListColumn* state_col = list->AddColumn();
  state_col->Width = 25;
  TListColumn* name_col = list->AddColumn();
  name_col->Caption = loc_text("common.name");
  name_col->AutoSize = true;
  list->OnCustomDrawItem = [this](TObject*, TListItem* item, TCustomDrawState, bool&) {
    const int i = list->IndexOf(item);
    if (i >= 0 && i < int(model_.items().size()) && model_.items()[size_t(i)].state >= 2)
      list->Canvas()->Font.Color = grey_text;
  };
  list->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) { list_mouse_down(b, x, y); };
  list->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int x, int y) { list_mouse_up(b, x, y); };

  load_cols_to_list();
  SetActiveControl(list);
}

Tdlg_cols::~Tdlg_cols() = default;

void Tdlg_cols::load_cols_to_list() {
  loading_ = true;
  // ClearItems drops the selection, so the index is kept and set again if the new list reaches
  // that far.
  const int selected = list->ItemIndex();
  list->ClearItems();
  for (const Cols_Dialog_Item& it : model_.items()) {
    TListItem* item = list->AddItem();
    item->SubItems.push_back(it.name);
    item->StateIndex = it.state;
  }
  if (selected >= 0 && selected < list->ItemCount()) list->SetItemIndex(selected);
  btn_dolicz->SetCaption(model_.add_up_box.caption);
  btn_dolicz->SetEnabled(model_.add_up_box.enabled);
  btn_dolicz->SetChecked(model_.add_up_box.checked);
  check_fixed->SetCaption(model_.lock_box.caption);
  check_fixed->SetEnabled(model_.lock_box.enabled);
  check_fixed->SetChecked(model_.lock_box.checked);
  // The items were recreated, so a pointer from an earlier press would dangle.
  pressed_item_ = nullptr;
  loading_ = false;
}

void Tdlg_cols::show_lock_box() {
  loading_ = true;
  check_fixed->SetChecked(model_.lock_box.checked);
  loading_ = false;
}

void Tdlg_cols::list_mouse_down(TMouseButton button, int x, int y) {
  if (button != TMouseButton::mbLeft) return;
  // A press beside the check picture stores null, and the release then does nothing.
  pressed_item_ = list->GetHitTestInfoAt(x, y).Contains(htOnStateIcon) ? list->GetItemAt(x, y) : nullptr;
}

void Tdlg_cols::list_mouse_up(TMouseButton button, int x, int y) {
  if (button != TMouseButton::mbLeft || !pressed_item_) return;
  TListItem* item = list->GetHitTestInfoAt(x, y).Contains(htOnStateIcon) ? list->GetItemAt(x, y) : nullptr;
  // The tick changes only when press and release hit the picture of the same row; sliding off
  // cancels it.
  const bool same = item == pressed_item_;
  pressed_item_ = nullptr;
  if (!same) return;
  const int i = list->IndexOf(item);
  model_.toggle(i);
  // Taken from the model, as toggle leaves rows of state 2 or 3 unchanged.
  item->StateIndex = model_.items()[size_t(i)].state;
  list->Invalidate();
}

void Tdlg_cols::move_selected(bool up) {
  const int i = list->ItemIndex();
  if (i < 0) return;
  // The grid and the model move first; a refused move leaves the list untouched.
  if (!(up ? model_.move_up(i) : model_.move_down(i))) return;
  // Moving row 3 up rewrites rows 3 and 2 and selects 2, so repeated clicks carry the same column
  // on.
  const int other = up ? i - 1 : i + 1;
  for (int k : {i, other}) {
    list->Item(k)->SubItems = {model_.items()[size_t(k)].name};
    list->Item(k)->StateIndex = model_.items()[size_t(k)].state;
  }
  list->SetItemIndex(other);
  show_lock_box();
  list->Invalidate();
}

void Tdlg_cols::DoShow() {
  TSizeForm::DoShow();
  // Room for every row and one more, the header, the boxes and the bottom bar.
  const int rows = list->ItemCount() + 1;
  // Ten columns with rows 17 high and a header of 20 give 11 * 17 + 20 + 38 + 45 + 4 = 294.
  SetClientHeight(rows * list->ItemHeight() + list->HeaderHeight() + pnl_bottom->Height() + pnl_check->Height() + 4);
  list->SetColor(clWhite);
  safe_focus(list);
}

// Copies the ticks to the model before close, which acts on the model alone.
void Tdlg_cols::apply_and_close() {
  model_.add_up_box.checked = btn_dolicz->Checked();
  model_.lock_box.checked = check_fixed->Checked();
  model_.close();
}

void KV_column_grid::execute_dialog() {
  // Made for one showing and freed afterwards: a stack form has no owner to free it twice.
  Tdlg_cols dialog(nullptr, this);
  // The result is not looked at: however the window is closed, the settings are applied.
  dialog.ShowModal();
  dialog.apply_and_close();
}
