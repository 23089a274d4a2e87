#pragma once
// The row check marks of a grid: one bit per row with the number of checked rows kept
// beside them, and the range operations of the grid (only, add, up to, all, none). The
// count moves with every bit that really changes, so it always equals the checked rows.
// Plain code; the grid raises its events and repaints from what these report.
#include <cstdint>
#include <functional>
#include <vector>

// TBoolArray: bit i in byte i / 8; grows in steps of 100 bytes, never shrinks.
class TBoolArray {
public:
  // Room for n bits; new bytes are zero; a smaller n does nothing.
  void SetSize(int n);
  int Size() const { return int(bytes_.size()) * 8; }
  // A negative index or one beyond the array reads false and is not stored.
  bool Get(int i) const;
  void Set(int i, bool value);
  void Clear();

private:
  std::vector<std::uint8_t> bytes_;
};

class Row_Checks {
public:
  // Called for every row whose mark changed, with its old state.
  std::function<void(int row, bool old_state)> on_row_changed;

  void set_row_count(int rows);  // grows the bits with the rows
  bool get(int row) const { return bits_.Get(row); }
  // Sets one row's mark; false when it already had that state (or lies outside).
  bool mark(int row, bool state);
  int count() const { return count_; }
  int anchor() const { return anchor_; }
  void set_anchor(int row) { anchor_ = row; }

  // Sets a mark without reporting it (the mark is being taken from elsewhere).
  void load(int row, bool state);

  // first..last set (or cleared); the number of marks that changed.
  int set_range(int first, int last, bool state);
  // Every row from `from` to the last row.
  int set_all(int from, bool state) { return set_range(from, row_count_ - 1, state); }
  int row_count() const { return row_count_; }

private:
  TBoolArray bits_;
  int row_count_ = 0;
  int count_ = 0;
  int anchor_ = 0;
};
