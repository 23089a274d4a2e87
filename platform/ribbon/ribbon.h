#pragma once
// The ribbon: a strip of large buttons with screen tips. The hint window asks a hint
// keeper (the program's hint controller) to build the tip's view and to place it.
// Later additions (tabs, groups, bars, spin edits, the progress item, the application
// menu) hang below TdxRibbon in the same way.
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_stdctrls.h"

namespace vcl {

// A screen tip: a bold header over a description (Windows-1250).
class TdxBarScreenTip : public TComponent {
public:
  explicit TdxBarScreenTip(TComponent* owner) : TComponent(owner) {}
  std::string Header;
  std::string Description;
};

// The window that shows one screen tip.
class TdxScreenTipWindow : public TCustomForm {
public:
  TdxScreenTipWindow();
  // Sets the texts and sizes the window to them.
  void set_tip(const std::string& header, const std::string& description);
  const std::string& header() const { return header_; }
  const std::string& description() const { return description_; }

private:
  class Tip_Panel;
  Tip_Panel* panel_;  // owned by the window (child control)
  std::string header_, description_;
};

class TdxRibbon;

// What the hint window asks the program (IdxBarHintKeeper).
class IdxBarHintKeeper {
public:
  virtual ~IdxBarHintKeeper() = default;
  // The view of the tip for a hint.
  virtual std::unique_ptr<TdxScreenTipWindow> create_view(const std::string& hint, const std::string& shortcut) = 0;
  // Where the tip goes, given the position the hint window proposes (screen pixels).
  virtual TPoint hint_position(TPoint proposed) = 0;
};

class TdxRibbonButton : public TGraphicControl {
public:
  explicit TdxRibbonButton(TComponent* owner);
  TdxBarScreenTip* ScreenTip = nullptr;  // not owned

protected:
  void Paint() override;
};

class TdxRibbon : public TCustomControl {
public:
  explicit TdxRibbon(TComponent* owner);
  ~TdxRibbon() override;

  TdxRibbonButton* add_button(std::string_view caption, std::string_view hint);
  IdxBarHintKeeper* hint_keeper = nullptr;  // not owned
  // Shows the hint of item as the hint window would when the mouse rests on it: the
  // proposed place is below the item's bottom-left corner.
  void show_item_hint(TdxRibbonButton* item);
  void hide_hint();
  TdxScreenTipWindow* hint_window() const { return hint_window_.get(); }

protected:
  void Paint() override;

private:
  std::vector<TdxRibbonButton*> buttons_;  // owned as child controls
  std::unique_ptr<TdxScreenTipWindow> hint_window_;
};

}  // namespace vcl
