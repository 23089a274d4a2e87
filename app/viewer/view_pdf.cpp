/*
 * Shows a document's pages as one vertical strip to scroll and zoom, with rulers above and to the
 * left for markers of column and row lines. The strip keeps the layout and decides which pages its
 * two bitmaps stand for; render fills a bitmap from the loader and BoxPaint copies them to the
 * screen. The bars' change handlers set scroll_x_ and scroll_y_, which painting and rulers share.
 * A marker edit lifts the marker, taking its lines out of the loader, then drops it at its new
 * place or erases it. Without pages a logo is painted.
 */
#include "app/viewer/view_pdf.h"

#include <algorithm>

#include "pdf/pdf_to_xml.h"
#include "pdf/ui/pdf_page_draw.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

// Scroll bar changes and the message processing of a vertical scroll reach the mouse
// handler again while it runs; every viewer shares the one guard.
bool in_box_mouse_move = false;

// The values are the pictures' indices in Images, so their order has to match the loop in
// build_images, which takes those below row_marker as column pictures.
enum Marker_Picture { column_marker = 0, column_marker_selected, row_marker, row_marker_selected };

constexpr TColor marker_key = clFuchsia;  // transparent in the marker pictures
constexpr int image_skip_cols_off = 39;   // the ribbon picture of "Pomiń kolumny z pliku"

}  // namespace

TFormViewPdf::TFormViewPdf(Viewer_Host& host, KV::PdfToXml& loader) : TTabForm(nullptr), host_(host), loader_(loader) {
  SetColor(background);
  SetBounds(0, 0, 800, 600);
  register_ruler_access();

  PanelCols = new TPanel(this);
  PanelCols->SetParent(this);
  PanelCols->SetAlign(TAlign::alTop);
  PanelCols->SetHeight(20);
  PanelCols->SetBevelOuter(TBevelCut::bvLowered);
  PanelCols->SetVisible(false);
  BoxCols = new TPaintBox(this);
  BoxCols->SetParent(PanelCols);
  BoxCols->SetAlign(TAlign::alClient);
  BoxCols->OnPaint = [this](TObject* s) { BoxColsPaint(s); };
  BoxCols->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { BoxColsMouseDown(s, b, sh, x, y); };
  BoxCols->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { BoxColsMouseMove(s, sh, x, y); };
  BoxCols->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { BoxColsMouseUp(s, b, sh, x, y); };

  PanelRows = new TPanel(this);
  PanelRows->SetParent(this);
  PanelRows->SetAlign(TAlign::alLeft);
  PanelRows->SetWidth(20);
  PanelRows->SetBevelOuter(TBevelCut::bvLowered);
  PanelRows->SetVisible(false);
  BoxRows = new TPaintBox(this);
  BoxRows->SetParent(PanelRows);
  BoxRows->SetAlign(TAlign::alClient);
  BoxRows->OnPaint = [this](TObject* s) { BoxRowsPaint(s); };
  BoxRows->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { BoxRowsMouseDown(s, b, sh, x, y); };
  BoxRows->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { BoxRowsMouseMove(s, sh, x, y); };
  BoxRows->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { BoxRowsMouseUp(s, b, sh, x, y); };

  // Stays hidden: it holds the bitmap that paint_logo draws and over_logo measures.
  ImageLogo = new TImage(this);
  ImageLogo->SetParent(this);
  ImageLogo->SetAlign(TAlign::alTop);
  ImageLogo->AutoSize = true;
  ImageLogo->SetVisible(false);
  build_logo();

  Box = new TPaintBox(this);
  Box->SetParent(this);
  Box->SetAlign(TAlign::alClient);
  Box->OnPaint = [this](TObject* s) { BoxPaint(s); };
  Box->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { BoxMouseDown(s, b, sh, x, y); };
  Box->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { BoxMouseMove(s, sh, x, y); };
  Box->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { BoxMouseUp(s, b, sh, x, y); };
  // The bars are placed from Box's bounds, and Box also changes size when a ruler appears or goes,
  // so its resize leads to FormResize just as the form's does.
  Box->OnResize = [this](TObject* s) { FormResize(s); };

  // The bars lie over the strip's edges; FormResize places them.
  ScrollH = new TScrollBar(this);
  ScrollH->SetParent(this);
  ScrollH->SetKind(TScrollBarKind::sbHorizontal);
  ScrollH->SetPageSize(0);
  ScrollH->SetBounds(0, 0, 121, 17);
  ScrollH->SetMax(0);
  ScrollH->SetVisible(false);
  // Attached after the starting values are set, so that these do not call the handler.
  ScrollH->OnChange = [this](TObject* s) { ScrollHChange(s); };
  ScrollV = new TScrollBar(this);
  ScrollV->SetParent(this);
  ScrollV->SetKind(TScrollBarKind::sbVertical);
  ScrollV->SetPageSize(0);
  ScrollV->SetBounds(0, 0, 17, 121);
  ScrollV->SetMax(0);
  ScrollV->SetVisible(false);
  ScrollV->OnChange = [this](TObject* s) { ScrollVChange(s); };

  Images = new TImageList(this, 16, 16);
  build_images();
  PopupMenu = new TPopupMenu(this);
  build_popup();
  Box->SetPopupMenu(PopupMenu);

  // render and BoxPaint use the bitmaps without a null check, so they exist from the start.
  for (auto& bitmap : slots_) bitmap = std::make_unique<TBitmap>();
  back_buffer_ = std::make_unique<TBitmap>();
  back_buffer_->Canvas()->Brush.Style = TBrushStyle::bsClear;
  back_buffer_->Canvas()->Pen.Color = clBlack;
  OnResize = [this](TObject* s) { FormResize(s); };
}

