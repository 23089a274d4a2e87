/*
 * Prints documents on a system queue, into a PDF built in memory, or on a device that only
 * measures. Selecting a device points the canvas at a small measuring image of that resolution;
 * BeginDoc lays a painter over it, NewPage renews the painter and EndDoc takes it away. printing_
 * marks an open document and documents_in_run_ an open PDF run, which also spans the gaps between
 * copies; the setters refuse changes while either holds. A list of live printers traces a bare
 * canvas back to its printer, and the set-up dialog applies its answer through the same setters.
 */
#include "platform/vcl/vcl_printers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

#include "platform/vcl/vcl_text.h"
#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"
#include "platform/win/printers.h"

namespace vcl {

namespace {

// The printers alive, so that a device context can be traced to its printer.
std::vector<const TPrinter*>& live_printers() {
  // Built on first use, so it is ready for a TPrinter made during static initialisation too.
  static std::vector<const TPrinter*> printers;
  return printers;
}

std::unique_ptr<TPrinter>& application_printer() {
  static std::unique_ptr<TPrinter> printer;
  return printer;
}

Printer_Setup_Hook& setup_hook() {
  static Printer_Setup_Hook hook;
  return hook;
}

QPageLayout::Orientation qt_orientation(TPrinterOrientation o) {
  return o == TPrinterOrientation::poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QPageLayout pdf_layout(TPrinterOrientation o) {
  // Zero margins make the paint rectangle the whole sheet; landscape swaps its sides.
  return QPageLayout(QPageSize(QPageSize::A4), qt_orientation(o), QMarginsF(0, 0, 0, 0));
}

// Millimetres of pixels at a resolution, rounded as GetDeviceCaps gives them.
int millimetres(int pixels, int ppi) { return ppi > 0 ? int(std::lround(pixels * 25.4 / ppi)) : 0; }

std::vector<win::Printer_Info> system_printer_infos() {
  std::vector<win::Printer_Info> out;
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    win::Printer_Info p;
    // TPrinter keeps and compares names in Windows-1250, so they are converted here, at the edge
    // to Qt.
    p.name = to_cp1250(info.printerName());
    p.driver = to_cp1250(info.makeAndModel());
    if (info.state() == QPrinter::Error) p.status = win::printer_status_error;
    out.push_back(std::move(p));
  }
  return out;
}

Kv_Status failure(std::string_view utf8_text, const std::string& name) {
  // Only the text is converted, as it is a UTF-8 literal; name is in Windows-1250 already and is
  // added as it stands.
  std::string text = win::utf8_to_cp1250(utf8_text);
  if (!name.empty()) text += " \"" + name + "\"";
  return Kv_Status::failure(Kv_Status_Kind::io_error, text + ".");
}

}  // namespace

void install_printer_provider() {
  win::set_printer_provider(&system_printer_infos);
}

// ---- TPrinter ------------------------------------------------------------------------

TPrinter::TPrinter() {
  live_printers().push_back(this);
  install_printer_provider();
  measure_image_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
  // kind_ is still measure_only here, so this only reads the names; the device is chosen below.
  Refresh();
  if (printers_.empty()) select_measure_only();
  else select_system(-1);
}

TPrinter::~TPrinter() {
  // Ends an open painter while the device it draws on still exists; only then does the canvas let
  // go of the measuring image.
  Abort();
  canvas_.set_device(nullptr);
  auto& live = live_printers();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void TPrinter::Refresh() {
  // Taken before the list is cleared, because PrinterName looks the name up in printers_ by
  // index_.
  const std::string selected = kind_ == Printer_Kind::system ? PrinterName() : std::string();
  printers_.clear();
  for (const win::Printer_Info& p : system_printer_infos()) printers_.push_back(p.name);
  if (kind_ != Printer_Kind::system || printing_ || documents_in_run_ > 0) return;
  // The selected queue may have gone meanwhile.
  const auto it = std::find(printers_.begin(), printers_.end(), selected);
  // The queue may only have moved: with the second of two selected and the first removed, index_
  // goes from 1 to 0 and the QPrinter stays as it is.
  if (it != printers_.end()) index_ = int(it - printers_.begin());
  else if (printers_.empty()) select_measure_only();
  else select_system(-1);
}

// Needs a non-empty printers_ and an index below its size, which the callers check. A negative
// index means the system's default printer, or the first in the list when the default is not
// there.
void TPrinter::select_system(int index) {
  if (index < 0) {
    const std::string wanted = to_cp1250(QPrinterInfo::defaultPrinterName());
    const auto it = std::find(printers_.begin(), printers_.end(), wanted);
    index = it != printers_.end() ? int(it - printers_.begin()) : 0;
  }
  qprinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  qprinter_->setPrinterName(to_qstring(printers_[size_t(index)]));
  // The QPrinter is new at each selection, so the orientation chosen earlier has to be given to it
  // again.
  qprinter_->setPageOrientation(qt_orientation(orientation_));
  kind_ = Printer_Kind::system;
  index_ = index;
  // Comes last, since the resolution is read through kind_ and qprinter_.
  update_canvas();
}

void TPrinter::select_measure_only() {
  qprinter_.reset();
  kind_ = Printer_Kind::measure_only;
  index_ = -1;
  update_canvas();
}

void TPrinter::update_canvas() {
  // Text is measured on a device of the printer's resolution, in and out of documents;
  // the measure-only device takes the drawing too, so nothing drawn on it fails.
  canvas_.set_device(nullptr);
  // QImage counts in dots per metre: 600 per inch become 600 / 0.0254, rounded to 23622.
  measure_image_.setDotsPerMeterX(int(std::lround(GetDeviceCaps(LOGPIXELSX) / 0.0254)));
  measure_image_.setDotsPerMeterY(int(std::lround(GetDeviceCaps(LOGPIXELSY) / 0.0254)));
  canvas_.PixelsPerInch = resolution();
  canvas_.set_device(&measure_image_);
}

bool TPrinter::SetPrinterIndex(int index) {
  // Between two copies of a PDF run printing_ is false, so the count of documents is tested as
  // well.
  if (printing_ || documents_in_run_ > 0 || printers_.empty()) return false;
  if (index < -1 || index >= int(printers_.size())) return false;
  select_system(index);
  return true;
}

bool TPrinter::SetPdfFile(std::string_view path) {
  if (printing_ || documents_in_run_ > 0 || path.empty()) return false;
  qprinter_.reset();
  // Only the path is stored here; the file itself is written by EndDoc. The copy is made before
  // the assignment, so path may be a view of pdf_file_.
  pdf_file_ = std::string(path);
  kind_ = Printer_Kind::pdf;
  index_ = -1;
  update_canvas();
  return true;
}

std::string TPrinter::PrinterName() const {
  switch (kind_) {
    case Printer_Kind::system: return printers_[size_t(index_)];
    case Printer_Kind::pdf: return "PDF";
    case Printer_Kind::measure_only: return {};
  }
  return {};
}

void TPrinter::SetOrientation(TPrinterOrientation orientation) {
  if (printing_ || documents_in_run_ > 0) return;
  orientation_ = orientation;
  // Only the QPrinter has to be told; for the other kinds the page size is worked out from
  // orientation_ when asked for.
  if (qprinter_) qprinter_->setPageOrientation(qt_orientation(orientation));
}

void TPrinter::SetCopies(int copies) {
  if (printing_ || documents_in_run_ > 0) return;
  // Zero or a negative number becomes 1, so a PDF run always has a last copy at which EndDoc
  // writes the file.
  copies_ = std::max(1, copies);
}

int TPrinter::resolution() const { return GetDeviceCaps(LOGPIXELSY); }

int TPrinter::PageWidth() const {
  switch (kind_) {
    case Printer_Kind::system: return qprinter_->width();
    case Printer_Kind::pdf: return pdf_layout(orientation_).paintRectPixels(pdf_printer_resolution).width();
    case Printer_Kind::measure_only:
      return orientation_ == TPrinterOrientation::poPortrait ? nominal_page_width : nominal_page_height;
  }
  return 0;
}

int TPrinter::PageHeight() const {
  switch (kind_) {
    case Printer_Kind::system: return qprinter_->height();
    case Printer_Kind::pdf: return pdf_layout(orientation_).paintRectPixels(pdf_printer_resolution).height();
    case Printer_Kind::measure_only:
      return orientation_ == TPrinterOrientation::poPortrait ? nominal_page_height : nominal_page_width;
  }
  return 0;
}

int TPrinter::GetDeviceCaps(int index) const {
  // A system queue may have different resolutions across and down; the other two kinds use one for
  // both.
  const int ppi_x = kind_ == Printer_Kind::system ? qprinter_->logicalDpiX()
                    : kind_ == Printer_Kind::pdf  ? pdf_printer_resolution
                                                  : measure_only_resolution;
  const int ppi_y = kind_ == Printer_Kind::system ? qprinter_->logicalDpiY() : ppi_x;
  switch (index) {
    case HORZRES: return PageWidth();
    case VERTRES: return PageHeight();
    case LOGPIXELSX: return ppi_x;
    case LOGPIXELSY: return ppi_y;
    // The nominal page at 600 pixels per inch: 4958 pixels are 209.9 mm, given as 210, and 7008
    // are 296.7 mm, given as 297.
    case HORZSIZE: return millimetres(PageWidth(), ppi_x);
    case VERTSIZE: return millimetres(PageHeight(), ppi_y);
    default: return 0;
  }
}

Kv_Status TPrinter::BeginDoc() {
  if (printing_) return Kv_Status::failure(Kv_Status_Kind::internal_error, "BeginDoc: a document is in progress");
  // Stays true after an Abort until the next document is asked for.
  aborted_ = false;
  switch (kind_) {
    case Printer_Kind::measure_only: break;
    case Printer_Kind::system: {
      qprinter_->setDocName(to_qstring(Title));
      qprinter_->setCopyCount(1);  // one job for each copy
      painter_ = std::make_unique<QPainter>();
      if (!painter_->begin(qprinter_.get())) {
        // The canvas has not been touched yet, so after a failure it still measures on the image
        // and no document is open.
        painter_.reset();
        return failure("Nie można rozpocząć wydruku na drukarce", PrinterName());
      }
      break;
    }
    case Printer_Kind::pdf: {
      // Only the first document of a run opens the PDF, so title and orientation are fixed there;
      // later ones go on with the same writer and painter.
      if (documents_in_run_ == 0) {
        pdf_bytes_ = std::make_unique<QBuffer>();
        pdf_bytes_->open(QIODevice::WriteOnly);
        pdf_writer_ = std::make_unique<QPdfWriter>(pdf_bytes_.get());
        pdf_writer_->setResolution(pdf_printer_resolution);
        pdf_writer_->setPageLayout(pdf_layout(orientation_));
        pdf_writer_->setTitle(to_qstring(Title));
        pdf_writer_->setCreator(QStringLiteral("Vessaro"));
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(pdf_writer_.get())) {
          end_run();
          return failure("Nie można utworzyć pliku PDF", pdf_file_);
        }
      } else if (!pdf_writer_->newPage()) {  // the next copy starts on a page of its own
        // Drops the whole run, the copies drawn before included.
        end_run();
        return failure("Nie można utworzyć pliku PDF", pdf_file_);
      }
      // Counted only once its page is ready; EndDoc compares the count with copies_ to find the
      // last document.
      ++documents_in_run_;
      break;
    }
  }
  printing_ = true;
  page_number_ = 1;
  // The measure-only device has no painter, so its canvas goes on drawing on the measuring image.
  if (painter_) canvas_.set_painter(painter_.get(), QRect(0, 0, PageWidth(), PageHeight()));
  return Kv_Status::success();
}

void TPrinter::NewPage() {
  if (!printing_) return;
  if (kind_ == Printer_Kind::system) qprinter_->newPage();
  if (kind_ == Printer_Kind::pdf) pdf_writer_->newPage();
  // Counted for the measure-only device too, so PageNumber advances there as on paper.
  ++page_number_;
  // The painter keeps its state over the page break; the canvas starts afresh.
  if (painter_) canvas_.set_painter(painter_.get(), QRect(0, 0, PageWidth(), PageHeight()));
}

void TPrinter::close_painter() {
  // The canvas lets go first, as it holds a bare pointer to the painter deleted below.
  canvas_.set_painter(nullptr);
  if (painter_ && painter_->isActive()) painter_->end();
  painter_.reset();
}

void TPrinter::end_run() {
  // The order matters: the painter draws on the writer and the writer writes into the buffer, so
  // each goes before what it uses.
  close_painter();
  pdf_writer_.reset();
  pdf_bytes_.reset();
  documents_in_run_ = 0;
}

Kv_Status TPrinter::EndDoc() {
  if (!printing_) return Kv_Status::failure(Kv_Status_Kind::internal_error, "EndDoc: no document is in progress");
  // Cleared before anything can fail, so the document counts as closed on every way out.
  printing_ = false;
  switch (kind_) {
    case Printer_Kind::measure_only: return Kv_Status::success();
    case Printer_Kind::system: {
      canvas_.set_painter(nullptr);
      // The result is kept because the painter is deleted before it is judged.
      const bool ended = painter_->end();
      painter_.reset();
      if (!ended || qprinter_->printerState() == QPrinter::Error)
        return failure("Nie można zakończyć wydruku na drukarce", PrinterName());
      return Kv_Status::success();
    }
    case Printer_Kind::pdf: {
      canvas_.set_painter(nullptr);
      // With copies_ at 3, the first two documents return here with painter and buffer still open,
      // and the third goes on to write the file.
      if (documents_in_run_ < copies_) return Kv_Status::success();  // the run goes on with the next copy
      const bool ended = painter_->end();
      painter_.reset();
      pdf_writer_.reset();
      // QByteArray shares its data by reference count, so the bytes outlive the buffer that
      // end_run deletes.
      const QByteArray bytes = pdf_bytes_->data();
      // Closes the run before the file is written, so the printer is ready for a new one whether
      // or not the writing succeeds.
      end_run();
      if (!ended || bytes.isEmpty()) return failure("Nie można utworzyć pliku PDF", pdf_file_);
      return win::write_file_atomically(pdf_file_, std::string_view(bytes.constData(), size_t(bytes.size())));
    }
  }
  return Kv_Status::success();
}

void TPrinter::Abort() {
  // A PDF run waiting between two copies counts as open and is dropped too. With nothing open the
  // call changes nothing, not even aborted_.
  const bool open = printing_ || documents_in_run_ > 0;
  if (!open) return;
  // Cancels the job before end_run ends the painter, which would otherwise finish it normally.
  if (kind_ == Printer_Kind::system && qprinter_ && printing_) qprinter_->abort();
  end_run();
  printing_ = false;
  aborted_ = true;
}

namespace {
// Qt's printers go before Qt does: the application's printer is released when the
// application ends.
void release_with_the_application() {
  static void (*const routine)() = [] { application_printer().reset(); };
  // Removing the routine before adding it keeps it registered once, however often printers are
  // replaced. The static pointer makes both calls name the same function.
  qRemovePostRoutine(routine);
  qAddPostRoutine(routine);
}
}  // namespace

TPrinter* Printer() {
  std::unique_ptr<TPrinter>& printer = application_printer();
  if (!printer) {
    printer = std::make_unique<TPrinter>();
    release_with_the_application();
  }
  return printer.get();
}

std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer) {
  // The caller now owns the previous printer; if it is dropped, its destructor aborts what was
  // still open.
  std::unique_ptr<TPrinter> previous = std::move(application_printer());
  application_printer() = std::move(printer);
  if (application_printer()) release_with_the_application();
  return previous;
}

