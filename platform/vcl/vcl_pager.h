#pragma once
// The office pager: a row of tabs over pages that fill the rest of the control. Only
// the active page is visible. Controls may be moved from one page to another (given
// the other page as their parent), as a dialog does that shows the same controls on
// both of its pages.
#include <string_view>
#include <vector>

#include "platform/vcl/vcl_controls.h"

namespace vcl {

class TPager;

// One page; its caption is the text on its tab.
class TPagerPage : public TCustomControl {
public:
  // The page is made inside pager (not owned: the owner deletes it, the pager forgets it).
  TPagerPage(TComponent* owner, TPager* pager, std::string_view caption);
  ~TPagerPage() override;
  TPager* Pager() const { return pager_; }
  int PageIndex() const;

protected:
  void Paint() override;
  void caption_changed() override;

private:
  friend class TPager;
  TPager* pager_;  // not owned
};

class TPager : public TCustomControl {
public:
  explicit TPager(TComponent* owner);
  ~TPager() override;

  int PageCount() const { return int(pages_.size()); }
  TPagerPage* Pages(int index) const;  // null out of range
  TPagerPage* ActivePage() const { return active_; }
  // Shows page (one of this pager's; anything else is ignored) and hides the one shown
  // before; OnChange runs when the page changed, whether by code or by a click on a tab.
  void SetActivePage(TPagerPage* page);
  int ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }
  void SetActivePageIndex(int index) { SetActivePage(Pages(index)); }
  TNotifyEvent OnChange;

  int TabHeight = 24;  // pixels of the tab row above the pages
  // The tab of page index, in the pager's client coordinates.
  TRect TabRect(int index) const;
  // The page whose tab holds the point, or -1.
  int TabAt(int x, int y) const;

  TRect AdjustedClientRect() const override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void AlignControls(TRect client) override;

private:
  friend class TPagerPage;
  void add_page(TPagerPage* page);
  void remove_page(TPagerPage* page);
  void place_pages();
  std::vector<TPagerPage*> pages_;  // not owned: the pages in tab order
  TPagerPage* active_ = nullptr;    // not owned
};

}  // namespace vcl
