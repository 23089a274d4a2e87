#include "app/undo_actions.h"

#include <optional>
#include <utility>

#include "app/undo_target.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "recognition/view_table.h"
#include "platform/win/codepage.h"

namespace {

// A new empty row at place i among the view's rows: before the row now there, at the
// end when there is none. Its data row takes the same place in the source, so that a
// refill keeps the row where it stands. NULL without a source.
View_Row* insert_row_at(View_Table& view, int i) {
  if (View_Row* before = view.row_at(i)) return view.insert_row(before);
  View_Row* last = view.row_at(view.row_count() - 1);
  View_Row* row = view.insert_row(last);  // NULL last: the table is empty
  if (row == nullptr || last == nullptr) return row;
  last->insert_after(row);
  Data_Row* data = row->rows.empty() ? nullptr : row->rows.front();
  Data_Row* tail = view.source ? view.source->first_row() : nullptr;
  while (tail && tail->next_row()) tail = tail->next_row();
  if (data && tail && tail != data) tail->insert_after(data);
  return row;
}

}  // namespace

// ---- Page_Image -----------------------------------------------------------------

Page_Image::Page_Image(Step2_Undo_Target& page) : columns_(page.columns().state()) {
  if (const View_Table* view = page.view()) table_ = std::make_unique<Table_Image>(*view);
}

void Page_Image::restore(Step2_Undo_Target& page) const {
  View_Table* view = page.view();
  if (table_ && view) table_->restore(*view);
  // After the table: the roles follow the view's column order.
  page.columns().restore(columns_);
  page.rows_changed();
  page.columns_changed();
}

// ---- UndoText -------------------------------------------------------------------

namespace {
// The data row (in the row's merge order) and column of the cell that owns f.
std::optional<std::pair<int, int>> owner_cell(const View_Row& row, const Pdf_Text& f) {
  for (size_t k = 0; k < row.rows.size(); ++k)
    for (int d = 0; d < row.rows[k]->cell_count(); ++d)
      if (row.rows[k]->cell(d) == f.owner) return std::pair<int, int>(int(k), d);
  return std::nullopt;
}
}  // namespace

UndoText::UndoText(Step2_Undo_Target& page, const View_Row& row, int position, std::string new_text)
    : UndoText(page, row, position, std::move(new_text), "Edycja: ") {}

UndoText::UndoText(Step2_Undo_Target& page, const View_Row& row, int position, std::string new_text,
                   std::string_view caption_start)
    : Page_Undo_Item(page),
      row_(page.view() ? page.view()->row_index(&row) : 0),
      position_(position),
      old_text_(row.get_text(position)),
      new_text_(std::move(new_text)) {
  caption = std::string(caption_start) + new_text_;
  const View_Table* view = page.view();
  const View_Cell* cell = view ? row.cell(view->map_column(position)) : nullptr;
  if (!cell) return;
  for (const Pdf_Text* f : cell->fragments()) {
    const std::optional<std::pair<int, int>> owner = owner_cell(row, *f);
    if (!owner) {
      before_.clear();
      return;
    }
    before_.push_back({owner->first, owner->second, f->owner->index_of(f), f->text, f->origin_col});
  }
}

void UndoText::write(const std::string& text, bool redraw) {
  View_Table* view = page_.view();
  View_Row* row = view ? view->row_at(row_) : nullptr;
  if (row == nullptr) return;
  row->set_text(position_, text);
  if (redraw) page_.repaint_grid();
}

// The fragments go back where they lay, with their bytes: the no-break spaces that join
// a cell's printed lines are fragment boundaries, which the edit rule would make plain
// blanks of. Copies of whole data rows laid back instead would leave the view showing
// fragments that no data row holds any more. Where the cell is not as the edit left it,
// the old text goes back through the edit rule.
void UndoText::Undo(bool redraw) {
  if (!lay_back_fragments()) {
    write(old_text_, redraw);
    return;
  }
  if (redraw) page_.repaint_grid();
}

