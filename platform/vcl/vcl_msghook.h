#pragma once
// The application's message hook: before a control of the main window sees a key going
// down, the wheel or the mouse moving, the event is offered to Application->OnMessage
// as the window message Windows would queue (WM_KEYDOWN, WM_MOUSEWHEEL, WM_MOUSEMOVE);
// a handler that sets Handled stops it there. Events for other windows (dialogs,
// pop-ups) and for widgets that are not the layer's own controls (the spin boxes a
// ribbon embeds) pass untouched, so they keep their keys.
#include "platform/vcl/vcl_types.h"

class QEvent;
class QObject;

namespace vcl {

// Installed by start_application, removed by stop_application.
void install_message_hook();
void remove_message_hook();

// The message an event stands for when it reaches receiver; false for an event the hook
// leaves alone. Exposed for the tests of the translation.
bool message_for_event(QObject* receiver, QEvent* event, TMessage& message);

}  // namespace vcl
