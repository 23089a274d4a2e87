/*
 * Spools a report as a stream of little-endian 32-bit records into a temporary file, then replays
 * that stream onto a canvas for the preview or the printer. Drawing calls append to the buffer
 * current_ points at; a finished item moves from item_ to pending_, and update_items decides
 * whether pending_ fits the page or a new one must be opened before it goes to the file. Page
 * records form a doubly linked list by file offset, which walk_pages and print check as they
 * follow it. A report is written between begin_raport and end_raport, and replayed after that.
 * KV_printer supplies sizes and a canvas even with no printer, and PrintRaport hands its font and
 * pen tables to the preview dialog.
 */
#include "cmpt/kv_raport.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cmpt/rp_preview.h"
#include "kv/kvtxlib/kv_config_print.h"
#include "kv/kvtxlib/ui/kv_font_objects.h"
#include "platform/vcl/vcl_printers.h"
#include "platform/win/file_system.h"

using vcl::TCanvas;
using vcl::TRect;

namespace {

const char* const create_failed = "Nie można utworzyć obiektu KV_raport";
// Also thrown when something tries to write while a report loaded from a file is attached.
const char* const write_failed = "Nie można zapisać pliku wydruku (brak miejsca na dysku?)";

// Low byte first whatever the machine, so 258 becomes 02 01 00 00. The shifts work on the unsigned
// value, which keeps negative numbers such as the -1 links well defined.
void put32(uint8_t* out, int32_t v) {
  const uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(u >> (8 * i));
}
// Each byte is widened to unsigned before its shift: a top byte of 0x80 or more shifted as a
// signed int would run into the sign bit.
int32_t get32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Packs the fields back to back with no padding, the record code first: {RC_HEIGHT, 50} takes 8
// bytes.
std::vector<uint8_t> encode(std::initializer_list<int32_t> fields) {
  std::vector<uint8_t> out(fields.size() * 4);
  size_t at = 0;
  for (int32_t f : fields) {
    put32(out.data() + at, f);
    at += 4;
  }
  return out;
}

// Fixed sizes of the records after their code; -1 for those with a length of their own.
int fixed_fields(int32_t code) {
  // The counts leave out the code itself and must match what the writers below put down, or the
  // reader loses its place in the stream. RC_PAGE has 3 fields, so with its code it takes 16
  // bytes, a size walk_pages and out_page_break rely on. A new kind of record needs its count
  // here, since read_record refuses a code that gives -1.
  switch (code) {
    case RC_PEN: case RC_FONT: case RC_FONT_COLOR: case RC_HEIGHT: case RC_PAGE_Y: case RC_FREE_SPACE: return 1;
    case RC_RECTANGLE: return 5;
    case RC_ROUND_RECTANGLE: return 6;
    case RC_LINE: case RC_PAGE_NUMBER: return 4;
    case RC_VERT_LINE: case RC_HORIZ_LINE: case RC_PAGE: case RC_DRAW: return 3;
    case RC_END: return 0;
    case RC_ARC: return 8;
    case RC_TEXT: case RC_WIDE_TEXT: return 8;  // then the text
    case RC_VERT_TEXT: return 4;                // then the text
    case RC_PICTURE: return 4;                  // then the picture
    default: return -1;
  }
}

// Stands in for a missing page callback in print, so the replay loop need not test for one at each
// page.
bool always_draw(int, bool, void*) { return true; }

}  // namespace

// --- KV_printer --------------------------------------------------------------------
int KV_printer::m_ref_count = 0;
// The shared wrapper from_tprinter hands out, created on first use and pointed at another printer
// by later calls.
std::unique_ptr<KV_printer> KV_printer::m_static;

namespace {
constexpr int nominal_resolution = 600;
// At 600 dots per inch these are about 209.9 and 296.7 mm, an A4 sheet.
constexpr int nominal_short_side = 4958, nominal_long_side = 7008;
}  // namespace

// ORIENT_KEEP reads the orientation the printer already has; the other values are pushed to the
// printer at once.
KV_printer::KV_printer(vcl::TPrinter* printer, ORIENTATION_type orientation) : printer_(printer) {
  ++m_ref_count;
  if (orientation != ORIENT_KEEP) set_portrait(orientation == ORIENT_PORTRAIT);
  else portrait_ = get_portrait();
}

KV_printer::~KV_printer() { --m_ref_count; }

// The methods below ask here at each call instead of using printer_ directly, so they switch to
// the nominal page as soon as the printer stops counting.
vcl::TPrinter* KV_printer::tprinter() const {
  // The application's printer can be replaced under a device that still points at it;
  // and the measure-only device lists no printer: both count as none.
  if (!printer_ || !vcl::printer_alive(printer_)) return nullptr;
  return printer_->Kind() == vcl::Printer_Kind::measure_only ? nullptr : printer_;
}

// The title is kept in one place at a time: in the printer while there is one, otherwise in
// title_.
std::string KV_printer::get_title() const {
  const vcl::TPrinter* p = tprinter();
  return p ? p->Title : title_;
}

void KV_printer::set_title(std::string_view title) {
  if (vcl::TPrinter* p = tprinter()) p->Title = std::string(title);
  else title_ = std::string(title);
}

int KV_printer::get_page_width() const {
  if (const vcl::TPrinter* p = tprinter()) return p->PageWidth();
  return portrait_ ? nominal_short_side : nominal_long_side;
}

int KV_printer::get_page_height() const {
  if (const vcl::TPrinter* p = tprinter()) return p->PageHeight();
  return portrait_ ? nominal_long_side : nominal_short_side;
}

// Without a printer, text is still measured on a real canvas of nominal resolution, so layout code
// needs no separate path. The canvas is built once and stays owned by this object.
vcl::TCanvas* KV_printer::get_handle() {
  if (vcl::TPrinter* p = tprinter()) return p->Handle();
  if (!measure_canvas_) {
    // One pixel is enough to measure on; the resolution is what counts.
    measure_image_ = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    // QImage takes whole dots per metre: 600 / 0.0254 is 23622.05, and adding 0.5 before the cut
    // rounds it to 23622.
    const int dots_per_metre = int(nominal_resolution / 0.0254 + 0.5);
    measure_image_->setDotsPerMeterX(dots_per_metre);
    measure_image_->setDotsPerMeterY(dots_per_metre);
    measure_canvas_ = std::make_unique<vcl::TCanvas>();
    measure_canvas_->PixelsPerInch = nominal_resolution;
    measure_canvas_->set_device(measure_image_.get());
  }
  return measure_canvas_.get();
}

bool KV_printer::get_portrait() const {
  if (const vcl::TPrinter* p = tprinter()) return p->Orientation() == vcl::TPrinterOrientation::poPortrait;
  return portrait_;
}

// portrait_ is set even when a printer takes the value, so the nominal page has the same
// orientation if the printer later goes away.
void KV_printer::set_portrait(bool portrait) {
  portrait_ = portrait;
  if (vcl::TPrinter* p = tprinter())
    p->SetOrientation(portrait ? vcl::TPrinterOrientation::poPortrait : vcl::TPrinterOrientation::poLandscape);
}

// Having no printer counts as success, which lets a measuring run go through the same calls as a
// printout.
bool KV_printer::begin_doc() {
  vcl::TPrinter* p = tprinter();
  return p ? p->BeginDoc().ok() : true;
}

// With no document open there is nothing to end, and that is reported as success too.
bool KV_printer::end_doc() {
  vcl::TPrinter* p = tprinter();
  if (!p || !p->Printing()) return true;
  return p->EndDoc().ok();
}

