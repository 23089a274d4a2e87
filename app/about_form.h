#pragma once
// The About box: a borderless picture with the maker's contact details, two web links
// and an e-mail link, centred on the screen. Esc, Enter and "Zamknij" close it. A link
// is underlined while the mouse is over it and cleared when the mouse moves on over
// the rest of the box; clicking it hands the address to the desktop's handler.
#include <string>
#include <string_view>

#include "cmpt/kv_custom_button.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/vcl/vcl_extctrls.h"
#include "platform/vcl/vcl_stdctrls.h"

class Tdlg_winieta_pdf : public TSizeForm {
public:
  explicit Tdlg_winieta_pdf(vcl::TComponent* owner);

  vcl::TImage* Image1;
  vcl::TShape* Shape1;
  vcl::TLabel* lbl_nazwa_firmy;
  vcl::TLabel* lbl_miasto;
  vcl::TLabel* lbl_ulica;
  vcl::TLabel* lbl_telefon;
  vcl::TLabel* lbl_http;
  vcl::TLabel* lbl_http_data;
  vcl::TLabel* lbl_email;
  KV_custom_button* btn_ok;

  void update_look() override;

  void btn_ok_click(vcl::TObject* sender);
  void form_key_down(vcl::TObject* sender, uint16_t& key, vcl::TShiftState shift);
  void linki_click(vcl::TObject* sender);
  void email_click(vcl::TObject* sender);
  void linki_mouse_move(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
  void pnl_mouse_move(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);

  // The address an e-mail caption holds: from the "@" back over the letters before it
  // ("e-mail: biuro@..." gives "biuro@..."); empty without an "@".
  static std::string email_address(std::string_view caption);

private:
  vcl::TLabel* add_label(const char* name, int left, int top, std::string_view utf8_caption, int height,
                         bool link);
};
