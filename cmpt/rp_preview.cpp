/*
 * Shows a report page by page in a modal dialog, with zoom, navigation and a contents tree, and
 * sends it to the printer or a PDF file. execute has a producer write the report,
 * execute_from_file loads a stored one; both go through begin_run, then preview or print, and
 * finish with end_run, which frees the report. Pages on screen and on paper are replayed from that
 * one report. Three counts of pages meet here: positions in the report from 1, the preview's pages
 * from 0 at the start of the range, and the printed numbers, shifted by first_page_. A change of
 * range, zoom or room must be followed by set_page_size.
 */
#include "cmpt/rp_preview.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "cmpt/kv_combo.h"
#include "cmpt/kv_custom_button.h"
#include "cmpt/kv_number_edit.h"
#include "cmpt/kv_panel.h"
#include "cmpt/kv_print_preview.h"
#include "cmpt/kv_splitter.h"
#include "kv/kvtxlib/kv_ui.h"
#include "kv/kvtxlib/kv_winhelp.h"
#include "kv/kvtxlib/ui/kv_printer_object.h"
#include "platform/vcl/vcl_comctrls.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_printers.h"
#include "platform/vcl/vcl_scroll.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/vcl/vcl_treeview.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

const char* const placement_key = "Podglad wydr.";
const char* const cannot_print = "Nie możliwy jest wydruk tej tabeli."_cp;
// The order must follow the zoom constants: the index chosen in the combo is used directly as the
// zoom value and is also what gets saved.
const char* const zoom_names[] = {"300%", "200%", "150%", "100%", "szerokość strony"_cp, "cała strona"_cp};
constexpr int default_zoom = zoom_page_width;
constexpr int default_tree_width = 217;

// The numbers of a placement's data text ("4, 0, 217"); missing or bad ones keep
// their defaults.
void read_numbers(const std::string& text, int* numbers, int count) {
  // "4, , 217" sets the first and third number and leaves the second as it was. The loop ends when
  // the text or the wanted count runs out.
  size_t at = 0;
  for (int i = 0; i < count && at <= text.size(); ++i) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(at, end - at);
    const size_t first = item.find_first_not_of(' ');
    item = first == std::string::npos ? std::string() : item.substr(first);
    int value = 0;
    // from_chars does not skip spaces, so they are removed above. It stops at the first strange
    // character, so "12abc" gives 12; a number too large for int is an error and the default
    // stays.
    const auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (ec == std::errc() && p != item.data()) numbers[i] = value;
    at = end + 1;
  }
}

// The readiness of a printer (printer_status): a system queue through the spooler, a
// PDF file always. A queue the spooler does not know is taken as ready: its job will tell.
bool printer_ready(TPrinter& printer, PRINTER_STATUS& status) {
  // Starts as ready, so a query that fails without giving a code counts as ready too.
  uint8_t code = kv_printer_ready;
  const bool ready = printer_status(&printer, &code);
  status = code;
  return ready || code == kv_printer_ready;
}

KV_Panel* plain_panel(TComponent* owner, TWinControl* parent, TAlign align, int tag) {
  auto* p = new KV_Panel(owner);
  p->SetParent(parent);
  p->SetBevelOuter(TBevelCut::bvNone);
  p->Tag = tag;
  p->SetAlign(align);
  return p;
}

// A lowered line two pixels high.
KV_Panel* line_panel(TComponent* owner, TWinControl* parent, TAlign align) {
  auto* p = new KV_Panel(owner);
  p->SetParent(parent);
  p->SetBevelOuter(TBevelCut::bvLowered);
  p->SetHeight(2);
  p->SetAlign(align);
  return p;
}

KV_custom_button* bar_button(TComponent* owner, TWinControl* parent, TImageList* images, int image, const char* hint,
                             KV_BUTTON_POS position) {
  auto* b = new KV_custom_button(owner);
  b->SetParent(parent);
  b->SetBounds(0, 0, 28, 28);
  b->set_image_list(images);
  b->set_image_index(image);
  b->SetAllowAllUp(true);
  b->Position = position;
  b->SetHint(hint);
  b->SetShowHint(true);
  return b;
}

}  // namespace

// While the dialog is shown, the wheel anywhere in the application scrolls the pages.
class Tdlg_rp_preview::Wheel_Redirect : public QObject {
public:
  explicit Wheel_Redirect(KV_print_preview* preview) : preview_(preview) {}

protected:
  // Only events sent to widgets are taken; other objects, such as windows, get theirs as usual.
  // The event is then used up, so that a list or edit under the mouse does not scroll as well, and
  // a purely sideways turn does nothing.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Wheel || !watched->isWidgetType()) return QObject::eventFilter(watched, e);
    const auto* wheel = static_cast<QWheelEvent*>(e);
    const int delta = wheel->angleDelta().y();
    // The message carries the turn in the high word, as Windows does: one notch down is -120.
    if (delta != 0) preview_->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0);
    return true;
  }

