#include "recognition/view_cell.h"

#include <algorithm>
#include <vector>

namespace {
// Every fragment is there and holds text.
bool none_empty(const Pdf_Cell& c) {
  for (const Pdf_Text* f : c.fragments())
    if (f == nullptr || f->is_empty()) return false;
  return true;
}
}  // namespace

void View_Cell::add_fragment(Pdf_Text* f, bool skip_duplicates) {
  if (f == nullptr || holds(f)) return;  // shown twice, it would be deleted twice
  if (f->is_empty() && !fragments_.empty()) return;
  if (!fragments_.empty() && fragments_.front()->is_empty()) fragments_.erase(fragments_.begin());
  if (skip_duplicates) {
    if (f->marks[MARK_DUPLICATE] && !fragments_.empty()) return;
    if (!fragments_.empty() && fragments_.back()->text == f->text) {
      f->marks[MARK_DUPLICATE] = 1;
      return;
    }
  }
  fragments_.push_back(f);
}

void View_Cell::add_cell(const Pdf_Cell& c, bool skip_duplicates) {
  span = std::max(span, c.span);
  add_fragments(c, skip_duplicates);
}

void View_Cell::add_fragments(const Pdf_Cell& c, bool skip_duplicates) {
  if (&c == this) return;
  // Room for all at once, growing at least twofold (a row merged line by line adds to
  // the same cells again and again).
  const size_t needed = fragments_.size() + c.fragments().size();
  if (needed > fragments_.capacity()) fragments_.reserve(std::max(needed, 2 * fragments_.capacity()));
  // A cell showing nothing yet shows c's list as it is when add_fragment would leave
  // none out (c shows no fragment twice).
  if (fragments_.empty() && shown_unchanged(c, skip_duplicates)) {
    for (Pdf_Text* f : c.fragments()) fragments_.push_back(f);
    return;
  }
  // Behind a first fragment that is no placeholder, add_fragment leaves out of fragments
  // that are not empty only those the cell shows already (unless duplicates are skipped).
  if (!skip_duplicates && !fragments_.empty() && !fragments_.front()->is_empty() && none_empty(c)) {
    for (Pdf_Text* f : c.fragments())
      if (!holds(f)) fragments_.push_back(f);
    return;
  }
  // Adding changes this cell's list alone, never c's.
  for (Pdf_Text* f : c.fragments()) add_fragment(f, skip_duplicates);
}

bool View_Cell::shown_unchanged(const Pdf_Cell& c, bool skip_duplicates) {
  // One fragment is always added; of more, an empty one or (with skip_duplicates) a
  // repeated one may be left out, and an empty first one dropped.
  if (c.fragment_count() <= 1) return true;
  return !skip_duplicates && none_empty(c);
}

void View_Cell::renew() {
  span = 0;
  text_.clear();
}

void View_Cell::insert_fragment(int i, Pdf_Text* f) {
  if (f == nullptr || holds(f)) return;
  i = std::clamp(i, 0, fragment_count());
  fragments_.insert(fragments_.begin() + i, f);
}

void View_Cell::remove_at(int i) {
  if (i < 0 || i >= fragment_count()) return;
  fragments_.erase(fragments_.begin() + i);
}

void View_Cell::remove(const Pdf_Text* f) {
  auto it = std::find(fragments_.begin(), fragments_.end(), f);
  if (it != fragments_.end()) fragments_.erase(it);
}

void View_Cell::set_count(int n) {
  if (n >= 0 && n < fragment_count()) fragments_.resize(static_cast<size_t>(n));
}

void View_Cell::delete_fragments() {
  const std::vector<Pdf_Text*> shown(fragments_.begin(), fragments_.end());
  fragments_.clear();
  for (Pdf_Text* f : shown) f->remove();
}

void View_Cell::drop_empty() {
  for (int i = fragment_count() - 1; i >= 0 && fragment_count() > 1; --i)
    if (fragments_[i]->is_empty()) fragments_.erase(fragments_.begin() + i);
}

void View_Cell::rebuild_text() {
  if (fragments_.size() == 1) {  // most cells: nothing to drop or join
    text_ = fragments_.front()->text;
    return;
  }
  drop_empty();
  text_.clear();
  size_t length = fragments_.size();  // a separator before each but the first, room for it
  for (const Pdf_Text* f : fragments_) length += f->text.size();
  text_.reserve(length);
  for (size_t i = 0; i < fragments_.size(); ++i) {
    if (i > 0) text_ += HARD_SPACE;
    text_ += fragments_[i]->text;
  }
}

void View_Cell::reset() {
  if (fragments_.empty()) return;
  std::vector<Pdf_Text*> rest(fragments_.begin() + 1, fragments_.end());
  fragments_.resize(1);
  for (Pdf_Text* f : rest) f->remove();
  fragments_.front()->text.clear();
}

void View_Cell::ensure_fragment(Data_Cell* owner, std::string_view text) {
  if (!fragments_.empty() || owner == nullptr) return;
  fragments_.push_back(owner->add_text(std::string(text)));
}

void View_Cell::show_new_text(Data_Cell& owner, std::string_view text) {
  fragments_.push_back(owner.append_text(text));
  text_.assign(text);
}

