#pragma once
// LOG.LOG, the library's log, and the fatal-error exit.
//
// The log is opened at the first write of a run (created or emptied then), in the log
// folder when one is set, else beside the program; written in text mode (line feeds
// become CR LF); closed when the library exits. Texts are Windows-1250 bytes.
// A log that cannot be opened does not stop the program: it swallows what is written.
#include <cstdarg>
#include <string>
#include <string_view>

// The folder that receives LOG.LOG (a separator is added when it has none). The UTF-16
// and the Windows-1250 forms.
void set_log_dir(std::u16string_view folder);
void set_log_dir(const char* cp1250_folder);

// True when the log is open. Otherwise, only at the first call of the run, opens
// (log folder or program folder) + "LOG.LOG", emptying it; a later call after a failed
// one does not try again.
bool log_open();
// Opens path for writing (created when missing, owner read and write), emptied when
// asked; with commit every write is flushed to disk. False when it cannot be opened,
// after one line on standard error; the log then stays closed.
bool log_open_file(std::u16string_view path, bool empty, bool commit);
void log_close();
// Path of the open log ("" while closed), in POSIX form.
std::string log_file_path();

// Formats (no length limit) and writes to the log, opening it when needed.
void log_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void log_vprintf(const char* fmt, va_list args);

// Shows the text in the "Error Exit" box of the user interface and writes
// "\nError Exit: ", the text and "\n" to the log.
void fatal_report(const char* fmt, va_list args);
// fatal_report, then ends the process with exit code 1.
[[noreturn]] void fatal_exit(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Back to the state of a fresh start: log closed, no folder, not yet tried (the
// conversion road between runs; tests).
void log_reset();
