/*
 * Decides from a row's words, units and numbers what the printed line is, and moves pieces of text
 * into the columns they belong to. skip_summary_row and winbud_data_row work on data rows before
 * they become view rows; the classify functions then write kinds into the "Typ" cell, and the norm
 * functions split or compute values of rows already known as resources. A filled kind and the
 * row's resource flag are the state they share. Several rules also retype the rows above, so rows
 * are taken from the top down.
 */
#include "recognition/row_rules.h"

#include <algorithm>
#include <array>

#include "kv/kvtxlib/kv_interp.h"
#include "kv/kvtxlib/kv_log.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "platform/win/codepage.h"
#include "recognition/extract.h"
#include "recognition/printout_words.h"
#include "recognition/row_type.h"

namespace {

constexpr char NBSP = '\xA0';

using win::cp;

// The literals here are UTF-8 while the table's texts are Windows-1250 bytes, so a word with
// Polish letters is converted before it is compared.
std::vector<std::string> cp_list(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  for (const char* s : utf8) out.push_back(cp(s));
  return out;
}

void set_kind(const Role_Cells& rc, int kind) { rc.replace(ROLE_TYP, row_type_code(kind)); }

bool typ_empty(const Role_Cells& rc) { return rc.empty(ROLE_TYP); }

// Takes a null row, so a caller can pass prev_row() of the first row without a test of its own.
void set_kind_of(View_Row* row, const View_Table& view, int kind) {
  if (row == nullptr) return;
  Role_Cells rc(*row, view);
  if (rc.has({ROLE_TYP})) set_kind(rc, kind);
}

// The position's total with overheads: its position, printed right above it, is a
// simplified one; after a detailed position's resources it prices nothing, and the
// resource above stays a resource.
void mark_total_with_overheads(View_Row& row, const Role_Cells& rc, const View_Table& view) {
  // Either the flag or the written kind makes the row above a resource, since a row inside a
  // resource list may carry the flag before it has a kind.
  View_Row* p = row.prev_row();
  if (p == nullptr || !(p->resource || p->is_resource())) set_kind_of(p, view, ROW_U);
  set_kind(rc, ROW_NRN);
}

const Data_Cell* data_cell(const Data_Row& d, int col) { return col < 0 ? nullptr : d.cell(col); }

// s.rfind(what) for a non-empty what, the first byte tested before the rest (rfind
// compares the whole of what at every place).
size_t last_occurrence(std::string_view s, std::string_view what) {
  if (what.empty() || what.size() > s.size()) return what.empty() ? s.size() : std::string_view::npos;
  // The start is one past the last possible place because the loop lowers it before use: with 10
  // bytes and a 3-byte word, places 7 down to 0 are tried.
  for (size_t at = s.size() - what.size() + 1; at-- > 0;)
    if (s[at] == what.front() && s.compare(at, what.size(), what) == 0) return at;
  return std::string_view::npos;
}

struct Auxiliary_Kind {
  std::string text;
  int kind;
};

// An array, not a vector: clang 14 crashes on a vector's list of "…"_cp texts.
const std::array<Auxiliary_Kind, 8>& auxiliary_kinds() {
  // The first entry found decides, so the order matters for a description that holds two of them.
  // The short entries have no closing bracket and so also match when more words follow the letter.
  static const std::array<Auxiliary_Kind, 8> kinds = {{
      {"Materiały inne (Materiały)"_cp, ROW_NMM}, {"Materiały inne (Robocizna)"_cp, ROW_NMR},
      {"Sprzęt inny (Robocizna)"_cp, ROW_NSR},    {"Sprzęt inny (Sprzęt)"_cp, ROW_NSS},
      {"(Od R", ROW_NMR},                          {"(Od M", ROW_NMM},
      {"(od R", ROW_NMR},                          {"(od M", ROW_NMM},
  }};
  return kinds;
}

const Auxiliary_Kind* find_auxiliary(const View_Cell* opis) {
  if (opis == nullptr) return nullptr;
  for (const Auxiliary_Kind& a : auxiliary_kinds())
    if (opis->contains(a.text)) return &a;
  return nullptr;
}

}  // namespace

// The forms with dashes or a colon matter mostly to whole-cell comparison: where containing is
// enough, "Robocizna" already covers "-- Robocizna --" and "Robocizna:". "-- R --" and its like
// are needed in both uses.
const std::vector<std::string>& resource_keywords() {
  static const std::vector<std::string> list =
      cp_list({"-- Robocizna --", "Robocizna", "-- R --", "Robocizna:", "-- Materiały --", "Materiały", "-- M --",
               "Materiały:", "-- Sprzęt --", "Sprzęt", "-- S --", "Sprzęt:"});
  return list;
}

namespace {
const Phrase_Set& resource_keyword_set() {
  static const Phrase_Set set(resource_keywords());
  return set;
}
}  // namespace

bool cell_contains_any(const Pdf_Cell* cell, const std::vector<std::string>& list) {
  if (cell == nullptr) return false;
  return std::any_of(list.begin(), list.end(), [cell](const std::string& s) { return cell->contains(s); });
}

// Looks into each fragment by itself, so a phrase whose words are spread over two fragments is not
// found here.
bool cell_contains_any(const Pdf_Cell* cell, const Phrase_Set& phrases) {
  if (cell == nullptr) return false;
  return std::any_of(cell->fragments().begin(), cell->fragments().end(),
                     [&phrases](const Pdf_Text* f) { return phrases.any_in(f->text); });
}

// A cell of several fragments equals nothing, even if their joined text would read as one of the
// phrases. The test of the first byte is skipped when either text is empty or the phrase opens
// with a gap, and equals_phrase decides.
bool cell_equals_any(const Pdf_Cell* cell, std::span<const std::string> list) {
  // Pdf_Cell::equals for each, the cell's one fragment trimmed once.
  if (cell == nullptr || cell->fragment_count() != 1) return false;
  const std::string_view text = trim_gaps(cell->fragment(0)->text);
  return std::any_of(list.begin(), list.end(), [text](const std::string& s) {
    // A phrase that starts with a byte other than the text's cannot equal it.
    if (!text.empty() && !s.empty() && !is_text_gap(s.front()) && s.front() != text.front()) return false;
    return equals_phrase(text, s);
  });
}

bool cell_equals_any(const Pdf_Cell* cell, const Phrase_Set& phrases) {
  return cell != nullptr && cell->fragment_count() == 1 && phrases.equals_any(cell->fragment(0)->text);
}

