#pragma once
// A copy of the whole step-2 table (the source's data rows, the view rows and which
// fragments each view cell shows), taken before a change that runs the recognition
// again. The recognition rebuilds the view rows and changes the source in place, so
// such a change is not taken back by running it once more under the old settings: the
// copy is put back instead, cell for cell.
//
// Kept rows never change, and the copies of every image alive share them: a row equal
// to one another image keeps is not copied again. Each template switch of a large
// printout takes an image, and most of its rows are those of the image before, so an
// image costs about what the change before it changed.
//
// The kept rows' small parts take their memory from the node pool, and an image's arrays
// of an entry a row are blocks mapped apart: a history of many switches holds tens of
// megabytes of them, for which the general heap would grow, to be kept pinned, after the
// document is closed, by the few objects made among them meanwhile.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kv/kvtxlib/node_pool.h"
#include "recognition/view_table.h"

class Table_Image {
public:
  // Copies view and its source (when it has one).
  explicit Table_Image(const View_Table& view);
  Table_Image(const Table_Image&) = delete;
  Table_Image& operator=(const Table_Image&) = delete;
  ~Table_Image();

  // Replaces the rows of view and of its source by fresh copies of the kept ones, and
  // the view's columns and roles by the kept ones. Every row object of both tables is
  // new afterwards; the image stays as it is and can be put back again.
  void restore(View_Table& view) const;

private:
  // Where a shown fragment lives: fragment `index` of the cell in column `col` of kept
  // data row `row`; row -1: kept fragment `index` of orphans_ (a fragment no data row
  // of the source holds, such as a computed norm's).
  struct Fragment_Ref {
    int row = -1;
    int col = 0;
    int index = 0;
    bool operator==(const Fragment_Ref&) const = default;
  };
  struct Cell_Copy {
    bool present = false;
    std::int32_t span = 0;
    std::vector<Fragment_Ref, Pool_Allocator<Fragment_Ref>> fragments;
    bool operator==(const Cell_Copy&) const = default;
  };
  struct Row_Copy {
    std::vector<int, Pool_Allocator<int>> data_rows;          // indices into data_rows_
    std::vector<Cell_Copy, Pool_Allocator<Cell_Copy>> cells;  // by slot
    View_Row_Flags flags;
    std::uint8_t resource = 0;
    std::basic_string<char, std::char_traits<char>, Pool_Allocator<char>> value;
    std::int32_t kind_hint = -1;
    std::uint8_t inserted = 0;
    std::uint8_t in_resources = 0;
    std::uint8_t checked = 0;
    std::uint8_t hidden = 0;
    bool operator==(const Row_Copy&) const = default;
    static void* operator new(std::size_t size) { return Pooled::operator new(size); }
    static void operator delete(void* p, std::size_t size) noexcept { Pooled::operator delete(p, size); }
  };
  struct Column_Copy {
    bool present = false;
    std::int32_t index = 0;
    bool visible = true;
  };

  // The kept copy equal to the row, shared with the images that keep one; a new copy
  // when none does.
  static std::shared_ptr<const Data_Row> share(const Data_Row& row);
  static std::shared_ptr<const Row_Copy> share(Row_Copy&& row);

  // Arrays of the allocator's blocks mapped apart once they are large.
  template <class T> struct Mapped_Allocator {
    using value_type = T;
    Mapped_Allocator() = default;
    template <class U> Mapped_Allocator(const Mapped_Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocate_bytes(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { release_bytes(p, n * sizeof(T)); }
    template <class U> bool operator==(const Mapped_Allocator<U>&) const noexcept { return true; }
  };
  static void* allocate_bytes(std::size_t size);
  static void release_bytes(void* p, std::size_t size) noexcept;

  // the source's rows in order; never changed
  std::vector<std::shared_ptr<const Data_Row>, Mapped_Allocator<std::shared_ptr<const Data_Row>>> data_rows_;
  std::vector<std::unique_ptr<Data_Cell>> orphans_;  // one fragment each; owned
  // never changed
  std::vector<std::shared_ptr<const Row_Copy>, Mapped_Allocator<std::shared_ptr<const Row_Copy>>> view_rows_;
  std::vector<Column_Copy> columns_;                  // by display position
  std::vector<std::int32_t> source_col_types_;
  int source_col_count_ = 0;
  bool has_source_ = false;
  int col_count_ = 0;
  std::array<std::int32_t, ROLE_COUNT> roles_{};
  std::string tag_;
  std::uint8_t flag_ = 0;
  std::uint8_t errors_ = 0;
  std::uint8_t any_attributes_ = 0;
  bool skip_duplicates_ = false;
};
