#pragma once
// The crash reporter. Once installed it catches what escapes: an exception thrown out
// of an event handler (the application's notify), std::terminate (an exception nobody
// caught, a noexcept violation) and fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL and
// SIGABRT, which abort() and failed assertions raise). For the first two it builds a report
// (text, header fields, a screenshot of the program's windows) and hands it to the
// program's handler on the GUI thread; the handler decides what the user sees and ends
// the process. A fatal signal only allows async-signal-safe work: the reporter writes a
// short report to standard error and to a new file "vessaro-crash-PID.txt" (or "-2",
// "-3" ... when that name is taken) in the report folder, made only by this user and
// never through a link, tells its name on standard error and ends with exit code 1.
//
// Sending: the report is always saved locally first. It is uploaded only when an
// upload address is configured, and only to https or to the local machine, since a
// report carries contact data and a screenshot. Mail cannot be sent from here: the
// user's mail program is offered the support address instead (mailto).
#include <QImage>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/kv_status.h"

namespace crash {

struct Crash_Settings {
  std::string program_title;   // Windows-1250
  std::string report_folder;   // where report files go (a product path, the user's own data
                               // folder); empty: a folder made for them, closed to other
                               // users, under the temporary folder
  std::string upload_url;      // empty: no upload
  std::string support_mail;    // empty: no mail offer
};

class Crash_Report {
public:
  std::string exception_class;  // "std::runtime_error", "signal 11", ...
  std::string message;          // Windows-1250
  std::string where;            // "event handler", "terminate", ...
  std::string backtrace;
  QImage screenshot;
  bool attach_screenshot = true;

  // Header fields in their order ("computer name", "user name", "contact name", ...).
  void set_field(std::string_view name, std::string_view value);
  void delete_field(std::string_view name);
  std::string field(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

  // The whole report as text (Windows-1250 lines, CR LF).
  std::string text() const;

private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// The program's handler; it runs on the GUI thread and does not return normally (it
// ends the process through close_application).
using Crash_Handler = std::function<void(Crash_Report& report)>;

// Installs the reporter (again: replaces handler and settings).
void install(Crash_Handler handler, Crash_Settings settings);
const Crash_Settings& settings();
void set_settings(Crash_Settings settings);

// Builds the report of a caught exception (the screenshot of the visible windows too).
Crash_Report build_report(std::exception_ptr error, std::string_view where);
// Reports error as the reporter would on its own: builds the report and calls the handler.
void report(std::exception_ptr error, std::string_view where);

// Writes the report text to a new file in the report folder; returns its path (Windows-1250).
[[nodiscard]] Kv_Status save_report_file(const Crash_Report& report, std::string& path_out);
// Writes the screenshot as PNG beside the report.
[[nodiscard]] Kv_Status save_screenshot_file(const Crash_Report& report, std::string& path_out);
// Uploads the report (and the screenshot when attached) to the configured address.
[[nodiscard]] Kv_Status upload(const Crash_Report& report);
// Asks the desktop to open the user's mail program addressed to the support address;
// false when no address is set or nothing could open it.
bool offer_mail(const Crash_Report& report);

// Ends the process with the exit code, without running further event handlers.
[[noreturn]] void close_application(int exit_code = 1);

}  // namespace crash