void View_Cell::keep_last() {
  if (fragments_.size() >= 2) fragments_.erase(fragments_.begin(), fragments_.end() - 1);
}

namespace {
std::vector<std::string_view> hard_space_parts(std::string_view piece) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= piece.size()) {
    size_t cut = piece.find(HARD_SPACE, start);
    if (cut == std::string_view::npos) cut = piece.size();
    if (cut > start) parts.push_back(piece.substr(start, cut - start));
    start = cut + 1;
  }
  return parts;
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
}  // namespace

Pdf_Text* View_Cell::split_off(std::string_view piece) {
  if (piece.find(HARD_SPACE) == std::string_view::npos) return split_off_part(piece);
  const std::vector<std::string_view> parts = hard_space_parts(piece);
  if (parts.empty()) return nullptr;

  std::string joined;
  for (std::string_view part : parts) joined += part;

  if (parts.size() >= 2) {
    // The piece runs over several fragments: join them into the first one.
    auto first = std::find_if(fragments_.begin(), fragments_.end(),
                              [&](const Pdf_Text* f) { return ends_with(f->text, parts[0]); });
    if (first != fragments_.end()) {
      Pdf_Text* head = *first;
      size_t j = 1;
      for (size_t i = static_cast<size_t>(first - fragments_.begin()) + 1; i < fragments_.size() && j < parts.size();) {
        Pdf_Text* f = fragments_[i];
        const bool last = j + 1 == parts.size();
        const bool match = last ? f->text.starts_with(parts[j]) : f->text == parts[j];
        if (!match) {
          ++i;
          continue;
        }
        head->text += f->text;
        fragments_.erase(fragments_.begin() + static_cast<std::ptrdiff_t>(i));
        f->remove();
        ++j;
      }
    }
  }

  return split_off_part(joined);
}

Pdf_Text* View_Cell::split_off_part(std::string_view part) {
  if (part.empty()) return nullptr;
  for (int i = 0; i < fragment_count(); ++i) {
    if (fragments_[i]->text.find(part) == std::string::npos) continue;
    return fragments_[i]->split_at(this, i, part).head;
  }
  return nullptr;
}

void View_Cell::move_text(View_Cell& from, std::string_view piece, View_Cell& to, bool skip_duplicates) {
  to.add_fragment(from.split_off(piece), skip_duplicates);
}

void View_Cell::replace_text(std::string_view edited) {
  if (fragments_.empty()) return;
  if (fragments_.size() == 1) {
    // What the general case below comes to for one fragment (a kind code written into
    // the "Typ" cell, mostly): the edited text, its no-break spaces blanks, unless it
    // is what the fragment holds.
    Pdf_Text* only = fragments_.front();
    if (only->text != edited) {
      std::string text(edited);
      std::replace(text.begin(), text.end(), HARD_SPACE, ' ');
      only->text = std::move(text);
    }
    rebuild_text();
    return;
  }
  std::string old;
  for (size_t i = 0; i < fragments_.size(); ++i) {
    if (i > 0) old += HARD_SPACE;
    old += fragments_[i]->text;
  }
  if (old == edited) {
    rebuild_text();
    return;
  }

  // The unchanged start and end may not overlap: together they are at most as long as
  // the shorter text, or an edit like "a\xA0a" -> "a" would count one byte twice.
  const size_t shorter = std::min(old.size(), edited.size());
  size_t prefix = 0;
  while (prefix < shorter && old[prefix] == edited[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == edited[edited.size() - 1 - suffix]) ++suffix;

  // Where each fragment starts in old. Fragments are found by their offsets, not by
  // counting separators, so a fragment text holding 0xA0 itself cannot shift them.
  std::vector<size_t> starts;
  starts.reserve(fragments_.size());
  size_t offset = 0;
  for (const Pdf_Text* f : fragments_) {
    starts.push_back(offset);
    offset += f->text.size() + 1;
  }
  const size_t count = fragments_.size();
  // Fragments kept at the front: the text and the separator after it lie in the
  // unchanged start. The changed middle of the edited text starts where the next one did.
  size_t kept_front = 0;
  while (kept_front + 1 < count && starts[kept_front] + fragments_[kept_front]->text.size() + 1 <= prefix) ++kept_front;
  const size_t middle_start = starts[kept_front];
  // Fragments kept at the back: the separator before them lies in the unchanged end.
  size_t kept_back = 0;
  while (kept_back + kept_front + 1 < count && starts[count - 1 - kept_back] >= old.size() - suffix + 1) ++kept_back;
  size_t middle_end = edited.size();
  if (kept_back > 0) middle_end = edited.size() - (old.size() - (starts[count - kept_back] - 1));

  std::string middle(edited.substr(middle_start, middle_end - middle_start));
  std::replace(middle.begin(), middle.end(), HARD_SPACE, ' ');
  fragments_[kept_front]->text = std::move(middle);

  const size_t last_replaced = fragments_.size() - 1 - kept_back;
  for (size_t i = last_replaced; i > kept_front; --i) {
    Pdf_Text* f = fragments_[i];
    fragments_.erase(fragments_.begin() + static_cast<std::ptrdiff_t>(i));
    f->remove();
  }
  rebuild_text();
}
