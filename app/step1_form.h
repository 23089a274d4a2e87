#pragma once
// The first wizard page: opening a PDF (the open dialog, the recent files, dropped
// files all end in open_file), its pages in the viewer, and on the right the list of
// the shown templates, one large picture button each, from which the user picks the
// template of the printout. A right click on a built-in template shows its sample.
#include <memory>
#include <string>

#include "app/page_calls.h"
#include "app/viewer/view_pdf.h"
#include "app/viewer/view_xls.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_scroll.h"

class KV_Button;
class KV_Panel;
class KV_custom_button;
class PdfTemplate;
class TFormViewImg;
struct Wizard_Document;

class TFormStep1 : public TTabForm, public Page_Calls, private Viewer_Host {
public:
  static constexpr int button_height = 230;  // a template's button
  static constexpr int button_step = 235;    // button and gap: the list scrolls by this

  // Made by the main window (its loader and ribbon built), which shows document.
  TFormStep1(vcl::TComponent* owner, Wizard_Document& document);
  ~TFormStep1() override;

  // Every road of opening ends here: the open dialog, a recent file, a dropped file, a
  // file given on the command line. Does nothing while the main window is busy.
  void open_file(const std::u16string& path);
  // The open dialog (Ctrl+O).
  void ButtonOpenClick(vcl::TObject* sender);
  void clear_preview();

  // --- the template list --------------------------------------------------------------
  // The list button of template t at index i of the template list.
  void add_template_button(PdfTemplate* t, int index);
  // The shown templates' buttons in group order, and the group bulbs.
  void layout_templates();
  void scroll_up();
  void scroll_down();
  // Scrolls until the button of the template is near the top of the list.
  void scroll_to_template(int template_index);
  void show_templates(bool show);
  void ButtonTemplateMouseUp(vcl::TObject* sender, vcl::TMouseButton button);
  // User templates, from the drop-down of the group "Własne".
  void ButtonAddTemplateClick(vcl::TObject* sender);
  void ButtonModifyClick(vcl::TObject* sender);
  void ButtonDeleteClick(vcl::TObject* sender);
  void hide_user_menu();
  int list_height() const { return list_height_; }
  int list_offset() const { return list_offset_; }
  // The list button of template i (null without one).
  KV_Button* template_button(int index) const;

  // --- the pages --------------------------------------------------------------------
  void ButtonPrevPageClick(vcl::TObject* sender);
  void ButtonNextPageClick(vcl::TObject* sender);
  void ButtonFirstPageClick(vcl::TObject* sender);
  void ButtonLastPageClick(vcl::TObject* sender);
  void SpinPagesCurChange(vcl::TObject* sender);
  void ButtonZoomInClick(vcl::TObject* sender);
  void ButtonZoomOutClick(vcl::TObject* sender);
  // WM_USER+24 of the main window.
  void show_page(int n);

  // The application's message hook while the page is shown: arrows and the wheel
  // scroll the list, the wheel over the pages moves them.
  void message_hook(vcl::TMessage& message, bool& handled);
  void FormShow(vcl::TObject* sender);
  void FormHide(vcl::TObject* sender);

  TFormViewPdf* page_view() const { return page_view_.get(); }
  TFormViewImg* sample_popup() const { return sample_popup_.get(); }

  // Components, as the page lays them out.
  KV_Panel* PanelRight;
  KV_Panel* PanelScroll;
  KV_custom_button* ButtonUp;
  KV_custom_button* ButtonDown;
  vcl::TScrollBox* ScrollBox;
  vcl::TOpenDialog OpenDialog{this};
  vcl::TImageList* ImagesTemplate;  // 360 x 200: the list pictures of the built-in templates
  vcl::TImageList* Images;          // 32 x 32: check mark, two template icons, down and up arrows

private:
  // Viewer_Host: the main window's items as the viewer sets them.
  void set_page_spin(int n, int count) override;
  void set_item_enabled(Viewer_Item item, bool enabled) override;
  bool item_down(Viewer_Item item) const override;
  void set_item_down(Viewer_Item item, bool down) override;
  void set_item_image(Viewer_Item item, int image) override;
  bool busy() const override;

  void build_images();
  void set_arrow(KV_custom_button* button, bool enabled);
  // Applies template i as a choice of the user: to the step-2 table with undo when one is shown.
  void choose_template(int index);

  Wizard_Document& document_;
  std::unique_ptr<Tfrm_view_xls> sheet_view_;   // docked hidden, never shown with data
  std::unique_ptr<TFormViewPdf> page_view_;     // docked, fills the page
  std::unique_ptr<TFormViewImg> sample_popup_;  // made at the first right click
  int list_height_ = 0;  // bottom of the last shown button, in list coordinates
  int list_offset_ = 0;  // how far the list is scrolled down (a multiple of button_step)
};
