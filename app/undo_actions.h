#pragma once
// The undo actions of the step-2 table. A command builds its action from the state
// before the change, makes the change and pushes the action into the history.
//
// Rows are kept as their 0-based place among the view's rows (View_Table::row_index of
// the row object, never a grid row: a filter hides rows from the grid). A change that
// runs the recognition again keeps a copy of the whole table and puts it back on undo,
// since the recognition rebuilds the rows and changes the source in place.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/undo_item.h"
#include "app/undo_table_image.h"
#include "recognition/step2_columns.h"
#include "recognition/templates.h"

class Step2_Undo_Target;
class View_Row;
namespace vcl {
class TCheckBox;
}

// An action on the step-2 page: the base holds the page it changes.
class Page_Undo_Item : public UndoItem {
protected:
  explicit Page_Undo_Item(Step2_Undo_Target& page) : page_(page) {}
  Step2_Undo_Target& page_;  // not owned
};

// The page's state before a change that refills the grid: the table and the columns.
class Page_Image {
public:
  explicit Page_Image(Step2_Undo_Target& page);
  // Puts both back and shows them (no recognition runs).
  void restore(Step2_Undo_Target& page) const;

private:
  std::unique_ptr<Table_Image> table_;  // none without a view
  Step2_Columns::State columns_;
};

// One cell's edit: the row's place, the cell's display position, both texts.
class UndoText : public Page_Undo_Item {
public:
  // Built before the change, from the row the cell lies in.
  UndoText(Step2_Undo_Target& page, const View_Row& row, int position, std::string new_text);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;

  int row_index() const { return row_; }
  int position() const { return position_; }

protected:
  UndoText(Step2_Undo_Target& page, const View_Row& row, int position, std::string new_text,
           std::string_view caption_start);

private:
  // Where a fragment of the cell lay before the edit: its owner, the cell of the row's
  // data row `data_row` (in merge order) at data column `column`, at index `index` of
  // the owner's list; with its bytes and origin column.
  struct Fragment_Place {
    int data_row = 0;
    int column = 0;
    int index = 0;
    std::string text;
    std::int32_t origin_col = -1;
  };
  void write(const std::string& text, bool redraw);
  // The fragments as they were before the edit, exactly; false (nothing changed) where
  // the cell is not as the edit left it.
  bool lay_back_fragments();
  int row_;
  int position_;
  std::string old_text_;
  std::string new_text_;
  std::vector<Fragment_Place> before_;  // empty when some fragment's owner lay outside the row
};

class UndoReplace : public UndoText {
public:
  UndoReplace(Step2_Undo_Target& page, const View_Row& row, int position, std::string new_text);
};

// Edits of many cells taken back and made again in one step, with one repaint.
class UndoMultiText : public Page_Undo_Item {
public:
  UndoMultiText(Step2_Undo_Target& page, std::string text);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;
  // A part for the cell, built before its change.
  void add_part(const View_Row& row, int position, std::string new_text);
  // Any other part (a column inserted before its cells are written), in its place
  // among the cells' parts.
  void add_part(std::unique_ptr<UndoItem> part) { parts_.push_back(std::move(part)); }
  int part_count() const { return static_cast<int>(parts_.size()); }

protected:
  UndoMultiText(Step2_Undo_Target& page, std::string text, std::string caption);
  void undo_parts();
  void redo_parts();

private:
  std::vector<std::unique_ptr<UndoItem>> parts_;
  std::string text_;
};

class UndoReplaceAll : public UndoMultiText {
public:
  UndoReplaceAll(Step2_Undo_Target& page, std::string text);
};

class UndoExtractText : public UndoMultiText {
public:
  UndoExtractText(Step2_Undo_Target& page, std::string text);
};

class Pdf_Undo_Move_Cells : public UndoMultiText {
public:
  explicit Pdf_Undo_Move_Cells(Step2_Undo_Target& page);
};

// Emptying a column: its cells as parts, then the column is no longer shown and the
// grid refilled.
class Pdf_Undo_Delete_Col : public UndoMultiText {
public:
  // Built before the change.
  Pdf_Undo_Delete_Col(Step2_Undo_Target& page, int grid_column);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;

private:
  int column_;
  Page_Image before_;
};

