#include "recognition/pdf_table.h"

#include <algorithm>
#include <typeinfo>

#include "recognition/view_table.h"

namespace {
// The table that owns a row, NULL for another tree. Asked by every row deleted: the
// tables the rows live in are told by the address of their exact type's record (a
// table being destroyed is a Pdf_Table by then); comparing the records themselves
// would compare their names when they differ. Any other type, or a record the program
// holds twice, takes the dynamic_cast.
Pdf_Table* table_of(Smp_Tree* owner) {
  if (owner == nullptr) return nullptr;
  const std::type_info* type = &typeid(*owner);
  if (type == &typeid(Data_Table) || type == &typeid(View_Table) || type == &typeid(Pdf_Table))
    return static_cast<Pdf_Table*>(owner);
  return dynamic_cast<Pdf_Table*>(owner);
}
// The data rows' slot arrays: the data rows all go at once before the estimate is built,
// and with them whole blocks of arrays. (The view's rows, which go one by one
// while it is built, take theirs from the heap: batched, they raised the peak.)
constinit Never_Destroyed<Pointer_Batches> data_row_slots;
}  // namespace

void Data_Table::release_spare_slots() noexcept { data_row_slots.value.release_spare(); }

// ---- Row_Node ------------------------------------------------------------------

Row_Node::~Row_Node() {
  if (Pdf_Table* table = table_of(owner()); table && table->last_row_ == this)
    table->last_row_ = static_cast<Row_Node*>(prev());
  // A cell's going changes no slot: the bounds are read once (most slots are empty).
  for (Pdf_Cell **slot = slots_, **end = slots_ + stored_; slot != end; ++slot)
    if (*slot) delete *slot;
  free_slots();
}

void Row_Node::free_slots() noexcept {
  if (batched_)
    data_row_slots.value.release(reinterpret_cast<void**>(slots_));
  else
    delete[] slots_;
}

void Row_Node::store_slots(int first, unsigned n) {
  const unsigned shift = stored_ == 0 ? 0 : static_cast<unsigned>(first_held_ - first);
  if (shift > 0 || n > room_) {
    const bool batched = is_data_row_;
    auto** array = batched ? reinterpret_cast<Pdf_Cell**>(data_row_slots.value.allocate(n)) : new Pdf_Cell*[n];
    std::copy(slots_, slots_ + stored_, array + shift);
    free_slots();
    slots_ = array;
    room_ = n;
    batched_ = batched;
  }
  std::fill(slots_, slots_ + shift, nullptr);
  std::fill(slots_ + shift + stored_, slots_ + n, nullptr);
  stored_ = n;
  first_held_ = first;
}

// A data row's stored slots are the printout's columns to the row's end, and the
// reserved ones before them once the row holds a cell there: each block is made at
// once. The recognition's rows take cells in the reserved columns nearly all, so they
// store every slot from their first cell on.
Pdf_Cell*& Row_Node::held_slot(int col) {
  if (stored_ == 0) {
    const bool data_row = is_data_row_;
    const int first = data_row && col >= FIRST_PRINTOUT_COLUMN ? FIRST_PRINTOUT_COLUMN : 0;
    store_slots(first, static_cast<unsigned>(slot_count_ - first));
  } else if (col < first_held_) {
    store_slots(0, static_cast<unsigned>(slot_count_));
  }
  const auto i = static_cast<unsigned>(col - first_held_);
  if (i >= stored_) store_slots(first_held_, i + 1);
  return slots_[i];
}

Pdf_Cell*& Row_Node::grown_slot(int col) {
  if (col >= cell_count()) slot_count_ = col + 1;
  return held_slot(col);
}

Pdf_Cell* Row_Node::cell_create(int col) {
  if (col < 0) return nullptr;
  // Most cells are made in a slot already stored (which lies within the row's slots).
  const auto i = static_cast<unsigned>(col - first_held_);
  Pdf_Cell*& slot = col >= first_held_ && i < stored_ ? slots_[i] : grown_slot(col);
  if (!slot) slot = create_cell().release();
  return slot;
}

std::unique_ptr<Pdf_Cell> Row_Node::release_cell(int col) {
  if (cell_get(col) == nullptr) return nullptr;
  return take_slot(col);
}

Pdf_Cell* Row_Node::place_cell(int col, std::unique_ptr<Pdf_Cell> cell) {
  Pdf_Cell*& slot = grown_slot(col);
  delete slot;
  slot = cell.release();
  return slot;
}

bool Row_Node::all_cells_empty() const {
  return std::all_of(slots_, slots_ + stored_, [](const Pdf_Cell* c) { return !c || c->is_empty(); });
}

bool Row_Node::empty_except(std::initializer_list<int> cols) const {
  for (unsigned k = 0; k < stored_; ++k) {
    const Pdf_Cell* c = slots_[k];
    if (c == nullptr || c->is_empty()) continue;
    if (std::find(cols.begin(), cols.end(), first_held_ + static_cast<int>(k)) == cols.end()) return false;
  }
  return true;
}

void Row_Node::move_cells(std::initializer_list<std::pair<int, int>> moves) {
  std::vector<std::pair<int, std::unique_ptr<Pdf_Cell>>> taken;
  for (const auto& [source, target] : moves) {
    if (!has_cols({source, target})) continue;
    std::unique_ptr<Pdf_Cell> cell;
    if (cell_get(source) != nullptr) cell = take_slot(source);
    taken.emplace_back(target, std::move(cell));
  }
  for (auto& [target, cell] : taken) {
    if (!cell && cell_get(target) == nullptr) continue;  // an empty slot stays empty
    Pdf_Cell*& slot = held_slot(target);
    if (slot) retire(std::unique_ptr<Pdf_Cell>(std::exchange(slot, nullptr)));
    slot = cell.release();
  }
}