TFormViewPdf::~TFormViewPdf() = default;

// --- pictures and menu -----------------------------------------------------------------

void TFormViewPdf::build_logo() {
  TBitmap& logo = *ImageLogo->Picture();
  logo.SetSize(320, 110);
  TCanvas& c = *logo.Canvas();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = background;
  c.FillRect(Rect(0, 0, 320, 110));
  c.Pen.Color = clNavy;
  c.Brush.Color = clWhite;
  c.Rectangle(12, 12, 308, 98);
  // Three pages fanned out, the program's picture of a printout turned into data.
  for (int i = 0; i < 3; ++i) {
    // The last page drawn is the front one and white, the two behind it are tinted. For i = 2 the
    // page spans 44 to 86 across and 36 to 92 down.
    c.Brush.Color = i == 2 ? RGB(255, 255, 255) : RGB(220, 230, 245);
    c.Rectangle(28 + 8 * i, 24 + 6 * i, 70 + 8 * i, 80 + 6 * i);
  }
  c.Pen.Color = RGB(120, 140, 180);
  // Six text lines, at 48, 55 and so on to 83, inside the front page.
  for (int y = 48; y < 84; y += 7) {
    c.MoveTo(50, y);
    c.LineTo(80, y);
  }
  c.Brush.Style = TBrushStyle::bsClear;
  c.Font.Name = "Tahoma";
  c.Font.Size = 26;
  c.Font.Style = fsBold;
  c.Font.Color = clNavy;
  c.TextOut(104, 30, "Vessaro");
  c.release_painter();
  ImageLogo->PictureChanged();
}

void TFormViewPdf::build_images() {
  for (int k = 0; k < 4; ++k) {
    TBitmap picture;
    picture.SetSize(16, 16);
    TCanvas& c = *picture.Canvas();
    // The ground in the key colour becomes transparent in AddMasked, so the pen and brush colours
    // below must differ from it.
    c.Brush.Color = marker_key;
    c.FillRect(Rect(0, 0, 16, 16));
    const bool selected = k == column_marker_selected || k == row_marker_selected;
    c.Pen.Color = selected ? clMaroon : clNavy;
    c.Brush.Color = selected ? clRed : RGB(70, 110, 200);
    // The point of the picture lies at 8: where the marker's line is.
    if (k < row_marker) c.Polygon({{2, 3}, {14, 3}, {8, 15}});
    else c.Polygon({{3, 2}, {3, 14}, {15, 8}});
    c.release_painter();
    Images->AddMasked(picture, marker_key);
  }
}

void TFormViewPdf::build_popup() {
  struct Entry {
    const char* caption;  // Windows-1250
    void (TFormViewPdf::*action)();
  };
  // update_popup addresses the entries by their place in this list, the separator being number 2.
  // An entry added or moved here means changing the numbers there.
  const Entry entries[] = {
      {"Powiększ"_cp, &TFormViewPdf::zoom_in},
      {"Pomniejsz", &TFormViewPdf::zoom_out},
      {"-", nullptr},
      {"Pierwsza strona", &TFormViewPdf::first_page},
      {"Poprzednia strona", &TFormViewPdf::prev_page},
      {"Następna strona"_cp, &TFormViewPdf::next_page},
      {"Ostatnia strona", &TFormViewPdf::last_page},
  };
  for (const Entry& e : entries) {
    auto* item = new TMenuItem(PopupMenu);
    item->Caption = e.caption;
    // The separator has no action. Whether the host is busy is asked at the click, because the
    // enabled state does not reflect it.
    if (e.action)
      item->OnClick = [this, action = e.action](TObject*) {
        if (!host_.busy()) (this->*action)();
      };
    PopupMenu->Items()->Add(item);
    popup_items_.push_back(item);
  }
  PopupMenu->OnPopup = [this](TObject*) { update_popup(); };
  update_popup();
}

