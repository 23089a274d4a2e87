#include "estimate/import_table.h"

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "estimate/estimate_nodes.h"
#include "estimate/estimate_settings.h"
#include "estimate/import_rows.h"
#include "estimate/node_data.h"
#include "kv/kvtxlib/kv_cstr.h"
#include "kv/kvtxlib/kv_interp.h"
#include "platform/win/codepage.h"
#include "recognition/col_type.h"
#include "recognition/extract.h"
#include "recognition/printout_words.h"
#include "recognition/row_type.h"
#include "recognition/view_table.h"

namespace {

// Cells are read by data column (Import_Cells), the view's display positions mapped once
// for the whole import rather than for every cell read.
using Import_Cells = Import_Columns;

Import_Cells data_columns(const View_Table& view, const Import_Columns& col) {
  Import_Cells cells;
  for (std::size_t t = 0; t < col.size(); ++t) cells[t] = col[t] < 0 ? -1 : view.map_column(col[t]);
  return cells;
}

const std::string no_text;

const std::string& cell_text(const View_Row& row, int d) { return d < 0 ? no_text : row.get_cell_text(d); }

// The texts of a row's typed cells, each read from the row once, when first asked for
// (a resource row asks for half of them).
class Row_Texts {
public:
  Row_Texts(const View_Row& row, const Import_Cells& col) : row_(row), col_(col) {}
  const std::string& operator[](int type) const {
    const std::string*& text = texts_[static_cast<std::size_t>(type)];
    if (!text) text = &cell_text(row_, col_[static_cast<std::size_t>(type)]);
    return *text;
  }

private:
  const View_Row& row_;
  const Import_Cells& col_;
  mutable std::array<const std::string*, std::tuple_size_v<Import_Cells>> texts_{};
};

std::string without_nbsp(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) == 0xA0) c = ' ';
  return s;
}

// Blanks and control characters off both ends (a basis may end in a stray control byte
// of the printout's font).
std::string trimmed(const std::string& s) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// What the quantity extraction leaves in the note when the number and the unit went to
// their columns and nothing stood between: a keyword and "=" ("obmiar =", "przedmiar =
// RAZEM"). Such a note says nothing in an estimate.
bool is_bare_quantity_keyword(const std::string& note) {
  std::string_view s = trim_gaps(note);
  if (s.size() >= 5 && s.substr(s.size() - 5) == "RAZEM") s = trim_gaps(s.substr(0, s.size() - 5));
  if (s.empty() || s.back() != '=') return false;
  s = trim_gaps(s.substr(0, s.size() - 1));
  return s == "obmiar" || s == "Obmiar" || s == "przedmiar";
}

// single_blanks into a field; most cells need no change and are copied into the
// field's own room.
void assign_words(KvStr& field, const std::string& text) {
  if (has_single_blanks(text))
    field = text;
  else
    field = single_blanks(text);
}

std::string x_as_times(std::string s) {
  for (char& c : s)
    if (c == 'x') c = '*';
  return s;
}