private:
  KV_print_preview* preview_;  // not owned: the dialog's
};

Tdlg_rp_preview::Tdlg_rp_preview(KV_printer* printer, TComponent* owner) : TIniForm(owner), printer_(printer) {
  build_form();
  // Zoom, contents shown (0 or 1) and width of the tree, in the order in which the destructor
  // writes them.
  int data[3] = {default_zoom, 0, default_tree_width};
  read_numbers(load_position(placement_key, 560, 180, 640, 580), data, 3);
  // The saved text may hold anything, and the value serves as an index into the zoom names, so it
  // is forced into their range.
  zoom_index_ = std::clamp(data[0], 0, int(std::size(zoom_names)) - 1);
  btn_show_index->SetDown(data[1] != 0);
  tree->SetWidth(std::max(0, data[2]));
  // With false the pages are not sized: the combo is still empty and there is no report yet.
  btn_show_index_click(false);
  for (const char* name : zoom_names) combo_zoom->Items()->Add(name);
  // The dialog starts with the whole page; the saved zoom waits in zoom_index_ until execute puts
  // it into the combo for a preview.
  combo_zoom->SetItemIndex(zoom_whole_page);
}

Tdlg_rp_preview::~Tdlg_rp_preview() {
  // The filter holds a plain pointer to the preview, so it must go before the form destroys its
  // controls.
  wheel_redirect_.reset();
  const std::string data = std::to_string(zoom_index_) + ", " + (btn_show_index->Down() ? "1" : "0") + ", " +
                           std::to_string(tree->Width());
  if (Kv_Status st = save_position(data); !st.ok()) kv_ui().message_box(Kv_Box_Kind::error, st.message());
}

void Tdlg_rp_preview::make_images() {
  images = new TImageList(this, 16, 16);
  // Each call adds one image to the list, so the order of the calls gives the index that
  // bar_button is later passed. A new image goes at the end, or the buttons change their pictures.
  auto glyph = [this](auto draw) {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x4E, 0x99));
    draw(p);
    // The painter must let go of the image before it is copied into the bitmap.
    p.end();
    TBitmap b;
    b.Assign(img);
    images->Add(b);
  };
  // 0: the table of contents, a page with lines of text.
  glyph([](QPainter& p) {
    p.setBrush(Qt::white);
    p.setPen(QColor(0x1F, 0x4E, 0x99));
    p.drawRect(2, 1, 11, 13);
    for (int y = 4; y <= 11; y += 2) p.drawLine(4, y, y == 11 ? 8 : 11, y);
  });
  auto arrow_left = [](QPainter& p, int x) { p.drawPolygon(QPolygon({QPoint(x + 5, 3), QPoint(x + 5, 13), QPoint(x, 8)})); };
  auto arrow_right = [](QPainter& p, int x) { p.drawPolygon(QPolygon({QPoint(x, 3), QPoint(x, 13), QPoint(x + 5, 8)})); };
  glyph([&](QPainter& p) {  // 1: first page
    p.drawRect(3, 3, 2, 11);
    arrow_left(p, 7);
  });
  glyph([&](QPainter& p) { arrow_left(p, 5); });   // 2: previous page
  glyph([&](QPainter& p) { arrow_right(p, 6); });  // 3: next page
  glyph([&](QPainter& p) {                         // 4: last page
    arrow_right(p, 4);
    p.drawRect(11, 3, 2, 11);
  });
}

