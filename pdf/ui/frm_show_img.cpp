/*
 * Puts the picture question to the user in a modal form. ask_picture_text builds a form for each
 * question, fills it through prepare, waits in ShowModal and hands back the box's text along with
 * the result. The buttons carry Picture_Answer values as their modal results, so the answer needs
 * no translation. install_picture_text_ui makes this dialog's object the current Kv_Ui, which is
 * where recognise looks for it.
 */
#include "pdf/ui/frm_show_img.h"

#include <QImage>
#include <QString>

#include "platform/win/codepage.h"

using namespace vcl;

Tfrm_show_img_form::Tfrm_show_img_form(TComponent* owner) : TSizeForm(owner) {
  SetCaption(win::utf8_to_cp1250("Przepisz tekst z obrazka"));
  SetClientWidth(515);
  SetClientHeight(358);
  set_min_size(300, 300);

  button_bar = new TPanel(this);
  button_bar->SetParent(this);
  button_bar->SetHeight(40);
  button_bar->SetAlign(TAlign::alBottom);
  auto button = [this](const char* utf8, TModalResult result, int left, int width) {
    auto* b = new TButton(this);
    b->SetParent(button_bar);
    b->SetBounds(left, 6, width, 28);
    b->SetCaption(win::utf8_to_cp1250(utf8));
    b->ModalResult = result;
    return b;
  };
  btn_ok = button("OK", picture_answer_known, 8, 90);
  btn_ok->Default = true;
  btn_skip = button("Pomiń", picture_answer_skip, 106, 90);
  btn_skip_all = button("Pomiń wszystkie", picture_answer_skip_all, 204, 130);

  text_panel = new TPanel(this);
  text_panel->SetParent(this);
  text_panel->SetHeight(56);
  text_panel->SetAlign(TAlign::alBottom);
  text_label = new TLabel(this);
  text_label->SetParent(text_panel);
  text_label->SetBounds(8, 4, 300, 18);
  text_label->SetCaption("Przepisz widoczny tekst:");
  text = new Text_Combo_Box(this);
  text->SetParent(text_panel);
  text->SetBounds(8, 24, 499, 22);

  picture_box = new TPanel(this);
  picture_box->SetParent(this);
  picture_box->SetAlign(TAlign::alClient);
  img = new TImage(this);
  img->SetParent(picture_box);
  img->AutoSize = true;
  img->Transparent = true;
  img->SetBounds(0, 0, 1, 1);

  OnResize = [this](TObject*) { form_resize(); };
  OnShow = [this](TObject*) { form_show(); };
}

void Tfrm_show_img_form::prepare(const std::string& utf8_picture_file, const std::vector<std::string>& known_texts,
                                 const std::string& preset) {
  // The name must be UTF-8. A picture that does not load leaves the image as it was, but the form
  // still opens and can be answered.
  const QImage picture(QString::fromUtf8(utf8_picture_file.data(), static_cast<int>(utf8_picture_file.size())));
  if (!picture.isNull()) {
    img->Picture()->Assign(picture);
    img->SetBounds(0, 0, picture.width(), picture.height());
    img->PictureChanged();
  }
  text->set_items(known_texts);
  text->SetText(preset);
}

void Tfrm_show_img_form::form_resize() {
  // Keeps the right margin equal to the left one: 515 - 2 * 8 = 499, the width set in the
  // constructor.
  text->SetWidth(text_panel->Width() - 2 * text->Left());
}

void Tfrm_show_img_form::form_show() {
  if (text->Showing()) text->SetFocus();
}

int Kv_Qt_Picture_Ui::ask_picture_text(const std::string& picture_file, const std::vector<std::string>& known_texts,
                                       std::string& typed) {
  Tfrm_show_img_form form(nullptr);
  form.prepare(picture_file, known_texts, typed);
  const int answer = form.ShowModal();
  // Copied back whichever button was pressed; recognise keeps it only for picture_answer_known.
  typed = form.typed_text();
  return answer;
}

void install_picture_text_ui() {
  // Static, because set_kv_ui is given its address, which must stay valid after this function
  // returns.
  static Kv_Qt_Picture_Ui ui;
  set_kv_ui(&ui);
}
