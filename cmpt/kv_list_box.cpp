/*
 * Picks the list style from two flags and answers item text from the stored items or, in virtual
 * mode, from OnGetData. A request for text reaches Data, which first has check_top_index report
 * scrolling, then fetches column 0. Update applies the colours again, also on entry and exit.
 */
#include "cmpt/kv_list_box.h"

#include "cmpt/kv_editor_pattern.h"

using namespace vcl;

KV_list_box::KV_list_box(TComponent* owner) : TListBox(owner) { Update(); }

void KV_list_box::set_virtual(bool on) {
  virtual_ = on;
  apply_style();
}

void KV_list_box::set_owner_draw(bool on) {
  owner_draw_ = on;
  apply_style();
}

void KV_list_box::apply_style() {
  // Virtual mode wins over owner_draw_, which is kept and takes effect again once virtual mode
  // ends.
  if (virtual_) return SetStyle(TListBoxStyle::lbVirtualOwnerDraw);
  SetStyle(owner_draw_ ? TListBoxStyle::lbOwnerDrawVariable : TListBoxStyle::lbStandard);
}

void KV_list_box::set_count(int count) {
  if (virtual_) SetCount(count);
}

// Columns that remain keep their widths; a negative count leaves no columns.
void KV_list_box::set_col_count(int count) { col_widths_.resize(size_t(std::max(0, count)), 50); }

int KV_list_box::get_col_widths(int col) const {
  return col >= 0 && col < col_count() ? col_widths_[size_t(col)] : 0;
}

void KV_list_box::set_col_widths(int col, int width) {
  if (col >= 0 && col < col_count()) col_widths_[size_t(col)] = width;
}

const std::string& KV_list_box::GetString(int index, int col, TColor* color) {
  scratch_.clear();
  if (virtual_) {
    if (OnGetData) OnGetData(this, index, col, scratch_, color);
    return scratch_;
  }
  if (index >= 0 && index < Items()->Count()) scratch_ = Items()->Strings(index);
  return scratch_;
}

void KV_list_box::ResetContent() {
  if (!virtual_) Items()->Clear();
}

void KV_list_box::set_color(int index, TColor color) {
  if (colors.set(index, color)) Update();
}

void KV_list_box::Update() {
  colors.apply(*this, Focused());
  TListBox::Update();
}

void KV_list_box::DoEnter() {
  Update();
  TListBox::DoEnter();
}

void KV_list_box::DoExit() {
  Update();
  TListBox::DoExit();
}

void KV_list_box::KeyPress(char& key) {
  TListBox::KeyPress(key);
  // The base call comes first, so a key it changes no longer moves the focus.
  if (key == '\r') kv_select_next(*this);
}

void KV_list_box::check_top_index() {
  if (!virtual_ || !OnGetData) return;
  const int top = TopIndex();
  if (top == last_top_index_) return;
  const int old = last_top_index_;
  // Stored before the handler runs, so a nested call with the same top item returns instead of
  // notifying again.
  last_top_index_ = top;
  telling_top_index_ = true;
  if (OnTopIndexChanged) OnTopIndexChanged(this, old, top);
  telling_top_index_ = false;
}

void KV_list_box::Data(int index, std::string& data) {
  if (!virtual_ || !OnGetData) return;
  check_top_index();
  if (telling_top_index_) return;  // the handler is busy with the new first item
  OnGetData(this, index, 0, data, nullptr);
}

void KV_list_box::TopIndexChanged() {
  TListBox::TopIndexChanged();
  check_top_index();
}
