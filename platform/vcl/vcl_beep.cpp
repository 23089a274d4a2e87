/*
 * Sends a beep to the hook set_beep_hook installed, or to Qt when there is none.
 */
#include "platform/vcl/vcl_beep.h"

#include <QApplication>

namespace vcl {

namespace {
Beep_Hook& beep_hook() {
  static Beep_Hook hook;
  return hook;
}
}  // namespace

bool MessageBeep(unsigned type) {
  if (const Beep_Hook& hook = beep_hook()) {
    hook(type);
    return true;
  }
  QApplication::beep();
  return true;
}

Beep_Hook set_beep_hook(Beep_Hook hook) {
  // Moved out first, since the next line overwrites the slot.
  Beep_Hook previous = std::move(beep_hook());
  beep_hook() = std::move(hook);
  return previous;
}

}  // namespace vcl
