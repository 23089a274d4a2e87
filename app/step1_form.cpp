/*
 * Runs the first wizard step: it opens a PDF, shows its pages and offers a scrolling list of
 * template buttons. open_file drives the main window's loader and reports through document_, whose
 * busy, cancel and conversion_pending flags are shared with the rest of the program. Each button
 * belongs to its template and only sits in ScrollBox; layout_templates places the buttons, and the
 * scroll methods move them by whole steps while list_offset_ keeps count. While the form is shown,
 * an application-wide hook sends arrow keys to the list and wheel turns to the list or a viewer.
 * Without a main window there is no page view, and most ribbon work is skipped.
 */
#include "app/step1_form.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>

#include "app/main_form.h"
#include "app/ribbon_table.h"
#include "app/ribbon_popup.h"
#include "app/undo_history.h"
#include "app/sample_popup.h"
#include "app/step2_form.h"
#include "cmpt/kv_button.h"
#include "cmpt/kv_custom_button.h"
#include "cmpt/kv_panel.h"
#include "kv/kvtxlib/kv_messages.h"
#include "kv/kvtxlib/kv_ui.h"
#include "pdf/pdf_to_xml.h"
#include "platform/vcl/vcl_image.h"
#include "platform/vcl/vcl_mouse.h"
#include "platform/ribbon/ribbon_items.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"
#include "recognition/templates.h"

using namespace vcl;


namespace {

// The values are positions in Images. build_images adds the icons in this order and stops at
// image_up, so that one must stay last.
enum Step1_Image { image_check = 0, image_template = 1, image_template_alt = 2, image_down = 3, image_up = 4 };
// Templates choose from these pictures by index through sample_picture.
constexpr int sample_picture_count = 20;

// The list button of a template, kept in the template's step-1 slot: applying the
// template checks it. The button goes with the template.
class Step1_Template_Button : public Template_Control {
public:
  // Takes ownership of the button, so emptying the template's slot destroys it.
  explicit Step1_Template_Button(std::unique_ptr<KV_Button> button) : button_(std::move(button)) {}
  void set_checked(bool checked) override { button_->set_checked(checked); }
  KV_Button* button() const { return button_.get(); }

private:
  std::unique_ptr<KV_Button> button_;
};

KV_Button* button_of(const PdfTemplate* t) {
  if (!t) return nullptr;
  // Gives null for an empty slot as well as for a control of another class, so callers must test
  // the result.
  auto* c = dynamic_cast<Step1_Template_Button*>(t->controls[TEMPLATE_STEP1_BUTTON].get());
  return c ? c->button() : nullptr;
}

// The pictures of Images, drawn here: the program carries no icon files.
QImage make_step1_icon(int index) {
  // The size must match the 32 x 32 of the Images list.
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  switch (index) {
    case image_check:
      p.setPen(QPen(QColor(30, 140, 40), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 24), QPointF(26, 8)}));
      break;
    case image_template:
    case image_template_alt: {
      const QColor paper = index == image_template ? QColor(255, 255, 255) : QColor(255, 244, 214);
      p.setPen(QPen(QColor(90, 90, 110), 1.5));
      p.setBrush(paper);
      p.drawRect(QRectF(7, 4, 18, 24));
      // Draws four text lines, at y = 10, 14, 18 and 22.
      for (int y = 10; y < 26; y += 4) p.drawLine(QPointF(10, y), QPointF(22, y));
      break;
    }
    case image_down:
    case image_up: {
      QPainterPath arrow;
      if (index == image_down) {
        arrow.moveTo(6, 11);
        arrow.lineTo(26, 11);
        arrow.lineTo(16, 23);
      } else {
        arrow.moveTo(6, 21);
        arrow.lineTo(26, 21);
        arrow.lineTo(16, 9);
      }
      arrow.closeSubpath();
      p.fillPath(arrow, QColor(70, 100, 160));
      break;
    }
    default: break;
  }
  return image;
}

bool has_pdf_extension(const std::u16string& path) {
  // Looks at the text from the last dot on, so "Raport.PDF" passes while "a.pdf.zip" and a name
  // without a dot fail.
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos) return false;
  std::u16string ext = path.substr(dot);
  // Folding A to Z is enough, because the result is compared with ".pdf" alone.
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return ext == u".pdf";
}