// --- positions and headings ------------------------------------------------------------------

bool classify_item(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  // A row with description, unit and quantity all filled is a position, unless an earlier rule has
  // given it a kind. The result says that the row has these three, not that a kind was written by
  // this call.
  Role_Cells rc(row, view);
  if (!rc.has({ROLE_OPIS, ROLE_JM, ROLE_ILOSC, ROLE_TYP})) return false;
  if (rc.empty(ROLE_OPIS) || rc.empty(ROLE_JM) || rc.empty(ROLE_ILOSC)) return false;
  if (!typ_empty(rc)) return true;
  set_kind(rc, ROW_P);
  if (ctx.sub.is_winbud_pmiar_1 && rc.has({ROLE_PODSTAWA}) && rc.get(ROLE_PODSTAWA)) {
    static const std::string phrase = "wg nakładów\u00A0rzeczowych"_cp;  // joined by a no-break space
    std::string text = rc.text(ROLE_PODSTAWA);
    bool changed = false;
    // After an erase the following text has moved down to m.at, so the search goes on from there
    // and not from the old end. Each round shortens the text, which ends the loop.
    for (Phrase_Match m = find_phrase(text, phrase); m.found(); m = find_phrase(text, phrase, m.at)) {
      text.erase(m.at, m.length);
      changed = true;
    }
    if (changed) rc.get(ROLE_PODSTAWA)->set_text(text);
  }
  return true;
}

// Headings are recognised from below: a position makes the untyped row above it an element, and an
// element lifts the heading above itself to a group. For two untyped rows A and B over a position,
// B becomes ROW_E and then, in the same call, A becomes ROW_G. Words such as "Grupa" in the
// description or basis set the row's own kind. With no_scan the function ends after the
// description, leaving the basis and the further rows above alone.
void classify_structure(View_Row& row, const View_Table& view, const Recognition_Context& /*ctx*/, bool no_scan) {
  Role_Cells rc(row, view);
  if (!rc.has({ROLE_TYP, ROLE_OPIS})) return;
  // A table's header, kept as a row when "Pomiń nagłówek" is off, names the columns: it is
  // no heading of the rows under it. (A page's table that starts without a header has a
  // numbered heading or position as its first row: that one still is.)
  auto printed_header = [&view](const View_Row* r) {
    // One data row that is no header is enough to make the view row count as content; a view row
    // without data rows is no header either.
    if (r->rows.empty() || !std::all_of(r->rows.begin(), r->rows.end(), [](const auto* d) { return d->header != 0; }))
      return false;
    const std::string_view nr = trim_gaps(Role_Cells(const_cast<View_Row&>(*r), view).text(ROLE_NR));
    return nr.empty() || !is_digit_char(nr.front());
  };
  // The row's kind, read again only once this function has written one.
  int kind_of_row = row.kind();
  bool kind_written = false;
  const auto write_kind = [&](int kind) {
    set_kind(rc, kind);
    kind_written = true;
  };
  View_Row* p = row.prev_row();
  if (p && row_type_is_position(kind_of_row) && Role_Cells(*p, view).empty(ROLE_TYP) && !p->in_resources &&
      !printed_header(p))
    set_kind_of(p, view, ROW_E);

  // The first fragment alone has to equal the word, so a heading whose title follows in further
  // fragments is still recognised.
  if (const View_Cell* opis = rc.get(ROLE_OPIS); opis && opis->fragment_count() > 0) {
    static const std::string chapter = "Rozdział"_cp;
    const std::string& first = opis->fragment(0)->text;
    if (equals_phrase(first, chapter)) write_kind(ROW_R);
    else if (equals_phrase(first, "Grupa")) write_kind(ROW_G);
  }
  if (no_scan) return;

  if (rc.has({ROLE_PODSTAWA})) {
    static const std::array<std::pair<std::string, int>, 4> words = {{
        {"Rozdział"_cp, ROW_R}, {"Grupa", ROW_G}, {"Element", ROW_E}, {"Komentarz", ROW_K}}};
    // Most bases hold none of the words: one look for all of them first.
    static const Phrase_Set any_word{words[0].first, words[1].first, words[2].first, words[3].first};
    if (cell_contains_any(rc.get(ROLE_PODSTAWA), any_word))
      for (const auto& [word, kind] : words)
        if (rc.contains(ROLE_PODSTAWA, word)) write_kind(kind);
  }
  if (kind_written) kind_of_row = row.kind();
  View_Row* p1 = row.prev_row();
  View_Row* p2 = p1 ? p1->prev_row() : nullptr;
  View_Row* p3 = p2 ? p2->prev_row() : nullptr;
  // Lifting applies to a row without a kind or with the one kind named, so positions, resources
  // and comments above are not overwritten as headings.
  auto untyped_or = [&](const View_Row* r, int k) {
    if (printed_header(r)) return false;
    const int kind = r->kind();
    return kind == ROW_NONE || kind == k;
  };
  if (p1 && kind_of_row == ROW_E && untyped_or(p1, ROW_E)) set_kind_of(p1, view, ROW_G);
  // The kind of p1 is read here, after the writes above, so a row that just became an element or
  // group counts with its new kind. Two elements in direct succession mean that the upper one
  // heads the lower, so it becomes a group.
  if (p2) {
    const int kind = p1->kind();
    if (kind == ROW_E) {
      if (untyped_or(p2, ROW_E)) set_kind_of(p2, view, ROW_G);
    } else if (kind == ROW_G) {
      if (untyped_or(p2, ROW_G)) set_kind_of(p2, view, ROW_R);
    }
  }
  if (p3 && p2->has_kind(ROW_G) && untyped_or(p3, ROW_G)) set_kind_of(p3, view, ROW_G);
}

// --- resources -------------------------------------------------------------------------------

bool is_calculation(const Pdf_Cell* cell) {
  // Accepts a text that starts with a digit and whose part before the first '=' is a valid
  // expression: of "2*3,5=7" the part "2*3,5" is checked. The result after the '=' is not
  // compared.
  if (cell == nullptr) return false;
  std::string text;
  for (int i = 0; i < cell->fragment_count(); ++i) {
    if (i > 0) text += NBSP;
    text += cell->fragment(i)->text;
  }
  text = std::string(trim_gaps(text));
  if (text.empty() || !is_digit_char(text[0])) return false;
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  return check_expression(text.substr(0, eq).c_str());
}

