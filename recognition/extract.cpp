#include "recognition/extract.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "kv/kvtxlib/kv_config_xml.h"
#include "kv/kvtxlib/kv_interp.h"
#include "platform/win/codepage.h"
#include "recognition/printout_words.h"

namespace {

constexpr char NBSP = '\xA0';

// --- catalogue prefixes --------------------------------------------------------------------
const char* const catalogue_prefixes[CATALOGUE_PREFIX_COUNT] = {
    "KNNR ", "KNR ", "ORGB ", "KNRW ", "KNR-W ", "KNNRW ", "Kalkulacja indywidualna",
    "Kalkulacja własna"_cp, "Kalk. własna"_cp, "KNR GEBERIT ", "KNR INSTAL ", "NNRNKB ",
    "TZKNBK ", "ZKNR C ", "ZKNR ", "KNKRB ", "KNNRS ", "KNR BC ", "KNR BO ", "NNRNKB ", "TZKNC ",
    "KNRG ", "KNRI ", "KSNR ", "KZKW ", "NORM ", "TPSA ", "ZNPP ", "KNBK ", "KNP ", "AT_ ", "GEO ",
    "SEK ", "ZRE ", "AL ", "CJ ", "KV ", "ZKNR ", "KNZ ", "S-215", "S-219", "E-0508", "E-0510",
    "KPRR ", "KSNR ", "ZKNR ", "KNPnRPDE ", "ZN ", "KNCK ", "AT ", "KNRAL ", "KNR AT-", "KNR AL-",
};

struct Prefix_Record {
  int row;
  size_t length;
  std::string_view text;
};

// Longest first; equal lengths keep table order, so a duplicate answers with its first row.
const std::vector<Prefix_Record>& prefix_index() {
  static const std::vector<Prefix_Record> index = [] {
    std::vector<Prefix_Record> v;
    for (int i = 0; i < CATALOGUE_PREFIX_COUNT; ++i) {
      std::string_view t(catalogue_prefixes[i]);
      v.push_back({i, t.size(), t});
    }
    std::stable_sort(v.begin(), v.end(), [](const Prefix_Record& a, const Prefix_Record& b) { return a.length > b.length; });
    return v;
  }();
  return index;
}

bool is_boundary_char(char c) { return is_blank_char(c) || c == NBSP; }

size_t find_from(std::string_view s, std::string_view what, size_t from = 0) {
  if (from > s.size()) return std::string_view::npos;
  return s.find(what, from);
}

bool has_letter(std::string_view s) { return std::any_of(s.begin(), s.end(), is_letter_char); }
bool has_digit(std::string_view s) { return std::any_of(s.begin(), s.end(), is_digit_char); }

bool two_letters_at(std::string_view s, size_t i) {
  return i + 1 < s.size() && is_letter_char(s[i]) && is_letter_char(s[i + 1]);
}

bool three_letters_in_a_row(std::string_view s) {
  int run = 0;
  for (char c : s) {
    run = is_letter_char(c) ? run + 1 : 0;
    if (run >= 3) return true;
  }
  return false;
}

// The cell shows at least one fragment at the end of an operation.
void keep_one_shown(View_Cell* c, Data_Cell* owner) {
  if (c && c->fragment_count() == 0 && owner) c->add_fragment(owner->add_text({}));
}

bool row_skip_duplicates(const View_Table& view) { return view.skip_duplicates; }

// Moves piece from one cell to another (made when missing); true when it moved.
bool move_piece(View_Cell* from, std::string_view piece, View_Cell* to, const View_Table& view) {
  if (from == nullptr || to == nullptr || piece.empty()) return false;
  Pdf_Text* f = from->split_off(piece);
  if (f == nullptr) return false;
  to->add_fragment(f, row_skip_duplicates(view));
  return true;
}

// The piece with the "(" before it and the ")" after it (blanks and no-break spaces
// between them allowed) when the text has them there; else the piece alone.
std::string piece_with_brackets(std::string_view text, std::string_view piece) {
  const auto gap = [](char c) { return is_blank_char(c) || c == NBSP; };
  for (size_t at = text.find(piece); at != std::string_view::npos; at = find_from(text, piece, at + 1)) {
    size_t open = at;
    while (open > 0 && gap(text[open - 1])) --open;
    size_t close = at + piece.size();
    while (close < text.size() && gap(text[close])) ++close;
    if (open > 0 && text[open - 1] == '(' && close < text.size() && text[close] == ')')
      return std::string(text.substr(open - 1, close + 1 - (open - 1)));
  }
  return std::string(piece);
}

// Moves a value out of a description. Brackets the value leaves empty go with it: they
// stay in the data cell, shown nowhere, so the description keeps no "( )".
bool move_value_piece(View_Cell* from, const std::string& piece, View_Cell* to, const View_Table& view) {
  if (from == nullptr || to == nullptr) return false;
  const std::string bracketed = piece_with_brackets(from->get_text(), piece);
  if (bracketed == piece) return move_piece(from, piece, to, view);
  Data_Cell* owner = first_owner(from);
  View_Cell brackets;
  if (!move_piece(from, bracketed, &brackets, view)) return move_piece(from, piece, to, view);
  const bool moved = move_piece(&brackets, piece, to, view);
  keep_one_shown(from, owner);
  return moved;
}

// A fragment becomes two: the text from pos on becomes a new fragment shown right after
// it (in the data cell and in the view cell).
Pdf_Text* split_shown_fragment(View_Cell& view_cell, int index, size_t pos) {
  Pdf_Text* f = view_cell.fragment(index);
  if (f == nullptr || f->owner == nullptr || pos == 0 || pos >= f->text.size()) return f;
  auto tail = std::make_unique<Pdf_Text>(f->owner, f->text.substr(pos));
  tail->origin_col = f->origin_col;
  f->text.erase(pos);
  Pdf_Text* raw = f->owner->insert_fragment(f->owner->index_of(f) + 1, std::move(tail));
  view_cell.insert_fragment(index + 1, raw);
  return raw;
}

}  // namespace

