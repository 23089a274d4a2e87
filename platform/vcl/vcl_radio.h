#pragma once
// TRadioButton: a round check of which at most one per parent is checked. Setting
// Checked (from code or by a click) unchecks the others of the parent and fires
// OnClick when the button becomes checked. A radio button is no tab stop (the focus
// reaches a group of them by a click); with AutoSize its width fits the caption.
#include "platform/vcl/vcl_controls.h"

class QRadioButton;

namespace vcl {

class TRadioButton : public TWinControl {
public:
  explicit TRadioButton(TComponent* owner);
  bool Checked() const { return checked_; }
  // Checking the button fires OnClick, as a click would (the mouse, Space, a screen
  // reader's press).
  void SetChecked(bool checked);
  // Changes the state and runs no OnClick: a choice made elsewhere shown here.
  void SetCheckedWithoutClick(bool checked);
  // The width follows the caption and the font: the round check, its gap and the text.
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool auto_size);
  // The width that shows the whole caption beside the round check, in the control's font.
  int CaptionWidth() const;

protected:
  void caption_changed() override;
  void apply_font() override;

private:
  QRadioButton* button_;  // not owned: the control's widget
  void fit_width();
  bool checked_ = false;
  bool auto_size_ = false;
  bool updating_ = false;  // SetCheckedWithoutClick runs
};

}  // namespace vcl