// The page entries follow the ribbon's page buttons; there is nothing to zoom without pages.
void TFormViewPdf::update_popup() {
  const bool pages = strip_.page_count() > 0;
  popup_items_[0]->Enabled = pages;
  popup_items_[1]->Enabled = pages;
  // On page 1 of 5 the first two are off and the last two on; in a document of one page all four
  // are off.
  popup_items_[3]->Enabled = popup_items_[4]->Enabled = pages && current_page_ != 1;
  popup_items_[5]->Enabled = popup_items_[6]->Enabled = pages && current_page_ != page_count;
}

// --- the document ------------------------------------------------------------------------

double TFormViewPdf::current_zoom() const { return loader_.zoom(); }

int TFormViewPdf::page_width(int n) const { return loader_.page_width(n); }
int TFormViewPdf::page_height(int n) const { return loader_.page_height(n); }

// Draws page p, counted from 0, into the given slot bitmap, which takes the page's size at the
// loader's present zoom.
void TFormViewPdf::render(int bitmap, int p) {
  const int n = p + 1;  // the loader counts pages from 1
  TBitmap& slot = *slots_[size_t(bitmap)];
  slot.SetSize(loader_.page_width(n), loader_.page_height(n));
  draw_page(loader_, *slot.Canvas(), n);
  // Drawing on the slot ends here, before BoxPaint reads the bitmap.
  slot.Canvas()->release_painter();
  ++renders;
}

void TFormViewPdf::clear() {
  // The strip is emptied first: resize and scroll handlers started by hiding the panels and bars
  // then return at once.
  strip_.clear();
  col_positions_.clear();
  row_positions_.clear();
  // The selections are indices into the lists just emptied, and BoxPaint would follow them.
  selected_col_ = selected_row_ = -1;
  page_count = 0;
  current_page_ = 0;
  host_.set_item_down(Viewer_Item::setup_cols, false);
  host_.set_item_image(Viewer_Item::skip_cols, image_skip_cols_off);
  PanelCols->SetVisible(false);
  PanelRows->SetVisible(false);
  ScrollH->SetVisible(false);
  ScrollV->SetVisible(false);
  update_popup();
  Box->Invalidate();
}

// Step 0 lays the strip out afresh and goes to its top at the zoom in force; any other step
// changes the zoom and keeps the place in view.
void TFormViewPdf::zoom(int step) {
  const double old_zoom = loader_.zoom();
  const double new_zoom = ViewPdf::next_zoom(old_zoom, step);
  int position = ScrollV->Position();
  if (step != 0) {
    // Set before the layout, since the loader gives page sizes at its zoom. Below, a position of
    // 300 at zoom 1.0 becomes 450 at 1.5.
    loader_.set_zoom(new_zoom);
    // The same place of the document stays in view.
    if (position != 0) position = int(position / old_zoom * new_zoom);
  } else {
    position = 0;
  }
  strip_.layout(page_count);
  // The bars follow the new layout without sliding the slots to every value between.
  const TNotifyEvent on_v = std::move(ScrollV->OnChange), on_h = std::move(ScrollH->OnChange);
  ScrollV->OnChange = nullptr;
  ScrollH->OnChange = nullptr;
  if (step == 0) {
    ScrollV->SetPosition(0);
    ScrollH->SetPosition(0);
  }
  // Gives the bars the ranges of the new layout. The position is set after it, as it may lie
  // beyond the old maximum.
  FormResize(this);
  ScrollV->SetPosition(position);
  ScrollV->OnChange = on_v;
  ScrollH->OnChange = on_h;
  // Read by hand, since ScrollHChange was detached while the bar changed.
  scroll_x_ = ScrollH->Position();
  // The slots go to the pages in view at once and are painted from there.
  ScrollVChange(ScrollV);
  Box->Invalidate();
  BoxCols->Invalidate();
}

// Makes n the current page and brings the host's page number, its buttons and the menu in line.
// scroll is false when the strip already stands where it should, as in the call from
// ScrollVChange.
void TFormViewPdf::show_page(int n, bool scroll) {
  // Page 0, which last_page asks for without a document, ends here too.
  if (n < 1 || n > page_count || n > strip_.page_count()) return;
  current_page_ = n;
  host_.set_page_spin(n, page_count);
  host_.set_item_enabled(Viewer_Item::first_page, n != 1);
  host_.set_item_enabled(Viewer_Item::prev_page, n != 1);
  host_.set_item_enabled(Viewer_Item::next_page, n != page_count);
  host_.set_item_enabled(Viewer_Item::last_page, n != page_count);
  host_.set_item_enabled(Viewer_Item::zoom_in, true);
  host_.set_item_enabled(Viewer_Item::zoom_out, true);
  update_popup();
  // The move runs ScrollVChange, which can make another page current if the reading line falls on
  // that one. current_page_ is therefore set before it.
  if (scroll) ScrollV->SetPosition(strip_.pages()[size_t(n - 1)].top);
  BoxCols->Invalidate();
}