// --- pure text functions ---------------------------------------------------------------------

const char* catalogue_prefix(int row) {
  if (row < 0 || row >= CATALOGUE_PREFIX_COUNT) return "";
  return catalogue_prefixes[row];
}

std::optional<Catalogue_Match> find_catalogue_symbol(std::string_view text) {
  // Every place a prefix may start is tried from the left; at each the longest prefix
  // wins, so "KNR BC " is not cut short to "KNR " inside a text either.
  for (size_t start = 0; start < text.size(); ++start) {
    if (start > 0 && !is_boundary_char(text[start - 1])) continue;
    const std::string_view rest = text.substr(start);
    for (const Prefix_Record& p : prefix_index())
      if (const size_t n = phrase_prefix_length(rest, p.text); n > 0) return Catalogue_Match{p.row, start + n, start};
  }
  return std::nullopt;
}

bool FindCatalogueSymbol(std::string_view text, int* index, int* position) {
  auto m = find_catalogue_symbol(text);
  if (!m) return false;
  if (index) *index = m->row;
  if (position) *position = static_cast<int>(m->end);
  return true;
}

double parse_number(std::string_view text, double def) {
  const bool comma_decimal = text.find(',') != std::string_view::npos;
  std::string collected;
  for (char c : text) {
    if (collected.size() >= 31) break;
    if (c == NBSP || is_blank_char(c) || c == '~') continue;
    if (c == '.' && comma_decimal) continue;
    if (c == ',') {
      collected += '.';
      continue;
    }
    if (is_digit_char(c) || c == '.' || c == '-') {
      collected += c;
      continue;
    }
    break;
  }
  if (collected.empty()) return def;
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(collected.data(), collected.data() + collected.size(), value);
  (void)ptr;
  if (ec != std::errc()) return 0.0;  // "-" or "." alone reads as 0, as the C library does
  return value;
}

std::string float_to_text(double value) { return kv_config_float_text(value); }

bool find_keyword_value(View_Row& row, std::string_view keyword, std::string& text, std::string& value) {
  if (keyword.empty()) return false;
  for (;;) {
    const Phrase_Match m = find_phrase(text, keyword);
    if (!m.found()) return false;
    const size_t at = m.at;
    if (at > 0 && (is_letter_char(text[at - 1]) || is_digit_char(text[at - 1]))) {
      text = text.substr(m.end());
      continue;
    }
    size_t i = m.end();
    while (i < text.size() && (text[i] == '=' || text[i] == NBSP || is_blank_char(text[i]))) ++i;
    const size_t value_start = i;
    while (i < text.size() && (is_digit_char(text[i]) || std::string_view(",.-+*/").find(text[i]) != std::string_view::npos ||
                               is_blank_char(text[i])))
      ++i;
    size_t value_end = i;
    while (value_end > value_start && is_blank_char(text[value_end - 1])) --value_end;
    if (value_end == value_start) return false;
    value = text.substr(value_start, value_end - value_start);
    text = text.substr(at, value_end - at);
    row.value = value;
    return true;
  }
}

Pdf_Text* cut_piece(Pdf_Text* f, size_t pos, size_t len) {
  if (f == nullptr || f->owner == nullptr || pos > f->text.size()) return nullptr;
  len = std::min(len, f->text.size() - pos);
  Data_Cell* cell = f->owner;
  if (pos > 0) {
    auto before = std::make_unique<Pdf_Text>(cell, f->text.substr(0, pos));
    before->origin_col = f->origin_col;
    cell->insert_fragment(cell->index_of(f), std::move(before));
  }
  auto piece = std::make_unique<Pdf_Text>(cell, f->text.substr(pos, len));
  piece->origin_col = f->origin_col;
  Pdf_Text* raw = cell->insert_fragment(cell->index_of(f), std::move(piece));
  f->text.erase(0, pos + len);
  return raw;
}

// --- number ----------------------------------------------------------------------------------

