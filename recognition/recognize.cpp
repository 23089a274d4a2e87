#include "recognition/recognize.h"

#include <algorithm>

#include "recognition/extract.h"
#include "recognition/layout_routes.h"
#include "recognition/pdf_config.h"
#include "recognition/printout_words.h"
#include "recognition/row_rules.h"
#include "recognition/row_type.h"
#include "platform/win/codepage.h"

namespace {

constexpr int TEMPLATE_MORVENA11_BILL = 1;
constexpr int TEMPLATE_MORVENA11_ESTIMATE = 4;
constexpr int TEMPLATE_SEKO = 20;

// Data rows of the source become view rows (one per printed row).
void build_rows(View_Table& view, Data_Table& source, const Recognition_Context& ctx) {
  const SzablonSubGroups& sub = ctx.sub;
  const int nr = view.role(ROLE_NR);
  View_Row* cur = nullptr;
  std::uint8_t resource_list = 0;
  int rows_since_call = 0;
  for (Data_Row* d = source.first_row(); d; d = d->next_row()) {
    if (++rows_since_call == Recognition_Context::ROWS_PER_CALL) {
      rows_since_call = 0;
      if (ctx.within_pass) ctx.within_pass();
    }
    d->drop_empty_fragments();
    if (ctx.opt(OPT_SKIP_HEADER) && d->header) continue;
    if (ctx.opt(OPT_SKIP_OUTSIDE_TABLES) && d->outside) continue;
    if (!sub.any_pmiar() && is_resource_heading_row(view, *d, false)) resource_list = 1;
    if (skip_summary_row(view, ctx, d)) continue;
    d->in_resources = resource_list;
    if (sub.any_winbud() && winbud_data_row(view, ctx, *d)) continue;

    Data_Row* p = d->prev_row();
    if (p && p->key != d->key) {
      if (sub.is_rodos_naklad || sub.is_winbud_naklad || sub.is_norma_naklad) {
        const Data_Cell* n = nr >= 0 ? d->cell(nr) : nullptr;
        const bool numbered = n && n->fragment_count() > 0 && n->fragment(0)->text != " ";
        if (!p->header || numbered) resource_list = 0;
      } else {
        resource_list = 0;
      }
    }
    if (ctx.opt(OPT_SKIP_OUTSIDE_TABLES))
      while (p && p->outside) p = p->prev_row();

    if (!cur || ctx.opt(OPT_NEW_LINE_NEW_ROW) || !p || p->key == NO_ROW_KEY || p->key != d->key) {
      cur = view.add_row();
      cur->inserted = d->inserted;
    }
    cur->resource = resource_list;

    // A column without text gets no cell: the passes that write make their own.
    const int columns = view.col_count();
    for (int c = std::min(columns, d->stored_end_col()) - 1; c >= d->first_stored_col(); --c) {
      Data_Cell* dc = d->cell(c);
      if (dc == nullptr) continue;
      if (!ctx.opt(OPT_MORVENA_ORIGIN_COLUMNS)) {
        cur->cell_create(c)->add_cell(*dc, view.skip_duplicates);
        continue;
      }
      const std::vector<Pdf_Text*> fragments(dc->fragments().begin(), dc->fragments().end());
      for (Pdf_Text* f : fragments) {
        const int target = f->origin_col >= 0 && f->origin_col < columns ? f->origin_col : c;
        cur->cell_create(target)->add_fragment(f, view.skip_duplicates);
      }
      View_Cell* vc = cur->cell_create(c);
      if (vc->fragment_count() == 0) vc->ensure_fragment(dc);
    }

    if (View_Cell* typ = cur->cell(view.role(ROLE_TYP))) typ->reset();
    if (View_Cell* number = cur->cell(nr); number && number->fragment_count() > 0 && number->fragment(0)->text == " ")
      number->reset();
    cur->rows.push_back(d);
    extract_multiplier(*cur, view, ctx);
    fill_empty_description(*cur, view, ctx);
  }
}

// The cells of a continuation line that are not handed up cell by cell: the description
// (added to the row above's), and the kind, number, unit and norm.
bool is_own_cell_of_line(int c, const View_Table& view) {
  for (Role_Index r : {ROLE_OPIS, ROLE_TYP, ROLE_NR, ROLE_JM, ROLE_NORMA})
    if (view.role(r) == c) return true;
  return false;
}

// A line that prints a position's overheads, profit or total: none of it belongs to the
// resource above it (its name, its price).
bool is_total_line(const View_Row& line, const View_Table& view) {
  const View_Cell* opis = Role_Cells(const_cast<View_Row&>(line), view).get(ROLE_OPIS);
  return opis != nullptr && opis->fragment_count() > 0 && opens_total_line(opis->fragment(0)->text);
}

// An overheads or totals line printed as a row of its own (under a rule of its own, so not
// in the resource list): without unit, norm and number, after a row that is no simplified
// position (whose price such a line may print). It is no group, element or position.
bool is_overheads_row(const View_Row& r, const View_Table& view) {
  Role_Cells rc(const_cast<View_Row&>(r), view);
  if (!rc.empty(ROLE_JM) || !rc.empty(ROLE_NORMA) || !rc.empty(ROLE_NR) || !is_total_line(r, view)) return false;
  const View_Row* p = r.prev_row();
  return p && row_type_index_of(Role_Cells(const_cast<View_Row&>(*p), view).text(ROLE_TYP)) != ROW_U;
}

// A continuation line always joins the row above: its description goes after the row
// above's; every other cell it fills goes into the row above's cell when that is empty (a
// wrapped resource name whose price stands on its second line). A value that meets a
// filled cell is a total printed on the line and goes with the line, and so does the
// whole of an overheads or totals line.
void hand_up_continuation(View_Row& line, View_Row& above, const View_Table& view) {
  if (is_total_line(line, view)) return;
  if (View_Cell* opis = Role_Cells(line, view).get(ROLE_OPIS)) {
    if (View_Cell* target = Role_Cells(above, view).make(ROLE_OPIS)) target->add_fragments(*opis, view.skip_duplicates);
  }
  for (int c = 0; c < line.cell_count(); ++c)
    if (!is_own_cell_of_line(c, view) && !line.col_empty(c) && above.col_empty(c))
      above.cell_create(c)->add_fragments(*line.cell(c), view.skip_duplicates);
}

// A quantity or unit cell that shows several values (a calculation's result line joined
// to its position repeats them): one value when they agree, an error mark when they
// differ, so that no quantity is guessed without a word.
void settle_repeated_value(View_Row& row, View_Cell* cell) {
  if (cell == nullptr || cell->fragment_count() < 2) return;
  int last = -1;
  std::string value;
  for (int i = 0; i < cell->fragment_count(); ++i) {
    const std::string_view t = trim_gaps(cell->fragment(i)->text);
    if (t.empty()) continue;
    if (last >= 0 && t != value) {
      row.flags.rozne_wartosci = 1;
      return;
    }
    value = t;
    last = i;
  }
  if (last < 0) return;
  for (int i = cell->fragment_count() - 1; i >= 0; --i)
    if (i != last) cell->remove_at(i);
}

// The number cell's text is one blank, its list rebuilt as for the text. The list is all
// that is needed: the kind alone is read from a text as last built, and the number is no
// "Typ" cell.
bool blank_number(View_Row& row, const View_Table& view) {
  const Role_Cells rc(row, view);
  View_Cell* number = rc.get(ROLE_NR);
  if (number == nullptr || rc.col(ROLE_NR) == rc.col(ROLE_TYP)) return rc.text(ROLE_NR) == " ";
  number->drop_empty();
  return number->fragment_count() == 1 && number->fragment(0)->text == " ";
}

// Deletes the view row object alone: its fragments and data rows stay in the source.
View_Row* drop_view_row(View_Row* r) {
  View_Row* next = r->next_row();
  delete r;
  return next;
}

}  // namespace

