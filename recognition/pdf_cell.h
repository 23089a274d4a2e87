#pragma once
// Text fragments and cells of the recognised table.
//
// Ownership: every Pdf_Text belongs to exactly one Data_Cell (its owner). A View_Cell
// shows fragments that Data_Cells own and never deletes one itself; removing a fragment
// goes through its owner (Pdf_Text::remove). A removed fragment leaves the cell's list
// but stays allocated, owned by the cell, until the cell itself is deleted: another
// view cell may still point at it until the view is rebuilt.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kv/kvtxlib/node_pool.h"
#include "recognition/fragment_list.h"

class Data_Cell;
class View_Cell;

// Marks the recognition sets on a fragment.
enum Pdf_Text_Mark : int {
  MARK_CPV = 0,        // a CPV code was found in it
  MARK_STWIOR = 1,     // an ST (STWiOR) code
  MARK_KOD_INDYW = 2,  // an individual code
  MARK_DUPLICATE = 3,  // equal to the fragment shown before it
};

// Fragments and cells, a few per table cell, live in the node pool.
class Pdf_Text final : public Pooled {
public:
  explicit Pdf_Text(Data_Cell* owner, std::string text = {});
  Pdf_Text(Data_Cell* owner, std::string_view text);
  // Copies text, marks and origin column of other; the owner is the one given.
  Pdf_Text(Data_Cell* owner, const Pdf_Text& other);
  Pdf_Text(const Pdf_Text&) = delete;
  Pdf_Text& operator=(const Pdf_Text&) = delete;

  std::string text;                       // Windows-1250
  Data_Cell* owner = nullptr;             // not owned: the cell whose list holds this
  std::array<std::uint8_t, 4> marks{};    // by Pdf_Text_Mark
  std::int32_t origin_col = -1;           // data column in which the word run's x lay

  bool is_empty() const { return text.empty(); }

  // Deletes this fragment from its owner (this object is gone afterwards).
  void remove();
  // Appends other's text to this one, then removes other from its owner.
  void append_and_remove(Pdf_Text* other);

  struct Split {
    Pdf_Text* before = nullptr;  // the text before the prefix, when not blank
    Pdf_Text* head = nullptr;    // the prefix itself
  };
  // When prefix occurs in the text (first occurrence): the text before it becomes a
  // fragment of the owner inserted before this one, and is also shown by view at
  // view_index when a view cell is given; a blank leading text is dropped instead.
  // The prefix becomes a fragment of its own inserted before this one (not shown by
  // the view); this fragment keeps the text after it. Nothing changes, and both
  // results are NULL, when prefix does not occur or is empty.
  Split split_at(View_Cell* view, int view_index, std::string_view prefix);
};

class Pdf_Cell : public Pooled {
public:
  virtual ~Pdf_Cell() = default;
  Pdf_Cell(const Pdf_Cell&) = delete;
  Pdf_Cell& operator=(const Pdf_Cell&) = delete;

  std::int32_t span = 0;  // further columns the cell's text reaches into

  int fragment_count() const { return static_cast<int>(fragments_.size()); }
  // NULL when i is out of range.
  Pdf_Text* fragment(int i) const {
    if (i < 0 || i >= fragment_count()) return nullptr;
    return fragments_[static_cast<size_t>(i)];
  }
  const Fragment_List& fragments() const { return fragments_; }
  // Position of f; 0 when the cell does not hold it (callers pass fragments they hold).
  int index_of(const Pdf_Text* f) const;
  bool holds(const Pdf_Text* f) const;

  // True when every fragment's text is empty (also without fragments).
  bool is_empty() const {
    for (const Pdf_Text* f : fragments_)
      if (!f->is_empty()) return false;
    return true;
  }
  // Some fragment contains s (case-sensitive substring, blanks matched as phrases are:
  // printout_words.h), searched from the last.
  bool contains(std::string_view s) const;
  bool contains_cstr(const char* s) const { return contains(s ? std::string_view(s) : std::string_view()); }
  // Exactly one fragment, whose text equals s as a phrase (printout_words.h).
  bool equals(std::string_view s) const;

protected:
  Pdf_Cell() = default;
  Fragment_List fragments_;  // Data_Cell: owned; View_Cell: observed
};

// A cell of a data row; owns its fragments.
class Data_Cell final : public Pdf_Cell {
public:
  Data_Cell() = default;
  ~Data_Cell() override;

  // Appends / inserts before position i (clamped to the list); the cell becomes the
  // fragment's owner. Returns the fragment.
  Pdf_Text* add_fragment(std::unique_ptr<Pdf_Text> f);
  Pdf_Text* insert_fragment(int i, std::unique_ptr<Pdf_Text> f);
  // A new fragment with the text, appended.
  Pdf_Text* add_text(std::string text, std::int32_t origin_col = -1);
  // The same, the fragment made straight from the text (no origin column).
  Pdf_Text* append_text(std::string_view text);

  // Removes f from the list (it is released with the cell); a cell left without
  // fragments gets one empty fragment. Nothing when the cell does not hold f.
  void delete_fragment(Pdf_Text* f);
  // Takes f out of the list without deleting it (NULL when the cell does not hold it);
  // unlike delete_fragment, the list may be left empty.
  std::unique_ptr<Pdf_Text> release_fragment(Pdf_Text* f);

  // Removes all fragments and makes one with s.
  void set_text(std::string_view s);
  // Trims blanks, cuts the text at every 0xA0 and line feed into fragments (the cut
  // bytes are dropped; the rest after the last cut is a fragment even when empty) and
  // widens the span. A NULL text adds a fragment only to a cell that has none.
  void add_lines(const char* text, std::int32_t origin_col, std::int32_t span);
  // The same for a text that is there (not NULL).
  void add_lines(std::string_view text, std::int32_t origin_col, std::int32_t span);
  // The same; a text that needs no trimming or cutting moves into the cell's first fragment.
  void add_lines(std::string&& text, std::int32_t origin_col, std::int32_t span);
  // Removes empty fragments, first to last, while more than one remains.
  void drop_empty_fragments();
  // span and copies of o's fragments in place of this cell's.
  void assign(const Pdf_Cell& o);

private:
  // f as the first fragment of a cell that has none, from origin_col, the span widened.
  void add_only_fragment(std::unique_ptr<Pdf_Text> f, std::int32_t origin_col, std::int32_t line_span);
  void reserve_retired(size_t more);
  void retire(Pdf_Text* f);
  // Removed from the list, still owned. Made at the first removal: few cells ever lose a
  // fragment, and the table holds a cell for every column of every row.
  std::unique_ptr<std::vector<std::unique_ptr<Pdf_Text>>> retired_;
};