bool UndoText::lay_back_fragments() {
  View_Table* view = page_.view();
  View_Row* row = view ? view->row_at(row_) : nullptr;
  View_Cell* cell = row ? row->cell(view->map_column(position_)) : nullptr;
  if (!cell || before_.empty() || cell->get_text() != new_text_) return false;
  for (const Fragment_Place& p : before_)
    if (p.data_row >= int(row->rows.size()) || p.column >= row->rows[size_t(p.data_row)]->cell_count()) return false;
  // The edit kept the fragments before and after its change and gave the first changed
  // one the new middle; the ones it merged into that one are gone.
  const auto owner_of = [row](const Fragment_Place& p) { return row->rows[size_t(p.data_row)]->cell_create(p.column); };
  size_t shown = 0;
  bool middle_seen = false;
  for (size_t i = 0; i < before_.size(); ++i) {
    const Fragment_Place& p = before_[i];
    Data_Cell* owner = owner_of(p);
    Pdf_Text* now = cell->fragment(int(shown));
    if (now && now->owner == owner && now->text == p.text) {
      ++shown;
      continue;
    }
    if (now && now->owner == owner && !middle_seen) {
      now->text = p.text;
      middle_seen = true;
      ++shown;
      continue;
    }
    // A merged fragment: back into its owner (a placeholder left there goes) and shown.
    Pdf_Text* lone = owner->fragment_count() == 1 ? owner->fragment(0) : nullptr;
    const bool placeholder = lone && lone->is_empty() && !cell->holds(lone);
    auto fragment = std::make_unique<Pdf_Text>(owner, p.text);
    fragment->origin_col = p.origin_col;
    Pdf_Text* back = owner->insert_fragment(p.index, std::move(fragment));
    if (placeholder) owner->release_fragment(lone);
    cell->insert_fragment(int(shown), back);
    ++shown;
    middle_seen = true;
  }
  cell->rebuild_text();
  return true;
}
void UndoText::Redo(bool redraw) { write(new_text_, redraw); }

UndoReplace::UndoReplace(Step2_Undo_Target& page, const View_Row& row, int position, std::string new_text)
    : UndoText(page, row, position, std::move(new_text), "Zamień: "_cp) {}

// ---- UndoMultiText and its kin -----------------------------------------------------

UndoMultiText::UndoMultiText(Step2_Undo_Target& page, std::string text)
    : UndoMultiText(page, text, "Edycja wielu: " + text) {}

UndoMultiText::UndoMultiText(Step2_Undo_Target& page, std::string text, std::string caption_text)
    : Page_Undo_Item(page), text_(std::move(text)) {
  caption = std::move(caption_text);
}

void UndoMultiText::add_part(const View_Row& row, int position, std::string new_text) {
  parts_.push_back(std::make_unique<UndoText>(page_, row, position, std::move(new_text)));
}

void UndoMultiText::undo_parts() {
  for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) (*it)->Undo(false);
}

void UndoMultiText::redo_parts() {
  for (auto& part : parts_) part->Redo(false);
}

void UndoMultiText::Undo(bool) {
  undo_parts();
  page_.repaint_grid();
}

void UndoMultiText::Redo(bool) {
  redo_parts();
  page_.repaint_grid();
}

UndoReplaceAll::UndoReplaceAll(Step2_Undo_Target& page, std::string text)
    : UndoMultiText(page, text, "Zamień wszystkie: "_cp + text) {}

UndoExtractText::UndoExtractText(Step2_Undo_Target& page, std::string text)
    : UndoMultiText(page, text, "Zaawansowane wyodrębnianie tekstu: "_cp + text) {}

Pdf_Undo_Move_Cells::Pdf_Undo_Move_Cells(Step2_Undo_Target& page)
    : UndoMultiText(page, {}, "Przenieś komórki"_cp) {}

Pdf_Undo_Delete_Col::Pdf_Undo_Delete_Col(Step2_Undo_Target& page, int grid_column)
    : UndoMultiText(page, {}, "Usuń kolumnę"_cp), column_(grid_column), before_(page) {}

// The refill after the emptying changed the table beyond the column: the table and the
// columns as they were come back whole.
void Pdf_Undo_Delete_Col::Undo(bool) { before_.restore(page_); }

void Pdf_Undo_Delete_Col::Redo(bool) {
  redo_parts();
  page_.columns().set_column_hidden(column_, true);
  page_.refill_keep_scroll();
}

// ---- template and options -----------------------------------------------------------

