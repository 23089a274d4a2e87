#pragma once
// The choice controls: TComboBox, TListBox and TDateTimePicker (TTreeView has its own
// file, included here for the users of the choice controls).
//  - Items of a combo box or list box are live: a change shows at once. An item is a
//    Windows-1250 text with an object pointer (not owned).
//  - Owner drawing: with an owner-draw style the control's DrawItem paints every item
//    on its Canvas (brush and font already in the item's selected or normal colours);
//    the default DrawItem raises OnDrawItem, or writes the text when it is unassigned.
//    With a variable style MeasureItem gives each item's height (OnMeasureItem).
//  - A combo box's list is Qt's own pop-up: DroppedDown opens it, closing it (a choice,
//    Escape, a press outside) is CloseUp. While it is open the arrows, Page Up/Down,
//    Home and End move its current item, and the text follows as in the VCL.
//  - A virtual list box (lbVirtual, lbVirtualOwnerDraw) stores no items: Count is set,
//    and each text is asked for through Data (OnData) when it is shown.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_sets.h"
#include "platform/vcl/vcl_treeview.h"

class QComboBox;
class QListView;
class QDateEdit;

namespace vcl {

enum TOwnerDrawStates : int { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odComboBoxEdit };
using TOwnerDrawState = Set<TOwnerDrawStates, odSelected, odComboBoxEdit>;

using TDrawItemEvent = std::function<void(TWinControl* control, int index, const TRect& rect, TOwnerDrawState state)>;
using TMeasureItemEvent = std::function<void(TWinControl* control, int index, int& height)>;

// The items of a combo box or list box, kept by the control's widget.
class TItemList {
public:
  virtual ~TItemList() = default;
  virtual int Count() const = 0;
  virtual std::string Strings(int index) const = 0;
  virtual void SetString(int index, std::string_view text) = 0;
  virtual TObject* Objects(int index) const = 0;
  virtual void SetObject(int index, TObject* object) = 0;
  virtual void Insert(int index, std::string_view text, TObject* object = nullptr) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  int Add(std::string_view text, TObject* object = nullptr) {
    Insert(Count(), text, object);
    return Count() - 1;
  }
  int AddObject(std::string_view text, TObject* object) { return Add(text, object); }
  // Exact, case-insensitive as the VCL's lists compare; -1 when missing.
  int IndexOf(std::string_view text) const;
  // One item per line (CR LF, LF or CR); the joined lines with "\r\n".
  void SetText(std::string_view text);
  std::string Text() const;
};

// --- TComboBox -------------------------------------------------------------------------

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class Combo_Items;

class TComboBox : public TWinControl {
public:
  explicit TComboBox(TComponent* owner);
  ~TComboBox() override;

  TComboBoxStyle Style() const { return style_; }
  // csDropDownList and the owner-draw styles choose from the list only; csDropDown also
  // edits. With an owner-draw style the list's items are drawn by DrawItem.
  void SetStyle(TComboBoxStyle style);
  // Items drawn by DrawItem while the field stays editable (the combination that a
  // CBS_OWNERDRAW style with CBS_DROPDOWN gives).
  void SetOwnerDrawList(bool owner_draw, bool variable_height);
  bool owner_draws_list() const { return owner_draw_; }
  bool variable_item_height() const { return variable_height_; }

  TItemList* Items();
  int ItemIndex() const;
  // -1 clears the choice; the text follows the chosen item.
  void SetItemIndex(int index);
  std::string Text() const;
  void SetText(std::string_view text);
  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);  // from SelStart
  void SelectAll();

  bool DroppedDown() const;
  void SetDroppedDown(bool dropped);
  int DropDownCount() const { return drop_down_count_; }
  void SetDropDownCount(int count);
  // The open list's width: at least this, never narrower than the control (0: the control's).
  int DropDownWidth() const { return drop_down_width_; }
  void SetDropDownWidth(int width);
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int height);
  // The height of the selection field; the control is that plus its frame.
  void SetFieldHeight(int height);
  int MaxLength() const;
  void SetMaxLength(int length);
  bool AutoDropDown = false;
  TCanvas* Canvas() { return &canvas_; }

  TNotifyEvent OnChange;    // the text changed: typed, or another item chosen
  TNotifyEvent OnSelect;    // an item was chosen from the list
  TNotifyEvent OnDropDown;  // the list is about to open
  TNotifyEvent OnCloseUp;   // the list closed
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  QComboBox* qt_combo() const { return combo_; }
  // --- called by the widget and its item painter -------------------------------------
  void qt_paint_item(QPainter& painter, const QRect& rect, int index, TOwnerDrawState state);
  int qt_item_height(int index);
  void qt_dropping_down();
  void qt_closed_up();

