#pragma once
// The order in which the layout reader takes a page's elements: texts by line, then x,
// then id, and ruling lines by y1, then x1, after every text. Header only: the reader and
// its tests share it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "recognition/stable_merge_sort.h"

// The name ids of the elements the order knows (the layout format's name table).
inline constexpr std::int16_t LAYOUT_TEXT_TAG = 2;
inline constexpr std::int16_t LAYOUT_LINE_TAG = 8;

// What the layout order looks at of an element, small enough for the sort to move
// cheaply: a line's y1 and x1 or a text's y, x and height as at and along.
struct Layout_Sort_Key {
  double at = 0, along = 0, height = 0;
  int id = 0;
  std::int16_t tag = -1;     // a name id
  std::uint16_t index = 0;   // the element's place before the sort (a page holds fewer)
};

// Lines by y1 then x1; texts by line (y apart by more than half the smaller height),
// then x, then id; otherwise by name id. Not a strict weak ordering: sort only with
// stable_merge_sort.
inline int compare_layout_keys(const Layout_Sort_Key& a, const Layout_Sort_Key& b) {
  if (a.tag == LAYOUT_LINE_TAG && b.tag == LAYOUT_LINE_TAG) {
    if (a.at != b.at) return a.at < b.at ? -1 : 1;
    if (a.along != b.along) return a.along < b.along ? -1 : 1;
    return 0;
  }
  if (a.tag == LAYOUT_TEXT_TAG && b.tag == LAYOUT_TEXT_TAG) {
    if (std::fabs(a.at - b.at) > 0.5 * std::min(a.height, b.height)) return a.at < b.at ? -1 : 1;
    if (a.along != b.along) return a.along < b.along ? -1 : 1;
    if (a.id != b.id) return a.id < b.id ? -1 : 1;
    return 0;
  }
  if (a.tag != b.tag) return a.tag < b.tag ? -1 : 1;
  return 0;
}

// Two ruling lines' keys in the layout order: by y1, then x1.
inline bool line_key_before(const Layout_Sort_Key& a, const Layout_Sort_Key& b) {
  return a.at < b.at || (a.at == b.at && a.along < b.along);
}

// std::stable_sort's order of a page's line keys (finite values: a strict weak ordering).
// They come nearly in order (a rule's two edges swapped, a table's columns after its
// rows), which insertion with a binary search puts right with few moves; once the moves
// pass a few for every key the rest is left to std::stable_sort (what insertion has
// ordered keeps its ties in order, so the result is the same).
inline void sort_line_keys(std::vector<Layout_Sort_Key>::iterator first, std::vector<Layout_Sort_Key>::iterator last) {
  const std::ptrdiff_t limit = 32 * (last - first);
  std::ptrdiff_t moved = 0;
  for (auto i = first; i != last; ++i) {
    if (i == first || !line_key_before(*i, *(i - 1))) continue;
    const auto at = std::upper_bound(first, i, *i, line_key_before);
    moved += i - at;
    if (moved > limit) {
      std::stable_sort(first, last, line_key_before);
      return;
    }
    const Layout_Sort_Key held = *i;
    std::move_backward(at, i, i + 1);
    *at = held;
  }
}

// Whether the page's texts already stand in the order stable_merge_sort gives them with
// compare_layout_keys: their lines (runs of texts whose y span is within half the
// smallest height of the run) follow one another, each lying more than half the page's
// tallest text below the one before, and each runs by x, then id; the keys are of texts
// and lines only, all finite. The comparison is then a strict weak ordering on the page,
// which any stable sort follows: the texts stay as they are and the lines, ordered by y1
// and x1, follow them. text_count (may be nullptr) receives the number of texts.
inline bool texts_in_line_order(const std::vector<Layout_Sort_Key>& keys, std::size_t* text_count = nullptr) {
  double tallest = 0;
  std::size_t texts = 0;
  for (const Layout_Sort_Key& k : keys) {
    if (!std::isfinite(k.at) || !std::isfinite(k.along)) return false;
    if (k.tag == LAYOUT_TEXT_TAG) {
      if (!std::isfinite(k.height)) return false;
      tallest = std::max(tallest, k.height);
      ++texts;
    } else if (k.tag != LAYOUT_LINE_TAG) {
      return false;
    }
  }
  const double apart = 0.5 * tallest;
  const Layout_Sort_Key* previous = nullptr;
  double low = 0, high = 0, lowest_height = 0;  // of the line of texts being read
  bool earlier_line = false;
  double earlier_high = 0;                      // of the line before it
  for (const Layout_Sort_Key& k : keys) {
    if (k.tag != LAYOUT_TEXT_TAG) continue;
    if (previous != nullptr) {
      const double l = std::min(low, k.at), h = std::max(high, k.at), m = std::min(lowest_height, k.height);
      if (h - l <= 0.5 * m) {  // on the line
        if (k.along < previous->along || (k.along == previous->along && k.id < previous->id)) return false;
        low = l;
        high = h;
        lowest_height = m;
        previous = &k;
        continue;
      }
      if (earlier_line && !(low - earlier_high > apart)) return false;
      earlier_line = true;
      earlier_high = high;
    }
    low = high = k.at;
    lowest_height = k.height;
    previous = &k;
  }
  if (earlier_line && !(low - earlier_high > apart)) return false;
  if (text_count != nullptr) *text_count = texts;
  return true;
}

// The order stable_merge_sort gives with compare_layout_keys, found without the sort
// when the page's texts already stand in it (texts_in_line_order): the texts stay as they
// are and the lines, ordered by y1 and x1, follow them. False, with the keys untouched,
// for any other page.
inline bool order_texts_in_line_order(std::vector<Layout_Sort_Key>& keys) {
  std::size_t texts = 0;
  if (!texts_in_line_order(keys, &texts)) return false;
  std::vector<Layout_Sort_Key> ordered(keys.size());
  std::size_t next_text = 0, next_line = texts;
  for (const Layout_Sort_Key& k : keys) ordered[k.tag == LAYOUT_TEXT_TAG ? next_text++ : next_line++] = k;
  sort_line_keys(ordered.begin() + static_cast<std::ptrdiff_t>(texts), ordered.end());
  keys.swap(ordered);
  return true;
}

// The keys in layout order, as stable_merge_sort with compare_layout_keys leaves them.
inline void sort_layout_keys(std::vector<Layout_Sort_Key>& keys) {
  if (keys.size() < 2 || order_texts_in_line_order(keys)) return;
  stable_merge_sort(keys, compare_layout_keys);
}
