#include "pdf/pdf_tree.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <utility>

#include <Catalog.h>
#include <PDFDoc.h>
#include <ErrorCodes.h>
#include <goo/GooString.h>

#include "pdf/pdf_core.h"
#include "pdf/pdf_library.h"
#include "pdf/pdf_to_xml.h"
#include "pdf/page_work.h"
#include "pdf/pdf_xml_out.h"
#include "pdf/read_output_dev.h"
#include "pdf/stoppable_file_stream.h"
#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"

namespace {

// The layout goes to its file in pieces of about this size as its pages are written, so
// that its whole (megabytes) is never held at once.
constexpr size_t layout_piece_bytes = 64 * 1024;

// The bytes written so far into the file, once they make a piece (or with last, all of
// them); their room is used again. The file's first failure stays in written, and no
// byte goes to it after one.
void send_layout_piece(win::Atomic_File& file, Kv_Status& written, std::string& bytes, bool last) {
  if (!last && bytes.size() < layout_piece_bytes) return;
  if (written.ok()) written = file.write(bytes);
  bytes.clear();
}

}  // namespace

// The layout written while loading: its file and the bytes not in it yet. The loading
// thread starts and ends it; in between the pages are written where they are made (the
// device's call maker), each once the next one starts, the last by the loading thread.
struct Pdf_Tree::Layout_Pipe {
  explicit Layout_Pipe(Tfrm_show_img* pictures) : out(pictures) {}

  std::string path;  // UTF-8
  win::Link_Policy links = win::Link_Policy::follow;
  const Layout_Page_Listener* listener = nullptr;  // not owned
  win::Atomic_File own_file;
  win::Atomic_File* file = nullptr;  // own_file or the listener's commit_later's; none until started
  Kv_Status written;                 // the file's first failure
  Pdf_Xml_Out out;                   // the bytes not in the file yet
  std::atomic<bool> given_up{false};
  bool overfull = false;  // a page held too many elements: none after it is written
  int pages = 0;          // taken so far, in or out of the range
  std::size_t head_bytes = 0;  // the head's, at the file's start
};

Pdf_Tree::Pdf_Tree(KV::PdfToXml* owner) : owner_(owner), picture_texts_(std::make_unique<Tfrm_show_img>()) {
  pdf_library().current_document = this;
  pdf_library().drawing_zoom = 1.0;
}

Pdf_Tree::~Pdf_Tree() {
  clear();
  Pdf_Library& library = pdf_library();
  library.user_lines = false;
  library.skip_columns = false;
  if (library.current_document == this) library.current_document = nullptr;
  library.fonts.clear();
}

