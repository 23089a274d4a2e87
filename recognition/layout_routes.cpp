#include "recognition/layout_routes.h"

#include <algorithm>
#include <array>

#include "platform/win/codepage.h"
#include "recognition/extract.h"
#include "recognition/printout_words.h"
#include "recognition/row_rules.h"
#include "recognition/row_type.h"

namespace {

// A role of the view and the current template's column map.
void set_role(View_Table& view, const Recognition_Context& ctx, int col_type, int column) {
  const int r = role_of_col_type(col_type);
  if (r >= 0) view.roles[static_cast<size_t>(r)] = column;
  if (PdfTemplate* t = ctx.template_at(ctx.template_index)) t->column_map[static_cast<size_t>(col_type)] = column;
}

const Data_Cell* cell_at(const Data_Row& d, int col) { return col < 0 ? nullptr : d.cell(col); }

bool cell_equals(const Data_Row& d, int col, std::string_view s) {
  const Data_Cell* c = cell_at(d, col);
  return c && c->equals(s);
}

bool is_calculation_heading(const Data_Cell* c) {
  static const std::string quantities = "Wyliczenie ilości robót:"_cp;
  static const std::string scaffolding = "Wyliczenie czasu pracy rusztowania:";
  static const std::string any = "Wyliczenie ilo";
  return c && (c->equals(quantities) || c->equals(scaffolding) || c->contains(any));
}

}  // namespace

std::string cell_arrow_text(const Pdf_Cell* cell) {
  const std::string joined = cell_joined_text(cell);
  const size_t open = joined.find("<-");
  if (open == std::string::npos) return {};
  const size_t close = joined.find("->", open + 2);
  if (close == std::string::npos) return {};
  std::string inner = joined.substr(open + 2, close - open - 2);
  inner.erase(std::remove_if(inner.begin(), inner.end(), [](char c) { return is_blank_char(c) || c == '\xA0'; }),
              inner.end());
  return inner;
}

std::string cell_joined_text(const Pdf_Cell* cell) {
  std::string out;
  if (cell)
    for (const Pdf_Text* f : cell->fragments()) out += f->text;
  return out;
}

// --- tag route -------------------------------------------------------------------------------

std::string tag_text(Data_Row& d, bool remove) {
  Data_Cell* c = d.cell(FIRST_PRINTOUT_COLUMN);
  if (c == nullptr) return {};
  for (Pdf_Text* f : c->fragments()) {
    const size_t open = f->text.find("<!--TAG");
    if (open == std::string::npos) continue;
    const size_t close = f->text.find("--!>", open);
    if (close == std::string::npos) continue;
    const size_t start = std::min(open + 8, close);  // after the separator character
    std::string tag = f->text.substr(start, close - start);
    if (remove) f->text.erase(open, close + 4 - open);
    return tag;
  }
  return {};
}

bool try_tag_route(View_Table& view, const Recognition_Context& ctx, Data_Row* first) {
  if (first == nullptr) return false;
  if (view.tag.empty()) view.tag = tag_text(*first, false);
  if (view.tag.empty()) return false;
  set_tag_columns(view, ctx);
  tag_route(view, ctx);
  return true;
}

void set_tag_columns(View_Table& view, const Recognition_Context& ctx) {
  if (PdfTemplate* t = ctx.template_at(1)) t->column_map = default_roles;
  Recognition_Context tag_ctx = ctx;
  tag_ctx.template_index = 1;
  auto set = [&](int type, int column) { set_role(view, tag_ctx, type, column); };
  auto set_view_only = [&](int type, int column) {
    const int r = role_of_col_type(type);
    if (r >= 0) view.roles[static_cast<size_t>(r)] = column;
  };
  set(COL_NR, 16);
  const bool basis = view.tag.find("PODST") != std::string::npos;
  const bool stwior = view.tag.find("STWIOR") != std::string::npos;
  if (basis && stwior) {
    set(COL_STWIOR, 17);
    set(COL_PODSTAWA, 18);
    set(COL_OPIS, 19);
    set(COL_NOTATKA, 20);
    set(COL_JM, 22);
    set(COL_ILOSC, 23);
  } else if (basis) {
    set(COL_PODSTAWA, 17);
    set(COL_OPIS, 18);
    set(COL_NOTATKA, 19);
    set(COL_JM, 21);
    set(COL_ILOSC, 22);
  } else if (stwior) {
    set(COL_STWIOR, 17);
    set_view_only(COL_PODSTAWA, view.role(ROLE_STWIOR));
    set(COL_OPIS, 18);
    set(COL_NOTATKA, 19);
    set(COL_JM, 21);
    set(COL_ILOSC, 22);
  } else {
    set_view_only(COL_PODSTAWA, view.role(ROLE_STWIOR));
    set(COL_OPIS, 17);
    set(COL_NOTATKA, 18);
    set(COL_JM, 20);
    set(COL_ILOSC, 21);
  }
}