void TFormViewPdf::prev_page() {
  if (current_page_ <= 1 || current_page_ > page_count) return;
  // Fixed before the move, because the scroll in show_page can change current_page_.
  const int n = current_page_ - 1;
  show_page(n, true);
  // The scroll in show_page processes messages, which may move the bar; this sets it to the page's
  // top once more.
  if (n <= strip_.page_count()) ScrollV->SetPosition(strip_.pages()[size_t(n - 1)].top);
}

void TFormViewPdf::next_page() {
  // With pages loaded, a current page of 0 passes this test and leads to page 1.
  if (current_page_ < 0 || current_page_ >= page_count) return;
  const int n = current_page_ + 1;
  show_page(n, true);
  if (n <= strip_.page_count()) ScrollV->SetPosition(strip_.pages()[size_t(n - 1)].top);
}

void TFormViewPdf::first_page() { show_page(1, true); }
void TFormViewPdf::last_page() { show_page(page_count, true); }

void TFormViewPdf::wheel(int wheel_delta) {
  // Subtracted, so a positive distance moves towards the strip's top. The bar's change handler
  // does the rest.
  ScrollV->SetPosition(ScrollV->Position() - ViewPdf::wheel_distance(wheel_delta));
}

void TFormViewPdf::setup_cols_changed() {
  // The button tells the state wanted, PanelCols the one still shown.
  const bool down = host_.item_down(Viewer_Item::setup_cols);
  // The loader may be writing the document: the button goes back to what is shown.
  if (host_.busy()) {
    host_.set_item_down(Viewer_Item::setup_cols, PanelCols->Visible());
    return;
  }
  host_.set_item_enabled(Viewer_Item::skip_cols, down);
  PanelCols->SetVisible(down);
  PanelRows->SetVisible(down);
  loader_.set_user_lines(down);
  // Both slots hold drawings made under the former setting.
  strip_.render_both();
  Box->Invalidate();
}

void TFormViewPdf::WndProc(TMessage& message) {
  // The strip paints every pixel of itself; an erase would only make it flicker.
  if (message.Msg == WM_ERASEBKGND) {
    // Until the logo has been painted once, an erase message brings that painting about; later
    // ones are just swallowed.
    if (!logo_painted_) Box->Repaint();
    return;
  }
  TTabForm::WndProc(message);
}

// --- the strip ---------------------------------------------------------------------------

void TFormViewPdf::FormResize(TObject*) {
  if (strip_.page_count() == 0) return;
  const ViewPdf::Scroll_Ranges r = strip_.ranges(Box->Width(), Box->Height(), ScrollV->Width(), ScrollH->Height());
  if (r.h_visible) {
    // Shorter by the width of the vertical bar, which gets the corner: 783 for a box 800 wide and
    // a bar of 17.
    ScrollH->SetBounds(Box->Left(), Box->Top() + Box->Height() - ScrollH->Height(), Box->Width() - ScrollV->Width(),
                       ScrollH->Height());
    ScrollH->SetVisible(true);
    ScrollH->BringToFront();
    ScrollH->SetMax(r.h_max);
    ScrollH->SetLargeChange(r.h_large);
  } else {
    ScrollH->SetVisible(false);
    // With a range of 0 to 0 the hidden bar has no offset left to give.
    ScrollH->SetMax(0);
  }
  if (r.v_visible) {
    ScrollV->SetBounds(Box->Left() + Box->Width() - ScrollV->Width(), Box->Top(), ScrollV->Width(), Box->Height());
    ScrollV->SetVisible(true);
    ScrollV->BringToFront();
    ScrollV->SetMax(r.v_max);
    ScrollV->SetLargeChange(r.v_large);
  } else {
    ScrollV->SetVisible(false);
    ScrollV->SetMax(0);
  }
}

void TFormViewPdf::ScrollHChange(TObject*) {
  // The markers of the column ruler are placed from scroll_x_ as well, so both boxes are
  // repainted.
  scroll_x_ = ScrollH->Position();
  Box->Invalidate();
  BoxCols->Invalidate();
}