bool printer_alive(const TPrinter* printer) {
  const auto& live = live_printers();
  // Only addresses are compared and printer is not dereferenced, so the pointer of a destroyed
  // printer may be asked about.
  return printer && std::find(live.begin(), live.end(), printer) != live.end();
}

int GetDeviceCaps(HDC dc, int index) {
  if (!dc) return 0;
  // A canvas does not know its printer, so each live printer is asked whether the canvas is its
  // own.
  for (const TPrinter* p : live_printers())
    if (p->is_handle(dc)) return p->GetDeviceCaps(index);
  // For other canvases the clip rectangle stands for the device area: 960 pixels at 96 per inch
  // give a HORZSIZE of 254 mm.
  const TRect area = dc->ClipRect();
  switch (index) {
    case HORZRES: return area.Width();
    case VERTRES: return area.Height();
    case LOGPIXELSX:
    case LOGPIXELSY: return dc->PixelsPerInch;
    case HORZSIZE: return millimetres(area.Width(), dc->PixelsPerInch);
    case VERTSIZE: return millimetres(area.Height(), dc->PixelsPerInch);
    default: return 0;
  }
}

// ---- TPrinterSetupDialog ---------------------------------------------------------------

Printer_Setup_Hook set_printer_setup_hook(Printer_Setup_Hook hook) {
  // The moved-from hook is left in no defined state, so it is assigned anew at once.
  Printer_Setup_Hook previous = std::move(setup_hook());
  setup_hook() = std::move(hook);
  return previous;
}

