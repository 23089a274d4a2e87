/*
 * Decides which grid column carries which column type, how wide it is and whether it shows, and
 * keeps the role table read by the recognition in step. A full fill runs in a fixed order:
 * recognition pass, fresh columns, types from the template's map, ordering by type, layout. A
 * partial fill keeps the types and only adjusts the column count and the layout. set_column_type
 * and swap_columns end by rebuilding the roles, because the recognition reads roles_ and not
 * columns_.
 */
#include "recognition/step2_columns.h"

#include <algorithm>

#include "recognition/recognize.h"

namespace {

constexpr int ROW_NUMBER_WIDTH = 30;  // grid column 0
constexpr int INFO_WIDTH = 60;        // grid column 1
// A column that loses "Opis" to another one.
constexpr int FORMER_DESCRIPTION_WIDTH = 60;
constexpr int DESCRIPTION_WIDTH = 50;
constexpr int STRETCH_MIN_WIDTH = 200;

}  // namespace

// Indexed by column type. layout_columns gives the "Opis" column DESCRIPTION_WIDTH instead of its
// entry here.
const std::array<int, COL_TYPE_COUNT> step2_default_column_widths = {
    46, 85, 101, 81, 91, 200, 49, 60, 57, 60, 105, 103, 103, 103, 200, 60, 60, 52,
};

Step2_Columns::Step2_Columns(Col_Roles& role_table) : roles_(role_table) {}

const Step2_Columns::Column& Step2_Columns::column(int c) const {
  static const Column outside;
  return inside(c) ? columns_[static_cast<size_t>(c)] : outside;
}

void Step2_Columns::set_column_checked(int c, bool checked) {
  if (inside(c)) columns_[static_cast<size_t>(c)].checked = checked;
}

void Step2_Columns::set_column_hidden(int c, bool hidden) {
  if (inside(c)) columns_[static_cast<size_t>(c)].hidden = hidden;
}

void Step2_Columns::restore(const State& s) {
  columns_ = s.columns;
  stretch_column_ = s.stretch_column;
  stretch_min_width_ = s.stretch_min_width;
  cols_hidden = s.cols_hidden;
  // Roles are derived, not saved: they go through the view's column order as it stands at this
  // call.
  rebuild_roles();
}

void Step2_Columns::resize(int grid_columns) {
  if (grid_columns != count()) columns_.resize(static_cast<size_t>(grid_columns));
}

void Step2_Columns::fill(View_Table& view, Data_Table& source, bool full, const Recognition_Context& ctx) {
  view_ = &view;
  Recognition_Context pass = ctx;
  // Only the copy is redirected to this object's roles; the caller's context keeps its own table.
  pass.role_table = &roles_;
  RecognizeRows(&view, &source, full, pass);

  // The floor of 3 covers the two page columns and one data column, so columns_[0] and columns_[1]
  // exist even for an empty view. A view of 5 columns gives 7.
  const int grid_columns = std::max(view.col_count() + STEP2_FIRST_DATA_COLUMN, 3);
  if (full) {
    columns_.assign(static_cast<size_t>(grid_columns), Column{});
    const PdfTemplate* t = ctx.template_at(ctx.template_index);
    if (t) {
      apply_column_map(*t);
    } else {
      rebuild_roles();
    }
    columns_[0].width = ROW_NUMBER_WIDTH;
    columns_[1].width = INFO_WIDTH;
    columns_[1].hidden = view.any_attributes == 0;
    // Needs the types just set, and must precede the layout, which looks up the "Opis" column by
    // its final place.
    order_by_type();
  } else if (!columns_.empty()) {
    resize(grid_columns);  // new columns come untyped and ticked
  }
  layout_columns(full);
}

void Step2_Columns::apply_column_map(const PdfTemplate& t) {
  for (Column& c : columns_) c.type = COL_NONE;
  roles_.fill(-1);
  for (int type = 0; type < COL_TYPE_COUNT; ++type) {
    const int c = t.column_map[static_cast<size_t>(type)];
    // When two types name the same column, the higher type wins, as it is set later.
    if (c >= 0 && c + STEP2_FIRST_DATA_COLUMN < count()) set_column_type(c + STEP2_FIRST_DATA_COLUMN, type);
  }
}

void Step2_Columns::set_column_type(int col, int type) {
  if (!inside(col)) return;
  if (type < COL_NONE || type >= COL_TYPE_COUNT) type = COL_NONE;
  // Taking the type from its former holder first keeps each type in one column, which the role
  // table relies on.
  for (int j = 0; j < count(); ++j) {
    Column& other = columns_[static_cast<size_t>(j)];
    if (other.type != type) continue;
    other.type = COL_NONE;
    if (type == COL_OPIS) {
      stretch_column_ = col;
      other.width = FORMER_DESCRIPTION_WIDTH;
      other.hidden = false;
      stretch_min_width_ = STRETCH_MIN_WIDTH;
    }
  }
  columns_[static_cast<size_t>(col)].type = type;
  rebuild_roles();
}

