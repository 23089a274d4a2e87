#pragma once
// The application's handle on one loaded PDF: opens it through Poppler into a Pdf_Tree,
// keeps the page range and the drawing zoom, reports progress through its callbacks and
// writes the text-layout XML. The main window owns one for the whole run.
#include <functional>
#include <memory>
#include <string>

#include "pdf/page_work.h"
#include "pdf/picture_file.h"
#include "platform/kv_status.h"
#include "platform/win/atomic_file.h"

class Pdf_Tree;
struct Layout_Page_Listener;

namespace KV {

class PdfToXml {
public:
  PdfToXml();
  virtual ~PdfToXml();
  PdfToXml(const PdfToXml&) = delete;
  PdfToXml& operator=(const PdfToXml&) = delete;

  // Stores the file name (UTF-8 path; empty closes the document) and loads it.
  bool open(const std::string& utf8_file);
  // Replaces the document by a new one read from file_name; true when it was read.
  // A load cancelled through OnProgress answers true with the pages read so far.
  bool load();
  // Why the last open failed: message 18 for a protected file, 17 with the file name
  // for any other (texts from the catalogue); ok after a successful open.
  Kv_Status open_status() const;
  // The page at which the last open stopped, its work past the page budget; 0: none.
  int over_budget_page() const;

  int page_count() const;
  // Page n (1-based) in pixels at the current zoom; 0 without a document or outside it.
  int page_width(int n) const;
  int page_height(int n) const;
  void set_zoom(double z);
  double zoom() const { return zoom_; }

  void set_page_range(int first, int last) {
    first_page_ = first;
    last_page_ = last;
  }
  void clear_page_range() { set_page_range(-1, -1); }
  bool page_in_range(int n) const;
  int first_page() const { return first_page_; }
  int last_page() const { return last_page_; }

  // The user's marker lines (viewer pixels at the current zoom).
  void add_column_line(int n, int pixel_x);
  void remove_column_line(int n, int pixel_x);
  void add_row_line(int n, int pixel_y);
  void remove_row_line(int n, int pixel_y);
  // A marker kept at its place at zoom 1.0: exact removal at any zoom (Pdf_Tree).
  void add_column_line_at(int n, double x_at_zoom_one);
  bool remove_column_line_at(int n, double x_at_zoom_one);
  void add_row_line_at(int n, double y_at_zoom_one);
  bool remove_row_line_at(int n, double y_at_zoom_one);

  // Writes the pages of the range as text-layout XML, whole or not at all. Fails
  // without a document and when the file cannot be written. With kept, the bytes
  // written end up there: a reader that follows at once parses them where they are
  // instead of reading the file back into fresh memory. links: refuse for the program's
  // own file ("Vessaro.xml"), follow for one the user named.
  // listener, when given, is told of each page as it is written (Layout_Page_Listener).
  [[nodiscard]] Kv_Status save_xml(const std::string& utf8_path, std::string* kept = nullptr,
                                   win::Link_Policy links = win::Link_Policy::follow,
                                   const Layout_Page_Listener* listener = nullptr);

  // The next open writes the layout while it reads the pages (Pdf_Tree::
  // write_layout_while_loading); the page range set first. After it: whether it did, and
  // then the save's status; if not, the caller saves it, after opening the file again
  // where it was given up.
  void write_layout_while_loading(const std::string& utf8_path, win::Link_Policy links,
                                  const Layout_Page_Listener* listener);
  bool layout_written_while_loading() const;
  bool layout_given_up() const;
  [[nodiscard]] Kv_Status finish_layout_written_while_loading();

  void set_user_lines(bool on);
  bool get_skip_cols() const;
  void set_skip_cols(bool on);

  Pdf_Tree* document() const { return document_.get(); }
  const std::string& file_name() const { return file_name_; }

  std::string picture_folder;   // UTF-8, ends with a separator; pictures are written here
  Picture_Budget picture_budget;  // what a load may spend on pictures
  Page_Work_Budget page_budget;   // what reading one page may make the core do
  std::string owner_password;   // handed to Poppler when not empty
  std::string user_password;
  bool loaded = false;               // the last open succeeded
  bool password_protected = false;   // the last open failed on an encrypted file

  // Once per page loaded and once per page written; true asks to stop the load.
  std::function<bool()> OnProgress;
  // Now and then while a page is read (a few times a second at most); true stops the
  // load in the middle of that page, which is then not kept. Where the user's cancel
  // is heard during a long page.
  std::function<bool()> OnWorking;
  // Before the text-layout XML is written.
  std::function<void(PdfToXml*)> OnStartProgress;
  // Once the file is open, with its page count.
  std::function<void(PdfToXml*, int)> OnStartLoad;
  // After all pages are loaded, with the document.
  std::function<void(Pdf_Tree*)> OnReplaceFont;

private:
  // One line naming the page the last load stopped at, its work past the budget.
  std::string over_budget_message() const;

  std::string file_name_;
  struct Layout_Request {
    std::string path;  // UTF-8; "" for none
    win::Link_Policy links = win::Link_Policy::follow;
    const Layout_Page_Listener* listener = nullptr;
  } layout_while_loading_;  // for the next load
  int first_page_ = -1;  // 1-based, inclusive; -1 and -1: all pages
  int last_page_ = -1;
  std::unique_ptr<Pdf_Tree> document_;
  double zoom_ = 1.0;
};

}  // namespace KV