namespace {

// Qt's print dialog on a printer of its own, so that a cancel leaves ours untouched.
std::optional<Printer_Setup_Answer> run_print_dialog(TPrinter& printer) {
  QPrinter choice(QPrinter::HighResolution);
  if (printer.Kind() == Printer_Kind::system) choice.setPrinterName(to_qstring(printer.PrinterName()));
  if (printer.Kind() == Printer_Kind::pdf) {
    choice.setOutputFormat(QPrinter::PdfFormat);
    choice.setOutputFileName(to_qpath(printer.PdfFile()));
  }
  choice.setPageOrientation(qt_orientation(printer.Orientation()));
  choice.setCopyCount(printer.Copies());
  QPrintDialog dialog(&choice);
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;

  Printer_Setup_Answer answer;
  answer.orientation = choice.pageLayout().orientation() == QPageLayout::Landscape ? TPrinterOrientation::poLandscape
                                                                                    : TPrinterOrientation::poPortrait;
  answer.copies = choice.copyCount();
  if (choice.outputFormat() == QPrinter::PdfFormat) {
    // A PDF without a file name counts as a cancel.
    if (choice.outputFileName().isEmpty()) return std::nullopt;
    answer.target = Printer_Setup_Answer::Target::pdf_file;
    answer.pdf_file = to_cp1250(choice.outputFileName());
    return answer;
  }
  // The list is read again so that a queue added since the last reading is found and the index
  // fits the current list.
  printer.Refresh();
  const auto& names = printer.Printers();
  const auto it = std::find(names.begin(), names.end(), to_cp1250(choice.printerName()));
  if (it == names.end()) return std::nullopt;
  answer.printer_index = int(it - names.begin());
  return answer;
}

}  // namespace

