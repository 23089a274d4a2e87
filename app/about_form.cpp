/*
 * Builds a borderless contact window entirely in code and answers its mouse and key events. The
 * constructor stacks a picture, a transparent frame and the labels, and ties the controls to their
 * handlers. Hovering is shared work: a link underlines itself, and the frame, the plain labels and
 * the button take the underline away again. A click turns the label's own caption into an address
 * for open_url, so the link captions are data as well as text.
 */
#include "app/about_form.h"

#include <QChar>

#include "platform/vcl/vcl_dialogs.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

constexpr TColor navy = RGB(0, 0, 128);

// A letter as the system classifies characters (Polish letters too).
bool is_letter(char c) { return QChar(win::cp1250_to_unicode(static_cast<unsigned char>(c))).isLetter(); }

}  // namespace

Tdlg_winieta_pdf::Tdlg_winieta_pdf(TComponent* owner) : TSizeForm(owner) {
  Name = "dlg_winieta_pdf";
  SetBorderStyle(TBorderStyle::bsNone);
  SetPosition(TPosition::poScreenCenter);
  SetColor(clBtnFace);
  Font()->Name = "MS Sans Serif";
  Font()->SetHeight(-11);
  SetClientWidth(590);
  SetClientHeight(420);
  OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { form_key_down(s, key, shift); };
  const auto pnl_move = [this](TObject* s, TShiftState shift, int x, int y) { pnl_mouse_move(s, shift, x, y); };

  Image1 = new TImage(this);
  Image1->Name = "Image1";
  Image1->SetParent(this);
  Image1->SetBounds(0, 0, 590, 420);
  Image1->SetAlign(TAlign::alClient);
  Image1->Stretch = true;
  // Built into the program; without it the box shows its plain colour.
  (void)Image1->Picture()->LoadFromFile(":/pictures/about.png");
  Image1->PictureChanged();

  // Covers the same area as the picture and carries the mouse handler that the picture has not
  // got; the clear brush lets the picture show through.
  Shape1 = new TShape(this);
  Shape1->Name = "Shape1";
  Shape1->SetParent(this);
  Shape1->SetBounds(0, 0, 590, 420);
  Shape1->Pen.Color = clGray;
  Shape1->Brush.Style = TBrushStyle::bsClear;
  Shape1->OnMouseMove = pnl_move;

  lbl_nazwa_firmy = add_label("lbl_nazwa_firmy", 190, 250, "Tarkvel", -15, false);
  lbl_nazwa_firmy->Font()->Style = fsBold;
  lbl_miasto = add_label("lbl_miasto", 190, 270, "00-000 Przykładowo", -12, false);
  lbl_ulica = add_label("lbl_ulica", 190, 287, "ul. Przykładowa 1", -12, false);
  lbl_telefon = add_label("lbl_telefon", 190, 304, "tel. 000 000 000", -12, false);
  lbl_http = add_label("lbl_http", 420, 260, "www.example.com", -12, true);
  lbl_http_data = add_label("lbl_http_data", 420, 280, "dane.example.com", -12, true);
  lbl_email = add_label("lbl_email", 420, 300, "biuro@example.com", -12, true);
  lbl_http->OnClick = [this](TObject* s) { linki_click(s); };
  lbl_http_data->OnClick = [this](TObject* s) { linki_click(s); };
  lbl_email->OnClick = [this](TObject* s) { email_click(s); };

  btn_ok = new KV_custom_button(this);
  btn_ok->Name = "btn_ok";
  btn_ok->SetParent(this);
  btn_ok->SetBounds(7, 388, 80, 25);
  btn_ok->SetFlat(true);
  btn_ok->SetCaption("Zamknij");
  btn_ok->OnClick = [this](TObject* s) { btn_ok_click(s); };
  btn_ok->OnMouseMove = pnl_move;
}

// The label's mouse handler depends on link: a link underlines itself, while a plain label counts
// as background and clears the links.
TLabel* Tdlg_winieta_pdf::add_label(const char* name, int left, int top, std::string_view utf8_caption, int height,
                                     bool link) {
  auto* label = new TLabel(this);
  label->Name = name;
  label->SetParent(this);
  label->SetLeft(left);
  label->SetTop(top);
  label->SetTransparent(true);
  label->Font()->Name = "Tahoma";
  label->Font()->SetHeight(height);
  label->Font()->Color = link ? navy : clBlack;
  // Captions are kept in Windows-1250, one byte to a letter. email_address steps back byte by byte
  // and relies on that.
  label->SetCaption(win::utf8_to_cp1250(utf8_caption));
  if (link) {
    label->SetCursor(TCursor::crHandPoint);
    label->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) { linki_mouse_move(s, shift, x, y); };
  } else {
    label->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) { pnl_mouse_move(s, shift, x, y); };
  }
  return label;
}

void Tdlg_winieta_pdf::update_look() {
  // The base goes first, so that the fonts and link colours set below stand whatever it has done
  // to them.
  TSizeForm::update_look();
  lbl_nazwa_firmy->Font()->Size = 10;
  lbl_nazwa_firmy->Font()->Style = fsBold;
  for (TLabel* link : {lbl_http, lbl_http_data, lbl_email}) link->Font()->Color = navy;
}

void Tdlg_winieta_pdf::btn_ok_click(TObject*) { Close(); }

void Tdlg_winieta_pdf::form_key_down(TObject*, uint16_t& key, TShiftState) {
  if (key == 27 || key == 13) Close();
}

void Tdlg_winieta_pdf::linki_click(TObject* sender) {
  auto* label = dynamic_cast<TLabel*>(sender);
  if (!label) return;
  // Nobody to open it: nothing happens, as the box has nothing to say about it.
  (void)open_url("http://" + label->Caption());
}

std::string Tdlg_winieta_pdf::email_address(std::string_view caption) {
  const size_t at = caption.find('@');
  if (at == std::string_view::npos) return {};
  size_t start = at;
  while (start > 0 && is_letter(caption[start - 1])) --start;
  return std::string(caption.substr(start));
}

void Tdlg_winieta_pdf::email_click(TObject* sender) {
  auto* label = dynamic_cast<TLabel*>(sender);
  if (!label) return;
  const std::string address = email_address(label->Caption());
  if (address.empty()) return;
  (void)open_url("mailto:" + address);
}

void Tdlg_winieta_pdf::linki_mouse_move(TObject* sender, TShiftState, int, int) {
  // Only sets the underline; taking it away is left to pnl_mouse_move, called by the controls
  // around the links.
  if (auto* label = dynamic_cast<TLabel*>(sender)) label->Font()->Style = fsUnderline;
}

void Tdlg_winieta_pdf::pnl_mouse_move(TObject*, TShiftState, int, int) {
  // The flag is tested first, so a link's font is written only when there is an underline to
  // remove, not at every mouse move.
  for (TLabel* link : {lbl_http, lbl_email, lbl_http_data})
    if (link->Font()->Style & fsUnderline) link->Font()->Style = 0;
}