// Creates the controls in code, each owned by the form, which frees them; the destructor therefore
// deletes none. It must run before anything else in the constructor, since the saved settings are
// applied to these controls.
void Tdlg_rp_preview::build_form() {
  SetCaption("Podgląd wydruku"_cp);
  SetClientWidth(737);
  SetClientHeight(537);
  Font()->Name = "MS Sans Serif";
  Font()->SetHeight(-11);
  // The form gets each key before the focused control, which is what lets on_key_down scroll the
  // pages from anywhere in the dialog.
  KeyPreview = true;
  SetPosition(TPosition::poMainFormCenter);
  make_images();

  pnl_main = plain_panel(this, this, TAlign::alTop, 1);
  pnl_main->SetBorderWidth(2);
  pnl_top = plain_panel(this, pnl_main, TAlign::alTop, -1);
  pnl_top->SetHeight(32);
  pnl_main->SetAutoSize(true);

  KV_Panel2 = plain_panel(this, pnl_top, TAlign::alNone, -1);
  KV_Panel2->SetBorderWidth(1);
  KV_Panel2->SetBounds(0, 1, 35, 30);
  KV_Panel2->SetShowHint(false);
  // The part of the hint before the bar is the short one shown at the mouse, the rest is the long
  // one. The Down state of this button is the only record of whether the contents are shown:
  // btn_show_index_click reads it and the destructor saves it.
  btn_show_index = bar_button(this, KV_Panel2, images, 0, "Spis treści|Pokazuje panel ze spisem treści"_cp,
                              BP_NONE);
  btn_show_index->SetLeft(1);
  btn_show_index->SetTop(1);
  btn_show_index->SetGroupIndex(1);
  btn_show_index->SetDown(true);
  btn_show_index->OnClick = [this](TObject*) { btn_show_index_click(true); };

  txt_zoom = new TLabel(this);
  txt_zoom->SetParent(pnl_top);
  txt_zoom->SetAutoSize(false);
  txt_zoom->SetAlignment(TAlignment::taRightJustify);
  txt_zoom->SetLayout(TTextLayout::tlCenter);
  txt_zoom->SetCaption("Powiększenie:"_cp);
  txt_zoom->SetBounds(38, 1, 90, 30);

  combo_zoom = new KV_combo(this);
  combo_zoom->SetParent(pnl_top);
  combo_zoom->SetStyle(TComboBoxStyle::csDropDownList);
  combo_zoom->SetBounds(132, 5, 121, 21);
  combo_zoom->OnChange = [this](TObject*) { zoom_change(); };

  bar_btns = plain_panel(this, pnl_top, TAlign::alNone, -1);
  bar_btns->SetBorderWidth(1);
  bar_btns->SetBounds(260, 1, 134, 30);
  bar_btns->SetShowHint(false);
  sep_01 = bar_button(this, bar_btns, images, -1, "", BP_NONE);
  sep_01->set_separator(true);
  sep_01->SetEnabled(false);
  btn_first = bar_button(this, bar_btns, images, 1, "Pierwsza strona|Wyświetlaj od pierwszej strony"_cp, BP_LEFT);
  btn_prev = bar_button(this, bar_btns, images, 2, "Poprzednia strona|Wyświetlaj poprzednią stronę"_cp,
                        BP_CENTER);
  btn_next = bar_button(this, bar_btns, images, 3, "Następna strona|Wyświetlaj następną stronę"_cp,
                        BP_CENTER);
  btn_last = bar_button(this, bar_btns, images, 4, "Ostatnia strona|Wyświetlaj ostatnią stronę"_cp, BP_RIGHT);
  // The buttons stand side by side in the order of the list, each starting where the one before it
  // ends.
  int x = 1;
  for (KV_custom_button* b : {sep_01, btn_first, btn_prev, btn_next, btn_last}) {
    b->SetLeft(x);
    b->SetTop(1);
    x += b->Width();
  }
  btn_first->OnClick = [this](TObject*) { first_click(); };
  btn_prev->OnClick = [this](TObject*) { prev_click(); };
  btn_next->OnClick = [this](TObject*) { next_click(); };
  btn_last->OnClick = [this](TObject*) { last_click(); };

  txt_goto = new TLabel(this);
  txt_goto->SetParent(pnl_top);
  txt_goto->SetAutoSize(false);
  txt_goto->SetAlignment(TAlignment::taRightJustify);
  txt_goto->SetLayout(TTextLayout::tlCenter);
  txt_goto->SetCaption("Strona:");
  txt_goto->SetBounds(398, 1, 50, 30);

  edit_goto = new KV_number_edit(this);
  edit_goto->SetParent(pnl_top);
  edit_goto->SetBounds(452, 5, 49, 21);
  // The minus is allowed because printed numbers may be negative: with a first page number of -1
  // the first position is page -1.
  edit_goto->set_char_range("0123456789-");
  edit_goto->SetText("0");
  edit_goto->OnExit = [this](TObject*, bool&) { edit_goto_exit(); };
  // A page number has no decimals: 3.9 is shown as 3.
  edit_goto->OnFormat = [](TObject*, double value, std::string& text) {
    text = std::to_string(static_cast<long long>(std::trunc(value)));
  };
  updn_goto = new TUpDown(this);
  updn_goto->SetParent(pnl_top);
  updn_goto->SetAssociate(edit_goto);
  updn_goto->OnClick = [this](TObject*, TUDBtnType) { updn_goto_click(); };

  txt_range = new TLabel(this);
  txt_range->SetParent(pnl_top);
  txt_range->SetLayout(TTextLayout::tlCenter);
  txt_range->SetAutoSize(false);
  txt_range->SetBounds(528, 1, 200, 30);

  KV_Panel1 = line_panel(this, this, TAlign::alTop);
  pnl_bottom = plain_panel(this, this, TAlign::alBottom, 2);
  pnl_bottom->SetHeight(37);
  pnl_line = line_panel(this, this, TAlign::alBottom);
  pnl_buttons = plain_panel(this, pnl_bottom, TAlign::alRight, -1);
  pnl_buttons->SetWidth(188);
  btn_move = new TButton(this);
  btn_move->SetParent(pnl_buttons);
  btn_move->SetCaption("&Drukuj");
  btn_move->SetBounds(0, 6, 90, 25);
  btn_cancel = new TButton(this);
  btn_cancel->SetParent(pnl_buttons);
  btn_cancel->SetCaption("&Anuluj");
  btn_cancel->SetBounds(95, 6, 90, 25);
  btn_cancel->Cancel = true;
  btn_cancel->ModalResult = mrCancel;

  tree = new TTreeView(this);
  tree->SetParent(this);
  // Tree and splitter are both aligned left, the tree nearer the edge, so dragging the splitter
  // sizes the tree; the preview fills what is left.
  tree->SetAlign(TAlign::alLeft);
  tree->SetWidth(default_tree_width);
  tree->SetBorderWidth(0);
  tree->OnChange = [this](TObject*, TTreeNode* node) { tree_change(node); };
  splitter = new KV_splitter(this);
  splitter->SetParent(this);
  splitter->SetAlign(TAlign::alLeft);
  splitter->SetWidth(4);
  splitter->SetBeveled(true);
  splitter->set_bevel_type(bvtStripes);
  splitter->ResizeStyle = TResizeStyle::rsUpdate;
  splitter->SetColor(RGB(194, 218, 242));
  splitter->set_colors(kv_border_lo, RGB(51, 120, 213));
  splitter->set_colors(kv_border_hi, RGB(233, 241, 250));
  preview = new KV_print_preview(this);
  preview->SetParent(this);
  preview->SetAlign(TAlign::alClient);
  preview->Centered = true;
  preview->OnDrawPage = [this](TObject*, TBitmap* bitmap, int page) { preview_draw_page(bitmap, page); };
  preview->OnChangePage = [this](TObject*, int page) { preview_change_page(page); };
  preview->OnClick = [this](TObject*) { work_area_click(); };

  dialog_setup = new TPrinterSetupDialog(this);
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) { on_key_down(key, shift); };
}

