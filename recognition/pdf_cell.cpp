#include "recognition/pdf_cell.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "recognition/printout_words.h"
#include "recognition/view_cell.h"
#include "platform/win/codepage.h"

namespace {
bool is_blank_text(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// Room for more elements, growing at least twofold: reserving exactly what the next
// insert needs would copy the whole vector on every insert, quadratic for a cell of
// one fragment per word.
template <class Vector>
void reserve_room(Vector& v, size_t more) {
  const size_t needed = v.size() + more;
  if (needed > v.capacity()) v.reserve(std::max(needed, 2 * v.capacity()));
}
}  // namespace

// ---- Pdf_Text ------------------------------------------------------------------

Pdf_Text::Pdf_Text(Data_Cell* owner_cell, std::string initial_text)
    : text(std::move(initial_text)), owner(owner_cell) {}

Pdf_Text::Pdf_Text(Data_Cell* owner_cell, std::string_view initial_text) : text(initial_text), owner(owner_cell) {}

Pdf_Text::Pdf_Text(Data_Cell* owner_cell, const Pdf_Text& other)
    : text(other.text), owner(owner_cell), marks(other.marks), origin_col(other.origin_col) {}

void Pdf_Text::remove() {
  if (owner) owner->delete_fragment(this);
}

void Pdf_Text::append_and_remove(Pdf_Text* other) {
  if (other == nullptr || other == this) return;
  text += other->text;
  other->remove();
}

Pdf_Text::Split Pdf_Text::split_at(View_Cell* view, int view_index, std::string_view prefix) {
  Split result;
  if (prefix.empty() || owner == nullptr || !owner->holds(this)) return result;
  const size_t p = text.find(prefix);
  if (p == std::string::npos) return result;

  Data_Cell* cell = owner;
  if (p > 0) {
    std::string leading = text.substr(0, p);
    if (!is_blank_text(leading)) {
      auto before = std::make_unique<Pdf_Text>(cell, std::move(leading));
      before->origin_col = origin_col;
      result.before = cell->insert_fragment(cell->index_of(this), std::move(before));
      if (view) view->insert_fragment(view_index, result.before);
    }
  }
  auto head = std::make_unique<Pdf_Text>(cell, std::string(prefix));
  head->origin_col = origin_col;
  result.head = cell->insert_fragment(cell->index_of(this), std::move(head));
  text.erase(0, p + prefix.size());
  return result;
}

// ---- Pdf_Cell ------------------------------------------------------------------

int Pdf_Cell::index_of(const Pdf_Text* f) const {
  auto it = std::find(fragments_.begin(), fragments_.end(), f);
  return it == fragments_.end() ? 0 : static_cast<int>(it - fragments_.begin());
}

bool Pdf_Cell::holds(const Pdf_Text* f) const {
  return std::find(fragments_.begin(), fragments_.end(), f) != fragments_.end();
}

bool Pdf_Cell::contains(std::string_view s) const {
  for (auto it = fragments_.rbegin(); it != fragments_.rend(); ++it)
    if (contains_phrase((*it)->text, s)) return true;
  return false;
}

bool Pdf_Cell::equals(std::string_view s) const {
  return fragments_.size() == 1 && equals_phrase(fragments_[0]->text, s);
}

// ---- Data_Cell -----------------------------------------------------------------

Data_Cell::~Data_Cell() {
  for (Pdf_Text* f : fragments_) delete f;
}

void Data_Cell::reserve_retired(size_t more) {
  if (!retired_) retired_ = std::make_unique<std::vector<std::unique_ptr<Pdf_Text>>>();
  reserve_room(*retired_, more);
}

void Data_Cell::retire(Pdf_Text* f) {
  reserve_retired(1);
  retired_->emplace_back(f);
}

Pdf_Text* Data_Cell::add_fragment(std::unique_ptr<Pdf_Text> f) {
  return insert_fragment(fragment_count(), std::move(f));
}

Pdf_Text* Data_Cell::insert_fragment(int i, std::unique_ptr<Pdf_Text> f) {
  if (!f) return nullptr;
  i = std::clamp(i, 0, fragment_count());
  f->owner = this;
  reserve_room(fragments_, 1);  // so that the insert below cannot throw
  Pdf_Text* raw = f.release();
  fragments_.insert(fragments_.begin() + i, raw);
  return raw;
}

Pdf_Text* Data_Cell::add_text(std::string text, std::int32_t origin_col) {
  auto f = std::make_unique<Pdf_Text>(this, std::move(text));
  f->origin_col = origin_col;
  return add_fragment(std::move(f));
}

Pdf_Text* Data_Cell::append_text(std::string_view text) {
  reserve_room(fragments_, 1);  // so that the push_back below cannot throw
  auto* f = new Pdf_Text(this, text);
  fragments_.push_back(f);
  return f;
}

void Data_Cell::delete_fragment(Pdf_Text* f) {
  std::unique_ptr<Pdf_Text> gone = release_fragment(f);
  if (!gone) return;
  retire(gone.release());
  if (fragments_.empty()) add_text({});
}

std::unique_ptr<Pdf_Text> Data_Cell::release_fragment(Pdf_Text* f) {
  auto it = std::find(fragments_.begin(), fragments_.end(), f);
  if (it == fragments_.end()) return nullptr;
  fragments_.erase(it);
  return std::unique_ptr<Pdf_Text>(f);
}

void Data_Cell::set_text(std::string_view s) {
  reserve_retired(fragments_.size());  // so that no retire below can throw
  for (Pdf_Text* f : fragments_) retire(f);
  fragments_.clear();
  add_text(std::string(s));
}

void Data_Cell::add_lines(const char* text, std::int32_t origin_col, std::int32_t line_span) {
  if (text != nullptr) {
    add_lines(std::string_view(text), origin_col, line_span);
    return;
  }
  if (fragments_.empty()) add_text({}, origin_col);
  span = std::max(span, line_span);
}

void Data_Cell::add_lines(std::string_view text, std::int32_t origin_col, std::int32_t line_span) {
  std::string_view rest = text;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  // Cut at every no-break space and line feed. Every run of the table passes here, and
  // most hold neither: each is looked for with memchr, and looked for again only past
  // the place it was last found.
  const char* const begin = rest.data();
  const char* const end = begin + rest.size();
  const auto next = [end](const char* from, char c) {
    const void* at = from < end ? std::memchr(from, c, static_cast<size_t>(end - from)) : nullptr;
    return at ? static_cast<const char*>(at) : end;
  };
  const char* space = next(begin, '\xA0');
  const char* feed = next(begin, '\n');
  if (space == end && feed == end && fragments_.empty()) {
    // The common case, a run of one line into a new cell: its fragment is made in place.
    add_only_fragment(std::make_unique<Pdf_Text>(this, rest), origin_col, line_span);
    return;
  }
  const char* from = begin;
  while (space != end || feed != end) {
    const char* cut = std::min(space, feed);
    add_text(std::string(from, cut), origin_col);
    from = cut + 1;
    if (space == cut) space = next(from, '\xA0');
    if (feed == cut) feed = next(from, '\n');
  }
  add_text(std::string(from, end), origin_col);
  span = std::max(span, line_span);
}

void Data_Cell::add_lines(std::string&& text, std::int32_t origin_col, std::int32_t line_span) {
  const auto holds = [&text](char c) { return std::memchr(text.data(), c, text.size()) != nullptr; };
  const bool whole = fragments_.empty() && !text.empty() && text.front() != ' ' && text.back() != ' ' &&
                     !holds('\xA0') && !holds('\n');
  if (!whole) {
    add_lines(std::string_view(text), origin_col, line_span);
    return;
  }
  add_only_fragment(std::make_unique<Pdf_Text>(this, std::move(text)), origin_col, line_span);
}

void Data_Cell::add_only_fragment(std::unique_ptr<Pdf_Text> f, std::int32_t origin_col, std::int32_t line_span) {
  f->origin_col = origin_col;
  fragments_.push_back(f.release());  // an empty list holds one entry in place
  span = std::max(span, line_span);
}

void Data_Cell::drop_empty_fragments() {
  for (size_t i = 0; i < fragments_.size() && fragments_.size() > 1;) {
    if (fragments_[i]->is_empty()) {
      retire(fragments_[i]);
      fragments_.erase(fragments_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void Data_Cell::assign(const Pdf_Cell& o) {
  if (&o == this) return;
  span = o.span;
  std::vector<std::unique_ptr<Pdf_Text>> copies;
  copies.reserve(o.fragments().size());
  for (const Pdf_Text* f : o.fragments()) copies.push_back(std::make_unique<Pdf_Text>(this, *f));
  reserve_retired(fragments_.size());  // so that no retire below can throw
  for (Pdf_Text* f : fragments_) retire(f);
  fragments_.clear();
  for (auto& c : copies) fragments_.push_back(c.release());
}
