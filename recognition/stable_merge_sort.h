#pragma once
// A stable bottom-up merge sort that stays in bounds and terminates whatever the
// comparison answers. The layout comparison ("same line when within half the smaller
// height") is not a strict weak ordering, so std::sort (and qsort) may not be used with
// it; here such a comparison only makes the order of near-ties arbitrary.
#include <algorithm>
#include <cstddef>
#include <vector>

// compare(a, b) < 0 when a must come before b.
template <class T, class Compare>
void stable_merge_sort(std::vector<T>& items, Compare compare) {
  const std::size_t n = items.size();
  if (n < 2) return;
  std::vector<T> buffer(items);
  std::vector<T>* from = &items;
  std::vector<T>* to = &buffer;
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n);
      const std::size_t hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        // Take from the right run only when it must come first: ties keep their order.
        if (compare((*from)[j], (*from)[i]) < 0)
          (*to)[k++] = (*from)[j++];
        else
          (*to)[k++] = (*from)[i++];
      }
      while (i < mid) (*to)[k++] = (*from)[i++];
      while (j < hi) (*to)[k++] = (*from)[j++];
    }
    std::swap(from, to);
  }
  if (from != &items) items.swap(*from);
}