// Besides answering, this sets flags.mat_inw, which parse_norm_calculation relies on when it
// ignores the result. The mark is either a printout column whose first fragment is exactly "Mi" or
// the words "(Mat. inw.)" in the description; without a mark the flag is left as it is.
bool is_investor_material(View_Row& row, const View_Table& view) {
  // Only the stored slots can hold a cell.
  for (int c = std::max(FIRST_PRINTOUT_COLUMN, row.first_stored_col()), end = std::min(row.cell_count(), row.stored_end_col());
       c < end; ++c) {
    const View_Cell* cell = row.cell(c);
    const std::string* first = cell && cell->fragment_count() > 0 ? &cell->fragment(0)->text : nullptr;
    if (first && first->size() == 2 && (*first)[0] == 'M' && (*first)[1] == 'i') {
      row.flags.mat_inw = 1;
      return true;
    }
  }
  Role_Cells rc(row, view);
  if (rc.has({ROLE_OPIS}) && rc.contains(ROLE_OPIS, "(Mat. inw.)")) {
    row.flags.mat_inw = 1;
    return true;
  }
  return false;
}

// Gives a resource row its kind, mainly from its unit. A row counts as one when it has a norm or
// stands in a resource list; others are left untyped for classify_item. A kind already present
// ends the call at once, so whoever wants a row judged again has to clear its "Typ" cell first.
// The row above may change too: it can become a simplified position or receive the rest of a
// broken unit.
void classify_resource(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  Role_Cells rc(row, view);
  if (!rc.has({ROLE_OPIS, ROLE_NORMA, ROLE_JM, ROLE_TYP, ROLE_NOTATKA})) return;
  if (!typ_empty(rc)) return;
  View_Row* p = row.prev_row();
  // The single blank is a mark, not an empty value: starts_numbered answers true for it, so
  // join_unnumbered_rows neither merges the row into the one above nor lets it take in the rows
  // below.
  auto blank_number = [&] {
    if (rc.has({ROLE_NR}) && rc.empty(ROLE_NR)) rc.replace(ROLE_NR, " ");
  };

  static const Phrase_Set total_with_overheads{"Razem pozycja (z"};  // lines too short for it are not searched
  if (cell_contains_any(rc.get(ROLE_OPIS), total_with_overheads) || (ctx.sub.is_rodos_naklad && rc.equals(ROLE_OPIS, "Razem pozycja"))) {
    mark_total_with_overheads(row, rc, view);
    blank_number();
    // With the flag set, RecognizeRows does not take this total for the item that the following
    // rows belong to.
    row.resource = 1;
    return;
  }
  // Labour printed without a name, or with its calculation where the name would be, gets a fixed
  // name. An empty description would otherwise end the call further down without a kind.
  if (rc.equals(ROLE_JM, "r-g") && (rc.empty(ROLE_OPIS) || is_calculation(rc.get(ROLE_OPIS))))
    rc.replace(ROLE_OPIS, "Robocizna razem");
  if (ctx.sub.is_rodos_naklad && !rc.empty(ROLE_JM)) row.resource = 1;
  if (rc.empty(ROLE_NORMA) && row.resource == 0) return;

  if (ctx.sub.is_norma_naklad && p) {
    Role_Cells pc(*p, view);
    // A norm outside the description and unit columns says already that the row holds more.
    const int opis = rc.col(ROLE_OPIS), jm = rc.col(ROLE_JM), norma = rc.col(ROLE_NORMA);
    const bool norm_elsewhere = norma != opis && norma != jm && !rc.empty(ROLE_NORMA);
    if (!norm_elsewhere && pc.has({ROLE_JM, ROLE_TYP}) && !pc.empty(ROLE_JM) && row.empty_except({opis, jm})) {
      // A unit broken over two lines.
      pc.replace(ROLE_JM, pc.text(ROLE_JM) + rc.text(ROLE_JM));
      // Without unit and norm this row can pass as a continuation line, whose description
      // RecognizeRows adds to the row above before it drops the view row.
      rc.replace(ROLE_JM, "");
      // The row above was judged on half a unit, so "r-" would have made it a material. Its kind
      // is cleared because the repeated call returns at once on a filled one.
      pc.replace(ROLE_TYP, "");
      classify_resource(*p, view, ctx);
      return;
    }
  }
  if (rc.empty(ROLE_OPIS)) return;

  // Whether the unit is "%" (an empty unit is not, nor a kind written into it as the
  // "Typ" cell).
  bool unit_percent = false;
  if (rc.empty(ROLE_JM)) {
    if (!ctx.sub.is_morvena_naklad_fI_fII) return;
    static const std::string materials = "Materiały"_cp;
    static const std::string materials_mp = "Materiały (-Mp)"_cp;
    static const std::string equipment = "Sprzęt"_cp;
    if (rc.equals(ROLE_OPIS, "Robocizna")) set_kind(rc, ROW_NR);
    else if (rc.equals(ROLE_OPIS, materials) || rc.equals(ROLE_OPIS, materials_mp)) set_kind(rc, ROW_NM);
    else if (rc.equals(ROLE_OPIS, equipment)) set_kind(rc, ROW_NS);
    else return;
    // A priced line of this sort directly under a row that is no resource makes that row a
    // simplified position. For the second and third such line the row above is already a resource
    // and stays as it is.
    if (p && !p->is_resource()) set_kind_of(p, view, ROW_U);
  } else {
    // The kind is written once it is known: the unit and the description looked at are
    // other columns than the "Typ" one, which was empty while they were not. The unit
    // cell is looked at once for all its words (Pdf_Cell::equals).
    const View_Cell* jm = rc.get(ROLE_JM);
    const bool one_fragment = jm != nullptr && jm->fragment_count() == 1;
    const std::string_view unit = one_fragment ? std::string_view(jm->fragment(0)->text) : std::string_view();
    const auto unit_is = [&](std::string_view word) { return one_fragment && equals_phrase(unit, word); };
    unit_percent = unit_is("%");
    // Any unit other than the three tested below means a material.
    int kind = ROW_NM;
    if (unit_is("m-g")) {
      kind = ROW_NS;
    } else if (unit_is("r-g")) {
      kind = ROW_NR;
    } else if (unit_percent) {
      // A percentage starts as an unidentified auxiliary material. The flag is taken back once the
      // words of auxiliary_kinds are found, in this description or else in the next row's, where a
      // wrapped text may carry them.
      kind = ROW_NMM;
      row.flags.niezidentyfikowany = 1;
      const Auxiliary_Kind* a = find_auxiliary(rc.get(ROLE_OPIS));
      if (a == nullptr && row.next_row()) {
        Role_Cells nc(*row.next_row(), view);
        if (nc.has({ROLE_OPIS})) a = find_auxiliary(nc.get(ROLE_OPIS));
      }
      if (a) {
        kind = a->kind;
        row.flags.niezidentyfikowany = 0;
      }
    }
    set_kind(rc, kind);
  }

  static const std::string quantity_word = "Ilość"_cp;
  // A row with no norm has a quantity that does not follow from the position's. The word "Ilość"
  // in the norm cell means the same, while a percentage without a norm is exempt.
  if (rc.equals(ROLE_NORMA, quantity_word) || (rc.empty(ROLE_NORMA) && !unit_percent)) {
    row.flags.stala_ilosc = 1;
    log_printf("%s\t%s\n", rc.text(ROLE_NORMA).c_str(), rc.text(ROLE_JM).c_str());
  }
  static const std::string auxiliary_materials = "Materiały pomocnicze"_cp;
  if (ctx.sub.is_winbud_naklad && rc.contains(ROLE_OPIS, auxiliary_materials)) {
    // This overrides the kind found from the unit: the line is a percentage whose value stands in
    // the price column, so that text becomes the norm.
    set_kind(rc, ROW_NMM);
    rc.replace(ROLE_JM, "%");
    if (rc.has({ROLE_CENA})) rc.replace(ROLE_NORMA, rc.text(ROLE_CENA));
    row.flags.niezidentyfikowany = 1;
  }
  if (ctx.sub.is_morvena_naklad && rc.contains(ROLE_OPIS, "(-Mp)")) row.flags.mp = 0;
  if (is_investor_material(row, view)) row.copy_cell(rc.col(ROLE_NORMA), rc.col(ROLE_ILOSC_INW));
  blank_number();
  // Splitting one off makes no other appear: a description without any is looked at once,
  // for its colons (one search where the words' first bytes would take three).
  const auto holds_index_word = [](const Pdf_Text* f) {
    const std::string& t = f->text;
    // The search starts at 1 so that a byte precedes each colon found: in "R:0,9" the colon is at
    // 1 and t[0] is the letter tested.
    for (size_t colon = t.find(':', 1); colon != std::string::npos; colon = t.find(':', colon + 1))
      if (t[colon - 1] == 'R' || t[colon - 1] == 'M' || t[colon - 1] == 'S') return true;
    return false;
  };
  if (const View_Cell* opis = rc.get(ROLE_OPIS);
      opis && std::any_of(opis->fragments().begin(), opis->fragments().end(), holds_index_word))
    for (const char* index_word : {"R:", "M:", "S:"})
      if (rc.contains(ROLE_OPIS, index_word)) rc.get(ROLE_OPIS)->split_off(index_word);
  // The index arrives in the ROLE_WSK_M column whatever the resource is; labour and equipment rows
  // have it moved to their own column, and a material's is already in place.
  if (ctx.sub.is_winbud_naklad) {
    if (row.has_kind(ROW_NR)) row.move_cell(rc.col(ROLE_WSK_M), rc.col(ROLE_WSK_R));
    else if (row.has_kind(ROW_NS)) row.move_cell(rc.col(ROLE_WSK_M), rc.col(ROLE_WSK_S));
  }
  // The returns above leave the flag as the resource list or an earlier rule set it.
  row.resource = 1;
}

