/*
 * Wraps a Qt radio button and does the grouping by hand: becoming checked walks the parent's
 * controls and unchecks the other radio buttons before the click runs. User clicks and program
 * changes meet in SetChecked, which keeps the widget and checked_ in step, while caption and font
 * changes refit the width when auto-sizing is on.
 */
#include "platform/vcl/vcl_radio.h"

#include <QRadioButton>

#include "platform/vcl/vcl_bridge.h"

namespace vcl {

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner, new Bridge<QRadioButton>(nullptr)) {
  auto* bridge = static_cast<Bridge<QRadioButton>*>(widget_);
  bridge->control = this;
  button_ = bridge;
  // The layer keeps the group itself: Qt's exclusivity would refuse an uncheck from code.
  button_->setAutoExclusive(false);
  WantArrows = false;
  QObject::connect(button_, &QRadioButton::clicked, button_, [this](bool) { SetChecked(true); });
  SetBounds(0, 0, 113, 17);
  SetTabStop(false);
}

void TRadioButton::SetAutoSize(bool auto_size) {
  auto_size_ = auto_size;
  fit_width();
}

void TRadioButton::fit_width() {
  if (auto_size_) SetWidth(CaptionWidth());
}

int TRadioButton::CaptionWidth() const { return button_->sizeHint().width(); }

void TRadioButton::apply_font() {
  TWinControl::apply_font();
  fit_width();
}

void TRadioButton::SetChecked(bool checked) {
  // Runs even when checked_ stays the same: clicking the checked button has just toggled the
  // widget off, and this turns it back on.
  button_->setChecked(checked);
  if (checked == checked_) return;
  checked_ = checked;
  if (!checked) return;
  if (TWinControl* parent = Parent())
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other && other != this)
        other->SetChecked(false);
  if (!updating_) Click();
}

void TRadioButton::SetCheckedWithoutClick(bool checked) {
  updating_ = true;
  SetChecked(checked);
  updating_ = false;
}

void TRadioButton::caption_changed() {
  button_->setText(to_qstring(Caption()));
  fit_width();
}

}  // namespace vcl
