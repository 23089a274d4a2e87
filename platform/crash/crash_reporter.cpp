/*
 * Turns an unhandled exception or a fatal signal into a crash report and ends the program.
 * Exceptions arrive through the terminate handler or the event loop's hook, and both lead to
 * report, which builds a Crash_Report, gives it to the installed handler on the GUI thread and
 * does not return. Signals take a separate road that builds no Crash_Report and writes a short
 * file from fixed buffers, because the heap may be broken by then. set_settings fills those
 * buffers in advance, so it has to run before a signal can be reported to the right folder. The
 * save, upload and mail functions work on a report that is already built.
 */
#include "platform/crash/crash_reporter.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDesktopServices>
#include <QPainter>
#include <QThread>
#include <QUrl>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <cxxabi.h>
#include <execinfo.h>
#include <typeinfo>
#include <unistd.h>

#include "platform/net/http_transfer.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_text.h"
#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"
#include "platform/win/file_system.h"
#include "platform/win/path.h"

namespace crash {

namespace {

// May be empty; report then prints to stderr instead.
Crash_Handler the_handler;
Crash_Settings the_settings;
bool reporting = false;  // a second fault while reporting ends at once

// Where a fatal signal's report goes, settled in advance: the handler may only copy
// bytes and make system calls. Without a report folder, a folder of our own under the
// temporary folder, with a random name, made (mode 0700) when first needed.
char signal_report_folder[512] = {0};
// Holds just a name until made_private_folder makes the folder.
char private_folder[512] = {0};
// Written inside the signal handler, hence the type that the language allows there.
volatile sig_atomic_t private_folder_made = 0;

// Turns "St13runtime_error" into "std::runtime_error". A name that cannot be decoded is returned
// as it came. The buffer is allocated with malloc, so free releases it, and free accepts the null
// of a failure.
std::string demangle(const char* name) {
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && plain ? plain : name;
  std::free(plain);
  return out;
}

std::string host_name() {
  char buf[256] = {0};
  // One byte less than the buffer is offered, so a name that is cut short still ends in a zero.
  if (gethostname(buf, sizeof buf - 1) != 0) return "?";
  return buf;
}

std::string user_name() {
  const char* u = std::getenv("USER");
  if (!u) u = std::getenv("LOGNAME");
  return u ? u : "?";
}

// Lists at most 64 frames of the calling thread, taken at the moment of the call. It allocates
// memory, so the signal handler uses backtrace_symbols_fd instead.
std::string capture_backtrace() {
  void* frames[64];
  const int n = ::backtrace(frames, 64);
  char** names = backtrace_symbols(frames, n);
  std::string out;
  for (int i = 0; i < n && names; ++i) {
    out += names[i];
    out += "\r\n";
  }
  // The names lie in one block, so a single free releases them; null is accepted.
  std::free(names);
  return out;
}

QImage capture_screenshot() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
  // Widgets may be painted on the GUI thread only. A report from another thread therefore has a
  // null image, which the save and upload functions check for.
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) return {};
  // The program's own visible windows, side by side as they stand on the screen.
  QRect area;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) area = area.united(w->frameGeometry());
  if (area.isEmpty()) return {};
  QImage shot(area.size(), QImage::Format_RGB32);
  // The gaps between the windows would otherwise hold whatever was in memory.
  shot.fill(Qt::white);
  QPainter p(&shot);
  // grab gives a window without its frame, so it is placed by geometry. With an area starting at
  // (100,100), a window whose contents start at (600,200) is drawn at (500,100).
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) p.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
  return shot;
}

void on_terminate() {
  // terminate can also be called with no exception in flight; the pointer is then null and the
  // report's class reads "(none)".
  report(std::current_exception(), "terminate");
  close_application(1);
}

void write_fd(int fd, const char* text) {
  size_t len = 0;
  while (text[len]) ++len;
  while (len > 0) {
    // write may take only part of the text, so the loop goes on from where it stopped. An error
    // ends it, as the handler has no one to tell.
    const ssize_t n = ::write(fd, text, len);
    if (n <= 0) return;
    text += n;
    len -= size_t(n);
  }
}

