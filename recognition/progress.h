#pragma once
// Progress of a long step, as the main window answers it: called once per unit of work
// (a page read, a table built); returns true when the user has cancelled.
#include <functional>

using Progress_Callback = std::function<bool()>;