namespace {

bool starts_with_number_and_words(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && is_digit_char(s[i])) ++i;
  if (i == 0) return false;
  while (i < s.size() && (is_digit_char(s[i]) || s[i] == '.')) ++i;
  auto blank = [&](size_t k) { return is_blank_char(s[k]) || s[k] == NBSP; };
  if (i >= s.size() || !blank(i)) return false;
  while (i < s.size() && blank(i)) ++i;
  return i < s.size() && is_letter_char(s[i]);
}

}  // namespace

void extract_number(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  if (!ctx.opt(OPT_EXTRACT_NUMBER)) return;
  Role_Cells rc(row, view);
  if (!rc.has({ROLE_NR, ROLE_OPIS})) return;
  if (View_Row* p = row.prev_row(); p && p->key() == row.key()) return;  // a continuation line
  if (!rc.empty(ROLE_NR)) return;
  View_Cell* opis = rc.get(ROLE_OPIS);
  if (opis == nullptr || opis->fragment_count() == 0) return;
  const std::string s = opis->fragment(0)->text;
  // Before a resource a line that starts with a digit is mostly a calculation or a
  // quantity ("2*60,25", "12,80"); a number followed by a blank and words ("2 KNR 2-02
  // ...") is the number of a position whose resources follow it directly. (A later pass
  // finds the number a fragment of its own, the words in the next ones.)
  if (View_Row* n = row.next_row(); n && n->resource && !starts_with_number_and_words(rc.text(ROLE_OPIS))) return;

  if (ctx.sub.is_morvena_pmiar) {
    const std::string& full = rc.text(ROLE_OPIS);
    const size_t eq = full.find('=');
    if (eq != std::string::npos) {
      const std::string before = full.substr(0, eq);
      if (check_expression(before.c_str())) return;
      if (!(before.size() > 3 && three_letters_in_a_row(before))) return;
    }
  }
  if (s.empty() || !is_digit_char(s[0])) return;
  size_t run = 0;
  while (run < s.size() && (is_digit_char(s[run]) || s[run] == '-')) ++run;
  if (run == 10 && s[8] == '-') return;  // a CPV code: eight digits, a dash, a check digit

  size_t end = 0;
  while (end < s.size() && end < 255 &&
         (is_digit_char(s[end]) || s[end] == '.' || s[end] == ',' || s[end] == 'd' || is_blank_char(s[end])))
    ++end;
  std::string number = s.substr(0, end);
  while (!number.empty() && number.back() == 'd') number.pop_back();
  if (number.empty()) return;
  move_piece(opis, number, rc.make(ROLE_NR), view);
}

// --- basis -----------------------------------------------------------------------------------

void extract_basis(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  if (!ctx.opt(OPT_EXTRACT_BASIS)) return;
  Role_Cells rc(row, view);
  if (!rc.has({ROLE_OPIS, ROLE_PODSTAWA})) return;
  if (!rc.empty(ROLE_PODSTAWA) || rc.empty(ROLE_OPIS)) return;
  const std::string& text = rc.text(ROLE_OPIS);
  auto m = find_catalogue_symbol(text);
  if (!m) return;
  // The prefix as the text spells it (its blanks may be runs).
  const size_t prefix_length = m->end - m->start;
  std::string basis = text.substr(m->start, prefix_length);
  size_t i = m->end;
  while (i < text.size() && !two_letters_at(text, i) && basis.size() < 255) basis += text[i++];
  while (basis.size() > prefix_length && !is_digit_char(basis.back()) && basis.back() != ')') basis.pop_back();
  // The prefix as the table spells it stands in the text at the match.
  move_piece(rc.get(ROLE_OPIS), text.substr(m->start, basis.size()), rc.make(ROLE_PODSTAWA), view);

  if (!(ctx.sub.is_morvena_naklad_fI_fII || ctx.sub.is_rodos_naklad)) return;
  View_Row* next = row.next_row();
  if (next == nullptr || next->key() == row.key()) return;
  Role_Cells nc(*next, view);
  const bool unit_below = nc.has({ROLE_JM}) && !nc.empty(ROLE_JM) && rc.empty(ROLE_JM);
  const bool quantity_below = nc.has({ROLE_ILOSC}) && !nc.empty(ROLE_ILOSC) && rc.empty(ROLE_ILOSC);
  if (unit_below || quantity_below) row.merge(next);
}

// --- multiplier ------------------------------------------------------------------------------

