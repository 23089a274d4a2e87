#pragma once
// The report engine: a producer writes a report through KV_raport (page headers and
// footers, items, drawing records); the engine breaks it into pages and keeps every
// page as drawing records in a spool file, which it replays onto a printer's canvas or,
// one page at a time, into a preview bitmap. Positions are pixels of the target printer.
//
// The spool file is a temporary file that nobody else can open and that goes when the
// report goes (it is unlinked as soon as it is made, so even a crash leaves nothing).
// Every number in it is a 32-bit little-endian signed integer, written and read field
// by field.
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kv/kvtxlib/ui/kv_logfonts.h"
#include "platform/vcl/vcl_graphics.h"
#include "platform/win/gdi.h"

namespace vcl {
class TPrinter;
}
class KV_print_config;
struct Kv_Print_Elements;
class Tdlg_rp_preview;

// ORIENTATION_type: 0 keep the printer's, 1 portrait, 2 landscape.
enum ORIENTATION_type : int { ORIENT_KEEP = 0, ORIENT_PORTRAIT = 1, ORIENT_LANDSCAPE = 2 };
// PRINT_TYPE: 0 print at once, 1 show the preview first; other values do nothing.
enum PRINT_TYPE : int { PRINT_NOW = 0, PRINT_PREVIEW = 1 };
// The page-header and page-footer variants: all pages, odd page numbers, the first page.
enum PAGE_HF_type : int { PAGE_HF_ALL = 0, PAGE_HF_ODD = 1, PAGE_HF_FIRST = 2 };

class KV_raport_exception : public std::exception {
public:
  explicit KV_raport_exception(std::string message) : message_(std::move(message)) {}
  const std::string& msg() const { return message_; }  // Windows-1250
  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
};

// The output device of a report: a printer of the layer (TPrinter, not owned) or none.
// Without one (and over the measure-only device, which stands for "no printer") it is a
// nominal 600-dpi page of 4958 x 7008 pixels (turned in landscape) that measures but
// prints nothing. With one, every operation answers from the printer.
class KV_printer {
public:
  explicit KV_printer(ORIENTATION_type orientation = ORIENT_KEEP) : KV_printer(nullptr, orientation) {}
  // Orientation 1 turns the printer to portrait, 2 to landscape, 0 keeps its own.
  KV_printer(vcl::TPrinter* printer, ORIENTATION_type orientation);
  KV_printer(const KV_printer&) = delete;
  KV_printer& operator=(const KV_printer&) = delete;

  virtual std::string get_title() const;
  virtual void set_title(std::string_view title);
  virtual int get_page_width() const;
  virtual int get_page_height() const;
  // The canvas the report measures and prints on; never null.
  virtual vcl::TCanvas* get_handle();
  virtual bool get_portrait() const;
  virtual void set_portrait(bool portrait);
  virtual ~KV_printer();
  // Starts a document; false when the printer cannot start one.
  virtual bool begin_doc();
  // Ends the document; false when the printer failed (the job or the file is lost:
  // the caller must not take the printout as done).
  virtual bool end_doc();
  virtual void new_page() {}
  virtual void set_info(std::string_view, std::string_view, std::string_view) {}
  virtual int get_resolution_x() const;
  virtual int get_resolution_y() const;
  virtual bool is_pdf() const;
  // The device's own page calls (EndPage, StartPage), which the replay makes between
  // the pages it prints; false when the device failed.
  virtual bool end_page() { return true; }
  virtual bool start_page();
  // The printer behind this device (its readiness, its copies: a run of Copies
  // documents into a PDF file goes into the one file); null for none, for the
  // measure-only device and for a printer destroyed meanwhile.
  virtual vcl::TPrinter* tprinter() const;

  // The shared device of from_tprinter, made on first use for the application's printer
  // and kept until the program ends; then pointed at printer.
  static KV_printer* from_tprinter(vcl::TPrinter* printer);
  // from_tprinter of the application's printer (vcl::Printer()).
  static KV_printer* active_printer();
  static std::unique_ptr<KV_printer> m_static;
  static int m_ref_count;  // live printer objects

private:
  vcl::TPrinter* printer_;  // not owned; may be gone, see tprinter
  std::string title_;
  bool portrait_ = true;
  std::unique_ptr<QImage> measure_image_;  // the 600-dpi device text is measured on
  std::unique_ptr<vcl::TCanvas> measure_canvas_;
};