bool Pdf_Tree::load(const std::string& utf8_file, const std::string& picture_folder,
                    const std::string& owner_password, const std::string& user_password) {
  // The page meter outlives the file and the document that read its stop flag.
  Page_Work_Meter meter(owner_ ? owner_->page_budget : Page_Work_Budget{}, [this] { return user_cancels(); });
  Pdf_Core_Error_Log core_errors(&meter);  // first made, last gone: it hears the parameters' messages too
  Pdf_Core_Params params;
  std::optional<GooString> owner_pw, user_pw;
  if (!owner_password.empty()) owner_pw.emplace(owner_password);
  if (!user_password.empty()) user_pw.emplace(user_password);
  Stoppable_File file;
  BaseStream* base = file.open(utf8_file, meter.stop_flag());
  if (!base) return false;
  auto doc = std::make_unique<PDFDoc>(base, owner_pw, user_pw);
  if (!doc->isOk()) {
    password_protected_ = doc->getErrorCode() == errEncrypted;
    return false;
  }
  file.xref = doc->getXRef();
  // Each page object once: a damaged page tree can name the same page again (kids that
  // name their parent or themselves), and the table would then be read twice.
  std::vector<int> pages;
  {
    std::set<std::pair<int, int>> seen;
    const int listed = std::max(0, doc->getNumPages());
    for (int page = 1; page <= listed; ++page) {
      const Ref* ref = doc->getCatalog()->getPageRef(page);
      if (ref && !seen.insert({ref->num, ref->gen}).second) continue;
      pages.push_back(page);
    }
  }
  page_count_ = static_cast<std::int32_t>(pages.size());
  // A document without pages has nothing to show or convert: it is unreadable.
  if (page_count_ == 0) {
    no_readable_pages_ = true;
    return false;
  }
  // The arrays exist in full before any page, so a cancelled load leaves zeros, not garbage.
  page_widths_.assign(static_cast<size_t>(page_count_), 0);
  page_heights_.assign(static_cast<size_t>(page_count_), 0);
  if (owner_ && owner_->OnStartLoad) owner_->OnStartLoad(owner_, page_count_);

  Object info = doc->getDocInfo();
  if (info.isDict()) {
    Object title = info.dictLookup("Title");
    if (title.isString()) {
      const GooString* s = title.getString();
      title_.assign(s->c_str(), strnlen(s->c_str(), static_cast<size_t>(s->getLength())));
    }
  }

  cancel_ = false;
  over_budget_page_ = 0;
  page_not_made_ = false;
  if (pipe_) start_layout_pipe();
  int pages_read = 0;  // whole
  loading_ = true;
  {
    Pdf_Read builder(this);
    ReadOutputDev device(&builder, this, picture_folder, owner_ ? owner_->picture_budget : Picture_Budget{},
                         &meter);
    // 72 dpi both ways, no extra rotation, the crop box (not the media box), no
    // clipping to it (the device leaves out what lies wholly outside it; what crosses
    // its edge is read whole), printing mode.
    constexpr double dpi = 72;
    constexpr int no_rotation = 0;
    constexpr bool use_media_box = false, crop = false, printing = true;
    auto abort_check = [](void* data) { return static_cast<Page_Work_Meter*>(data)->abort_check(); };
    for (int page : pages) {
      const int before = device.pages_started();
      pages_read = before;
      meter.start_page();
      doc->displayPage(&device, page, dpi, dpi, no_rotation, use_media_box, crop, printing, abort_check, &meter);
      meter.end_page();
      if (meter.stopped()) {
        device.finish_pages();
        // The page read in part goes; the pages before it stay (those not let go once
        // written while loading).
        if (device.pages_started() > before) delete last_page();
        if (meter.stop_reason() == Page_Stop::budget) over_budget_page_ = page;
        else cancel_ = true;
        break;
      }
      if (cancel_) break;
      if (device.pages_started() == before) {
        // Poppler made nothing of the page (one it refuses, such as a page of 100,000
        // annotations, or a page the tree names twice): said, and the load ends there
        // as at a page past the budget, instead of going on without it unsaid.
        over_budget_page_ = page;
        page_not_made_ = true;
        break;
      }
    }
    if (over_budget_page_ == 0) pages_read = device.pages_started();
    device.finish_pages();
  }
  loading_ = false;
  // A load cancelled leaves the layout to the save. The last page read whole is taken
  // here, unless a page begun after it took it (and then stopped).
  const bool piped = pipe_ && pipe_->file;
  if (piped && cancel_) pipe_->given_up = true;
  if (piped && !pipe_->given_up && pipe_->pages < pages_read)
    if (Pdf_Page* last = last_page()) page_read(last);
  doc.reset();
  if (over_budget_page_ != 0) {
    // The document read ends before the page that stopped it: the viewer and the page
    // range know no page beyond.
    page_count_ = pages_read;
    page_widths_.resize(static_cast<size_t>(page_count_));
    page_heights_.resize(static_cast<size_t>(page_count_));
    if (piped) rewrite_layout_head();
  }
  if (piped && pipe_->given_up) pipe_->file->discard();  // the file is read again and saved afresh

  // (A layout written while loading took the sizes of the pages it let go.)
  int i = 0;
  for (Smp_Node* node = root(); !piped && node && i < page_count_; node = node->next(), ++i)
    note_page_size(i, *static_cast<Pdf_Page*>(node));
  if (OnReplaceFont) OnReplaceFont(this);
  return true;
}