void TFormViewPdf::ScrollVChange(TObject*) {
  if (strip_.page_count() == 0) return;
  scroll_y_ = ScrollV->Position();
  // The horizontal bar covers the lower edge of Box, so its height is not in view.
  const int view = Box->Height() - (ScrollH->Visible() ? ScrollH->Height() : 0);
  // Done before the repaint is asked for, so that BoxPaint finds the bitmaps assigned for the new
  // position.
  strip_.slide(scroll_y_, view);
  // Passing true here would make the strip jump to the page's top in the middle of a movement.
  if (std::optional<int> n = strip_.page_at_reading_line(scroll_y_, Box->Height()); n && *n != current_page_)
    show_page(*n, false);
  Box->Invalidate();
  BoxRows->Invalidate();
  // Lets the repaint happen while a drag goes on. Other handlers can run inside this call and
  // change the scroll state again, so it stands last.
  if (Application) Application->ProcessMessages();
}

void TFormViewPdf::blit_page(TCanvas& canvas, const TBitmap& bitmap, TColor colour, const TRect& r) {
  // The band above the page is needed when the page's top lies inside the box; with the top at 0
  // or higher up, nothing of the band would show.
  const int g = r.top <= 0 ? 0 : ViewPdf::gap;
  TBitmap& back = *back_buffer_;
  // Band, page and frame are put together off screen and copied in one go, so no half-painted
  // state is seen.
  back.SetSize(r.Width(), r.Height() + g);
  TCanvas& c = *back.Canvas();
  if (r.top > 0) {
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = colour;
    c.FillRect(Rect(0, 0, r.Width(), g));
  }
  c.Draw(0, g, bitmap);
  // The clear brush makes Rectangle draw a frame only and leaves the page inside it untouched.
  c.Brush.Style = TBrushStyle::bsClear;
  c.Pen.Color = clBlack;
  c.Pen.Width = 1;
  c.Rectangle(0, g, r.Width(), r.Height() + g);
  c.release_painter();
  // The band is the top of the buffer, so the copy starts g higher: with r.top 30 and g 10 it goes
  // to 20.
  canvas.Draw(r.left, r.top - g, back);
  ++page_draws;
}

void TFormViewPdf::paint_logo(TCanvas& canvas) {
  const TBitmap& logo = *ImageLogo->Picture();
  canvas.Draw(0, 0, logo);
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = background;
  // The rest of the box in two parts that do not overlap: below the logo at its width, then right
  // of it over the full height.
  canvas.FillRect(Rect(0, logo.Height(), logo.Width(), Box->Height()));
  canvas.FillRect(Rect(logo.Width(), 0, Box->Width(), Box->Height()));
  logo_painted_ = true;
}

void TFormViewPdf::BoxPaint(TObject*) {
  TCanvas& canvas = *Box->Canvas();
  if (strip_.page_count() == 0) return paint_logo(canvas);
  const auto& pages = strip_.pages();
  const TBitmap& slot_a = *slots_[size_t(strip_.bitmap_a())];
  const TBitmap& slot_b = *slots_[size_t(strip_.bitmap_b())];
  const int left = ViewPdf::margin - scroll_x_;
  // A page's drawing starts gap pixels below the top that the strip records for it.
  const TRect a = Bounds(left, pages[size_t(strip_.index_a())].top + ViewPdf::gap - scroll_y_, slot_a.Width(),
                         slot_a.Height());
  // Both slots on the same page means there is no second one to draw; b then equals a, and the
  // fill below the pages starts from the right bottom edge.
  const bool two = strip_.index_b() != strip_.index_a();
  const TRect b = two ? Bounds(left, pages[size_t(strip_.index_b())].top + ViewPdf::gap - scroll_y_, slot_b.Width(),
                               slot_b.Height())
                      : a;
  const int w = Box->Width(), h = Box->Height();
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = background;
  // Background goes beside and below the pages, not under them, which would flicker. The bands
  // above the pages come from blit_page.
  if (scroll_x_ < ViewPdf::margin) canvas.FillRect(Rect(0, 0, left, h));
  if (w > a.right) canvas.FillRect(Rect(a.right, 0, w, h));
  if (h > b.bottom) canvas.FillRect(Rect(0, b.bottom, b.right, h));
  if (page_count > 0) blit_page(canvas, slot_a, background, a);
  if (page_count > 1 && two) blit_page(canvas, slot_b, background, b);
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 1;
  const double z = current_zoom();
  // A selected marker has been lifted, so its line is not in the loader; it is drawn here instead,
  // through the whole box.
  if (selected_col_ >= 0) {
    const int x = col_positions_[size_t(selected_col_)].x(z) - scroll_x_;
    canvas.MoveTo(x, 0);
    canvas.LineTo(x, h);
  }
  if (selected_row_ >= 0) {
    const int y = row_positions_[size_t(selected_row_)].y(pages, z) - scroll_y_;
    canvas.MoveTo(0, y);
    canvas.LineTo(w, y);
  }
}

bool TFormViewPdf::over_logo(int x, int y) const {
  // paint_logo draws at 0, 0, so coordinates in Box serve as the picture's own.
  return x < ImageLogo->Picture()->Width() && y < ImageLogo->Picture()->Height();
}

