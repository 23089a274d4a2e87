/*
 * Shows the program's folders and options in a dialog and writes them back to the shared
 * configuration. Each folder is a row of controls whose buttons carry the row number in their Tag;
 * folder_label and folder_setting turn that number into the panel showing the path and the setting
 * behind it. The controls hold Windows-1250 text and the settings UTF-16, so each transfer
 * converts. A folder picked with the choose button is stored at once, while OK stores all the rows
 * and check boxes. The window's position is loaded on construction and saved on destruction.
 */
#include "app/pdf_config_form.h"

#include "kv/kvtxlib/kv_ui.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/win/codepage.h"
#include "recognition/pdf_config.h"

using namespace vcl;

namespace {

using win::cp;

constexpr int small_image_choose = 0;  // among the main window's small images
constexpr int small_image_show = 26;
// Row n starts at 22 + n * 34, so the three rows lie at 22, 56 and 90, and the group box is 22 +
// 102 + 6 = 130 high.
constexpr int row_top = 22, row_step = 34;

}  // namespace

// The two pictures are copied into the dialog's own images_, whose address the buttons are given,
// so the caller's list is read only here. Without a list both indexes stay at -1.
Tfrm_pdf_config::Tfrm_pdf_config(TComponent* owner, const TcxImageList* small_images) : TIniForm(owner) {
  Name = "frm_pdf_config";
  int image_choose = -1, image_show = -1;
  if (small_images) {
    TBitmap picture;
    small_images->GetBitmap(small_image_choose, picture);
    image_choose = images_.Add(picture);
    small_images->GetBitmap(small_image_show, picture);
    image_show = images_.Add(picture);
  }
  SetCaption("Ustawienia");
  load_position("Ustawienia", 0, 312, 726, 497);

  group_folders = new TGroupBox(this);
  group_folders->SetParent(this);
  group_folders->SetCaption("Foldery");
  group_folders->SetBounds(8, 8, 710, row_top + 3 * row_step + 6);
  const char* row_captions[ROW_COUNT] = {"Folder zapisywania plików xml:", "Folder zapisywania plików xls:",
                                         "Folder otwierania plików:"};
  // Indexed by row, so that the loop near the end can disable whole rows; the named members set
  // after the loop point to the same controls.
  std::array<TPanel*, ROW_COUNT> labels{};
  std::array<KV_custom_button*, ROW_COUNT> choose{}, show{};
  for (int row = 0; row < ROW_COUNT; ++row) {
    const int top = row_top + row * row_step;
    auto* caption = new TLabel(this);
    caption->SetParent(group_folders);
    caption->SetCaption(cp(row_captions[row]));
    caption->SetBounds(12, top + 5, 180, 16);
    captions[size_t(row)] = caption;
    auto* label = new TPanel(this);
    label->SetParent(group_folders);
    label->SetBevelOuter(TBevelCut::bvLowered);
    label->SetAlignment(TAlignment::taLeftJustify);
    label->SetColor(clWindow);
    label->SetBounds(200, top, 396, 26);
    labels[size_t(row)] = label;
    auto* b = new KV_custom_button(this);
    b->SetParent(group_folders);
    b->set_image_list(&images_);
    b->set_image_index(image_choose);
    b->SetHint("Wybierz folder|Umożliwia wybór folderu"_cp);
    b->SetBounds(602, top, 26, 26);
    b->Tag = row;
    b->OnClick = [this](TObject* s) { btn_click(s); };
    choose[size_t(row)] = b;
    auto* o = new KV_custom_button(this);
    o->SetParent(group_folders);
    o->set_image_list(&images_);
    o->set_image_index(image_show);
    o->SetCaption("Pokaż"_cp);
    o->SetHint("Pokaż folder|Pokazuje dany folder w Eksploratorze Windows"_cp);
    o->SetBounds(632, top, 72, 26);
    o->Tag = row;
    o->OnClick = [this](TObject* s) { btn_open_click(s); };
    show[size_t(row)] = o;
  }
  label_xml = labels[ROW_XML];
  label_xls = labels[ROW_XLS];
  label_dane = labels[ROW_DANE];
  btn_xml = choose[ROW_XML];
  btn_xls = choose[ROW_XLS];
  btn_dane = choose[ROW_DANE];
  btn_open_xml = show[ROW_XML];
  btn_open_xls = show[ROW_XLS];
  btn_open_dane = show[ROW_DANE];

  group_options = new TGroupBox(this);
  group_options->SetParent(this);
  group_options->SetCaption("Opcje");
  group_options->SetBounds(8, group_folders->Top() + group_folders->Height() + 8, 710, 92);
  auto box = [this](const char* caption, int top) {
    auto* b = new TCheckBox(this);
    b->SetParent(group_options);
    b->SetCaption(cp(caption));
    b->SetBounds(12, top, 400, 19);
    return b;
  };
  check_save_xls = box("Zapisz kopię w xls", 20);
  check_aktualizacja = box("Automatyczna aktualizacja", 42);
  check_remember_szablon = box("Pamiętaj ostanio używany szablon", 64);

  group_password = new TGroupBox(this);
  group_password->SetParent(this);
  group_password->SetCaption(" Ustawienie hasła: "_cp);
  group_password->SetBounds(8, group_options->Top() + group_options->Height() + 8, 710, 80);
  edit_login = new TEdit(this);
  edit_login->SetParent(group_password);
  edit_login->SetBounds(12, 22, 200, 22);
  edit_password = new TEdit(this);
  edit_password->SetParent(group_password);
  edit_password->SetPasswordChar('*');
  edit_password->SetBounds(12, 50, 200, 22);
  group_password->Hide();

  btn_ok = new TButton(this);
  btn_ok->SetParent(this);
  btn_ok->SetCaption("OK");
  btn_ok->Default = true;
  btn_ok->OnClick = [this](TObject*) { btn_ok_click(); };
  btn_cancel = new TButton(this);
  btn_cancel->SetParent(this);
  btn_cancel->SetCaption("Anuluj");
  btn_cancel->Cancel = true;
  btn_cancel->ModalResult = mrCancel;
  // Keeps both buttons at the lower right corner, now and after each resize. Cancel ends 8 pixels
  // from the right edge (-96 + 88), OK ends 8 pixels before Cancel (-192 + 88 = -104), and both
  // end 10 above the bottom.
  auto place_buttons = [this] {
    const int top = ClientHeight() - 37;
    btn_cancel->SetBounds(ClientWidth() - 96, top, 88, 27);
    btn_ok->SetBounds(ClientWidth() - 192, top, 88, 27);
  };
  place_buttons();
  OnResize = [place_buttons](TObject*) { place_buttons(); };

  // Only the folder of the PDF files may be changed from here.
  for (int row : {ROW_XML, ROW_XLS}) {
    captions[size_t(row)]->SetEnabled(false);
    labels[size_t(row)]->SetEnabled(false);
    choose[size_t(row)]->SetEnabled(false);
    show[size_t(row)]->SetEnabled(false);
  }
  // Disabled boxes still show their settings, and btn_ok_click writes the same values back.
  check_save_xls->SetEnabled(false);
  check_aktualizacja->SetEnabled(false);
  check_remember_szablon->SetEnabled(false);

  // The handler reads the settings again each time the dialog is shown; the direct call fills the
  // controls already on construction.
  OnShow = [this](TObject*) { form_show(); };
  form_show();
}

