#include "kv/kvtxlib/ui/kv_hint.h"

namespace {
THintControler* the_controller = nullptr;
}

THintControler::THintControler(vcl::TdxRibbon* ribbon, vcl::TdxBarScreenTip* screen_tip)
    : ribbon_(ribbon), screen_tip_(screen_tip) {
  the_controller = this;
  if (ribbon_) ribbon_->hint_keeper = this;
}

THintControler::~THintControler() {
  if (the_controller == this) the_controller = nullptr;
  if (ribbon_ && ribbon_->hint_keeper == this) ribbon_->hint_keeper = nullptr;
}

THintControler* THintControler::instance() { return the_controller; }

std::unique_ptr<vcl::TdxScreenTipWindow> THintControler::create_view(const std::string&, const std::string&) {
  // The tip's title and text are kept up to date by the main window; the hint and
  // shortcut texts stay empty.
  auto view = std::make_unique<vcl::TdxScreenTipWindow>();
  if (ribbon_) view->Font()->Assign(*ribbon_->Font());
  view->set_tip(screen_tip_ ? screen_tip_->Header : std::string(),
                screen_tip_ ? screen_tip_->Description : std::string());
  return view;
}

vcl::TPoint THintControler::hint_position(vcl::TPoint proposed) { return {proposed.x, proposed.y + 20}; }
