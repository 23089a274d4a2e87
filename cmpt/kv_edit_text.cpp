/*
 * Pure text functions behind typing in an edit: they take the text and positions as values and
 * return the result, leaving the control to apply it.
 */
#include "cmpt/kv_edit_text.h"

namespace {
// The cast matters: where char is signed, Windows-1250 letters above 127 are negative and would
// count as control characters.
bool is_control(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }
}  // namespace

char filter_char_range(char key, std::string_view range) {
  if (range.empty() || is_control(key)) return key;
  return range.find(key) != std::string_view::npos ? key : 0;
}

std::optional<Overwritten_Text> overwrite_typing(std::string_view text, int caret, int sel_length, char key) {
  if (is_control(key) || caret < 0 || size_t(caret) >= text.size()) return std::nullopt;
  if (is_control(text[size_t(caret)])) return std::nullopt;
  Overwritten_Text out{std::string(text), caret + 1};
  // With "abcdef", caret 1, three selected and key X, two characters go ("adef") and X replaces
  // the d: "aXef". A selection reaching the end leaves nothing to replace, so X is appended.
  if (sel_length > 1) out.text.erase(size_t(caret), size_t(sel_length - 1));
  if (size_t(caret) < out.text.size()) out.text[size_t(caret)] = key;
  else out.text += key;
  return out;
}

std::string flush_return(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\r' || text[i] == '\n') {
      while (i < text.size() && (text[i] == '\r' || text[i] == '\n')) ++i;
      out += ' ';
      continue;
    }
    out += text[i++];
  }
  while (!out.empty() && (out.back() == ' ' || is_control(out.back()))) out.pop_back();
  return out;
}
