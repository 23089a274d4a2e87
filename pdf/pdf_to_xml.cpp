/*
 * Keeps one Pdf_Tree as the loaded document and passes page, marker and layout calls on to it. A
 * load replaces the tree, reads the file into it, and turns the result into the loaded and
 * password_protected flags, which open_status() later translates into a message. Drawing zoom and
 * the line settings live in the shared pdf_library(), so marker calls in pixels write the zoom
 * there first. A layout can be saved after the load with save_xml(), or requested before it and
 * completed with the finish call.
 */
#include "pdf/pdf_to_xml.h"

#include <filesystem>
#include <system_error>

#include "kv/kvtxlib/kv_messages.h"
#include "kv/kvtxlib/kv_ui.h"
#include "pdf/pdf_library.h"
#include "pdf/pdf_tree.h"
#include "platform/win/codepage.h"

namespace KV {

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// Pdf_Tree type to delete it; the header only declares that class.
PdfToXml::PdfToXml() = default;

PdfToXml::~PdfToXml() = default;

bool PdfToXml::open(const std::string& utf8_file) {
  file_name_ = utf8_file;
  return load();
}

bool PdfToXml::load() {
  // The old tree must go before the new one is made: its destructor clears the library's fonts and
  // line settings, which would otherwise hit the new document.
  document_.reset();
  zoom_ = 1.0;
  loaded = false;
  password_protected = false;
  document_ = std::make_unique<Pdf_Tree>(this);
  pdf_library().drawing_zoom = zoom_;
  // Set before the load, which calls it at its end and gives up writing the layout meanwhile when
  // it is set.
  document_->OnReplaceFont = OnReplaceFont;
  if (!layout_while_loading_.path.empty())
    document_->write_layout_while_loading(layout_while_loading_.path, layout_while_loading_.links,
                                          layout_while_loading_.listener);
  // The request serves one load; a later open must not write to the same path again.
  layout_while_loading_ = {};
  std::error_code ec;
  // An empty name or anything but a regular file leaves loaded false, with an empty tree in place.
  if (!file_name_.empty() && std::filesystem::is_regular_file(file_name_, ec))
    loaded = document_->load(file_name_, picture_folder, owner_password, user_password);
  password_protected = document_->password_protected();
  if (document_->layout_given_up()) return loaded;  // the load that follows tells what there is to tell
  // The tree's load returns true even when a page stopped it. Stopped at page 1, no page is left
  // and the open fails; stopped at page 4, pages 1-3 stay and the user is told.
  if (const int page = document_->over_budget_page(); page != 0) {
    if (document_->page_count() == 0) {
      loaded = false;  // nothing to show: open_status() tells why
    } else {
      kv_ui().message_box(Kv_Box_Kind::plain, over_budget_message());
    }
  }
  if (loaded && document_->left_out_pictures() > 0) {
    // Once per load, whatever the number: the text and the table are all there.
    const std::string text = "Pominięto obrazki (" + std::to_string(document_->left_out_pictures()) +
                             "): dokument ma ich za dużo lub są za duże. Tekst i tabele są odczytane bez nich.";
    kv_ui().message_box(Kv_Box_Kind::plain, win::utf8_to_cp1250(text));
  }
  return loaded;
}

std::string PdfToXml::over_budget_message() const {
  const int page = document_ ? document_->over_budget_page() : 0;
  std::string text = document_ && document_->page_not_made()
                         ? "Strony " + std::to_string(page) +
                               " nie można odczytać (jej opis w pliku jest uszkodzony lub ma za dużo elementów)."
                         : "Strona " + std::to_string(page) +
                               " wymaga zbyt wiele pracy (za dużo rysunków lub błędów w pliku): jej odczyt przerwano.";
  // Page 2 leaves a single page read, hence the singular; page 5 gives "Strony 1-4".
  if (page == 2) text += " Strona 1 jest odczytana, dalsze pominięto.";
  if (page > 2) text += " Strony 1-" + std::to_string(page - 1) + " są odczytane, dalsze pominięto.";
  return win::utf8_to_cp1250(text);
}

int PdfToXml::over_budget_page() const { return document_ ? document_->over_budget_page() : 0; }

// The order matters: a page that stopped the load comes before the password, and the general
// message is left for what nothing else explains.
Kv_Status PdfToXml::open_status() const {
  if (loaded) return Kv_Status::success();
  if (document_ && document_->over_budget_page() != 0)
    return Kv_Status::failure(Kv_Status_Kind::format_error, over_budget_message());
  if (password_protected)
    return Kv_Status::failure(Kv_Status_Kind::needs_password, format_message_args(msg_cannot_read_file_pdf_pass, {}));
  Kv_Format_Arg name = win::utf8_to_cp1250(file_name_);
  if (document_ && document_->no_readable_pages())
    return Kv_Status::failure(Kv_Status_Kind::format_error,
                              win::utf8_to_cp1250("Plik \"" + file_name_ + "\" nie ma stron, które można odczytać."));
  return Kv_Status::failure(Kv_Status_Kind::format_error,
                            format_message_args(msg_cannot_read_file, std::span<const Kv_Format_Arg>(&name, 1)));
}

int PdfToXml::page_count() const { return document_ ? document_->page_count() : 0; }

int PdfToXml::page_width(int n) const {
  // The product is cut, not rounded: 595 pixels at zoom 1.5 give 892.
  return document_ ? static_cast<int>(document_->page_width_pixels(n) * zoom_) : 0;
}

int PdfToXml::page_height(int n) const {
  return document_ ? static_cast<int>(document_->page_height_pixels(n) * zoom_) : 0;
}

void PdfToXml::set_zoom(double z) {
  zoom_ = z;
  if (document_) pdf_library().drawing_zoom = z;
}

bool PdfToXml::page_in_range(int n) const {
  // A single -1 at either end already lifts the whole limit.
  if (first_page_ == -1 || last_page_ == -1) return true;
  return first_page_ <= n && n <= last_page_;
}

void PdfToXml::add_column_line(int n, int pixel_x) {
  if (!document_) return;
  // The tree divides pixels by page scale and by this shared zoom: pixel 300 at scale 1.5 and zoom
  // 2 becomes 100 page units.
  pdf_library().drawing_zoom = zoom_;
  document_->add_column_line(n, pixel_x);
}

void PdfToXml::remove_column_line(int n, int pixel_x) {
  if (!document_) return;
  pdf_library().drawing_zoom = zoom_;
  document_->remove_column_line(n, pixel_x);
}

void PdfToXml::add_row_line(int n, int pixel_y) {
  if (!document_) return;
  pdf_library().drawing_zoom = zoom_;
  document_->add_row_line(n, pixel_y);
}

void PdfToXml::remove_row_line(int n, int pixel_y) {
  if (!document_) return;
  pdf_library().drawing_zoom = zoom_;
  document_->remove_row_line(n, pixel_y);
}

void PdfToXml::add_column_line_at(int n, double x_at_zoom_one) {
  if (document_) document_->add_column_line_at(n, x_at_zoom_one);
}

bool PdfToXml::remove_column_line_at(int n, double x_at_zoom_one) {
  // False also when no marker lies at exactly that place.
  return document_ && document_->remove_column_line_at(n, x_at_zoom_one);
}

void PdfToXml::add_row_line_at(int n, double y_at_zoom_one) {
  if (document_) document_->add_row_line_at(n, y_at_zoom_one);
}

bool PdfToXml::remove_row_line_at(int n, double y_at_zoom_one) {
  return document_ && document_->remove_row_line_at(n, y_at_zoom_one);
}

Kv_Status PdfToXml::save_xml(const std::string& utf8_path, std::string* kept, win::Link_Policy links,
                             const Layout_Page_Listener* listener) {
  if (!document_ || !loaded)
    return Kv_Status::failure(Kv_Status_Kind::not_found, "no document is loaded");
  if (OnStartProgress) OnStartProgress(this);
  return document_->save_xml(utf8_path, kept, links, listener);
}

void PdfToXml::write_layout_while_loading(const std::string& utf8_path, win::Link_Policy links,
                                          const Layout_Page_Listener* listener) {
  // Only stored here; the listener is not owned and must live until the layout is finished.
  layout_while_loading_ = {utf8_path, links, listener};
}

bool PdfToXml::layout_written_while_loading() const {
  // This and layout_given_up() can both be false after a load that was asked for a layout; the
  // pages are then still held and save_xml() can write them.
  return document_ && document_->layout_written_while_loading();
}

bool PdfToXml::layout_given_up() const { return document_ && document_->layout_given_up(); }

Kv_Status PdfToXml::finish_layout_written_while_loading() {
  if (!document_) return Kv_Status::failure(Kv_Status_Kind::internal_error, "no document");
  // The tree lets go of its layout state here, so a second call fails.
  return document_->finish_layout_written_while_loading();
}

// Held by the library and reset to false when a tree is destroyed, so it must be set again after a
// document is replaced; the same goes for skip_columns.
void PdfToXml::set_user_lines(bool on) { pdf_library().user_lines = on; }

bool PdfToXml::get_skip_cols() const { return pdf_library().skip_columns; }

void PdfToXml::set_skip_cols(bool on) { pdf_library().skip_columns = on; }

}  // namespace KV