bool Pdf_Tree::user_cancels() {
  return owner_ && owner_->OnWorking && owner_->OnWorking();
}

void Pdf_Tree::notify_progress() {
  if (!owner_ || !owner_->OnProgress) return;
  bool answer = owner_->OnProgress();
  if (loading_) cancel_ = answer;  // writing is never interrupted
}

int Pdf_Tree::loaded_pages() const {
  int n = 0;
  for (Smp_Node* node = root(); node; node = node->next()) ++n;
  return n;
}

Pdf_Page* Pdf_Tree::page(int n) const {
  if (n < 1) return nullptr;
  Smp_Node* node = root();
  for (int i = 1; node && i < n; ++i) node = node->next();
  return static_cast<Pdf_Page*>(node);
}

int Pdf_Tree::page_width_pixels(int n) const {
  if (n < 1 || n > page_count_) return 0;
  return page_widths_[static_cast<size_t>(n - 1)];
}

int Pdf_Tree::page_height_pixels(int n) const {
  if (n < 1 || n > page_count_) return 0;
  return page_heights_[static_cast<size_t>(n - 1)];
}

namespace {

// Room for the pages still to come, at the written pages' average and an eighth more:
// grown by doubling, a file of many pages is copied over and over as it grows, and the
// copies touch fresh memory each time. When later pages are larger than the average,
// each growth still adds a quarter of what is held at least, so that the string is not
// copied again on nearly every page.
void reserve_for_pages(std::string& bytes, size_t head_bytes, int pages_written, int pages_left) {
  if (pages_written <= 0 || pages_left <= 0) return;
  const size_t per_page = (bytes.size() - head_bytes) / static_cast<size_t>(pages_written) + 1;
  const size_t needed = per_page * static_cast<size_t>(pages_left) + 64;
  if (bytes.capacity() - bytes.size() >= needed) return;
  bytes.reserve(std::max(bytes.size() + needed + needed / 8, bytes.capacity() + bytes.capacity() / 4));
}

}  // namespace

std::string Pdf_Tree::xml_bytes(const Layout_Page_Listener* listener) {
  Pdf_Xml_Out out(picture_texts_.get());
  if (!write_layout(out, listener, {})) return std::string();
  return std::move(out.bytes());
}

void Pdf_Tree::write_layout_head(Pdf_Xml_Out& out) const {
  out.append("<?xml version=\"1.0\" encoding=\"iso-8859-2\" ?>");
  out.end_line();
  out.append("<pdf2xml pages=\"");
  out.integer(page_count_);
  out.append("\">");
  out.end_line();
  out.append("<title>");
  out.append(xml_escape(title_));
  out.append("</title>");
  out.end_line();
}

bool Pdf_Tree::write_layout_page(Pdf_Xml_Out& out, Pdf_Page* page, const Layout_Page_Listener* listener) const {
  const size_t page_start = out.bytes().size();
  page->write_xml(out);
  if (out.page_elements() > pdf2xml_max_page_elements) return false;
  if (listener && listener->page_written) listener->page_written(std::string_view(out.bytes()).substr(page_start));
  return true;
}

bool Pdf_Tree::write_layout(Pdf_Xml_Out& out, const Layout_Page_Listener* listener, const Layout_Bytes_Taker& take) {
  if (listener) out.set_element_sink(listener->elements);
  write_layout_head(out);
  int number = 0;
  overfull_page_ = 0;
  int pages_to_write = 0;
  for (Smp_Node* node = root(); node; node = node->next()) {
    ++number;
    if (!owner_ || owner_->page_in_range(number)) ++pages_to_write;
  }
  number = 0;
  int pages_written = 0;
  const size_t head_bytes = out.bytes().size();
  const bool release = listener && listener->release_pages;
  for (Smp_Node* node = root(), *next = nullptr; node; node = next) {
    next = node->next();
    ++number;
    if (owner_ && !owner_->page_in_range(number)) {
      if (release) delete node;
      continue;
    }
    if (!write_layout_page(out, static_cast<Pdf_Page*>(node), listener)) {
      overfull_page_ = number;
      return false;
    }
    if (release) delete node;
    ++pages_written;
    if (take)
      take(out.bytes(), false);
    else
      reserve_for_pages(out.bytes(), head_bytes, pages_written, pages_to_write - pages_written);
    notify_progress();
  }
  out.append("</pdf2xml>");
  if (take) take(out.bytes(), true);
  return true;
}

