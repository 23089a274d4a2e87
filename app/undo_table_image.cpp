/*
 * Copies a view table with its source and later writes the copy back. The constructor numbers the
 * source rows, turns the pointers between view and source into row, column and index numbers, and
 * passes row copies through share, which returns an equal copy held by another image where there
 * is one. restore goes the other way: it makes fresh source rows first, then resolves the numbers
 * against them. The pools of shared copies belong to the whole process and are used under
 * pools_lock; they hold weak references, so the images keep the copies alive.
 */
#include "app/undo_table_image.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <string_view>
#include <unordered_map>

namespace {

// The three fields below are set apart from assign, so the copy carries them whatever assign
// covers. A field added here belongs in same_kept too, or rows differing only in it would share
// one copy.
std::unique_ptr<Data_Row> copy_of(const Data_Row& row) {
  auto copy = std::make_unique<Data_Row>(row.cell_count());
  copy->assign(row);
  copy->kind_hint = row.kind_hint;
  copy->in_resources = row.in_resources;
  copy->checked = row.checked;
  return copy;
}

// Where a source cell stands: its row's number in data_rows_ and its column.
struct Cell_Place {
  int row;
  int col;
};

// Pairs keyed by an object's address, sorted for find_by_address.
template <class K, class V> void sort_by_address(std::vector<std::pair<const K*, V>>& pairs) {
  // std::less orders pointers to unrelated objects consistently, which the plain < does not
  // promise.
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return std::less<const K*>{}(a.first, b.first); });
}
template <class K, class V> const V* find_by_address(const std::vector<std::pair<const K*, V>>& sorted, const K* key) {
  // lower_bound gives the first address not below key, which may be another object's, hence the
  // equality test. The result points into the vector and holds until that changes.
  auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                             [](const auto& pair, const K* k) { return std::less<const K*>{}(pair.first, k); });
  return it != sorted.end() && it->first == key ? &it->second : nullptr;
}

// What copy_of keeps of a row, compared with a kept copy.
bool same_kept(const Data_Row& a, const Data_Row& b) {
  if (a.header != b.header || a.outside != b.outside || a.table_start != b.table_start || a.key != b.key ||
      a.skip != b.skip || a.inserted != b.inserted || a.kind_hint != b.kind_hint ||
      a.in_resources != b.in_resources || a.checked != b.checked || a.cell_count() != b.cell_count())
    return false;
  for (int c = 0; c < a.cell_count(); ++c) {
    const Data_Cell* x = a.cell(c);
    const Data_Cell* y = b.cell(c);
    // An empty slot equals only another empty slot; past this test both cells exist.
    if (!x || !y) {
      if (x != y) return false;
      continue;
    }
    if (x->span != y->span || x->fragment_count() != y->fragment_count()) return false;
    for (int i = 0; i < x->fragment_count(); ++i) {
      const Pdf_Text* f = x->fragment(i);
      const Pdf_Text* g = y->fragment(i);
      if (f->text != g->text || f->marks != g->marks || f->origin_col != g->origin_col) return false;
    }
  }
  return true;
}

// The result depends on the h so far, so the same values in another order generally end in another
// hash.
void mix(std::size_t& h, std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); }

// Covers a part of what same_kept compares. Rows that are equal there must hash alike, so nothing
// it ignores may go in here. Fields left out, such as header or a cell's span, merely put more
// rows under one hash, and same_kept tells them apart.
std::size_t hash_kept(const Data_Row& row) {
  std::size_t h = std::hash<std::int64_t>{}(row.key);
  mix(h, std::size_t(row.cell_count()));
  mix(h, std::size_t(row.kind_hint) ^ (std::size_t(row.skip) << 8) ^ (std::size_t(row.checked) << 16));
  for (int c = 0; c < row.cell_count(); ++c)
    if (const Data_Cell* cell = row.cell(c))
      for (const Pdf_Text* f : cell->fragments()) {
        // The column goes in with the text, so that a text moved from column 1 to column 2
        // normally changes the hash.
        mix(h, std::size_t(c));
        mix(h, std::hash<std::string_view>{}(f->text));
      }
  return h;
}

