#pragma once
// "Edycja nierozpoznanych znaków": the undecodable glyphs of a loaded PDF, one row each,
// the words around every occurrence of the selected one, and a one-character edit for
// the character it stands for. The characters go into the words when the dialog goes,
// whichever button closed it.
#include <string>
#include <utility>
#include <vector>

#include "kv/kvtxlib/ui/kv_forms.h"
#include "pdf/glyph_replacements.h"
#include "platform/vcl/vcl_stdctrls.h"

class Pdf_Tree;

// A piece of an occurrence row and its colour.
using Glyph_Row_Piece = std::pair<std::string, vcl::TColor>;
// The context cut at the labels: other glyphs' labels with a replacement show it, the
// selected glyph's label is pure red, everything else black.
std::vector<Glyph_Row_Piece> occurrence_pieces(const std::string& context, const Glyph_Replacements& glyphs,
                                               int selected);

class Tfrm_replace_font : public TIniForm {
public:
  explicit Tfrm_replace_font(Pdf_Tree* tree);
  ~Tfrm_replace_font() override;

  // Collects the glyphs; false when the document has none (the dialog is not shown).
  bool fill();

  void list_select_item(int row);
  void list_mouse_down(vcl::TMouseButton button, int x, int y);
  void text_list_enter();
  void btn_change_click();
  void btn_change_all_click();
  void btn_default_click();
  void btn_ok_click();
  void edit_change_key_up(std::uint16_t& key);
  void update_look() override;

  int selected() const { return selected_; }
  // The rows of the occurrence list (at most 25 of the selected glyph).
  std::vector<const String_Nodes*> shown_occurrences() const;
  Glyph_Replacements& glyphs() { return glyphs_; }

  vcl::TPaintBox* list;
  vcl::TPaintBox* text_list;
  vcl::TEdit* edit_change;
  vcl::TButton* btn_change;
  vcl::TButton* btn_change_all;
  vcl::TButton* btn_default;
  vcl::TButton* btn_ok;
  vcl::TButton* btn_cancel;

  static constexpr int row_height = 18;
  static constexpr int max_shown_occurrences = 25;

private:
  void list_custom_draw();
  void text_list_custom_draw();
  void redraw_lists();
  char typed_character() const;

  Pdf_Tree* tree_;  // not owned
  Glyph_Replacements glyphs_;
  int selected_ = -1;
};

// Fills the dialog and shows it modally when the document holds undecodable glyphs.
void ShowReplaceFontDialog(Pdf_Tree* tree);
