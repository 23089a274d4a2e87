// The PDF loader over arbitrary bytes: Poppler's core, our output device, the pictures
// and the text-layout XML writer. Whatever the file holds, the load ends in a document
// or in message 17/18, never in a crash, a leak or a hang.
#include <cstdint>
#include <string>

#include <Error.h>

#include "fuzz_work_folder.h"
#include "kv/kvtxlib/kv_ui.h"
#include "pdf/pdf_to_xml.h"
#include "pdf/pdf_tree.h"

namespace {

// Broken input makes Poppler report every fault it meets; thousands of runs would
// drown the fuzzer's own output.
void quiet_poppler(ErrorCategory, Goffset, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setErrorCallback(quiet_poppler);
  const std::string& folder = fuzz_support::work_folder("pdf-fuzz");
  const std::string input = folder + "input.pdf";
  if (!fuzz_support::write_whole(input, data, size)) __builtin_trap();

  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  KV::PdfToXml loader;
  loader.picture_folder = folder;
  int pages_seen = 0;
  // A hostile page count must not turn one input into minutes of work.
  loader.OnProgress = [&pages_seen] { return ++pages_seen > 200; };
  if (!loader.open(input)) {
    if (loader.open_status().ok()) __builtin_trap();  // a failed open always says why
    return 0;
  }
  if (Pdf_Tree* doc = loader.document()) {
    for (int n = 0; n <= doc->page_count() + 1 && n < 300; ++n) {
      (void)loader.page_width(n);
      (void)loader.page_height(n);
    }
    (void)doc->xml_bytes();
  }
  (void)loader.save_xml(folder + "out.xml");
  return 0;
}