// "Nie można odczytać zbioru ..." with the cause the file itself shows (the loader names
// only a password and a document without pages).
std::string unreadable_file_message(const std::u16string& path) {
  namespace fs = std::filesystem;
  const fs::path file(win::posix_path(path));
  std::error_code ec;
  // The error_code forms are used so that a bad path ends in a message and not in an exception.
  const fs::file_status status = fs::status(file, ec);
  // The cause left when every test below passes: the file is there, can be read, is not empty and
  // has a PDF header, yet did not load.
  const char* cause = "Plik PDF jest uszkodzony lub niepełny (na przykład przerwane pobieranie lub kopiowanie).";
  // The order matters, since the first match names the cause. A folder called "x.pdf" is reported
  // as a folder, and a missing file as missing even if its name has the wrong ending.
  if (fs::is_directory(status)) {
    cause = "To jest folder, nie plik PDF.";
  } else if (!fs::exists(status)) {
    cause = "Plik nie istnieje.";
  } else if (!has_pdf_extension(path)) {
    cause = "To nie jest plik PDF: jego nazwa nie kończy się na „.pdf”.";
  } else if (const auto size = fs::file_size(file, ec); !ec && size == 0) {
    cause = "Plik jest pusty.";
  } else if (std::ifstream in(file, std::ios::binary); !in) {
    cause = "Brak dostępu do pliku.";
  } else {
    // A PDF's header lies within its first 1024 bytes.
    std::string head(1024, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    // A file shorter than 1024 bytes fills only part of the buffer. Cutting it to the count really
    // read, say 300, keeps the search to the file's own bytes.
    head.resize(size_t(in.gcount()));
    if (head.find("%PDF-") == std::string::npos) cause = "To nie jest plik PDF: brak nagłówka „%PDF-”.";
  }
  // The message is put together in Windows-1250, so both the UTF-16 path and the UTF-8 cause are
  // converted first.
  const Kv_Format_Arg name = win::utf16_to_cp1250(path);
  return format_message_args(msg_cannot_read_file, std::span<const Kv_Format_Arg>(&name, 1)) + "\n" +
         win::utf8_to_cp1250(cause);
}

const char* item_name(Viewer_Item item) {
  switch (item) {
    case Viewer_Item::first_page:
      return ribbon_item::ButtonFirstPage;
    case Viewer_Item::prev_page:
      return ribbon_item::ButtonPrevPage;
    case Viewer_Item::next_page:
      return ribbon_item::ButtonNextPage;
    case Viewer_Item::last_page:
      return ribbon_item::ButtonLastPage;
    case Viewer_Item::zoom_in:
      return ribbon_item::ButtonZoomIn;
    case Viewer_Item::zoom_out:
      return ribbon_item::ButtonZoomOut;
    case Viewer_Item::setup_cols:
      return ribbon_item::ButtonSetupCols;
    case Viewer_Item::skip_cols:
      return ribbon_item::ButtonSkipCols;
  }
  // Reached only by a value outside the enumeration.
  return "";
}

}  // namespace

// --- construction ------------------------------------------------------------------------