// Recognises a heading inside a printed row and hands its kind down to the lines below it that
// share its key. True means that the heading itself can be left out, which for the headings
// depends on OPT_DROP_SUMMARIES.
bool classify_resource_heading(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  Role_Cells rc(row, view);
  if (!rc.has({ROLE_OPIS, ROLE_PODSTAWA, ROLE_NORMA, ROLE_JM, ROLE_CENA})) return false;
  static const std::string labour = "Robocizna";
  static const std::string materials = "Materiały"_cp;
  static const std::string equipment = "Sprzęt"_cp;

  if (rc.equals(ROLE_OPIS, "Razem pozycja (z narzutami)")) {
    mark_total_with_overheads(row, rc, view);
  } else if (rc.equals(ROLE_OPIS, "Praca rusztowania")) {
    set_kind(rc, ROW_NS);
  } else if (rc.equals(ROLE_OPIS, "Robocizna razem")) {
    set_kind(rc, ROW_NR);
  }

  if (row.col_empty(rc.col(ROLE_NORMA))) {
    int kind = ROW_NONE;
    if (rc.equals(ROLE_OPIS, labour)) kind = ROW_NR;
    else if (rc.equals(ROLE_OPIS, materials)) kind = ROW_NM;
    else if (rc.equals(ROLE_OPIS, equipment)) kind = ROW_NS;
    if (kind != ROW_NONE) {
      // The step to the next row is made in the body because a line that took in the one below it
      // has to be tested again. Each round either moves on or uses up a row, so the loop ends.
      for (View_Row* n = row.next_row(); n && n->key() == row.key();) {
        Role_Cells nc(*n, view);
        const bool norma = !n->col_empty(nc.col(ROLE_NORMA));
        const bool unit = !n->col_empty(nc.col(ROLE_JM));
        if (norma || unit) {
          set_kind(nc, kind);
          n = n->next_row();
          continue;
        }
        // The line below belongs to this resource only when it is of the same printed
        // row; another row is the next position.
        View_Row* below = n->next_row();
        if (below == nullptr || below->key() != row.key()) break;
        n->merge(below);  // looked at again with the line below it
      }
      return ctx.opt(OPT_DROP_SUMMARIES);
    }
    if (rc.equals(ROLE_OPIS, "Nakłady pomocnicze"_cp)) {
      static const std::array<std::pair<std::string, int>, 4> kinds = {{
          {"Materiały inne (Robocizna)"_cp, ROW_NMR}, {"Materiały inne (Materiały)"_cp, ROW_NMM},
          {"Sprzęt inny (Robocizna)"_cp, ROW_NSR}, {"Sprzęt inny (Sprzęt)"_cp, ROW_NSS}}};
      for (View_Row* n = row.next_row(); n && n->key() == row.key(); n = n->next_row()) {
        Role_Cells nc(*n, view);
        // A line with neither norm nor unit is no resource and keeps its kind, but the walk goes
        // on past it.
        if (n->col_empty(nc.col(ROLE_NORMA)) && n->col_empty(nc.col(ROLE_JM))) continue;
        for (const auto& [text, k] : kinds)
          if (nc.equals(ROLE_OPIS, text)) set_kind(nc, k);
      }
      return ctx.opt(OPT_DROP_SUMMARIES);
    }
    return false;
  }

  // The norm is filled from here on, since the block above returns in each of its branches.
  if (row.col_empty(rc.col(ROLE_JM)) && ctx.opt(OPT_DROP_SUMMARIES)) {
    if (rc.equals(ROLE_OPIS, labour)) {
      set_kind(rc, ROW_NR);
    } else if (rc.equals(ROLE_OPIS, materials)) {
      set_kind(rc, ROW_NM);
    } else if (rc.equals(ROLE_OPIS, equipment)) {
      set_kind(rc, ROW_NS);
    } else {
      static const std::vector<std::string> transport =
          cp_list({"Montaż", "Pierwsze [km]", "Demontaż", "Każde następne [km]"});
      if (cell_equals_any(rc.get(ROLE_OPIS), transport)) return true;
    }
    if (View_Row* p = row.prev_row(); p && p->has_kind(ROW_P)) set_kind_of(p, view, ROW_U);
  }
  return false;
}

