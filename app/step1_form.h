#pragma once
// The first wizard page: opening a PDF (the open dialog, the recent files, dropped
// files all end in open_file), its pages in the viewer and the templates.
#include <string>

#include "app/page_calls.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/vcl/vcl_dialogs.h"

class TFormStep1 : public TTabForm, public Page_Calls {
public:
  explicit TFormStep1(vcl::TComponent* owner);

  // Every road of opening ends here: the open dialog, a recent file, a dropped file, a
  // file given on the command line. Does nothing while the main window is busy.
  void open_file(const std::u16string& path);
  // The open dialog (Ctrl+O).
  void ButtonOpenClick(vcl::TObject* sender);
  void clear_preview();
  void show_templates(bool show);
  void scroll_to_template(int template_index);
  void layout_templates();

  vcl::TOpenDialog OpenDialog{this};
  int viewer_page_count = 0;  // the pages the viewer lays out
};

extern TFormStep1* FormStep1;

