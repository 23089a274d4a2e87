#include "recognition/printout_words.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/win/codepage.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where the text's wording starts: the first byte that is no gap (is_text_gap); its size
// when there is none.
size_t first_wording(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && is_text_gap(s[i])) ++i;
  return i;
}

size_t skip_gaps(std::string_view s, size_t i) {
  while (i < s.size() && is_word_gap(s[i])) ++i;
  return i;
}

// The bytes of text from i that the phrase covers, or npos.
size_t match_at(std::string_view text, size_t i, std::string_view phrase) {
  size_t t = i;
  for (size_t p = 0; p < phrase.size();) {
    if (t >= text.size()) return std::string_view::npos;
    if (is_word_gap(phrase[p])) {
      if (!is_word_gap(text[t])) return std::string_view::npos;
      p = skip_gaps(phrase, p);
      t = skip_gaps(text, t);
      continue;
    }
    if (text[t] != phrase[p]) return std::string_view::npos;
    ++p;
    ++t;
  }
  return t - i;
}

}  // namespace

std::string_view trim_gaps(std::string_view text) {
  while (!text.empty() && is_text_gap(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_text_gap(text.back())) text.remove_suffix(1);
  return text;
}

Phrase_Match find_phrase(std::string_view text, std::string_view phrase, size_t from) {
  if (from > text.size()) return {};
  if (phrase.empty()) return {from, 0};
  const bool gap_first = is_word_gap(phrase.front());
  for (size_t i = from; i < text.size(); ++i) {
    if (gap_first) {
      if (!is_word_gap(text[i])) continue;
    } else {
      i = text.find(phrase.front(), i);
      if (i == std::string_view::npos) break;
    }
    if (const size_t n = match_at(text, i, phrase); n != std::string_view::npos) return {i, n};
  }
  return {};
}

size_t phrase_prefix_length(std::string_view text, std::string_view phrase) {
  const size_t n = match_at(text, 0, phrase);
  return n == std::string_view::npos ? 0 : n;
}

Phrase_Set::Phrase_Set(const std::vector<std::string>& phrases) {
  for (const std::string& p : phrases) add(p);
}

Phrase_Set::Phrase_Set(std::initializer_list<std::string_view> phrases) {
  for (std::string_view p : phrases) add(std::string(p));
}

void Phrase_Set::add(std::string phrase) {
  const int index = static_cast<int>(phrases_.size());
  const auto may_start_with = [this, index](char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (!may_start_[byte] && first_byte_count_++ < FEW_FIRST_BYTES) first_bytes_[first_byte_count_ - 1] = c;
    by_first_byte_[byte].push_back(index);
    may_start_[byte] = true;
  };
  size_t cover = 0;
  for (size_t i = 0; i < phrase.size(); i = is_word_gap(phrase[i]) ? skip_gaps(phrase, i) : i + 1) ++cover;
  if (!phrase.empty()) shortest_cover_ = std::min(shortest_cover_, cover);
  if (const size_t w = first_wording(phrase); w < phrase.size()) may_open_[static_cast<unsigned char>(phrase[w])] = true;
  else blank_phrase_ = true;
  if (phrase.empty()) {
    if (empty_phrase_ < 0) empty_phrase_ = index;
  } else if (is_word_gap(phrase.front())) {
    for (char gap : {' ', '\t', '\xA0'}) may_start_with(gap);  // a leading blank stands for any gap
  } else {
    may_start_with(phrase.front());
  }
  phrases_.push_back(std::move(phrase));
}

int Phrase_Set::first_in(std::string_view text) const {
  if (shortest_cover_ == std::string_view::npos || text.size() < shortest_cover_) return empty_phrase_;
  int best = empty_phrase_ >= 0 ? empty_phrase_ : static_cast<int>(phrases_.size());
  for (size_t i = 0; i < text.size() && best > 0; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!may_start_[byte]) continue;
    for (const int p : by_first_byte_[byte]) {
      if (p >= best) break;
      if (match_at(text, i, phrases_[static_cast<size_t>(p)]) != std::string_view::npos) {
        best = p;
        break;
      }
    }
  }
  return best < static_cast<int>(phrases_.size()) ? best : -1;
}

bool Phrase_Set::any_in(std::string_view text) const {
  if (empty_phrase_ >= 0) return true;
  if (shortest_cover_ == std::string_view::npos || text.size() < shortest_cover_) return false;
  // A phrase starts early enough to leave room for the shortest cover.
  const std::string_view starts = text.substr(0, text.size() - shortest_cover_ + 1);
  // memchr pays for its call over a longer stretch only.
  if (first_byte_count_ <= FEW_FIRST_BYTES && starts.size() > MEMCHR_STRETCH * first_byte_count_) {
    for (size_t b = 0; b < first_byte_count_; ++b) {
      const char first = first_bytes_[b];
      const std::vector<int>& candidates = by_first_byte_[static_cast<unsigned char>(first)];
      for (size_t i = starts.find(first); i != std::string_view::npos; i = starts.find(first, i + 1))
        for (const int p : candidates)
          if (match_at(text, i, phrases_[static_cast<size_t>(p)]) != std::string_view::npos) return true;
    }
    return false;
  }
  for (size_t i = 0; i < starts.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!may_start_[byte]) continue;
    for (const int p : by_first_byte_[byte])
      if (match_at(text, i, phrases_[static_cast<size_t>(p)]) != std::string_view::npos) return true;
  }
  return false;
}

