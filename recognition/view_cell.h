#pragma once
// A cell of the step-2 view: shows fragments that data cells own. "Adding" never
// copies a fragment; "deleting" one deletes it from the data cell that owns it.
#include <string>
#include <string_view>

#include "recognition/pdf_cell.h"

inline constexpr char HARD_SPACE = '\xA0';

class View_Cell final : public Pdf_Cell {
public:
  View_Cell() = default;
  ~View_Cell() override = default;  // the fragments belong to data cells

  // The fragment texts joined by 0xA0, as last rebuilt.
  const std::string& text() const { return text_; }

  // Shows f. Nothing for NULL; an empty f is not added to a cell that shows a fragment;
  // an empty first fragment (a placeholder) is dropped before a fragment is added.
  // With skip_duplicates: f marked duplicate is added only to a cell without fragments,
  // and f equal to the last fragment's text is marked duplicate and not added.
  void add_fragment(Pdf_Text* f, bool skip_duplicates = false);
  // Every fragment of c through add_fragment; add_cell also takes the larger span.
  void add_cell(const Pdf_Cell& c, bool skip_duplicates = false);
  void add_fragments(const Pdf_Cell& c, bool skip_duplicates = false);

  // List operations; nothing is deleted. Out-of-range positions are clamped / ignored.
  void insert_fragment(int i, Pdf_Text* f);
  void remove_at(int i);
  void remove(const Pdf_Text* f);
  void set_count(int n);  // only shrinks

  // Deletes every shown fragment from its owner (a data cell left empty gets one empty
  // fragment, which this cell does not show).
  void delete_fragments();
  // From the last fragment backwards, stops showing empty fragments while more than one
  // remains.
  void drop_empty();
  // drop_empty, then text := the fragment texts joined by 0xA0.
  void rebuild_text();
  const std::string& get_text() { rebuild_text(); return text_; }
  // Deletes (from their owners) all fragments but the first, which gets the empty text.
  void reset();
  // When the cell shows no fragment, a new fragment owned by owner is shown, holding the
  // text (empty by default).
  void ensure_fragment(Data_Cell* owner, std::string_view text = {});
  // The cell shows no fragment yet: shows a new fragment of owner holding text, which
  // becomes the cell's text too (ensure_fragment and rebuild_text in one step).
  void show_new_text(Data_Cell& owner, std::string_view text);
  // Stops showing fragments from the front until fewer than two remain.
  void keep_last();
  // Whether add_fragments would show c's fragments in a cell without any exactly as c
  // shows them: none of them would be left out or dropped.
  static bool shown_unchanged(const Pdf_Cell& c, bool skip_duplicates);
  // The state of a cell just made (no span, its text not built yet), its fragments kept.
  void renew();

  // Isolates piece (whose parts may be separated by 0xA0 across fragments) as a
  // fragment of its own and returns it; the returned fragment is not shown by this
  // cell. NULL when the piece is not found or has no part.
  Pdf_Text* split_off(std::string_view piece);
  // split_off on from, the result added to to.
  static void move_text(View_Cell& from, std::string_view piece, View_Cell& to,
                        bool skip_duplicates = false);

  // Applies an edited text (fragments joined by 0xA0): untouched leading and trailing
  // fragments keep their owners; the changed middle becomes the text of one fragment
  // and the fragments it replaces are deleted. Nothing for a cell without fragments.
  void replace_text(std::string_view edited);
  void set_text(std::string_view edited) { replace_text(edited); }

private:
  // split_off for a piece without 0xA0 (NULL for an empty one): the first fragment that
  // holds it gives it up.
  Pdf_Text* split_off_part(std::string_view part);

  std::string text_;
};
