#pragma once
// TDropDownWindow: the top-most frameless window under a control that lists its
// choices. It is shown without activation and never takes the focus, so the control
// that opened it stays its form's active control (and Qt's focus widget) and hears
// every key; it is no Qt pop-up, which would grab the keyboard. A mouse press
// anywhere outside it and outside its owner control sends it CM_CANCELMODE (LParam: the
// control pressed, null for none), as a press elsewhere does in the VCL; the default
// handling hides the window and hands the message on to the owner control.
#include <functional>
#include <memory>

#include "platform/vcl/vcl_controls.h"

class QObject;
class QAction;

namespace vcl {

inline constexpr unsigned CM_CANCELMODE = CM_BASE + 4;

class Cancel_Mode_Filter;

class TDropDownWindow : public TCustomControl {
public:
  // owner_control: the control the window belongs to (not owned); it gets the cancel
  // mode after the window and its presses do not close the window.
  TDropDownWindow(TComponent* owner, TControl* owner_control);
  ~TDropDownWindow() override;

  // A window of its own: shown without a parent, at screen coordinates.
  void SetVisible(bool visible) override;
  void SetBounds(int left, int top, int width, int height) override;
  TControl* owner_control() const { return owner_control_; }
  void WndProc(TMessage& message) override;

  // The control under a widget (the nearest control up its parents), or null.
  static TControl* control_of(QObject* widget);

private:
  TControl* owner_control_;  // not owned
  std::unique_ptr<Cancel_Mode_Filter> filter_;
};

class TEdit;

// The arrow button at the right end of an edit that opens the edit's drop-down. It
// takes no focus: a press on it leaves the focus in the edit.
class TDropDownButton {
public:
  TDropDownButton(TEdit* edit, std::function<void()> on_click);
  bool Visible() const;
  void SetVisible(bool visible);
  void Click();

private:
  QAction* action_;  // not owned: the edit's widget holds it
  std::function<void()> on_click_;
};

}  // namespace vcl