// Async-signal-safe string building into a fixed buffer; false when it does not fit.
bool append(char* buffer, size_t size, const char* text) {
  // The buffer must already hold a closed string, so callers put a zero first.
  size_t at = 0;
  while (buffer[at]) ++at;
  while (*text) {
    // One byte is kept for the closing zero: a size of 4 takes "abc" but not "abcd". After false
    // the text is cut and may lack its zero, so the buffer must not be read.
    if (at + 1 >= size) return false;
    buffer[at++] = *text++;
  }
  buffer[at] = 0;
  return true;
}

bool append_number(char* buffer, size_t size, unsigned long value) {
  char digits[24];
  int n = 0;
  // Digits come out last first: 407 is stored as 7, 0, 4 and turned round below. The loop runs at
  // least once, so 0 gives "0". The 24 bytes hold the 20 digits of the largest 64-bit number.
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char text[24];
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  text[n] = 0;
  return append(buffer, size, text);
}

// The private report folder, made on first use; nullptr when none is set or it cannot
// be made (one that exists already is not ours: someone else may have put it there).
// Async-signal-safe.
const char* made_private_folder() {
  if (!private_folder[0]) return nullptr;
  if (!private_folder_made) {
    // mkdir fails on a name that exists, a link included. The flag stays 0 then, and the next call
    // tries again.
    if (::mkdir(private_folder, 0700) != 0) return nullptr;
    private_folder_made = 1;
  }
  return private_folder;
}

