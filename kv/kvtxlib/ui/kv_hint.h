#pragma once
// The hint controller: every hint of the ribbon is shown as the main window's screen
// tip, 20 pixels below where the hint window proposes (horizontal position kept).
#include <memory>

#include "platform/ribbon/ribbon.h"

class THintControler : public vcl::IdxBarHintKeeper {
public:
  // Neither is owned: both belong to the main window.
  THintControler(vcl::TdxRibbon* ribbon, vcl::TdxBarScreenTip* screen_tip);
  ~THintControler() override;

  std::unique_ptr<vcl::TdxScreenTipWindow> create_view(const std::string& hint, const std::string& shortcut) override;
  vcl::TPoint hint_position(vcl::TPoint proposed) override;

  // The one controller of the process (set by construction), or null.
  static THintControler* instance();

private:
  vcl::TdxRibbon* ribbon_;            // not owned
  vcl::TdxBarScreenTip* screen_tip_;  // not owned
};