void TFormViewPdf::BoxMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
  if (button != TMouseButton::mbLeft) return;
  dragging_ = true;
  drag_x_ = x;
  drag_y_ = y;
  // The logo is on the screen only without pages; over a document the same click just starts a
  // drag.
  if (strip_.page_count() == 0 && over_logo(x, y)) open_url(product_page);
}

void TFormViewPdf::BoxMouseMove(TObject*, TShiftState, int x, int y) {
  // Setting the bars processes messages and can bring a further move in here. That one is dropped,
  // but its distance is not lost: the next move measures from the stored drag_x_ and drag_y_.
  if (in_box_mouse_move) return;
  in_box_mouse_move = true;
  if (dragging_) {
    // Old minus new: the mouse going down by 10 gives a dy of -10, the position falls by 10 and
    // the page follows the hand.
    const int dx = drag_x_ - x, dy = drag_y_ - y;
    drag_x_ = x;
    drag_y_ = y;
    ScrollV->SetPosition(ScrollV->Position() + dy);
    ScrollH->SetPosition(ScrollH->Position() + dx);
  }
  if (strip_.page_count() > 0) Box->SetCursor(TCursor::crSizeAll);
  else Box->SetCursor(over_logo(x, y) ? TCursor::crHandPoint : TCursor::crDefault);
  in_box_mouse_move = false;
}

void TFormViewPdf::BoxMouseUp(TObject*, TMouseButton, TShiftState, int, int) { dragging_ = false; }

// --- column ruler --------------------------------------------------------------------------

int TFormViewPdf::col_offset() const { return scroll_x_ - PanelRows->Width(); }

void TFormViewPdf::BoxColsPaint(TObject*) {
  PanelCols->SetCaption(col_positions_.empty() ? "Kliknij aby ustawić kolumny"_cp : "");
  const double z = current_zoom();
  // Last to first, so that of two overlapping markers the earlier one lies on top, which is also
  // the one BoxColsMouseDown finds first.
  for (size_t i = col_positions_.size(); i-- > 0;) {
    const ViewPdf::ColPosition& c = col_positions_[i];
    if (!c.on_page(current_page_)) continue;
    const int picture = int(i) == selected_col_ ? column_marker_selected : column_marker;
    // x(z) counts along the strip, while the ruler also extends over PanelRows, left of Box. Strip
    // x 130 with scroll_x_ 100 and a panel 20 wide is ruler x 50; the picture starts 8 before
    // that, so its point lies on the line.
    Images->Draw(BoxCols->Canvas(), c.x(z) - 8 - scroll_x_ + PanelRows->Width(), BoxCols->Height() - 17, picture);
  }
}

// The left button lifts the marker under the mouse or makes a new one, which stays selected until
// the release; the right button removes the marker it hits.
void TFormViewPdf::BoxColsMouseDown(TObject*, TMouseButton button, TShiftState, int x, int) {
  if (button == TMouseButton::mbMiddle || host_.busy()) return;
  const double z = current_zoom();
  for (size_t i = 0; i < col_positions_.size(); ++i) {
    if (!col_positions_[i].hit(x, col_offset(), current_page_, z)) continue;
    lift_col_marker(i);
    break;
  }
  // Lifting has already taken the lines out of the loader, so erasing the marker completes the
  // removal.
  if (button == TMouseButton::mbRight) {
    if (selected_col_ >= 0) col_positions_.erase(col_positions_.begin() + selected_col_);
    selected_col_ = -1;
  } else if (selected_col_ < 0) {
    // A column marker stands for pages 1 to page_count. A new one has no lines in the loader until
    // drop_col_marker adds them.
    col_positions_.emplace_back(x, 1, page_count, col_offset(), z);
    selected_col_ = int(col_positions_.size()) - 1;
  }
  BoxCols->Invalidate();
  Box->Invalidate();
}

void TFormViewPdf::BoxColsMouseMove(TObject*, TShiftState, int x, int) {
  if (selected_col_ < 0) return;
  // Only the marker changes. The loader is left alone until the drop, so no page is rendered for
  // each mouse move.
  col_positions_[size_t(selected_col_)] = ViewPdf::ColPosition(x, 1, page_count, col_offset(), current_zoom());
  BoxCols->Invalidate();
  Box->Invalidate();
}

void TFormViewPdf::BoxColsMouseUp(TObject*, TMouseButton button, TShiftState, int, int) {
  // A right click has left nothing selected, so its release ends here.
  if (button == TMouseButton::mbMiddle || selected_col_ < 0 || host_.busy()) return;
  drop_col_marker();
}

