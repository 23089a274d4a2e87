/*
 * Keeps an editable table of view rows laid over a source data table, where each view row merges
 * data rows and its cells point at fragments that data cells own. Reads and edits at a display
 * position go through map_column to a data column and then to a cell. Changes to the table's
 * structure touch both sides: inserting, deleting or adding a column works on the view rows and on
 * the source together, and stops showing fragments before their owners go. Getters return text as
 * last rebuilt, so the walk in settle_rows with mark set, or rebuild_texts, has to follow changes
 * to fragments before kinds and values are read.
 */
#include "recognition/view_table.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_set>

#include "recognition/extract.h"
#include "recognition/row_type.h"
#include "platform/win/codepage.h"

namespace {
// Getters return const references, so a missing cell needs a string that outlives the call.
const std::string empty_text;

// Role of every COL_TYPE.
constexpr int role_by_col_type[COL_TYPE_COUNT] = {
    ROLE_NR, ROLE_KOD_CPV, ROLE_KOD_INDYW, ROLE_STWIOR, ROLE_PODSTAWA, ROLE_OPIS, ROLE_JM,
    ROLE_NORMA, ROLE_ILOSC, -1, ROLE_MNOZ, ROLE_WSK_R, ROLE_WSK_M, ROLE_WSK_S, ROLE_NOTATKA,
    ROLE_CENA, ROLE_ILOSC_INW, ROLE_TYP,
};
}  // namespace

// 0 the row kind, 1 the number, 2 STWiOR, 3 the basis, 4 CPV, 5 the multiplier, 6 the
// norm, 7 the price, 8 the quantity, 10 to 12 the R, M, S indices, 13 the note, 14 the
// investor's quantity, 15 the individual code; description and unit have none.
const Col_Roles default_roles = {1, 4, 15, 2, 3, -1, -1, 6, 8, -1, 5, 10, 11, 12, 13, 7, 14, 0};

// Returns -1 both for a type out of range and for type 9, the one entry of the table without a
// role, so callers need a single test.
int role_of_col_type(int type) {
  if (type < 0 || type >= COL_TYPE_COUNT) return -1;
  return role_by_col_type[type];
}

// ---- View_Row_Flags ------------------------------------------------------------

void View_Row_Flags::text(std::string& out) const {
  if (mat_inw) out += "materiał inwestora\n"_cp;
  if (stala_ilosc) out += "stała ilość\n"_cp;
  if (niezidentyfikowany) out += "niezidentyfikowany nakład pomocniczy\n"_cp;
  if (rozne_wartosci) out += "różne wartości ilości lub jednostki\n"_cp;
  if (mp == 0) out += "(-Mp)\n";
}

// ---- View_Row ------------------------------------------------------------------

View_Table* View_Row::table() const {
  // Asked for at every look at a row's kind: View_Table is final, so its exact type is
  // what a dynamic_cast would find, at the cost of one type comparison.
  Smp_Tree* o = owner();
  return o != nullptr && typeid(*o) == typeid(View_Table) ? static_cast<View_Table*>(o) : nullptr;
}

bool View_Row::skip_duplicates() const {
  const View_Table* t = table();
  return t && t->skip_duplicates;
}

void View_Row::add_data_row(Data_Row* d) {
  if (d == nullptr) return;
  rows.push_back(d);
  const bool skip = skip_duplicates();
  for (int c = std::max(d->cell_count(), cell_count()) - 1; c >= 0; --c) {
    if (const Data_Cell* source = d->cell(c)) cell_create(c)->add_cell(*source, skip);
  }
}

// Without an owning View_Table there are no column records, and p is taken as the data column
// itself.
const std::string& View_Row::get_text(int p) const {
  const View_Table* t = table();
  return get_cell_text(t ? t->map_column(p) : p);
}

void View_Row::set_text(int p, std::string_view text) {
  const View_Table* t = table();
  set_cell_text(t ? t->map_column(p) : p, text);
}

const std::string& View_Row::get_cell_text(int d) const {
  const View_Cell* c = cell(d);
  return c ? c->text() : empty_text;
}

void View_Row::set_cell_text(int d, std::string_view text) {
  if (d < 0 || d >= cell_count()) return;
  View_Cell* c = cell_create(d);
  // Editing does nothing on a cell without fragments, so an empty cell first gets one from the
  // first merged data row. A row without data rows has no owner to offer, and its empty cell stays
  // empty.
  if (c->fragment_count() == 0 && !rows.empty()) c->ensure_fragment(rows.front()->cell_create(d));
  c->set_text(text);
}