TFormStep1::TFormStep1(TComponent* owner, Wizard_Document& document) : TTabForm(owner), document_(document) {
  Name = "FormStep1";
  SetColor(clWindow);
  SetBounds(0, 0, 1061, 656);
  // Showing and hiding the form switches the application's message hook on and off.
  OnShow = [this](TObject* s) { FormShow(s); };
  OnHide = [this](TObject* s) { FormHide(s); };

  Images = new TImageList(this, 32, 32);
  ImagesTemplate = new TImageList(this, 360, 200);
  build_images();

  PanelRight = new KV_Panel(this);
  PanelRight->Name = "PanelRight";
  PanelRight->SetParent(this);
  PanelRight->SetAlign(TAlign::alRight);
  PanelRight->SetWidth(417);
  PanelRight->SetBevelOuter(TBevelCut::bvNone);
  // TFormSkin picks panel colours by Tag: 1 gives this panel a colour of its own, and the -1 of
  // PanelScroll makes that one take its parent's.
  PanelRight->Tag = 1;
  PanelScroll = new KV_Panel(this);
  PanelScroll->Name = "PanelScroll";
  PanelScroll->SetParent(PanelRight);
  PanelScroll->SetAlign(TAlign::alClient);
  PanelScroll->SetBevelOuter(TBevelCut::bvNone);
  PanelScroll->Tag = -1;

  ButtonUp = new KV_custom_button(this);
  ButtonUp->Name = "ButtonUp";
  ButtonUp->SetParent(PanelScroll);
  ButtonUp->SetAlign(TAlign::alTop);
  ButtonUp->SetHeight(40);
  ButtonUp->set_image_list(Images);
  ButtonUp->set_image_index(image_up);
  ButtonUp->OnClick = [this](TObject*) { scroll_up(); };
  // Named for screen readers only (no tip is shown): the arrow is a picture.
  ButtonUp->SetHint(win::utf8_to_cp1250("Przewiń w górę|Przewija listę szablonów o jeden szablon w górę"));
  ButtonDown = new KV_custom_button(this);
  ButtonDown->Name = "ButtonDown";
  ButtonDown->SetParent(PanelScroll);
  ButtonDown->SetAlign(TAlign::alBottom);
  ButtonDown->SetHeight(40);
  ButtonDown->set_image_list(Images);
  ButtonDown->set_image_index(image_down);
  ButtonDown->OnClick = [this](TObject*) { scroll_down(); };
  ButtonDown->SetHint(win::utf8_to_cp1250("Przewiń w dół|Przewija listę szablonów o jeden szablon w dół"));

  ScrollBox = new TScrollBox(this);
  ScrollBox->Name = "ScrollBox";
  ScrollBox->SetParent(PanelScroll);
  ScrollBox->SetAlign(TAlign::alClient);
  // Both bars stay hidden because the list moves only through scroll_up and scroll_down, which
  // keep list_offset_ and the arrows in step with it.
  ScrollBox->HorzScrollBar.SetVisible(false);
  ScrollBox->VertScrollBar.SetVisible(false);
  ScrollBox->OnMouseWheelDown = [this](TObject*, TShiftState, TPoint, bool& handled) {
    scroll_down();
    // Marked as handled, so the box does not scroll by itself as well and leave list_offset_
    // behind.
    handled = true;
  };
  ScrollBox->OnMouseWheelUp = [this](TObject*, TShiftState, TPoint, bool& handled) {
    scroll_up();
    handled = true;
  };

  sheet_view_ = std::make_unique<Tfrm_view_xls>();
  sheet_view_->embed(this, TAlign::alClient, false);
  // The page view draws from the main window's loader, so without a window it is never created and
  // page_view_ stays null. Its uses elsewhere are guarded for that reason.
  if (document_.window) {
    sheet_view_->PopupMenu = new TdxBarPopupMenu(sheet_view_.get(), document_.window->Manager);
    new TdxPopup(sheet_view_->grid, sheet_view_->PopupMenu);
    page_view_ = std::make_unique<TFormViewPdf>(static_cast<Viewer_Host&>(*this), document_.window->loader());
    page_view_->embed(this, TAlign::alClient, true);
  }

  Template_List& list = pdf_templates();
  // Every template gets a button, even one not shown; layout_templates then decides which are
  // visible and where.
  for (int i = 0; i < list.count(); ++i) add_template_button(list.at(i), i);
  layout_templates();
}

TFormStep1::~TFormStep1() {
  // The hook captures this, so it has to be gone before the form is.
  FormHide(this);
  // The buttons live in the list box: they go before it.
  Template_List& list = pdf_templates();
  for (int i = 0; i < list.count(); ++i) list.at(i)->controls[TEMPLATE_STEP1_BUTTON].reset();
  sample_popup_.reset();
  // The page view was given this form as its host, so it is destroyed while the form still stands.
  page_view_.reset();
  sheet_view_.reset();
}

void TFormStep1::build_images() {
  // Adds the icons in the order of Step1_Image, so that each enumerator is its icon's index.
  for (int i = 0; i <= image_up; ++i) {
    TBitmap b;
    b.Assign(make_step1_icon(i));
    Images->Add(b);
  }
  for (int n = 0; n < sample_picture_count; ++n) {
    TBitmap b;
    // A picture that does not load leaves a white one: the numbers of the others stay.
    if (!load_resource_picture(b, list_picture_resource(n)).ok()) b.SetSize(360, 200);
    ImagesTemplate->Add(b);
  }
}

// --- the viewer's host -------------------------------------------------------------------