namespace {

// The routes mark resource lists themselves (the tag route not at all): a mark left on a
// data row by an earlier pass under another template must not reach them, or the lines
// of one printed row would no longer join into one view row.
void clear_resource_marks(Data_Table& source) {
  for (Data_Row* d = source.first_row(); d; d = d->next_row()) d->in_resources = 0;
}

}  // namespace

void tag_route(View_Table& view, const Recognition_Context& ctx) {
  Data_Table* source = view.source;
  if (source == nullptr) return;
  clear_resource_marks(*source);
  const int nr = view.role(ROLE_NR);
  const int opis = view.role(ROLE_OPIS);
  const int jm = view.role(ROLE_JM);
  const int ilosc = view.role(ROLE_ILOSC);
  const int notatka = view.role(ROLE_NOTATKA);

  int unit_col = -1, quantity_col = -1;
  for (Data_Row* d = source->first_row(); d; d = d->next_row()) {
    if (d->header) {
      tag_text(*d, true);
      unit_col = d->find_last_col("Jm");
      quantity_col = d->find_last_col("Ilość"_cp);
    }
    if (quantity_col != ilosc) d->merge_cells(quantity_col, ilosc);
    if (unit_col != jm) d->merge_cells(unit_col, jm);
    if (d->cell_count() > view.col_count()) view.set_col_count(d->cell_count());
  }

  for (Data_Row* d = source->first_row(); d; d = d->next_row()) {
    const Data_Cell* c = cell_at(*d, nr + 1);
    if (c == nullptr || nr < 0 || jm < 0) continue;
    if (c->span != jm - (nr + 2) && c->span != jm - (nr + 3)) continue;
    if (!is_calculation_heading(c)) {
      if (nr + 1 != opis) {
        d->merge_cells(nr + 1, opis);
        d->kind_hint = ROW_K;
      }
      continue;
    }
    Data_Row* p = d->prev_row();
    if (p == nullptr) continue;  // nothing above to take the calculation
    for (Data_Row* w = d; w; w = w->next_row()) {
      w->key = p->key;
      if (w != d && !w->col_empty(jm)) break;
      // The calculation line, then what the note column held, gathered in the note.
      w->merge_cells(notatka, nr + 1);
      w->merge_cells(nr + 1, notatka);
      d = w;
    }
  }

  View_Row* cur = nullptr;
  for (Data_Row* d = source->first_row(); d; d = d->next_row()) {
    View_Row* before = cur;
    if (append_data_row(view, ctx, *d, cur) && before) classify_joined_row(view, ctx, before);
  }
  if (cur) classify_joined_row(view, ctx, cur);
  view.finish();
}

// --- shared row building ---------------------------------------------------------------------

bool append_data_row(View_Table& view, const Recognition_Context& ctx, Data_Row& d, View_Row*& cur) {
  if (ctx.opt(OPT_SKIP_HEADER) && d.header) return false;
  if (ctx.opt(OPT_SKIP_OUTSIDE_TABLES) && d.outside) return false;
  const Data_Row* p = d.prev_row();
  bool started = false;
  const bool joins = cur && p && p->key != NO_ROW_KEY && p->key == d.key && !ctx.opt(OPT_NEW_LINE_NEW_ROW) &&
                     !d.in_resources;
  if (!joins) {
    cur = view.add_row();
    cur->inserted = d.inserted;
    cur->kind_hint = d.kind_hint;
    cur->in_resources = d.in_resources;
    started = true;
  }
  for (int c = 0; c < view.col_count(); ++c) {
    if (const Data_Cell* dc = d.cell(c)) cur->cell_create(c)->add_cell(*dc, view.skip_duplicates);
  }
  cur->rows.push_back(&d);
  return started;
}

void mark_resource_list(const View_Table& view, Data_Row& d) {
  if (d.kind_hint == ROW_K) return;
  const Data_Row* p = d.prev_row();
  if (p == nullptr) return;
  if (p->key == d.key && !p->in_resources) return;
  d.in_resources = d.col_empty(view.role(ROLE_NR)) && d.col_empty(view.role(ROLE_PODSTAWA)) ? 1 : 0;
}

void build_view_rows(View_Table& view, const Recognition_Context& ctx) {
  if (view.source == nullptr) return;
  View_Row* cur = nullptr;
  for (Data_Row* d = view.source->first_row(); d; d = d->next_row()) {
    if (d->skip) continue;
    mark_resource_list(view, *d);
    append_data_row(view, ctx, *d, cur);
  }
}