bool KV_printer::start_page() {
  // The printer ends the page in progress and starts the next in one call.
  if (vcl::TPrinter* p = tprinter()) p->NewPage();
  return true;
}

int KV_printer::get_resolution_x() const {
  const vcl::TPrinter* p = tprinter();
  return p ? p->GetDeviceCaps(vcl::LOGPIXELSX) : nominal_resolution;
}

int KV_printer::get_resolution_y() const {
  const vcl::TPrinter* p = tprinter();
  return p ? p->GetDeviceCaps(vcl::LOGPIXELSY) : nominal_resolution;
}

bool KV_printer::is_pdf() const {
  const vcl::TPrinter* p = tprinter();
  return p && p->is_pdf();
}

// The result belongs to this class and is the same object each time: a pointer kept from an
// earlier call follows the printer given in the latest one.
KV_printer* KV_printer::from_tprinter(vcl::TPrinter* printer) {
  if (!m_static) m_static = std::make_unique<KV_printer>(vcl::Printer(), ORIENT_KEEP);
  m_static->printer_ = printer;
  return m_static.get();
}

KV_printer* KV_printer::active_printer() { return from_tprinter(vcl::Printer()); }

// Page size in pixels x mm / page size in millimetres; without a printer the nominal
// page's millimetres follow from its resolution.
double mm_horz(const KV_printer& printer, double mm) {
  // A reported width of 0 mm would divide by zero, so that case uses the resolution as well: 10 mm
  // at 600 dots per inch is about 236.2 pixels.
  if (const vcl::TPrinter* p = printer.tprinter(); p && p->GetDeviceCaps(vcl::HORZSIZE) > 0)
    return double(printer.get_page_width()) * mm / p->GetDeviceCaps(vcl::HORZSIZE);
  return printer.get_resolution_x() * mm / 25.4;
}

double mm_vert(const KV_printer& printer, double mm) {
  if (const vcl::TPrinter* p = printer.tprinter(); p && p->GetDeviceCaps(vcl::VERTSIZE) > 0)
    return double(printer.get_page_height()) * mm / p->GetDeviceCaps(vcl::VERTSIZE);
  return printer.get_resolution_y() * mm / 25.4;
}

// --- KV_raport_buffer --------------------------------------------------------------
void KV_raport_buffer::add(const void* data, size_t n) {
  // Grows by at least 500 bytes at a time, because records are small and come in great numbers:
  // with a capacity of 500 and 490 bytes held, adding 20 reserves 1000. The data must not lie in
  // this same buffer, as reserve may free the old storage before the copy.
  if (data_.size() + n > data_.capacity()) data_.reserve(std::max(data_.capacity() + 500, data_.size() + n));
  const auto* p = static_cast<const uint8_t*>(data);
  data_.insert(data_.end(), p, p + n);
}

void KV_raport_buffer::move(KV_raport_buffer& source) {
  // The moved records are replayed after the ones already here, so they stand below them and the
  // heights add up: 40 and 25 make 65.
  add(source.get_data(), source.get_size());
  height += source.height;
  source.clear();
}

// --- KV_buffered_file --------------------------------------------------------------
void KV_buffered_file::seek(int64_t offset) {
  // Dropping the buffered bytes makes the next read go to the file. file_write_at counts on this
  // when it seeks to the current position.
  buffer_offset_ = offset;
  pos_ = 0;
  count_ = 0;
}

bool KV_buffered_file::read(void* out, size_t n) {
  if (fd_ < 0) return false;
  // The next unread byte stands at buffer_offset_ + pos_. With 4096 bytes held and 4090 used, a
  // read of 8 finds 6 left, so the buffer is filled again from 4090 on, those 6 bytes included. A
  // read that fails leaves the position where it was.
  if (count_ - pos_ < n) {
    // Refill from the current offset, growing the buffer for a long record.
    buffer_offset_ += int64_t(pos_);
    pos_ = 0;
    count_ = 0;
    if (buffer_.size() < n) buffer_.resize(n);
    // pread may return less than was asked for, and a signal may interrupt it, so it is repeated
    // until the buffer is full or the file ends. Stopping short of a full buffer is normal near
    // the end of the file.
    while (count_ < buffer_.size()) {
      const ssize_t got = ::pread(fd_, buffer_.data() + count_, buffer_.size() - count_, buffer_offset_ + int64_t(count_));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      count_ += size_t(got);
    }
    if (count_ < n) return false;  // fewer bytes than the record needs: a broken file
  }
  std::memcpy(out, buffer_.data() + pos_, n);
  pos_ += n;
  return true;
}

// value is left untouched when four bytes cannot be read.
bool KV_buffered_file::read_int(int32_t& value) {
  uint8_t b[4];
  if (!read(b, 4)) return false;
  value = get32(b);
  return true;
}

// A size of 0 stands for failure too; walk_pages then finds no room for a page record and refuses
// the list.
int64_t KV_buffered_file::file_size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return int64_t(st.st_size);
}

// --- KV_raport: life -----------------------------------------------------------------
KV_raport::KV_raport(KV_printer* printer) : printer_(printer) {
  const auto path = win::create_temp_file(win::temp_folder(), "PRN");
  if (!path) throw KV_raport_exception(create_failed);
  own_fd_ = ::open(path->c_str(), O_RDWR | O_CLOEXEC);
  // Unlinked at once: the file lives as long as the handle, even through a crash.
  ::unlink(path->c_str());
  // Tested after the unlink so the temporary file is gone in the failing cases too. The handle is
  // closed by hand because a destructor does not run for an object whose constructor throws.
  if (own_fd_ < 0 || !printer_) {
    if (own_fd_ >= 0) ::close(own_fd_);
    throw KV_raport_exception(create_failed);
  }
  reader_.attach(own_fd_);
}

KV_raport::~KV_raport() {
  // own_fd_ needs no such test: the constructor throws unless it was opened.
  if (loaded_fd_ >= 0) ::close(loaded_fd_);
  ::close(own_fd_);
}

// Common start for a report about to be written and one loaded from a file. The font and pen
// tables are kept as pointers, not copied, so they must outlive the layout and each later replay.
void KV_raport::reset_state(int left, int width, int top, int height, int font_resolution, int first_page_number,
                            const win::LOGFONTA* fonts, int font_count, const vcl::TPen* pens, int pen_count) {
  inside_block_ = false;
  // No page is open yet. With nothing free, the first item that has a height makes update_items
  // open page one.
  free_height_ = 0;
  for (Page_Variant& v : headers_) v = {};
  for (Page_Variant& v : footers_) v = {};
  clear_item_header_footer();
  left_ = left;
  page_width_ = width;
  top_ = top;
  page_height_ = height;
  // map_font divides by this, so zero or a negative value is replaced by 96.
  font_resolution_ = font_resolution > 0 ? font_resolution : 96;
  first_page_ = first_page_number;
  fonts_ = fonts;
  font_count_ = fonts ? std::max(0, font_count) : 0;
  pens_ = pens;
  pen_count_ = pens ? std::max(0, pen_count) : 0;
  // out_page_break counts up before it writes, so the number starts one below: for a first page of
  // 1 it goes from 0 to 1.
  page_no_ = first_page_number - 1;
  first_page_off_ = last_page_off_ = -1;
  item_.clear();
  pending_.clear();
  current_ = &item_;
  // Matches no font number, which makes the next set_font really set the canvas.
  current_font_ = -1;
  routines_.clear();
  read_failed_ = false;
}

