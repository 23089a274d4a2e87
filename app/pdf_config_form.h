#pragma once
// "Ustawienia": the folders of the settings with a button to choose each and one to
// open it with the desktop's file manager, and three option boxes. Only the folder from
// which PDF files are opened may be changed here; the other rows and the options are
// shown, disabled. A chosen folder is stored at once, whichever button closes the
// dialog.
#include <array>
#include <string>

#include "cmpt/kv_custom_button.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/vcl/vcl_extctrls.h"
#include "platform/ribbon/ribbon_items.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_stdctrls.h"

class Tfrm_pdf_config : public TIniForm {
public:
  // small_images: the main window's small pictures, of which the choose and show
  // buttons take theirs; not owned, may be null (buttons without pictures).
  explicit Tfrm_pdf_config(vcl::TComponent* owner, const vcl::TcxImageList* small_images = nullptr);
  ~Tfrm_pdf_config() override;

  enum Row : int { ROW_XML = 0, ROW_XLS = 1, ROW_DANE = 2, ROW_COUNT = 3 };

  void form_show();
  // A choose button: the row's folder as the user picks it, with a trailing "/".
  void btn_click(vcl::TObject* sender);
  // "Pokaż": the row's folder opened with the default program; a failure is not shown.
  void btn_open_click(vcl::TObject* sender);
  void btn_ok_click();
  void update_look() override;

  vcl::TGroupBox* group_folders;
  std::array<vcl::TLabel*, ROW_COUNT> captions{};
  // The folder of each row, shown sunken.
  vcl::TPanel* label_xml;
  vcl::TPanel* label_xls;
  vcl::TPanel* label_dane;
  KV_custom_button* btn_xml;
  KV_custom_button* btn_xls;
  KV_custom_button* btn_dane;
  KV_custom_button* btn_open_xml;
  KV_custom_button* btn_open_xls;
  KV_custom_button* btn_open_dane;
  vcl::TGroupBox* group_options;
  vcl::TCheckBox* check_save_xls;
  vcl::TCheckBox* check_aktualizacja;
  vcl::TCheckBox* check_remember_szablon;
  // The password group: hidden, nothing reads or writes it.
  vcl::TGroupBox* group_password;
  vcl::TEdit* edit_login;
  vcl::TEdit* edit_password;
  vcl::TButton* btn_ok;
  vcl::TButton* btn_cancel;

  vcl::TPanel* folder_label(int row) const;

private:
  std::u16string* folder_setting(int row) const;  // null without settings
  vcl::TImageList images_{this, 16, 16};           // the two button pictures
};