bool classify_joined_row(View_Table& view, const Recognition_Context& ctx, View_Row* row) {
  if (row == nullptr) return false;
  Role_Cells rc(*row, view);
  bool result = false;
  if (!row->in_resources) {
    if (rc.has({ROLE_PODSTAWA, ROLE_TYP})) {
      static const std::string chapter = "Rozdział"_cp;
      static const std::string one_time = "jednora";
      if (rc.equals(ROLE_PODSTAWA, "Kosztorys")) rc.replace(ROLE_TYP, row_type_code(ROW_KST));
      else if (rc.equals(ROLE_PODSTAWA, chapter)) rc.replace(ROLE_TYP, row_type_code(ROW_R));
      else if (rc.equals(ROLE_PODSTAWA, "Grupa")) rc.replace(ROLE_TYP, row_type_code(ROW_G));
      else if (rc.equals(ROLE_PODSTAWA, "Element")) rc.replace(ROLE_TYP, row_type_code(ROW_E));
      else if (row->kind_hint != -1) rc.replace(ROLE_TYP, row_type_code(row->kind_hint));
      else if (rc.contains(ROLE_PODSTAWA, "Koszty") && rc.contains(ROLE_PODSTAWA, one_time) &&
               rc.contains(ROLE_PODSTAWA, "sprz"))
        rc.replace(ROLE_TYP, row_type_code(ROW_KJS));
      else if (classify_item(*row, view, ctx))
        classify_structure(*row, view, ctx, true);
    }
  } else {
    result = classify_resource_heading(*row, view, ctx);
  }
  if (!ctx.opt(OPT_EXTRACT_CALCULATIONS)) {
    const int note = view.role(ROLE_NOTATKA);
    for (int c : {note, note + 1})
      if (View_Cell* cell = note >= 0 ? row->cell(c) : nullptr) cell->set_count(0);
  }
  extract_multiplier(*row, view, ctx);
  extract_individual_code(*row, view);
  extract_rms(*row, view, ctx, row);
  extract_cpv(*row, view, ctx, ROLE_OPIS);
  row->rebuild_texts();
  return result;
}

void classify_joined_rows(View_Table& view, const Recognition_Context& ctx) {
  for (View_Row* r = view.first_root(); r; r = r->next_row()) {
    if (!classify_joined_row(view, ctx, r)) continue;
    r = static_cast<View_Row*>(r->remove_return_prev());
  }
}

// --- quantity layout -------------------------------------------------------------------------

namespace {

struct Header_Keyword_Def {
  const char* arrow;
  const char* text;
};
const Header_Keyword_Def header_keywords[HEADER_KEYWORD_COUNT] = {
    {"NR", "Nr"},       {"KOD", "Kod"},     {"PODST", "Podst"}, {"OPIS", "Opis"},
    {"JEDN", "Jm"},     {"ILOSC", "Ilo"},   {"KROTN", "Krot"},  {"NORMA", "Norma"},
    {"CENA", "Cena"},   {"WARTOSC", "Warto"}, {"RABAT", "Rabat"},
};

}  // namespace

bool find_header_columns(View_Table& view, const Recognition_Context& ctx, Data_Row& d, Header_Columns& result,
                         bool probe) {
  Header_Columns columns;
  columns.fill(-1);
  bool any_arrow = false;
  for (int c = 0; c < d.cell_count(); ++c) {
    const std::string arrow = cell_arrow_text(d.cell(c));
    if (arrow.empty()) continue;
    any_arrow = true;
    for (int k = 0; k < HEADER_KEYWORD_COUNT; ++k)
      if (arrow == header_keywords[k].arrow) columns[static_cast<size_t>(k)] = c;
  }
  bool found = any_arrow;
  if (!any_arrow) {
    for (int c = 0; c < d.cell_count(); ++c) {
      const std::string joined = cell_joined_text(d.cell(c));
      for (int k = 0; k < HEADER_KEYWORD_COUNT; ++k)
        if (contains_phrase(joined, header_keywords[k].text)) {
          columns[static_cast<size_t>(k)] = c;
          found = true;
        }
    }
  }
  if (found && columns[HK_OPIS] != -1) result = columns;
  if (probe) return true;

  auto set_found = [&](Header_Keyword k, int col_type) {
    if (columns[k] != -1) set_role(view, ctx, col_type, columns[k]);
  };
  set_found(HK_NR, COL_NR);
  if (columns[HK_KOD] != -1) {
    set_role(view, ctx, COL_STWIOR, columns[HK_KOD]);
    set_role(view, ctx, COL_KOD_INDYW, 15);
  }
  set_found(HK_PODST, COL_PODSTAWA);
  set_found(HK_OPIS, COL_OPIS);
  set_found(HK_JEDN, COL_JM);
  set_found(HK_ILOSC, COL_ILOSC);
  if (columns[HK_KROTN] != -1) set_role(view, ctx, COL_MNOZ, columns[HK_KROTN]);
  else if (ctx.opt(OPT_EXTRACT_MULTIPLIER)) set_role(view, ctx, COL_MNOZ, 5);
  set_found(HK_NORMA, COL_NORMA);
  set_found(HK_CENA, COL_CENA);
  set_role(view, ctx, COL_NOTATKA, 13);
  return found;
}