// millimetres as pixels of the printer's page, horizontally and vertically: page size in
// pixels x mm / page size in millimetres (HORZSIZE, VERTSIZE; without a printer they
// follow from the resolution).
double mm_horz(const KV_printer& printer, double mm);
double mm_vert(const KV_printer& printer, double mm);

// An in-memory run of records with the height they take.
class KV_raport_buffer {
public:
  int height = 0;  // pixels
  void add(const void* data, size_t n);
  void clear() {
    data_.clear();
    height = 0;
  }
  // Appends source's records and height and empties source.
  void move(KV_raport_buffer& source);
  const uint8_t* get_data() const { return data_.data(); }
  size_t get_size() const { return data_.size(); }

private:
  std::vector<uint8_t> data_;
};

// An entry of the report's table of contents.
struct PAGE_INDEX {
  int level = 0;  // 0 section, 1 subsection
  int page = 0;   // page number, stamped by the report
  std::string label;  // the entry's number label (Windows-1250)
  std::string title;
};

// The spool file's reader: buffered, 32768 bytes at a time. A read gets all the bytes
// asked for or fails.
class KV_buffered_file {
public:
  explicit KV_buffered_file(int fd = -1) : fd_(fd) {}
  void attach(int fd) {
    fd_ = fd;
    seek(0);
  }
  void seek(int64_t offset);
  int64_t tell() const { return buffer_offset_ + int64_t(pos_); }
  bool read(void* out, size_t n);
  bool read_int(int32_t& value);
  int64_t file_size() const;

private:
  int fd_;  // not owned
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(32768);
  int64_t buffer_offset_ = 0;  // file offset of buffer_[0]
  size_t pos_ = 0;
  size_t count_ = 0;  // bytes in buffer_
};

// The record codes of the spool file.
enum Raport_Code : int32_t {
  RC_NONE = 0, RC_PEN = 1, RC_RECTANGLE = 2, RC_ROUND_RECTANGLE = 3, RC_LINE = 4, RC_VERT_LINE = 5,
  RC_HORIZ_LINE = 6, RC_TEXT = 7, RC_FONT = 8, RC_FONT_COLOR = 9, RC_HEIGHT = 10, RC_PAGE = 11,
  RC_PAGE_NUMBER = 12, RC_PAGE_Y = 13, RC_END = 14, RC_FREE_SPACE = 15, RC_ARC = 16, RC_VERT_TEXT = 17,
  RC_PICTURE = 18, RC_DRAW = 19, RC_WIDE_TEXT = 20,
};

// One record of a spool file as read back: its code and numbers (a picture's bytes and
// a text's characters apart).
struct Raport_Record {
  int64_t offset = 0;
  int32_t code = RC_NONE;
  std::vector<int32_t> fields;  // after the code, in file order
  std::string text;             // codes 7 and 17, without the terminating zero
  std::u16string wide_text;     // code 20
  std::vector<uint8_t> picture; // code 18: BITMAPINFO and bits
};

class KV_raport {
public:
  // A drawing routine of code 19: the canvas, the rectangle given to it, its data.
  using Draw_Routine = std::function<void(vcl::TCanvas*, const vcl::TRect&, void*)>;
  using Page_Callback = bool (*)(int page, bool preview, void* data);

  // Throws KV_raport_exception "Nie można utworzyć obiektu KV_raport" when the spool
  // file cannot be made. The printer is not owned.
  explicit KV_raport(KV_printer* printer);
  virtual ~KV_raport();
  KV_raport(const KV_raport&) = delete;
  KV_raport& operator=(const KV_raport&) = delete;