// --- one-time equipment costs --------------------------------------------------------------

void classify_kjs(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  // Handles the block of one-time equipment costs: the heading is found by its words, then the
  // rows after the first one without a description are turned into equipment resources with units
  // and norms of their own.
  if (!ctx.sub.is_morvena_naklad) return;
  Role_Cells rc(row, view);
  if (!rc.has({ROLE_TYP, ROLE_JM, ROLE_OPIS})) return;
  static const std::string lower = "Koszty jednorazowe sprzętu"_cp;
  static const std::string upper = "KOSZTY JEDNORAZOWE SPRZĘTU"_cp;
  if (!rc.contains(ROLE_OPIS, lower) && !rc.contains(ROLE_OPIS, upper)) return;

  View_Row* blank = row.next_row();
  while (blank && !Role_Cells(*blank, view).empty(ROLE_OPIS)) blank = blank->next_row();
  View_Row* n = blank ? blank->next_row() : nullptr;
  if (n && Role_Cells(*n, view).empty(ROLE_OPIS)) {
    Role_Cells nc(*n, view);
    // The line after the blank one has no description either: it becomes the one resource of the
    // heading, which turns into a simplified position. Norm and quantity are both 1, so the amount
    // moved from the last column into the price counts once.
    set_kind(rc, ROW_U);
    nc.replace(ROLE_OPIS, "kjs");
    if (nc.has({ROLE_NORMA})) nc.replace(ROLE_NORMA, "1");
    if (nc.has({ROLE_ILOSC})) nc.replace(ROLE_ILOSC, "1");
    nc.replace(ROLE_JM, "Il.dow.");
    set_kind(nc, ROW_NS);
    if (nc.has({ROLE_CENA})) n->move_cell(n->cell_count() - 1, nc.col(ROLE_CENA));
  }

  static const std::string assembly = "Montaż"_cp;
  static const std::string disassembly = "Demontaż"_cp;
  static const std::string first_km = "Pierwsze";
  static const std::string next_km = "Każde następne"_cp;
  // The number of units the printed quantities were multiplied by, taken from an assembly or
  // disassembly line and kept once it is zero or more. Quantity 4 with norm 2 gives 2, and a
  // distance line with quantity 30 then gets the norm 30 / 2 = 15. A line whose norm is zero or
  // unreadable gives its quantity as the factor.
  double factor = -1.0;  // not yet set
  for (View_Row* w = n; w; w = w->next_row()) {
    Role_Cells wc(*w, view);
    if (!wc.has({ROLE_OPIS, ROLE_JM, ROLE_TYP})) break;
    const double quantity = parse_number(wc.text(ROLE_ILOSC), 0.0);
    const double norm = parse_number(wc.text(ROLE_NORMA), 0.0);
    if (wc.contains(ROLE_OPIS, assembly) || wc.contains(ROLE_OPIS, disassembly)) {
      wc.replace(ROLE_JM, "kpl");
      set_kind(wc, ROW_NS);
      if (factor < 0) factor = norm == 0.0 ? quantity : quantity / norm;
    } else if (wc.contains(ROLE_OPIS, first_km) || wc.contains(ROLE_OPIS, next_km)) {
      wc.replace(ROLE_JM, "km");
      set_kind(wc, ROW_NS);
      // Without a known, non-zero factor the printed norm stays.
      if (factor > 0 && wc.has({ROLE_NORMA})) wc.replace(ROLE_NORMA, float_to_text(quantity / factor));
    } else {
      break;
    }
  }
}

// --- norms -----------------------------------------------------------------------------------

