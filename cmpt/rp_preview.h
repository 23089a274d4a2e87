#pragma once
// The print-preview dialog ("Podgląd wydruku"): it owns one report for a run, has a
// producer write it, shows its pages in a KV_print_preview with zoom, page navigation
// and the report's table of contents, and prints a page range in a number of copies.
// Positions count from 1 at the report's first page; printed numbers are positions +
// the first page number - 1.
#include <memory>
#include <string>

#include "cmpt/kv_raport.h"
#include "kv/kvtxlib/ui/kv_forms.h"

namespace vcl {
class TLabel;
class TButton;
class TUpDown;
class TTreeView;
class TTreeNode;
class TImageList;
class TPrinterSetupDialog;
}  // namespace vcl
class KV_Panel;
class KV_combo;
class KV_number_edit;
class KV_splitter;
class KV_custom_button;
class KV_print_preview;
class QObject;

// The zoom list's entries.
enum Preview_Zoom : int {
  zoom_300 = 0, zoom_200 = 1, zoom_150 = 2, zoom_100 = 3, zoom_page_width = 4, zoom_whole_page = 5,
};

// What the size of a preview page follows from: the zoom, the printer's page (pixels)
// and resolution, the screen's pixels per inch, and the preview's room.
struct Preview_Page_Rule {
  int zoom = zoom_whole_page;
  int page_width = 0, page_height = 0;
  int resolution_x = 600, resolution_y = 600;
  int screen_x = 96, screen_y = 96;
  int client_width = 0, client_height = 0;
  int margin_x = 10, margin_y = 10;
};
// The page bitmap's size: the printed page at the screen's resolution, times the zoom;
// as wide as the room ("szerokość strony"); or whole in the room ("cała strona"),
// fitted to its height when it is too tall. Never below 10 x 10.
vcl::TSize preview_page_size(const Preview_Page_Rule& rule);

class Tdlg_rp_preview : public TIniForm {
public:
  using Producer = bool (*)(KV_raport* raport, void* data);
  using Print_Step = void (*)(void* data);

  explicit Tdlg_rp_preview(KV_printer* printer, vcl::TComponent* owner = nullptr);
  ~Tdlg_rp_preview() override;

  // Writes the report with producer and shows it (PRINT_PREVIEW) or prints it at once
  // (PRINT_NOW). Margins in millimetres; range_start and range_end are positions (a
  // start of 0 the first page, an end of 0 the last). True when the report was printed.
  bool execute(Producer producer, Print_Step before, Print_Step after, KV_raport::Page_Callback page_callback,
               void* data, double margin_left, double margin_right, double margin_top, double margin_bottom,
               const win::LOGFONTA* fonts, int font_count, const vcl::TPen* pens, int pen_count, PRINT_TYPE type,
               bool printable, const char* title, int copies, int first_page_number, int range_start, int range_end,
               const vcl::TBitmap* background = nullptr, Printer_Status_Callback status = {});
  // The same for a spool file written earlier (it is read, never changed); true
  // whenever the report object could be made.
  bool execute_from_file(const std::string& file_name, double margin_left, double margin_right, double margin_top,
                         double margin_bottom, const win::LOGFONTA* fonts, int font_count, const vcl::TPen* pens,
                         int pen_count, PRINT_TYPE type, bool printable, const char* title, int copies,
                         int first_page_number, int range_start, int range_end);

  // --- the steps of a run ------------------------------------------------------
  bool make_raport(const vcl::TBitmap* background);
  bool create_from_file(const std::string& file_name);
  void create_page_index();
  void set_margins(double left, double right, double top, double bottom);
  // The preview's page size and count for the zoom.
  void set_page_size();
  // True when the range went to the printer whole, every copy; a failure says so.
  bool print_on_printer();
  void update_nav_buttons();

  int start_range() const { return range_start_; }
  int stop_range() const;
  int order_page_no(int number) const;
  int real_page_no(int position) const;
  int real_start_range() const { return real_page_no(start_range()); }
  int real_stop_range() const { return real_page_no(stop_range()); }
  int current_page() const { return current_page_; }
  int page_count() const { return page_count_; }
  KV_raport* raport() const { return raport_.get(); }
  int zoom_index() const { return zoom_index_; }

  // --- event handlers ----------------------------------------------------------
  void zoom_change();
  void first_click();
  void prev_click();
  void next_click();
  void last_click();
  void edit_goto_exit();
  void updn_goto_click();
  void setup_click();
  void print_click();
  void work_area_click();
  void tree_change(vcl::TTreeNode* node);
  void btn_show_index_click(bool clicked);
  void on_resize();
  void on_key_down(uint16_t& key, vcl::TShiftState shift);

  void DoShow() override;
  void DoHide() override;

  KV_Panel* pnl_main;
  KV_Panel* pnl_top;
  KV_Panel* KV_Panel2;
  KV_custom_button* btn_show_index;
  vcl::TLabel* txt_zoom;
  KV_combo* combo_zoom;
  KV_Panel* bar_btns;
  KV_custom_button* sep_01;
  KV_custom_button* btn_first;
  KV_custom_button* btn_prev;
  KV_custom_button* btn_next;
  KV_custom_button* btn_last;
  vcl::TLabel* txt_goto;
  KV_number_edit* edit_goto;
  vcl::TUpDown* updn_goto;
  vcl::TLabel* txt_range;
  vcl::TTreeView* tree;
  KV_splitter* splitter;
  KV_print_preview* preview;
  KV_Panel* KV_Panel1;
  KV_Panel* pnl_line;
  KV_Panel* pnl_bottom;
  KV_Panel* pnl_buttons;
  vcl::TButton* btn_move;
  vcl::TButton* btn_cancel;
  vcl::TPrinterSetupDialog* dialog_setup;
  vcl::TImageList* images;

private:
  class Wheel_Redirect;
  void build_form();
  // Takes what a run of execute or execute_from_file is given; end_run drops the report.
  void begin_run(const char* title, bool printable, const double margins[4], const win::LOGFONTA* fonts,
                 int font_count, const vcl::TPen* pens, int pen_count, int copies, int first_page_number,
                 int range_start, int range_end);
  void end_run();
  void make_images();
  void show_current_page();
  void preview_draw_page(vcl::TBitmap* bitmap, int page);
  void preview_change_page(int page);
  bool print_range();
  void set_range_caption();

  KV_printer* printer_;  // not owned
  std::unique_ptr<KV_raport> raport_;
  Producer producer_ = nullptr;
  Print_Step before_ = nullptr, after_ = nullptr;
  KV_raport::Page_Callback page_callback_ = nullptr;
  Printer_Status_Callback status_;
  void* data_ = nullptr;
  const win::LOGFONTA* fonts_ = nullptr;  // not owned: the caller's tables
  int font_count_ = 0;
  const vcl::TPen* pens_ = nullptr;
  int pen_count_ = 0;
  int current_page_ = 1, page_count_ = 0, copies_ = 1, first_page_ = 1;
  int range_start_ = 1, range_end_ = 0;
  int margin_left_ = 0, margin_right_ = 0, margin_top_ = 0, margin_bottom_ = 0;  // printer pixels
  std::string title_;
  int zoom_index_ = zoom_whole_page;  // to restore for the next run
  std::unique_ptr<Wheel_Redirect> wheel_redirect_;
  bool sizing_page_ = false;
};