bool TPrinterSetupDialog::Execute() {
  TPrinter& printer = *Printer();
  // Tested before the dialog opens, because the setters below would ignore the answer during a
  // run.
  if (printer.Printing() || printer.documents_in_run_ > 0) return false;
  const std::optional<Printer_Setup_Answer> answer =
      setup_hook() ? setup_hook()(*this, printer) : run_print_dialog(printer);
  if (!answer) return false;
  const bool to_pdf = answer->target == Printer_Setup_Answer::Target::pdf_file;
  // A choice the printer cannot take changes nothing.
  if (to_pdf && answer->pdf_file.empty()) return false;
  // The same limits as in SetPrinterIndex, tested first so that a bad index leaves orientation and
  // copies alone too; -1 passes as the default printer.
  if (!to_pdf && (printer.Printers().empty() || answer->printer_index < -1 ||
                  answer->printer_index >= int(printer.Printers().size())))
    return false;
  if (to_pdf) (void)printer.SetPdfFile(answer->pdf_file);
  else (void)printer.SetPrinterIndex(answer->printer_index);
  // Follows the choice of device, so it reaches the QPrinter just made for a system queue.
  printer.SetOrientation(answer->orientation);
  printer.SetCopies(answer->copies);
  return true;
}

}  // namespace vcl
