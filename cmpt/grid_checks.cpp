/*
 * Holds one check bit per row and a running count of the set bits. Row_Checks compares the old bit
 * before it writes and moves the count only when the bit flips. Marks can go in only after
 * set_row_count has made room, since rows at or past the row count are refused. mark and set_range
 * report each change; load and a shrinking row count stay silent.
 */
#include "cmpt/grid_checks.h"

#include <algorithm>

void TBoolArray::SetSize(int n) {
  if (n <= 0) return;
  const size_t needed = (size_t(n) + 7) / 8;
  if (needed <= bytes_.size()) return;
  // Rounds up to whole hundreds of bytes: 801 bits need 101 bytes and get 200.
  bytes_.resize((needed + 99) / 100 * 100, 0);
}

bool TBoolArray::Get(int i) const {
  return i >= 0 && size_t(i / 8) < bytes_.size() && (bytes_[size_t(i / 8)] >> (i % 8)) & 1;
}

void TBoolArray::Set(int i, bool value) {
  if (i < 0 || size_t(i / 8) >= bytes_.size()) return;
  const std::uint8_t bit = std::uint8_t(1u << (i % 8));
  if (value)
    bytes_[size_t(i / 8)] |= bit;
  else
    bytes_[size_t(i / 8)] &= std::uint8_t(~bit);
}

void TBoolArray::Clear() { std::fill(bytes_.begin(), bytes_.end(), 0); }

void Row_Checks::set_row_count(int rows) {
  // Rows that go away lose their marks, so the count stays the number of checked rows.
  for (int r = std::max(rows, 0); r < row_count_; ++r) {
    if (!bits_.Get(r)) continue;
    bits_.Set(r, false);
    --count_;
  }
  row_count_ = std::max(rows, 0);
  bits_.SetSize(row_count_);
}

bool Row_Checks::mark(int row, bool state) {
  if (row < 0 || row >= row_count_ || bits_.Get(row) == state) return false;
  bits_.Set(row, state);
  count_ += state ? 1 : -1;
  if (on_row_changed) on_row_changed(row, !state);
  return true;
}

void Row_Checks::load(int row, bool state) {
  if (row < 0 || row >= row_count_ || bits_.Get(row) == state) return;
  bits_.Set(row, state);
  count_ += state ? 1 : -1;
}

int Row_Checks::set_range(int first, int last, bool state) {
  if (first > last) std::swap(first, last);
  int changed = 0;
  for (int r = std::max(first, 0); r <= last && r < row_count_; ++r) changed += mark(r, state);
  return changed;
}