// Selects marker i and takes its line off each page it covers, while the marker stays in the list.
// The caller then has to drop or erase it, or the lines stay out of the document.
void TFormViewPdf::lift_col_marker(size_t i) {
  selected_col_ = int(i);
  const ViewPdf::ColPosition& c = col_positions_[i];
  for (int page = c.last_page; page >= c.first_page; --page) loader_.remove_column_line_at(page, c.page_x);
  strip_.render_both();
}

// Needs a selected marker. Adds its line to the pages it covers and ends the selection.
void TFormViewPdf::drop_col_marker() {
  const ViewPdf::ColPosition& c = col_positions_[size_t(selected_col_)];
  for (int page = c.first_page; page <= c.last_page; ++page) loader_.add_column_line_at(page, c.page_x);
  strip_.render_both();
  selected_col_ = -1;
  Box->Invalidate();
  BoxCols->Invalidate();
}

// --- row ruler -------------------------------------------------------------------------------

void TFormViewPdf::BoxRowsPaint(TObject*) {
  const double z = current_zoom();
  for (size_t i = row_positions_.size(); i-- > 0;) {
    const int picture = int(i) == selected_row_ ? row_marker_selected : row_marker;
    // No panel offset as in the column ruler, since BoxRows and Box both begin below PanelCols.
    Images->Draw(BoxRows->Canvas(), 0, row_positions_[i].y(strip_.pages(), z) - 8 - scroll_y_, picture);
  }
}

void TFormViewPdf::BoxRowsMouseDown(TObject*, TMouseButton button, TShiftState, int, int y) {
  if (button == TMouseButton::mbMiddle || host_.busy()) return;
  const double z = current_zoom();
  for (size_t i = 0; i < row_positions_.size(); ++i) {
    if (!row_positions_[i].hit(y, strip_.pages(), scroll_y_, z)) continue;
    lift_row_marker(i);
    break;
  }
  if (button == TMouseButton::mbRight) {
    if (selected_row_ >= 0) row_positions_.erase(row_positions_.begin() + selected_row_);
    selected_row_ = -1;
  } else if (selected_row_ < 0) {
    // Unlike a column marker, this one belongs to a single page, worked out from y and the scroll
    // position.
    row_positions_.emplace_back(y, strip_.pages(), scroll_y_, z);
    selected_row_ = int(row_positions_.size()) - 1;
  }
  BoxRows->Invalidate();
  Box->Invalidate();
}

void TFormViewPdf::BoxRowsMouseMove(TObject*, TShiftState, int, int y) {
  if (selected_row_ < 0) return;
  // The page is worked out anew as well, so a marker can be dragged from one page to another.
  row_positions_[size_t(selected_row_)] = ViewPdf::RowPosition(y, strip_.pages(), scroll_y_, current_zoom());
  BoxRows->Invalidate();
  Box->Invalidate();
}

void TFormViewPdf::BoxRowsMouseUp(TObject*, TMouseButton button, TShiftState, int, int) {
  if (button == TMouseButton::mbMiddle || selected_row_ < 0 || host_.busy()) return;
  drop_row_marker();
}

void TFormViewPdf::lift_row_marker(size_t i) {
  selected_row_ = int(i);
  const ViewPdf::RowPosition& r = row_positions_[i];
  // Rendered again only if the loader did remove a line. The loader counts pages from 1, the strip
  // from 0.
  if (r.page > 0 && loader_.remove_row_line_at(r.page, r.page_y)) strip_.render_page(r.page - 1);
}

void TFormViewPdf::drop_row_marker() {
  const ViewPdf::RowPosition& r = row_positions_[size_t(selected_row_)];
  // A marker outside every page's drawing stands for no line.
  if (r.page > 0) {
    loader_.add_row_line_at(r.page, r.page_y);
    strip_.render_page(r.page - 1);
  }
  selected_row_ = -1;
  Box->Invalidate();
  BoxRows->Invalidate();
}

// --- one marker by its index, as the mouse edits it --------------------------------------

int TFormViewPdf::col_ruler_x(size_t i) const {
  // Undoes col_offset: a strip x becomes the x on the ruler at which BoxColsPaint shows the
  // marker.
  return col_positions_[i].x(current_zoom()) - scroll_x_ + PanelRows->Width();
}

int TFormViewPdf::row_ruler_y(size_t i) const { return row_positions_[i].y(strip_.pages(), current_zoom()) - scroll_y_; }

