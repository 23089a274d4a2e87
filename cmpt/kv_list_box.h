#pragma once
// KV_list_box: a list box in the library's colours (normal and focused pairs) that
// moves on to the next control with Enter. In virtual mode it stores no items: it shows
// Count items and asks OnGetData for the text (and colour) of each column of an item
// when it is drawn; OnTopIndexChanged tells when the first item in view changed. Each
// list keeps its own last first item, so two lists never confuse each other's scrolling.
// The column widths serve the owner's drawing (the combo edit lays columns out by them).
#include <string>
#include <vector>

#include "cmpt/kv_choice_colors.h"
#include "platform/vcl/vcl_lists.h"

using TKVGetDataEvent =
    std::function<void(vcl::TObject* sender, int index, int col, std::string& data, vcl::TColor* color)>;
using TKVTopIndexChangedEvent = std::function<void(vcl::TObject* sender, int old_index, int new_index)>;

class KV_list_box : public vcl::TListBox {
public:
  explicit KV_list_box(vcl::TComponent* owner);

  bool Virtual() const { return virtual_; }
  void set_virtual(bool on);
  // Stored items drawn by their owner (OnDrawItem), each as high as OnMeasureItem says.
  void set_owner_draw(bool on);
  int get_count() const { return Count(); }
  void set_count(int count);
  int col_count() const { return int(col_widths_.size()); }
  // New columns are 50 pixels wide.
  void set_col_count(int count);
  // A column outside 0..col_count() - 1 reads as 0 and takes no width.
  int get_col_widths(int col) const;
  void set_col_widths(int col, int width);
  // The text of a column of an item: OnGetData's in virtual mode, else the stored
  // item's. color may be null (the handler then sets none). The text stays valid until
  // the next call on this list.
  const std::string& GetString(int index, int col, vcl::TColor* color);
  // Empties the stored items; nothing in virtual mode.
  void ResetContent();
  void set_color(int index, vcl::TColor color);
  void Update() override;
  // Compares the first item in view with the one seen last and tells OnTopIndexChanged.
  void check_top_index();

  KV_choice_colors colors;
  TKVGetDataEvent OnGetData;
  TKVTopIndexChangedEvent OnTopIndexChanged;

  void KeyPress(char& key) override;

protected:
  void DoEnter() override;
  void DoExit() override;
  void Data(int index, std::string& data) override;
  void TopIndexChanged() override;

private:
  void apply_style();
  bool virtual_ = false;
  bool owner_draw_ = false;
  std::vector<int> col_widths_{50};
  std::string scratch_;          // the text GetString answered last
  int last_top_index_ = 0;       // the first item in view when it was last looked at
  bool telling_top_index_ = false;
};