void extract_multiplier(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  if (!ctx.opt(OPT_EXTRACT_MULTIPLIER)) return;
  Role_Cells rc(row, view);
  if (!rc.has({ROLE_OPIS, ROLE_MNOZ})) return;
  static const std::array<std::string, 4> keywords = {"Krotność:"_cp, "Krotność"_cp, "krotność"_cp,
                                                      "Mnożnik"_cp};
  // Nothing below changes the description before a keyword is found in it (and nothing
  // is looked at after that).
  static const std::string no_text;
  View_Cell* opis = rc.get(ROLE_OPIS);
  static const Phrase_Set any_keyword(keywords.begin(), keywords.end());
  // No keyword holds a gap, so none stands across two fragments: a description without
  // any needs no joined text.
  if (!ctx.sub.is_morvena_naklad_fI_fII &&
      tidy_unless_any(rc, ROLE_OPIS, [](std::string_view text) { return any_keyword.any_in(text); }))
    return;
  const std::string& description = opis ? opis->get_text() : no_text;
  if (!ctx.sub.is_morvena_naklad_fI_fII && !any_keyword.any_in(description)) return;
  for (const std::string& keyword : keywords) {
    std::string text;
    std::string value;
    if (contains_phrase(description, keyword) && find_keyword_value(row, keyword, text = description, value)) {
      if (ctx.sub.is_norma_naklad) {
        if (rc.has({ROLE_NOTATKA})) move_value_piece(rc.get(ROLE_OPIS), text, rc.make(ROLE_NOTATKA), view);
        return;
      }
      View_Cell* target = rc.make(ROLE_MNOZ);
      if (move_value_piece(rc.get(ROLE_OPIS), text, target, view)) {
        const std::string keyword_part = text.substr(0, text.size() - value.size());
        if (!trim_gaps(keyword_part).empty()) target->split_off(keyword_part);
      }
      return;
    }
    if (!ctx.sub.is_morvena_naklad_fI_fII) continue;
    for (int c = rc.col(ROLE_OPIS) + 1; c < row.cell_count(); ++c) {
      View_Cell* cell = row.cell(c);
      if (cell == nullptr || c == rc.col(ROLE_MNOZ)) continue;
      const std::string& shown = cell->get_text();
      if (!contains_phrase(shown, keyword)) continue;  // as find_keyword_value would say
      std::string cell_text = shown;
      if (!find_keyword_value(row, keyword, cell_text, value)) continue;
      Data_Cell* owner = first_owner(cell);
      const std::int32_t origin = cell->fragment(0) ? cell->fragment(0)->origin_col : -1;
      move_piece(cell, value, rc.make(ROLE_MNOZ), view);
      cell->set_count(0);
      if (owner) cell->add_fragment(owner->add_text({}, origin));
      return;
    }
  }
}

// --- ST (STWiOR) and individual codes --------------------------------------------------------

namespace {

void extract_code(View_Row& row, const View_Table& view, Role_Index source_role, Role_Index target_role,
                  Pdf_Text_Mark mark, const std::vector<std::string>& keywords, const Phrase_Set& any_keyword,
                  bool at_word_start) {
  Role_Cells rc(row, view);
  if (!rc.has({source_role, target_role})) return;
  View_Cell* source = rc.get(source_role);
  if (source == nullptr) return;
  Data_Cell* owner = first_owner(source);
  // Most descriptions hold no code: they are left as they are without a copy of their list.
  const auto moves = [&](const Pdf_Text* f) { return f->marks[mark] || any_keyword.any_in(f->text); };
  if (std::none_of(source->fragments().begin(), source->fragments().end(), moves)) {
    keep_one_shown(source, owner);
    return;
  }
  const std::vector<Pdf_Text*> shown(source->fragments().begin(), source->fragments().end());
  for (Pdf_Text* f : shown) {
    if (f->marks[mark]) {
      source->remove(f);
      rc.make(target_role)->add_fragment(f, view.skip_duplicates);
      continue;
    }
    for (const std::string& keyword : keywords) {
      // Only the keyword's first occurrence counts (for the ST code, at a word start).
      const Phrase_Match m = find_phrase(f->text, keyword);
      if (!m.found()) continue;
      const size_t at = m.at;
      if (at_word_start && at > 0 && !is_word_gap(f->text[at - 1]) && !is_blank_char(f->text[at - 1])) continue;
      // The text before the keyword is the description: it stays shown in the source.
      Pdf_Text* holder = f;
      size_t code = m.end();
      if (!trim_gaps(std::string_view(f->text).substr(0, at)).empty()) {
        holder = split_shown_fragment(*source, source->index_of(f), at);
        code = m.length;
      }
      while (code < holder->text.size() && is_blank_char(holder->text[code])) ++code;
      source->remove(holder);
      if (code < holder->text.size()) {
        if (Pdf_Text* piece = cut_piece(holder, code, std::min<size_t>(holder->text.size() - code, 255))) {
          piece->marks[mark] = 1;
          rc.make(target_role)->add_fragment(piece, view.skip_duplicates);
        }
      }
      break;
    }
  }
  keep_one_shown(source, owner);
}

}  // namespace

void extract_stwior(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  if (!ctx.opt(OPT_EXTRACT_STWIOR)) return;
  static const std::vector<std::string> keywords = {"Nr STWiOR:", "Nr ST:", "ST-"};
  static const Phrase_Set any_keyword(keywords);
  extract_code(row, view, ROLE_OPIS, ROLE_STWIOR, MARK_STWIOR, keywords, any_keyword, true);
}

void extract_individual_code(View_Row& row, const View_Table& view) {
  static const std::vector<std::string> keywords = {"Kod ind.:"};
  static const Phrase_Set any_keyword(keywords);
  extract_code(row, view, ROLE_STWIOR, ROLE_KOD_INDYW, MARK_KOD_INDYW, keywords, any_keyword, false);
}