void TFormStep1::set_page_spin(int n, int count) {
  if (document_.window) document_.window->set_page_spin(n, count);
}

void TFormStep1::set_item_enabled(Viewer_Item item, bool enabled) {
  // The state is stored before the refresh, so the ribbon is brought up to date with the new
  // value. It is kept even without a window.
  document_.viewer_items.at(size_t(item)) = enabled;
  if (document_.window) document_.window->refresh_ribbon();
}

bool TFormStep1::item_down(Viewer_Item item) const {
  auto* button = document_.window ? document_.window->item_as<TdxBarButton>(item_name(item)) : nullptr;
  // An item that is missing, or is no TdxBarButton, counts as not down.
  return button && button->Down();
}

void TFormStep1::set_item_down(Viewer_Item item, bool down) {
  if (auto* button = document_.window ? document_.window->item_as<TdxBarButton>(item_name(item)) : nullptr)
    button->SetDown(down);
}

void TFormStep1::set_item_image(Viewer_Item item, int image) {
  if (document_.window) document_.window->item(item_name(item))->SetLargeImageIndex(image);
}

bool TFormStep1::busy() const { return document_.busy; }

// --- opening -----------------------------------------------------------------------------

void TFormStep1::open_file(const std::u16string& path) {
  TMainForm* main = document_.window;
  PdfConfig* config = pdf_config();
  if (!main || !config || document_.busy) return;
  // Asked before anything is changed, so a refusal leaves the open document and the flags as they
  // were.
  if (!main->close_document()) return;  // the user keeps the corrected table
  // Set before the load so that a second open or a page change is turned away. Every return from
  // here on goes through main->end_busy().
  document_.busy = true;
  // An "Anuluj" of an earlier conversion is not this load's: it starts uncancelled.
  document_.cancel = false;
  // Set before the load and cleared again on each path where no document results.
  config->source_file = path;
  record("open_file");
  const std::string shown = win::utf16_to_cp1250(path);
  // A file that did not open is not the current file: nothing to close, convert or
  // remember, and the ribbon says "Wybierz plik...".
  if (!has_pdf_extension(path)) {
    config->source_file.clear();
    warning_text(msg_cannot_read_file, unreadable_file_message(path));
    main->end_busy();
    main->refresh_ribbon();
    return;
  }
  document_.step = Wizard_Step::none;
  document_.conversion_pending = true;
  sheet_view_->embed(this, TAlign::alClient, false);
  if (page_view_) page_view_->embed(this, TAlign::alClient, true);
  main->show_progress(true);
  KV::PdfToXml& loader = main->loader();
  const bool read = loader.open(win::posix_path(path));
  // Tested before the result of the load, so a stopped load is not reported as an unreadable file.
  if (document_.cancel) {
    // Stopped by "Anuluj": nothing to say, nothing loaded.
    // The loader keeps the pages read before the stop; they are no document.
    loader.open("");
    config->source_file.clear();
    document_.conversion_pending = false;
    document_.cancel = false;
    main->show_progress(false);
    main->end_busy();
    main->refresh_ribbon();
    return;
  }
  main->show_progress(false);
  // A document without pages has nothing to show or convert: it counts as unreadable.
  if (read && loader.loaded && loader.page_count() > 0) {
    config->ostanio_otwarte.remove_item(path);
    main->set_page_range(loader.page_count());
    loader.clear_page_range();
    if (page_view_) {
      page_view_->page_count = loader.page_count();
      page_view_->zoom(0);
      page_view_->show_page(1, true);
    }
    record("viewer.show_page 1");
    main->refresh_ribbon();
    main->end_busy();
    return;
  }
  // The password flag, the over-budget page and the message are copied now, because
  // loader.open("") below makes the loader start afresh.
  const bool password = loader.password_protected;
  // A first page past the budget: its own message, which names the page.
  const bool over_budget = loader.over_budget_page() != 0;
  const std::string why = loader.open_status().message();
  // The load worked but gave no usable document, for example one with no pages, so the loader is
  // emptied.
  if (read) loader.open("");
  config->source_file.clear();
  document_.conversion_pending = false;
  // Busy state and ribbon are settled before a message appears, so the window behind it already
  // shows that no file is open.
  main->end_busy();
  main->refresh_ribbon();
  const Kv_Format_Arg name = shown;
  // True when the loader said no more than the general "cannot read" text. Only then is the cause
  // looked for in the file itself.
  const bool bare = why == format_message_args(msg_cannot_read_file, std::span<const Kv_Format_Arg>(&name, 1));
  // The most specific cause wins: the page budget, then a password, then the loader's own words,
  // then what the file shows.
  if (over_budget) kv_ui().message_box(Kv_Box_Kind::error, why);
  else if (password) warning(msg_cannot_read_file_pdf_pass, shown.c_str());
  else if (!bare) warning_text(msg_cannot_read_file, why);  // the loader named the cause
  else warning_text(msg_cannot_read_file, unreadable_file_message(path));
}