// --- page numbers -----------------------------------------------------------------
int Tdlg_rp_preview::stop_range() const {
  // An end of 0, or one beyond the report, means the last page. With 10 pages an end of 0 or 12
  // gives 10 and an end of 4 gives 4. The result may lie below the start, and the range is then
  // empty.
  if (range_end_ == 0 || range_end_ >= page_count_) return page_count_;
  return range_end_;
}

// The two conversions undo each other: with a first page number of 5, position 3 is printed as 7,
// and order_page_no(7) gives 3 again.
int Tdlg_rp_preview::real_page_no(int position) const { return int16_t(position + first_page_ - 1); }
int Tdlg_rp_preview::order_page_no(int number) const { return int16_t(number - first_page_ + 1); }

// --- a run ----------------------------------------------------------------------------
void Tdlg_rp_preview::begin_run(const char* title, bool printable, const double margins[4], const win::LOGFONTA* fonts,
                                int font_count, const TPen* pens, int pen_count, int copies, int first_page_number,
                                int range_start, int range_end) {
  title_ = title ? title : "";
  btn_move->SetVisible(printable);
  // For a report that may not be printed the handler is taken off as well as the button hidden, so
  // one left from an earlier run cannot start a print.
  btn_move->OnClick = printable ? TNotifyEvent([this](TObject*) { print_click(); }) : TNotifyEvent();
  // Fonts and pens are kept as pointers, not copied. The caller's arrays must live until the run
  // ends, since the report is given them when it is built.
  fonts_ = fonts;
  font_count_ = font_count;
  pens_ = pens;
  pen_count_ = pen_count;
  copies_ = std::max(1, copies);
  first_page_ = first_page_number;
  // Positions count from 1: an unset start (0) or one before the report is its first page.
  range_start_ = std::max(1, range_start);
  range_end_ = range_end;  // 0: to the last page; below the start: no page
  set_margins(margins[0], margins[1], margins[2], margins[3]);
  // With no pages counted yet, the sizing below gives the preview an empty set instead of pages of
  // the last run.
  page_count_ = 0;
  set_page_size();
}

void Tdlg_rp_preview::end_run() {
  // From here on preview_draw_page paints blank paper and tree_change does nothing, as both check
  // for the report first.
  raport_.reset();
  page_count_ = 0;
  preview->set_pages(0, preview->PageWidth(), preview->PageHeight());
}