protected:
  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();
  virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
  virtual void MeasureItem(int index, int& height);
  void apply_color() override;
  void apply_font() override;

private:
  void apply_style();
  QComboBox* combo_;  // not owned: the control's widget
  std::unique_ptr<Combo_Items> items_;
  TCanvas canvas_;
  TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
  bool owner_draw_ = false;
  bool variable_height_ = false;
  int drop_down_count_ = 8;
  int drop_down_width_ = 0;
  int item_height_ = 16;
  bool list_open_ = false;
  bool updating_text_ = false;
};

// --- TListBox --------------------------------------------------------------------------

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };

using TLBGetDataEvent = std::function<void(TWinControl* control, int index, std::string& data)>;

class List_Box_Model;

class TListBox : public TWinControl {
public:
  explicit TListBox(TComponent* owner);
  ~TListBox() override;

  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle style);
  bool is_virtual() const { return style_ == TListBoxStyle::lbVirtual || style_ == TListBoxStyle::lbVirtualOwnerDraw; }
  bool is_owner_draw() const { return style_ != TListBoxStyle::lbStandard && style_ != TListBoxStyle::lbVirtual; }

  // The stored items (empty in virtual mode).
  TItemList* Items();
  // Virtual mode: the kept count; otherwise the stored items'.
  int Count() const;
  // Virtual mode only: the number of items shown.
  void SetCount(int count);
  // The text of an item: the stored one, or Data's in virtual mode.
  std::string ItemText(int index);

  int ItemIndex() const;
  // -1 for none; the item is scrolled into view.
  void SetItemIndex(int index);
  int TopIndex() const;
  void SetTopIndex(int index);
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int height);
  // Newspaper columns: items flow top to bottom, then into the next column; 0 is one
  // column without wrapping.
  int Columns() const { return columns_; }
  void SetColumns(int columns);
  // The item at a point of the client area, -1 for none (and for a point outside it).
  int ItemAtPos(TPoint pos, bool existing = true) const;
  TRect ItemRect(int index) const;
  // Items in view, the last one partly visible counted.
  int VisibleItemCount() const;
  // Forgets the heights measured (after the items' texts change their size).
  void ItemsChanged();
  TCanvas* Canvas() { return &canvas_; }

  TLBGetDataEvent OnData;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  QListView* qt_list() const { return view_; }
  // --- called by the widget and its item painter -------------------------------------
  void qt_paint_item(QPainter& painter, const QRect& rect, int index, TOwnerDrawState state);
  int qt_item_height(int index);
  void qt_scrolled();

protected:
  virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
  virtual void MeasureItem(int index, int& height);
  // Virtual mode: the text of an item (OnData).
  virtual void Data(int index, std::string& data);
  // The first item in view changed (scrolling, keys, SetTopIndex).
  virtual void TopIndexChanged() {}
  void apply_color() override;
  void apply_font() override;

private:
  friend class List_Box_Model;
  QListView* view_;  // not owned: the control's widget
  std::unique_ptr<List_Box_Model> model_;
  std::unique_ptr<TItemList> items_;
  TCanvas canvas_;
  TListBoxStyle style_ = TListBoxStyle::lbStandard;
  int virtual_count_ = 0;
  int item_height_ = 16;
  int columns_ = 0;
};

// --- TDateTimePicker -------------------------------------------------------------------

// Days since 30 December 1899, the fraction the time of day.
using TDateTime = double;
// The one date format of the program's texts.
inline constexpr const char* kv_date_format = "dd.MM.yyyy";

class TDateTimePicker : public TWinControl {
public:
  explicit TDateTimePicker(TComponent* owner);
  TDateTime Date() const;
  void SetDate(TDateTime date);
  // The date as "dd.MM.yyyy"; a text that is no such date sets today.
  std::string Text() const;
  void SetText(std::string_view text);
  TNotifyEvent OnChange;
  QDateEdit* qt_date() const { return edit_; }

protected:
  void apply_color() override;

private:
  QDateEdit* edit_;  // not owned: the control's widget
};

// A history combo's text moves to the top of its list: nothing when it is the first
// entry already; otherwise an entry with exactly that text is removed and, unless the
// text is empty, the text goes in first. The combo keeps showing the text.
void move_text_to_top(TComboBox& combo);

// The date of a "dd.MM.yyyy" text; today for any other text.
TDateTime date_from_text(std::string_view text);
std::string date_to_text(TDateTime date);

}  // namespace vcl