void KV_raport::begin_raport(int left, int width, int top, int height, int font_resolution, int first_page_number,
                             const win::LOGFONTA* fonts, int font_count, const vcl::TPen* pens, int pen_count,
                             const vcl::TBitmap* background) {
  reset_state(left, width, top, height, font_resolution, first_page_number, fonts, font_count, pens, pen_count);
  background_ = background;
  // A report shown from a file goes back to the report's own spool file.
  if (loaded_fd_ >= 0) {
    ::close(loaded_fd_);
    loaded_fd_ = -1;
  }
  reader_.attach(own_fd_);
  write_pos_ = 0;  // rewound, not truncated: the end record marks the end
  // Measuring changes the font of the device's canvas through set_font, so the canvas state is put
  // aside here and given back by end_raport.
  TCanvas* dc = get_dc();
  saved_font_ = std::make_unique<vcl::TFont>();
  saved_font_->Assign(dc->Font);
  saved_pen_ = std::make_unique<vcl::TPen>();
  saved_pen_->Assign(dc->Pen);
}

bool KV_raport::raport_from_file(const std::string& path, int left, int width, int top, int height,
                                 int font_resolution, int first_page_number, const win::LOGFONTA* fonts,
                                 int font_count, const vcl::TPen* pens, int pen_count) {
  // Read only: the file is the user's and stays as it is.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // The new file is opened and checked before the report now held is given up, so a failure leaves
  // that one as it was.
  if (fd < 0) return false;
  struct stat st {};
  // The reader works by offset and trusts the file's size for its limits, which a pipe or a
  // directory cannot offer.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  if (loaded_fd_ >= 0) ::close(loaded_fd_);
  loaded_fd_ = fd;
  reset_state(left, width, top, height, font_resolution, first_page_number, fonts, font_count, pens, pen_count);
  background_ = nullptr;
  reader_.attach(loaded_fd_);
  first_page_off_ = 0;  // such a file starts with its first page record
  return true;
}

void KV_raport::end_raport() {
  // Items still pending belong to the report too.
  if (pending_.get_size() > 0) update_items(header_out_);
  // Must come last: the replay takes a stream that ends without this record for a broken one.
  file_record({RC_END});
  TCanvas* dc = get_dc();
  if (saved_font_) dc->Font.Assign(*saved_font_);
  if (saved_pen_) dc->Pen.Assign(*saved_pen_);
  saved_font_.reset();
  saved_pen_.reset();
  // The canvas has its old font back, so the remembered number no longer describes it.
  current_font_ = -1;
}

