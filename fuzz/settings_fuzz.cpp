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

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr Kv_Ident device_names[] = {{"DEV_PRINTER", 0}, {"DEV_PDF", 1}};
constexpr Kv_Ident style_names[] = {{"fsBold", 0}, {"fsItalic", 1}, {"fsUnderline", 2}, {"fsStrikeOut", 3}};

struct Sub_Flags : Kv_Persistent {
  bool flag = false;
  bool other = false;
  const Kv_Prop_Table& published() const override {
    static const Kv_Prop_Table t = Kv_Prop_Table::of({
        kv_bool_prop("flag", &Sub_Flags::flag, false),
        kv_bool_prop("other", &Sub_Flags::other, false),
    });
    return t;
  }
};

// One property of every kind the store knows.
class All_Kinds : public KV_config {
public:
  using KV_config::KV_config;
  const Kv_Prop_Table& published() const override {
    static const Kv_Prop_Table t = Kv_Prop_Table::of({
        kv_bool_prop("cols_hidden", &All_Kinds::cols_hidden, true),
        kv_int_prop("small", &All_Kinds::small, 0),
        kv_int_prop("medium", &All_Kinds::medium, 0),
        kv_int_prop("large", &All_Kinds::large, 0),
        kv_int64_prop("huge", &All_Kinds::huge, 0),
        kv_enum_prop("device", &All_Kinds::device, device_names, 0),
        kv_set_prop("style", &All_Kinds::style, style_names, 0u),
        kv_ansi_prop("caption", &All_Kinds::caption),
        kv_wide_prop("folder", &All_Kinds::folder),
        kv_float_prop("ratio", &All_Kinds::ratio),
        kv_collection_prop<All_Kinds>("okna", [](All_Kinds& s) { return &s.okna; }),
        kv_strings_prop<All_Kinds>("recent", [](All_Kinds& s) { return &s.recent; }),
        kv_object_prop<All_Kinds>("sub", [](All_Kinds& s) { return &s.sub; }),
        kv_object_prop<All_Kinds>("font", [](All_Kinds& s) { return &s.font; }),
    });
    return t;
  }

  bool cols_hidden = true;
  int32_t small = 0, medium = 0, large = 0;
  int64_t huge = 0;
  int32_t device = 0;
  uint32_t style = 0;
  std::string caption;
  std::u16string folder;
  double ratio = 0;
  KV_windows_config okna;
  KV_config_list recent{10};
  Sub_Flags sub;
  Kv_Config_Font font{u"Arial", 12, kv_fs_bold};
};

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