void Row_Node::remove_cell(int col) {
  if (col < 0 || col >= cell_count()) return;
  drop_cell(col);
  if (col < first_held_) {
    --first_held_;
  } else if (const auto i = static_cast<unsigned>(col - first_held_); i < stored_) {
    std::copy(slots_ + i + 1, slots_ + stored_, slots_ + i);
    --stored_;
  }
  --slot_count_;
}

void Row_Node::retire(std::unique_ptr<Pdf_Cell> cell) {
  if (!cell) return;
  if (!retired_cells_) retired_cells_ = std::make_unique<std::vector<std::unique_ptr<Pdf_Cell>>>();
  retired_cells_->reserve(retired_cells_->size() + 1);
  retired_cells_->push_back(std::move(cell));
}

Row_Node* Row_Node::remove_return_prev() {
  auto* previous = static_cast<Row_Node*>(prev());
  if (previous == nullptr) return this;
  delete this;
  return previous;
}

void Row_Node::set_cell_count(int n) {
  n = std::max(n, 0);
  for (int c = n; c < cell_count(); ++c) drop_cell(c);
  slot_count_ = n;
  if (n <= first_held_) {
    stored_ = 0;
    first_held_ = 0;
  } else if (static_cast<unsigned>(n - first_held_) < stored_) {
    stored_ = static_cast<unsigned>(n - first_held_);
  }
}

void Row_Node::drop_cell(int col) {
  if (cell_get(col) == nullptr) return;
  retire(take_slot(col));
}

// ---- Data_Row ------------------------------------------------------------------

void Data_Row::drop_empty_fragments() {
  // A cell of one fragment keeps it: only longer lists are walked.
  for_each_cell([](int, Pdf_Cell& c) {
    if (c.fragment_count() > 1) static_cast<Data_Cell&>(c).drop_empty_fragments();
  });
}

void Data_Row::merge_cells(int from, int to) {
  if (from == -1 || to == -1 || from == to) return;
  take_cell(*this, from, to);
}

void Data_Row::take_cell(Data_Row& src, int src_col, int dst_col) {
  if (src_col < 0 || dst_col < 0) return;
  Data_Cell* source = src.cell(src_col);
  if (source == nullptr || source->is_empty()) return;
  if (&src == this && src_col == dst_col) return;
  Data_Cell* target = cell_create(dst_col);
  if (!target->is_empty()) target->add_text("\n");
  for (const Pdf_Text* f : source->fragments()) target->add_fragment(std::make_unique<Pdf_Text>(target, *f));
  src.drop_cell(src_col);
}

int Data_Row::find_last_col(std::string_view s) const {
  for (int c = cell_count() - 1; c >= 0; --c) {
    const Data_Cell* d = cell(c);
    if (d && d->contains(s)) return c;
  }
  return -1;
}

void Data_Row::assign(const Data_Row& o) {
  if (&o == this) return;
  header = o.header;
  outside = o.outside;
  table_start = o.table_start;
  key = o.key;
  skip = o.skip;
  inserted = o.inserted;
  for (int c = 0; c < o.cell_count(); ++c)
    if (const Data_Cell* d = o.cell(c)) cell_create(c)->assign(*d);
}

// ---- Pdf_Table -----------------------------------------------------------------

Pdf_Table::~Pdf_Table() { clear(); }  // while this is still a Pdf_Table for the rows

Row_Node* Pdf_Table::append_row(std::unique_ptr<Row_Node> r) {
  if (!r) return nullptr;
  Row_Node* raw = nullptr;
  if (last_row_)
    raw = last_row_->insert_after(std::move(r));
  else if (root())
    raw = root()->insert_before(std::move(r));
  else
    raw = add(std::move(r));
  last_row_ = raw;
  return raw;
}

int Pdf_Table::row_count() const {
  int n = 0;
  for (Smp_Node* r = root(); r; r = r->next()) ++n;
  return n;
}

// ---- Data_Table ----------------------------------------------------------------

void Data_Table::set_col_count(int n) {
  n = std::max(n, 0);
  col_types_.resize(static_cast<size_t>(n), -1);
  for (int c = col_count(); c < n; ++c) col_types_[static_cast<size_t>(c)] = -1;
  Pdf_Table::set_col_count(n);
}

int Data_Table::get_col_type(int col) const {
  if (col < 0 || col >= static_cast<int>(col_types_.size())) return -1;
  return col_types_[static_cast<size_t>(col)];
}

void Data_Table::set_col_type(int col, int type) {
  if (col < 0) return;
  if (col < static_cast<int>(col_types_.size()))
    col_types_[static_cast<size_t>(col)] = type;
  else if (col == static_cast<int>(col_types_.size()))
    col_types_.push_back(type);
}

void Data_Table::remove_column(int col) {
  if (col < 0 || col >= col_count()) return;
  for (Data_Row* r = first_row(); r; r = r->next_row()) r->remove_cell(col);
  if (col < static_cast<int>(col_types_.size())) col_types_.erase(col_types_.begin() + col);
  Pdf_Table::set_col_count(col_count() - 1);
}
