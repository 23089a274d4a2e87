#pragma once
// An editable drop-down list kept in sorted order: the text box of the picture-text
// dialog, which offers the texts typed so far.
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/vcl_controls.h"

class QComboBox;

class Text_Combo_Box : public vcl::TWinControl {
public:
  explicit Text_Combo_Box(vcl::TComponent* owner);
  std::string Text() const;  // Windows-1250
  void SetText(std::string_view text);
  // Replaces the list (sorted as the list shows it); the typed text stays.
  void set_items(std::vector<std::string> items);
  std::vector<std::string> items() const;

private:
  QComboBox* combo_;  // not owned: the control's widget
};