double View_Row::get_value(int p, double def) const { return parse_number(get_text(p), def); }

void View_Row::move_cell(int from, int to) {
  if (!has_cols({from, to}) || from == to) return;
  View_Cell* source = cell(from);
  if (source == nullptr) return;
  cell_create(to)->add_fragments(*source, skip_duplicates());
  // Owner and origin column are read before the list is emptied, because fragment(0) is gone after
  // set_count(0).
  const Pdf_Text* first = source->fragment(0);
  Data_Cell* owner = first ? first->owner : nullptr;
  const std::int32_t origin = first ? first->origin_col : -1;
  source->set_count(0);
  // The new empty fragment gives later edits of the emptied cell an owner to write into. A source
  // that showed nothing gets none.
  if (owner) source->add_fragment(owner->add_text({}, origin));
}

void View_Row::copy_cell(int from, int to) {
  if (!has_cols({from, to}) || from == to) return;
  if (const View_Cell* source = cell(from)) cell_create(to)->add_fragments(*source, skip_duplicates());
}

// Consumes other: the pointer is invalid after the call. NULL and the row itself are ignored,
// since merging a row into itself would end in deleting it.
void View_Row::merge(View_Row* other) {
  if (other == nullptr || other == this) return;
  const bool skip = skip_duplicates();
  other->for_each_cell([&](int c, Pdf_Cell& cell_of_other) {
    auto& source = static_cast<View_Cell&>(cell_of_other);
    // Into an empty slot the cell itself moves when a new cell would show the same
    // fragments: other goes, and with it the cell and its copy.
    View_Cell* target = cell(c);
    if (target == nullptr) {
      if (View_Cell::shown_unchanged(source, skip)) {
        // The cell may carry a span and built text from its old row; renew clears both, so the
        // moved cell matches one newly created and filled through add_fragments.
        source.renew();
        place_cell(c, other->release_cell(c));
        return;
      }
      target = cell_create(c);
    }
    target->add_fragments(source, skip);
  });
  for (Data_Row* d : other->rows) rows.push_back(d);
  // Only these two flags are combined; mp and both error marks keep this row's values, even when
  // other has them set differently.
  flags.mat_inw |= other->flags.mat_inw;
  flags.stala_ilosc |= other->flags.stala_ilosc;
  other->rows.clear();
  delete other;
}

void View_Row::delete_contents() {
  // A fragment shown by two cells (copy_cell) is removed once.
  std::vector<Pdf_Text*> shown;
  std::unordered_set<const Pdf_Text*> seen;
  for (int c = 0; c < cell_count(); ++c) {
    View_Cell* vc = cell(c);
    if (vc == nullptr) continue;
    for (Pdf_Text* f : vc->fragments())
      if (seen.insert(f).second) shown.push_back(f);
    vc->set_count(0);
  }
  // Fragments go before the data rows: the rows own the cells that hold them, so the other order
  // would leave these pointers dangling. Fragments from add_owned_cell belong to no data row and
  // would outlive the loop below.
  for (Pdf_Text* f : shown) f->remove();
  for (Data_Row* d : rows) delete d;
  rows.clear();
}

void View_Row::delete_column(int d) {
  if (d < 0 || d >= cell_count()) return;
  if (View_Cell* vc = cell(d)) {
    for (int c = 0; c < cell_count(); ++c) {  // other cells must not keep what goes now
      if (c == d || cell(c) == nullptr) continue;
      for (const Pdf_Text* f : vc->fragments()) cell(c)->remove(f);
    }
    vc->delete_fragments();
  }
  remove_cell(d);
}

void View_Row::rebuild_texts() {
  for_each_cell([](int, Pdf_Cell& c) { static_cast<View_Cell&>(c).rebuild_text(); });
}

// Two different "no kind" results: -1 when there is no table or no usable type column, ROW_NONE
// when the column exists but this row has no cell in it. The text is the last rebuilt one, so a
// changed type cell counts only after a rebuild.
int View_Row::kind() const {
  const View_Table* t = table();
  if (t == nullptr) return -1;
  const int typ = t->role(ROLE_TYP);
  if (typ < 0 || typ >= cell_count()) return -1;
  const View_Cell* c = cell(typ);
  return c ? row_type_index_of(c->text()) : ROW_NONE;
}

bool View_Row::is_resource() const {
  return row_type_is_resource(kind());
}

bool View_Row::is_item() const {
  return row_type_is_position(kind());
}

// ---- View_Table ----------------------------------------------------------------

