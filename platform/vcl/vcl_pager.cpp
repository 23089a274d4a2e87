/*
 * Keeps a row of tabs over pages of which one is active. A page enters the pager's list in its
 * constructor and leaves it in its destructor, and the order of that list is the order of the
 * tabs. A click goes from MouseDown through TabAt to SetActivePage, which swaps the visible page
 * and then runs OnChange. The pager and its pages hold plain pointers to each other, so whichever
 * is destroyed first clears itself from the other.
 */
#include "platform/vcl/vcl_pager.h"

#include <algorithm>

#include "platform/vcl/vcl_graphics.h"

namespace vcl {

namespace {
constexpr int tab_padding = 12;  // pixels on either side of a tab's caption
constexpr TColor tab_line = 0xB99D7F;
}  // namespace

// --- TPagerPage ----------------------------------------------------------------------
TPagerPage::TPagerPage(TComponent* owner, TPager* pager, std::string_view caption)
    : TCustomControl(owner), pager_(pager) {
  SetCaption(caption);
  SetColor(clBtnFace);
  if (pager_) pager_->add_page(this);
}

TPagerPage::~TPagerPage() {
  if (pager_) pager_->remove_page(this);
}

int TPagerPage::PageIndex() const {
  if (!pager_) return -1;
  const auto& pages = pager_->pages_;
  const auto it = std::find(pages.begin(), pages.end(), this);
  return it == pages.end() ? -1 : int(it - pages.begin());
}

void TPagerPage::Paint() {
  Canvas()->Brush.Color = EffectiveColor();
  Canvas()->FillRect(ClientRect());
}

void TPagerPage::caption_changed() {
  if (pager_) pager_->Invalidate();
}

// --- TPager --------------------------------------------------------------------------
TPager::TPager(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 300, 200);
  SetTabStop(false);
}

TPager::~TPager() {
  // Pages that outlive the pager (owned elsewhere) must not call back into it.
  for (TPagerPage* page : pages_) page->pager_ = nullptr;
}

TPagerPage* TPager::Pages(int index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return pages_[size_t(index)];
}

void TPager::add_page(TPagerPage* page) {
  pages_.push_back(page);
  page->SetParent(this);
  // Must come before active_ is set: the first page finds it null and is shown, later pages start
  // hidden. OnChange does not run for the first page.
  page->SetVisible(active_ == nullptr);
  if (!active_) active_ = page;
  place_pages();
  Invalidate();
}

void TPager::remove_page(TPagerPage* page) {
  // This runs from the page's destructor, so page serves only as an address to compare.
  pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
  if (active_ == page) {
    // The first remaining tab takes over from a removed active page, without OnChange.
    active_ = pages_.empty() ? nullptr : pages_.front();
    if (active_) active_->Show();
  }
  Invalidate();
}

void TPager::SetActivePage(TPagerPage* page) {
  if (!page || page->pager_ != this || page == active_) return;
  TPagerPage* before = active_;
  // Set before OnChange runs, so a handler that asks for ActivePage already gets the new page.
  active_ = page;
  page->Show();
  if (before) before->Hide();
  Invalidate();
  if (OnChange) OnChange(this);
}

TRect TPager::TabRect(int index) const {
  int left = 2;
  for (int i = 0; i < PageCount(); ++i) {
    // A caption 40 pixels wide gives a tab of 40 + 2 * 12 = 64: the first tab spans 2 to 66 and
    // the next starts at 68.
    const int width = const_cast<TPager*>(this)->Canvas()->TextWidth(pages_[size_t(i)]->Caption()) + 2 * tab_padding;
    if (i == index) return Rect(left, 2, left + width, TabHeight);
    left += width + 2;
  }
  return Rect(0, 0, 0, 0);
}

int TPager::TabAt(int x, int y) const {
  for (int i = 0; i < PageCount(); ++i) {
    const TRect r = TabRect(i);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
  }
  return -1;
}

TRect TPager::AdjustedClientRect() const {
  TRect r = ClientRect();
  // In a pager only 10 pixels high the top stops at 10, so the pages get height 0 and not a
  // negative one.
  r.top = std::min(r.bottom, TabHeight);
  return r;
}

void TPager::AlignControls(TRect client) {
  TCustomControl::AlignControls(client);
  place_pages();
}

void TPager::place_pages() {
  const TRect r = AdjustedClientRect();
  for (TPagerPage* page : pages_)
    if (page->Parent() == this) page->SetBounds(r.left, r.top, r.Width(), r.Height());
}

void TPager::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  // A click beside the tabs gives index -1, for which Pages returns null and SetActivePage does
  // nothing.
  if (button == TMouseButton::mbLeft) SetActivePageIndex(TabAt(x, y));
}

void TPager::Paint() {
  TCanvas* c = Canvas();
  c->Brush.Color = EffectiveColor();
  c->FillRect(ClientRect());
  c->Pen.Color = tab_line;
  c->MoveTo(0, TabHeight - 1);
  c->LineTo(Width(), TabHeight - 1);
  for (int i = 0; i < PageCount(); ++i) {
    const TRect r = TabRect(i);
    const bool active = pages_[size_t(i)] == active_;
    // The active tab stands open onto its page: same colour, no line under it.
    c->Brush.Color = active ? pages_[size_t(i)]->EffectiveColor() : EffectiveColor();
    // With TabHeight 24 the line lies in row 23: an inactive tab's fill stops above it, the active
    // tab's covers it.
    c->FillRect(Rect(r.left, r.top, r.right, active ? r.bottom : r.bottom - 1));
    c->MoveTo(r.left, r.bottom - 1);
    c->LineTo(r.left, r.top);
    c->LineTo(r.right - 1, r.top);
    c->LineTo(r.right - 1, r.bottom);
    c->Brush.Style = TBrushStyle::bsClear;
    c->Font.Style = active ? TFontStyles(fsBold) : TFontStyles(0);
    const std::string& text = pages_[size_t(i)]->Caption();
    c->TextOut(r.left + (r.Width() - c->TextWidth(text)) / 2, r.top + (r.Height() - c->TextHeight(text)) / 2, text);
    // Solid again, or the next tab's FillRect would use the clear brush set for the text.
    c->Brush.Style = TBrushStyle::bsSolid;
  }
}

}  // namespace vcl
