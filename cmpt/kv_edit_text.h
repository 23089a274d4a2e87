#pragma once
// The typing rules every edit of the library shares, without a widget: the character
// range, overwrite typing and the line breaks of a text read as one line. Text is
// Windows-1250; positions count characters from 0.
#include <optional>
#include <string>
#include <string_view>

// The key as the range lets it through: every key with an empty range; else a control
// key (below 32, or 127) always, any other only when it occurs in range; 0 otherwise.
char filter_char_range(char key, std::string_view range);

// Overwrite typing of key at caret with sel_length characters selected from it: when
// key is no control character and the character at the caret is none either, the
// selection less one character goes, the character at the caret becomes key and the
// caret stands behind it. nullopt when it does not apply (insert mode, the caret at the
// end, a line break under the caret): the key is typed as usual.
struct Overwritten_Text {
  std::string text;
  int caret = 0;
};
std::optional<Overwritten_Text> overwrite_typing(std::string_view text, int caret, int sel_length, char key);

// Every run of CR and LF characters becomes one blank; trailing blanks and control
// characters go.
std::string flush_return(std::string_view text);
