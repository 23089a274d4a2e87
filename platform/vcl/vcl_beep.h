#pragma once
// The short warning sound of the window system (MessageBeep). It has a seam, so tests
// hear it and nothing reaches the desktop.
#include <functional>

namespace vcl {

// The plain sound; Qt has one sound for every kind the window system names.
inline constexpr unsigned MB_OK = 0x00;

// Sounds the beep of the kind (through the hook when one is set). Always true.
bool MessageBeep(unsigned type);
using Beep_Hook = std::function<void(unsigned type)>;
// Installs the hook (null: the desktop's beep) and returns the one it replaces.
Beep_Hook set_beep_hook(Beep_Hook hook);

}  // namespace vcl