void parse_norm_calculation(View_Row& row, const View_Table& view, const Recognition_Context& ctx) {
  // Takes apart a description that ends in its own price calculation. With the unit "r-g",
  // "Robotnicy 0,5r-g/m3*20,00" keeps the name and gives the norm 0,5 and the price 20,00. The
  // unit, known from its column, is the anchor: the number is sought backwards from it and the
  // price after the '*'. A calculation with '=' also leaves its working in the note.
  if (!(ctx.sub.is_norma_naklad && ctx.sub.is_norma_naklad_wylicz && ctx.opt(OPT_NEW_LINE_NEW_ROW))) return;
  if (!row.is_resource()) return;
  Role_Cells rc(row, view);
  // All the columns are required at the start because the cells made further down are used without
  // a null test, and make gives null for a column the row lacks.
  if (!rc.has({ROLE_OPIS, ROLE_NORMA, ROLE_JM, ROLE_CENA, ROLE_TYP, ROLE_NOTATKA, ROLE_ILOSC})) return;

  std::string unit;
  if (const View_Cell* jm = rc.get(ROLE_JM)) {
    for (const Pdf_Text* f : jm->fragments()) {
      unit += f->text;
      // A hyphen at a fragment's end is taken as a word break: "kom-" and "plet" give "komplet". A
      // hyphen inside a fragment, as in "r-g", stays.
      if (!unit.empty() && unit.back() == '-') unit.pop_back();
    }
  }
  if (unit.empty()) return;
  const bool unit_has_gaps = std::any_of(unit.begin(), unit.end(), is_word_gap);
  // Every form looked for below holds the unit as it stands (but for blanks, which it has
  // none of then). Without a gap the unit cannot reach over the 0xA0 that joins two
  // fragments, so a description none of whose fragments holds it holds none.
  const auto holds_unit = [&unit](std::string_view text) { return text.find(unit) != std::string_view::npos; };
  if (!unit_has_gaps && tidy_unless_any(rc, ROLE_OPIS, holds_unit)) return;
  const std::string& original = rc.text(ROLE_OPIS);  // split_off leaves the cell's text as it was
  // The text is read with its no-break spaces as blanks. A unit without blanks or no-break
  // spaces is found at the same places in the text as it stands, and most rows find none:
  // the copy is made once one is found.
  std::string o;
  const auto blank_the_text = [&] {
    o = original;
    std::replace(o.begin(), o.end(), NBSP, ' ');
  };
  if (unit_has_gaps) blank_the_text();
  const std::string_view searched = unit_has_gaps ? std::string_view(o) : std::string_view(original);
  if (!unit_has_gaps && searched.find(unit) == std::string_view::npos) return;

  // The index of the last byte before the unit, from which the number is read backwards. The forms
  // are tried from the most telling to the weakest, and the first that matches decides.
  long q = -1;
  bool found = false;
  bool fixed_quantity = false;
  // The unit followed by a tail, in one buffer for every tail tried.
  std::string probe;
  const auto unit_and = [&](std::string_view tail) -> const std::string& {
    return probe.assign(unit).append(tail);
  };
  // The last "unit/" is looked for backwards only in a text that holds one at all.
  if (size_t at = searched.find(unit_and("/")) == std::string_view::npos ? std::string_view::npos
                                                                        : last_occurrence(searched, probe);
      at != std::string::npos) {
    // In "Robotnicy 0,5r-g/m3*20,00" the unit with its slash starts at 13, so q is 12, the digit
    // 5.
    q = static_cast<long>(at) - 1;
    found = true;
  } else if (const Phrase_Match times = find_phrase(searched, unit_and(" *")); times.found()) {
    q = static_cast<long>(times.at) - 1;
    found = true;
  } else if (const Phrase_Match od_m = unit == "%" ? find_phrase(searched, "%(od M) *") : Phrase_Match{}; od_m.found()) {
    q = static_cast<long>(od_m.at) - 1;
    found = true;
  } else if (at = searched.find(unit_and("]")); at != std::string::npos) {
    // One byte more is stepped over than in the other forms, for the blank between number and
    // unit.
    q = static_cast<long>(at) - 2;
    found = true;
  } else if (searched.size() > unit.size() && searched.ends_with(unit)) {
    // A description may end in the unit's letters by chance, so this form needs a digit before
    // them, blanks aside. With nothing after the unit the number is a whole quantity, except for a
    // percentage.
    q = static_cast<long>(searched.size() - unit.size()) - 1;
    long b = q;
    while (b >= 0 && (searched[static_cast<size_t>(b)] == ' ' || searched[static_cast<size_t>(b)] == NBSP)) --b;
    if (b < 0 || !is_digit_char(searched[static_cast<size_t>(b)])) return;
    found = true;
    fixed_quantity = unit != "%";
  }
  // A unit at the very start leaves no room for a calculation before it.
  if (!found || q < 0 || q >= static_cast<long>(searched.size())) return;
  if (!unit_has_gaps) blank_the_text();
  // This value lasts when one of the returns below ends the call; otherwise the flag is decided
  // again from the text after the number.
  if (fixed_quantity) row.flags.stala_ilosc = 1;

  auto in_calculation = [](char c) {
    return is_digit_char(c) || c == ' ' || std::string_view(".,*+-/=()").find(c) != std::string_view::npos;
  };
  // Walks back over the calculation to its first byte. A blank between two digits ends it, since
  // it parts a number of the name from the calculation: in "rura 20 2*3,5=7m3/" the walk stops
  // between "20" and "2", and the piece starts at "2*3,5".
  long i = q;
  bool equals_seen = false;
  for (; i >= 0; --i) {
    const char c = o[static_cast<size_t>(i)];
    if (!in_calculation(c)) break;
    if (c == ' ' && i > 0 && i + 1 < static_cast<long>(o.size()) && is_digit_char(o[static_cast<size_t>(i - 1)]) &&
        is_digit_char(o[static_cast<size_t>(i + 1)]))
      break;
    if (c == '=') equals_seen = true;
  }
  const size_t s_start = static_cast<size_t>(i + 1);

  // Holds the piece cut from the description while it is divided further. The fragments belong to
  // data cells of the source, so they outlive this local cell.
  View_Cell temporary;
  View_Cell* opis = rc.get(ROLE_OPIS);
  std::string t;
  if (equals_seen) {
    // The copy o differs from the original in the value of some bytes but not in their places, so
    // an index found in one holds in the other. The original is cut because split_off has to find
    // the text as the cell holds it.
    const std::string s = original.substr(s_start);
    if (s.empty() || opis == nullptr) return;
    Pdf_Text* piece = opis->split_off(s);
    if (piece == nullptr) return;
    temporary.add_fragment(piece);
    // A copy, because splitting the note off below changes the piece itself.
    std::string st = piece->text;
    const size_t last_eq = st.rfind('=');
    // The note takes everything up to the first digit after the last '=': "2*3,5=7m3/" is cut into
    // "2*3,5=" for the note and "7m3/" for the number and unit.
    size_t cut = last_eq + 1;
    while (cut < st.size() && !is_digit_char(st[cut])) ++cut;
    const std::string note_part = st.substr(0, cut);
    if (!note_part.empty()) {
      Pdf_Text* n = temporary.split_off(note_part);
      if (n) rc.make(ROLE_NOTATKA)->add_fragment(n, view.skip_duplicates);
    }
    t = st.substr(cut);
  } else {
    // Without an '=' just the number next to the unit is wanted, so operators stop this walk: of
    // "2*0,5m3/" it keeps "0,5".
    long b = q;
    while (b >= 0 && (is_digit_char(o[static_cast<size_t>(b)]) || o[static_cast<size_t>(b)] == '.' ||
                      o[static_cast<size_t>(b)] == ',' || o[static_cast<size_t>(b)] == ' '))
      --b;
    size_t first_digit = static_cast<size_t>(b + 1);
    while (first_digit < o.size() && !is_digit_char(o[first_digit])) ++first_digit;
    if (first_digit >= o.size() || opis == nullptr) return;
    Pdf_Text* piece = opis->split_off(original.substr(first_digit));
    if (piece == nullptr) return;
    temporary.add_fragment(piece);
    t = piece->text;
  }

  // The norm and the price as printed, thousands groups included ("* 3 950,00").
  constexpr std::string_view number_chars = "0123456789.,";
  size_t k = 0;
  const std::string norm = scan_number(t, k, t.size(), number_chars);
  const size_t star = t.find('*', k);
  const std::string unit_part = t.substr(k, star == std::string::npos ? std::string::npos : star - k);
  std::string price;
  if (star != std::string::npos) {
    size_t c = star;
    while (c < t.size() && !is_digit_char(t[c])) ++c;
    price = scan_number(t, c, t.size(), number_chars);
  }
  // A slash or a percent sign after the number makes it a rate, hence a norm; without either it is
  // the quantity itself.
  row.flags.stala_ilosc = unit_part.find('/') == std::string::npos && unit_part.find('%') == std::string::npos ? 1 : 0;

  is_investor_material(row, view);
  auto show_only_piece = [&](Role_Index r, const std::string& piece) {
    View_Cell* target = rc.make(r);
    // The owner is read before the cell is emptied, as it is known through the first fragment. It
    // then supplies an empty fragment when there is no piece to show.
    Data_Cell* owner = first_owner(target);
    target->set_count(0);
    Pdf_Text* f = piece.empty() ? nullptr : temporary.split_off(piece);
    if (f) target->add_fragment(f);
    else if (owner) target->add_fragment(owner->add_text({}));
  };
  if (!row.flags.stala_ilosc) {
    show_only_piece(ROLE_NORMA, norm);
  } else {
    show_only_piece(ROLE_ILOSC, norm);
    View_Cell* norma = rc.make(ROLE_NORMA);
    norma->set_count(1);
    // The fragment is shared with the source, so its text is emptied there too.
    if (Pdf_Text* f = norma->fragment(0)) f->text.clear();
  }
  show_only_piece(ROLE_CENA, price);
}

