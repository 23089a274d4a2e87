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
  try {
    vcl::Application->Initialize();
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) TMainForm::program_arguments.push_back(arguments[i].toStdU16String());
    if (!program_startup_windows()) {
      vcl::stop_application();
      return 0;
    }
    vcl::Application->CreateForm(MainForm);
    MainForm->Show();
    close_on_terminate_signal([] {
      if (MainForm) MainForm->Close();
    });
    vcl::Application->Run();
  } catch (const std::exception& e) {
    vcl::Application->ShowException(e);
  } catch (...) {
    vcl::Application->ShowException(std::string_view());
  }
  delete MainForm;  // its destructor stores the settings and sets the global to null
  MainForm = nullptr;
  vcl::stop_application();
  return 0;
}
