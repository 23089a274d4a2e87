#include "pdf/glyph_replacements.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "pdf/pdf_nodes.h"
#include "pdf/pdf_tree.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads an optionally signed decimal at text[at]; advances at.
bool read_int(const std::string& text, std::size_t& at, std::int32_t& out) {
  std::size_t i = at;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const std::size_t first = i;
  long long v = 0;
  while (i < text.size() && is_digit(text[i])) {
    if (v < 100000000000LL) v = v * 10 + (text[i] - '0');
    ++i;
  }
  if (i == first) return false;
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  out = static_cast<std::int32_t>(v);
  at = i;
  return true;
}

// "FONT:%dZNAK:%d" at text[at]; end is set past the code.
bool read_token(const std::string& text, std::size_t at, std::int32_t& font, std::int32_t& code, std::size_t& end) {
  std::size_t i = at + 5;
  if (!read_int(text, i, font)) return false;
  if (text.compare(i, 5, "ZNAK:") != 0) return false;
  i += 5;
  if (!read_int(text, i, code)) return false;
  end = i;
  return true;
}

Pdf_String* word_sibling(Smp_Node* from, bool forward) {
  for (Smp_Node* n = from; n; n = forward ? n->next() : n->prev()) {
    auto* node = static_cast<Pdf_Node*>(n);
    if (node->get_type() == pdf_kind_string) return static_cast<Pdf_String*>(node);
  }
  return nullptr;
}

std::string with_replacement(const std::string& text, const Font_Znak& glyph) {
  if (!glyph.has_replacement()) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    long long index = 0;
    std::size_t length = 0;
    if (read_glyph_label(text, i, index, length) && index == glyph.index) {
      out += glyph.replacement[0];
      i += length;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

std::string replace_glyph_token(const std::string& text, const std::string& token, const std::string& label) {
  if (token.empty()) return text;
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
    if (at < from) continue;
    const std::size_t end = at + token.size();
    if (end < text.size() && is_digit(text[end])) continue;
    out.append(text, from, at - from);
    out += label;
    from = end;
  }
  out.append(text, from, std::string::npos);
  return out;
}

bool read_glyph_label(const std::string& text, std::size_t at, long long& index, std::size_t& length) {
  if (at >= text.size() || text[at] != '_') return false;
  std::size_t i = at + 1;
  long long v = 0;
  while (i < text.size() && is_digit(text[i]) && i - at < 10) v = v * 10 + (text[i++] - '0');
  if (i == at + 1 || i >= text.size() || text[i] != '_') return false;
  index = v;
  length = i + 1 - at;
  return true;
}

bool Glyph_Replacements::collect(Pdf_Tree& tree) {
  for (Smp_Node* page = tree.root(); page; page = page->next()) {
    Smp_Node* end = page->next();
    for (Smp_Node* n = page; n && n != end; n = n->next_in_tree()) {
      auto* node = static_cast<Pdf_Node*>(n);
      if (node->get_type() != pdf_kind_string) continue;
      auto* word = static_cast<Pdf_String*>(node);
      const std::string text = word->get_text();  // the word itself is rewritten below
      for (std::size_t at = text.find("FONT:"); at != std::string::npos; at = text.find("FONT:", at)) {
        std::int32_t font = 0, code = 0;
        std::size_t token_end = 0;
        if (!read_token(text, at, font, code, token_end)) {
          at += 5;
          continue;
        }
        at = token_end;
        Font_Znak* glyph = nullptr;
        for (auto& g : glyphs_)
          if (g->font == font && g->code == code) glyph = g.get();
        if (glyph == nullptr) {
          auto fresh = std::make_unique<Font_Znak>();
          fresh->index = count();
          fresh->font = font;
          fresh->code = code;
          fresh->label = "_" + std::to_string(fresh->index) + "_";
          fresh->token = "FONT:" + std::to_string(font) + "ZNAK:" + std::to_string(code);
          glyph = fresh.get();
          glyphs_.push_back(std::move(fresh));
        }
        add_occurrence(*glyph, word);
      }
    }
  }
  for (auto& g : glyphs_) make_contexts(*g);
  return !glyphs_.empty();
}

void Glyph_Replacements::add_occurrence(Font_Znak& glyph, Pdf_String* word) {
  auto occurrence = std::make_unique<String_Nodes>();
  occurrence->node = word;
  occurrence->previous = word_sibling(word->prev(), false);
  occurrence->next = word_sibling(word->next(), true);
  word->set_text(replace_glyph_token(word->get_text(), glyph.token, glyph.label));
  glyph.occurrences.push_back(std::move(occurrence));
}

const Font_Znak* Glyph_Replacements::glyph_of_label_index(long long index) const {
  if (index < 0 || index >= count()) return nullptr;
  return glyphs_[static_cast<std::size_t>(index)].get();
}

bool Glyph_Replacements::replace(int i, char c) {
  if (c == 0 || i < 0 || i >= count()) return false;
  Font_Znak& g = glyph(i);
  if (g.has_replacement()) return false;
  g.replacement[0] = c;
  g.replaced = 1;
  make_contexts(g);
  return true;
}

void Glyph_Replacements::replace_all(char c) {
  if (c == 0) return;
  for (int i = count() - 1; i >= 0; --i) replace(i, c);
}

bool Glyph_Replacements::restore(int i) {
  if (i < 0 || i >= count()) return false;
  Font_Znak& g = glyph(i);
  if (!g.has_replacement()) return false;
  g.replacement[0] = 0;
  g.replaced = 0;
  make_contexts(g);
  return true;
}

bool Glyph_Replacements::all_replaced() const {
  for (const auto& g : glyphs_)
    if (!g->has_replacement()) return false;
  return true;
}

void Glyph_Replacements::make_contexts(Font_Znak& glyph) {
  for (auto& occ : glyph.occurrences) {
    const Pdf_String& word = *occ->node;
    std::string context;
    if (occ->previous != nullptr) {
      context = with_replacement(occ->previous->get_text(), glyph);
      if (word.get_x() - (occ->previous->get_x() + occ->previous->get_width()) > 0.2 * word.get_height()) context += ' ';
    }
    context += with_replacement(word.get_text(), glyph);
    if (occ->next != nullptr) {
      if (occ->next->get_x() - (word.get_x() + word.get_width()) > 0.2 * word.get_height()) context += ' ';
      context += with_replacement(occ->next->get_text(), glyph);
    }
    occ->context = std::move(context);
  }
}

void Glyph_Replacements::write_back() {
  if (written_) return;
  written_ = true;
  // One pass per word: a character put in for one label can never form another label.
  std::map<Pdf_String*, std::set<long long>> words;
  for (const auto& g : glyphs_)
    for (const auto& occ : g->occurrences) words[occ->node].insert(g->index);
  for (auto& [word, indices] : words) {
    const std::string& text = word->get_text();
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
      long long index = 0;
      std::size_t length = 0;
      if (read_glyph_label(text, i, index, length) && indices.count(index) != 0) {
        const Font_Znak& g = *glyphs_[static_cast<std::size_t>(index)];
        if (g.has_replacement())
          out += g.replacement[0];
        else
          out.append(text, i, length);
        i += length;
      } else {
        out += text[i++];
      }
    }
    word->set_text(std::move(out));
  }
}