void TFormStep1::ButtonOpenClick(TObject*) {
  if (document_.busy) return;
  PdfConfig* config = pdf_config();
  OpenDialog.Options |= ofFileMustExist;
  // The configured folder serves only until a file has been picked; after that the dialog starts
  // in the folder of the last choice, even if that file did not open.
  if (OpenDialog.InitialDir.empty() && config) OpenDialog.InitialDir = win::utf16_to_cp1250(config->dane_folder);
  OpenDialog.Filter = "Portable Document Format (PDF)|*.pdf";
  if (!OpenDialog.Execute()) return;
  // Lets waiting events, such as repainting what the dialog covered, run before the load begins.
  if (Application) Application->ProcessMessages();
  // The name as the file system has it: a letter outside Windows-1250 must not be lost.
  open_file(OpenDialog.FileNameW);
  OpenDialog.InitialDir = win::folder_of(OpenDialog.FileName);
}

void TFormStep1::clear_preview() {
  record("clear_preview");
  sheet_view_->embed(this, TAlign::alClient, false);
  if (!page_view_) return;
  page_view_->embed(this, TAlign::alClient, true);
  page_view_->clear();
}

// --- the pages ---------------------------------------------------------------------------

void TFormStep1::ButtonPrevPageClick(TObject*) {
  // Like the other page and zoom commands, ignored while busy, when the loader the view draws from
  // is at work.
  if (page_view_ && !busy()) page_view_->prev_page();
}

void TFormStep1::ButtonNextPageClick(TObject*) {
  if (page_view_ && !busy()) page_view_->next_page();
}

void TFormStep1::ButtonFirstPageClick(TObject*) {
  if (page_view_ && !busy()) page_view_->first_page();
}

void TFormStep1::ButtonLastPageClick(TObject*) {
  if (page_view_ && !busy()) page_view_->last_page();
}

void TFormStep1::ButtonZoomInClick(TObject*) {
  if (page_view_ && !busy()) page_view_->zoom_in();
}

void TFormStep1::ButtonZoomOutClick(TObject*) {
  if (page_view_ && !busy()) page_view_->zoom_out();
}

void TFormStep1::SpinPagesCurChange(TObject*) {
  if (!document_.window) return;
  auto* spin = document_.window->item_as<TdxBarSpinEdit>(ribbon_item::SpinPages);
  // Keeps the page within the spin's limits: 99 typed in a spin of 1 to 12 asks for page 12.
  const int page = std::clamp(spin->Value(), spin->MinValue(), spin->MaxValue());
  // Posted and not called, so the page is shown only after the spin's change event has returned.
  PostMessage(document_.window, WM_SHOW_PAGE, page, 0);
}

void TFormStep1::show_page(int n) {
  record("viewer.show_page " + std::to_string(n));
  if (page_view_ && !busy()) page_view_->show_page(n, true);
}

// --- the template list -------------------------------------------------------------------

KV_Button* TFormStep1::template_button(int index) const { return button_of(pdf_templates().at(index)); }