// --- CPV -------------------------------------------------------------------------------------

void extract_cpv(View_Row& row, const View_Table& view, const Recognition_Context& ctx, Role_Index source_role) {
  if (!ctx.opt(OPT_EXTRACT_CPV)) return;
  Role_Cells rc(row, view);
  if (!rc.has({source_role, ROLE_KOD_CPV})) return;
  View_Cell* source = rc.get(source_role);
  if (source == nullptr) return;
  static const std::array<std::string_view, 5> keywords = {"Kody CPV:", "Kod CPV nr:", "CPV:", "Kod CPV", "CPV"};
  Data_Cell* owner = first_owner(source);
  bool found = false;
  for (int i = 0; i < source->fragment_count(); ++i) {
    Pdf_Text* f = source->fragment(i);
    size_t from = 0;
    size_t keyword_length = 0;
    size_t at = std::string::npos;
    // Every keyword holds "CPV" as it stands: a fragment without it holds none of them.
    const bool may_hold_keyword = f->text.find("CPV") != std::string::npos;
    for (std::string_view k : keywords) {
      if (!may_hold_keyword) break;
      const Phrase_Match m = find_phrase(f->text, k);
      if (m.found()) {
        at = m.at;
        keyword_length = m.length;
        break;
      }
    }
    bool leaves = false;
    if (at != std::string::npos) {
      found = true;
      if (at > 0) {
        Pdf_Text* tail = split_shown_fragment(*source, i, at);
        if (tail != f) {
          f = tail;
          ++i;
        }
      }
      leaves = true;
      from = keyword_length;
    }
    if (!found) continue;
    // A fragment marked by an earlier run leaves the source; its code is taken again.
    if (f->marks[MARK_CPV]) leaves = true;
    size_t p = from;
    while (p < f->text.size() && (is_blank_char(f->text[p]) || f->text[p] == NBSP)) ++p;
    size_t e = p;
    while (e < f->text.size() && (is_digit_char(f->text[e]) || f->text[e] == '-')) ++e;
    // A CPV code starts with its eight digits; any other number (a quantity line among
    // the codes) is no code.
    const bool cpv_form = e - p >= 8 && std::all_of(f->text.begin() + static_cast<std::ptrdiff_t>(p),
                                                    f->text.begin() + static_cast<std::ptrdiff_t>(p + 8), is_digit_char);
    if (!cpv_form && !leaves) continue;  // a line that is no code; codes may follow it
    Pdf_Text* code = cpv_form ? cut_piece(f, p, e - p) : nullptr;
    if (code) {
      code->marks[MARK_CPV] = 1;
      f->marks[MARK_CPV] = 1;
      rc.make(ROLE_KOD_CPV)->add_fragment(code, view.skip_duplicates);
      leaves = true;
    }
    if (leaves && source->holds(f)) source->remove_at(i--);
  }
  keep_one_shown(source, owner);
}

// --- R, M, S ---------------------------------------------------------------------------------

void extract_rms(View_Row& row, const View_Table& view, const Recognition_Context& ctx, View_Row* last_item) {
  if (!ctx.opt(OPT_EXTRACT_RMS)) return;
  Role_Cells rc(row, view);
  if (!rc.has({ROLE_OPIS, ROLE_WSK_R, ROLE_WSK_M, ROLE_WSK_S})) return;
  if (ctx.sub.is_norma_naklad && &row != last_item) return;
  // The description as it stands; only a moved value changes it (read again as it is read
  // before each keyword, rebuilding its text).
  std::string description = rc.text(ROLE_OPIS);
  // Every keyword below holds an "=".
  if (description.find('=') == std::string::npos) return;
  bool moved = false;
  {
    std::string text;
    std::string value;
    if (contains_phrase(description, "W=") && find_keyword_value(row, "W=", text = description, value)) return;
  }
  struct Index_Keywords {
    Role_Index role;
    std::array<const char*, 2> keywords;
  };
  static const std::array<Index_Keywords, 3> indices = {{
      {ROLE_WSK_R, {"R=", "R ="}}, {ROLE_WSK_M, {"M=", "M ="}}, {ROLE_WSK_S, {"S=", "S ="}}}};
  for (const Index_Keywords& index : indices) {
    for (const char* keyword : index.keywords) {
      if (moved) {
        description = rc.text(ROLE_OPIS);
        moved = false;
      }
      if (!contains_phrase(description, keyword)) continue;
      std::string text = description;
      std::string value;
      if (!find_keyword_value(row, keyword, text, value)) continue;
      View_Row* target_row = &row;
      if (ctx.sub.is_rodos_naklad && row.resource && last_item) target_row = last_item;
      // The data rows stay with this view row alone: a data row held by two view rows
      // would be deleted twice when both rows go.
      Role_Cells tc(*target_row, view);
      View_Cell* target = tc.make(index.role);
      if (move_value_piece(rc.get(ROLE_OPIS), text, target, view)) {
        const std::string keyword_part = text.substr(0, text.size() - value.size());
        if (!trim_gaps(keyword_part).empty()) target->split_off(keyword_part);
      }
      moved = true;
      break;
    }
  }
}

