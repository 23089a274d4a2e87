/*
 * Keeps a list's columns and rows, and derives both painting and hit testing from the same row
 * geometry: the header height, the row height and the index of the top row. Clicks, keys and the
 * items' own SetSelected go through SetItemIndex, which raises OnSelectItem and scrolls the new
 * row into view. The selection and the scroll position are plain indices into items_, so code that
 * removes items must correct both. Changes only call Invalidate; Paint then draws the state as it
 * stands.
 */
#include "platform/vcl/vcl_listview.h"

#include <algorithm>

#include "platform/vcl/vcl_imglist.h"

namespace vcl {

// --- TListItem -------------------------------------------------------------------------
int TListItem::Index() const { return owner_ ? owner_->IndexOf(this) : -1; }
bool TListItem::Selected() const { return owner_ && owner_->Selected() == this; }

// Deselecting acts only when this item is the selected one, so clearing another item leaves the
// current choice alone. An item without a list ignores the call.
void TListItem::SetSelected(bool selected) {
  if (!owner_) return;
  if (selected) owner_->SetItemIndex(Index());
  else if (Selected()) owner_->SetItemIndex(-1);
}

// --- TListView -------------------------------------------------------------------------
TListView::TListView(TComponent* owner) : TCustomControl(owner) {
  SetColor(clWindow);
  SetBounds(0, 0, 250, 150);
}

TListView::~TListView() = default;

TListColumn* TListView::AddColumn() {
  columns_.push_back(std::make_unique<TListColumn>());
  Invalidate();
  return columns_.back().get();
}

// AutoSize columns share equally what the fixed ones leave: with a client width of 300, fixed
// widths of 100 and 50 and two AutoSize columns, each gets (300 - 150) / 2 = 75. The result is 0
// when the fixed columns already fill the width, and for an index out of range.
int TListView::ColumnWidth(int index) const {
  if (index < 0 || index >= ColumnCount()) return 0;
  if (!columns_[size_t(index)]->AutoSize) return columns_[size_t(index)]->Width;
  int fixed = 0, autos = 0;
  for (const auto& c : columns_) {
    if (c->AutoSize) ++autos;
    else fixed += c->Width;
  }
  return std::max(0, (ClientWidth() - fixed) / std::max(1, autos));
}

// The list owns the item. The pointer stays good while further items are added, because the vector
// holds pointers and not the items themselves; it ends with DeleteItem, ClearItems or the list.
TListItem* TListView::AddItem() {
  items_.push_back(std::make_unique<TListItem>(this));
  Invalidate();
  return items_.back().get();
}

void TListView::DeleteItem(int index) {
  if (index < 0 || index >= ItemCount()) return;
  // Deselect while the item still exists, so that OnSelectItem receives a live pointer.
  if (index == item_index_) SetItemIndex(-1);
  items_.erase(items_.begin() + index);
  // The same item stays selected under its new number, so no event is raised: with 5 selected,
  // deleting 2 makes it 4.
  if (item_index_ > index) --item_index_;
  top_index_ = std::clamp(top_index_, 0, std::max(0, ItemCount() - 1));
  Invalidate();
}

// The indices are reset directly, so unlike DeleteItem this raises no OnSelectItem for the item
// that was selected.
void TListView::ClearItems() {
  item_index_ = -1;
  top_index_ = 0;
  items_.clear();
  Invalidate();
}

int TListView::IndexOf(const TListItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return int(i);
  return -1;
}

// An index out of range means no selection. Choosing the current index again does nothing at all:
// no events and no scrolling.
void TListView::SetItemIndex(int index) {
  if (index < -1 || index >= ItemCount()) index = -1;
  if (index == item_index_) return;
  TListItem* old = Selected();
  item_index_ = index;
  // The index has already moved on, so a handler told of the deselection sees the new item in
  // Selected().
  if (old && OnSelectItem) OnSelectItem(this, old, false);
  if (TListItem* now = Selected(); now && OnSelectItem) OnSelectItem(this, now, true);
  if (index >= 0) MakeVisible(index);
  Invalidate();
}

void TListView::SetTopIndex(int index) {
  // The last page stays full: 20 items with 8 visible rows allow a top index of at most 12. When
  // all the items fit, the top is 0.
  index = std::clamp(index, 0, std::max(0, ItemCount() - std::max(1, VisibleRowCount())));
  if (index == top_index_) return;
  top_index_ = index;
  Invalidate();
}

int TListView::HeaderHeight() const {
  if (!ShowColumnHeaders || ViewStyle != TViewStyle::vsReport) return 0;
  TCanvas measure;
  measure.Font.Assign(*Font());
  return measure.TextHeight("Mg") + 8;
}

// The tallest of text and images sets the height of every row: text of 13 gives 17, a 16-pixel
// image gives 18, so the row is 18.
int TListView::ItemHeight() const {
  TCanvas measure;
  measure.Font.Assign(*Font());
  int h = measure.TextHeight("Mg") + 4;
  if (StateImages) h = std::max(h, StateImages->Height() + 2);
  if (SmallImages) h = std::max(h, SmallImages->Height() + 2);
  return h;
}

// Counts whole rows only; a row cut off at the bottom is drawn but not counted.
int TListView::VisibleRowCount() const {
  return std::max(0, (ClientHeight() - HeaderHeight()) / std::max(1, ItemHeight()));
}

// Scrolls no further than needed: with 7 rows and top 0, item 10 gives a top of 10 - 7 + 1 = 4 and
// becomes the last whole row.
void TListView::MakeVisible(int index) {
  if (index < top_index_) SetTopIndex(index);
  else if (const int rows = std::max(1, VisibleRowCount()); index >= top_index_ + rows) SetTopIndex(index - rows + 1);
}

// A row cut off by the bottom edge keeps its full height; Paint takes an empty result as the end
// of the visible rows.
TRect TListView::ItemRect(int index) const {
  if (index < top_index_ || index >= ItemCount()) return {};
  const int top = HeaderHeight() + (index - top_index_) * ItemHeight();
  if (top >= ClientHeight()) return {};
  return Rect(0, top, ClientWidth(), top + ItemHeight());
}

TRect TListView::StateIconRect(int index) const {
  const TRect row = ItemRect(index);
  if (!StateImages || row.Height() <= 0) return {};
  return Bounds(2, row.top + (row.Height() - StateImages->Height()) / 2, StateImages->Width(), StateImages->Height());
}

TListItem* TListView::GetItemAt(int x, int y) const {
  const THitTests hit = GetHitTestInfoAt(x, y);
  if (!hit.Contains(htOnItem)) return nullptr;
  // The same division as in GetHitTestInfoAt, which sets htOnItem only for an existing row, so
  // Item() gets a valid index.
  return Item(top_index_ + (y - HeaderHeight()) / ItemHeight());
}

THitTests TListView::GetHitTestInfoAt(int x, int y) const {
  THitTests hit;
  if (x < 0) hit << htToLeft;
  if (x >= ClientWidth()) hit << htToRight;
  if (y < 0) hit << htAbove;
  if (y >= ClientHeight()) hit << htBelow;
  // Outside the client area only directions are reported, two of them at a corner.
  if (!hit.Empty()) return hit;
  if (y < HeaderHeight()) return hit << htNowhere;
  const int index = top_index_ + (y - HeaderHeight()) / ItemHeight();
  if (index >= ItemCount()) return hit << htNowhere;
  const TRect state = StateIconRect(index);
  // The offsets must match those in Paint: a 16-pixel state image spans 2 to 18, so the small
  // image or the label starts at 20.
  int label_left = 2;
  if (StateImages) label_left = state.right + 2;
  if (SmallImages) {
    if (x >= label_left && x < label_left + SmallImages->Width()) hit << htOnIcon;
    label_left += SmallImages->Width() + 2;
  }
  if (state.Width() > 0 && x >= state.left && x < state.right && y >= state.top && y < state.bottom) hit << htOnStateIcon;
  // Without columns the caption has the whole client width.
  const int first_width = ColumnWidth(0) > 0 || ColumnCount() > 0 ? ColumnWidth(0) : ClientWidth();
  if (x >= label_left && (x < first_width || RowSelect)) hit << htOnLabel;
  // Without RowSelect, a point beyond the first column gets htOnRight but not htOnItem, so
  // GetItemAt finds nothing and a click there selects no row.
  if (hit.Empty() && x >= first_width && !RowSelect) return hit << htOnRight;
  return hit << htOnItem;
}

void TListView::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // The inherited handling comes first; a key it has set to 0 is taken as used.
  if (key == 0 || ItemCount() == 0) return;
  // A page is one row less than is visible, so one row stays in view as a link.
  const int page = std::max(1, VisibleRowCount() - 1);
  // With nothing selected this is -1: Up, Down and Page Up then choose item 0, while Page Down
  // counts from item 0.
  const int at = item_index_;
  switch (key) {
    case VK_UP: SetItemIndex(std::max(0, at - 1)); break;
    case VK_DOWN: SetItemIndex(std::min(ItemCount() - 1, at + 1)); break;
    case VK_PRIOR: SetItemIndex(std::max(0, at - page)); break;
    case VK_NEXT: SetItemIndex(std::min(ItemCount() - 1, std::max(0, at) + page)); break;
    case VK_HOME: SetItemIndex(0); break;
    case VK_END: SetItemIndex(ItemCount() - 1); break;
    default: break;
  }
}