// The kept objects of every image alive, by hash: each is looked up by content and
// shared; an entry whose object went with its last image is swept out now and then.
template <class T> class Kept_Pool {
public:
  // Returns a live entry equal to probe, or stores what make returns. make runs after the last
  // comparison, which lets it move the probe's content away. The pool takes no lock itself; the
  // image holds pools_lock around it.
  template <class Probe, class Same, class Make>
  std::shared_ptr<const T> share(std::size_t hash, const Probe& probe, Same same, Make make) {
    auto [first, last] = kept_.equal_range(hash);
    for (auto it = first; it != last; ++it)
      if (std::shared_ptr<const T> kept = it->second.lock(); kept && same(probe, *kept)) return kept;
    std::shared_ptr<const T> made = make();
    kept_.emplace(hash, made);
    // made still holds the new object here, so the sweep cannot drop its entry.
    if (kept_.size() >= sweep_at_) sweep();
    return made;
  }
  // Drops the entries whose object is gone. Emptied, the map also lets go of its
  // buckets (erasing keeps them): a large table's history leaves nothing behind for
  // the next document.
  void sweep() {
    std::erase_if(kept_, [](const auto& entry) { return entry.second.expired(); });
    if (kept_.empty()) decltype(kept_)().swap(kept_);
    // Doubling spreads the cost of sweeping over the additions: with 3000 live entries the next
    // sweep comes at 6000, with 1000 at the minimum of 4096.
    sweep_at_ = std::max<std::size_t>(MIN_SWEEP, 2 * kept_.size());
  }

private:
  static constexpr std::size_t MIN_SWEEP = 4096;
  std::unordered_multimap<std::size_t, std::weak_ptr<const T>, std::hash<std::size_t>, std::equal_to<std::size_t>,
                          Pool_Allocator<std::pair<const std::size_t, std::weak_ptr<const T>>>>
      kept_;
  std::size_t sweep_at_ = MIN_SWEEP;
};

// Guards both pools. The mutex is not recursive and the constructor holds it while calling share,
// so share must not lock it again.
std::mutex& pools_lock() {
  static std::mutex lock;
  return lock;
}

template <class T> Kept_Pool<T>& pool_of() {
  static Kept_Pool<T> pool;
  return pool;
}

}  // namespace

// From this size on, a block of its own from the system: returned whole when let go.
constexpr std::size_t MAPPED_FROM = std::size_t{64} << 10;