// --- quantity --------------------------------------------------------------------------------

namespace {

// A run of up to width bytes of the set (or outside it, when negated) from text[i].
std::string scan_set(std::string_view text, size_t& i, std::string_view set, bool negated, size_t width) {
  const size_t start = i;
  while (i < text.size() && i - start < width) {
    const bool in = set.find(text[i]) != std::string_view::npos;
    if (in == negated) break;
    ++i;
  }
  return std::string(text.substr(start, i - start));
}

constexpr std::string_view digit_set = "0123456789";

bool is_digit_at(std::string_view text, size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; }

// A blank or no-break space (a narrow no-break space arrives as one too; groups placed
// apart are joined by a run of blanks) with exactly three digits after it, where the
// number so far is an integer part whose last group has one to three digits (three
// after the first group): a thousands separator. Its length, 0 when there is none.
size_t thousands_separator_at(std::string_view text, size_t i, size_t start) {
  if (i >= text.size() || !(text[i] == ' ' || text[i] == NBSP)) return 0;
  size_t group = 0;
  size_t j = i;
  while (j > start && is_digit_at(text, j - 1)) --j, ++group;
  if (group == 0 || group > 3) return 0;
  const bool first_group = j == start || (j == start + 1 && text[start] == '-');
  if (!first_group && !(group == 3 && (text[j - 1] == ' ' || text[j - 1] == NBSP))) return 0;
  size_t d = i;
  while (d < text.size() && (text[d] == ' ' || text[d] == NBSP)) ++d;
  const bool three = is_digit_at(text, d) && is_digit_at(text, d + 1) && is_digit_at(text, d + 2) && !is_digit_at(text, d + 3);
  return three ? d - i : 0;
}

}  // namespace

std::string scan_number(std::string_view text, size_t& i, size_t width, std::string_view set) {
  const size_t start = i;
  while (i < text.size() && i - start < width) {
    if (set.find(text[i]) != std::string_view::npos) {
      ++i;
    } else if (const size_t gap = thousands_separator_at(text, i, start); gap > 0 && i + gap + 3 - start <= width) {
      i += gap + 3;
    } else {
      break;
    }
  }
  return std::string(text.substr(start, i - start));
}

void extract_quantity(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  if (!ctx.sub.is_norma) return;
  Role_Cells rc(row, view);
  if (ctx.sub.is_norma_naklad && rc.has({ROLE_ILOSC})) {
    const std::string& q = rc.text(ROLE_ILOSC);
    const size_t eq = q.find('=');
    if (eq != std::string::npos) rc.get(ROLE_ILOSC)->set_text(q.substr(eq + 1));
  }
  if (!ctx.opt(OPT_EXTRACT_QUANTITY)) return;
  if (!rc.has({ROLE_OPIS, ROLE_ILOSC, ROLE_JM, ROLE_NOTATKA})) return;
  static const std::array<std::string_view, 3> keywords = {"obmiar", "Obmiar", "przedmiar"};
  // Every keyword counts only before an "=": a description without one holds none.
  if (tidy_unless_any(rc, ROLE_OPIS, [](std::string_view text) { return text.find('=') != std::string_view::npos; }))
    return;
  const std::string& text = rc.text(ROLE_OPIS);  // moving a piece out leaves it as it was
  if (text.find('=') == std::string::npos) return;
  for (std::string_view keyword : keywords) {
    // The first occurrence followed by "=" counts.
    size_t at = text.find(keyword);
    size_t eq = std::string::npos;
    while (at != std::string::npos) {
      size_t j = at + keyword.size();
      while (j < text.size() && (is_blank_char(text[j]) || text[j] == NBSP)) ++j;
      if (j < text.size() && text[j] == '=') {
        eq = j;
        break;
      }
      at = find_from(text, keyword, at + 1);
    }
    if (eq == std::string::npos) continue;
    size_t start = eq + 1;
    {
      size_t j = start;
      while (j < text.size() && (is_blank_char(text[j]) || text[j] == NBSP)) ++j;
      if (std::string_view(text).substr(j).starts_with("RAZEM")) start = j + 5;
    }
    const std::string k = text.substr(at, start - at);
    const std::string_view rest = std::string_view(text).substr(start);

    // Another "=" before the end: the calculation comes first.
    bool another_equals = false;
    {
      bool letter_seen = false;
      int angle = 0;
      for (char c : rest) {
        if (c == '=') {
          another_equals = true;
          break;
        }
        if (c == NBSP && letter_seen) break;
        if (c == '<') ++angle;
        else if (c == '>' && angle > 0) --angle;
        else if (angle == 0 && is_letter_char(c)) letter_seen = true;
      }
    }
    size_t i = 0;
    std::string a, b, c, d;
    if (another_equals) {
      a = scan_set(rest, i, "=", true, 255);
      b = scan_set(rest, i, digit_set, true, 31);
      if (a.empty() || b.empty()) continue;
    } else {
      // Some text (a blank at least) stands between the "=" and the number.
      a = scan_set(rest, i, "0123456789-", true, 32);
      if (a.empty()) continue;
    }
    c = scan_number(rest, i, 31);
    if (c.empty()) continue;
    // The unit may be missing at the end of the text.
    d = scan_set(rest, i, "\n", true, 31);
    for (size_t j = 0; j < d.size(); ++j) {
      if (d[j] != NBSP) continue;
      bool after_non_blank = false;
      for (size_t m = 0; m < j; ++m) after_non_blank |= !is_blank_char(d[m]);
      if (after_non_blank) {
        d.erase(j);
        break;
      }
    }
    const std::string piece = k + a + b + c + d;
    if (text.find(piece) == std::string::npos) continue;

    View_Cell temporary;
    if (!move_piece(rc.get(ROLE_OPIS), piece, &temporary, view)) continue;
    View_Cell* note = rc.make(ROLE_NOTATKA);
    move_piece(&temporary, k, note, view);
    if (!trim_gaps(a + b).empty()) move_piece(&temporary, a + b, note, view);
    move_piece(&temporary, c, rc.make(ROLE_ILOSC), view);
    if (!trim_gaps(d).empty()) {
      View_Cell* unit = rc.make(ROLE_JM);
      Data_Cell* owner = first_owner(unit);
      unit->set_count(0);
      move_piece(&temporary, d, unit, view);
      keep_one_shown(unit, owner);
    }
    keep_one_shown(rc.get(ROLE_OPIS), first_owner(&temporary));
    return;
  }
}