  // --- The report ------------------------------------------------------------------
  // Writing operations throw KV_raport_exception when the spool file takes no more.
  void begin_raport(int left, int width, int top, int height, int font_resolution, int first_page_number,
                    const win::LOGFONTA* fonts, int font_count, const vcl::TPen* pens, int pen_count,
                    const vcl::TBitmap* background = nullptr);
  // Shows a spool file written earlier in place of the report's own: it is opened for
  // reading only and never changed or deleted. False when it does not open.
  bool raport_from_file(const std::string& path, int left, int width, int top, int height, int font_resolution,
                        int first_page_number, const win::LOGFONTA* fonts, int font_count, const vcl::TPen* pens,
                        int pen_count);
  void end_raport();
  // The pages in the file; a broken page list ends the count (read_failed() then).
  int get_pages_count();

  void begin_page_header(PAGE_HF_type type) { begin_variant(headers_, type); }
  void end_page_header(PAGE_HF_type type, int height) { end_variant(headers_, type, height); }
  void begin_page_footer(PAGE_HF_type type) { begin_variant(footers_, type); }
  void end_page_footer(PAGE_HF_type type, int height) { end_variant(footers_, type, height); }
  void begin_item_header();
  void end_item_header(int height);
  void begin_item_footer();
  void end_item_footer(int height);
  void save_item_header() { item_header_backup_.move(item_header_); }
  void save_item_footer() { item_footer_backup_.move(item_footer_); }
  void save_item_header_footer() {
    save_item_header();
    save_item_footer();
  }
  void restore_item_header() { item_header_.move(item_header_backup_); }
  void restore_item_footer() { item_footer_.move(item_footer_backup_); }
  void restore_item_header_footer() {
    restore_item_header();
    restore_item_footer();
  }
  void begin_item();
  void end_item(int height);
  void begin_item_summary();
  void end_item_summary(int height);
  void print_item_footer();
  void begin_block() { inside_block_ = true; }
  void end_block();
  bool is_inside_block() const { return inside_block_; }
  void free_space(int height, bool to_file);
  void print_free_space(int height);
  void force_new_page();
  void print_new_page() { free_height_ = 0; }
  bool is_header_printed() const { return header_out_; }
  void set_item_header_out(bool out) { header_out_ = out; }

  // --- Drawing records (y relative to the item or header being written) ------------
  void line_type(int n);
  void rectangle(const vcl::TRect& r, int32_t fill);  // fill -1: none
  void round_rectangle(const vcl::TRect& r, int diameter, int32_t fill);
  void line(int x1, int y1, int x2, int y2);
  void vert_line(int x, int y1, int y2);
  void horiz_line(int x1, int x2, int y);
  void text(std::string_view text, const vcl::TRect& r, long format, int hmargin, int vmargin);
  void wtext(std::u16string_view text, const vcl::TRect& r, long format, int hmargin, int vmargin);
  void vert_text(std::string_view text, int y1, int y2, int x);
  void font(int n);
  void font_color(vcl::TColor color);
  void arc(int left, int top, int right, int bottom, int x_start, int y_start, int x_end, int y_end);
  void page_nb_rect(const vcl::TRect& r);
  // Returns the picture's height; nothing for no picture.
  int draw_bitmap(const vcl::TBitmap* bitmap, int x, int y);
  // Returns the height. The routine runs only in a replay of this report's own file.
  int custom_draw(Draw_Routine routine, int height, void* data);

  // --- Queries and helpers ---------------------------------------------------------
  int get_page_width() const { return page_width_ - 1; }
  int get_page_height() const { return page_height_ - 1; }
  vcl::TRect get_page_rect() const;
  int get_free_height() const { return free_height_; }
  int get_available_page_height() const;
  vcl::TCanvas* get_dc() const { return printer_->get_handle(); }
  int get_resolution_x() const { return printer_->get_resolution_x(); }
  int get_resolution_y() const { return printer_->get_resolution_y(); }
  int mm_to_ptX(double mm) const { return int(get_resolution_x() * mm / 25.4 + 0.5); }
  int mm_to_ptY(double mm) const { return int(get_resolution_y() * mm / 25.4 + 0.5); }
  void set_font(int n);
  int current_page_number() const { return page_no_; }

