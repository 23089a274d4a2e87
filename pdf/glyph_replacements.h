#pragma once
// The undecodable glyphs of a loaded PDF: the output device leaves "FONT:<font>ZNAK:<code>"
// tokens in the words; collect() turns every distinct token into a glyph with a short
// label "_<index>_" (written into the words), the user gives glyphs characters, and
// write_back() puts those characters in place of the labels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Pdf_String;
class Pdf_Tree;

// One occurrence: the word and its neighbouring words.
struct String_Nodes {
  Pdf_String* node = nullptr;      // not owned
  Pdf_String* previous = nullptr;  // not owned; the nearest earlier sibling word
  Pdf_String* next = nullptr;      // not owned; the nearest later sibling word
  std::string context;             // Windows-1250
};

struct Font_Znak {
  std::uint8_t replaced = 0;
  char replacement[2] = {0, 0};
  std::string label;  // "_<index>_"
  std::string token;  // "FONT:<font>ZNAK:<code>"
  std::int32_t index = 0;
  std::int32_t font = 0;
  std::int32_t code = 0;
  std::vector<std::unique_ptr<String_Nodes>> occurrences;

  bool has_replacement() const { return replacement[0] != 0; }
};

class Glyph_Replacements {
public:
  Glyph_Replacements() = default;
  Glyph_Replacements(const Glyph_Replacements&) = delete;
  Glyph_Replacements& operator=(const Glyph_Replacements&) = delete;

  // Walks the pages in pre-order; tokens in the words become labels. False when the
  // document holds no token.
  bool collect(Pdf_Tree& tree);

  int count() const { return static_cast<int>(glyphs_.size()); }
  Font_Znak& glyph(int i) { return *glyphs_[static_cast<std::size_t>(i)]; }
  const Font_Znak& glyph(int i) const { return *glyphs_[static_cast<std::size_t>(i)]; }
  // The glyph whose label is "_<index>_"; nullptr for none.
  const Font_Znak* glyph_of_label_index(long long index) const;

  // "Zamień": only a glyph without a replacement takes c; false when nothing changed.
  bool replace(int i, char c);
  // "Zamień wszystkie": every glyph without a replacement takes c.
  void replace_all(char c);
  // "Przywróć domyślny".
  bool restore(int i);
  bool all_replaced() const;

  // The text shown for an occurrence: the neighbours joined with a blank when they stand
  // further apart than a fifth of the word's height.
  void make_contexts(Font_Znak& glyph);

  // Labels of glyphs with a replacement become their characters in the words; the
  // others stay as labels.
  void write_back();

private:
  void add_occurrence(Font_Znak& glyph, Pdf_String* word);

  std::vector<std::unique_ptr<Font_Znak>> glyphs_;
  bool written_ = false;
};

// Replaces every whole occurrence of token in text: one followed by a further digit
// belongs to a longer code and is left alone.
std::string replace_glyph_token(const std::string& text, const std::string& token, const std::string& label);

// Reads "_<digits>_" at text[at]; on success sets index and length.
bool read_glyph_label(const std::string& text, std::size_t at, long long& index, std::size_t& length);