View_Table::~View_Table() {
  clear();  // the rows first: their cells point at fragments of the owned cells
}

Data_Cell* View_Table::add_owned_cell() {
  // Each cell is allocated separately, so the returned pointer stays valid when the vector grows.
  owned_cells_.push_back(std::make_unique<Data_Cell>());
  return owned_cells_.back().get();
}

// Records are only added here, never dropped or reset. Going from 3 to 5 columns gives positions 3
// and 4 records that map to themselves, unless they already have one. The base count is set last
// because the loop starts from the old one.
void View_Table::set_col_count(int n) {
  n = std::max(n, 0);
  if (static_cast<int>(columns_.size()) < n) columns_.resize(static_cast<size_t>(n));
  for (int p = col_count(); p < n; ++p)
    if (!columns_[static_cast<size_t>(p)]) columns_[static_cast<size_t>(p)] = std::make_unique<Pdf_Column>(p);
  Pdf_Table::set_col_count(n);
}

Pdf_Column* View_Table::column(int p) const {
  if (p < 0 || p >= static_cast<int>(columns_.size())) return nullptr;
  return columns_[static_cast<size_t>(p)].get();
}

int View_Table::map_column(int p) const {
  const Pdf_Column* c = column(p);
  return c ? c->index : p;
}

// Reverse of map_column. The search runs from the end, so if two positions show the same data
// column the higher one is returned; a column without a record maps to itself.
int View_Table::find_column(int d) const {
  for (int p = static_cast<int>(columns_.size()) - 1; p >= 0; --p)
    if (columns_[static_cast<size_t>(p)] && columns_[static_cast<size_t>(p)]->index == d) return p;
  return d;
}

// Visibility is stored in the slot numbered like the data column, not in the record of the display
// position. If position 2 shows data column 5, the flag is read from record 5. That is why
// settle_rows can store it by data column.
bool View_Table::column_visible(int p) const {
  const Pdf_Column* c = column(map_column(p));
  return c ? c->visible : true;
}

void View_Table::set_column_visible(int p, bool visible) {
  if (p < 0) return;
  // Growing may leave NULL records in between; column() returns NULL for them, which means
  // identity mapping and visible.
  if (p >= static_cast<int>(columns_.size())) columns_.resize(static_cast<size_t>(p) + 1);
  auto& c = columns_[static_cast<size_t>(p)];
  if (!c) c = std::make_unique<Pdf_Column>(p);
  c->visible = visible;
}

void View_Table::set_column_index(int p, int d) {
  if (p < 0) return;
  if (p >= static_cast<int>(columns_.size())) columns_.resize(static_cast<size_t>(p) + 1);
  auto& c = columns_[static_cast<size_t>(p)];
  if (!c) c = std::make_unique<Pdf_Column>(p);
  c->index = d;
}

void View_Table::swap_columns(int p, int q) {
  Pdf_Column* a = column(p);
  Pdf_Column* b = column(q);
  // Only the indices change places; the visible flags stay in their slots and so keep belonging to
  // the same data columns.
  if (a && b) std::swap(a->index, b->index);
}

int View_Table::get_col_type(int p) const { return source ? source->get_col_type(map_column(p)) : -1; }

int View_Table::role_column(int col_type) const {
  const int r = role_of_col_type(col_type);
  return r < 0 ? -1 : roles[static_cast<size_t>(r)];
}

// The arrays are indexed by column type, roles by role. Type 7 is ROLE_NORMA: chosen[7] = 3 gives
// that role data column 3, while -1 falls back to the default, 6. A role is -1 when both arrays
// say so.
void View_Table::set_role_columns(const Col_Roles& chosen, const Col_Roles& defaults) {
  for (int t = 0; t < COL_TYPE_COUNT; ++t) {
    const int r = role_of_col_type(t);
    if (r < 0) continue;
    roles[static_cast<size_t>(r)] = chosen[static_cast<size_t>(t)] != -1 ? chosen[static_cast<size_t>(t)]
                                                                          : defaults[static_cast<size_t>(t)];
  }
}

// Walks the row list from the start, so the cost grows with i; past the end the result is NULL.
View_Row* View_Table::row_at(int i) const {
  if (i < 0) return nullptr;
  View_Row* r = first_root();
  for (; r && i > 0; --i) r = r->next_row();
  return r;
}

int View_Table::row_index(const View_Row* row) const {
  int i = 0;
  for (const View_Row* r = first_root(); r; r = r->next_row(), ++i)
    if (r == row) return i;
  return i;
}