void TFormViewPdf::place_col_marker() {
  if (host_.busy() || page_count == 0) return;
  // The middle of the ruler, or the first place right of it that no marker holds.
  const double z = current_zoom();
  // The same hit test as in BoxColsMouseDown: a press on a taken place would lift the marker there
  // instead of adding one.
  auto taken = [&](int x) {
    for (const ViewPdf::ColPosition& c : col_positions_)
      if (c.hit(x, col_offset(), current_page_, z)) return true;
    return false;
  };
  int x = BoxCols->Width() / 2;
  while (taken(x) && x < BoxCols->Width()) x += ViewPdf::hit_distance + 1;
  // No free place between the middle and the right end: nothing is added.
  if (x >= BoxCols->Width()) return;
  // Goes through the mouse handlers, so that the marker and its lines come about just as by hand.
  BoxColsMouseDown(BoxCols, TMouseButton::mbLeft, TShiftState(), x, 0);
  BoxColsMouseUp(BoxCols, TMouseButton::mbLeft, TShiftState(), x, 0);
}

void TFormViewPdf::place_row_marker() {
  if (host_.busy() || page_count == 0) return;
  const double z = current_zoom();
  auto taken = [&](int y) {
    for (const ViewPdf::RowPosition& r : row_positions_)
      if (r.hit(y, strip_.pages(), scroll_y_, z)) return true;
    return false;
  };
  // Searches from the middle downwards, by the same rule as for the columns.
  int y = BoxRows->Height() / 2;
  while (taken(y) && y < BoxRows->Height()) y += ViewPdf::hit_distance + 1;
  if (y >= BoxRows->Height()) return;
  BoxRowsMouseDown(BoxRows, TMouseButton::mbLeft, TShiftState(), 0, y);
  BoxRowsMouseUp(BoxRows, TMouseButton::mbLeft, TShiftState(), 0, y);
}

void TFormViewPdf::move_col_marker(size_t i, int ruler_x) {
  if (host_.busy() || i >= col_positions_.size()) return;
  // The order matters: the lift needs the old position to find the lines, and the drop adds them
  // at the new one, using the selection that the lift made.
  lift_col_marker(i);
  col_positions_[i] = ViewPdf::ColPosition(ruler_x, 1, page_count, col_offset(), current_zoom());
  drop_col_marker();
}

void TFormViewPdf::move_row_marker(size_t i, int ruler_y) {
  if (host_.busy() || i >= row_positions_.size()) return;
  lift_row_marker(i);
  row_positions_[i] = ViewPdf::RowPosition(ruler_y, strip_.pages(), scroll_y_, current_zoom());
  drop_row_marker();
}

void TFormViewPdf::remove_col_marker(size_t i) {
  if (host_.busy() || i >= col_positions_.size()) return;
  // Takes the lines out while the marker still tells where they are.
  lift_col_marker(i);
  col_positions_.erase(col_positions_.begin() + std::ptrdiff_t(i));
  // The lift selected i, which now belongs to the following marker or to none.
  selected_col_ = -1;
  BoxCols->Invalidate();
  Box->Invalidate();
}

void TFormViewPdf::remove_row_marker(size_t i) {
  if (host_.busy() || i >= row_positions_.size()) return;
  lift_row_marker(i);
  row_positions_.erase(row_positions_.begin() + std::ptrdiff_t(i));
  // As with the columns, i no longer stands for the marker that was lifted.
  selected_row_ = -1;
  BoxRows->Invalidate();
  Box->Invalidate();
}

void TFormViewPdf::move_col_marker_to(size_t i, double page_x) {
  // line_pixels scales page_x to the present zoom, and the margin makes it a strip x. With 200
  // pixels, scroll_x_ 100 and a row panel 20 wide, the ruler x is 200 + margin - 1 - 80.
  const int strip_x = ViewPdf::line_pixels(page_x, current_zoom()) + ViewPdf::margin - 1;
  move_col_marker(i, strip_x - col_offset());
}

void TFormViewPdf::move_row_marker_to(size_t i, double page_y) {
  // Tested here as well as in move_row_marker, because the marker's page is read first.
  if (i >= row_positions_.size()) return;
  const int page = row_positions_[i].page;
  const int at = ViewPdf::line_pixels(page_y, current_zoom());
  // page_y counts from the start of the page's drawing, or from the strip's top for a marker that
  // lies on no page.
  const int strip_y = page > 0 ? strip_.pages()[size_t(page - 1)].top + ViewPdf::gap - 1 + at : at;
  move_row_marker(i, strip_y - scroll_y_);
}

// The strip's greatest width without the zoom: 1200 pixels at zoom 1.5 give 800.
double TFormViewPdf::col_place_limit() const { return strip_.max_width() / current_zoom(); }

double TFormViewPdf::row_place_limit(size_t i) const {
  // An index out of range is treated like a marker on no page, for which the strip's lower end is
  // the limit.
  const int page = i < row_positions_.size() ? row_positions_[i].page : 0;
  if (page < 1) return strip_.last_bottom() / current_zoom();
  const ViewPdf::Page& p = strip_.pages()[size_t(page - 1)];
  return (p.bottom - p.top) / current_zoom();
}
