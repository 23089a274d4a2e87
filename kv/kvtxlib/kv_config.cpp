/*
 * Loads and saves a settings object through its XML file, and decides what happens to a file it
 * cannot use. load() parses the file into a tree and hands the Object element to read_xml(), which
 * sets the published properties; save() goes through write_file() to write_xml(), which puts them
 * back. The two directions share unread_file_: load() sets it when the user's data was neither
 * read nor kept aside, and write_file() then refuses to write that file.
 */
#include "kv/kvtxlib/kv_config.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "kv/kvtxlib/kv_config_xml.h"
#include "kv/kvtxlib/kv_locale.h"
#include "kv/kvtxlib/kv_log.h"
#include "kv/kvtxlib/kv_messages.h"
#include "kv/kvtxlib/kv_ui.h"
#include "kv/kvtxlib/xml_reader.h"
#include "kv/kvtxlib/xml_tree.h"
#include "kv/kvtxlib/xml_writer.h"
#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"


KV_config::KV_config(std::u16string file_name) : file_name_(std::move(file_name)) {}

// An Object without a Name attribute leaves component_name_ as it was.
int KV_config::read_xml(const Xml_Tree_Node& root) {
  if (const char* name = root.attr(KV_CFG_Name)) component_name_ = name;
  return kv_read_object_xml(*this, root);
}

void KV_config::write_xml(int level) { kv_write_object_xml(*this, component_name_, level); }

// Returns success with the values unchanged when there is no file name or no file. Whatever an
// earlier load recorded is cleared first, including the ban on saving held in unread_file_, so the
// state describes this load alone.
Kv_Status KV_config::load(std::u16string_view name) {
  if (!name.empty()) file_name_ = std::u16string(name);
  skipped_on_load_ = 0;
  kept_bad_file_.clear();
  unread_file_.clear();
  load_status_ = Kv_Status::success();
  if (file_name_.empty()) return load_status_;

  const std::string path = win::posix_path(file_name_);
  std::error_code ec;
  // First start: the defaults stay. A file that cannot even be looked at is tried, and
  // then counts as one that could not be read.
  if (!std::filesystem::exists(path, ec) && !ec) return load_status_;

  Xml_Tree tree(kv_config_xml_names, KV_CFG_name_count);
  std::string fault;
  try {
    // A false result means the file could not be read; bad content arrives as Xml_Exception and
    // takes the keep-aside path below.
    if (!xml_read_file(&tree, std::u16string_view(file_name_))) {
      const std::string shown = win::utf16_to_cp1250(file_name_);
      log_printf("Settings file %s cannot be read\n", shown.c_str());
      const Kv_Format_Arg args[] = {shown};
      (void)warning_args(msg_cannot_read_file, args);
      load_status_ = Kv_Status::failure(Kv_Status_Kind::io_error, format_message_args(msg_cannot_read_file, args));
      unread_file_ = file_name_;  // the user's file, whatever it holds: never replaced by our defaults
      return load_status_;
    }
  } catch (const Xml_Exception& e) {
    // Where, not what: the parser's text quotes the file's own bytes, which may be anything.
    log_printf("Settings file parser: %s\n", e.message().c_str());
    // The parser's line is taken as counted from 0, so a line() of 0 is shown as 1. The column is
    // shown as given, but not below 1.
    fault = win::utf8_to_cp1250("błąd w wierszu ") + std::to_string(e.line() + 1) +
            win::utf8_to_cp1250(", kolumnie ") + std::to_string(std::max(1, e.column()));
  }
  const Xml_Tree_Node* root = tree.root();
  // A file that parses but has no root, or a root other than Object, is treated like a malformed
  // one. After a parse fault the tree is not examined, so the parser's position stays as the
  // reason.
  if (fault.empty() && (!root || root->tag() != KV_CFG_Object))
    fault = win::utf8_to_cp1250("to nie są ustawienia programu");
  if (!fault.empty()) {
    while (!fault.empty() && fault.back() == '\n') fault.pop_back();
    load_status_ = keep_bad_file(path, fault);
    if (kept_bad_file_.empty()) unread_file_ = file_name_;  // no copy of it exists: it must stay
    return load_status_;
  }
  // root cannot be null here: a null root has set fault and returned above.
  skipped_on_load_ = read_xml(*root);
  if (skipped_on_load_ > 0)
    log_printf("Settings file %s: %d properties skipped\n", win::utf16_to_cp1250(file_name_).c_str(), skipped_on_load_);
  return load_status_;
}

