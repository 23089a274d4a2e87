// Building the recognised table from the tree of the text-layout reader.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kv/kvtxlib/kv_messages.h"
#include "recognition/col_type.h"
#include "recognition/pdf_table.h"
#include "recognition/pdf_xml_tree.h"
#include "recognition/printout_words.h"

namespace {
inline std::int32_t trunc_int(double v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(trunc_coord(v), INT32_MIN / 2, INT32_MAX / 2));
}

// The first column i with test(i), or count when none does.
template <class Test>
int first_column(int from, int count, Test test) {
  for (int i = std::max(from, 0); i < count; ++i)
    if (test(i)) return i;
  return count;
}
}  // namespace

Kv_Status Data_Table::build(const Pdf_Xml_Tree& tree, const Progress_Callback& progress) {
  try {
    return build_tables(tree, progress);
  } catch (const std::bad_alloc&) {
    row_being_built_.reset();
    clear();
    constexpr int no_memory_to_work = 21;
    return Kv_Status::failure(Kv_Status_Kind::internal_error, format_message_args(no_memory_to_work, {}));
  }
}

Kv_Status Data_Table::build_taking_texts(Pdf_Xml_Tree& tree, const Progress_Callback& progress) {
  take_texts_ = true;
  const Kv_Status built = build(tree, progress);
  take_texts_ = false;
  return built;
}

Kv_Status Data_Table::build_tables(const Pdf_Xml_Tree& tree, const Progress_Callback& progress) {
  start_build();
  for (Smp_Node* n = tree.root(); n;) {
    const auto* node = static_cast<const Pdf_Xml_Node*>(n);
    if (node->kind != PXK_TABLE) {
      n = n->next_in_tree();
      continue;
    }
    add_numbered_table(static_cast<const Table_Node&>(*node), take_texts_);
    if (progress && progress()) return Kv_Status::failure(Kv_Status_Kind::cancelled, {});
    n = n->next_skip_children();
  }
  return Kv_Status::success();
}

void Data_Table::start_build() {
  clear();
  col_types_.clear();
  Pdf_Table::set_col_count(0);
  table_number_ = 0;
}

void Data_Table::add_numbered_table(const Table_Node& t, bool take_texts) {
  add_runs(t, take_texts);
  ++table_number_;
}

void Data_Table::build_page_taking_texts(Pdf_Xml_Node& page) {
  // A page's tables are its children, in the order the whole tree's walk meets them.
  for (Smp_Node* n = page.first_child(); n; n = n->next())
    if (static_cast<const Pdf_Xml_Node*>(n)->kind == PXK_TABLE)
      add_numbered_table(*static_cast<const Table_Node*>(n), true);
}

void Data_Table::add_table(const Table_Node& t) { add_runs(t, false); }

