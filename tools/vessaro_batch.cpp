// vessaro-batch: the conversion road without windows.
//
//   vessaro-batch [--template ID] [--pages FROM-TO] [--stop pdf2xml|rows] [--data DIR]
//                 [--recognize-columns] [--keep-basis] [--reproducible] INPUT.pdf|INPUT.xml OUTPUT
//
// An INPUT whose name ends in ".xml" is a text-layout XML as --stop xml writes it and as a
// conversion in the program leaves it in the data folder ("Vessaro.xml"), with the column
// and row markers the user placed on step 1: it is read as it stands instead of a PDF, so
// the markers shape the table as they did in the program. --pages and --stop xml, which
// shape or stop the reading of a PDF, are refused with it.
// --stop pdf2xml (also "xml") writes the text-layout XML of the page range to OUTPUT.
// --stop rows reads that XML back, builds the table and takes the steps of the step-2 page
// under template ID (the index in the template list, 0 when not given) as a user who
// presses nothing: the template's column map types the columns, the rows are recognised;
// the recognised table goes to OUTPUT as tab-separated UTF-8 text: the row kind code,
// then the shown cells. --recognize-columns then presses "Rozpoznaj typ kolumny": every
// column whose header names a type gets it and the rows are recognised again (a template
// without a column map, such as 19 "Standard", types nothing by itself).
// Without --stop the whole road runs and OUTPUT is the WTE exchange XML of the estimate
// built from the typed, ticked and shown columns of the recognised rows. Every mode runs
// the one road of convert_pdf_to_wte, stopped where --stop says. --keep-basis keeps
// catalogue bases as written;
// --reproducible numbers the node ids from 1 in tree order and fixes the provenance mark
// the version (1.0) and the estimate date (2025-01-01), so that files of the same input compare byte for byte.
// OUTPUT is refused before anything runs when it is the input itself, a folder, a FIFO,
// a device or a read-only file; a link is followed to the file it names.
// Exit codes: 0 done, 1 the PDF cannot be read, 2 the output cannot be written or is
// refused, 3 no table rows found (the PDF was read but nothing was recognised: no pages
// in the range, no text, no ruled table; nothing is written), 4 the text-layout XML
// (written, or given as INPUT) cannot be read, 99 bad arguments. Messages go to standard
// error in UTF-8, one line each.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kv/kvtxlib/kv_log.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"
#include "recognition/pdf_config.h"
#include "convert/conversion_road.h"

namespace {

enum Exit_Code : int {
  exit_ok = 0,
  exit_open_failed = 1,
  exit_write_failed = 2,
  exit_no_table_rows = 3,
  exit_xml_unreadable = 4,
  exit_bad_arguments = 99,
};

struct Options {
  std::optional<std::string> template_id;
  int template_index = 0;  // the template_id as a number
  int first_page = -1;
  int last_page = -1;
  Road_End stop = Road_End::wte;  // where --stop ends the road
  std::string data_folder;
  bool keep_basis = false;
  bool recognize_columns = false;
  bool reproducible = false;
  bool layout_input = false;  // INPUT is a text-layout XML
  std::string input;
  std::string output;
};

void usage() {
  std::cerr << "usage: vessaro-batch [--template ID] [--pages FROM-TO] [--stop pdf2xml|rows] [--data DIR] "
               "[--recognize-columns] [--keep-basis] [--reproducible] INPUT.pdf|INPUT.xml OUTPUT\n"
               "exit codes: 0 done, 1 the PDF cannot be read, 2 the output cannot be written or is refused\n"
               "  (the input itself, a folder, a FIFO, a device, a read-only file), 3 no table rows found\n"
               "  (nothing written), 4 the text-layout XML cannot be read, 99 bad arguments\n";
}

bool parse_int(std::string_view text, int& out) {
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

bool parse_pages(std::string_view text, Options& opt) {
  size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    if (!parse_int(text, opt.first_page)) return false;
    opt.last_page = opt.first_page;
  } else if (!parse_int(text.substr(0, dash), opt.first_page) || !parse_int(text.substr(dash + 1), opt.last_page)) {
    return false;
  }
  return opt.first_page >= 1 && opt.first_page <= opt.last_page;
}

bool parse_arguments(int argc, char** argv, Options& opt) {
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--template" && has_value) {
      opt.template_id = argv[++i];
    } else if (arg == "--pages" && has_value) {
      if (!parse_pages(argv[++i], opt)) return false;
    } else if (arg == "--stop" && has_value) {
      std::string_view v = argv[++i];
      if (v == "pdf2xml" || v == "xml")
        opt.stop = Road_End::layout;
      else if (v == "rows")
        opt.stop = Road_End::rows;
      else
        return false;
    } else if (arg == "--data" && has_value) {
      opt.data_folder = argv[++i];
    } else if (arg == "--recognize-columns") {
      opt.recognize_columns = true;
    } else if (arg == "--keep-basis") {
      opt.keep_basis = true;
    } else if (arg == "--reproducible") {
      opt.reproducible = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return false;
    } else if (positional == 0) {
      opt.input = arg;
      ++positional;
    } else if (positional == 1) {
      opt.output = arg;
      ++positional;
    } else {
      return false;
    }
  }
  if (positional != 2) return false;
  const std::string_view ext = opt.input.size() >= 4 ? std::string_view(opt.input).substr(opt.input.size() - 4) : "";
  opt.layout_input = ext.size() == 4 && ext[0] == '.' && (ext[1] | 0x20) == 'x' && (ext[2] | 0x20) == 'm' &&
                     (ext[3] | 0x20) == 'l';
  return !opt.layout_input || (opt.first_page == -1 && opt.stop != Road_End::layout);
}