// An empty result from keep_aside() leaves kept_bad_file_ empty, which load() takes as the signal
// to set unread_file_. The returned status carries the same text as the dialog.
Kv_Status KV_config::keep_bad_file(const std::string& path, const std::string& reason) {
  const std::string kept = win::keep_aside(path);
  const bool moved = !kept.empty();
  if (moved) kept_bad_file_ = win::wide_path(kept);

  const std::string shown = win::utf16_to_cp1250(file_name_);
  std::string text = win::utf8_to_cp1250("Plik ustawień \"") + shown +
                     win::utf8_to_cp1250("\" jest uszkodzony i nie został wczytany:\n") + reason + "\n";
  if (moved)
    text += win::utf8_to_cp1250("Zachowano go jako \"") + win::product_path(kept) + "\".\n";
  else
    text += win::utf8_to_cp1250("Nie udało się go zachować pod inną nazwą, więc program go nie nadpisze.\n");
  text += win::utf8_to_cp1250("Program użyje ustawień domyślnych.");
  log_printf("Settings file %s is malformed (%s); %s\n", shown.c_str(), reason.c_str(),
             moved ? win::product_path(kept).c_str() : "not kept");

  Kv_Message_Request request;
  request.text = text;
  request.title = loc_text_by_index(loc_warning_warning);
  request.flags = kv_mb_ok | kv_mb_icon_exclamation;
  request.captions = loc_text_by_index(loc_warning_ok);
  (void)kv_ui().show_message_dialog(request, nullptr);
  return Kv_Status::failure(Kv_Status_Kind::format_error, text);
}

// Without a file name it returns before touching save_status_ and last_save_ok_, so those keep the
// outcome of the previous real save.
Kv_Status KV_config::save(std::u16string_view name) {
  if (!name.empty()) file_name_ = std::u16string(name);
  if (file_name_.empty()) return Kv_Status::success();
  save_status_ = write_file();
  last_save_ok_ = save_status_.ok();
  return save_status_;
}

Kv_Status KV_config::write_file() {
  // The names are compared, so the refusal holds only for the file that was not loaded; saving
  // under another name goes ahead.
  if (!unread_file_.empty() && unread_file_ == file_name_) {
    // What the user had there was never read: the values here are defaults, not theirs.
    const std::string shown = win::utf16_to_cp1250(file_name_);
    log_printf("Settings file %s was not read, so it is not written\n", shown.c_str());
    return Kv_Status::failure(Kv_Status_Kind::io_error,
                              win::utf8_to_cp1250("Plik ustawień \"") + shown +
                                  win::utf8_to_cp1250("\" nie został wczytany, więc nie został też zapisany: "
                                                      "zostaje taki, jaki był, a zmiany ustawień z tej sesji "
                                                      "przepadają."));
  }
  xml_set_encoding(Xml_Encoding::none);
  // The program's own file: a link planted in its place is refused, not written through.
  if (auto st = xml_open_output(std::u16string_view(file_name_), nullptr, 0, nullptr, win::Link_Policy::refuse); !st)
    return st;
  xml_write_raw("\n");  // the empty line after the declaration
  write_xml(0);
  // write_xml() returns nothing, so a failure while writing can reach the caller only through the
  // status of the close.
  return xml_close_output();
}

void KV_config_saver::operator()(KV_config* config) const {
  if (!config) return;
  (void)config->save();  // last_save_ok() was the owner's to check before letting go
  // A failed save does not stop the deletion; the unsaved changes go with the object.
  delete config;
}
