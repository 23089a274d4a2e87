#pragma once
// The desktop's dialogs answered by a test while it lives: the file dialog takes the
// answers in turn (none left: cancelled), the check box under it its own answers in turn
// (none left: box_default, else as it was shown), and the desktop opening a file records
// the path. The seams that stood before come back when it ends.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/vcl_dialogs.h"

struct Desktop_Seams {
  struct Shown_Dialog {
    vcl::File_Dialog_Kind kind;
    std::string file_name, filter, initial_dir;
    int filter_index;
  };
  std::vector<std::optional<std::string>> answers;  // the file dialogs', in order
  std::vector<bool> box_answers;                    // the box's, in order
  std::optional<bool> box_default;                  // once box_answers ran out
  std::vector<Shown_Dialog> shown;
  std::vector<bool> box_shown;
  std::vector<std::string> opened;

  Desktop_Seams() {
    using namespace vcl;
    previous_dialog_ = set_file_dialog_hook([this](File_Dialog_Kind kind, const TOpenDialog* d) {
      shown.push_back({kind, d ? d->FileName : "", d ? d->Filter : "", d ? d->InitialDir : "", d ? d->FilterIndex : 0});
      return take(answers, std::optional<std::string>());
    });
    previous_box_ = set_check_box_hook([this](const TOpenDialog*, bool box) {
      box_shown.push_back(box);
      return take(box_answers, box_default.value_or(box));
    });
    previous_shell_ = set_shell_open_hook([this](const std::string& path) {
      opened.push_back(path);
      return true;
    });
  }
  ~Desktop_Seams() {
    vcl::set_file_dialog_hook(std::move(previous_dialog_));
    vcl::set_check_box_hook(std::move(previous_box_));
    vcl::set_shell_open_hook(std::move(previous_shell_));
  }
  Desktop_Seams(const Desktop_Seams&) = delete;
  Desktop_Seams& operator=(const Desktop_Seams&) = delete;

private:
  template <class T> static T take(std::vector<T>& queue, T otherwise) {
    if (queue.empty()) return otherwise;
    T first = std::move(queue.front());
    queue.erase(queue.begin());
    return first;
  }
  vcl::File_Dialog_Hook previous_dialog_;
  vcl::Check_Box_Hook previous_box_;
  vcl::Shell_Open_Hook previous_shell_;
};