void derive_norms(View_Table& view, const Recognition_Context& ctx) {
  // In this layout the norm column holds the amount used for the whole position, so the norm is
  // that amount divided by the position's quantity: 12 for a quantity of 8 gives 1.5. The
  // quantities have to be in their column before this runs.
  if (!ctx.sub.is_norma_naklad_bez_wylicz) return;
  View_Row* first = view.first_root();
  if (first == nullptr) return;
  if (!Role_Cells(*first, view).has({ROLE_ILOSC, ROLE_NORMA, ROLE_JM})) return;
  View_Row* item = nullptr;
  for (View_Row* r = first; r; r = r->next_row()) {
    // The nearest row above without the resource flag supplies the quantity; resources before the
    // first such row are left alone.
    if (r->resource == 0) {
      item = r;
      continue;
    }
    if (item == nullptr) continue;
    Role_Cells rc(*r, view);
    if (!rc.has({ROLE_ILOSC, ROLE_NORMA, ROLE_JM}) || rc.equals(ROLE_JM, "%")) continue;
    const double q = parse_number(Role_Cells(*item, view).text(ROLE_ILOSC), 0.0);
    const double t = parse_number(rc.text(ROLE_NORMA), 0.0);
    // An empty or unreadable quantity also reads as 0, and then the printed amount stays as it is.
    if (q == 0.0) continue;
    const double n = t / q;
    // The quotient goes into a new cell of the view instead of the printed fragment, so that a
    // second pass over the source does not divide a quotient again.
    Data_Cell* norm_cell = view.add_owned_cell();
    Pdf_Text* f = norm_cell->add_text(fmt_prec(n, 4, false));
    View_Cell* norma = rc.make(ROLE_NORMA);
    norma->set_count(0);
    norma->add_fragment(f);
    if (rc.has({ROLE_NOTATKA})) {
      Data_Cell* note_cell = view.add_owned_cell();
      const std::string line = std::string("norma=") + fmt_prec(t, 4, false) + " / " + fmt_prec(q, 4, false) + " = " +
                               fmt_prec(n, 4, false);
      note_cell->add_lines(line.c_str(), -1, 0);
      rc.make(ROLE_NOTATKA)->add_cell(*note_cell, view.skip_duplicates);
    }
  }
}

// --- data rows left out ----------------------------------------------------------------------

bool is_resource_heading_row(const View_Table& view, const Data_Row& d, bool exact) {
  const int opis = view.role(ROLE_OPIS);
  const Data_Cell* o = data_cell(d, opis);
  // Any text outside the description column shows that the row is more than a heading. A layout
  // without that column has no such headings.
  if (o == nullptr || !d.empty_except({opis})) return false;
  return exact ? cell_equals_any(o, resource_keyword_set()) : cell_contains_any(o, resource_keyword_set());
}

namespace {
// The words of the lines left out, by the layouts that print them.
struct Summary_Phrases {
  // Each set is meant for one kind of comparison, chosen in skip_summary_row: headings, and short
  // words such as "Razem:", must fill the cell, while longer phrases need only occur in it. Moving
  // a phrase between sets can therefore change which rows are left out.
  Phrase_Set norma_headings{
      cp_list({"-- Robocizna --", "-- R --", "-- Materiały --", "-- M --", "-- Sprzęt --", "-- S --"})};
  Phrase_Set norma_totals{
      cp_list({"Razem pozycja", "Razem koszty bezpośrednie:", "Razem z narzutami:", "Ceny jednostkowe",
               "Cena jednostkowa", "Jednostkowe koszty bezpośrednie:"})};
  Phrase_Set fI_totals{cp_list({"Razem robocizna:", "Razem materiały:", "Razem sprzęt:"})};
  Phrase_Set summaries{
      cp_list({"Podsumowanie elementu", "Podsumowanie grupy", "Podsumowanie rozdziału", "Podsumowanie kosztorysu"})};
  Phrase_Set values{cp_list(
      {"Materiały inwestora:", "Razem:", "Razem (z narzutami):", "Wartość pozycji:", "Wartość jednostkowa:",
       "Razem (z dokładnością do zaokrągleń):", "Wartość pozycji netto:", "Wartość pozycji netto:",
       "Wartość elementu brutto:", "Wartość kosztorysu netto:", "Wartość kosztorysu brutto:",
       "Wartość pozycji netto (z narzutami):", "Wartość pozycji brutto:"})};
  Phrase_Set upzp_headings{
      cp_list({"Razem Robocizna", "Razem Materiały", "Razem Sprzęt", "Koszty Bezpośrednie", "Cena Jednostkowa",
               "Robocizna", "Materiały", "Sprzęt", "Nakłady pomocnicze"})};
  Phrase_Set upzp_overheads{cp_list({"Koszty Pośrednie", "Zysk"})};
  Phrase_Set rodos_totals{
      cp_list({"RAZEM:", "Razem pozycja", "Cena jednostkowa", "Razem k.b.", "Koszty zakupu", "Koszty pośrednie",
               "Podatek VAT", "Razem element"})};
  Phrase_Set rodos_summaries{cp_list({"Pozycje uproszczone", "OGÓŁEM", "Ogółem kosztorys"})};
};
}  // namespace

