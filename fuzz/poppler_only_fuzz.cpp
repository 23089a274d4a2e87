// The yardstick of the pdf_loader target: the same inputs loaded and displayed by
// Poppler alone, into a device that does nothing. It is only a measure of what
// Poppler's own parsing costs per input, so it finds nothing and is never replayed as
// a test: it has no page budget, and a hostile page may take it long.
//
// It reads the file through the loader's own stream, so the pictures and meshes the
// loader's stream withholds (a JPEG or JPEG 2000 frame of gigabytes, millions of mesh
// points) are withheld here too, and the two figures compare like with like.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_work_folder.h"
#include "pdf/null_output_dev.h"
#include "pdf/pdf_core.h"

namespace {

constexpr int max_pages = 10;  // as the pdf_loader target
constexpr size_t max_input_bytes = 256 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > max_input_bytes) return 0;
  static const Pdf_Core_Params params;
  static const Pdf_Core_Error_Log quiet;  // Poppler's lines kept off standard error
  const std::string input = fuzz_support::work_folder("poppler-only") + "input.pdf";
  if (!fuzz_support::write_whole(input, data, size)) __builtin_trap();
  Null_Output_Dev device;
  display_into(device, input, max_pages);
  return 0;
}