// True means printed: for a preview the dialog was closed by a print that succeeded, for immediate
// printing the print itself succeeded. An exception on the way counts as a failure, and end_run is
// reached in every case once there is a printer.
bool Tdlg_rp_preview::execute(Producer producer, Print_Step before, Print_Step after,
                              KV_raport::Page_Callback page_callback, void* data, double margin_left,
                              double margin_right, double margin_top, double margin_bottom, const win::LOGFONTA* fonts,
                              int font_count, const TPen* pens, int pen_count, PRINT_TYPE type, bool printable,
                              const char* title, int copies, int first_page_number, int range_start, int range_end,
                              const TBitmap* background, Printer_Status_Callback status) {
  if (!printer_) return false;
  bool result = false;
  try {
    raport_ = std::make_unique<KV_raport>(printer_);
    producer_ = producer;
    before_ = before;
    after_ = after;
    page_callback_ = page_callback;
    data_ = data;
    status_ = std::move(status);
    const double margins[4] = {margin_left, margin_right, margin_top, margin_bottom};
    begin_run(title, printable, margins, fonts, font_count, pens, pen_count, copies, first_page_number, range_start,
              range_end);
    if (type == PRINT_PREVIEW) {
      // Only the lower limits are set here; the upper ones depend on the page count, which
      // update_nav_buttons reads when the report is done.
      edit_goto->Min = real_start_range();
      updn_goto->SetMin(real_start_range());
      if (make_raport(background)) {
        // Must come before set_page_size, which takes the zoom from the combo.
        combo_zoom->SetItemIndex(zoom_index_);
        set_page_size();
        update_nav_buttons();
        result = ShowModal() == mrOk;
        // Remembered for the next preview of this dialog and for the settings saved at its end.
        zoom_index_ = combo_zoom->ItemIndex();
      }
    } else if (type == PRINT_NOW) {
      // A report its producer could not finish is not printed as if it were whole.
      result = make_raport(background) && print_on_printer();
    }
  } catch (...) {
    result = false;
  }
  end_run();
  return result;
}

bool Tdlg_rp_preview::execute_from_file(const std::string& file_name, double margin_left, double margin_right,
                                        double margin_top, double margin_bottom, const win::LOGFONTA* fonts,
                                        int font_count, const TPen* pens, int pen_count, PRINT_TYPE type,
                                        bool printable, const char* title, int copies, int first_page_number,
                                        int range_start, int range_end) {
  if (!printer_) return false;
  try {
    raport_ = std::make_unique<KV_raport>(printer_);
  } catch (...) {
    return false;
  }
  try {
    producer_ = nullptr;
    // The steps, data and page callback of an earlier execute are cleared, because printing would
    // otherwise call them for a report they know nothing of.
    before_ = after_ = nullptr;
    data_ = nullptr;
    page_callback_ = nullptr;  // every page drawn
    const double margins[4] = {margin_left, margin_right, margin_top, margin_bottom};
    begin_run(title, printable, margins, fonts, font_count, pens, pen_count, copies, first_page_number, range_start,
              range_end);
    if (type == PRINT_PREVIEW) {
      // Decided before the report is loaded, since set_range_caption writes the text only while
      // the label is visible.
      txt_range->SetVisible(range_start_ != 1 || range_end_ != 0);
      edit_goto->Min = real_start_range();
      updn_goto->SetMin(real_start_range());
      if (create_from_file(file_name)) {
        set_page_size();
        update_nav_buttons();
        ShowModal();
      }
    } else if (type == PRINT_NOW) {
      if (create_from_file(file_name)) print_click();
    }
  } catch (...) {
  }
  end_run();
  return true;
}

void Tdlg_rp_preview::set_margins(double left, double right, double top, double bottom) {
  const int rx = printer_->get_resolution_x(), ry = printer_->get_resolution_y();
  // Millimetres to printer pixels, rounded to the nearest: 10 mm at 600 per inch is 236.2, so 236.
  // The two directions use their own resolution.
  auto pixels = [](int resolution, double mm) { return int(resolution * mm / 25.4 + 0.5); };
  margin_left_ = pixels(rx, left);
  margin_right_ = pixels(rx, right);
  margin_top_ = pixels(ry, top);
  margin_bottom_ = pixels(ry, bottom);
}

void Tdlg_rp_preview::set_range_caption() {
  if (!txt_range->Visible()) return;
  txt_range->SetCaption("Zakres stron: " + std::to_string(real_start_range()) + " - " +
                        std::to_string(real_stop_range()));
}

bool Tdlg_rp_preview::make_raport(const TBitmap* background) {
  if (!raport_) return false;
  const int pw = printer_->get_page_width(), ph = printer_->get_page_height();
  // The text area is the page less both margins: a page 4960 wide with margins of 236 leaves 4488.
  raport_->begin_raport(margin_left_, pw - margin_right_ - margin_left_, margin_top_, ph - margin_top_ - margin_bottom_,
                        96, first_page_, fonts_, font_count_, pens_, pen_count_, background);
  const bool ok = producer_ ? producer_(raport_.get(), data_) : false;
  // Closed even if the producer failed, so that the page count can be read and the report is left
  // complete in form; the failure is passed on in the result.
  raport_->end_raport();
  // Must be set before the caption, since the end of the range is worked out from it.
  page_count_ = raport_->get_pages_count();
  set_range_caption();
  current_page_ = start_range();
  create_page_index();
  return ok;
}

bool Tdlg_rp_preview::create_from_file(const std::string& file_name) {
  if (!raport_) return false;
  const int pw = printer_->get_page_width(), ph = printer_->get_page_height();
  if (!raport_->raport_from_file(file_name, margin_left_, pw - margin_right_ - margin_left_, margin_top_,
                                 ph - margin_top_ - margin_bottom_, 96, first_page_, fonts_, font_count_, pens_,
                                 pen_count_))
    return false;
  // Reached only for a file that loaded; otherwise the count stays 0 as begin_run left it.
  page_count_ = raport_->get_pages_count();
  set_range_caption();
  current_page_ = start_range();
  return true;
}