// Opens a new report file "vessaro-crash-PID.txt" (then "-2", "-3" ...) in folder,
// never through a link and never over a file that exists; path_out gets its name.
// Async-signal-safe. -1 when no name could be made.
int open_new_report_file(const char* folder, char* path_out, size_t size) {
  // The path is built anew on each turn. Process 812 tries a name ending in 812.txt, then
  // 812-2.txt, and so on up to 812-20.txt.
  for (unsigned n = 1; n <= 20; ++n) {
    path_out[0] = 0;
    bool fits = append(path_out, size, folder) && append(path_out, size, "/vessaro-crash-") &&
                append_number(path_out, size, static_cast<unsigned long>(::getpid()));
    if (n > 1) fits = fits && append(path_out, size, "-") && append_number(path_out, size, n);
    if (!fits || !append(path_out, size, ".txt")) return -1;
    const int fd = ::open(path_out, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a name already taken leads to the next one. Another error, such as a missing folder,
    // would repeat for every name, so -1 goes back at once.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Only async-signal-safe calls here.
void on_fatal_signal(int sig) {
  // SIGABRT is what remains, as install registers this handler for these five signals and no
  // other.
  const char* what = sig == SIGSEGV ? "SIGSEGV" : sig == SIGBUS ? "SIGBUS" : sig == SIGFPE ? "SIGFPE"
                   : sig == SIGILL ? "SIGILL" : "SIGABRT";
  // stderr comes first, so the signal is named even when no file can be made.
  write_fd(2, "Fatal error: ");
  write_fd(2, what);
  write_fd(2, "\n");
  const char* folder = signal_report_folder[0] ? signal_report_folder : made_private_folder();
  // Large enough for the longest case: 511 bytes of folder, 15 of name, 20 digits, "-20" and
  // ".txt" make 553, plus the zero.
  char path[640];
  const int fd = folder ? open_new_report_file(folder, path, sizeof path) : -1;
  if (fd >= 0) {
    write_fd(fd, "Fatal signal: ");
    write_fd(fd, what);
    write_fd(fd, "\r\n");
    void* frames[64];
    backtrace_symbols_fd(frames, ::backtrace(frames, 64), fd);
    ::close(fd);
    write_fd(2, "crash report: ");
    write_fd(2, path);
    write_fd(2, "\n");
  }
  // Leaves without exit handlers or flushing of streams, which could touch whatever the fault has
  // broken.
  _exit(1);
}

// Makes the private folder when no report folder is set; empty when that fails.
std::string report_folder_posix() {
  if (!the_settings.report_folder.empty()) return win::posix_path(the_settings.report_folder);
  const char* folder = made_private_folder();
  return folder ? folder : "";
}

std::string random_name_part() {
  std::random_device device;
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  // sizeof counts the closing zero of letters, so 37 - 1 = 36 characters can be drawn.
  for (int i = 0; i < 10; ++i) out += letters[device() % (sizeof letters - 1)];
  return out;
}

bool upload_allowed(std::string_view url) {
  if (url.rfind("https://", 0) == 0) return true;
  // Plain http only to the machine itself.
  for (const char* local : {"http://127.0.0.1", "http://localhost", "http://[::1]"})
    if (url.rfind(local, 0) == 0) {
      // The character after the host decides. A port or a path may follow, but a longer name that
      // merely begins with localhost goes on with a dot or a letter and is refused. An address
      // that ends with the host counts as followed by '/'.
      const char next = url.size() > strlen(local) ? url[strlen(local)] : '/';
      if (next == '/' || next == ':') return true;
    }
  return false;
}

}  // namespace

// An existing field changes its value but keeps its place; a new one goes to the end, and text
// prints them in that order.
void Crash_Report::set_field(std::string_view name, std::string_view value) {
  for (auto& [n, v] : fields_)
    if (n == name) {
      v = value;
      return;
    }
  fields_.emplace_back(std::string(name), std::string(value));
}

void Crash_Report::delete_field(std::string_view name) {
  std::erase_if(fields_, [&](const auto& f) { return f.first == name; });
}

// An absent field and an empty one both answer an empty string.
std::string Crash_Report::field(std::string_view name) const {
  for (const auto& [n, v] : fields_)
    if (n == name) return v;
  return {};
}

std::string Crash_Report::text() const {
  std::string out;
  for (const auto& [n, v] : fields_) {
    out += n;
    // Pads names to 22 characters so that the colons line up: "date/time" has 9 and gets 13
    // spaces. A name of 22 or more gets one space.
    out += std::string(n.size() < 22 ? 22 - n.size() : 1, ' ');
    out += ": " + v + "\r\n";
  }
  out += "\r\nexception class     : " + exception_class + "\r\n";
  out += "exception message   : " + message + "\r\n";
  out += "where               : " + where + "\r\n";
  if (!backtrace.empty()) out += "\r\nmain thread:\r\n" + backtrace;
  return out;
}

void install(Crash_Handler handler, Crash_Settings s) {
  the_handler = std::move(handler);
  // Settings come before the signal handlers are registered below, so the folder names are ready
  // when the first signal arrives.
  set_settings(std::move(s));
  std::set_terminate(on_terminate);
  vcl::Vcl_Qt_Application::set_exception_hook([](std::exception_ptr e) { report(e, "event handler"); });
  struct sigaction sa {};
  sa.sa_handler = on_fatal_signal;
  sigemptyset(&sa.sa_mask);
  // The handler serves a signal once. If the same signal comes again, the system's default action
  // ends the program instead of running the handler in a circle.
  sa.sa_flags = SA_RESETHAND;
  // SIGABRT too: abort() and a library's failed assertion end the program as fatally.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
}

const Crash_Settings& settings() { return the_settings; }

void set_settings(Crash_Settings s) {
  the_settings = std::move(s);
  const std::string folder =
      the_settings.report_folder.empty() ? std::string() : win::posix_path(the_settings.report_folder);
  // Copied into a fixed buffer because the handler may not touch a std::string. A path longer than
  // 511 bytes is cut.
  snprintf(signal_report_folder, sizeof signal_report_folder, "%s", folder.c_str());
  // Once the private folder has been made its name stays, since reports may already lie in it;
  // until then a new random name may replace the old one.
  if (folder.empty() && !private_folder_made) {
    const std::string name = win::temp_folder() + "vessaro-crash-" + random_name_part();
    snprintf(private_folder, sizeof private_folder, "%s", name.c_str());
  }
}

Crash_Report build_report(std::exception_ptr error, std::string_view where) {
  Crash_Report r;
  r.where = where;
  try {
    // Throwing the exception again is how its type and message are found, as an exception_ptr
    // shows neither. A null pointer skips the throw and leaves "(none)".
    if (error) std::rethrow_exception(error);
    r.exception_class = "(none)";
  } catch (const std::exception& e) {
    r.exception_class = demangle(typeid(e).name());
    r.message = e.what();
  } catch (...) {
    // Reached by exceptions not derived from std::exception: a thrown 5 is reported as "int", with
    // an empty message.
    const std::type_info* t = abi::__cxa_current_exception_type();
    r.exception_class = t ? demangle(t->name()) : "unknown";
  }
  r.set_field("date/time", QDateTime::currentDateTime().toString(Qt::ISODate).toStdString());
  r.set_field("computer name", host_name());
  r.set_field("user name", user_name());
  r.set_field("program", the_settings.program_title);
  r.backtrace = capture_backtrace();
  r.screenshot = capture_screenshot();
  return r;
}

void report(std::exception_ptr error, std::string_view where) {
  // An exception thrown while a report is being made, for example by the handler, comes back here
  // and ends the program instead of starting another report.
  if (reporting) close_application(1);
  reporting = true;
  Crash_Report r = build_report(error, where);
  if (!the_handler) {
    // The report's text is in Windows-1250, and the terminal gets UTF-8.
    std::fprintf(stderr, "%s", win::cp1250_to_utf8(r.text()).c_str());
    close_application(1);
  }
  auto* app = QCoreApplication::instance();
  if (app && QThread::currentThread() != app->thread()) {
    // The dialog belongs to the GUI thread; this thread waits there for good.
    QMetaObject::invokeMethod(app, [&r] { the_handler(r); }, Qt::BlockingQueuedConnection);
    close_application(1);
  }
  the_handler(r);
  close_application(1);
}

Kv_Status save_report_file(const Crash_Report& report, std::string& path_out) {
  const std::string folder = report_folder_posix();
  const std::string stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss").toStdString();
  const std::string path = folder + "/vessaro-crash-" + stamp + "-" + std::to_string(getpid()) + ".txt";
  win::Atomic_File out;
  if (auto st = out.open_posix(path); !st) return st;
  if (auto st = out.write(report.text()); !st) return st;
  if (auto st = out.commit(); !st) return st;
  // path_out is set only after the commit, so a failed save leaves the caller's string as it was.
  path_out = win::product_path(path);
  return {};
}

Kv_Status save_screenshot_file(const Crash_Report& report, std::string& path_out) {
  if (report.screenshot.isNull()) return {Kv_Status_Kind::not_found, "no screenshot"};
  // The picture is encoded in memory first, so an encoding failure is reported before a file is
  // opened.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!report.screenshot.save(&buffer, "PNG")) return {Kv_Status_Kind::io_error, "PNG"};
  const std::string path = report_folder_posix() + "/vessaro-crash-" + std::to_string(getpid()) + ".png";
  win::Atomic_File out;
  if (auto st = out.open_posix(path); !st) return st;
  if (auto st = out.write(bytes.constData(), size_t(bytes.size())); !st) return st;
  if (auto st = out.commit(); !st) return st;
  path_out = win::product_path(path);
  return {};
}

Kv_Status upload(const Crash_Report& report) {
  const std::string& url = the_settings.upload_url;
  if (url.empty()) return {Kv_Status_Kind::not_found, "no upload address"};
  // Both refusals come before a transfer starts: no address gives not_found, one that is not
  // permitted gives internal_error.
  if (!upload_allowed(url)) return {Kv_Status_Kind::internal_error, "upload only over https"};
  std::vector<net::Form_Part> parts;
  parts.push_back({"report", "bugreport.txt", "text/plain", report.text()});
  if (report.attach_screenshot && !report.screenshot.isNull()) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // If the picture cannot be encoded it is left out and the text still goes.
    if (report.screenshot.save(&buffer, "PNG"))
      parts.push_back({"screenshot", "screenshot.png", "image/png", std::string(bytes.constData(), size_t(bytes.size()))});
  }
  net::Transfer_Options options;
  options.user_agent = win::cp1250_to_utf8(the_settings.program_title);
  return net::post_form(url, parts, options);
}

bool offer_mail(const Crash_Report& report) {
  if (the_settings.support_mail.empty()) return false;
  QUrl url(QStringLiteral("mailto:") + vcl::to_qstring(the_settings.support_mail));
  // Encoding keeps a title from breaking the query: "A & B" becomes "A%20%26%20B", where a bare
  // '&' would start another field. The report's text is not put in the mail.
  QString query = QStringLiteral("subject=") +
                  QString::fromUtf8(QUrl::toPercentEncoding(vcl::to_qstring(report.field("program"))));
  url.setQuery(query);
  return vcl::open_url(vcl::to_cp1250(url.toString()));
}

// _Exit runs no destructors or exit handlers and flushes nothing itself, so the two streams are
// flushed first.
void close_application(int exit_code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(exit_code);
}

}  // namespace crash
