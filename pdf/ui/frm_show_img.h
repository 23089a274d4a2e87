#pragma once
// The window of the picture-text question: the picture, the text box preset with the
// last text typed, and "OK", "Pomiń", "Pomiń wszystkie". The learning itself is the
// document's (pdf/show_img.h); this window only answers its question.
#include <string>
#include <vector>

#include "kv/kvtxlib/ui/kv_forms.h"
#include "kv/kvtxlib/ui/kv_qt_ui.h"
#include "pdf/show_img.h"
#include "pdf/ui/text_combo_box.h"
#include "platform/vcl/vcl_stdctrls.h"

class Tfrm_show_img_form : public TSizeForm {
public:
  explicit Tfrm_show_img_form(vcl::TComponent* owner);

  // Shows the picture (a file the platform cannot read leaves the picture empty) and
  // presets the text box; known_texts fill its list, sorted.
  void prepare(const std::string& utf8_picture_file, const std::vector<std::string>& known_texts,
               const std::string& text);
  std::string typed_text() const { return text->Text(); }
  std::vector<std::string> known_texts() const { return text->items(); }

  void form_resize();
  void form_show();

  vcl::TPanel* picture_box;
  vcl::TImage* img;
  vcl::TPanel* text_panel;
  vcl::TLabel* text_label;
  Text_Combo_Box* text;
  vcl::TPanel* button_bar;
  vcl::TButton* btn_ok;
  vcl::TButton* btn_skip;
  vcl::TButton* btn_skip_all;
};

// The windows' user interface with the picture question: the dialog, shown modally.
class Kv_Qt_Picture_Ui : public Kv_Qt_Ui, public Picture_Text_Ui {
public:
  int ask_picture_text(const std::string& picture_file, const std::vector<std::string>& known_texts,
                       std::string& text) override;
};

// Installs it as the current Kv_Ui (for the life of the process).
void install_picture_text_ui();