void Tdlg_rp_preview::create_page_index() {
  tree->Items()->Clear();
  TTreeNode* root = tree->Items()->AddChild(nullptr, "Spis treści"_cp);
  // Entries below level 0 hang directly under the latest section, whatever their depth; those that
  // come before any section go under the root.
  TTreeNode* section = nullptr;
  char letter = 'A';
  for (int i = 0; i < raport_->get_index_nb_of_elements(); ++i) {
    PAGE_INDEX* entry = raport_->get_index_element_no(i);
    if (!entry) continue;
    if (entry->level == 0) {
      // The letter is written into the report's own entry, not just into the tree text. After Z
      // the letters begin again, so the 27th section is A.
      entry->label = std::string(1, letter);
      letter = letter == 'Z' ? 'A' : char(letter + 1);
      section = tree->Items()->AddChildObject(root, entry->label + ". " + entry->title, entry);
    } else {
      tree->Items()->AddChildObject(section ? section : root, entry->label + " " + entry->title, entry);
    }
  }
  root->Expand(false);
}

void Tdlg_rp_preview::tree_change(TTreeNode* node) {
  // The root node carries no entry and is passed over. The entries belong to the report, so they
  // may be read only while it exists.
  if (!node || !node->Data || !raport_) return;
  const auto* entry = static_cast<const PAGE_INDEX*>(node->Data);
  // The entry holds the printed number, and it may lie outside the chosen range: with a first
  // number of 5, page 9 is position 5, and in a range of 1 to 3 the dialog goes to 3. The inner
  // max keeps the bounds in order for an empty range, as std::clamp requires.
  current_page_ = std::clamp(order_page_no(entry->page), start_range(), std::max(start_range(), stop_range()));
  show_current_page();
  update_nav_buttons();
}

TSize preview_page_size(const Preview_Page_Rule& r) {
  // The page at 100 %: 4960 printer pixels at 600 per inch are 794 on a screen of 96.
  int w = win::MulDiv(r.page_width, r.screen_x, r.resolution_x);
  int h = win::MulDiv(r.page_height, r.screen_y, r.resolution_y);
  const int cw = r.client_width, ch = r.client_height, mx = r.margin_x, my = r.margin_y;
  switch (r.zoom) {
    case zoom_300: w *= 3; h *= 3; break;
    case zoom_200: w *= 2; h *= 2; break;
    case zoom_150: w = int(w * 1.5); h = int(h * 1.5); break;
    case zoom_page_width:
      w = cw - 2 * mx;
      h = win::MulDiv(w, r.page_height, r.page_width);
      break;
    case zoom_whole_page:
      // The width is fitted first. With a client of 800 by 600, margins of 10 and a page of 4960
      // by 7016 this gives 781 by 1105, which is too high, so the height becomes 581 and the width
      // 411. If the client is hardly higher than the margins, the size by width stays, as the
      // fitted height would be next to nothing.
      w = cw - 2 * mx + 1;
      h = win::MulDiv(w, r.page_height, r.page_width);
      if (ch < 2 * my + h + 1 && ch > 2 * my + 2) {
        h = ch - 2 * my + 1;
        w = win::MulDiv(h, r.page_width, r.page_height);
      }
      break;
    default: break;  // 100 %
  }
  // A very small window can make the fitted size zero or negative; the preview still gets a page
  // of at least 10 by 10.
  return {std::max(10, w), std::max(10, h)};
}

void Tdlg_rp_preview::set_page_size() {
  // Setting the pages can resize the client area, and OnResize leads back here; the nested call is
  // turned away and the loop below deals with the change.
  if (sizing_page_) return;
  sizing_page_ = true;
  Preview_Page_Rule rule;
  rule.page_width = printer_->get_page_width();
  rule.page_height = printer_->get_page_height();
  rule.resolution_x = printer_->get_resolution_x();
  rule.resolution_y = printer_->get_resolution_y();
  rule.screen_x = GetDeviceCaps(preview->Canvas(), LOGPIXELSX);
  rule.screen_y = GetDeviceCaps(preview->Canvas(), LOGPIXELSY);
  rule.margin_x = preview->MarginX();
  rule.margin_y = preview->MarginY();
  rule.zoom = combo_zoom->ItemIndex();
  // Both ends count: 2 to 4 is 3 pages. An empty range would come out negative and becomes 0.
  const int count = std::max(0, stop_range() - start_range() + 1);
  // Twice at most: a bar that the new size shows or hides changes the room.
  for (int round = 0; round < 2; ++round) {
    rule.client_width = preview->ClientWidth();
    rule.client_height = preview->ClientHeight();
    const TSize size = preview_page_size(rule);
    // Nothing is set when size and count are already right, so a repeated call does not disturb
    // the preview.
    if (size.cx == preview->PageWidth() && size.cy == preview->PageHeight() && count == preview->PageCount()) break;
    preview->set_pages(count, size.cx, size.cy);
  }
  sizing_page_ = false;
}