// A destructor has no way to return the status, so a failed save is told to the user here.
Tfrm_pdf_config::~Tfrm_pdf_config() {
  if (Kv_Status st = save_position(); !st.ok()) kv_ui().message_box(Kv_Box_Kind::error, st.message());
}

// Null for a number that is no row; the click handlers rely on that to ignore a sender with a
// foreign Tag.
TPanel* Tfrm_pdf_config::folder_label(int row) const {
  switch (row) {
    case ROW_XML: return label_xml;
    case ROW_XLS: return label_xls;
    case ROW_DANE: return label_dane;
  }
  return nullptr;
}

// Points into the live configuration, so writing through it changes the setting at once. Null
// without a configuration or for an unknown row.
std::u16string* Tfrm_pdf_config::folder_setting(int row) const {
  PdfConfig* config = pdf_config();
  if (!config) return nullptr;
  switch (row) {
    case ROW_XML: return &config->xml_folder;
    case ROW_XLS: return &config->xls_folder;
    case ROW_DANE: return &config->dane_folder;
  }
  return nullptr;
}

// The results of folder_label and folder_setting are used unchecked: the configuration has just
// been tested and the loop stays within the known rows.
void Tfrm_pdf_config::form_show() {
  PdfConfig* config = pdf_config();
  if (!config) return;
  for (int row = 0; row < ROW_COUNT; ++row) folder_label(row)->SetCaption(win::utf16_to_cp1250(*folder_setting(row)));
  check_save_xls->SetChecked(config->auto_xls_save);
  check_aktualizacja->SetChecked(config->auto_aktualizacja);
  check_remember_szablon->SetChecked(config->remember_szablon);
}

// Giving up the folder dialog leaves both the label and the setting untouched.
void Tfrm_pdf_config::btn_click(TObject* sender) {
  auto* button = dynamic_cast<TControl*>(sender);
  TPanel* label = button ? folder_label(int(button->Tag)) : nullptr;
  if (!label) return;
  std::string folder = label->Caption();
  if (!SelectDirectory("Wybierz folder"_cp, "", folder)) return;
  // A stored folder ends with a separator: "/dane/pdf" becomes "/dane/pdf/". One that already ends
  // with a slash or backslash stays as it is, and so does an empty path.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  label->SetCaption(folder);
  if (std::u16string* setting = folder_setting(int(button->Tag))) *setting = win::cp1250_to_utf16(folder);
}

// Opens the path the label shows, not the one in the settings.
void Tfrm_pdf_config::btn_open_click(TObject* sender) {
  auto* button = dynamic_cast<TControl*>(sender);
  TPanel* label = button ? folder_label(int(button->Tag)) : nullptr;
  if (!label) return;
  // Nobody to open the folder: nothing to tell the user either.
  (void)open_with_default_program(label->Caption());
}

// Takes the folders from the labels, which form_show filled and btn_click may have changed.
// Without a configuration nothing is stored, but the dialog still closes with mrOk.
void Tfrm_pdf_config::btn_ok_click() {
  PdfConfig* config = pdf_config();
  if (config) {
    for (int row = 0; row < ROW_COUNT; ++row) *folder_setting(row) = win::cp1250_to_utf16(folder_label(row)->Caption());
    config->auto_xls_save = check_save_xls->Checked();
    config->auto_aktualizacja = check_aktualizacja->Checked();
    config->remember_szablon = check_remember_szablon->Checked();
  }
  SetModalResult(mrOk);
}

// The base class goes first, so that the tips of the six folder buttons are on whatever it sets.
void Tfrm_pdf_config::update_look() {
  TIniForm::update_look();
  for (KV_custom_button* b : {btn_xml, btn_xls, btn_dane, btn_open_xml, btn_open_xls, btn_open_dane})
    b->SetShowHint(true);
}