Recognition_Context context_for_template(Template_List& list, int index, Col_Roles& roles) {
  Recognition_Context ctx;
  const PdfTemplate* t = list.at(index);
  roles.fill(-1);
  ctx.role_table = &roles;
  ctx.templates = &list;
  if (t == nullptr) return ctx;
  roles = t->column_map;
  ctx.template_index = index;
  ctx.options = t->options;
  ctx.sub = *t->sub_groups;
  return ctx;
}

void settle_repeated_values(View_Table& view) {
  for (View_Row* r = view.first_root(); r; r = r->next_row()) {
    Role_Cells rc(*r, view);
    settle_repeated_value(*r, rc.get(ROLE_ILOSC));
    settle_repeated_value(*r, rc.get(ROLE_JM));
  }
}

bool starts_numbered(const View_Row& row, const View_Table& view) {
  Role_Cells rc(const_cast<View_Row&>(row), view);
  if (!rc.has({ROLE_OPIS, ROLE_NR, ROLE_JM}) || rc.empty(ROLE_NR)) return false;
  const View_Cell* nr = rc.get(ROLE_NR);
  const std::string& first = nr->fragment(0)->text;
  const char c = first.empty() ? '\0' : first[0];
  if (c == ' ') return true;
  if (c == 'd' || c == '*') return false;
  if (row.resource) return true;
  const View_Row* p = row.prev_row();
  if (p && p->key() == row.key() && !row.rows.empty()) {
    const Data_Row* before = row.rows.front()->prev_row();
    if (before && !before->col_empty(view.role(ROLE_NR))) return false;
  }
  return true;
}