void Tdlg_rp_preview::preview_draw_page(TBitmap* bitmap, int page) {
  TCanvas* c = bitmap->Canvas();
  c->SetMapMode(MM_TEXT);
  c->Brush.Style = TBrushStyle::bsSolid;
  c->Brush.Color = clWhite;
  // The white paper is painted in bitmap pixels, before the scaling, and also when there is no
  // report to draw.
  c->FillRect(Rect(0, 0, bitmap->Width(), bitmap->Height()));
  if (!raport_) return;
  c->PixelsPerInch = printer_->get_resolution_y();
  // The report is drawn in printer pixels and scaled to the bitmap by this mapping, so every zoom
  // shows the same layout as paper. The mode must be set before the extents, which have no effect
  // in MM_TEXT.
  c->SetMapMode(MM_ANISOTROPIC);
  c->SetWindowExtEx(printer_->get_page_width(), printer_->get_page_height());
  c->SetViewportExtEx(bitmap->Width(), bitmap->Height());
  // The preview counts from 0 at the start of the range: if that is position 3, its page 0 is
  // position 3.
  const int position = page + start_range();
  raport_->print(c, true, position, position, page_callback_, data_);
  c->SetMapMode(MM_TEXT);
}

void Tdlg_rp_preview::preview_change_page(int page) {
  // The preview has already moved, so only the position and the controls follow; show_current_page
  // is not called back.
  current_page_ = page + start_range();
  update_nav_buttons();
}

// --- navigation ----------------------------------------------------------------------
void Tdlg_rp_preview::show_current_page() { preview->set_page_number(current_page_ - start_range()); }

void Tdlg_rp_preview::first_click() {
  current_page_ = start_range();
  show_current_page();
  update_nav_buttons();
}

void Tdlg_rp_preview::prev_click() {
  if (current_page_ > start_range()) --current_page_;
  show_current_page();
  update_nav_buttons();
}

void Tdlg_rp_preview::next_click() {
  if (current_page_ < stop_range()) ++current_page_;
  show_current_page();
  update_nav_buttons();
}

void Tdlg_rp_preview::last_click() {
  // In an empty range the end lies before the start, and the position then stays at the start.
  current_page_ = std::max(start_range(), stop_range());
  show_current_page();
  update_nav_buttons();
}

void Tdlg_rp_preview::edit_goto_exit() {
  if (page_count_ <= 0) return;
  // The user types a printed number; it is turned into a position and brought into the range, so a
  // number too high leads to the last page. update_nav_buttons then writes back the number
  // reached.
  const int position = order_page_no(int(edit_goto->get_value()));
  current_page_ = std::clamp(position, start_range(), std::max(start_range(), stop_range()));
  show_current_page();
  update_nav_buttons();
}

void Tdlg_rp_preview::updn_goto_click() { edit_goto_exit(); }

void Tdlg_rp_preview::update_nav_buttons() {
  const bool pages = page_count_ > 0 && stop_range() >= start_range();
  btn_first->SetEnabled(pages && current_page_ > start_range());
  btn_prev->SetEnabled(pages && current_page_ > start_range());
  btn_next->SetEnabled(pages && current_page_ < stop_range());
  btn_last->SetEnabled(pages && current_page_ < stop_range());
  // The limits are raised before the values are set, or a number above the old maximum could be
  // cut down to it.
  edit_goto->Max = real_stop_range();
  updn_goto->SetMax(real_stop_range());
  updn_goto->Increment = 1;
  edit_goto->set_value(real_page_no(current_page_));
  updn_goto->SetPosition(real_page_no(current_page_));
}

void Tdlg_rp_preview::zoom_change() { set_page_size(); }

void Tdlg_rp_preview::work_area_click() {
  // From the whole page to the page width, and from any other zoom back to the whole page. Setting
  // the index in code does not fire OnChange, so the pages are sized explicitly.
  combo_zoom->SetItemIndex(combo_zoom->ItemIndex() == zoom_whole_page ? zoom_page_width : zoom_whole_page);
  set_page_size();
}

void Tdlg_rp_preview::btn_show_index_click(bool clicked) {
  const bool shown = btn_show_index->Down();
  tree->SetVisible(shown);
  splitter->SetVisible(shown);
  // Controls aligned to the same side are ordered by their position, so the splitter is put just
  // right of the tree; shown again without this, it could land on the tree's outer side.
  if (shown) splitter->SetLeft(tree->Left() + tree->Width());
  if (clicked) set_page_size();
}

void Tdlg_rp_preview::on_resize() {
  if (raport_) set_page_size();
}

