#pragma once
// KV_config: the base of every settings object. Its published properties are its
// settings; with a file name they are read from that XML file after construction and
// written back before destruction (KV_config_ptr does both), the file being replaced
// whole or not at all.
//
// A settings file that does not parse is not lost and does not stop the program: it is
// kept beside under another name ("Vessaro.cfg.bad", ".bad2", ...), the user is told
// through the message interface, and the object keeps its construction values. A file
// that could not be read at all (or not be kept aside) stays as it is: the object then
// refuses to save over it and says so.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "kv/kvtxlib/kv_config_props.h"
#include "platform/kv_status.h"

class Xml_Tree_Node;

class KV_config : public Kv_Persistent {
public:
  // An empty file name: an object that is neither read nor written.
  explicit KV_config(std::u16string file_name = {});
  ~KV_config() override = default;
  KV_config(const KV_config&) = delete;
  KV_config& operator=(const KV_config&) = delete;

  const std::u16string& file_name() const { return file_name_; }
  void set_file_name(std::u16string file_name) { file_name_ = std::move(file_name); }
  // The component name written as the Object's Name attribute; settings objects have none.
  const std::string& component_name() const { return component_name_; }
  void set_component_name(std::string name) { component_name_ = std::move(name); }

  // A non-empty name replaces the file name. A missing file is no error (the values stay).
  // Fails with format_error for a file that does not parse, after keeping it aside and
  // telling the user; with io_error when it cannot be read. Skipped properties are not a
  // failure: skipped_on_load() counts them.
  [[nodiscard]] Kv_Status load(std::u16string_view name = {});
  // A non-empty name replaces the file name; nothing to do without one. Writes the file
  // through a temporary file beside it; last_save_ok() tells the outcome afterwards.
  // Refused (io_error, with the reason) for the file the last load could not read.
  [[nodiscard]] Kv_Status save(std::u16string_view name = {});

  // XML to properties, from the Object element; returns the number of skipped properties.
  virtual int read_xml(const Xml_Tree_Node& root);
  // Properties to the open XML document, the Object element at level.
  virtual void write_xml(int level);

  bool last_save_ok() const { return last_save_ok_; }
  // Why the last save failed (ok after a good one, or before any).
  const Kv_Status& last_save_status() const { return save_status_; }
  int skipped_on_load() const { return skipped_on_load_; }
  // Where a malformed file was kept ("" when none was).
  const std::u16string& kept_bad_file() const { return kept_bad_file_; }
  const Kv_Status& load_status() const { return load_status_; }

private:
  Kv_Status keep_bad_file(const std::string& posix_path, const std::string& reason);
  Kv_Status write_file();

  std::u16string file_name_;        // full path; empty: no file
  std::string component_name_;
  bool last_save_ok_ = true;
  int skipped_on_load_ = 0;
  std::u16string kept_bad_file_;
  std::u16string unread_file_;  // a file that exists but was not loaded (nor kept aside): never saved over
  Kv_Status load_status_;
  Kv_Status save_status_;
};

// Owns a settings object and saves it before deleting it, as the object's destruction
// does (a destructor can no longer see the properties of the derived class).
struct KV_config_saver {
  void operator()(KV_config* config) const;
};
template <class T>
using KV_config_ptr = std::unique_ptr<T, KV_config_saver>;

// Constructs a settings object and loads it (its file, when it has one).
template <class T, class... Args>
KV_config_ptr<T> make_kv_config(Args&&... args) {
  KV_config_ptr<T> config(new T(std::forward<Args>(args)...));
  (void)config->load();  // the outcome stays in load_status(); the user was told of a bad file
  return config;
}
