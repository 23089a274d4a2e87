/*
 * Joins a text edit to a drop-down list that never takes the focus: keys arrive at the edit, which
 * moves the list's selection and copies the selected item into its own text. Opening and closing
 * go through set_dropped_down, which keeps dropped_ in step with the window; a choice by Enter or
 * mouse ends in leave_after_choice. Typing takes another path: KeyDown notes the key in last_key_,
 * Change uses it to tell typed text from text set by the program, and KeyUp clears it.
 */
#include "cmpt/kv_combo_edit.h"

#include <QWidget>
#include <algorithm>

#include "cmpt/cmpt_common.h"
#include "kv/kvtxlib/kv_winhelp.h"
#include "platform/vcl/vcl_forms.h"

using namespace vcl;

namespace {

// The separators: every other pixel in the button-face colour.
void dotted_horz_line(TCanvas* c, int x1, int x2, int y) {
  // The end is exclusive: from 0 to 5 the pixels 0, 2 and 4 are painted.
  for (int x = x1; x < x2; x += 2) c->SetPixel(x, y, ColorToRGB(clBtnFace));
}
void dotted_vert_line(TCanvas* c, int x, int y1, int y2) {
  for (int y = y1; y < y2; y += 2) c->SetPixel(x, y, ColorToRGB(clBtnFace));
}

}  // namespace

KV_combo_edit::KV_combo_edit(TComponent* owner) : KV_multi_edit(owner) {
  WantReturns = false;
  window_ = new KV_drop_down_window(this, this);
  list_ = new KV_list_box(this);
  list_->SetParent(window_);
  list_->SetTabStop(false);
  list_->widget()->setFocusPolicy(Qt::NoFocus);  // the edit keeps the focus
  list_->set_owner_draw(true);
  list_->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) { on_listbox_mouse_down(x, y); };
  list_->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { on_listbox_mouse_up(); };
  list_->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { on_listbox_mouse_move(x, y); };
  list_->OnMeasureItem = [this](TWinControl*, int index, int& height) { height = measure_item(index); };
  list_->OnDrawItem = [this](TWinControl*, int index, const TRect& r, TOwnerDrawState state) {
    on_listbox_draw_item(index, r, state);
  };
  window_->MainControl = list_;
  Button()->OnClick = [this](TObject*) { on_button_click(); };
  set_show_button(true);
}

KV_combo_edit::~KV_combo_edit() = default;

bool KV_combo_edit::ShowButton() const { return get_show_button(); }
void KV_combo_edit::SetShowButton(bool show) { set_show_button(show); }

void KV_combo_edit::set_dropped_down(bool open) {
  // Without the button the call does nothing, whether it asks to open or to close.
  if (!ShowButton()) return;
  if (!open) {
    window_->SetVisible(false);
    // The flag falls before OnDropUp runs, so a handler already sees the list closed; closing a
    // closed list raises no event.
    const bool was_open = dropped_;
    dropped_ = false;
    if (was_open && OnDropUp) OnDropUp(this);
    return;
  }
  // The width is set before the placing, because set_dropdown_position builds the window's bounds
  // from it.
  window_->SetWidth(std::max(MinDropWidth, Width()));
  list_->SetColor(Color());
  list_->ItemsChanged();
  set_dropdown_position();
  select_item(Text());
  if (Screen) Screen->SetCursor(TCursor::crArrow);
  if (OnDropDown) OnDropDown(this);
  window_->Show();
  dropped_ = true;
}

void KV_combo_edit::set_dropdown_position() {
  const TPoint below = ClientToScreen({-1, Height() - 1});
  const int shown = std::min(DropDownCount, list_->get_count());
  std::vector<int> heights;
  for (int i = 0; i < shown; ++i) heights.push_back(measure_item(i));
  // With no Screen the limit is about a million pixels, so the screen's height does not restrict
  // the placing.
  const int screen_height = Screen ? Screen->Height() : 1 << 20;
  const Drop_Down_Place place = drop_down_place(below, Height(), heights, DropDownCount, screen_height);
  window_->SetBounds(place.left, place.top, window_->Width() + 1, place.height);
}

