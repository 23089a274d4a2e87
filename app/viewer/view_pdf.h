#pragma once
// TFormViewPdf: the pages of the open PDF in one vertical strip on the step-1 page,
// two of them rendered at a time into slots that slide as the view moves; with
// "Ustaw kolumny" down, a column ruler above and a row ruler beside the strip, whose
// markers become the user's column and row lines of the document. Without a document
// the strip shows the logo, and a click on it opens the product's page.
#include <array>
#include <memory>
#include <vector>

#include "app/viewer/viewer_geometry.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_scroll.h"
#include "platform/vcl/vcl_stdctrls.h"

namespace KV {
class PdfToXml;
}

// The ribbon items and state of the main window that the viewer reads and sets.
enum class Viewer_Item { first_page, prev_page, next_page, last_page, zoom_in, zoom_out, setup_cols, skip_cols };

class Viewer_Host {
public:
  virtual ~Viewer_Host() = default;
  virtual void set_page_spin(int n, int count) = 0;
  virtual void set_item_enabled(Viewer_Item item, bool enabled) = 0;
  virtual bool item_down(Viewer_Item item) const = 0;
  virtual void set_item_down(Viewer_Item item, bool down) = 0;
  virtual void set_item_image(Viewer_Item item, int image) = 0;
  // A load or conversion is running: the document may be changing under the viewer.
  virtual bool busy() const = 0;
};

class TFormViewPdf : public TTabForm, private ViewPdf::Page_Source {
public:
  inline static constexpr vcl::TColor background = 14463633;  // a light blue
  inline static const char* const product_page = "https://www.tarkvel.pl/vessaro";

  // host and loader are not owned and outlive the viewer.
  TFormViewPdf(Viewer_Host& host, KV::PdfToXml& loader);
  ~TFormViewPdf() override;

  void clear();
  void zoom(int step);
  void show_page(int n, bool scroll);
  void prev_page();
  void next_page();
  void first_page();
  void last_page();
  void zoom_in() { zoom(+1); }
  void zoom_out() { zoom(-1); }
  void wheel(int wheel_delta);
  void setup_cols_changed();
  void WndProc(vcl::TMessage& message) override;

  int page_count = 0;  // written by the step-1 page after a load

  // Components, as the form lays them out.
  vcl::TPaintBox* Box;
  vcl::TImage* ImageLogo;
  vcl::TPanel* PanelCols;
  vcl::TPaintBox* BoxCols;
  vcl::TPanel* PanelRows;
  vcl::TPaintBox* BoxRows;
  vcl::TScrollBar* ScrollH;
  vcl::TScrollBar* ScrollV;
  vcl::TPopupMenu* PopupMenu;
  vcl::TImageList* Images;

  // Read by the tests and the step-1 page.
  int current_page() const { return current_page_; }
  int scroll_x() const { return scroll_x_; }
  int scroll_y() const { return scroll_y_; }
  const ViewPdf::Strip& strip() const { return strip_; }
  const std::vector<ViewPdf::ColPosition>& col_positions() const { return col_positions_; }
  const std::vector<ViewPdf::RowPosition>& row_positions() const { return row_positions_; }
  int selected_col() const { return selected_col_; }
  int selected_row() const { return selected_row_; }
  // The rulers and their markers named for accessibility clients (view_pdf_access.cpp).
  static void register_ruler_access();
  // What the mouse does to the markers, done to one marker by its index (the mouse
  // finds its marker by a hit, which takes the earliest within reach): a click on the
  // ruler where no marker is (the middle, else the nearest free place right of it), a
  // drag to a ruler place, a right click. Nothing while the host is busy.
  void place_col_marker();
  void place_row_marker();
  void move_col_marker(size_t i, int ruler_x);
  void move_row_marker(size_t i, int ruler_y);
  void remove_col_marker(size_t i);
  void remove_row_marker(size_t i);
  // Where marker i is drawn on its ruler now.
  int col_ruler_x(size_t i) const;
  int row_ruler_y(size_t i) const;
  // A drag of marker i to a place on its page at zoom 1.0 (to the ruler pixel nearest
  // it), and the places its page spans so.
  void move_col_marker_to(size_t i, double page_x);
  void move_row_marker_to(size_t i, double page_y);
  double col_place_limit() const;
  double row_place_limit(size_t i) const;
  // Bitmap 0 or 1 of the slots (the page it holds is the strip's business).
  const vcl::TBitmap& slot(int bitmap) const { return *slots_[size_t(bitmap)]; }
  // Draws counted for the tests: slot renders and page draws on the strip.
  int renders = 0;
  int page_draws = 0;

  // The handlers, as the components call them.
  void BoxPaint(vcl::TObject* sender);
  void BoxMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
  void BoxMouseMove(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
  void BoxMouseUp(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
  void BoxColsPaint(vcl::TObject* sender);
  void BoxColsMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
  void BoxColsMouseMove(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
  void BoxColsMouseUp(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
  void BoxRowsPaint(vcl::TObject* sender);
  void BoxRowsMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
  void BoxRowsMouseMove(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
  void BoxRowsMouseUp(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
  void ScrollHChange(vcl::TObject* sender);
  void ScrollVChange(vcl::TObject* sender);
  void FormResize(vcl::TObject* sender);

private:
  // Page_Source
  int page_width(int n) const override;
  int page_height(int n) const override;
  void render(int bitmap, int p) override;

  void blit_page(vcl::TCanvas& canvas, const vcl::TBitmap& bitmap, vcl::TColor colour, const vcl::TRect& r);
  void paint_logo(vcl::TCanvas& canvas);
  void build_logo();
  void build_images();
  void build_popup();
  void update_popup();
  double current_zoom() const;
  int col_offset() const;
  bool over_logo(int x, int y) const;
  // The press on a marker (its lines go, it is selected) and the release (the selected
  // marker's lines are put where it now is).
  void lift_col_marker(size_t i);
  void drop_col_marker();
  void lift_row_marker(size_t i);
  void drop_row_marker();

  Viewer_Host& host_;       // not owned
  KV::PdfToXml& loader_;    // not owned
  std::array<std::unique_ptr<vcl::TBitmap>, 2> slots_;  // render slots; the strip says which is A
  std::unique_ptr<vcl::TBitmap> back_buffer_;           // one page with its gap band
  ViewPdf::Strip strip_{*this};
  int drag_x_ = 0, drag_y_ = 0;
  int scroll_x_ = 0, scroll_y_ = 0;  // copies of the bars' positions
  int current_page_ = 0;             // 1-based
  bool dragging_ = false;
  bool logo_painted_ = false;
  int selected_col_ = -1;
  int selected_row_ = -1;
  std::vector<ViewPdf::ColPosition> col_positions_;  // in the order placed
  std::vector<ViewPdf::RowPosition> row_positions_;
  std::vector<vcl::TMenuItem*> popup_items_;        // not owned: the menu's
};
