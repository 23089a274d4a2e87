// The settings store over arbitrary bytes as "Vessaro.cfg": a file that does not parse
// ends in format_error with the file kept aside, a file that parses loads with the
// properties that fit and writes back in a form that reads back to the same bytes.
#include <cstdint>
#include <string>

#include "fuzz_work_folder.h"
#include "kv/kvtxlib/kv_config.h"
#include "kv/kvtxlib/kv_config_list.h"
#include "kv/kvtxlib/kv_config_props.h"
#include "kv/kvtxlib/kv_config_windows.h"
#include "kv/kvtxlib/kv_log.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/path.h"
#include "tests/support/all_kinds_config.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

using test_support::All_Kinds;

std::string read_whole(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = fuzz_support::work_folder("settings-fuzz");
  static const bool log_set = (set_log_dir(win::wide_path(folder)), true);
  (void)log_set;
  const std::string path = folder + "Vessaro.cfg";
  check(fuzz_support::write_whole(path, data, size));

  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  All_Kinds settings(win::wide_path(path));
  const Kv_Status loaded = settings.load();
  if (!settings.kept_bad_file().empty()) std::remove(win::posix_path(settings.kept_bad_file()).c_str());
  if (!loaded.ok()) {
    check(loaded.kind() == settings.load_status().kind());
    std::remove(path.c_str());
    return 0;
  }

  // What was read writes out in a form that reads back to the same values.
  const std::string first = folder + "first.cfg", second = folder + "second.cfg";
  check(settings.save(win::wide_path(first)).ok());
  All_Kinds again(win::wide_path(first));
  check(again.load().ok());
  check(again.skipped_on_load() == 0);
  check(again.save(win::wide_path(second)).ok());
  check(read_whole(first) == read_whole(second));
  std::remove(path.c_str());
  std::remove(first.c_str());
  std::remove(second.c_str());
  return 0;
}