// Finds the first item that begins with the text, case included: for "ab" among "a", "Abc" and
// "abc" the answer is 2. Empty text would match everything, so it answers -1.
int KV_combo_edit::find_item(const std::string& text) {
  if (text.empty()) return -1;
  for (int i = 0; i < list_->get_count(); ++i) {
    const std::string& item = list_->GetString(i, 0, nullptr);
    if (item.size() >= text.size() && item.compare(0, text.size(), text) == 0) return i;
  }
  return -1;
}

bool KV_combo_edit::select_item(const std::string& text) {
  const int index = find_item(text);
  if (index < 0) return false;
  list_->SetItemIndex(index);
  return true;
}

void KV_combo_edit::on_button_click() { set_dropped_down(!dropped_); }

// A virtual list gets one height for all rows, measured on a sample. Otherwise column 0 is wrapped
// in what the other columns leave: an edit 200 wide with one further column of 50 gives 200 - 6 -
// 50 = 144. The 6 added at the end are the 3 pixels the drawing keeps free above and below.
int KV_combo_edit::measure_item(int index) {
  TCanvas* c = list_->Canvas();
  c->Font.Assign(*list_->Font());
  TRect r = Rect(0, 0, Width() - 6, 1000);
  int height = 0;
  if (list_->Virtual()) {
    height = c->DrawText(std::string("My"), r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  } else {
    for (int col = 1; col < list_->col_count(); ++col) r.right -= list_->get_col_widths(col);
    height = c->DrawText(list_->GetString(index, 0, nullptr), r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
  }
  return height + 6;
}

void KV_combo_edit::on_listbox_draw_item(int index, const TRect& rect, TOwnerDrawState state) {
  TCanvas* c = list_->Canvas();
  TColor row = Color();
  list_->GetString(index, 0, &row);
  if (state.Contains(odSelected)) {
    fill_canvas_gradient(c, &rect, lighten_color(clHighlight, -20), lighten_color(clHighlight, 20));
  } else {
    fill_canvas_gradient(c, &rect, lighten_color(row, -20), lighten_color(row, 20));
    dotted_horz_line(c, rect.left, rect.right, rect.bottom - 1);
  }
  TRect text = rect;
  text.left += 3;
  text.top += 3;
  text.bottom -= 3;
  c->Brush.Style = TBrushStyle::bsClear;
  const unsigned format =
      DT_NOPREFIX | (list_->Virtual() ? DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER : unsigned(DT_WORDBREAK));
  TRect rest = text;
  // Columns are cut off from the right, and column 0 takes the rest. With the right edge at 200
  // and column 1 of width 50, the dotted line stands at 150, its text starts at 153 and column 0
  // ends at 150.
  for (int col = list_->col_count() - 1; col >= 1; --col) {
    const int left = rest.right - list_->get_col_widths(col);
    dotted_vert_line(c, left, text.top - 2, text.bottom + 2);
    TRect cell = Rect(left + 3, text.top, rest.right, text.bottom);
    TColor colour = row;
    c->DrawText(list_->GetString(index, col, &colour), cell, format);
    rest.right = left;
  }
  TColor colour = row;
  c->DrawText(list_->GetString(index, 0, &colour), rest, format);
}

void KV_combo_edit::show_item_text(int index) {
  if (index < 0) return;
  SetText(list_->GetString(index, 0, nullptr));
  SelectAll();
}

// Needs a list with at least one item, which KeyDown checks: the clamp has no valid range for a
// count of 0. A page is one row less than the rows shown: with 8 of 20 shown it is 7, so Page Down
// from 18 gives 25, clamped to 19.
bool KV_combo_edit::move_list_item(uint16_t key) {
  const int count = list_->get_count();
  const int page = std::max(1, std::min(DropDownCount, count) - 1);
  const int current = list_->ItemIndex();
  int next = current;
  switch (key) {
    case VK_UP: next = current < 0 ? 0 : current - 1; break;
    case VK_DOWN: next = current + 1; break;
    case VK_PRIOR: next = current - page; break;
    case VK_NEXT: next = current < 0 ? page : current + page; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    default: return false;
  }
  list_->SetItemIndex(std::clamp(next, 0, count - 1));
  show_item_text(list_->ItemIndex());
  return true;
}

// In a grid with ExitAfterCloseUp the grid ends the editing and receives the key that made the
// choice, 0 for the mouse; otherwise the focus returns to the edit.
void KV_combo_edit::leave_after_choice(uint16_t exit_key) {
  set_dropped_down(false);
  if (KV_editors_grid* grid = bound_grid(); grid && ExitAfterCloseUp) {
    grid->editor_exit(exit_key, 0);
    return;
  }
  if (CanFocus()) SetFocus();
}

void KV_combo_edit::on_listbox_mouse_move(int x, int y) {
  // A move reported at an unchanged position is ignored, so a selection made by keys is not pulled
  // back under a resting pointer.
  if (last_mouse_ == TPoint{x, y}) return;
  last_mouse_ = {x, y};
  const int index = list_->ItemAtPos({x, y});
  if (index >= 0 && index != list_->ItemIndex()) list_->SetItemIndex(index);
}

void KV_combo_edit::on_listbox_mouse_down(int x, int y) {
  const int index = list_->ItemAtPos({x, y});
  if (index < 0) return;
  list_->SetItemIndex(index);
  show_item_text(index);
  leave_after_choice(0);
}

void KV_combo_edit::on_listbox_mouse_up() {
  if (Showing() && CanFocus()) SetFocus();
}

void KV_combo_edit::DoEnter() {
  if (AutoDropDown) set_dropped_down(true);
  KV_multi_edit::DoEnter();
}

void KV_combo_edit::DoExit() {
  set_dropped_down(false);
  KV_multi_edit::DoExit();
}

void KV_combo_edit::Change() {
  const uint16_t key = last_key_;
  // Delete and Backspace are left out, or the removed letters would come straight back. When
  // nothing is to be completed, typed stays empty, find_item answers -1 and the plain change runs.
  const bool completes =
      AutoComplete && !completing_ && key != 0 && key != VK_DELETE && key != VK_BACK && key != VK_RETURN;
  const std::string typed = completes ? Text() : std::string();
  const int index = find_item(typed);
  if (index < 0) return KV_multi_edit::Change();
  last_key_ = 0;
  completing_ = true;
  const std::string item = list_->GetString(index, 0, nullptr);
  SetText(item);
  // The added part is selected, so the next letter replaces it: "Wa" completed to "Warsaw" selects
  // 4 characters from position 2.
  SetSelStart(int(typed.size()));
  SetSelLength(int(item.size() - typed.size()));
  if (dropped_) list_->SetItemIndex(index);
  completing_ = false;  // the multi edit's change ran with the new text
}

void KV_combo_edit::KeyDown(uint16_t& key, TShiftState shift) {
  last_key_ = key;
  if (dropped_ && list_->get_count() > 0) {
    if (key == VK_RETURN) {
      // The key is zeroed so that the Enter which closes the list does nothing more.
      key = 0;
      leave_after_choice(VK_RETURN);
      return;
    }
    // The list takes the key; the caret stays where the shown item put it.
    if (move_list_item(key)) {
      key = 0;
      return;
    }
  }
  KV_multi_edit::KeyDown(key, shift);
}

void KV_combo_edit::KeyUp(uint16_t& key, TShiftState shift) {
  last_key_ = 0;  // a text the program sets later completes nothing
  KV_multi_edit::KeyUp(key, shift);
}

void KV_combo_edit::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_MOUSEWHEEL:
      if (dropped_) {
        // The high word is signed: 120 moves the list up one row, -120 down one.
        const int delta = int16_t(HIWORD(m.WParam));
        list_->SetTopIndex(list_->TopIndex() + (delta >= 0 ? -1 : 1));
        m.Result = 1;
        return;
      }
      break;
    case CM_CANCELMODE:
      // A cancel that names the list itself leaves it open, so that pressing on an item can still
      // choose it.
      if (dropped_ && m.LParam != intptr_t(static_cast<TControl*>(list_))) {
        set_dropped_down(false);
        if (CanFocus()) SetFocus();
      }
      return;
    default: break;
  }
  KV_multi_edit::WndProc(m);
  // Placed after the base handling, since the position is worked out from the edit's height.
  if (m.Msg == WM_SIZE && dropped_) set_dropdown_position();
}