void TFormStep1::add_template_button(PdfTemplate* t, int index) {
  if (!t) return;
  // Created without an owner, because the template's slot will own it. ScrollBox is just the
  // parent, which is why the destructor empties the slots itself.
  auto button = std::make_unique<KV_Button>(nullptr);
  KV_Button* b = button.get();
  b->SetParent(ScrollBox);
  b->set_icon_list(Images);
  b->set_check_i(image_check);
  b->SetBevelInner(TBevelCut::bvRaised);
  b->SetBevelOuter(TBevelCut::bvLowered);
  b->SetCaption(t->name);
  // The Tag is the template's index in the list. The handlers read it when an event comes, and
  // layout_templates renews it after a deletion has moved the indexes.
  b->Tag = index;
  b->SetBounds(5, 5, ScrollBox->ClientWidth() - 10, button_height);
  b->OnMouseUp = [this](TObject* s, TMouseButton mb, TShiftState, int, int) { ButtonTemplateMouseUp(s, mb); };
  // The keyboard brings the button it reaches into sight.
  b->OnEnter = [this](TObject* s) {
    if (auto* focused = dynamic_cast<KV_Button*>(s)) scroll_to_template(int(focused->Tag));
  };
  b->Font()->Style = fsBold;
  // The style was changed directly on the font object, so the button is told of it here.
  b->FontChanged();
  b->ImageAlign = at_BOTTOM;
  b->Type = bt_RADIO_BUTTON;
  // User templates have no sample picture, and for the same reason a right click on one opens no
  // sample.
  if (t->group != GROUP_USER) {
    b->set_img_list(ImagesTemplate);
    b->set_img_i(t->sample_picture);
  }
  KV_Colors& c = *b->Colors();
  if (t->group == GROUP_MORVENA) {
    // The numbers are in 0xBBGGRR order, as in a Windows COLORREF: 0xEBEBFF is red 255, green 235,
    // blue 235, a light pink.
    c.set_color(kci_gradient_hi, 0xEBEBFF);
    c.set_color(kci_gradient_lo, 0xC7C5F7);
    c.set_color(kci_border_hi, 0xDFDDFF);
    c.set_color(kci_border_lo, 0xA9ABFF);
    b->set_icon_i(t->id == 1 || t->id == 4 ? image_template_alt : image_template);
  } else if (t->group == GROUP_NORMA) {
    c.set_color(kci_gradient_hi, 0xEAEAEA);
    c.set_color(kci_gradient_lo, 0xC9C9C9);
    c.set_color(kci_border_hi, 0xE0E0E0);
    c.set_color(kci_border_lo, 0xACACAC);
  } else {
    c.set_color(kci_gradient_hi, 0xF7EEE6);
    c.set_color(kci_gradient_lo, 0xDEC9B6);
    c.set_color(kci_border_hi, 0xF2E4D5);
    c.set_color(kci_border_lo, 0xE3B28D);
  }
  t->controls[TEMPLATE_STEP1_BUTTON] = std::make_unique<Step1_Template_Button>(std::move(button));
}

void TFormStep1::layout_templates() {
  // One flag for each group, set once the group has a button on show; set_bulbs receives them all.
  bool flags[8] = {};
  Template_List& list = pdf_templates();
  KV_Button* last = nullptr;
  int k = 0;
  // One pass over the list for each group puts the buttons in group order and keeps list order
  // within a group. A template whose group is outside 0 to 7 is not placed.
  for (int g = 0; g < 8; ++g) {
    for (int i = 0; i < list.count(); ++i) {
      PdfTemplate* t = list.at(i);
      if (t->group != g) continue;
      // A template defined or renamed since the list was made gets its button here.
      if (!button_of(t)) add_template_button(t, i);
      KV_Button* b = button_of(t);
      if (!b) continue;
      if (b->Caption() != t->name) b->SetCaption(t->name);
      if (!t->shown) {
        // A hidden template does not advance k, so it leaves no gap in the list.
        b->SetVisible(false);
        continue;
      }
      b->SetBounds(5, k * button_step + 5, ScrollBox->ClientWidth() - 10, button_height);
      b->SetTabOrder(k);  // Tab and the arrows go down the list as it shows
      // The Tag takes i, the index in the list, and not k, the place on screen; the two differ as
      // soon as groups are mixed or templates hidden.
      b->Tag = i;
      b->SetVisible(true);
      flags[g] = true;
      last = b;
      ++k;
    }
  }
  // The bottom edge of the last visible button, or 0 for an empty list. It is taken while the
  // buttons stand at their unscrolled places.
  list_height_ = last ? last->Top() + last->Height() : 0;
  // The buttons have just been placed from the top, so the offset restarts at 0 and only the down
  // arrow can be of use.
  list_offset_ = 0;
  set_arrow(ButtonUp, false);
  set_arrow(ButtonDown, ScrollBox->Height() < list_height_);
  if (!document_.window) return;
  document_.window->set_bulbs(flags);
  document_.window->refresh_ribbon();  // "Własne" has templates or none
}