void join_item_rows(View_Table& view, const Recognition_Context& ctx) {
  if (!ctx.opt(OPT_JOIN_ITEM_ROWS)) return;
  View_Row* r = view.first_root();
  if (r == nullptr || !Role_Cells(*r, view).has({ROLE_TYP, ROLE_CENA, ROLE_ILOSC, ROLE_JM})) return;
  const SzablonSubGroups& sub = ctx.sub;
  auto empty_but_description = [&](const View_Row& x) {
    return x.empty_except({view.role(ROLE_OPIS), view.role(ROLE_TYP), view.role(ROLE_NR)});
  };
  while (r) {
    View_Row* n = r->next_row();
    if (n == nullptr) break;
    Role_Cells rc(*r, view), nc(*n, view);
    if (sub.is_morvena_naklad && !nc.empty(ROLE_OPIS) && !rc.empty(ROLE_ILOSC) && !rc.empty(ROLE_JM)) {
      r = n;
      continue;
    }
    if (n->key() != r->key() || r->inserted || n->inserted) {
      r = n;
      continue;
    }
    if (sub.is_rodos_naklad && !n->rows.empty() && is_resource_heading_row(view, *n->rows.front(), false)) {
      r = n->next_row();
      continue;
    }
    if (sub.is_morvena_naklad_fI_fII) {
      if (empty_but_description(*r)) {
        r->merge(n);
        continue;
      }
    } else if (sub.is_morvena_naklad_upzp) {
      if (empty_but_description(*n)) {
        r->merge(n);
        continue;
      }
    } else if (!n->is_resource() && r->is_resource()) {
      r->merge(n);
      continue;
    }
    if (!r->is_resource() && !n->is_resource() && (nc.empty(ROLE_CENA) || nc.empty(ROLE_ILOSC))) {
      r->merge(n);
      continue;
    }
    r = n;
  }
}

void join_unnumbered_rows(View_Table& view, const Recognition_Context& ctx) {
  if (!ctx.opt(OPT_JOIN_TO_NUMBERED)) return;
  View_Row* r = view.first_root();
  if (r == nullptr || !r->has_cols({view.role(ROLE_NR)})) return;
  while (r) {
    View_Row* n = r->next_row();
    if (n == nullptr) break;
    if (!blank_number(*r, view) && starts_numbered(*r, view) && !starts_numbered(*n, view) && !r->inserted &&
        !n->inserted) {
      r->merge(n);
      continue;
    }
    r = n;
  }
}