// Every text the import writes is one the user's estimating program shows as it stands:
// a cell's blanks at its ends, and the two blanks the layout reader puts between words
// placed apart, are none of the printout's wording. A resource row reads only what its
// resource is made from (description, unit, indicators, quantity, norm, price, investor
// mark); the other fields keep the last node row's values, which nothing reads before
// the next node row sets them again.
void fill_row(NodeData& d, const View_Row& row, const Import_Cells& col) {
  const Row_Texts texts(row, col);
  auto text = [&](int type) -> const std::string& { return texts[type]; };
  auto words = [&](int type) { return single_blanks(text(type)); };
  assign_words(d.opis, text(COL_OPIS));
  // A unit is a word, cut to the 15 characters of the field: the gaps the extraction
  // kept before it and the cut may leave after it are no part of it.
  d.jedn = std::string(trim_gaps(std::string_view(words(COL_JM)).substr(0, 15)));
  d.ilosc = col[COL_ILOSC] < 0 ? 0 : parse_import_quantity(text(COL_ILOSC).c_str());
  d.cena = col[COL_CENA] < 0 ? 0 : parse_number(text(COL_CENA), 0);

  const int indicator[3] = {COL_WSK_R, COL_WSK_M, COL_WSK_S};
  for (int i = 0; i < 3; ++i) {
    if (col[indicator[i]] < 0) {
      set_default_indicator(d.wsk_rms[i]);
      continue;
    }
    const std::string t = words(indicator[i]);
    if (trimmed(t).empty())
      set_default_indicator(d.wsk_rms[i]);
    else
      d.wsk_rms[i] = t;
  }

  d.mat_inw = false;
  if (!text(COL_ILOSC_INW).empty()) {
    double v = 0;
    (void)evaluate_expression(x_as_times(text(COL_ILOSC_INW)).c_str(), &v);
    d.mat_inw = v != 0;
  }
  d.norma = 0;
  if (!text(COL_NORMA).empty()) (void)evaluate_expression(x_as_times(text(COL_NORMA)).c_str(), &d.norma);
  d.stala_ilosc = row.flags.stala_ilosc != 0;
  d.mp = row.flags.mp != 0;
  if (d.typ == NT_NAKLAD) return;

  assign_words(d.sst, text(COL_STWIOR));
  assign_words(d.kod_ind, text(COL_KOD_INDYW));
  assign_words(d.nr, text(COL_NR));
  if (is_bare_quantity_keyword(text(COL_NOTATKA)))
    d.notatka.clear();
  else
    assign_words(d.notatka, text(COL_NOTATKA));
  d.podstawa = single_blanks(trimmed(without_nbsp(text(COL_PODSTAWA))));
  d.cpv = single_blanks(without_nbsp(text(COL_KOD_CPV)));
  d.ilosc_jedn = col[COL_ILOSC_JEDN] < 0 ? 1.0 : parse_number(text(COL_ILOSC_JEDN), 1.0);
  d.krotnosc = (col[COL_MNOZ] < 0 || text(COL_MNOZ).empty()) ? 1.0 : parse_number(text(COL_MNOZ), 1.0);
}

// The rows in table order, each handed to done once it is imported.
template <class Done>
void import_rows(const View_Table& view, Koszt_Node* root, const Import_Choices& choices, Done done) {
  if (!root) return;
  const Import_Cells col = data_columns(view, choices.columns);
  if (col[COL_NR] >= 0 && cfg_ogolne) cfg_ogolne->renumber.manual = true;

  NodeData data;
  data.zachowaj_podstawe = choices.keep_basis;
  Import_State state;
  Base_Node* context = root;
  Base_Node* previous = root;
  for (View_Row* row = view.first_root(); row;) {
    View_Row* next = row->next_row();
    const int kind = col[COL_TYP] < 0 ? 0 : row_type_index_of(cell_text(*row, col[COL_TYP]));
    const int node_type = row_type_node_type(kind);
    if (node_type != 0) {
      // fill_row sets every field reset would that the row's kind reads: the record
      // needs no reset between rows.
      data.typ = static_cast<std::int8_t>(node_type);
      data.typ_wiersza = static_cast<std::int8_t>(kind);
      if (choices.expand) previous->expanded = 1;
      fill_row(data, *row, col);
      previous = add_import_row(state, context, previous, data);
    }
    done(row);
    row = next;
  }
  finish_import(root);
}

}  // namespace

void rows_to_estimate(const View_Table& view, Koszt_Node* root, const Import_Choices& choices) {
  import_rows(view, root, choices, [](View_Row*) {});
}

void rows_to_estimate_releasing(View_Table& view, Koszt_Node* root, const Import_Choices& choices) {
  if (!root) return;
  // The import reads only the texts the rows last rebuilt, never a fragment, and the
  // view's teardown reads none either: the data rows go first, all of them, so that the
  // estimate's first nodes already find their memory free; then each view row as it is
  // imported.
  for (View_Row* row = view.first_root(); row; row = row->next_row()) {
    for (Data_Row* d : row->rows) delete d;
    row->rows.clear();
  }
  import_rows(view, root, choices, [](View_Row* row) { delete row; });
}

bool estimate_is_empty(const Koszt_Node* root) { return !root || root->first_child_node() == nullptr; }

bool no_printout_column_typed(const Import_Choices& choices) {
  for (int t = 0; t < COL_TYPE_COUNT; ++t)
    if (t != COL_TYP && choices.columns[size_t(t)] >= 0) return false;
  return true;
}

std::string empty_estimate_message(const Import_Choices& choices) {
  return win::utf8_to_cp1250(no_printout_column_typed(choices)
                                 ? "Nie rozpoznano żadnej pozycji kosztorysu: szablon nie nadał typu żadnej kolumnie "
                                   "wydruku. Wskaż typy kolumn albo wybierz inny szablon."
                                 : "Nie rozpoznano żadnej pozycji kosztorysu: nie ma czego zapisać.");
}