void TFormStep1::set_arrow(KV_custom_button* button, bool enabled) {
  // Leaves early when nothing changes, which spares a repaint at each scroll step.
  if (button->Enabled() == enabled) return;
  button->SetEnabled(enabled);
  button->Invalidate();
}

void TFormStep1::scroll_up() {
  // list_offset_ is how far the list has moved up, always a whole number of steps, so it comes
  // back to exactly 0 at the top.
  if (list_offset_ != 0) {
    ScrollBox->ScrollBy(0, button_step);
    list_offset_ -= button_step;
    if (list_offset_ == 0) set_arrow(ButtonUp, false);
  }
  set_arrow(ButtonDown, true);
}

void TFormStep1::scroll_down() {
  // Nothing moves once the end of the list is in view. With a box 400 high, a list of 700 and a
  // step of 200, the offset goes 0, 200, 400 and stops there, since 400 + 400 >= 700.
  if (ScrollBox->Height() + list_offset_ >= list_height_) return set_arrow(ButtonDown, false);
  ScrollBox->ScrollBy(0, -button_step);
  list_offset_ += button_step;
  if (ScrollBox->Height() + list_offset_ >= list_height_) set_arrow(ButtonDown, false);
  set_arrow(ButtonUp, true);
}

void TFormStep1::scroll_to_template(int template_index) {
  KV_Button* b = template_button(template_index);
  if (!b) return;
  // One more than the present position, so that the first comparison in the loop cannot match.
  int previous = b->Top() + 1;
  for (;;) {
    const int top = b->Top();
    // Stops when the button is near the top of the box or when the last step moved nothing, which
    // means the list has reached its end. Buttons lie at 5 plus whole steps and scrolling uses the
    // same step, so a button comes to rest at 5 unless the list ends first.
    if ((top >= 0 && top <= 100) || top == previous) return;
    previous = top;
    if (top < 0) scroll_up();
    else scroll_down();
  }
}

void TFormStep1::show_templates(bool show) {
  PanelRight->SetLeft(Width() - PanelRight->Width());
  PanelRight->SetVisible(show);
  // The choice is also kept in the configuration, which is skipped if there is none.
  if (PdfConfig* config = pdf_config()) config->pokaz_szablony = show;
}

void TFormStep1::choose_template(int index) {
  // The main window makes the choice when there is one; otherwise the template's options are
  // applied directly.
  if (document_.window) document_.window->choose_template(index);
  else if (PdfConfig* config = pdf_config()) config->apply_template(index, document_.options_page);
}

void TFormStep1::ButtonTemplateMouseUp(TObject* sender, TMouseButton button) {
  // A conversion pumps events: a template chosen meanwhile would change its options.
  if (busy()) return;
  auto* b = dynamic_cast<KV_Button*>(sender);
  PdfTemplate* t = b ? pdf_templates().at(int(b->Tag)) : nullptr;
  if (!t) return;
  choose_template(int(b->Tag));
  // Either button of the mouse has chosen the template by now; the right one goes on to show the
  // sample picture.
  if (button != TMouseButton::mbRight || t->group == GROUP_USER) return;
  // Created at the first right click and kept for later ones.
  if (!sample_popup_) sample_popup_ = std::make_unique<TFormViewImg>();
  ShowSamplePicture(sample_popup_.get(), b->Caption(), b->ImageIndex());
}

// --- user templates ----------------------------------------------------------------------

void TFormStep1::hide_user_menu() {
  if (!document_.window) return;
  TPanel* panel = document_.window->group_panel(GROUP_USER);
  // The entries are hidden one by one as well as the panel that holds them.
  for (int i = 0; i < panel->ControlCount(); ++i) panel->Controls(i)->SetVisible(false);
  panel->SetVisible(false);
  if (document_.window->Manager) document_.window->Manager->close_popups();
}

// Adding and editing user templates happen in the main window's template dialog.
void TFormStep1::ButtonAddTemplateClick(TObject* sender) {
  hide_user_menu();
  if (document_.window) document_.window->ButtonAddTemplateClick(sender);
}

void TFormStep1::ButtonModifyClick(TObject* sender) {
  hide_user_menu();
  if (document_.window) document_.window->ButtonModifyClick(sender);
}