bool Phrase_Set::equals_any(std::string_view text) const {
  const size_t w = first_wording(text);
  if (w == text.size()) return blank_phrase_;
  if (!may_open_[static_cast<unsigned char>(text[w])]) return false;
  return std::any_of(phrases_.begin(), phrases_.end(), [text](const std::string& p) { return equals_phrase(text, p); });
}

bool equals_phrase(std::string_view text, std::string_view phrase) {
  // Asked of many cells against a few words: the first bytes mostly differ already, and
  // then neither text needs trimming.
  if (!text.empty() && !phrase.empty() && text.front() != phrase.front() && !is_text_gap(text.front()) &&
      !is_text_gap(phrase.front()))
    return false;
  text = trim_gaps(text);
  phrase = trim_gaps(phrase);
  if (phrase.empty()) return text.empty();
  if (text.empty() || text.front() != phrase.front()) return false;
  return match_at(text, 0, phrase) == text.size();
}

namespace {

// The top bit of each byte of w that is a word gap (is_word_gap), the others 0: a byte
// is zero after the xor exactly where it held the byte looked for.
std::uint64_t word_gap_bytes(std::uint64_t w) {
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
  auto zero_bytes = [](std::uint64_t x) { return ~(((x & low7) + low7) | x | low7); };
  // A blank and a no-break space differ only in the top bit.
  return zero_bytes((w & low7) ^ 0x2020202020202020ull) | zero_bytes(w ^ 0x0909090909090909ull);
}

}  // namespace

bool has_single_blanks(std::string_view text) {
  if (text.empty()) return true;
  if (is_text_gap(text.front()) || is_text_gap(text.back())) return false;
  // Every description of the import is asked: eight bytes at a time, a gap byte whose
  // neighbour before it is one too, in this word or as the last byte of the one before.
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t before = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, text.data() + i, sizeof w);
      const std::uint64_t gaps = word_gap_bytes(w);
      if (gaps & (gaps << 8 | before)) return false;
      before = gaps >> 56;
    }
  }
  // The bytes after the last whole word, the first of them paired with the byte before.
  for (i = i > 0 ? i : 1; i < text.size(); ++i)
    if (is_word_gap(text[i]) && is_word_gap(text[i - 1])) return false;
  return true;
}

std::string single_blanks(std::string_view text) {
  if (has_single_blanks(text)) return std::string(text);
  text = trim_gaps(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (!is_word_gap(text[i])) {
      out += text[i++];
      continue;
    }
    const size_t end = skip_gaps(text, i);
    out += end - i == 1 ? text[i] : ' ';
    i = end;
  }
  return out;
}

bool opens_total_line(std::string_view text) {
  // Asked of every lower line of the table build.
  static constexpr std::string_view starts[] = {"Koszty pośrednie"_cp, "Koszty zakupu", "Zysk", "Razem", "RAZEM",
                                                "Cena jednostkowa",    "Podatek VAT"};
  while (!text.empty() && is_text_gap(text.front())) text.remove_prefix(1);
  if (text.empty()) return false;
  for (std::string_view s : starts)  // none starts with a blank: the first byte decides first
    if (s.front() == text.front() && phrase_prefix_length(text, s) > 0) return true;
  return false;
}

bool closes_measurement(std::string_view text) {
  text = trim_gaps(text);
  size_t n = phrase_prefix_length(text, "Razem");
  if (n == 0) n = phrase_prefix_length(text, "RAZEM");
  if (n == 0) return false;
  text.remove_prefix(n);
  text = trim_gaps(text);
  if (!text.empty() && (text.front() == ':' || text.front() == '=')) text = trim_gaps(text.substr(1));
  if (text.empty()) return true;
  if (!(is_digit(text.front()) || text.front() == '-')) return false;
  // The total and at most its unit: "12,36 m3", "10*1,2 = 12,36 m3"; not "1.1 Roboty ziemne".
  auto has_letter = [](std::string_view word) {
    return std::any_of(word.begin(), word.end(), [](char c) { return !is_digit(c) && c != '.' && c != ',' &&
                                                                      c != '-' && c != '+' && c != '*' && c != '/' &&
                                                                      c != '=' && c != '(' && c != ')'; });
  };
  bool unit_seen = false;
  while (!text.empty()) {
    size_t end = 0;
    while (end < text.size() && !is_text_gap(text[end])) ++end;
    if (unit_seen) return false;  // a word after the unit: a name
    unit_seen = has_letter(text.substr(0, end));
    text = trim_gaps(text.substr(end));
  }
  return true;
}