namespace {

Kv_Status overfull_failure(int page) {
  const std::string text = "Strona " + std::to_string(page) + " ma za dużo elementów tekstu (ponad " +
                           std::to_string(pdf2xml_max_page_elements) + "): tego pliku nie można odczytać.";
  return Kv_Status::failure(Kv_Status_Kind::format_error, win::utf8_to_cp1250(text));
}

}  // namespace

Kv_Status Pdf_Tree::save_xml(const std::string& utf8_path, std::string* kept, win::Link_Policy links,
                            const Layout_Page_Listener* listener) {
  // The temporary file is made before the first page and takes the bytes as the pages
  // come. Its failures are told once every page is written, as before it was made: a
  // page too full for the file goes first, and then nothing of the file stays.
  win::Atomic_File own_file;
  win::Deferred_Commit* const later = listener ? listener->commit_later : nullptr;
  win::Atomic_File& file = later ? later->file() : own_file;
  Kv_Status written = file.open_posix(utf8_path, links);
  // The pieces go out to disk as they come (scratch excepted): the commit's flush then
  // waits for the last one only, not for megabytes.
  if (written.ok()) file.write_back_as_written();
  size_t sent = 0;  // bytes at the front of out that went to the file (only those kept stay)
  const auto take = [&](std::string& bytes, bool last) {
    if (!last && bytes.size() - sent < layout_piece_bytes) return;
    if (written.ok()) written = file.write(std::string_view(bytes).substr(sent));
    if (kept) {
      sent = bytes.size();
    } else {
      bytes.clear();  // its room is used again: no fresh memory for the next pages
    }
  };
  Pdf_Xml_Out out(picture_texts_.get());
  if (!write_layout(out, listener, take)) return overfull_failure(overfull_page_);
  if (written.ok()) {
    if (later)
      later->start();
    else
      written = file.commit();
  }
  if (kept) *kept = std::move(out.bytes());
  return written;
}

void Pdf_Tree::write_layout_while_loading(const std::string& utf8_path, win::Link_Policy links,
                                          const Layout_Page_Listener* listener) {
  pipe_ = std::make_unique<Layout_Pipe>(picture_texts_.get());
  pipe_->path = utf8_path;
  pipe_->links = links;
  pipe_->listener = listener;
}

void Pdf_Tree::start_layout_pipe() {
  Layout_Pipe& pipe = *pipe_;
  // Whom the save would ask meanwhile can only be asked by the loading thread.
  if (OnReplaceFont || (owner_ && owner_->OnProgress)) {
    pipe.given_up = true;
    return;
  }
  overfull_page_ = 0;
  win::Deferred_Commit* later = pipe.listener ? pipe.listener->commit_later : nullptr;
  pipe.file = later ? &later->file() : &pipe.own_file;
  pipe.written = pipe.file->open_posix(pipe.path, pipe.links);
  if (pipe.written.ok()) pipe.file->write_back_as_written();
  if (pipe.listener) pipe.out.set_element_sink(pipe.listener->elements);
  write_layout_head(pipe.out);
  pipe.head_bytes = pipe.out.bytes().size();
}

void Pdf_Tree::note_page_size(int index, const Pdf_Page& page) {
  if (index < 0 || index >= static_cast<int>(page_widths_.size())) return;
  page_widths_[static_cast<size_t>(index)] = clamp16(round_to_int(page.width() * page.scale()));
  page_heights_[static_cast<size_t>(index)] = clamp16(round_to_int(page.height() * page.scale()));
}

