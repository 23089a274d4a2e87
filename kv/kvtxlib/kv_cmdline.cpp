/*
 * Splits the command line into tokens and keeps them, with a matching argv, for the life of the
 * process. The first call that needs them reads the system's line; kv_set_command_line replaces it
 * and leaves pointers from earlier kv_argv calls stale.
 */
#include "kv/kvtxlib/kv_cmdline.h"

#include <memory>

#include "platform/win/codepage.h"
#include "platform/win/file_system.h"
#include "platform/win/path.h"

std::vector<std::u16string> split_command_line(std::u16string_view line) {
  std::vector<std::u16string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == u' ') {
      ++i;
      continue;
    }
    // Quotes count only where a token starts: "a b"c gives a b and c, while a"b c" gives a"b and
    // c". An empty pair gives an empty token, and a missing closing quote takes the rest of the
    // line.
    if (line[i] == u'"') {
      const size_t close = line.find(u'"', i + 1);
      const size_t end = close == std::u16string_view::npos ? line.size() : close;
      tokens.emplace_back(line.substr(i + 1, end - i - 1));
      i = close == std::u16string_view::npos ? line.size() : close + 1;
      continue;
    }
    const size_t blank = line.find(u' ', i);
    const size_t end = blank == std::u16string_view::npos ? line.size() : blank;
    tokens.emplace_back(line.substr(i, end - i));
    i = end;
  }
  return tokens;
}

namespace {

// argc/argv of the library: the tokens are owned here, argv points into them.
struct Process_Args {
  std::vector<std::u16string> tokens;
  std::vector<char16_t*> argv;  // tokens' characters, then NULL; empty for no tokens

  void set(std::u16string_view line) {
    tokens = split_command_line(line);
    argv.clear();
    if (tokens.empty()) return;
    // Pointers are taken only once tokens is complete, since a growing vector would move the
    // strings and short texts with them.
    for (std::u16string& t : tokens) argv.push_back(t.data());
    argv.push_back(nullptr);
  }
};

Process_Args& process_args() {
  static Process_Args args = [] {
    Process_Args a;
    a.set(win::command_line());
    return a;
  }();
  return args;
}

}  // namespace

int kv_argc() { return static_cast<int>(process_args().tokens.size()); }

char16_t** kv_argv() {
  Process_Args& args = process_args();
  return args.argv.empty() ? nullptr : args.argv.data();
}

void kv_set_command_line(std::u16string_view line) { process_args().set(line); }

std::u16string program_folder_path(std::u16string_view file) {
  std::u16string folder;
  // kv_argv is null without tokens, hence the count first.
  if (kv_argc() > 0) folder = win::folder_of(std::u16string_view(kv_argv()[0]));
  // Started through $PATH, argv[0] is a bare name: the program file tells the folder.
  if (folder.empty()) folder = win::folder_of(win::wide_path(win::module_path()));
  return folder + win::name_of(file);
}
