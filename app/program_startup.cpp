#include "app/program_startup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTranslator>

#include "cmpt/grid_schemes.h"
#include "cmpt/kv_button_access.h"
#include "cmpt/kv_choice_look.h"
#include "cmpt/kv_grid_statics.h"
#include "cmpt/kv_panel_look.h"
#include "estimate/estimate_settings.h"
#include "kv/kvtxlib/kv_ui.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/win/codepage.h"
#include "recognition/pdf_config.h"

void strip_crash_report(crash::Crash_Report& report) {
  report.delete_field("compiled with");
  report.delete_field("madExcept version");
}

void program_crash_handler(crash::Crash_Report& report) {
  strip_crash_report(report);
  on_crash(report, nullptr, host_program_name(true));
}

bool program_startup_windows() {
  crash::Crash_Settings settings;
  settings.program_title = host_program_name(true);
  crash::install(program_crash_handler, std::move(settings));

  program_startup();
  PdfConfig* config = pdf_config();
  // Reports go to the user's own data folder, not to a shared one.
  crash::Crash_Settings with_folder = crash::settings();
  with_folder.report_folder = config->data_folder_cp1250();
  crash::set_settings(std::move(with_folder));
  TIniForm::windows_config = &config->okna;
  TIniForm::set_ini_filename(win::utf16_to_cp1250(config->ini_file()));

  KV_std_grid::DefFontTable = grid_screen_fonts.data();
  KV_std_grid::DefTextElemTable = grid_screen_text_elems.data();
  KV_column_grid::IniFilename = config->ini_file();
  KV_column_grid::DefPrntTitleFont = &grid_print_fonts[1];   // "Tytuł wydruku"
  KV_column_grid::DefPrntHdrFtrFont = &grid_print_fonts[6];  // page header and footer
  KV_column_grid::PrintGrid = false;

  create_grid_fonts();
  // Qt's raster painter cuts a large fill into pieces for the threads of its pool, which
  // grows as larger areas come to be painted (a document's step 2 and 3). Every thread it
  // adds keeps a stack and a malloc arena of its own, so each later document found more
  // memory held than the first had: one helper paints the pieces, whatever the machine.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  // The library's panels, buttons and choice controls restyle with the forms.
  kv_register_panel_look_rules();
  kv_register_choice_look_rules();
  // Screen readers name the ribbon and the painted buttons.
  register_button_access();

  // No file name: the defaults stay and nothing is ever written.
  delete cfg_ogolne;
  cfg_ogolne = new Cfg_Ogolne();
  return true;
}

void program_shutdown_windows() {
  delete cfg_ogolne;
  cfg_ogolne = nullptr;
  free_grid_fonts();
  reset_grid_statics();
  TIniForm::windows_config = nullptr;
  TIniForm::reset_ini_filename();
  delete_pdf_config();
}

bool install_polish_qt_texts() {
  if (!QCoreApplication::instance()) return false;
  auto* translator = new QTranslator(QCoreApplication::instance());  // lives with the application
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QLocale(QLocale::Polish, QLocale::Poland), "qtbase", "_", folder)) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

namespace {

// The signal handler only writes a byte; the GUI thread reads it and closes.
int terminate_pipe[2] = {-1, -1};
bool terminate_requested = false;  // a SIGTERM came
bool quitting = false;             // the message loop has ended: the quit stores the settings

// Once a SIGTERM has come nothing waits on the user: a box still to be shown (a settings
// file that cannot be written) goes to standard error instead, and every box or dialog
// open, at the top of the stack or under another, is closed (its own loop ends when the
// code under it resumes).
void quit_without_boxes() {
  set_kv_ui(nullptr);
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->isModal()) window->close();
}

void on_terminate_signal(int) {
  const int saved = errno;
  const char byte = 1;
  (void)!::write(terminate_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void close_on_terminate_signal(std::function<void()> close) {
  if (terminate_pipe[0] < 0 && ::pipe2(terminate_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(terminate_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [close = std::move(close)] {
    char bytes[16];
    while (::read(terminate_pipe[0], bytes, sizeof bytes) > 0) {
    }
    terminate_requested = true;
    quit_without_boxes();
    if (!quitting) close();
  });
  struct sigaction sa {};
  sa.sa_handler = on_terminate_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
}

bool terminate_signal_came() { return terminate_requested; }

void quit_without_waiting_on_terminate() {
  quitting = true;
  if (terminate_requested) quit_without_boxes();
}
