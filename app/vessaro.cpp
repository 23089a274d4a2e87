// The program: the start-up routine, the main window and its message loop. The exit
// code is 0 whatever happened; what went wrong has been shown to the user.
#include <QCoreApplication>
#include <exception>

#include "app/main_form.h"
#include "app/program_startup.h"
#include "kv/kvtxlib/ui/kv_qt_ui.h"
#include "recognition/pdf_config.h"

int main(int argc, char** argv) {
  vcl::start_application(argc, argv);
  vcl::Application->Title = PROGRAM_NAME;
  install_qt_ui();
  install_polish_qt_texts();
  TMainForm* main_window = nullptr;  // the application's main form, deleted here at the end
  try {
    vcl::Application->Initialize();
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) TMainForm::program_arguments.push_back(arguments[i].toStdU16String());
    if (!program_startup_windows()) {
      vcl::stop_application();
      return 0;
    }
    vcl::Application->CreateForm(main_window);
    main_window->Show();
    close_on_terminate_signal([&main_window] {
      if (main_window) main_window->Close();
    });
    vcl::Application->Run();
  } catch (const std::exception& e) {
    vcl::Application->ShowException(e);
  } catch (...) {
    vcl::Application->ShowException(std::string_view());
  }
  quit_without_waiting_on_terminate();
  delete main_window;  // its destructor stores the settings
  main_window = nullptr;
  vcl::stop_application();
  return 0;
}