void Pdf_Tree::page_read(Pdf_Page* page) {
  Layout_Pipe* pipe = pipe_.get();
  if (!pipe || !pipe->file || pipe->given_up.load(std::memory_order_relaxed)) return;
  const int number = ++pipe->pages;
  note_page_size(number - 1, *page);
  const bool release = pipe->listener && pipe->listener->release_pages;
  if (owner_ && !owner_->page_in_range(number)) {
    if (release) delete page;
    return;
  }
  if (pipe->overfull) return;
  if (!write_layout_page(pipe->out, page, pipe->listener)) {
    pipe->overfull = true;  // the save fails with this page
    overfull_page_ = number;
    return;
  }
  if (release) delete page;
  send_layout_piece(*pipe->file, pipe->written, pipe->out.bytes(), false);
}

void Pdf_Tree::rewrite_layout_head() {
  // The head names the pages read, as the save would write it; the file so far and the
  // bytes still held follow it as they are.
  Layout_Pipe& pipe = *pipe_;
  if (pipe.given_up || pipe.overfull || !pipe.written.ok()) return;
  std::string body;
  if (!pipe.file->read_back(body)) {
    pipe.given_up = true;  // the file is read again and saved afresh
    return;
  }
  body += pipe.out.bytes();
  Pdf_Xml_Out head(nullptr);
  write_layout_head(head);
  pipe.out.bytes() = head.bytes() + body.substr(std::min(pipe.head_bytes, body.size()));
  pipe.file->discard();
  pipe.written = pipe.file->open_posix(pipe.path, pipe.links);
  if (pipe.written.ok()) pipe.file->write_back_as_written();
}

bool Pdf_Tree::picture_gives_up_layout() {
  if (!pipe_ || !pipe_->file) return false;
  // Whether a picture is written depends on the text the user gives it, which is asked
  // for as the save writes it. Before any page is taken (a printout's picture is mostly
  // on its first page) every page stays and the load goes on as one without the layout
  // written while loading: the save after it writes the file, and nothing is read twice.
  if (pipe_->pages == 0) {
    pipe_->file->discard();
    pipe_->file = nullptr;
    return false;
  }
  pipe_->given_up = true;
  return true;
}

void Pdf_Tree::wait_for_layout_flush() {
  if (pipe_ && pipe_->file) pipe_->file->wait_for_flush();
}

bool Pdf_Tree::layout_written_while_loading() const { return pipe_ && pipe_->file && !pipe_->given_up; }

bool Pdf_Tree::layout_given_up() const { return pipe_ && pipe_->given_up; }

Kv_Status Pdf_Tree::finish_layout_written_while_loading() {
  const std::unique_ptr<Layout_Pipe> pipe = std::move(pipe_);
  if (!pipe || !pipe->file || pipe->given_up)
    return Kv_Status::failure(Kv_Status_Kind::internal_error, "no layout was written while loading");
  if (pipe->overfull) return overfull_failure(overfull_page_);
  pipe->out.append("</pdf2xml>");
  send_layout_piece(*pipe->file, pipe->written, pipe->out.bytes(), true);
  if (!pipe->written.ok()) return pipe->written;
  if (win::Deferred_Commit* later = pipe->listener ? pipe->listener->commit_later : nullptr) {
    later->start();
    return pipe->written;
  }
  return pipe->file->commit();
}

namespace {

// Viewer pixels to page units of page at the drawing zoom.
double pixels_to_units(const Pdf_Page* page, int pixels) {
  double zoom = pdf_library().drawing_zoom;
  if (page->scale() == 0 || zoom == 0) return 0;
  return pixels / page->scale() / zoom;
}

}  // namespace

void Pdf_Tree::add_column_line(int n, int pixel_x) {
  Pdf_Page* p = page(n);
  if (!p) return;
  auto x = static_cast<float>(pixels_to_units(p, pixel_x));
  p->add_child(std::make_unique<Pdf_Line>(x, 0.0f, x, static_cast<float>(p->height())));
}