// The right button selects as the left does, and a click on no item keeps the selection. The
// inherited call comes last, so it runs with the selection already updated.
void TListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbMiddle) {
    if (CanFocus() && !Focused()) SetFocus();
    if (TListItem* item = GetItemAt(x, y)) SetSelected(item);
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

bool TListView::DoMouseWheel(TShiftState shift, int delta, TPoint pos) {
  if (TCustomControl::DoMouseWheel(shift, delta, pos)) return true;
  // Three rows per call, whatever the size of delta; SetTopIndex stops at both ends.
  SetTopIndex(top_index_ + (delta < 0 ? 3 : -3));
  return true;
}

// Focus decides the colour of the selected row and, with HideSelection, whether it is highlighted,
// so entering and leaving both repaint.
void TListView::DoEnter() {
  TCustomControl::DoEnter();
  Invalidate();
}

void TListView::DoExit() {
  TCustomControl::DoExit();
  Invalidate();
}

void TListView::Paint() {
  TCanvas* c = Canvas();
  const int cw = ClientWidth(), ch = ClientHeight();
  c->Brush.Color = EffectiveColor();
  c->FillRect(Rect(0, 0, cw, ch));
  const int header = HeaderHeight();
  // The header: raised cells with the captions.
  if (header > 0) {
    int x = 0;
    for (int i = 0; i < ColumnCount(); ++i) {
      const int w = ColumnWidth(i);
      const TRect cell = Rect(x, 0, x + w, header);
      c->Brush.Color = clBtnFace;
      c->FillRect(cell);
      c->Brush.Color = clBtnHighlight;
      c->FillRect(Rect(cell.left, 0, cell.right, 1));
      c->FillRect(Rect(cell.left, 0, cell.left + 1, header));
      c->Brush.Color = clBtnShadow;
      c->FillRect(Rect(cell.left, header - 1, cell.right, header));
      c->FillRect(Rect(cell.right - 1, 0, cell.right, header));
      TRect text = Rect(cell.left + 4, 0, cell.right - 4, header);
      // A clear brush lets the text keep the background under it; the solid style comes back for
      // the next cell's fills.
      c->Brush.Style = TBrushStyle::bsClear;
      c->Font.Assign(*Font());
      c->DrawText(Column(i)->Caption, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      c->Brush.Style = TBrushStyle::bsSolid;
      x += w;
    }
    // Fills the header to the right of the last column.
    if (x < cw) {
      c->Brush.Color = clBtnFace;
      c->FillRect(Rect(x, 0, cw, header));
    }
  }
  const bool focused = Focused();
  for (int i = top_index_; i < ItemCount(); ++i) {
    const TRect row = ItemRect(i);
    if (row.Height() <= 0) break;
    TListItem* item = Item(i);
    const bool selected = i == item_index_;
    const bool highlight = selected && (focused || !HideSelection);
    // Reset for each row, because the last row's handler or highlight may have changed the font
    // and brush.
    c->Font.Assign(*Font());
    c->Brush.Color = EffectiveColor();
    c->Brush.Style = TBrushStyle::bsSolid;
    TCustomDrawState state;
    if (selected) state << cdsSelected;
    if (selected && focused) state << cdsFocused;
    // Set before the event, so that a handler can still override the colour.
    if (highlight) c->Font.Color = focused ? clHighlightText : clBtnText;
    bool default_draw = true;
    if (OnCustomDrawItem) OnCustomDrawItem(this, item, state, default_draw);
    // The handler has drawn the row itself, images and sub-items included.
    if (!default_draw) continue;
    const TColor text_color = c->Font.Color;

    int label_left = 2;
    if (StateImages) label_left = StateIconRect(i).right + 2;
    if (SmallImages) label_left += SmallImages->Width() + 2;
    const int first = ColumnCount() > 0 ? ColumnWidth(0) : cw;
    if (highlight) {
      // The bar starts at the label, leaving the images on the plain background; without RowSelect
      // it ends with the first column.
      c->Brush.Color = focused ? clHighlight : clBtnFace;
      c->FillRect(RowSelect ? Rect(label_left, row.top, cw, row.bottom) : Rect(label_left, row.top, first, row.bottom));
    }
    if (StateImages) {
      const TRect s = StateIconRect(i);
      StateImages->Draw(c, s.left, s.top, item->StateIndex);
    }
    if (SmallImages)
      SmallImages->Draw(c, label_left - SmallImages->Width() - 2,
                        row.top + (row.Height() - SmallImages->Height()) / 2, item->ImageIndex);
    c->Brush.Style = TBrushStyle::bsClear;
    c->Font.Color = text_color;
    TRect text = Rect(label_left + 2, row.top, first - 2, row.bottom);
    c->DrawText(item->Caption, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    int x = first;
    for (int col = 1; col < ColumnCount(); ++col) {
      const int w = ColumnWidth(col);
      // Column 2 shows SubItems[1]. A missing sub-item leaves its cell blank, but x still
      // advances.
      if (size_t(col - 1) < item->SubItems.size()) {
        TRect sub = Rect(x + 6, row.top, x + w - 2, row.bottom);
        c->DrawText(item->SubItems[size_t(col - 1)], sub, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      }
      x += w;
    }
    c->Brush.Style = TBrushStyle::bsSolid;
  }
}

}  // namespace vcl
