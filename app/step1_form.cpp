#include "app/step1_form.h"

#include "app/main_form.h"
#include "kv/kvtxlib/kv_messages.h"
#include "pdf/pdf_to_xml.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"

using namespace vcl;

TFormStep1* FormStep1 = nullptr;

TFormStep1::TFormStep1(TComponent* owner) : TTabForm(owner) {
  Name = "FormStep1";
  SetColor(clWindow);
}

namespace {

bool has_pdf_extension(const std::u16string& path) {
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos) return false;
  std::u16string ext = path.substr(dot);
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return ext == u".pdf";
}

}  // namespace

void TFormStep1::open_file(const std::u16string& path) {
  TMainForm* main = MainForm;
  PdfConfig* config = pdf_config();
  if (!main || !config || main->busy) return;
  main->ButtonCloseClick(nullptr);
  main->busy = true;
  config->source_file = path;
  record("open_file");
  const std::string shown = win::utf16_to_cp1250(path);
  // A file that did not open is not the current file: nothing to close, convert or
  // remember, and the ribbon says "Wybierz plik...".
  if (!has_pdf_extension(path)) {
    config->source_file.clear();
    warning(msg_cannot_read_file, shown.c_str());
    main->end_busy();
    main->refresh_ribbon();
    return;
  }
  main->step = 0;
  config->conversion_pending = 1;
  main->show_progress(true);
  KV::PdfToXml& loader = main->loader();
  const bool read = loader.open(win::posix_path(path));
  if (main->cancel) {
    // Stopped by "Anuluj": nothing to say, nothing loaded.
    // The loader keeps the pages read before the stop; they are no document.
    loader.open("");
    config->source_file.clear();
    config->conversion_pending = 0;
    main->cancel = false;
    main->show_progress(false);
    main->end_busy();
    main->refresh_ribbon();
    return;
  }
  main->show_progress(false);
  if (read && loader.loaded) {
    config->ostanio_otwarte.remove_item(path);
    viewer_page_count = loader.page_count();
    main->set_page_range(loader.page_count());
    loader.clear_page_range();
    record("viewer.zoom 0");
    record("viewer.show_page 1");
    main->set_page_spin(1, loader.page_count());
    main->refresh_ribbon();
    main->end_busy();
    return;
  }
  config->source_file.clear();
  config->conversion_pending = 0;
  main->end_busy();
  main->refresh_ribbon();
  if (loader.password_protected) warning(msg_cannot_read_file_pdf_pass, shown.c_str());
  else warning(msg_cannot_read_file, shown.c_str());
}

void TFormStep1::ButtonOpenClick(TObject*) {
  if (MainForm && MainForm->busy) return;
  PdfConfig* config = pdf_config();
  OpenDialog.Options |= ofFileMustExist;
  if (OpenDialog.InitialDir.empty() && config) OpenDialog.InitialDir = win::utf16_to_cp1250(config->dane_folder);
  OpenDialog.Filter = "Portable Document Format (PDF)|*.pdf";
  if (!OpenDialog.Execute()) return;
  if (Application) Application->ProcessMessages();
  open_file(win::cp1250_to_utf16(OpenDialog.FileName));
  OpenDialog.InitialDir = win::folder_of(OpenDialog.FileName);
}

void TFormStep1::clear_preview() {
  viewer_page_count = 0;
  record("clear_preview");
}

void TFormStep1::show_templates(bool show) { record(show ? "templates shown" : "templates hidden"); }
void TFormStep1::scroll_to_template(int index) { record("scroll_to_template " + std::to_string(index)); }
void TFormStep1::layout_templates() { record("layout_templates"); }