bool skip_summary_row(const View_Table& view, const Recognition_Context& ctx, Data_Row*& d) {
  // On true, d stands on the last row to leave out, and the caller's loop goes on with the row
  // after it; on false, d has not moved. A block of several rows is thus skipped in one call.
  if (!ctx.opt(OPT_DROP_SUMMARIES) || d == nullptr) return false;
  // Asked of every data row: one guarded static for all the sets.
  static const Summary_Phrases phrases;
  const auto& [norma_headings, norma_totals, fI_totals, summaries, values, upzp_headings, upzp_overheads,
               rodos_totals, rodos_summaries] = phrases;

  const int opis_col = view.role(ROLE_OPIS);
  const int jm_col = view.role(ROLE_JM);
  const int nr_col = view.role(ROLE_NR);
  // A layout without a unit column has no unit in any row.
  const auto unit_empty = [&](const Data_Row& row) { return jm_col < 0 || row.col_empty(jm_col); };

  if (const Data_Cell* o = data_cell(*d, opis_col)) {
    if (ctx.sub.is_norma_naklad && (cell_equals_any(o, norma_headings) || cell_contains_any(o, norma_totals))) return true;
    if (ctx.sub.is_morvena_naklad_fI_fII) {
      if (cell_contains_any(o, fI_totals)) return true;
      if (cell_equals_any(o, summaries)) {
        // The rows of a summary block share the column span of its first description, so the block
        // ends where the span changes or a row has no description cell.
        const int span = o->span;
        while (Data_Row* n = d->next_row()) {
          const Data_Cell* no = data_cell(*n, opis_col);
          if (no == nullptr || no->span != span) break;
          d = n;
        }
        return true;
      }
      // The empty unit keeps a real position or resource from being left out because its
      // description equals one of the words.
      if (unit_empty(*d) && cell_equals_any(o, values)) return true;
    }
    if (ctx.sub.is_morvena_naklad_upzp) {
      if (o->span >= 1) {
        while (Data_Row* n = d->next_row()) {
          const Data_Cell* no = data_cell(*n, opis_col);
          if (no == nullptr || no->span < 1) break;
          d = n;
        }
        return true;
      }
      if (unit_empty(*d) && (cell_equals_any(o, upzp_headings) || cell_contains_any(o, upzp_overheads))) return true;
    }
    if (ctx.sub.is_rodos_naklad) {
      if (is_resource_heading_row(view, *d, true)) return true;
      if (cell_contains_any(o, rodos_totals) || cell_equals_any(o, rodos_summaries)) {
        // A total that shares the key of the row above is part of a ruled row already begun, so it
        // is kept. Otherwise all rows with its key go: with keys 7, 7, 8 and d on the first, d
        // moves to the second 7.
        if (Data_Row* p = d->prev_row(); p && p->key == d->key) return false;
        while (Data_Row* n = d->next_row()) {
          if (n->key != d->key) break;
          d = n;
        }
        return true;
      }
    }
    if (ctx.sub.is_winbud_naklad &&
        (is_resource_heading_row(view, *d, true) || o->contains("Razem pozycja:") || o->contains("Razem element:")))
      return true;
  }
  // The same lines may be printed in the number column, so it is searched after the description
  // gave no answer.
  if (const Data_Cell* n = data_cell(*d, nr_col)) {
    if (ctx.sub.is_norma_naklad && (cell_equals_any(n, norma_headings) || cell_contains_any(n, norma_totals))) return true;
    if (ctx.sub.is_morvena_pmiar_upzp && n->span >= 1) {
      while (Data_Row* next = d->next_row()) {
        const Data_Cell* nn = data_cell(*next, nr_col);
        if (nn == nullptr || nn->span < 1) break;
        d = next;
      }
      return true;
    }
  }
  return false;
}

bool winbud_data_row(const View_Table& view, const Recognition_Context& ctx, Data_Row& d) {
  // True tells the caller to leave the row out. Otherwise the row stays, perhaps with its number
  // merged into the description or its quantity moved to the quantity column.
  const int nr = view.role(ROLE_NR);
  const int opis = view.role(ROLE_OPIS);
  const int podstawa = view.role(ROLE_PODSTAWA);
  if (const Data_Cell* n = data_cell(d, nr)) {
    if (n->span == 4 || n->span == 2) {
      const Pdf_Text* first = n->fragment(0);
      // A spanning number cell whose text came from another column drops the row; text that
      // originated in the number column is description and is merged there.
      if (first && first->origin_col != nr) return true;
      d.merge_cells(nr, opis);
    }
    // The cells are looked up again, as the merge may have changed both the number and the
    // description.
    const Data_Cell* still = data_cell(d, nr);
    const Data_Cell* b = data_cell(d, podstawa);
    const Data_Cell* o = data_cell(d, opis);
    // The figures 1, 2, 3 under number, basis and description are the line that numbers the
    // table's columns.
    if (still && still->equals("1") && b && b->equals("2") && o && o->equals("3")) return true;
  }
  if (ctx.sub.is_winbud_naklad) {
    // The line that holds "Obmiar =" gives the quantity; the description lines around it
    // stay.
    Data_Cell* o = opis < 0 ? nullptr : d.cell(opis);
    const int quantity = view.role(ROLE_ILOSC);
    static constexpr std::string_view measure = "Obmiar =";
    Pdf_Text* measured = nullptr;
    if (o && quantity >= 0)
      for (Pdf_Text* f : o->fragments())
        if (contains_phrase(f->text, measure)) {
          measured = f;
          break;
        }
    if (measured) {
      // The work is done on a copy, since the fragment is deleted afterwards. "Obmiar = 12,5 m3"
      // leaves " 12,5 m3" for the quantity cell, the unit still with it.
      std::string text = measured->text;
      for (Phrase_Match m = find_phrase(text, measure); m.found(); m = find_phrase(text, measure, m.at))
        text.erase(m.at, m.length);
      d.cell_create(quantity)->set_text(text);
      o->delete_fragment(measured);
    }
  }
  return false;
}
