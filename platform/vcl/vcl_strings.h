#pragma once
// TStringList: an ordered list of Windows-1250 strings, each with an optional object
// pointer (not owned unless OwnsObjects).
#include <string>
#include <string_view>
#include <vector>

#include "kv/kvtxlib/kv_status.h"
#include "platform/vcl/vcl_classes.h"

namespace vcl {

class TStringList : public TPersistent {
public:
  TStringList() = default;
  ~TStringList() override;

  int Count() const { return int(items_.size()); }
  const std::string& Strings(int index) const { return items_.at(size_t(index)).text; }
  void SetString(int index, std::string_view text) { items_.at(size_t(index)).text = text; }
  TObject* Objects(int index) const { return items_.at(size_t(index)).object; }
  void SetObject(int index, TObject* object) { items_.at(size_t(index)).object = object; }

  int Add(std::string_view text, TObject* object = nullptr);
  void Insert(int index, std::string_view text, TObject* object = nullptr);
  void Delete(int index);
  void Clear();
  // Exact (case-sensitive unless CaseSensitive is false) match; -1 when missing.
  int IndexOf(std::string_view text) const;
  void Sort();

  // Lines joined with "\r\n"; setting splits at CR LF, LF or CR.
  std::string Text() const;
  void SetText(std::string_view text);
  // name=value lines.
  std::string Values(std::string_view name) const;
  void SetValue(std::string_view name, std::string_view value);

  [[nodiscard]] Kv_Status LoadFromFile(std::string_view cp1250_path);
  [[nodiscard]] Kv_Status SaveToFile(std::string_view cp1250_path) const;

  bool CaseSensitive = false;
  bool OwnsObjects = false;

private:
  struct Item {
    std::string text;
    TObject* object = nullptr;  // owned only when OwnsObjects
  };
  std::vector<Item> items_;
};

}  // namespace vcl
