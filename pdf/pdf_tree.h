#pragma once
// The loaded PDF as page objects: the pages are the roots, in page order. One document
// exists at a time; it is built by load() through Poppler and our output device, then
// drawn by the viewer, walked by the glyph dialog and written as text-layout XML.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kv/kvtxlib/smp_tree.h"
#include "pdf/pdf_nodes.h"
#include "pdf/show_img.h"
#include "platform/kv_status.h"
#include "platform/win/atomic_file.h"

class Layout_Element_Sink;
namespace KV {
class PdfToXml;
}

// Told of each page as soon as its layout is written: the page's own bytes, from "<page"
// to the line end after "</page>", so that a reader can take the page while the rest is
// still to be written; before them, when elements is given, of each of the page's
// elements as it is written, with the values the bytes hold. With release_pages each
// page's objects go once it is written (or passed over, outside the range): for a road
// that shows no page and writes the layout once. With commit_later the file is written
// into it and started there, and the caller commits it by waiting for it (a caller with
// more to do than wait for the disk).
struct Layout_Page_Listener {
  std::function<void(std::string_view page_xml)> page_written;
  Layout_Element_Sink* elements = nullptr;  // not owned
  bool release_pages = false;
  win::Deferred_Commit* commit_later = nullptr;  // not owned
};

class Pdf_Tree : public Smp_Tree {
public:
  explicit Pdf_Tree(KV::PdfToXml* owner);  // becomes the current document
  ~Pdf_Tree() override;
  Pdf_Tree(const Pdf_Tree&) = delete;
  Pdf_Tree& operator=(const Pdf_Tree&) = delete;

  // Reads the file (UTF-8 path) into pages. False when it cannot be opened; then
  // password_protected() tells whether it is encrypted. A load cancelled through the
  // progress callback still answers true, with the pages read so far (cancelled()); so
  // does a load stopped at a page past the page budget (over_budget_page()), with the
  // pages before it. A page stopped in the middle is not kept.
  bool load(const std::string& utf8_file, const std::string& picture_folder, const std::string& owner_password,
            const std::string& user_password);
  // Asks the owner's progress callback; its answer is the cancel request.
  void notify_progress();

  // The text-layout XML of the pages in the owner's range; ids restart at 1. Every
  // picture of those pages is offered to the picture-text learning first. Empty when a
  // page holds more elements than the file may (overfull_page() names it).
  std::string xml_bytes(const Layout_Page_Listener* listener = nullptr);
  int overfull_page() const { return overfull_page_; }
  // Writes xml_bytes() whole or not at all, handing the file each piece as its pages are
  // written, so that the whole is never held; a page with too many elements fails it
  // (format_error, nothing written). With kept, the bytes written end up there
  // (also when the write fails), so the reader need not read the file back. links:
  // refuse for the program's own file, follow for one the user named.
  [[nodiscard]] Kv_Status save_xml(const std::string& utf8_path, std::string* kept = nullptr,
                                   win::Link_Policy links = win::Link_Policy::follow,
                                   const Layout_Page_Listener* listener = nullptr);

  // The next load writes the layout at utf8_path (links as for save_xml) while it reads
  // the pages, each page once it is whole, beside the reading: for a caller that saves the
  // layout of the owner's range right after the load and changes nothing in between. The
  // listener (not owned; it outlives the load) is told as a save would tell it, and with
  // release_pages each page goes once written. What such a file cannot hold as the save
  // would write it gives it up, and the load stops there: a picture after the first page
  // taken, a load cancelled, a progress callback or a font replacement to ask.
  void write_layout_while_loading(const std::string& utf8_path, win::Link_Policy links,
                                  const Layout_Page_Listener* listener);
  // After that load: whether it wrote the layout; if not, the caller saves it, after
  // loading the file again where it was given up. Then the save's status, as save_xml
  // would have told it (the file committed, or started in the listener's commit_later).
  bool layout_written_while_loading() const;
  // It was asked for and given up, pages gone: the messages of the load are for the one
  // that follows.
  bool layout_given_up() const;
  [[nodiscard]] Kv_Status finish_layout_written_while_loading();
  // For the loading, once every call before it is made: the page is whole (the layout
  // written while loading takes it); and a picture is to be read, which gives that
  // layout up (true: the load is to stop; false with no page taken yet: the load goes on
  // as one without it, and the caller saves after it).
  void page_read(Pdf_Page* page);
  bool picture_gives_up_layout();
  // For the thread that wrote pages of it, before it ends: the kernel drops the steps of
  // the file's flush that a thread left when it ends.
  void wait_for_layout_flush();

