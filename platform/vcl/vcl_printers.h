#pragma once
// The printer: TPrinter and the application's Printer(), over Qt's printing, and the
// printer set-up dialog. A printer is one of three kinds:
// - a queue of the system (QPrinter), one job for each document;
// - a PDF file (QPdfWriter at 600 dpi, A4); the documents of one run of Copies go into
//   the one file in turn, and the file is written whole when the last of them ends;
// - when the system has no printer, a device that only measures: 600 dpi, the nominal
//   page 4958 x 7008 pixels (A4's printable area), and nothing goes anywhere.
// Sizes are device pixels; the canvas draws on the page between BeginDoc and EndDoc,
// with its origin at the printable area's top left, as a printer's device context does.
#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kv_status.h"
#include "platform/vcl/vcl_classes.h"
#include "platform/vcl/vcl_graphics.h"

class QPainter;
class QPrinter;
class QPdfWriter;
class QBuffer;

namespace vcl {

// A device context: the canvas that draws on the device.
using HDC = TCanvas*;

// GetDeviceCaps indexes (the Win32 values).
enum : int { HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, LOGPIXELSX = 88, LOGPIXELSY = 90 };

enum class TPrinterOrientation { poPortrait, poLandscape };
enum class Printer_Kind { system, pdf, measure_only };

inline constexpr int pdf_printer_resolution = 600;
inline constexpr int measure_only_resolution = 600;
inline constexpr int nominal_page_width = 4958;   // pixels at 600 dpi, portrait
inline constexpr int nominal_page_height = 7008;

class TPrinter {
public:
  // The system's default printer; the measure-only device when the system has none.
  TPrinter();
  ~TPrinter();  // a document or run still open is dropped: no job, no file
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  Printer_Kind Kind() const { return kind_; }
  bool is_pdf() const { return kind_ == Printer_Kind::pdf; }

  // The system's printers (Windows-1250 names) as they were when last read.
  const std::vector<std::string>& Printers() const { return printers_; }
  void Refresh();
  // The selected system printer; -1 when the printer is not a system queue.
  int PrinterIndex() const { return kind_ == Printer_Kind::system ? index_ : -1; }
  // Selects system printer index (-1: the default one). False, and nothing changes,
  // for an index out of range, without system printers or while a run is open.
  bool SetPrinterIndex(int index);
  // Prints into this PDF file (a Windows-1250 path). False while a run is open or for
  // an empty path.
  bool SetPdfFile(std::string_view cp1250_path);
  const std::string& PdfFile() const { return pdf_file_; }
  // The device name: the system printer's, "PDF" or "" for the measure-only device.
  std::string PrinterName() const;

  TPrinterOrientation Orientation() const { return orientation_; }
  // Ignored while a run is open.
  void SetOrientation(TPrinterOrientation orientation);
  std::string Title;  // the job's name, Windows-1250
  // The documents of one run: on a system printer each is its own job of one copy, to
  // a PDF file they all go into the one file. At least 1; ignored while a run is open.
  int Copies() const { return copies_; }
  void SetCopies(int copies);

  // Starts a document (a job; in a PDF run the next copy, on a new page). Fails, with
  // nothing started, when the device cannot be opened or a document is in progress.
  [[nodiscard]] Kv_Status BeginDoc();
  // Ends the page and starts the next one.
  void NewPage();
  // Ends the document: the job goes to the queue; the last document of a PDF run writes
  // the file (whole or not at all). A failure is reported, and a PDF run then ends
  // without a file.
  [[nodiscard]] Kv_Status EndDoc();
  // Drops the document and the run: the job is cancelled, no file is written.
  void Abort();
  bool Printing() const { return printing_; }
  bool Aborted() const { return aborted_; }
  // The page in progress, from 1; 0 outside a document.
  int PageNumber() const { return printing_ ? page_number_ : 0; }

  TCanvas* Canvas() { return &canvas_; }
  HDC Handle() { return &canvas_; }
  bool is_handle(const TCanvas* dc) const { return dc == &canvas_; }
  int PageWidth() const;
  int PageHeight() const;
  // HORZRES, VERTRES (pixels), LOGPIXELSX, LOGPIXELSY (pixels per inch), HORZSIZE,
  // VERTSIZE (millimetres of the printable area); 0 for other indexes.
  int GetDeviceCaps(int index) const;

private:
  friend class TPrinterSetupDialog;
  void select_system(int index);
  void select_measure_only();
  void update_canvas();
  void close_painter();
  void end_run();
  int resolution() const;

  Printer_Kind kind_ = Printer_Kind::measure_only;
  std::vector<std::string> printers_;  // system printer names
  int index_ = -1;                     // into printers_ (system kind)
  std::string pdf_file_;
  TPrinterOrientation orientation_ = TPrinterOrientation::poPortrait;
  int copies_ = 1;
  std::unique_ptr<QPrinter> qprinter_;  // the system queue (system kind)
  std::unique_ptr<QBuffer> pdf_bytes_;  // the PDF run being written
  std::unique_ptr<QPdfWriter> pdf_writer_;
  QImage measure_image_;  // 1 x 1 at the printer's resolution: text is measured on it;
                          // the measure-only device draws on it too
  std::unique_ptr<QPainter> painter_;   // on the device while a document or run is open
  TCanvas canvas_;
  bool printing_ = false;
  bool aborted_ = false;
  int page_number_ = 0;
  int documents_in_run_ = 0;  // PDF: documents begun in the open run
};

// The application's printer, made on first use and released when the application ends.
TPrinter* Printer();
// Puts printer in place of the application's printer and returns the previous one
// (null: the next Printer() makes a new one).
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer);

// Whether printer is a TPrinter that has not been destroyed.
bool printer_alive(const TPrinter* printer);

// Installs the spooler's provider (platform/win/printers.h) over the system's printers.
// Every TPrinter installs it; calling again changes nothing.
void install_printer_provider();

// GetDeviceCaps of a device context: a printer's canvas answers as that printer; any
// other canvas with its PixelsPerInch and the size of what it draws on.
int GetDeviceCaps(HDC dc, int index);

// --- Printer set-up dialog --------------------------------------------------------
// What the user chose in the set-up dialog.
struct Printer_Setup_Answer {
  enum class Target { system_printer, pdf_file };
  Target target = Target::system_printer;
  int printer_index = -1;  // into Printers() (-1: the default printer)
  std::string pdf_file;    // Windows-1250
  TPrinterOrientation orientation = TPrinterOrientation::poPortrait;
  int copies = 1;
};

class TPrinterSetupDialog : public TComponent {
public:
  explicit TPrinterSetupDialog(TComponent* owner) : TComponent(owner) {}
  // Shows the dialog for Printer(). True when the user confirmed: the printer takes
  // the choice. Cancelled (or while the printer prints): false, nothing changes.
  virtual bool Execute();
};

// The answer to the set-up dialog in place of the user: the choice, or nullopt for
// cancel. Returns the previous hook.
using Printer_Setup_Hook =
    std::function<std::optional<Printer_Setup_Answer>(const TPrinterSetupDialog& dialog, const TPrinter& printer)>;
Printer_Setup_Hook set_printer_setup_hook(Printer_Setup_Hook hook);

}  // namespace vcl