  int calc_text(std::string_view text, vcl::TRect& r, unsigned format, int hmargin, int vmargin);
  vcl::TSize calc_text_hor(std::string_view text, unsigned format, int hmargin, int vmargin);
  int calc_blank_lines(int n, int font, int vmargin);
  int get_text_line_end(std::string_view text, int width);
  int draw_text_dots(std::string_view text, vcl::TRect& r, vcl::TSize& size);
  static int draw_text(vcl::TCanvas* dc, std::string_view text, vcl::TRect& r, unsigned format, int hmargin,
                       int vmargin);
  static int draw_wtext(vcl::TCanvas* dc, std::u16string_view text, vcl::TRect& r, unsigned format, int hmargin,
                        int vmargin);

  // Takes the entry, stamped with the current page number.
  void add_index_element(PAGE_INDEX* entry);
  int get_index_nb_of_elements() const { return int(index_.size()); }
  PAGE_INDEX* get_index_element_no(int i) const;
  void reset_index() {
    index_.clear();
    index_mark_ = 0;
  }
  void draw_background_bitmap(vcl::TCanvas* dc);

  // Replays positions from..to (1 = the first page) onto dc. False, and read_failed(),
  // when the file is broken: the replay ends there. When printing, the pages are ended
  // and begun on the printer; the document is the caller's to end.
  bool print(vcl::TCanvas* dc, bool preview, int from, int to, Page_Callback page_callback, void* data);
  // The last page count or replay met a file that does not hold together.
  bool read_failed() const { return read_failed_; }
  // Every record of the file from offset 0 to the end of the report, for checking what
  // was written; false when the file is broken before code 14.
  bool dump(std::vector<Raport_Record>& records);
  void process_messages();

  // The font of the table mapped onto dc at the printer's resolution (in a preview 10 %
  // smaller, so that a preview's text never runs wider than the printed one).
  void map_font(vcl::TCanvas* dc, int n, bool preview) const;
  static constexpr double preview_font_reduction = 0.1;

private:
  struct Page_Variant {
    KV_raport_buffer buffer;
    bool defined = false;
  };
  struct Draw_Entry {
    Draw_Routine routine;
    void* data;
  };
  void reset_state(int left, int width, int top, int height, int font_resolution, int first_page_number,
                   const win::LOGFONTA* fonts, int font_count, const vcl::TPen* pens, int pen_count);
  // Writing to the spool file at the write position (checked: throws when short).
  void file_write(const void* data, size_t n);
  void file_write_at(int64_t offset, const void* data, size_t n);
  void file_write_buffer(const KV_raport_buffer& b) { file_write(b.get_data(), b.get_size()); }
  void file_record(std::initializer_list<int32_t> fields);
  void buffer_record(KV_raport_buffer& b, std::initializer_list<int32_t> fields);
  void begin_variant(Page_Variant* variants, PAGE_HF_type type);
  void end_variant(Page_Variant* variants, PAGE_HF_type type, int height);
  void prepare_new_page();
  void out_page_break();
  void update_items(bool with_footer);
  void output_item_header();
  void clear_item_header_footer();
  const Page_Variant& header_variant(int page) const;
  const Page_Variant& footer_variant(int page) const;
  // Reads one record at the reader's position; false at a short or impossible record.
  bool read_record(Raport_Record& rec, bool keep_payload);
  bool read_page_record(int64_t offset, int32_t fields[3]);
  // Follows the page list to the page numbered wanted; false when the list is broken.
  struct Page_Walk {
    int count = 0;          // page records passed
    int64_t found = -1;     // offset of the wanted one
    int64_t previous = -1;  // of the one before it
  };
  bool walk_pages(int wanted, Page_Walk& walk);
  int reading_fd() const { return loaded_fd_ >= 0 ? loaded_fd_ : own_fd_; }

  int left_ = 0, top_ = 0, page_width_ = 0, page_height_ = 0, font_resolution_ = 96, first_page_ = 1;
  const win::LOGFONTA* fonts_ = nullptr;  // not owned
  int font_count_ = 0;
  const vcl::TPen* pens_ = nullptr;  // not owned
  int pen_count_ = 0;
  const vcl::TBitmap* background_ = nullptr;  // not owned

