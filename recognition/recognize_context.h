#pragma once
// What one recognition pass reads besides the table: the current template, its option
// bytes and sub-group flags, the step-2 column roles, and the template list whose
// current entry the layout routes update. The application settings hand it over; the
// tests build one directly.
#include <functional>
#include <string>
#include <string_view>

#include "recognition/templates.h"
#include "recognition/view_table.h"

struct Recognition_Context {
  int template_index = 0;            // index of the current template in the list
  Template_Options options{};        // its option bytes, as the options panel left them
  SzablonSubGroups sub;              // its sub-group flags
  Col_Roles* role_table = nullptr;   // the step-2 column roles; not owned, may be null
  Template_List* templates = nullptr;  // not owned, may be null
  // Called between the passes of the recognition, for a caller that repaints its progress
  // meanwhile; may be empty.
  std::function<void()> between_passes;
  // Called every ROWS_PER_CALL rows inside a pass over the source rows, so that a caller
  // that repaints on a clock is not held up by a large table; may be empty.
  std::function<void()> within_pass;
  static constexpr int ROWS_PER_CALL = 256;

  bool opt(Template_Option o) const { return options[static_cast<size_t>(o)] != 0; }
  // The template at an index of the list (NULL without a list or out of range).
  PdfTemplate* template_at(int i) const { return templates ? templates->at(i) : nullptr; }
};

// The step-2 column roles by column type, -1 = no choice (written by the step-2 page and
// by the templates, read at the start of every pass).
Col_Roles& column_role_table();

// Character classes of the recognition (texts are Windows-1250 bytes).
inline bool is_digit_char(char c) { return c >= '0' && c <= '9'; }
inline bool is_blank_char(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// An ASCII letter or any byte from 0x80 up but the no-break space and the middle dot.
inline bool is_letter_char(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return is_ascii_letter(c) || (u >= 0x80 && u != 0xA0 && u != 0xB7);
}

// The cells of a view row at the view's role columns.
class Role_Cells {
public:
  Role_Cells(View_Row& row, const View_Table& view) : row_(row), view_(view) {}

  int col(Role_Index r) const { return view_.role(r); }
  // The row has every one of the role columns.
  bool has(std::initializer_list<Role_Index> roles) const {
    // Unsigned, a role without a column (-1) lies beyond the slots too.
    const unsigned width = static_cast<unsigned>(row_.cell_count());
    for (Role_Index r : roles)
      if (static_cast<unsigned>(col(r)) >= width) return false;
    return true;
  }
  // The cell (NULL when the row has none there).
  View_Cell* get(Role_Index r) const { return row_.cell(col(r)); }
  // The cell, made when the slot is empty (NULL when the row lacks the column).
  View_Cell* make(Role_Index r) const {
    return row_.has_cols({col(r)}) ? row_.cell_create(col(r)) : nullptr;
  }
  // The cell's fragments joined by 0xA0 (rebuilt); "" without the cell. The cell's own
  // text: it holds until the cell is rebuilt or edited.
  const std::string& text(Role_Index r) const;
  // The cell is missing or every fragment is empty (a role without a column is a
  // missing cell).
  bool empty(Role_Index r) const { return col(r) < 0 || row_.col_empty(col(r)); }
  bool equals(Role_Index r, std::string_view s) const {
    const View_Cell* c = get(r);
    return c && c->equals(s);
  }
  bool contains(Role_Index r, std::string_view s) const {
    const View_Cell* c = get(r);
    return c && c->contains(s);
  }
  int span(Role_Index r) const {
    const View_Cell* c = get(r);
    return c ? c->span : 0;
  }
  // Writes a kind code (or any text) into the cell with the edit semantics of the view.
  void replace(Role_Index r, std::string_view s) const;

  View_Row& row() const { return row_; }
  const View_Table& view() const { return view_; }

private:
  View_Row& row_;
  const View_Table& view_;
};

// The data cell owning the first fragment the view cell shows (NULL when none).
Data_Cell* first_owner(const View_Cell* c);
// The cell shows exactly one new empty fragment, owned by the data cell that owned its
// first fragment (or by fallback when it showed none).
void show_only_empty(View_Cell* c, Data_Cell* fallback = nullptr);
