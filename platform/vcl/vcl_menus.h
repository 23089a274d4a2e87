#pragma once
// Pop-up menus and their items, and the timer.
#include <QPointer>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/vcl_classes.h"

class QTimer;

namespace vcl {

class TImageList;

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* owner) : TComponent(owner) {}
  ~TMenuItem() override;

  std::string Caption;   // Windows-1250; "-" is a separator
  bool Checked = false;
  bool Enabled = true;
  bool Visible = true;
  bool RadioItem = false;
  int ShortCut = 0;
  int ImageIndex = -1;  // picture of the menu's Images shown beside the caption; -1 none
  int GroupIndex = 0;   // radio items of one group
  bool Default = false; // the item shown in bold, chosen by a double click
  std::string Hint;     // Windows-1250
  TNotifyEvent OnClick;

  // The sub-items (owned by this item).
  int Count() const { return int(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(size_t(index)); }
  void Add(TMenuItem* item);
  void Remove(TMenuItem* item);
  void Clear();
  TMenuItem* ParentItem() const { return parent_item_; }
  virtual void Click();

private:
  std::vector<TMenuItem*> items_;    // owned
  TMenuItem* parent_item_ = nullptr; // not owned
};

class TPopupMenu : public TComponent {
public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;
  TMenuItem* Items() { return items_.get(); }
  // Shows the menu at screen point (x, y) and runs the chosen item's click.
  virtual void Popup(int x, int y);
  TNotifyEvent OnPopup;
  TComponent* PopupComponent = nullptr;  // not owned: the control the menu was opened for
  TImageList* Images = nullptr;          // not owned: the pictures of the items' ImageIndex

  // A test's hand: instead of a menu on the screen, the hook picks an item (or null).
  using Popup_Hook = std::function<TMenuItem*(TPopupMenu& menu, int x, int y)>;
  static Popup_Hook set_popup_hook(Popup_Hook hook);

private:
  std::unique_ptr<TMenuItem> items_;
};

class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);
  TNotifyEvent OnTimer;

private:
  void restart();
  std::unique_ptr<QTimer> timer_;
  bool enabled_ = true;
  int interval_ = 1000;
};

}  // namespace vcl