// The program's data folder, as the program settles it (the shared documents followed by
// Tarkvel/Vessaro/, or the program's own folder), never a fixed folder under the shared
// temporary folder where another user could have planted files or links.
std::string default_data_folder() { return win::utf16_to_utf8(program_data_folder()); }

// A message as one line: line breaks become blanks, no blanks at the end.
std::string one_line(std::string cp1250_message) {
  std::replace(cp1250_message.begin(), cp1250_message.end(), '\n', ' ');
  std::replace(cp1250_message.begin(), cp1250_message.end(), '\r', ' ');
  while (!cp1250_message.empty() && cp1250_message.back() == ' ') cp1250_message.pop_back();
  return cp1250_message;
}

// What the road shows (the reader's failures, warnings) is held until the road ends: a
// run that ends well prints each as one line of ours on standard error; a failure is
// one line, the held messages joined to it (a failure the road showed is not repeated).
class Batch_Ui : public Kv_Headless_Ui {
public:
  int show_message_dialog(const Kv_Message_Request& request, bool* dont_show) override {
    hold(request.text);
    if (dont_show) *dont_show = false;
    return kv_default_dialog_answer(request);
  }
  int message_box(Kv_Box_Kind, std::string_view text) override {
    hold(std::string(text));
    return kv_id_ok;
  }
  void hold(const std::string& cp1250_message) {
    std::string line = one_line(cp1250_message);
    if (!line.empty()) held_.push_back(std::move(line));
  }
  void print_held() {
    for (const std::string& line : held_) print_line(line);
    held_.clear();
  }
  void print_failure(const std::string& cp1250_message) {
    std::string line = one_line(cp1250_message);
    for (const std::string& held : held_)
      if (held != line) line += (line.empty() ? "" : "; ") + held;
    held_.clear();
    if (!line.empty()) print_line(line);
  }

private:
  static void print_line(const std::string& cp1250_line) {
    std::cerr << "vessaro-batch: " << win::cp1250_to_utf8(cp1250_line) << "\n";
  }
  std::vector<std::string> held_;
};

Batch_Ui& batch_ui() {
  static Batch_Ui ui;
  return ui;
}

// One line of our own on standard error, whatever line breaks the message holds.
int fail(int code, std::string cp1250_message) {
  batch_ui().print_failure(cp1250_message);
  return code;
}

// The output is refused before the road runs when writing it would destroy the input or
// something that is no file of ours; the target is then left as it was.
std::optional<int> refuse_output(const Options& opt) {
  std::error_code ec;
  if (std::filesystem::equivalent(opt.input, opt.output, ec) && !ec)
    return fail(exit_write_failed,
                "Nie można zapisać pliku "_cp + win::utf8_to_cp1250(opt.output) + " (to plik wejściowy)"_cp);
  if (auto st = win::check_output_target(opt.output); !st.ok()) return fail(exit_write_failed, st.message());
  return std::nullopt;
}

// The road as far as the options stop it, into OUTPUT.
int convert(const Options& opt, const std::string& data) {
  Road_Options road;
  road.template_index = opt.template_index;
  road.first_page = opt.first_page;
  road.last_page = opt.last_page;
  road.data_folder = data;
  road.keep_basis = opt.keep_basis;
  road.recognize_columns = opt.recognize_columns;
  road.layout_input = opt.layout_input;
  road.end = opt.stop;
  if (opt.reproducible) road.file_values = Wte_File_Values::reproducible();
  Road_Result r = convert_pdf_to_wte(opt.input, opt.output, road);
  switch (r.failure) {
    case Road_Failure::none:
      batch_ui().print_held();
      if (opt.stop != Road_End::wte) return exit_ok;
      for (const std::string& w : r.warnings) std::cerr << "vessaro-batch: uwaga: " << win::cp1250_to_utf8(w) << "\n";
      std::cout << "vessaro-batch: " << opt.input << " (" << r.page_count << " pages) -> " << opt.output << "\n";
      return exit_ok;
    case Road_Failure::pdf_unreadable: return fail(exit_open_failed, r.message);
    case Road_Failure::output_unwritable: return fail(exit_write_failed, r.message);
    case Road_Failure::xml_unreadable: return fail(exit_xml_unreadable, r.message);
    case Road_Failure::bad_template:
    case Road_Failure::bad_options: return fail(exit_bad_arguments, r.message);
    case Road_Failure::no_table_rows:
      return fail(exit_no_table_rows, "no table rows found" + (r.message.empty() ? "" : " (" + r.message + ")"));
  }
  return exit_write_failed;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse_arguments(argc, argv, opt)) {
    usage();
    return exit_bad_arguments;
  }
  if (opt.template_id && !parse_int(*opt.template_id, opt.template_index)) {
    usage();
    return exit_bad_arguments;
  }

  Kv_Ui_Scope one_line_messages(batch_ui());
  if (auto refused = refuse_output(opt)) return *refused;
  prepare_heap_for_road();

  // What the program's start-up makes besides the application settings.
  Estimate_Settings_Scope estimate_settings;
  std::string data = opt.data_folder.empty() ? default_data_folder() : opt.data_folder;
  set_log_dir(win::utf8_to_utf16(data));  // as the program keeps LOG.LOG in its data folder
  return convert(opt, data);
}