  int page_count() const { return page_count_; }  // pages of the file, whatever was loaded
  int loaded_pages() const;                       // pages actually in the tree
  // Page n (1-based); nullptr outside the pages loaded.
  Pdf_Page* page(int n) const;
  // Pixels at zoom 1.0 of page n; 0 for a page outside the file or not loaded.
  int page_width_pixels(int n) const;
  int page_height_pixels(int n) const;

  // The user's marker lines, at viewer pixels (drawing zoom taken into account).
  void add_column_line(int n, int pixel_x);
  void remove_column_line(int n, int pixel_x);
  void add_row_line(int n, int pixel_y);
  void remove_row_line(int n, int pixel_y);
  // The same for a marker kept at its place at zoom 1.0 (viewer pixels divided by the
  // zoom): the line goes to that place in page units, and removal takes exactly the line
  // that the same place put there, whatever the zoom has become. False: none was there.
  void add_column_line_at(int n, double x_at_zoom_one);
  bool remove_column_line_at(int n, double x_at_zoom_one);
  void add_row_line_at(int n, double y_at_zoom_one);
  bool remove_row_line_at(int n, double y_at_zoom_one);

  bool password_protected() const { return password_protected_; }
  // The file opened but none of its pages could be found (a damaged page tree).
  bool no_readable_pages() const { return no_readable_pages_; }
  bool cancelled() const { return cancel_; }
  // The file's page (1-based) at which the last load stopped, its work past the budget; 0: none.
  int over_budget_page() const { return over_budget_page_; }
  // That page was not made by Poppler at all (rather than read past the budget).
  bool page_not_made() const { return page_not_made_; }
  const std::string& title() const { return title_; }  // raw bytes of the Info "Title"
  int max_points() const { return max_points_; }
  // Pictures that were drawn but could not be saved (too large, undecodable, no disk).
  int skipped_pictures() const { return skipped_pictures_; }
  void count_skipped_picture() { ++skipped_pictures_; }
  // Pictures kept as page objects without being read: the load's picture budget was spent.
  int left_out_pictures() const { return left_out_pictures_; }
  void count_left_out_picture() { ++left_out_pictures_; }
  void note_points(int n) { max_points_ = std::max(max_points_, n); }
  Tfrm_show_img& picture_texts() { return *picture_texts_; }
  KV::PdfToXml* owner() const { return owner_; }

  std::function<void(Pdf_Tree*)> OnReplaceFont;

private:
  // Hands the bytes written so far on (last: the whole layout is in them); it may take
  // them out of the string.
  using Layout_Bytes_Taker = std::function<void(std::string& bytes, bool last)>;
  // The layout of the pages in the owner's range into out, each page given to the
  // listener, then to take when there is one (else the string is grown for the pages to
  // come). False at a page with more elements than the file may hold (overfull_page_).
  bool write_layout(Pdf_Xml_Out& out, const Layout_Page_Listener* listener, const Layout_Bytes_Taker& take);
  // The layout's head: declaration, page count and title.
  void write_layout_head(Pdf_Xml_Out& out) const;
  // One page of the layout, given to the listener; false when it holds more elements
  // than the file may (nothing is told then).
  bool write_layout_page(Pdf_Xml_Out& out, Pdf_Page* page, const Layout_Page_Listener* listener) const;
  struct Layout_Pipe;
  void start_layout_pipe();
  Pdf_Page* last_page() const { return static_cast<Pdf_Page*>(last_child(nullptr)); }
  // The viewer's size of the page at index (0-based).
  void note_page_size(int index, const Pdf_Page& page);
  // The layout written while loading, for a load stopped before the file's end: its head
  // as the save would write it, with the pages read.
  void rewrite_layout_head();
  void remove_marker(int n, double at, bool column);
  bool remove_exact_marker(int n, float at, bool column);
  // Asks the owner whether the user wants the page being read stopped.
  bool user_cancels();

  std::int32_t page_count_ = 0;
  std::vector<std::int16_t> page_widths_;   // pixels at zoom 1.0, one per page of the file
  std::vector<std::int16_t> page_heights_;
  KV::PdfToXml* owner_;                     // not owned
  std::unique_ptr<Tfrm_show_img> picture_texts_;
  int max_points_ = 0;
  bool password_protected_ = false;
  bool no_readable_pages_ = false;
  std::string title_;
  bool cancel_ = false;   // the progress callback asked to stop the load
  bool loading_ = false;  // progress answers count only while loading
  int skipped_pictures_ = 0;
  int left_out_pictures_ = 0;
  int overfull_page_ = 0;  // of the last xml_bytes(); 0 when none
  int over_budget_page_ = 0;
  bool page_not_made_ = false;
  std::unique_ptr<Layout_Pipe> pipe_;  // the layout written while loading, asked for or under way
};