void Data_Table::add_runs(const Table_Node& t, bool take_texts) {
  if (!t.columns || t.columns->count() == 0) return;
  const Table_Node::Row& bounds = *t.columns;
  const int n = bounds.count();
  const auto& left = bounds.left;
  const auto& right = bounds.right;
  set_col_count(std::max(col_count(), n + FIRST_PRINTOUT_COLUMN));

  std::int32_t previous_top = 0;
  std::int32_t previous_inside_top = 0;  // top of the last run inside the table box
  std::int32_t previous_y = 0;
  std::int32_t top = 0;
  // The key's top from a total line on, inside a ruled row that holds one.
  constexpr std::int32_t NO_SPLIT = INT32_MIN;
  std::int32_t split_top = NO_SPLIT;
  bool header_phase = true;
  bool previous_outside = false;
  row_being_built_ = std::make_unique<Data_Row>(col_count());
  row_being_built_->header = 1;
  row_being_built_->table_start = 1;

  // The columns of the cells met so far: a table's runs lie in a few distinct cells, and
  // the runs of a row go through them in the order the rows before did, so the cell
  // after the last one met is asked first.
  struct Known_Cell {
    double left, right;  // the cell's bounds
    int first, end;      // its first and end column
  };
  constexpr std::size_t few = 32;
  Known_Cell known[few];
  std::size_t known_count = 0, next_known = 0;
  const auto known_at = [&](const Text_Node& w) -> const Known_Cell* {
    const auto same = [&](const Known_Cell& k) { return k.left == w.cell_left && k.right == w.cell_right; };
    if (next_known < known_count && same(known[next_known])) return &known[next_known++];
    for (std::size_t i = 0; i < known_count; ++i)
      if (same(known[i])) {
        next_known = i + 1;
        return &known[i];
      }
    return nullptr;
  };

  for (Smp_Node* node = t.first_child(); node; node = node->next()) {
    if (static_cast<Pdf_Xml_Node*>(node)->kind != PXK_TEXT) continue;
    const auto& w = *static_cast<const Text_Node*>(node);
    if (w.text.empty() || !w.has_right_bound()) continue;

    // First and end column of the run's cell.
    int s = 0, e = 0;
    if (const Known_Cell* k = known_at(w)) {
      s = k->first;
      e = k->end;
    } else {
      e = w.cell_right >= right[n - 1] ? n - 1 : 0;
      if (w.cell_left < left[0]) {
        s = 0;
      } else if (w.cell_left >= right[n - 1]) {
        s = n - 1;
      } else {
        s = first_column(0, n, [&](int i) { return left[i] <= w.cell_left + 2 && w.cell_left + 2 < right[i]; });
        e = first_column(e, n, [&](int i) { return left[i] <= w.cell_right + 2 && w.cell_right - 2 < right[i]; });
      }
      // A cell starting in the last two points of the table stays in its last column.
      s = std::min(s, n - 1);
      e = std::min(e, n - 1);
      if (known_count < few) {
        known[known_count] = {w.cell_left, w.cell_right, s, e};
        next_known = ++known_count;
      }
    }
    const int span = std::max(e - s, 0);

    int origin = 0;
    if (w.x < left[0])
      origin = 0;
    else if (w.x >= right[n - 1])
      origin = n - 1;
    else
      origin = std::min(first_column(0, n, [&](int i) { return left[i] <= w.x && w.x < right[i]; }), n - 1);

    const std::int32_t y = trunc_int(w.y);
    std::int32_t ruled_top = trunc_int(w.cell_top);
    if (ruled_top == 0) ruled_top = y;
    const bool outside = w.outside != 0;

    // The header is the first ruled row: it ends when a run inside the table starts
    // another ruled row, even when a run outside the box came between them.
    if (!outside && std::abs(ruled_top - previous_inside_top) > 2) {
      if (previous_inside_top != 0) header_phase = false;
      previous_inside_top = ruled_top;
    }
    if (std::abs(ruled_top - previous_top) > 2) {
      split_top = NO_SPLIT;
      new_row(header_phase, ruled_top, outside);
      previous_top = ruled_top;
    }
    top = split_top != NO_SPLIT ? split_top : ruled_top;
    if (outside || previous_outside) {
      new_row(header_phase, outside ? -1 : top, outside);
    } else if (y > previous_y + 2) {  // a lower text line inside the ruled row
      // A total or overheads line is a row of its own, as under a rule of its own, even
      // when the printout draws no rule above it: it takes the key such a rule would give.
      // (A header's lower line, e.g. "Razem" under "Wartość", stays in the header; so
      // does a position's own "Razem:" that closes its measurement lines, with the
      // position's unit and quantity: the ruled row is the position.)
      if (!header_phase && opens_total_line(w.text) && !closes_measurement(w.text))
        top = split_top = std::max(y, top + 1);
      new_row(header_phase, top, false);
    }

    if (take_texts)
      add_run(std::move(const_cast<Text_Node&>(w).text), s, span, origin);
    else
      add_run(std::string_view(w.text), s, span, origin);
    previous_y = y;
    previous_outside = outside;
  }
  new_row(header_phase, top, false);  // commits the last row
  row_being_built_.reset();
}

void Data_Table::new_row(bool header, std::int32_t top, bool outside) {
  if (!row_being_built_) return;
  if (!row_being_built_->col_empty(-1)) {
    append_row(std::move(row_being_built_));
    row_being_built_ = std::make_unique<Data_Row>(col_count());
  }
  Data_Row& r = *row_being_built_;
  r.header = header && !outside ? 1 : 0;
  r.outside = outside ? 1 : 0;
  r.key = make_row_key(table_number_, top);
}

void Data_Table::add_text(const char* text, int first_col, int span, int origin_col) {
  if (text != nullptr) {
    add_run(std::string_view(text), first_col, span, origin_col);
    return;
  }
  if (!row_being_built_) return;
  const int col = first_col + FIRST_PRINTOUT_COLUMN;
  row_being_built_->cell_create(col)->add_lines(nullptr, origin_col + FIRST_PRINTOUT_COLUMN, span);
  type_column({}, col);
}

void Data_Table::add_run(std::string_view text, int first_col, int span, int origin_col) {
  if (!row_being_built_) return;
  text = text.substr(0, text.find('\0'));  // up to a NUL, as a C string would end
  const int col = first_col + FIRST_PRINTOUT_COLUMN;
  row_being_built_->cell_create(col)->add_lines(text, origin_col + FIRST_PRINTOUT_COLUMN, span);
  type_column(text, col);
}

void Data_Table::add_run(std::string&& text, int first_col, int span, int origin_col) {
  if (!row_being_built_) return;
  if (text.find('\0') != std::string::npos) text.resize(std::strlen(text.c_str()));
  const int col = first_col + FIRST_PRINTOUT_COLUMN;
  type_column(text, col);  // before the text moves
  row_being_built_->cell_create(col)->add_lines(std::move(text), origin_col + FIRST_PRINTOUT_COLUMN, span);
}

void Data_Table::type_column(std::string_view text, int col) {
  if (get_col_type(col) != -1) return;  // a column is typed once
  const int type = col_type_of_header(text);
  if (type != COL_NONE) set_col_type(col, type);
}