// --- Writing the file ----------------------------------------------------------------
void KV_raport::file_write_at(int64_t offset, const void* data, size_t n) {
  if (loaded_fd_ >= 0) throw KV_raport_exception(write_failed);  // a loaded file is never written
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < n) {
    // A write may be cut short, for instance when the disk is nearly full; the rest is tried
    // again, and a result of 0 or an error other than an interruption ends in the exception.
    const ssize_t put = ::pwrite(own_fd_, p + done, n - done, offset + int64_t(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw KV_raport_exception(write_failed);
    done += size_t(put);
  }
  reader_.seek(reader_.tell());  // what the reader holds may be stale now
}

void KV_raport::file_write(const void* data, size_t n) {
  if (n == 0) return;
  file_write_at(write_pos_, data, n);
  // Moved on after the write succeeded. Patching an earlier page record goes through file_write_at
  // and leaves this end position alone.
  write_pos_ += int64_t(n);
}

void KV_raport::file_record(std::initializer_list<int32_t> fields) {
  // Goes straight to the file, for records whose page is already settled; buffer_record is for
  // those that may still move to another page.
  const auto bytes = encode(fields);
  file_write(bytes.data(), bytes.size());
}

void KV_raport::buffer_record(KV_raport_buffer& b, std::initializer_list<int32_t> fields) {
  const auto bytes = encode(fields);
  b.add(bytes.data(), bytes.size());
}

// --- Pages and items ------------------------------------------------------------------
const KV_raport::Page_Variant& KV_raport::header_variant(int page) const {
  // The first page's own header wins over the odd one, and that over the common one. With a first
  // page number of 3 and the three defined, page 3 takes FIRST, page 4 ALL and page 5 ODD.
  if (page == first_page_ && headers_[PAGE_HF_FIRST].defined) return headers_[PAGE_HF_FIRST];
  if (page % 2 != 0 && headers_[PAGE_HF_ODD].defined) return headers_[PAGE_HF_ODD];
  return headers_[PAGE_HF_ALL];
}

const KV_raport::Page_Variant& KV_raport::footer_variant(int page) const {
  // Chosen apart from the header, so a page can have a special header and the common footer.
  if (page == first_page_ && footers_[PAGE_HF_FIRST].defined) return footers_[PAGE_HF_FIRST];
  if (page % 2 != 0 && footers_[PAGE_HF_ODD].defined) return footers_[PAGE_HF_ODD];
  return footers_[PAGE_HF_ALL];
}

void KV_raport::out_page_break() {
  ++page_no_;
  // Entries from the mark on belong to items not yet settled on a page; they got the old number
  // when added and go over to the new page with their items. Those before the mark keep theirs.
  for (size_t i = index_mark_; i < index_.size(); ++i) ++index_[i]->page;
  const int64_t offset = write_pos_;
  // The fields are the page number, the offset of the page record before and that of the next one,
  // which is unknown now and so -1.
  file_record({RC_PAGE, page_no_, int32_t(last_page_off_), -1});
  if (last_page_off_ >= 0) {
    uint8_t next[4];
    put32(next, int32_t(offset));
    // The next link lies 12 bytes into the record, after the code, the number and the previous
    // link. When the second page record lands at 1200, bytes 12 to 15 of the first change from -1
    // to 1200.
    file_write_at(last_page_off_ + 12, next, 4);
  } else {
    first_page_off_ = offset;
  }
  last_page_off_ = offset;
}

void KV_raport::prepare_new_page() {
  // Comes first because it advances page_no_, by which the header and footer are chosen below.
  out_page_break();
  body_top_ = top_;
  free_height_ = page_height_;
  const Page_Variant& header = header_variant(page_no_);
  file_write_buffer(header.buffer);
  file_record({RC_HEIGHT, header.buffer.height});
  body_top_ += header.buffer.height;
  free_height_ -= header.buffer.height;
  const Page_Variant& footer = footer_variant(page_no_);
  // The footer is written before the body, while its place is known: the position jumps down to it
  // and then back under the header. With a top of 100, a height of 1000, a header of 80 and a
  // footer of 50, the footer starts at 1050, the body at 180, and 870 stays free.
  file_record({RC_PAGE_Y, top_ + page_height_ - footer.buffer.height});
  file_write_buffer(footer.buffer);
  file_record({RC_PAGE_Y, body_top_});
  free_height_ -= footer.buffer.height;
}

void KV_raport::update_items(bool with_footer) {
  // Inside a block the items just pile up in pending_, which keeps them together; end_block places
  // them in one go.
  if (inside_block_) return;
  // The footer's height is held in reserve so it can still close the table on this page: with 100
  // free, 80 pending and a footer of 30, the need is 110 and a new page opens.
  const int needed = pending_.height + (with_footer ? item_footer_.height : 0);
  if (free_height_ < needed) {
    // A table already begun on this page is closed with its footer here and goes on under a
    // repeated header on the next page.
    if (header_on_page_) {
      if (item_footer_.get_size() > 0) {
        file_write_buffer(item_footer_);
        file_record({RC_HEIGHT, item_footer_.height});
      }
      prepare_new_page();
      if (item_header_.get_size() > 0) {
        file_write_buffer(item_header_);
        file_record({RC_HEIGHT, item_header_.height});
        free_height_ -= item_header_.height;
      }
      header_out_ = header_on_page_ = true;
    } else {
      // A header not yet on a page travels inside pending_ itself, put there by
      // output_item_header, so repeating it here would print it twice.
      prepare_new_page();
    }
  }
  // Items taller than a whole page are written as well. free_height_ then drops below 0, and the
  // next update opens a new page.
  free_height_ -= pending_.height;
  file_write_buffer(pending_);
  pending_.clear();
  if (header_out_) header_on_page_ = true;
}

// The header is copied into the item instead of the file, so it cannot be left alone at the foot
// of a page: a header of 30 and a first row of 20 need 50 together.
void KV_raport::output_item_header() {
  item_.add(item_header_.get_data(), item_header_.get_size());
  buffer_record(item_, {RC_HEIGHT, item_header_.height});
  item_.height += item_header_.height;
  header_out_ = true;
}

void KV_raport::clear_item_header_footer() {
  item_header_.clear();
  item_footer_.clear();
  header_out_ = header_on_page_ = false;
}

// From here until end_variant the drawing calls fill this buffer instead of the item. An unknown
// type is ignored and leaves the target as it was.
void KV_raport::begin_variant(Page_Variant* variants, PAGE_HF_type type) {
  if (type < PAGE_HF_ALL || type > PAGE_HF_FIRST) return;
  variants[type].buffer.clear();
  variants[type].defined = true;
  current_ = &variants[type].buffer;
}

void KV_raport::end_variant(Page_Variant* variants, PAGE_HF_type type, int height) {
  if (type < PAGE_HF_ALL || type > PAGE_HF_FIRST) return;
  // The height is the caller's word, not measured from the records. prepare_new_page places the
  // body and the footer by it, so it must cover what was drawn.
  variants[type].buffer.height = height;
  current_ = &item_;
}

void KV_raport::begin_item_header() {
  item_header_.clear();
  current_ = &item_header_;
}

void KV_raport::end_item_header(int height) {
  item_header_.height = height;
  current_ = &item_;
  // A newly defined header has not been printed yet, so the next item must bring it along.
  header_out_ = header_on_page_ = false;
}

void KV_raport::begin_item_footer() {
  item_footer_.clear();
  current_ = &item_footer_;
}

void KV_raport::end_item_footer(int height) {
  item_footer_.height = height;
  current_ = &item_;
}

// Places the items finished so far, then starts the new one. An item thus waits in pending_ until
// the next begins, which is what lets a summary stay on the page with the last row.
void KV_raport::begin_item() {
  update_items(true);
  if (!header_out_) output_item_header();
}

void KV_raport::end_item(int height) {
  buffer_record(item_, {RC_HEIGHT, height});
  item_.height += height;
  if (inside_block_) {
    // How far the block would overrun an empty page. With a page of 1000, a header of 80, a footer
    // of 50, 800 pending and an item of 100, it is 30, so the 800 are placed and this item opens
    // the next block. The item header is added when it is already on a page, since a new page
    // repeats it; otherwise its height is inside the pending or current item.
    const int total = (header_out_ ? item_footer_.height : 0) + pending_.height + item_.height +
                      (header_on_page_ ? item_header_.height : 0) + headers_[PAGE_HF_ALL].buffer.height +
                      footers_[PAGE_HF_ALL].buffer.height - page_height_;
    if (total > 0) {
      // The block no longer fits on an empty page: place what it holds, go on from here.
      end_block();
      begin_block();
    }
  }
  // Done after the block is split, so the item that did not fit belongs to the new block.
  pending_.move(item_);
}

// Does not call update_items as begin_item does: the last row stays pending and is placed together
// with the summary.
void KV_raport::begin_item_summary() {
  if (!header_out_) output_item_header();
}

void KV_raport::end_item_summary(int height) {
  buffer_record(item_, {RC_HEIGHT, height});
  item_.height += height;
  pending_.move(item_);
  // The table ends here, so no room is held for its footer.
  update_items(false);
  clear_item_header_footer();
}

// The footer takes the way of an ordinary item, joining the rows still pending so it is not parted
// from them, and then the table's header and footer are forgotten.
void KV_raport::print_item_footer() {
  item_.add(item_footer_.get_data(), item_footer_.get_size());
  buffer_record(item_, {RC_HEIGHT, item_footer_.height});
  item_.height += item_footer_.height;
  pending_.move(item_);
  update_items(false);
  clear_item_header_footer();
}

void KV_raport::end_block() {
  if (!inside_block_) return;
  // Cleared first, because update_items does nothing while a block is open.
  inside_block_ = false;
  update_items(header_out_);
  // The block now has its page, so the entries added up to here no longer move.
  index_mark_ = index_.size();
}

// The gap goes to the file when the items before it are already written, and otherwise into the
// current buffer, where it keeps its order among them.
void KV_raport::free_space(int height, bool to_file) {
  if (to_file) file_record({RC_FREE_SPACE, height});
  else buffer_record(*current_, {RC_FREE_SPACE, height});
  free_height_ -= height;
}

void KV_raport::print_free_space(int height) {
  if (inside_block_) {
    free_space(height, false);
    return;
  }
  update_items(header_out_);
  // A gap that exactly uses up the page counts as a new page. force_new_page relies on this
  // equality when it asks for a gap of free_height_.
  if (free_height_ <= height) print_new_page();
  else free_space(height, true);
}

void KV_raport::force_new_page() {
  // With no page open (none begun yet, or the last one ended) the free height is 0, and
  // a free space of 0 after the pending items would end nothing: end their page.
  if (free_height_ == 0 && !inside_block_) {
    update_items(header_out_);
    print_new_page();
    return;
  }
  print_free_space(free_height_);
}

vcl::TRect KV_raport::get_page_rect() const {
  // The body area between this page's own header and footer, so it can differ from page to page.
  return vcl::Rect(left_, top_ + header_variant(page_no_).buffer.height, left_ + page_width_,
                   top_ + page_height_ - footer_variant(page_no_).buffer.height);
}

int KV_raport::get_available_page_height() const {
  return page_height_ - header_variant(page_no_).buffer.height - body_top_ - footer_variant(page_no_).buffer.height;
}

// --- Drawing records ----------------------------------------------------------------
void KV_raport::line_type(int n) { buffer_record(*current_, {RC_PEN, n}); }

// Coordinates in the drawing records are relative: print adds the left margin and the running
// height, so they can be written before the item's page is known. A fill of -1 leaves the inside
// as it is.
void KV_raport::rectangle(const TRect& r, int32_t fill) {
  buffer_record(*current_, {RC_RECTANGLE, r.left, r.top, r.right, r.bottom, fill});
}

void KV_raport::round_rectangle(const TRect& r, int diameter, int32_t fill) {
  buffer_record(*current_, {RC_ROUND_RECTANGLE, r.left, r.top, r.right, r.bottom, diameter, fill});
}

void KV_raport::line(int x1, int y1, int x2, int y2) { buffer_record(*current_, {RC_LINE, x1, y1, x2, y2}); }
void KV_raport::vert_line(int x, int y1, int y2) { buffer_record(*current_, {RC_VERT_LINE, x, y1, y2}); }
void KV_raport::horiz_line(int x1, int x2, int y) { buffer_record(*current_, {RC_HORIZ_LINE, x1, x2, y}); }

// The stored length counts the closing zero: "abc" gives 4, and the record takes 36 bytes of code
// and fields plus 4 of text. Records are not padded, so the next may start at an odd offset, and
// the reader takes numbers byte by byte.
void KV_raport::text(std::string_view s, const TRect& r, long format, int hmargin, int vmargin) {
  const int32_t n = int32_t(s.size() + 1);
  buffer_record(*current_, {RC_TEXT, int32_t(format), hmargin, vmargin, n, r.left, r.top, r.right, r.bottom});
  current_->add(s.data(), s.size());
  const char zero = 0;
  current_->add(&zero, 1);
}

// The length here is in 16-bit units, not bytes: two letters give 3 and 6 bytes follow. The last
// two are the closing zero, left from the vector's filling.
void KV_raport::wtext(std::u16string_view s, const TRect& r, long format, int hmargin, int vmargin) {
  const int32_t n = int32_t(s.size() + 1);
  buffer_record(*current_, {RC_WIDE_TEXT, int32_t(format), hmargin, vmargin, n, r.left, r.top, r.right, r.bottom});
  std::vector<uint8_t> bytes(size_t(n) * 2, 0);
  for (size_t i = 0; i < s.size(); ++i) {
    bytes[i * 2] = uint8_t(s[i]);
    bytes[i * 2 + 1] = uint8_t(s[i] >> 8);
  }
  current_->add(bytes.data(), bytes.size());
}

void KV_raport::vert_text(std::string_view s, int y1, int y2, int x) {
  buffer_record(*current_, {RC_VERT_TEXT, y1, y2, x, int32_t(s.size() + 1)});
  current_->add(s.data(), s.size());
  const char zero = 0;
  current_->add(&zero, 1);
}

// Records the font for the replay. Measuring uses the one chosen by set_font, so text that is both
// measured and drawn needs both calls.
void KV_raport::font(int n) { buffer_record(*current_, {RC_FONT, n}); }
void KV_raport::font_color(vcl::TColor color) { buffer_record(*current_, {RC_FONT_COLOR, int32_t(color)}); }

void KV_raport::arc(int left, int top, int right, int bottom, int x_start, int y_start, int x_end, int y_end) {
  buffer_record(*current_, {RC_ARC, left, top, right, bottom, x_start, y_start, x_end, y_end});
}

// Holds just the place. The number is filled in by the replay, so one header or footer buffer
// serves many pages.
void KV_raport::page_nb_rect(const TRect& r) { buffer_record(*current_, {RC_PAGE_NUMBER, r.left, r.top, r.right, r.bottom}); }

// A missing or empty bitmap writes no record and takes no height.
int KV_raport::draw_bitmap(const vcl::TBitmap* bitmap, int x, int y) {
  if (!bitmap || bitmap->Empty()) return 0;
  const vcl::Dib dib = vcl::dib_from_image(bitmap->image());
  const int32_t info = int32_t(dib.info.size());
  // Both the whole length and that of the leading description are stored, so the reader can split
  // the two parts again.
  buffer_record(*current_, {RC_PICTURE, int32_t(info + dib.bits.size()), x, y, info});
  current_->add(dib.info.data(), dib.info.size());
  current_->add(dib.bits.data(), dib.bits.size());
  return bitmap->Height();
}

int KV_raport::custom_draw(Draw_Routine routine, int height, void* data) {
  // The file holds the routine's place in this report's table: an address would not
  // fit, and would mean nothing outside this report anyway.
  routines_.push_back({std::move(routine), data});
  // The index is taken after the push, so the first routine is 0. The data pointer is kept as it
  // is and must stay valid until the last replay.
  buffer_record(*current_, {RC_DRAW, int32_t(routines_.size() - 1), height, 0});
  return height;
}

// --- Text ---------------------------------------------------------------------------
void KV_raport::map_font(TCanvas* dc, int n, bool preview) const {
  // A number outside the table leaves the canvas with the font it had.
  if (n < 0 || n >= font_count_) return;
  win::LOGFONTA lf = fonts_[n];
  // Scales from the resolution the table was made for to the device's: a height of -12 at 96
  // becomes -75 at 600. Width and height are scaled apart, since a device's two resolutions may
  // differ.
  lf.lfHeight = win::MulDiv(lf.lfHeight, printer_->get_resolution_y(), font_resolution_);
  if (preview) lf.lfHeight = int32_t(lf.lfHeight - lf.lfHeight * preview_font_reduction);
  lf.lfWidth = win::MulDiv(lf.lfWidth, printer_->get_resolution_x(), font_resolution_);
  lf.lfOutPrecision = win::OUT_TT_PRECIS;
  lf.lfQuality = win::PROOF_QUALITY;
  lf.lfPitchAndFamily = 0;
  vcl::assign_logfont(dc->Font, lf, dc->PixelsPerInch);
}

void KV_raport::set_font(int n) {
  // Holds as long as nobody else changes the canvas font; code that does so must set current_font_
  // back to -1.
  if (n == current_font_) return;
  current_font_ = n;
  map_font(get_dc(), n, false);
}

namespace {

// Added to both measuring and drawing, so the two agree on tabs and line spacing. Without
// DT_NOPREFIX an ampersand in the text would vanish and underline the next letter.
constexpr unsigned text_extra = vcl::DT_NOPREFIX | vcl::DT_EXTERNALLEADING | vcl::DT_EXPANDTABS;

// Shared by the two kinds of text. The margins shrink the rectangle for the call and are put back
// afterwards, so when measuring the result includes them: text 20 high with a vertical margin of 3
// gives 26.
template <class Text>
int draw_any_text(TCanvas* dc, Text text, TRect& r, unsigned format, int hmargin, int vmargin) {
  r.left += hmargin;
  r.right -= hmargin;
  r.top += vmargin;
  r.bottom -= vmargin;
  // DrawText aligns to the bottom for single lines alone, so wrapped text is measured first and
  // the top lowered: 30 of text in a box from 0 to 100 starts at 70. The measuring works on a copy
  // because it changes its rectangle.
  if ((format & vcl::DT_BOTTOM) && (format & vcl::DT_WORDBREAK)) {
    TRect m = r;
    dc->DrawText(text, m, format | vcl::DT_CALCRECT | text_extra);
    r.top = r.bottom - m.Height();
  }
  dc->DrawText(text, r, format | text_extra);
  r.left -= hmargin;
  r.right += hmargin;
  r.top -= vmargin;
  r.bottom += vmargin;
  return r.Height();
}

const std::u16string line_probe = u"WyjgŻ";  // the tallest letters: one line's height

}  // namespace

int KV_raport::draw_text(TCanvas* dc, std::string_view text, TRect& r, unsigned format, int hmargin, int vmargin) {
  return draw_any_text(dc, text, r, format, hmargin, vmargin);
}

int KV_raport::draw_wtext(TCanvas* dc, std::u16string_view text, TRect& r, unsigned format, int hmargin,
                          int vmargin) {
  return draw_any_text(dc, text, r, format, hmargin, vmargin);
}

// Draws nothing: r is fitted to the text in the font last chosen by set_font, and the height comes
// back with the margins in it.
int KV_raport::calc_text(std::string_view text, TRect& r, unsigned format, int hmargin, int vmargin) {
  return draw_text(get_dc(), text, r, format | vcl::DT_CALCRECT, hmargin, vmargin);
}

vcl::TSize KV_raport::calc_text_hor(std::string_view text, unsigned format, int hmargin, int vmargin) {
  TRect r = vcl::Rect(0, 0, 0, 0);
  // Wide enough that the width is the text's own; word breaking is also taken out of the format,
  // so the text stays on one line.
  r.right = 32767;
  draw_text(get_dc(), text, r, (format & ~unsigned(vcl::DT_WORDBREAK)) | vcl::DT_SINGLELINE | vcl::DT_CALCRECT, hmargin,
            vmargin);
  return {r.Width(), r.Height()};
}

int KV_raport::calc_blank_lines(int n, int font, int vmargin) {
  // More than 16 lines are cut to 16, and a negative count is taken as 0, which leaves just the
  // two margins.
  n = std::clamp(n, 0, 16);
  set_font(font);
  if (n == 0) return 2 * vmargin;
  // One narrow letter per line, so nothing wraps: for n = 3 the text is "i\ni\ni".
  std::string lines = "i";
  for (int i = 1; i < n; ++i) lines += "\ni";
  TRect r = vcl::Rect(0, 0, 1000, 0);
  get_dc()->DrawText(lines, r, vcl::DT_WORDBREAK | vcl::DT_CALCRECT | text_extra);
  return r.Height() + 2 * vmargin;
}

int KV_raport::get_text_line_end(std::string_view text, int width) {
  TCanvas* dc = get_dc();
  TRect probe = vcl::Rect(0, 0, 1000, 0);
  dc->DrawText(line_probe, probe, vcl::DT_SINGLELINE | vcl::DT_CALCRECT | vcl::DT_NOPREFIX);
  // One line high: the length is what fits on the first line. Measured only.
  TRect r = vcl::Rect(0, -1000, width, -1000 + probe.Height());
  int drawn = 0;
  // DT_EDITCONTROL leaves out a line that fits just in part, so with a box one line high the count
  // returned in drawn is that of the first line, broken at a word or, within a long word, at a
  // letter.
  dc->DrawTextEx(text, r, vcl::DT_WORDBREAK | vcl::DT_EDITCONTROL | vcl::DT_CALCRECT | vcl::DT_NOPREFIX, &drawn);
  return drawn;
}

// Records the text line by line and fills the rest of the last line with dots, as in a table of
// contents. r walks down with the lines and ends on the last one; size ends as that of the last
// line's text.
int KV_raport::draw_text_dots(std::string_view text, TRect& r, vcl::TSize& size) {
  TCanvas* dc = get_dc();
  TRect probe = vcl::Rect(0, 0, 1000, 0);
  dc->DrawText(line_probe, probe, vcl::DT_SINGLELINE | vcl::DT_CALCRECT | vcl::DT_NOPREFIX);
  const int line_height = probe.Height();
  size = {probe.Width(), line_height};
  r.bottom = r.top + line_height;
  std::string_view rest = text;
  std::string_view part;
  for (;;) {
    int n = rest.empty() ? 0 : get_text_line_end(rest, r.Width());
    // A line always takes one character at least, or a too narrow column never ends.
    n = std::clamp(n, rest.empty() ? 0 : 1, int(rest.size()));
    part = rest.substr(0, size_t(n));
    this->text(part, r, vcl::DT_SINGLELINE, 0, 0);
    rest.remove_prefix(size_t(n));
    // Leaves before r moves down, so the dots go on the line just written. Empty text passes
    // through once and gives a line of dots alone.
    if (rest.empty()) break;
    r.top += line_height;
    r.bottom += line_height;
  }
  // The width of the last piece tells where the dots must begin.
  size = calc_text_hor(part, vcl::DT_SINGLELINE, 0, 0);
  const int last_height = size.cy;
  r.left += size.cx;
  std::string dots;
  for (int i = 0; i < 279; ++i) {
    if (i) dots += ' ';
    dots += '.';
  }
  // There are more dots than a line is likely to need. Aligned to the right, the surplus falls off
  // on the left and dots of different lines end at the same edge. DT_BOTTOM also keeps print from
  // adding DT_NOCLIP in the preview, which would let the surplus run over the text.
  this->text(dots, r, vcl::DT_SINGLELINE | vcl::DT_BOTTOM | (printer_->is_pdf() ? 0u : unsigned(vcl::DT_RIGHT)), 0, 0);
  r.left = 0;
  return r.top + last_height;
}

// --- Index ----------------------------------------------------------------------------
void KV_raport::add_index_element(PAGE_INDEX* entry) {
  if (!entry) return;
  // The number is provisional: if the item is pushed to the next page, out_page_break raises it.
  // The list owns the entry from here on.
  entry->page = page_no_;
  index_.emplace_back(entry);
}

// An index out of range gives null; the entry stays owned by the list.
PAGE_INDEX* KV_raport::get_index_element_no(int i) const {
  return i >= 0 && size_t(i) < index_.size() ? index_[size_t(i)].get() : nullptr;
}

void KV_raport::draw_background_bitmap(TCanvas* dc) {
  if (!background_ || background_->Empty()) return;
  // Stretched over the whole page, header and footer areas included.
  dc->StretchDIBits(vcl::Rect(left_, top_, left_ + page_width_, top_ + page_height_), background_->image());
}

// Window events are handled inside this call, so the caller must expect user actions to run before
// it returns.
void KV_raport::process_messages() { QCoreApplication::processEvents(); }

// --- Reading the file ---------------------------------------------------------------
bool KV_raport::read_page_record(int64_t offset, int32_t fields[3]) {
  // On success the fields are the number, the previous link and the next link, and the reader
  // stands right after the record.
  reader_.seek(offset);
  int32_t code = 0;
  if (!reader_.read_int(code) || code != RC_PAGE) return false;
  for (int i = 0; i < 3; ++i)
    if (!reader_.read_int(fields[i])) return false;
  return true;
}

// Reads one record and leaves the reader at the next. With keep_payload false a picture is stepped
// over and rec.picture stays empty; text is read in both cases.
bool KV_raport::read_record(Raport_Record& rec, bool keep_payload) {
  rec.offset = reader_.tell();
  rec.fields.clear();
  rec.text.clear();
  rec.wide_text.clear();
  rec.picture.clear();
  if (!reader_.read_int(rec.code)) return false;
  const int count = fixed_fields(rec.code);
  // The length of an unknown record cannot be told, so there is no way to step past it and reading
  // must stop.
  if (count < 0 || rec.code == RC_NONE) return false;  // no writer makes these
  rec.fields.resize(size_t(count));
  for (int32_t& f : rec.fields)
    if (!reader_.read_int(f)) return false;
  // The lengths come from the file: they must stay inside it.
  const int64_t left_in_file = reader_.file_size() - reader_.tell();
  auto payload = [&](int64_t n) -> bool {
    // Checked before the memory is taken: a broken length of two thousand million is refused
    // instead of being allocated.
    if (n < 0 || n > left_in_file) return false;
    if (!keep_payload && rec.code == RC_PICTURE) {
      reader_.seek(reader_.tell() + n);  // not drawn: passed over
      return true;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    if (n > 0 && !reader_.read(bytes.data(), size_t(n))) return false;
    rec.picture = std::move(bytes);
    return true;
  };
  switch (rec.code) {
    case RC_TEXT:
    case RC_VERT_TEXT: {
      const int32_t n = rec.fields[3];
      if (n < 1 || !payload(n)) return false;
      // The closing zero is dropped: a length of 4 gives 3 characters. rec.picture served just to
      // carry the bytes and is emptied again.
      rec.text.assign(reinterpret_cast<const char*>(rec.picture.data()), size_t(n - 1));
      rec.picture.clear();
      return true;
    }
    case RC_WIDE_TEXT: {
      const int32_t n = rec.fields[3];
      // Doubled in 64 bits, as a large count from a broken file would overflow 32.
      if (n < 1 || !payload(int64_t(n) * 2)) return false;
      rec.wide_text.resize(size_t(n - 1));
      for (size_t i = 0; i + 1 < size_t(n); ++i)
        rec.wide_text[i] = char16_t(rec.picture[i * 2] | rec.picture[i * 2 + 1] << 8);
      rec.picture.clear();
      return true;
    }
    case RC_PICTURE: {
      const int32_t total = rec.fields[0], info = rec.fields[3];
      // A DIB starts with a header of at least 40 bytes. The total must not be less than the
      // description, since print takes the difference as the size of the pixels.
      if (info < 40 || total < info) return false;
      return payload(total);
    }
    default: return true;
  }
}

bool KV_raport::walk_pages(int wanted, Page_Walk& walk) {
  walk = {};
  // A report without pages is not an error: nothing is found and the count stays 0.
  if (first_page_off_ < 0) return true;
  const int64_t size = reader_.file_size();
  // A file made by raport_from_file may be an empty report: its first record is the end.
  reader_.seek(first_page_off_);
  int32_t code = 0;
  if (!reader_.read_int(code)) return false;
  if (code == RC_END) return true;
  int64_t offset = first_page_off_;
  // Each page record stands further on than the one before and points back at it: at
  // most size / 16 of them.
  while (offset != -1) {
    int32_t f[3];
    // A record needs 16 bytes, so its offset may be at most the size less 16. Links that must
    // point further on cannot form a loop, however broken the file is.
    if (walk.count > size / 16 || offset < 0 || offset > size - 16 || !read_page_record(offset, f) ||
        f[1] != walk.previous || (f[2] != -1 && f[2] <= offset))
      return false;
    // Stops before counting the page found, so walk.previous is the record ahead of it, which
    // print needs to check the back link.
    if (f[0] == wanted) {
      walk.found = offset;
      return true;
    }
    ++walk.count;
    walk.previous = offset;
    offset = f[2];
  }
  return true;
}

int KV_raport::get_pages_count() {
  Page_Walk walk;
  // The wanted number is one a page is not expected to have, so the walk goes to the end and
  // counts the list. If the list is broken, the count is of the pages reached before the break.
  read_failed_ = !walk_pages(INT32_MIN, walk);
  return walk.count;
}

// Reads from the start of the file in plain order without following the page links. False means
// the stream broke off before its end record; the records read until then are kept.
bool KV_raport::dump(std::vector<Raport_Record>& records) {
  records.clear();
  reader_.seek(0);
  Raport_Record rec;
  while (read_record(rec, true)) {
    records.push_back(rec);
    if (rec.code == RC_END) return true;
  }
  return false;
}

// --- Replay -----------------------------------------------------------------------------
bool KV_raport::print(TCanvas* dc, bool preview, int from, int to, Page_Callback page_callback, void* data) {
  read_failed_ = false;
  if (!page_callback) page_callback = always_draw;
  // The running vertical position. Height records move it down, page records reset it, and
  // relative coordinates are added to it.
  int y = top_;
  int font = -1, pen = -1;
  bool drawing = true;
  vcl::TFont saved_font;
  saved_font.Assign(dc->Font);
  vcl::TPen saved_pen;
  saved_pen.Assign(dc->Pen);
  const bool own_file = loaded_fd_ < 0;
  bool ok = true;
  int escapement = 0;  // of the current font: vertical text runs along it
  int page = 0;        // number of the page being replayed

  // Positions count from 1: anything lower is the first page.
  from = std::max(1, from);
  // The page record of position from.
  const int wanted = from + first_page_ - 1;
  // With from = 2 and a first page number of 5, the wanted page is 6. The walk starts at the head
  // of the list, as the offset of a page is not known beforehand.
  Page_Walk walk;
  ok = walk_pages(wanted, walk);
  const int64_t offset = walk.found, previous = walk.previous;

  // A position past the last page finds nothing, and the call succeeds without drawing.
  if (ok && offset >= 0) {
    reader_.seek(offset);
    bool first_record = true;
    Raport_Record rec;
    bool stop = false;
    // The page records met on the way must be the list's own: each where the one before
    // says the next is, pointing back at it.
    int64_t last_page = previous, next_page = offset;
    while (!stop) {
      // On pages not drawn the pictures are skipped, but the records are still read one after
      // another, as that is how the next page is reached.
      if (!read_record(rec, drawing)) {
        ok = false;
        break;
      }
      const std::vector<int32_t>& f = rec.fields;
      // Takes y by reference, so it uses the height reached at the moment of the call: {10, 5,
      // 110, 25} with a left of 50 and y of 200 gives 60, 205, 160, 225.
      auto shifted = [&](int i) { return vcl::Rect(f[i] + left_, f[i + 1] + y, f[i + 2] + left_, f[i + 3] + y); };
      switch (rec.code) {
        case RC_PEN:
          // Choosing the same pen again is skipped, and a number outside the table leaves the
          // present one.
          if (drawing && f[0] != pen && f[0] >= 0 && f[0] < pen_count_) {
            dc->Pen.Assign(pens_[f[0]]);
            pen = f[0];
          }
          break;
        case RC_RECTANGLE:
          if (drawing) {
            const TRect r = shifted(0);
            // Filled before the outline is drawn, or the fill would cover half of the frame.
            if (f[4] != -1) {
              dc->Brush.Style = vcl::TBrushStyle::bsSolid;
              dc->Brush.Color = vcl::TColor(f[4]);
              dc->FillRect(r);
            }
            dc->Polyline({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}});
          }
          break;
        case RC_ROUND_RECTANGLE:
          if (drawing) {
            const TRect r = shifted(0);
            // RoundRect fills with the current brush, so leaving the inside alone takes a clear
            // brush, not just a skipped call.
            if (f[5] == -1) {
              dc->Brush.Style = vcl::TBrushStyle::bsClear;
            } else {
              dc->Brush.Style = vcl::TBrushStyle::bsSolid;
              dc->Brush.Color = vcl::TColor(f[5]);
            }
            dc->RoundRect(r.left, r.top, r.right, r.bottom, f[4], f[4]);
          }
          break;
        case RC_LINE:
          if (drawing) {
            dc->MoveTo(f[0] + left_, f[1] + y);
            dc->LineTo(f[2] + left_, f[3] + y);
          }
          break;
        case RC_VERT_LINE:
          if (drawing) {
            dc->MoveTo(f[0] + left_, f[1] + y);
            dc->LineTo(f[0] + left_, f[2] + y);
          }
          break;
        case RC_HORIZ_LINE:
          if (drawing) {
            dc->MoveTo(f[0] + left_, f[2] + y);
            dc->LineTo(f[1] + left_, f[2] + y);
          }
          break;
        case RC_ARC:
          if (drawing) {
            dc->MoveTo(left_, f[1] + y);
            dc->Arc(f[0] + left_, f[1] + y, f[2] + left_, f[3] + y, f[4] + left_, f[5] + y, f[6] + left_, f[7] + y);
          }
          break;
        case RC_TEXT:
        case RC_WIDE_TEXT:
          if (drawing) {
            // The rectangle comes after the format, the two margins and the length, hence field 4.
            TRect r = shifted(4);
            unsigned format = unsigned(f[0]);
            dc->SetBkMode(vcl::TRANSPARENT);
            // Text a little larger than its box is shown whole on the screen instead of being cut.
            // Text aligned to the bottom is left out, which keeps the row of dots inside its line.
            if (preview && rec.code == RC_TEXT && !(format & vcl::DT_BOTTOM)) format |= vcl::DT_NOCLIP;
            if (rec.code == RC_TEXT) draw_text(dc, rec.text, r, format, f[1], f[2]);
            else draw_wtext(dc, rec.wide_text, r, format, f[1], f[2]);
          }
          break;
        case RC_VERT_TEXT:
          if (drawing) {
            dc->SetBkMode(vcl::TRANSPARENT);
            const vcl::TBrushStyle brush = dc->Brush.Style;
            dc->Brush.Style = vcl::TBrushStyle::bsClear;
            const int w = dc->TextWidth(rec.text);
            // Centres the text between the two ends: from 0 to 200 with y = 100 and a text width
            // of 80 it starts at 240, and with a font turned to run upwards it ends at 160, evenly
            // about the middle at 200.
            dc->TextOutAngle(f[2], y + f[0] + (f[1] - f[0]) / 2 + w / 2, rec.text, escapement);
            dc->Brush.Style = brush;
          }
          break;
        case RC_FONT:
          if (drawing && f[0] != font) {
            map_font(dc, f[0], preview);
            font = f[0];
            escapement = f[0] >= 0 && f[0] < font_count_ ? fonts_[f[0]].lfEscapement : 0;
          }
          break;
        case RC_FONT_COLOR:
          // Names of system colours are turned into plain RGB values before use.
          if (drawing) dc->Font.Color = vcl::ColorToRGB(vcl::TColor(f[0]));
          break;
        case RC_HEIGHT:
        case RC_FREE_SPACE: y += f[0]; break;
        // An absolute position that already has the top margin in it, as prepare_new_page wrote
        // it, while the heights above are steps from the current place.
        case RC_PAGE_Y: y = f[0]; break;
        case RC_END:
          stop = true;
          if (next_page != -1) ok = false;  // the list promised another page
          break;
        case RC_PAGE:
          // Compared before the links are taken over, so a page record standing where the list has
          // none stops the replay.
          if (rec.offset != next_page || f[1] != last_page || (f[2] != -1 && f[2] <= rec.offset)) {
            ok = false;
            stop = true;
            break;
          }
          last_page = rec.offset;
          next_page = f[2];
          y = top_;
          // Page numbers are compared, not positions: with to = 3 and a first page number of 5 the
          // replay ends at page 8. Ending here is success, as the rest was not asked for.
          if (f[0] > to + first_page_ - 1) {
            stop = true;
            break;
          }
          page = f[0];
          // The callback may refuse a page; its records are then read without being drawn until
          // the next page record asks again.
          drawing = page_callback(f[0], preview, data);
          // No page change before the first page replayed, which goes on the page the caller's
          // document already has open. The preview does not drive the printer.
          if (!preview && drawing && !first_record) {
            if (!printer_->end_page() || !printer_->start_page()) {
              ok = false;  // the device gave up: the printout is not complete
              stop = true;
              break;
            }
            printer_->new_page();
            // Asked for again after the page change, so what follows is drawn on the canvas the
            // device gives now.
            dc = printer_->get_handle();
          }
          // Drawn ahead of the page's other records, so these come out on top of it.
          if (drawing) draw_background_bitmap(dc);
          break;
        case RC_PAGE_NUMBER:
          if (drawing) {
            TRect r = shifted(0);
            dc->SetBkMode(vcl::TRANSPARENT);
            draw_text(dc, std::to_string(page), r, vcl::DT_SINGLELINE | vcl::DT_VCENTER | vcl::DT_RIGHT, 0, 0);
          }
          break;
        case RC_PICTURE:
          if (drawing) {
            const int32_t info = f[3];
            const QImage image = vcl::image_from_dib(rec.picture.data(), size_t(info), rec.picture.data() + info,
                                                     rec.picture.size() - size_t(info));
            const int x = f[1] + left_, top = f[2] + y;
            if (preview) {
              dc->SetDIBitsToDevice(x, top, image);
            } else {
              // Pictures are taken as 96 dots per inch: 96 pixels become 600 dots at 600, an inch
              // in both cases. The preview draws them pixel for pixel.
              const int w = image.width() * printer_->get_resolution_x() / 96;
              const int h = image.height() * printer_->get_resolution_y() / 96;
              dc->StretchDIBits(vcl::Rect(x, top, x + w, top + h), image);
            }
          }
          break;
        case RC_DRAW:
          // Only this report's own records name its routines.
          if (drawing && own_file && f[0] >= 0 && size_t(f[0]) < routines_.size()) {
            const Draw_Entry& e = routines_[size_t(f[0])];
            // The routine gets a strip of the full page width starting at the current height. y
            // does not move here; the height record of the item does that.
            if (e.routine) e.routine(dc, vcl::Rect(left_, y, left_ + page_width_, y + f[1]), e.data);
          }
          break;
        default: break;
      }
      first_record = false;
    }
  }

  // The errors inside the loop leave it by way of break, so the font and pen are put back after a
  // failed replay too.
  dc->Font.Assign(saved_font);
  dc->Pen.Assign(saved_pen);
  // The document is the caller's: it ends it once, after the last copy's pages.
  if (!preview) printer_->end_page();
  read_failed_ = !ok;
  return ok;
}

// --- PrintRaport --------------------------------------------------------------------------
PrintRaport::PrintRaport(KV_printer* printer, const Kv_Text_Element* elements, std::span<const Kv_Font_Entry> fonts,
                         int count, const Kv_Print_Elements* lines, PRINT_TYPE type)
    : printer_(printer), dialog_(std::make_unique<Tdlg_rp_preview>(printer)) {
  make_tables(elements, fonts, count, lines, type);
}

void PrintRaport::make_tables(const Kv_Text_Element* elements, std::span<const Kv_Font_Entry> fonts, int count,
                              const Kv_Print_Elements* lines, PRINT_TYPE type) {
  // The heights are made for 96, the value reset_state falls back to, and map_font scales them to
  // the device.
  fonts_ = make_logfonts(elements, count, fonts, 96);
  const Kv_Print_Elements edges = lines ? *lines : kv_default_print_elements();
  // A preview draws the dotted edge as the nominal printer would.
  const bool for_printer = type == PRINT_NOW && printer_;
  // A resolution of 0 goes with the preview and with a missing printer.
  const auto made =
      make_print_pens(edges, for_printer && printer_->is_pdf(), for_printer ? printer_->get_resolution_x() : 0);
  for (size_t i = 0; i < pens_.size(); ++i) pens_[i].Assign(*made[i]);
}

// Defined here, where the dialog's class is complete, as deleting it through unique_ptr requires.
PrintRaport::~PrintRaport() = default;

// A null config means the defaults. The dialog gets pointers into fonts_ and pens_ and this object
// itself for the callback, so the tables must not change while it runs.
bool PrintRaport::Execute(const char* title, PRINT_TYPE type, const KV_print_config* config, bool printable,
                          const vcl::TBitmap* background, Printer_Status_Callback status) {
  const KV_print_config defaults;
  const KV_print_config& c = config ? *config : defaults;
  const int first = first_position(c.PageFrom, c.FirstPageNumber);
  // The config gives page numbers, the replay wants positions from 1: pages 7 to 9 of a report
  // numbered from 5 are positions 3 to 5.
  const int last = c.PageTo - c.FirstPageNumber + 1;
  return dialog_->execute(print_call_back, nullptr, nullptr, nullptr, this, c.MarginLeft, c.MarginRight, c.MarginTop,
                          c.MarginBottom, fonts_.data(), int(fonts_.size()), pens_.data(), int(pens_.size()), type,
                          printable, title, c.CopyCount, c.FirstPageNumber, first, last, background,
                          std::move(status));
}

int PrintRaport::first_position(int page_from, int first_page_number) {
  if (page_from <= 1) return 1;  // 0 (not given) and 1 both mean the first page
  // A page before the report's first is taken as the first: 3 in a report numbered from 5 would
  // give -1 and becomes 1.
  return std::max(1, page_from - first_page_number + 1);
}

// Exceptions stop here and become false, for example the one thrown when the spool file cannot be
// written. The pointer must be the PrintRaport that Execute passed along.
bool PrintRaport::print_call_back(KV_raport* raport, void* print_raport) {
  try {
    static_cast<PrintRaport*>(print_raport)->write_raport(raport);
    return true;
  } catch (...) {
    return false;
  }
}