void RecognizeRows(View_Table* view_ptr, Data_Table* source, bool reset_columns, const Recognition_Context& ctx) {
  if (view_ptr == nullptr || source == nullptr) return;
  View_Table& view = *view_ptr;
  const SzablonSubGroups& sub = ctx.sub;

  view.source = source;
  view.clear();
  if (reset_columns) view.clear_columns();
  view.errors = 0;
  view.skip_duplicates = ctx.opt(OPT_SKIP_DUPLICATES);
  view.set_col_count(source->col_count());
  Col_Roles none;
  none.fill(-1);
  view.set_role_columns(ctx.role_table ? *ctx.role_table : none, default_roles);

  if (ctx.template_index == TEMPLATE_MORVENA11_BILL && try_tag_route(view, ctx, source->first_row())) {
    settle_repeated_values(view);
    view.mark_errors();
    return;
  }
  if (ctx.template_index == TEMPLATE_MORVENA11_BILL || ctx.template_index == TEMPLATE_MORVENA11_ESTIMATE) {
    quantity_layout(view, ctx);
    settle_repeated_values(view);
    view.mark_errors();
    return;
  }
  if (ctx.template_index == TEMPLATE_SEKO) {
    plain_rows(view, ctx);
    return;
  }

  const auto pass_done = [&ctx] {
    if (ctx.between_passes) ctx.between_passes();
  };
  build_rows(view, *source, ctx);
  pass_done();

  for (View_Row* r = view.first_root(); r; r = r->next_row()) classify_resource(*r, view, ctx);
  pass_done();

  for (View_Row* r = view.first_root(); r; r = r->next_row()) {
    extract_number(*r, view, ctx);
    extract_stwior(*r, view, ctx);
    split_quantity_unit_columns(*r, view, ctx);
    if (!sub.any_morvena()) split_quantity_unit_text(*r, view, ctx);
    split_unit_quantity(*r, view, ctx);
    classify_kjs(*r, view, ctx);
  }

  pass_done();
  join_item_rows(view, ctx);
  join_unnumbered_rows(view, ctx);
  pass_done();

  for (View_Row* r = view.first_root(); r;) {
    extract_quantity(*r, view, ctx);
    parse_norm_calculation(*r, view, ctx);
    extract_basis(*r, view, ctx);
    Role_Cells rc(*r, view);
    if (ctx.opt(OPT_LAST_VALUE_ONLY)) {
      if (View_Cell* c = rc.get(ROLE_JM)) c->keep_last();
      if (View_Cell* c = rc.get(ROLE_ILOSC)) c->keep_last();
    }
    if (ctx.opt(OPT_DROP_EMPTY_DESCRIPTION) && rc.has({ROLE_OPIS}) && rc.empty(ROLE_OPIS) && !r->inserted) {
      r = drop_view_row(r);
      continue;
    }
    classify_item(*r, view, ctx);
    classify_structure(*r, view, ctx, false);
    r = r->next_row();
  }

  pass_done();
  View_Row* last_item = nullptr;
  for (View_Row* r = view.first_root(); r;) {
    Role_Cells rc(*r, view);
    const bool continuation = r->resource == 1 && rc.has({ROLE_JM, ROLE_NORMA}) && rc.empty(ROLE_JM) &&
                              rc.empty(ROLE_NORMA);
    if ((continuation || is_overheads_row(*r, view)) && r->prev_row()) {
      hand_up_continuation(*r, *r->prev_row(), view);
      r = drop_view_row(r);
      continue;
    }
    // After the fold: a row that goes is never the item the next rows' indices go to.
    if (r->resource == 0) last_item = r;
    extract_rms(*r, view, ctx, last_item);
    if (sub.is_rodos_naklad && ctx.opt(OPT_DROP_SUMMARIES) && !r->rows.empty() &&
        is_resource_heading_row(view, *r->rows.front(), false)) {
      View_Row* next = r->next_row();
      if (last_item == r) last_item = next;
      drop_view_row(r);
      r = next;
      continue;
    }
    extract_cpv(*r, view, ctx, ROLE_OPIS);
    extract_cpv(*r, view, ctx, ROLE_PODSTAWA);
    extract_calculations(*r, view, ctx);
    r = r->next_row();
  }

  derive_norms(view, ctx);
  settle_repeated_values(view);
  view.mark_errors_and_finish();
}