  int page_no_ = 0;        // number of the page being written
  int body_top_ = 0;       // y where the body of that page starts
  int free_height_ = 0;    // pixels still free on it
  int64_t first_page_off_ = -1, last_page_off_ = -1;

  Page_Variant headers_[3], footers_[3];
  KV_raport_buffer item_header_, item_footer_, item_header_backup_, item_footer_backup_;
  bool header_out_ = false;      // the item header is in the output for the open group
  bool header_on_page_ = false;  // and stands on the current page
  KV_raport_buffer item_, pending_;
  KV_raport_buffer* current_ = &item_;  // where drawing records go
  bool inside_block_ = false;
  size_t index_mark_ = 0;  // index entries before it are placed
  std::vector<std::unique_ptr<PAGE_INDEX>> index_;
  int current_font_ = -1;
  std::unique_ptr<vcl::TFont> saved_font_;  // of the printer's canvas during writing
  std::unique_ptr<vcl::TPen> saved_pen_;
  std::vector<Draw_Entry> routines_;

  KV_printer* printer_;  // not owned
  int own_fd_ = -1;      // the spool file this report writes
  int loaded_fd_ = -1;   // a file shown by raport_from_file
  int64_t write_pos_ = 0;
  KV_buffered_file reader_;
  bool read_failed_ = false;
};

// The readiness code of a printer (kv_printer_ready ... in kv_winhelp.h) and the
// callback that tells the user why a printer is not ready.
using PRINTER_STATUS = uint8_t;
using Printer_Status_Callback = std::function<void(vcl::TPrinter* printer, PRINTER_STATUS status)>;

// Producers of reports derive from this: write_raport writes the report into the report
// object it is given. Execute shows the report in the preview dialog (or prints it at
// once), which has write_raport run for every layout it needs.
class PrintRaport {
public:
  // The font table: a record for each of the count text elements (the font each one
  // names in fonts) or, without elements, for each of count fonts; at 96 pixels per
  // inch. The pens of the three edges of lines (null: the default ones), for the
  // printer when printing at once, else for none (a preview).
  PrintRaport(KV_printer* printer, const Kv_Text_Element* elements, std::span<const Kv_Font_Entry> fonts, int count,
              const Kv_Print_Elements* lines, PRINT_TYPE type);
  virtual ~PrintRaport();
  PrintRaport(const PrintRaport&) = delete;
  PrintRaport& operator=(const PrintRaport&) = delete;
  virtual bool write_raport(KV_raport* raport) = 0;

  // Runs the dialog on the configuration's margins (millimetres), copies, first page
  // number and page range (printed numbers). The result is the dialog's: true when the
  // report was printed (for a preview: when the user printed it from there).
  bool Execute(const char* title, PRINT_TYPE type, const KV_print_config* config, bool printable,
               const vcl::TBitmap* background = nullptr, Printer_Status_Callback status = {});

  // The producer callback of the preview dialog (print_raport is the PrintRaport):
  // write_raport, then true; false when it throws (a spool file that takes no more).
  static bool print_call_back(KV_raport* raport, void* print_raport);

  KV_printer* printer() const { return printer_; }
  Tdlg_rp_preview* dialog() const { return dialog_.get(); }
  const Kv_Logfonts& fonts() const { return fonts_; }
  const std::array<vcl::TPen, 3>& pens() const { return pens_; }
  // The position (1 = the first page) that printing starts at for the printed page
  // number page_from; never below 1, so a start before the first page is the first page.
  static int first_position(int page_from, int first_page_number);

protected:
  // The font table and the pens as the constructor makes them (again, for a producer
  // whose fonts or print type were settled after it was made).
  void make_tables(const Kv_Text_Element* elements, std::span<const Kv_Font_Entry> fonts, int count,
                   const Kv_Print_Elements* lines, PRINT_TYPE type);

  Kv_Logfonts fonts_;
  std::array<vcl::TPen, 3> pens_;  // inner, outer and dotted edge
  KV_printer* printer_;  // not owned
  std::unique_ptr<Tdlg_rp_preview> dialog_;
};