void TFormStep1::ButtonDeleteClick(TObject* sender) {
  auto* control = dynamic_cast<TControl*>(sender);
  PdfConfig* config = pdf_config();
  Template_List& list = pdf_templates();
  PdfTemplate* t = control ? list.at(int(control->Tag)) : nullptr;
  // Built-in templates cannot be deleted. Both the group and the id are checked, because the id is
  // used below to find the entry in szablony.
  if (!config || !t || t->group != GROUP_USER || t->id < FIRST_USER_TEMPLATE_ID) return;
  // Copied because t is destroyed further down. It serves both as the id and as the index in the
  // list, and the steps below keep those two equal.
  const int d = t->id;
  hide_user_menu();
  // The edits recorded were made under the templates as they were.
  if (document_.undo) document_.undo->ClearAll();
  // szablony holds user templates only, so its index starts at the first user id: if that were 10,
  // template 12 would be entry 2.
  config->szablony.Delete(d - FIRST_USER_TEMPLATE_ID);
  if (document_.window) {
    TPanel* panel = document_.window->group_panel(GROUP_USER);
    // The entry is disabled and not destroyed, since sender may be one of these controls and its
    // click is still being handled.
    for (int i = 0; i < panel->ControlCount(); ++i)
      if (panel->Controls(i)->Tag == d) panel->Controls(i)->SetEnabled(false);
  }
  // Must come before the template is removed: if the deleted one is in use, template 0 takes over
  // while the list is still whole.
  if (config->current_template == d) config->apply_template(0, document_.options_page);
  // Later templates move down one place in the list, so their ids drop by one to match.
  for (int i = d + 1; i < list.count(); ++i) list.at(i)->id -= 1;
  list.take(d).reset();
  // A current template behind the deleted one is now one place lower. After deleting 12, the one
  // in use as 13 is applied again as 12.
  if (config->current_template > d) config->apply_template(config->current_template - 1, document_.options_page);
  // Closes the gap on screen and gives the remaining buttons their new Tags.
  layout_templates();
}

// --- the message hook --------------------------------------------------------------------

void TFormStep1::FormShow(TObject*) {
  // OnMessage is a single slot for the whole application, so the hook sees messages meant for any
  // window while this form is shown.
  if (Application) Application->OnMessage = [this](TMessage& m, bool& handled) { message_hook(m, handled); };
}

void TFormStep1::FormHide(TObject*) {
  if (Application) Application->OnMessage = nullptr;
}

void TFormStep1::message_hook(TMessage& message, bool& handled) {
  // While the sample picture is open, keys and wheel are left to it.
  if (sample_popup_ && sample_popup_->Visible()) return;
  if (message.Msg == WM_KEYDOWN) {
    if (message.WParam == VK_UP) scroll_up();
    else if (message.WParam == VK_DOWN) scroll_down();
    else return;
    // Keeps the arrow key from also reaching the focused control.
    handled = true;
    return;
  }
  if (message.Msg != WM_MOUSEWHEEL) return;
  // The wheel distance is a signed 16-bit value in the high word: 0xFF88 means -120, a turn
  // towards the user. Without the cast it would read as a large positive number.
  const int delta = int16_t(HIWORD(message.WParam));
  // Screen coordinates are signed too, since a monitor left of or above the main one has negative
  // positions.
  const TPoint at{int16_t(LOWORD(message.LParam)), int16_t(HIWORD(message.LParam))};
  // With true, disabled controls are found as well, so the wheel also works over them.
  TControl* target = FindDragTarget(at, true);
  if (!target) return;
  if (target == ScrollBox || target->Parent() == ScrollBox) {
    if (delta > 0) scroll_up();
    else scroll_down();
    handled = true;
    return;
  }
  // The control under the mouse may lie deep inside a viewer, so its parents are climbed until one
  // of the two views is met. If neither is, the message goes on as usual.
  for (TControl* c = target; c; c = c->Parent()) {
    if (page_view_ && c == page_view_.get()) {
      // Taken here: the strip's own scroll bar would move it a second time.
      page_view_->wheel(delta);
      handled = true;
      return;
    }
    if (c == sheet_view_.get()) {
      // The sheet view says whether it used the turn; if not, normal handling follows.
      handled = sheet_view_->wheel(delta);
      return;
    }
  }
}