UndoChangeTemplate::UndoChangeTemplate(Step2_Undo_Target& page, int new_index, std::string_view new_name)
    : Page_Undo_Item(page),
      old_index_(page.template_index()),
      new_index_(new_index),
      options_before_(page.option_bytes()),
      before_(page) {
  caption = "Zmień szablon na "_cp + std::string(new_name);
}

void UndoChangeTemplate::Undo(bool) {
  page_.apply_template(old_index_);
  page_.option_bytes() = options_before_;
  page_.load_options();
  before_.restore(page_);
}

void UndoChangeTemplate::Redo(bool) { page_.apply_template(new_index_); }

UndoChangeOption::UndoChangeOption(Step2_Undo_Target& page, vcl::TCheckBox& box)
    : Page_Undo_Item(page), box_(box), before_(page) {
  caption = "Zmień opcje "_cp + box.Caption();
}

void UndoChangeOption::flip() {
  box_.SetCheckedWithoutClick(!box_.Checked());
  const auto option = static_cast<size_t>(box_.Tag);
  if (option < page_.option_bytes().size()) page_.option_bytes()[option] = box_.Checked() ? 1 : 0;
}

void UndoChangeOption::Undo(bool) {
  flip();
  before_.restore(page_);
}

void UndoChangeOption::Redo(bool) {
  flip();
  page_.fill_grid(false);
}

UndoHideCol::UndoHideCol(Step2_Undo_Target& page, vcl::TCheckBox& box)
    : Page_Undo_Item(page), box_(box), before_(page.columns().state()) {
  caption = "Zmień opcje "_cp + box.Caption();
  before_.cols_hidden = !box.Checked();  // the click has changed the box already
}

// The toggle keeps the page's setting in step; the columns' own hidden states, which a
// toggle back cannot tell from the unticked columns' ones, come back as they were.
void UndoHideCol::Undo(bool) {
  box_.SetCheckedWithoutClick(!box_.Checked());
  page_.toggle_hidden_columns();
  page_.columns().restore(before_);
  page_.columns_changed();
}

void UndoHideCol::Redo(bool) {
  box_.SetCheckedWithoutClick(!box_.Checked());
  page_.toggle_hidden_columns();
}

Pdf_Undo_Filter::Pdf_Undo_Filter(Step2_Undo_Target& page, vcl::TCheckBox& box) : Page_Undo_Item(page), box_(box) {
  caption = "Zmień filtr: "_cp + box.Caption();
  if (const View_Table* view = page.view()) {
    int i = 0;
    for (const View_Row* r = view->first_root(); r; r = r->next_row(), ++i)
      if (r->checked) checked_rows_.push_back(i);
  }
}

void Pdf_Undo_Filter::flip() {
  box_.SetCheckedWithoutClick(!box_.Checked());
  page_.apply_filter();
  page_.filter_changed();
}

void Pdf_Undo_Filter::Undo(bool) {
  flip();
  if (const View_Table* view = page_.view()) {
    for (int i : checked_rows_)
      if (View_Row* r = view->row_at(i)) r->checked = 1;
    if (!checked_rows_.empty()) page_.repaint_grid();
  }
}

void Pdf_Undo_Filter::Redo(bool) { flip(); }

// ---- columns ------------------------------------------------------------------------

UndoSwapCols::UndoSwapCols(Step2_Undo_Target& page, int grid_column_a, int grid_column_b)
    : Page_Undo_Item(page), a_(grid_column_a), b_(grid_column_b) {
  caption = "Przesuń kolumnę"_cp;
}

void UndoSwapCols::Undo(bool) {
  if (page_.columns().swap_columns(b_, a_)) page_.columns_changed();
}

void UndoSwapCols::Redo(bool) {
  if (page_.columns().swap_columns(a_, b_)) page_.columns_changed();
}

UndoInsertCol::UndoInsertCol(Step2_Undo_Target& page, int position) : Page_Undo_Item(page), position_(position) {
  caption = "Wstaw kolumnę"_cp;
}

void UndoInsertCol::Undo(bool) { page_.delete_column(position_); }
void UndoInsertCol::Redo(bool) { page_.insert_column(position_); }

Pdf_Undo_Set_Col_Type::Pdf_Undo_Set_Col_Type(Step2_Undo_Target& page, int grid_column, int type)
    : Page_Undo_Item(page), column_(grid_column), type_(type), before_(page.columns().state()) {
  caption = "Ustaw typ kolumny";
}