void Pdf_Tree::add_row_line(int n, int pixel_y) {
  Pdf_Page* p = page(n);
  if (!p) return;
  auto y = static_cast<float>(pixels_to_units(p, pixel_y));
  p->add_child(std::make_unique<Pdf_Line>(0.0f, y, static_cast<float>(p->width()), y));
}

void Pdf_Tree::remove_column_line(int n, int pixel_x) {
  if (Pdf_Page* p = page(n)) remove_marker(n, pixels_to_units(p, pixel_x), true);
}

void Pdf_Tree::remove_row_line(int n, int pixel_y) {
  if (Pdf_Page* p = page(n)) remove_marker(n, pixels_to_units(p, pixel_y), false);
}

// The first marker of the page at the same whole unit goes; at most one per call.
void Pdf_Tree::remove_marker(int n, double at, bool column) {
  Pdf_Page* p = page(n);
  Smp_Node* end = p->next();
  for (Smp_Node* node = p->first_child(); node && node != end; node = node->next_in_tree()) {
    auto* pdf = static_cast<Pdf_Node*>(node);
    if (pdf->get_type() != pdf_kind_line) continue;
    auto* line = static_cast<Pdf_Line*>(pdf);
    // A row marker starts at x = 0 and a column marker at y = 0: without this check a
    // removal at 0 would take a marker of the other orientation.
    const bool is_column = line->a().x == line->b().x;
    const bool is_row = line->a().y == line->b().y;
    if (column ? !is_column : !is_row) continue;
    double v = column ? line->a().x : line->a().y;
    if (static_cast<long long>(std::trunc(v)) != static_cast<long long>(std::trunc(at))) continue;
    delete line;
    return;
  }
}

namespace {

// A place at zoom 1.0 in page units of page; the same place always gives the same float.
float units_at_zoom_one(const Pdf_Page* page, double at) {
  if (page->scale() == 0) return 0;
  return static_cast<float>(at / page->scale());
}

}  // namespace

void Pdf_Tree::add_column_line_at(int n, double x_at_zoom_one) {
  Pdf_Page* p = page(n);
  if (!p) return;
  const float x = units_at_zoom_one(p, x_at_zoom_one);
  p->add_child(std::make_unique<Pdf_Line>(x, 0.0f, x, static_cast<float>(p->height())));
}

void Pdf_Tree::add_row_line_at(int n, double y_at_zoom_one) {
  Pdf_Page* p = page(n);
  if (!p) return;
  const float y = units_at_zoom_one(p, y_at_zoom_one);
  p->add_child(std::make_unique<Pdf_Line>(0.0f, y, static_cast<float>(p->width()), y));
}

bool Pdf_Tree::remove_column_line_at(int n, double x_at_zoom_one) {
  Pdf_Page* p = page(n);
  return p && remove_exact_marker(n, units_at_zoom_one(p, x_at_zoom_one), true);
}

bool Pdf_Tree::remove_row_line_at(int n, double y_at_zoom_one) {
  Pdf_Page* p = page(n);
  return p && remove_exact_marker(n, units_at_zoom_one(p, y_at_zoom_one), false);
}

// The first marker line of the page that add_*_line_at made at exactly that place.
bool Pdf_Tree::remove_exact_marker(int n, float at, bool column) {
  Pdf_Page* p = page(n);
  const float full = static_cast<float>(column ? p->height() : p->width());
  for (Smp_Node* node = p->first_child(); node; node = node->next()) {
    auto* pdf = static_cast<Pdf_Node*>(node);
    if (pdf->get_type() != pdf_kind_line) continue;
    auto* line = static_cast<Pdf_Line*>(pdf);
    const bool same = column ? line->a().x == at && line->b().x == at && line->a().y == 0 && line->b().y == full
                             : line->a().y == at && line->b().y == at && line->a().x == 0 && line->b().x == full;
    if (!same) continue;
    delete line;
    return true;
  }
  return false;
}
