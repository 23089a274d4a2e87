#pragma once
// TListView in report view: columns with a header, one row per item (its caption in the
// first column, its sub-items in the others), a state image from StateImages before the
// caption, whole-row or caption-only selection, and a custom-draw event that may change
// the canvas's font and colours before an item is drawn. Rows scroll by whole items
// (keys, wheel); there is no scroll bar.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_custom_draw.h"
#include "platform/vcl/vcl_sets.h"

namespace vcl {

class TImageList;
class TListView;

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

enum THitTest : int {
  htAbove, htBelow, htNowhere, htOnItem, htOnButton, htOnIcon, htOnIndent, htOnLabel, htOnRight,
  htOnStateIcon, htToLeft, htToRight,
};
using THitTests = Set<THitTest, htAbove, htToRight>;


struct TListColumn {
  std::string Caption;  // Windows-1250
  int Width = 50;
  bool AutoSize = false;  // takes the width the other columns leave
};

class TListItem {
public:
  explicit TListItem(TListView* owner) : owner_(owner) {}
  std::string Caption;               // Windows-1250
  std::vector<std::string> SubItems;  // the texts of columns 1, 2, ...
  int StateIndex = -1;               // picture of StateImages; -1 none
  int ImageIndex = -1;               // picture of SmallImages; -1 none
  void* Data = nullptr;              // not owned
  int Index() const;
  bool Selected() const;
  void SetSelected(bool selected);
  TListView* ListView() const { return owner_; }

private:
  TListView* owner_;  // not owned: the list holds its items
};

using TLVCustomDrawItemEvent =
    std::function<void(TObject* sender, TListItem* item, TCustomDrawState state, bool& default_draw)>;
using TLVSelectItemEvent = std::function<void(TObject* sender, TListItem* item, bool selected)>;

class TListView : public TCustomControl {
public:
  explicit TListView(TComponent* owner);
  ~TListView() override;

  TViewStyle ViewStyle = TViewStyle::vsReport;
  bool ReadOnly = true;
  bool RowSelect = false;
  bool ColumnClick = true;
  bool ShowColumnHeaders = true;
  bool HideSelection = true;
  TImageList* StateImages = nullptr;  // not owned
  TImageList* SmallImages = nullptr;  // not owned

  TListColumn* AddColumn();
  int ColumnCount() const { return int(columns_.size()); }
  TListColumn* Column(int index) const { return columns_.at(size_t(index)).get(); }
  // The width a column takes now (an AutoSize column the rest of the client width).
  int ColumnWidth(int index) const;

  TListItem* AddItem();
  int ItemCount() const { return int(items_.size()); }
  TListItem* Item(int index) const { return items_.at(size_t(index)).get(); }
  void DeleteItem(int index);
  void ClearItems();
  int IndexOf(const TListItem* item) const;

  TListItem* Selected() const { return ItemIndex() >= 0 ? Item(ItemIndex()) : nullptr; }
  void SetSelected(TListItem* item) { SetItemIndex(IndexOf(item)); }
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int index);
  int TopIndex() const { return top_index_; }
  void SetTopIndex(int index);
  int VisibleRowCount() const;
  void MakeVisible(int index);

  int HeaderHeight() const;
  int ItemHeight() const;
  // The row of an item in client coordinates; empty when it is not in view.
  TRect ItemRect(int index) const;
  TRect StateIconRect(int index) const;
  TListItem* GetItemAt(int x, int y) const;
  THitTests GetHitTestInfoAt(int x, int y) const;

  TLVCustomDrawItemEvent OnCustomDrawItem;
  TLVSelectItemEvent OnSelectItem;

  void KeyDown(uint16_t& key, TShiftState shift) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  bool DoMouseWheel(TShiftState shift, int delta, TPoint pos) override;
  void DoEnter() override;
  void DoExit() override;

private:
  std::vector<std::unique_ptr<TListColumn>> columns_;
  std::vector<std::unique_ptr<TListItem>> items_;
  int item_index_ = -1;
  int top_index_ = 0;
};

}  // namespace vcl