View_Row* View_Table::add_row() {
  return static_cast<View_Row*>(append_row(std::make_unique<View_Row>(col_count())));
}

View_Row* View_Table::insert_row(View_Row* before) {
  if (source == nullptr) return nullptr;
  // A row of another table is no valid anchor, so the new row goes to the start instead.
  if (before && before->owner() != this) before = nullptr;
  auto data = std::make_unique<Data_Row>(col_count());
  auto view = std::make_unique<View_Row>(col_count());
  data->inserted = 1;
  view->inserted = 1;
  for (int c = 0; c < col_count(); ++c) view->cell_create(c)->add_fragment(data->cell_create(c)->add_text({}));
  view->rows.push_back(data.get());

  // The data row goes before the first data row merged into before: if that row merges data rows 7
  // and 8, the new one lands ahead of 7. This keeps both tables in the same order.
  Data_Row* data_before = before && !before->rows.empty() ? before->rows.front() : nullptr;
  if (data_before && data_before->owner() != source) data_before = nullptr;
  if (data_before)
    data_before->insert_before(std::move(data));
  else if (Smp_Node* first = source->root())
    first->insert_before(std::move(data));
  else
    source->add(std::move(data));

  if (before) return before->insert_before(std::move(view));
  if (Smp_Node* first = root()) return static_cast<View_Row*>(first->insert_before(std::move(view)));
  return add(std::move(view));
}

View_Row* View_Table::delete_row(View_Row* row) {
  if (row == nullptr || row->owner() != this) return nullptr;
  // Read while row is still linked; after the delete its neighbour can't be reached through it.
  View_Row* following = row->next_row();
  row->delete_contents();
  delete row;
  return following;
}

void View_Table::add_column() {
  const int d = col_count();
  set_col_count(d + 1);
  if (source) source->set_col_count(std::max(source->col_count(), d + 1));
  for (View_Row* r = first_root(); r; r = r->next_row()) {
    View_Cell* vc = r->cell_create(d);
    // Every merged data row gets a cell in the new column, but an empty fragment is not added to a
    // cell that already shows one, so the view cell ends up showing just one.
    for (Data_Row* dr : r->rows) vc->add_fragment(dr->cell_create(d)->add_text({}));
  }
}

void View_Table::delete_column(int p) {
  // The mapping is read first, since erasing the record changes what p maps to.
  const int d = map_column(p);
  if (p >= 0 && p < static_cast<int>(columns_.size())) columns_.erase(columns_.begin() + p);
  for (auto& c : columns_)
    if (c && c->index > d) --c->index;
  // View rows let go of the column before the source drops it, because their cells point at
  // fragments inside the source's cells. Records above d were already shifted: deleting data
  // column 3 turns index 5 into 4 and leaves 2 alone.
  for (View_Row* r = first_root(); r; r = r->next_row()) r->delete_column(d);
  // Every data row loses the column, also those no view row shows, or their later
  // columns would shift against the rest.
  if (source) source->remove_column(d);
  Pdf_Table::set_col_count(std::max(col_count() - 1, 0));
}

void View_Table::finish() { settle_rows(false, true); }

void View_Table::mark_errors() { settle_rows(true, false); }

void View_Table::mark_errors_and_finish() { settle_rows(true, true); }

// With mark, texts are rebuilt and errors is recomputed; with finish, any_attributes and the
// visibility are. A data column is visible when at least one row has a non-empty cell there, so a
// table without rows hides them all.
void View_Table::settle_rows(bool mark, bool finish) {
  const int columns = col_count();
  std::vector<std::uint8_t> filled(finish ? static_cast<size_t>(columns) : 0, 0);
  if (mark) errors = 0;
  if (finish) any_attributes = 0;
  for (View_Row* r = first_root(); r; r = r->next_row()) {
    if (mark && r->flags.is_error()) errors = 1;
    if (finish && r->flags.any()) any_attributes = 1;
    // Rebuilding drops empty fragments only while another remains: no cell's emptiness
    // changes.
    r->for_each_cell([&](int c, Pdf_Cell& cell) {
      auto& vc = static_cast<View_Cell&>(cell);
      if (mark) vc.rebuild_text();
      if (finish && c < columns && !filled[static_cast<size_t>(c)] && !vc.is_empty())
        filled[static_cast<size_t>(c)] = 1;
    });
  }
  if (finish)
    for (int d = 0; d < columns; ++d) set_column_visible(d, filled[static_cast<size_t>(d)] != 0);
}
