#pragma once
// The start-up routine of the program with windows: the crash handler, the settings,
// the window placements, the grids' defaults and colour schemes, and the general
// estimating settings, in that order, before the main window is made.
#include <functional>

#include "kv/kvtxlib/ui/kv_error_report.h"

// The crash handler: drops the build fields the report does not need and shows the
// report in the crash-report dialog, titled with the estimating program's name.
[[noreturn]] void program_crash_handler(crash::Crash_Report& report);
// Removes the fields the handler drops (kept apart so that it can be checked).
void strip_crash_report(crash::Crash_Report& report);

// Always true.
bool program_startup_windows();
// What the main window's destructor undoes of it, for runs without the main window.
void program_shutdown_windows();

// Qt's own texts (the file dialogs, the standard buttons) in Polish, from the Qt
// translations the system has; without them they stay in English. False then.
bool install_polish_qt_texts();

// SIGTERM (a logout, a shutdown, kill) runs close on the GUI thread, as a click on the
// window's close box would, instead of ending the process where it stands: the settings
// are stored and no file is left half-written. Nothing waits on the user from then on:
// the boxes and dialogs open are closed first (what each was asking is left as if it
// had been cancelled) and the boxes that would come go to standard error.
void close_on_terminate_signal(std::function<void()> close);
// True once a SIGTERM has come: a close asks nothing.
bool terminate_signal_came();
// Called when the message loop has ended, before the settings are stored: once a SIGTERM
// has come (before or while the quit runs), the quit shows no box and closes the one
// open, so that the program ends whatever it was about to write; what a box would have
// said goes to standard error.
void quit_without_waiting_on_terminate();