class UndoChangeTemplate : public Page_Undo_Item {
public:
  // Built before the change, with the template the user picked.
  UndoChangeTemplate(Step2_Undo_Target& page, int new_index, std::string_view new_name);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;

private:
  int old_index_;
  int new_index_;
  Template_Options options_before_;
  Page_Image before_;
};

// An option box of the template panel, built after the click changed it (the box shows
// the new state) and before the refill.
class UndoChangeOption : public Page_Undo_Item {
public:
  UndoChangeOption(Step2_Undo_Target& page, vcl::TCheckBox& box);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;

private:
  void flip();
  vcl::TCheckBox& box_;      // not owned: the page's
  Page_Image before_;
};

// "Ukryj odznaczone kolumny", built after the click changed the box.
class UndoHideCol : public Page_Undo_Item {
public:
  UndoHideCol(Step2_Undo_Target& page, vcl::TCheckBox& box);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;

private:
  vcl::TCheckBox& box_;      // not owned: the page's
  Step2_Columns::State before_;
};

// One of the six filter boxes, built after the click changed it.
class Pdf_Undo_Filter : public Page_Undo_Item {
public:
  Pdf_Undo_Filter(Step2_Undo_Target& page, vcl::TCheckBox& box);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;

private:
  void flip();
  vcl::TCheckBox& box_;      // not owned: the page's
  std::vector<int> checked_rows_;  // the row check marks the filter clears
};

class UndoSwapCols : public Page_Undo_Item {
public:
  UndoSwapCols(Step2_Undo_Target& page, int grid_column_a, int grid_column_b);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;

private:
  int a_;
  int b_;
};

// A deleted row: its place and the text at every display position.
class UndoDeleteRow : public Page_Undo_Item {
public:
  // Built before the row is deleted.
  UndoDeleteRow(Step2_Undo_Target& page, const View_Row& row);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;

private:
  int row_;
  std::vector<std::string> texts_;  // by display position
  std::uint8_t checked_ = 0;        // the row's check mark, which its deletion takes
};

class UndoMultiDeleteRow : public Page_Undo_Item {
public:
  explicit UndoMultiDeleteRow(Step2_Undo_Target& page);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;
  // Deletes the rows (collected before, in any order the command found them), each
  // kept as a part with its place at its own deletion, so that undoing the parts last
  // first puts every row back where it stood. Rows not in the view are skipped.
  void delete_rows(const std::vector<View_Row*>& rows);
  int part_count() const { return static_cast<int>(parts_.size()); }

private:
  std::vector<std::unique_ptr<UndoDeleteRow>> parts_;
};

class Pdf_Undo_Insert_Row : public Page_Undo_Item {
public:
  // The new row's place, taken after it was inserted.
  Pdf_Undo_Insert_Row(Step2_Undo_Target& page, const View_Row& inserted);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;

private:
  int row_;
};

class UndoInsertCol : public Page_Undo_Item {
public:
  UndoInsertCol(Step2_Undo_Target& page, int position);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;

private:
  int position_;
};

// "Rozpoznaj typ wiersza": a refill without full; built before it.
class Pdf_Undo_Row_Type : public Page_Undo_Item {
public:
  explicit Pdf_Undo_Row_Type(Step2_Undo_Target& page);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;

private:
  Page_Image before_;
};

// "Rozpoznaj typ kolumny"; built before it.
class Pdf_Undo_Col_Type : public Page_Undo_Item {
public:
  explicit Pdf_Undo_Col_Type(Step2_Undo_Target& page);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;

private:
  Page_Image before_;
};

// One column's type chosen over header row 1; built before it.
class Pdf_Undo_Set_Col_Type : public Page_Undo_Item {
public:
  Pdf_Undo_Set_Col_Type(Step2_Undo_Target& page, int grid_column, int type);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;

private:
  int column_;
  int type_;
  Step2_Columns::State before_;
};

class Pdf_Undo_Check_Col : public Page_Undo_Item {
public:
  Pdf_Undo_Check_Col(Step2_Undo_Target& page, int grid_column);
  void Undo(bool redraw) override;
  void Redo(bool redraw) override;

private:
  int column_;
};
