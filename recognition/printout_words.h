#pragma once
// Words of the printout as the rules look for them. Producers part words by blank glyphs,
// by no-break spaces (a narrow no-break space reaches our text as 0xA0) or by placing
// them apart, which the layout reader joins with two blanks; a step-2 cell joins its
// fragments by 0xA0. So a blank in a phrase stands for any run of blanks, tabs and
// no-break spaces in the text, and a run in the phrase counts as one blank.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

inline bool is_word_gap(char c) { return c == ' ' || c == '\t' || c == '\xA0'; }
// A word gap or a line break (\n, \r, \v, \f): none of it is wording at a text's ends.
inline bool is_text_gap(char c) { return is_word_gap(c) || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The text without its gaps (is_text_gap) at both ends; the inner ones stay as they are.
std::string_view trim_gaps(std::string_view text);

struct Phrase_Match {
  static constexpr size_t none = std::string_view::npos;
  size_t at = none;   // where the phrase starts in the text
  size_t length = 0;  // the bytes of the text it covers (a blank run counted whole)
  bool found() const { return at != none; }
  size_t end() const { return at + length; }
};

// The phrase's first occurrence at or after from. An empty phrase is found at from.
Phrase_Match find_phrase(std::string_view text, std::string_view phrase, size_t from = 0);
// The bytes of text the phrase covers when the text starts with it, else 0.
size_t phrase_prefix_length(std::string_view text, std::string_view phrase);
inline bool contains_phrase(std::string_view text, std::string_view phrase) {
  return find_phrase(text, phrase).found();
}
// Phrases looked for together: one pass over a text tries at each byte only the phrases
// that may start there, where contains_phrase would search the text once per phrase.
class Phrase_Set {
public:
  explicit Phrase_Set(const std::vector<std::string>& phrases);
  Phrase_Set(std::initializer_list<std::string_view> phrases);
  template <class It>
  Phrase_Set(It first, It last) {
    for (; first != last; ++first) add(std::string(*first));
  }

  // The lowest index of a phrase the text contains (contains_phrase); -1 when none.
  int first_in(std::string_view text) const;
  // Some phrase is contained in the text.
  bool any_in(std::string_view text) const;
  // Some phrase equals the text (equals_phrase).
  bool equals_any(std::string_view text) const;

private:
  void add(std::string phrase);

  std::vector<std::string> phrases_;
  std::array<std::vector<int>, 256> by_first_byte_;  // ascending phrase indices
  std::array<bool, 256> may_start_{};                 // by_first_byte_ is not empty
  // The bytes that may start a phrase, while they are few: any_in finds each with memchr
  // instead of looking at every byte of the text.
  static constexpr size_t FEW_FIRST_BYTES = 4;
  std::array<char, FEW_FIRST_BYTES> first_bytes_{};
  size_t first_byte_count_ = 0;  // more than FEW_FIRST_BYTES: too many for memchr
  static constexpr size_t MEMCHR_STRETCH = 4;  // starting places per byte looked for below which a plain loop is cheaper
  int empty_phrase_ = -1;  // the first empty phrase, found in any text
  // The fewest bytes of a text any phrase but an empty one covers (a run of blanks in a
  // phrase covers one at least): a shorter text contains none of them.
  size_t shortest_cover_ = std::string_view::npos;
  // For equals_any: the first byte of a phrase's wording (gaps at its ends are no
  // wording), and whether some phrase has none.
  std::array<bool, 256> may_open_{};
  bool blank_phrase_ = false;
};

// The same words parted alike; gaps at the ends of either count for nothing.
bool equals_phrase(std::string_view text, std::string_view phrase);
// The text as it reaches the estimate: no gaps at the ends (trim_gaps), every inner run
// of two or more blanks, tabs or no-break spaces one blank; a lone one stays as it is.
std::string single_blanks(std::string_view text);
// Whether single_blanks gives the text back as it stands: no gap at its ends, no two
// blanks in a row (most cells).
bool has_single_blanks(std::string_view text);

// Whether a printed line opens with the words of a position's overheads, profit or
// total ("Koszty pośrednie", "Razem", ...), blanks before them aside.
bool opens_total_line(std::string_view text);

// Whether a printed line is the bare "Razem:" / "RAZEM" that closes a position's
// measurement lines, with nothing after it but the total itself ("Razem: 12,36 m3"):
// it sums the lines above it in the same ruled row. "Razem pozycja", "Razem dział 1",
// "Razem z narzutami:" name what they total and stand as rows of their own.
bool closes_measurement(std::string_view text);
