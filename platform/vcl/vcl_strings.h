#pragma once
// TStringList: TStrings in a vector of its own, each line with an optional object
// pointer (not owned unless OwnsObjects).
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/vcl_classes.h"

namespace vcl {

class TStringList : public TStrings {
public:
  TStringList() = default;
  ~TStringList() override;

  int Count() const override { return int(items_.size()); }
  std::string Strings(int index) const override;
  void SetString(int index, std::string_view text) override;
  TObject* Objects(int index) const override;
  void SetObject(int index, TObject* object) override;
  void Insert(int index, std::string_view text, TObject* object = nullptr) override;
  void Delete(int index) override;
  void Clear() override;
  void Sort();

  bool OwnsObjects = false;

private:
  bool valid(int index) const { return index >= 0 && index < Count(); }
  struct Item {
    std::string text;
    TObject* object = nullptr;  // owned only when OwnsObjects
  };
  std::vector<Item> items_;
};

}  // namespace vcl