void Step2_Columns::rebuild_roles() {
  roles_.fill(-1);
  // Walking right to left lets the leftmost column win should a type occur twice. map_column turns
  // the display position into a data column, so roles stay right after columns are swapped.
  for (int k = count() - 1; k >= STEP2_FIRST_DATA_COLUMN; --k) {
    const int type = columns_[static_cast<size_t>(k)].type;
    if (type < 0) continue;
    roles_[static_cast<size_t>(type)] = view_ ? view_->map_column(k - STEP2_FIRST_DATA_COLUMN) : k - STEP2_FIRST_DATA_COLUMN;
  }
}

bool Step2_Columns::swap_columns(int a, int b) {
  if (a < STEP2_FIRST_DATA_COLUMN + 1 || b < STEP2_FIRST_DATA_COLUMN + 1 || !inside(a) || !inside(b) || a == b)
    return false;
  if (view_) view_->swap_columns(a - STEP2_FIRST_DATA_COLUMN, b - STEP2_FIRST_DATA_COLUMN);
  // The stretching column follows its column.
  const int stretching = stretch_column_;
  Column& ca = columns_[static_cast<size_t>(a)];
  Column& cb = columns_[static_cast<size_t>(b)];
  std::swap(ca.width, cb.width);
  std::swap(ca.hidden, cb.hidden);
  std::swap(ca.checked, cb.checked);
  // Both types are read before either is set, since the first set_column_type already clears the
  // type of b.
  const int type_a = ca.type;
  const int type_b = cb.type;
  set_column_type(a, type_b);
  set_column_type(b, type_a);
  stretch_column_ = stretching == a ? b : stretching == b ? a : stretching;
  return true;
}

// A selection sort over the typed places only. Types 5, 8, 10, 6 take two swaps: 5, 6, 10, 8 and
// then 5, 6, 8, 10. The slots stay valid because a swap exchanges contents between two typed
// places.
void Step2_Columns::order_by_type() {
  std::vector<int> slots;  // the columns that take part, left to right
  for (int c = STEP2_FIRST_DATA_COLUMN + 1; c < count(); ++c) {
    const int type = columns_[static_cast<size_t>(c)].type;
    if (type >= 0 && type != COL_TYP) slots.push_back(c);
  }
  for (size_t i = 0; i < slots.size(); ++i) {
    size_t lowest = i;
    for (size_t j = i + 1; j < slots.size(); ++j)
      if (columns_[static_cast<size_t>(slots[j])].type < columns_[static_cast<size_t>(slots[lowest])].type) lowest = j;
    if (lowest != i) swap_columns(slots[i], slots[lowest]);
  }
}

void Step2_Columns::layout_columns(bool full) {
  if (columns_.empty()) return;
  stretch_column_ = -1;
  for (int c = STEP2_FIRST_DATA_COLUMN; c < count(); ++c) {
    Column& col = columns_[static_cast<size_t>(c)];
    const int p = c - STEP2_FIRST_DATA_COLUMN;
    if (full && col.type >= 0) {
      col.checked = true;
      col.hidden = false;
    }
    if (!col.checked && cols_hidden) {
      col.hidden = true;
      continue;
    }
    if (col.type == COL_OPIS) {
      col.width = DESCRIPTION_WIDTH;
      col.hidden = false;
      stretch_column_ = c;
      stretch_min_width_ = STRETCH_MIN_WIDTH;
    } else if (view_ && !view_->column_visible(p) && col.type != COL_TYP) {
      // The tick is kept, so a later partial layout can show the column again once the view has
      // something in it.
      col.hidden = true;  // nothing to show
    } else if (col.type >= 0 || !full) {
      const int w = col.type >= 0 ? step2_default_column_widths[static_cast<size_t>(col.type)] : STEP2_UNTYPED_WIDTH;
      // In a partial layout a column already on screen keeps the width it has; one coming back
      // from hiding gets its standard width.
      if (full || col.hidden) {
        col.width = w;
        col.hidden = false;
      }
    } else {
      col.checked = false;
      col.width = STEP2_UNTYPED_WIDTH;
      col.hidden = cols_hidden;
    }
  }
}

void Step2_Columns::recognize_columns(const Recognition_Context& ctx) {
  if (view_ == nullptr || view_->source == nullptr) return;
  // set_column_type takes a type away from its earlier holder, so going right to left leaves a
  // type named by two headers with the leftmost.
  for (int p = view_->col_count() - 1; p >= 0; --p) {
    const int type = view_->get_col_type(p);
    if (type >= 0 && type < COL_TYPE_COUNT) set_column_type(p + STEP2_FIRST_DATA_COLUMN, type);
  }
  layout_columns(true);
  // A partial fill, because a full one would replace these types by the template's map.
  fill(*view_, *view_->source, false, ctx);
}

Type_Positions Step2_Columns::type_positions() const {
  Type_Positions positions;
  positions.fill(-1);
  for (int c = 0; c < count(); ++c) {
    const Column& col = columns_[static_cast<size_t>(c)];
    if (col.type < 0) continue;
    positions[static_cast<size_t>(col.type)] = col.checked && !col.hidden ? c - STEP2_FIRST_DATA_COLUMN : -1;
  }
  return positions;
}