void Tdlg_rp_preview::on_key_down(uint16_t& key, TShiftState shift) {
  const bool ctrl = shift & ssCtrl;
  const bool plain = !(shift & (ssCtrl | ssShift | ssAlt));
  // With Ctrl the keys change pages, without modifiers they scroll. A key that is used is set to
  // 0, so that the focused control does not act on it too; Ctrl with any other key passes on.
  if (ctrl) {
    switch (key) {
      case VK_PRIOR: prev_click(); key = 0; break;
      case VK_NEXT: next_click(); key = 0; break;
      case VK_END: last_click(); key = 0; break;
      case VK_HOME: first_click(); key = 0; break;
      default: break;
    }
    return;
  }
  if (!plain) return;
  switch (key) {
    case VK_PRIOR: preview->scroll_change(SB_PAGEUP, 0, KV_print_preview::bar_vert); key = 0; break;
    case VK_NEXT: preview->scroll_change(SB_PAGEDOWN, 0, KV_print_preview::bar_vert); key = 0; break;
    case VK_UP: preview->scroll_change(SB_LINEUP, 0, KV_print_preview::bar_vert); key = 0; break;
    case VK_DOWN: preview->scroll_change(SB_LINEDOWN, 0, KV_print_preview::bar_vert); key = 0; break;
    // Used up without any action, so that they do not reach the focused control, the page number
    // edit included.
    case VK_HOME: case VK_END: case VK_LEFT: case VK_RIGHT: key = 0; break;
    default: break;
  }
}

void Tdlg_rp_preview::DoShow() {
  TIniForm::DoShow();
  wheel_redirect_ = std::make_unique<Wheel_Redirect>(preview);
  qApp->installEventFilter(wheel_redirect_.get());
  SetActiveControl(btn_cancel);
  // Set only now, so that the size changes while the form is built and placed do not size the
  // pages.
  OnResize = [this](TObject*) { on_resize(); };
}

void Tdlg_rp_preview::DoHide() {
  wheel_redirect_.reset();  // the filter goes with it
  TIniForm::DoHide();
}

// --- printing -----------------------------------------------------------------------
bool Tdlg_rp_preview::print_range() {
  if (TPrinter* system = printer_->tprinter()) system->SetCopies(copies_);
  for (int copy = 0; copy < copies_; ++copy) {
    printer_->set_title(title_);
    // Each pass of the loop is a document of its own, from begin_doc to end_doc. On a failure the
    // document is left open on purpose, since the caller decides how to drop it.
    if (!printer_->begin_doc()) return false;
    if (Application) Application->ProcessMessages();
    const bool replayed = raport_->print(printer_->get_handle(), false, start_range(), stop_range(), page_callback_,
                                         data_);
    if (Application) Application->ProcessMessages();
    if (!replayed) return false;
    if (!printer_->end_doc()) return false;
  }
  return true;
}

bool Tdlg_rp_preview::print_on_printer() {
  if (!printer_ || !raport_) return false;
  const TCursor cursor = Screen ? Screen->Cursor() : TCursor::crDefault;
  if (Screen) Screen->SetCursor(TCursor::crHourGlass);
  if (Application) Application->ProcessMessages();
  // Called before it is known whether anything will be printed; after_ is called only when the
  // whole run succeeded.
  if (before_) before_(data_);
  bool ok = false;
  // An empty range prints nothing and gives false, with no message.
  if (stop_range() != 0 && stop_range() >= start_range()) {
    ok = true;
    TPrinter* system = printer_->tprinter();
    // The printer is asked only if the caller gave a callback to hear the answer and there is a
    // system printer. One not ready is reported through that callback, and no job is started.
    if (status_ && system) {
      PRINTER_STATUS status = kv_printer_ready;
      ok = printer_ready(*system, status);
      if (!ok) status_(system, status);
    }
    if (ok) {
      bool printed = false;
      // An exception is turned into a failed print here, so that the job is still dropped and the
      // cursor below is put back.
      try {
        printed = print_range();
      } catch (...) {
        printed = false;
      }
      if (printed) {
        if (after_) after_(data_);
      } else {
        // Nothing half-printed goes out: the run is dropped (a system printer's job
        // cancelled, no PDF file written).
        if (system) system->Abort();
        else printer_->end_doc();
        ok = false;
        kv_ui().message_box(Kv_Box_Kind::error, cannot_print);
      }
    }
  }
  set_page_size();
  update_nav_buttons();
  if (Screen) Screen->SetCursor(cursor);
  if (Application) Application->ProcessMessages();
  return ok;
}

void Tdlg_rp_preview::print_click() {
  // Only a successful print closes the dialog, and execute reads mrOk as its result; after a
  // failure the preview stays open for another try.
  if (print_on_printer()) SetModalResult(mrOk);
}

void Tdlg_rp_preview::setup_click() {
  if (!dialog_setup->Execute()) return;  // cancelled: nothing changes
  set_page_size();
  make_raport(nullptr);
  update_nav_buttons();
}