// The size alone decides where a block comes from: 65535 bytes from the heap, 65536 from mmap.
void* Table_Image::allocate_bytes(std::size_t size) {
  if (size < MAPPED_FROM) return ::operator new(size);
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure as MAP_FAILED, not as null, and a container expects an exception.
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void Table_Image::release_bytes(void* p, std::size_t size) noexcept {
  // Needs the size that was allocated, since the same threshold picks the way back. The vectors
  // pass their capacity, which is that size.
  if (size < MAPPED_FROM) ::operator delete(p, size);
  else ::munmap(p, size);
}

std::shared_ptr<const Data_Row> Table_Image::share(const Data_Row& row) {
  Kept_Pool<Data_Row>& pool = pool_of<Data_Row>();
  // Its own allocation, not make_shared's: a weak entry left in the pool holds no row.
  return pool.share(hash_kept(row), row, same_kept, [&] {
    // release hands the row to the shared_ptr, whose constructor deletes it if the control block
    // cannot be allocated. The allocator argument serves the control block alone.
    return std::shared_ptr<const Data_Row>(copy_of(row).release(), std::default_delete<const Data_Row>(),
                                           Pool_Allocator<Data_Row>());
  });
}

std::shared_ptr<const Table_Image::Row_Copy> Table_Image::share(Row_Copy&& row) {
  Kept_Pool<Row_Copy>& pool = pool_of<Row_Copy>();
  // As in hash_kept, the hash uses a part of what operator== compares: flags, resource, inserted
  // and in_resources are left to the comparison.
  std::size_t h = std::hash<std::string_view>{}(row.value);
  for (int n : row.data_rows) mix(h, std::size_t(n));
  for (const Cell_Copy& cell : row.cells) {
    // An absent cell with span 0 gives 0, a present one gives 1, and a present one with span 2
    // gives 5.
    mix(h, std::size_t(cell.present) + (std::size_t(cell.span) << 1));
    for (const Fragment_Ref& f : cell.fragments) mix(h, std::size_t(f.row) ^ (std::size_t(f.col) << 20) ^ (std::size_t(f.index) << 40));
  }
  mix(h, std::size_t(row.kind_hint) ^ (std::size_t(row.checked) << 8) ^ (std::size_t(row.hidden) << 16));
  // row is passed by reference and emptied only in make, when no equal copy was found.
  return pool.share(h, row, std::equal_to<Row_Copy>{},
                    [&] {
                      return std::shared_ptr<const Row_Copy>(new Row_Copy(std::move(row)), std::default_delete<Row_Copy>(),
                                                             Pool_Allocator<Row_Copy>());
                    });
}

// The pools forget the rows that went with this image (the history's last image gone,
// nothing of it stays behind).
Table_Image::~Table_Image() {
  const std::lock_guard<std::mutex> hold(pools_lock());
  // The references go before the sweeps: as members they would otherwise outlive this body, and
  // the sweeps would find the rows still in use.
  data_rows_.clear();
  view_rows_.clear();
  pool_of<Data_Row>().sweep();
  pool_of<Row_Copy>().sweep();
}

Table_Image::Table_Image(const View_Table& view) {
  const std::lock_guard<std::mutex> hold(pools_lock());
  // Sorted by address and searched: two blocks instead of a map node for every row and
  // cell, which the kept copies made meanwhile would have stood among.
  std::vector<std::pair<const Data_Row*, int>> row_number;
  // Stays empty without a source, and every shown fragment then counts as an orphan.
  std::vector<std::pair<const Data_Cell*, Cell_Place>> cell_place;
  if (const Data_Table* source = view.source) {
    has_source_ = true;
    source_col_count_ = source->col_count();
    for (int c = 0; c < source_col_count_; ++c) source_col_types_.push_back(source->get_col_type(c));
    for (const Data_Row* d = source->first_row(); d; d = d->next_row()) {
      // The index this row gets in data_rows_ from the push_back below.
      const int n = static_cast<int>(data_rows_.size());
      row_number.emplace_back(d, n);
      for (int c = 0; c < d->cell_count(); ++c)
        if (const Data_Cell* cell = d->cell(c)) cell_place.emplace_back(cell, Cell_Place{n, c});
      data_rows_.push_back(share(*d));
    }
    // Both lists are complete now, and find_by_address needs them sorted.
    sort_by_address(row_number);
    sort_by_address(cell_place);
  }

  std::unordered_map<const Pdf_Text*, int> orphan_number;
  auto reference = [&](const Pdf_Text* f) {
    Fragment_Ref ref;
    // The owner is followed only once it was found among the source's cells; a null owner, or one
    // from elsewhere, is not found and the fragment is kept as an orphan.
    if (const Cell_Place* place = find_by_address(cell_place, f->owner); place && f->owner->holds(f)) {
      ref.row = place->row;
      ref.col = place->col;
      ref.index = f->owner->index_of(f);
      return ref;
    }
    // Kept apart, once however many cells show it.
    auto [it, added] = orphan_number.emplace(f, static_cast<int>(orphans_.size()));
    // The first meeting stores a copy under the next number. Another cell showing f gets the same
    // number, so restore makes one fragment for both.
    if (added) {
      auto cell = std::make_unique<Data_Cell>();
      cell->add_fragment(std::make_unique<Pdf_Text>(cell.get(), *f));
      orphans_.push_back(std::move(cell));
    }
    // row keeps its default of -1, which marks the index as one into orphans_.
    ref.index = it->second;
    return ref;
  };

  for (const View_Row* r = view.first_root(); r; r = r->next_row()) {
    Row_Copy copy;
    // Rows that are not in the source's list are left out.
    for (const Data_Row* d : r->rows) {
      if (const int* n = find_by_address(row_number, d)) copy.data_rows.push_back(*n);
    }
    // One entry for each slot, so an empty slot keeps its place with present false.
    copy.cells.resize(static_cast<size_t>(r->cell_count()));
    for (int c = 0; c < r->cell_count(); ++c) {
      const View_Cell* vc = r->cell(c);
      if (vc == nullptr) continue;
      Cell_Copy& cell = copy.cells[static_cast<size_t>(c)];
      cell.present = true;
      cell.span = vc->span;
      for (const Pdf_Text* f : vc->fragments()) cell.fragments.push_back(reference(f));
    }
    copy.flags = r->flags;
    copy.resource = r->resource;
    copy.value.assign(r->value);
    copy.kind_hint = r->kind_hint;
    copy.inserted = r->inserted;
    copy.in_resources = r->in_resources;
    copy.checked = r->checked;
    copy.hidden = r->hidden;
    // Comes last, as the hash and the comparison need the finished content.
    view_rows_.push_back(share(std::move(copy)));
  }

  for (int p = 0; p < view.column_record_count(); ++p) {
    Column_Copy col;
    // A missing record stays at the defaults; restore then gives the position its own number and
    // shows it.
    if (const Pdf_Column* c = view.column(p)) col = {true, c->index, c->visible};
    columns_.push_back(col);
  }
  col_count_ = view.col_count();
  roles_ = view.roles;
  tag_ = view.tag;
  flag_ = view.flag;
  errors_ = view.errors;
  any_attributes_ = view.any_attributes;
  skip_duplicates_ = view.skip_duplicates;
}

void Table_Image::restore(View_Table& view) const {
  view.clear();  // first: the view rows show fragments of the source's cells
  std::vector<Data_Row*> rows;
  // Unless both the view and the image have a source, rows stays empty: a source that exists is
  // left as it is, and references to data rows resolve to nothing below.
  if (Data_Table* source = view.source; source && has_source_) {
    source->clear();
    source->set_col_count(0);
    source->set_col_count(source_col_count_);
    for (int c = 0; c < source_col_count_; ++c) source->set_col_type(c, source_col_types_[static_cast<size_t>(c)]);
    rows.reserve(data_rows_.size());
    // Appended in order, so rows[n] is the new twin of data_rows_[n]. The table gets a copy
    // because the kept row is shared with other images and must not change.
    for (const auto& d : data_rows_) rows.push_back(static_cast<Data_Row*>(source->append_row(copy_of(*d))));
  }
  std::vector<Pdf_Text*> orphans;
  orphans.reserve(orphans_.size());
  for (const auto& kept : orphans_) {
    Data_Cell* cell = view.add_owned_cell();
    // Entry i answers to kept orphan i. The new fragment sits in a cell the view owns.
    orphans.push_back(cell->add_fragment(std::make_unique<Pdf_Text>(cell, *kept->fragment(0))));
  }

  view.clear_columns();
  view.set_col_count(col_count_);
  for (int p = 0; p < static_cast<int>(columns_.size()); ++p) {
    const Column_Copy& col = columns_[static_cast<size_t>(p)];
    view.set_column_index(p, col.present ? col.index : p);
    view.set_column_visible(p, col.present ? col.visible : true);
  }
  view.roles = roles_;
  view.tag = tag_;
  view.flag = flag_;
  view.errors = errors_;
  view.any_attributes = any_attributes_;
  view.skip_duplicates = skip_duplicates_;

  // Row 3, column 2, index 0 gives the first fragment in column 2 of rows[3]; row -1 with index 4
  // gives orphans[4]. Null means that the source row or its cell is not there.
  auto fragment = [&](const Fragment_Ref& ref) -> Pdf_Text* {
    if (ref.row < 0) return orphans[static_cast<size_t>(ref.index)];
    if (ref.row >= static_cast<int>(rows.size())) return nullptr;
    const Data_Cell* cell = rows[static_cast<size_t>(ref.row)]->cell(ref.col);
    return cell ? cell->fragment(ref.index) : nullptr;
  };
  for (const auto& kept : view_rows_) {
    const Row_Copy& copy = *kept;
    View_Row* r = view.add_row();
    r->set_cell_count(static_cast<int>(copy.cells.size()));
    for (int n : copy.data_rows)
      if (n < static_cast<int>(rows.size())) r->rows.push_back(rows[static_cast<size_t>(n)]);
    for (int c = 0; c < static_cast<int>(copy.cells.size()); ++c) {
      const Cell_Copy& cell = copy.cells[static_cast<size_t>(c)];
      if (!cell.present) continue;
      View_Cell* vc = r->cell_create(c);
      vc->span = cell.span;
      // Appending keeps the fragments in their kept order; a reference that resolves to null is
      // skipped.
      for (const Fragment_Ref& ref : cell.fragments)
        if (Pdf_Text* f = fragment(ref)) vc->insert_fragment(vc->fragment_count(), f);
      // Called once the last fragment is in.
      vc->rebuild_text();
    }
    r->flags = copy.flags;
    r->resource = copy.resource;
    r->value.assign(copy.value);
    r->kind_hint = copy.kind_hint;
    r->inserted = copy.inserted;
    r->in_resources = copy.in_resources;
    r->checked = copy.checked;
    r->hidden = copy.hidden;
  }
}