void split_unit_quantity(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  if (!(ctx.sub.is_winbud_pmiar_2 && ctx.opt(OPT_EXTRACT_QUANTITY))) return;
  Role_Cells rc(row, view);
  if (!rc.has({ROLE_JM, ROLE_ILOSC})) return;
  View_Cell* unit = rc.get(ROLE_JM);
  if (unit == nullptr || unit->fragment_count() == 0) return;
  const std::string s = unit->fragment(0)->text.substr(0, 255);
  const size_t comma = s.find(',');
  const size_t blank = s.find(' ', comma == std::string::npos ? 0 : comma);
  std::string piece;
  if (blank != std::string::npos) {
    piece = s.substr(0, blank + 1);
  } else {
    size_t e = 0;
    while (e < s.size() && (is_digit_char(s[e]) || s[e] == ',' || s[e] == '.' || is_blank_char(s[e]))) ++e;
    piece = s.substr(0, e);
  }
  if (piece.empty()) return;
  move_piece(unit, piece, rc.make(ROLE_ILOSC), view);
  keep_one_shown(unit, first_owner(rc.get(ROLE_ILOSC)));
}

// --- calculations ----------------------------------------------------------------------------

namespace {

// An operator after a digit or ")", then (after blanks) a digit or "(", and an "=" after
// the operator.
bool has_operation_with_result(std::string_view s) {
  for (size_t i = 1; i < s.size(); ++i) {
    if (std::string_view("-/+*").find(s[i]) == std::string_view::npos) continue;
    if (!(is_digit_char(s[i - 1]) || s[i - 1] == ')')) continue;
    size_t j = i + 1;
    while (j < s.size() && is_blank_char(s[j])) ++j;
    if (j >= s.size() || !(is_digit_char(s[j]) || s[j] == '(')) continue;
    if (s.find('=', i + 1) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

void extract_calculations(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  if (!ctx.opt(OPT_EXTRACT_CALCULATIONS)) return;
  Role_Cells rc(row, view);
  if (!rc.has({ROLE_OPIS})) return;
  const int note_col = rc.col(ROLE_NOTATKA) == -1 ? 9 : rc.col(ROLE_NOTATKA);
  if (!row.has_cols({note_col})) return;
  View_Cell* opis = rc.get(ROLE_OPIS);
  if (opis == nullptr) return;
  Data_Cell* owner = first_owner(opis);
  View_Cell* note = row.cell_create(note_col);

  if (ctx.sub.is_norma_pmiar || ctx.sub.is_rodos_pmiar) {
    const int jm = rc.col(ROLE_JM);
    const int opis_col = rc.col(ROLE_OPIS);
    bool moving = false;
    for (size_t k = 1; k < row.rows.size(); ++k) {
      Data_Row* d = row.rows[k];
      if (!moving && jm >= 0 && !d->col_empty(jm)) moving = true;
      if (!moving) continue;
      const Data_Cell* dc = d->cell(opis_col);
      if (dc == nullptr) continue;
      for (Pdf_Text* f : dc->fragments()) {
        if (!opis->holds(f)) continue;
        opis->remove(f);
        note->add_fragment(f, view.skip_duplicates);
      }
    }
    keep_one_shown(opis, owner);
    return;
  }

  int first = -1;
  for (int i = 0; i < opis->fragment_count() && first < 0; ++i) {
    const std::string& t = opis->fragment(i)->text;
    if (has_operation_with_result(t)) first = i;
    else if ((i > 0 || opis->fragment_count() == 1) && has_digit(t) && !has_letter(t)) first = i;
  }
  if (first < 0) return;
  const std::vector<Pdf_Text*> moving(opis->fragments().begin() + first, opis->fragments().end());
  opis->set_count(first);
  for (Pdf_Text* f : moving) note->add_fragment(f, view.skip_duplicates);
  keep_one_shown(opis, owner);
}

// --- descriptions, quantities and units --------------------------------------------------

void fill_empty_description(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  Role_Cells rc(row, view);
  if (!rc.has({ROLE_OPIS})) return;
  const int opis = rc.col(ROLE_OPIS);
  if (ctx.sub.is_morvena_naklad_fI_fII) {
    for (Role_Index only : {ROLE_JM, ROLE_NORMA}) {
      const int c = rc.col(only);
      if (!row.has_cols({c}) || row.col_empty(c) || !row.empty_except({c})) continue;
      row.move_cell(c, opis);
      break;
    }
  }
  if (!rc.empty(ROLE_OPIS)) return;
  if (ctx.sub.is_norma_pmiar) {
    if (rc.has({ROLE_PODSTAWA})) row.move_cell(rc.col(ROLE_PODSTAWA), opis);
    return;
  }
  if (!ctx.sub.is_norma) return;
  if (rc.has({ROLE_PODSTAWA}) && rc.span(ROLE_PODSTAWA) > 0)
    row.move_cell(rc.col(ROLE_PODSTAWA), opis);
  else if (rc.has({ROLE_NR}) && rc.span(ROLE_NR) >= 1)
    row.move_cell(rc.col(ROLE_NR), opis);
}

void split_quantity_unit_columns(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  if (!ctx.sub.is_morvena_naklad_fI_fII) return;
  Role_Cells rc(row, view);
  if (!rc.has({ROLE_ILOSC, ROLE_JM, ROLE_OPIS})) return;
  if (!rc.empty(ROLE_OPIS)) return;
  const int first_col = rc.col(ROLE_ILOSC) + 1;
  for (int c = first_col; c < row.cell_count(); ++c) {
    View_Cell* cell = row.cell(c);
    if (cell == nullptr) continue;
    std::string text;
    for (char ch : cell->get_text()) text += ch == NBSP ? std::string("  ") : std::string(1, ch);
    // The number follows a "~", a dot, a comma or a blank: a bare number (a price) is no
    // quantity.
    size_t i = 0;
    while (i < text.size() && std::string_view("~., ").find(text[i]) != std::string_view::npos) ++i;
    if (i == 0) continue;
    std::string q = scan_set(text, i, "0123456789., -", false, 31);
    if (q.empty()) continue;
    while (i < text.size() && is_blank_char(text[i])) ++i;
    std::string u = scan_set(text, i, "\n", true, 31);
    if (const size_t dbl = q.find("  "); dbl != std::string::npos) {
      const std::string tail(trim_gaps(std::string_view(q).substr(dbl)));
      q.erase(dbl);
      if (!tail.empty()) u = u.empty() ? tail : tail + " " + u;
    }
    int unit_col = c;
    if (u.empty() && c + 1 < row.cell_count() && row.cell(c + 1)) {
      u = row.cell(c + 1)->get_text();
      unit_col = c + 1;
    }
    q = std::string(trim_gaps(q));
    u = std::string(trim_gaps(u));
    if (q.empty() || u.empty() || !std::any_of(u.begin(), u.end(), is_ascii_letter)) return;
    View_Cell* quantity = rc.make(ROLE_ILOSC);
    View_Cell* unit = rc.make(ROLE_JM);
    Data_Cell* q_owner = first_owner(cell);
    Data_Cell* u_owner = first_owner(row.cell(unit_col));
    quantity->set_count(0);
    unit->set_count(0);
    move_piece(cell, q, quantity, view);
    move_piece(row.cell(unit_col), u, unit, view);
    show_only_empty(cell, q_owner);
    if (unit_col != c) show_only_empty(row.cell(unit_col), u_owner);
    return;
  }
}

void split_quantity_unit_text(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  if (!ctx.sub.is_rodos_naklad || row.resource != 0) return;
  Role_Cells rc(row, view);
  if (!rc.has({ROLE_OPIS, ROLE_ILOSC, ROLE_JM, ROLE_NORMA})) return;
  const std::string& text = rc.text(ROLE_OPIS);
  size_t i = 0;
  const std::string number = scan_number(text, i, 31);
  if (number.empty()) return;
  while (i < text.size() && is_blank_char(text[i])) ++i;
  const std::string rest = scan_set(text, i, "\n", true, 31);
  if (rest.empty()) return;
  View_Cell* opis = rc.get(ROLE_OPIS);
  Data_Cell* owner = first_owner(opis);
  move_piece(opis, number, rc.make(ROLE_ILOSC), view);
  move_piece(opis, rest, rc.make(ROLE_JM), view);
  keep_one_shown(opis, owner);
}