void move_header_columns(const View_Table& view, Data_Row& d, const Header_Columns& result) {
  d.move_cells({{result[HK_JEDN], view.role(ROLE_JM)},
                {result[HK_NORMA], view.role(ROLE_NORMA)},
                {result[HK_ILOSC], view.role(ROLE_ILOSC)},
                {result[HK_KROTN], view.role(ROLE_MNOZ)}});
}

bool is_layout_header_row(const View_Table& view, const Data_Row& d) {
  const int nr = view.role(ROLE_NR);
  const int ilosc = view.role(ROLE_ILOSC);
  if (const Data_Cell* n = cell_at(d, nr)) {
    if (n->span > 2) return true;
    if (!n->is_empty()) return false;
  }
  if (const Data_Cell* o = cell_at(d, view.role(ROLE_OPIS)); o && o->span > 2) return true;
  if (ilosc < 0) return false;
  if (cell_equals(d, ilosc, "R") && cell_equals(d, ilosc + 1, "M") && cell_equals(d, ilosc + 2, "S")) return true;
  return cell_equals(d, ilosc, "R") && cell_equals(d, ilosc + 2, "M");
}

Data_Row* join_calculation_lines(View_Table& view, const Recognition_Context& ctx, Data_Row* d, Data_Row* p,
                                 const Header_Columns& result) {
  if (d == nullptr || p == nullptr) return d;  // nothing above to take the calculation
  // An array, not a vector: clang 14 crashes on a vector's list of "…"_cp texts.
  static const std::array<std::string, 5> headings = {"Robocizna", "Materiały"_cp, "Sprzęt"_cp, "Nakłady pomocnicze"_cp,
                                                      "Robocizna razem"};
  const int nr = view.role(ROLE_NR);
  const int opis = view.role(ROLE_OPIS);
  const int jm = view.role(ROLE_JM);
  const int notatka = view.role(ROLE_NOTATKA);
  for (;;) {
    d->key = p->key;
    d->skip = 1;
    d = d->next_row();
    if (d == nullptr) return nullptr;
    if (d->header) continue;
    move_header_columns(view, *d, result);
    if (cell_equals_any(cell_at(*d, opis), headings)) return d;
    if (ctx.opt(OPT_EXTRACT_CALCULATIONS) && nr >= 0)
      for (int c = nr + 1; c <= nr + 3; ++c) p->take_cell(*d, c, notatka);
    const bool result_line = nr >= 0 && cell_equals(*d, nr + 1, "RAZEM:");
    if (!d->col_empty(jm)) {
      if (!cell_equals(*d, opis, "Praca rusztowania")) d->key = p->key;
      // A result line that repeats the unit joins its position for its quantity; its
      // word is no part of the position's basis.
      if (result_line) d->cell(nr + 1)->set_text("");
      return d;
    }
    if (result_line) {
      d->key = p->key;
      d->skip = 1;
      return d;
    }
  }
}

bool quantity_layout(View_Table& view, const Recognition_Context& ctx) {
  Header_Columns result;
  result.fill(-1);
  bool found = false;
  if (view.source) {
    clear_resource_marks(*view.source);
    for (Data_Row* d = view.source->first_row(); d; d = d->next_row()) {
      if (d->header) found = find_header_columns(view, ctx, *d, result, found);
      move_header_columns(view, *d, result);
      if (is_layout_header_row(view, *d)) {
        d->skip = 1;
        continue;
      }
      const int nr = view.role(ROLE_NR);
      if (nr < 0) continue;
      const Data_Cell* c = cell_at(*d, nr + 1);
      if (c == nullptr || c->is_empty()) c = cell_at(*d, nr + 2);
      if (c == nullptr || c->span == 0) continue;
      static const std::string scaffolding = "Wyliczenie czasu pracy rusztowania:";
      if (!c->contains("Wyliczenie ilo") && !c->equals(scaffolding)) {
        if (nr + 1 != view.role(ROLE_OPIS)) {
          d->merge_cells(nr + 1, view.role(ROLE_OPIS));
          d->kind_hint = ROW_K;
        }
        continue;
      }
      d = join_calculation_lines(view, ctx, d, d->prev_row(), result);
      if (d == nullptr) break;
    }
  }
  build_view_rows(view, ctx);
  classify_joined_rows(view, ctx);
  view.finish();
  return true;
}

void plain_rows(View_Table& view, const Recognition_Context& ctx) {
  build_view_rows(view, ctx);
  view.mark_errors();
}