// The whole column state comes back: giving "Opis" away also changed another column's
// width.
void Pdf_Undo_Set_Col_Type::Undo(bool) {
  page_.columns().restore(before_);
  page_.columns_changed();
}

void Pdf_Undo_Set_Col_Type::Redo(bool) {
  page_.columns().set_column_type(column_, type_);
  page_.columns_changed();
}

Pdf_Undo_Check_Col::Pdf_Undo_Check_Col(Step2_Undo_Target& page, int grid_column)
    : Page_Undo_Item(page), column_(grid_column) {
  caption = "Zaznacz/odznacz kolumnę"_cp;
}

void Pdf_Undo_Check_Col::Undo(bool) { page_.toggle_column_check(column_); }
void Pdf_Undo_Check_Col::Redo(bool) { page_.toggle_column_check(column_); }

// ---- rows ---------------------------------------------------------------------------

UndoDeleteRow::UndoDeleteRow(Step2_Undo_Target& page, const View_Row& row)
    : Page_Undo_Item(page), row_(page.view() ? page.view()->row_index(&row) : 0), checked_(row.checked) {
  caption = "Usuń wiersz"_cp;
  if (const View_Table* view = page.view())
    for (int p = 0; p < view->col_count(); ++p) texts_.push_back(row.get_text(p));
}

void UndoDeleteRow::Undo(bool redraw) {
  View_Table* view = page_.view();
  View_Row* row = view ? insert_row_at(*view, row_) : nullptr;
  if (row == nullptr) return;
  for (int p = 0; p < static_cast<int>(texts_.size()); ++p) row->set_text(p, texts_[static_cast<size_t>(p)]);
  row->rebuild_texts();
  row->checked = checked_;
  if (redraw) page_.rows_changed();
}

void UndoDeleteRow::Redo(bool redraw) {
  View_Table* view = page_.view();
  if (view == nullptr) return;
  view->delete_row(view->row_at(row_));
  if (redraw) page_.rows_changed();
}

UndoMultiDeleteRow::UndoMultiDeleteRow(Step2_Undo_Target& page) : Page_Undo_Item(page) {
  caption = "Usuń wiele wierszy"_cp;
}

void UndoMultiDeleteRow::delete_rows(const std::vector<View_Row*>& rows) {
  View_Table* view = page_.view();
  if (view == nullptr) return;
  for (View_Row* row : rows) {
    if (row == nullptr || row->owner() != view) continue;
    parts_.push_back(std::make_unique<UndoDeleteRow>(page_, *row));
    view->delete_row(row);
  }
}

void UndoMultiDeleteRow::Undo(bool) {
  for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) (*it)->Undo(false);
  page_.rows_changed();
}

void UndoMultiDeleteRow::Redo(bool) {
  for (auto& part : parts_) part->Redo(false);
  page_.rows_changed();
}

Pdf_Undo_Insert_Row::Pdf_Undo_Insert_Row(Step2_Undo_Target& page, const View_Row& inserted)
    : Page_Undo_Item(page), row_(page.view() ? page.view()->row_index(&inserted) : 0) {
  caption = "Wstaw wiersz";
}

void Pdf_Undo_Insert_Row::Undo(bool) {
  if (View_Table* view = page_.view()) view->delete_row(view->row_at(row_));
  page_.rows_changed();
}

void Pdf_Undo_Insert_Row::Redo(bool) {
  if (View_Table* view = page_.view()) insert_row_at(*view, row_);
  page_.rows_changed();
}

// ---- recognition ----------------------------------------------------------------------

Pdf_Undo_Row_Type::Pdf_Undo_Row_Type(Step2_Undo_Target& page) : Page_Undo_Item(page), before_(page) {
  caption = "Rozpoznaj typ wiersza";
}

void Pdf_Undo_Row_Type::Undo(bool) { before_.restore(page_); }
void Pdf_Undo_Row_Type::Redo(bool) { page_.fill_grid(false); }

Pdf_Undo_Col_Type::Pdf_Undo_Col_Type(Step2_Undo_Target& page) : Page_Undo_Item(page), before_(page) {
  caption = "Rozpoznaj typ kolumny";
}

void Pdf_Undo_Col_Type::Undo(bool) { before_.restore(page_); }
void Pdf_Undo_Col_Type::Redo(bool) { page_.recognize_columns(); }
