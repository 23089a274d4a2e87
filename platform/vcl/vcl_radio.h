#pragma once
// TRadioButton: a round check of which at most one per parent is checked. Setting
// Checked (from code or by a click) unchecks the others of the parent and fires
// OnClick when the button becomes checked.
#include "platform/vcl/vcl_controls.h"

class QRadioButton;

namespace vcl {

class TRadioButton : public TWinControl {
public:
  explicit TRadioButton(TComponent* owner);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);

protected:
  void caption_changed() override;

private:
  QRadioButton* button_;  // not owned: the control's widget
  bool checked_ = false;
};

}  // namespace vcl
