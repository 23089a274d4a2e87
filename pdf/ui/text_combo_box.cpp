/*
 * Wraps an editable Qt combo box as a VCL control, converting strings to Qt's on the way in and to
 * Windows-1250 on the way out.
 */
#include "pdf/ui/text_combo_box.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_text.h"

Text_Combo_Box::Text_Combo_Box(vcl::TComponent* owner)
    : vcl::TWinControl(owner, new vcl::Bridge<QComboBox>(nullptr)) {
  auto* bridge = static_cast<vcl::Bridge<QComboBox>*>(widget());
  // Accessibility code finds the control from its widget through this pointer.
  bridge->control = this;
  combo_ = bridge;
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::NoInsert);  // the list is the learning's, not the user's
  SetBounds(0, 0, 145, 21);
}

std::string Text_Combo_Box::Text() const { return vcl::to_cp1250(combo_->currentText()); }

void Text_Combo_Box::SetText(std::string_view text) { combo_->setEditText(vcl::to_qstring(text)); }

void Text_Combo_Box::set_items(std::vector<std::string> list) {
  std::sort(list.begin(), list.end());
  // Clearing empties the edit line and the first item added becomes current, so the typed text is
  // set aside and put back last.
  const QString typed = combo_->currentText();
  combo_->clear();
  for (const std::string& item : list) combo_->addItem(vcl::to_qstring(item));
  combo_->setEditText(typed);
}

std::vector<std::string> Text_Combo_Box::items() const {
  std::vector<std::string> out;
  for (int i = 0; i < combo_->count(); ++i) out.push_back(vcl::to_cp1250(combo_->itemText(i)));
  return out;
}
