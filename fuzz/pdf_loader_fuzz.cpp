// The PDF loader over arbitrary bytes: Poppler's core, our output device, the pictures
// and the text-layout XML writer. Whatever the file holds, the load ends in a document
// or in message 17/18, never in a crash, a leak or a hang.
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "fuzz_work_folder.h"
#include "kv/kvtxlib/kv_log.h"
#include "kv/kvtxlib/kv_ui.h"
#include "pdf/pdf_core.h"
#include "pdf/pdf_to_xml.h"
#include "pdf/pdf_tree.h"
#include "platform/win/codepage.h"

namespace {

// Faults show on the first pages and in small files; more of either only makes each
// input slower, so that a run reaches fewer of them.
constexpr int max_pages = 10;
constexpr size_t max_input_bytes = 256 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > max_input_bytes) return 0;
  // Poppler's parameters once for the run: making them costs more than most inputs.
  static const Pdf_Core_Params params;
  const std::string& folder = fuzz_support::work_folder("pdf-fuzz");
  // Poppler's messages go to the log (pdf/ installs the callback), in the work folder
  // and not beside the program: opened once for the run, and emptied when it has grown,
  // instead of opened and emptied for every input.
  static const bool log_set = (set_log_dir(win::utf8_to_utf16(folder)), true);
  (void)log_set;
  constexpr off_t log_limit = 1 << 20;
  struct stat log_info {};
  if (log_open() && ::stat(log_file_path().c_str(), &log_info) == 0 && log_info.st_size > log_limit)
    (void)::truncate(log_file_path().c_str(), 0);
  const std::string input = folder + "input.pdf";
  if (!fuzz_support::write_whole(input, data, size)) __builtin_trap();

  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  KV::PdfToXml loader;
  loader.picture_folder = folder;
  // Pictures of a few hundred pixels a side take every road of the decoding and the
  // writing; larger ones only spend the input's time on touching and encoding pixels.
  // What a mutant claims beyond that stays unread.
  // Named, so that a field added to the budget cannot take another's value.
  loader.picture_budget = Picture_Budget{.page_pixels = 250'000,
                                         .document_pixels = 500'000,
                                         .document_bytes = 1u << 20,
                                         .document_read_bytes = 1u << 20};
  // The page budget likewise, a tenth of the program's: a page that runs into it takes
  // the same road to its end (the budget's stop) in a tenth of the time, instead of
  // seconds per input under the sanitizers.
  loader.page_budget =
      Page_Work_Budget{.operations = 200'000, .paths = 25'000, .path_points = 400'000, .core_messages = 1'000};
  int pages_seen = 0;
  // A hostile page count must not turn one input into minutes of work.
  loader.OnProgress = [&pages_seen] { return ++pages_seen >= max_pages; };
  if (!loader.open(input)) {
    if (loader.open_status().ok()) __builtin_trap();  // a failed open always says why
    if (loader.save_xml(folder + "out.xml").ok()) __builtin_trap();  // nothing to write
    return 0;
  }
  if (Pdf_Tree* doc = loader.document()) {
    for (int n = 0; n <= doc->page_count() + 1 && n < max_pages + 2; ++n) {
      (void)loader.page_width(n);
      (void)loader.page_height(n);
    }
    // The writer as save_xml runs it, without the synced file: every page, every picture.
    (void)doc->xml_bytes();
  }
  return 0;
}
