/*
 * Fills the column lists of a modal dialog from the step-2 grid and, on OK, cuts text out of one
 * column and appends it to another. The constructor builds the controls and the caption table,
 * form_show refills the lists at each showing, and btn_ok_click turns the chosen captions back
 * into column types and then into display positions before it walks the rows. Positions count from
 * 0 at grid column 2, so grid and table indexes differ by two. Texts are single-byte Windows-1250
 * strings, which lets offsets be counted in bytes. The writes of one run are gathered in one undo
 * group, which reaches the page only when some row matched.
 */
#include "app/text_form.h"

#include <algorithm>
#include <memory>

#include "app/find_replace_form.h"
#include "app/step2_form.h"
#include "app/undo_actions.h"
#include "cmpt/kv_tree_grid.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"
#include "recognition/col_type.h"
#include "recognition/pdf_config.h"
#include "recognition/view_table.h"

using namespace vcl;

namespace {

using win::cp;

constexpr int STEP2_FIRST_ROW = 2;  // grid row of the first table row
constexpr char HARD_SPACE_CHAR = '\xA0';

// One byte replaces one byte, so an offset found in the blanked copy also holds in the raw cell
// text; btn_ok_click relies on this when it deletes from the source.
void blank_hard_spaces(std::string& text) { std::replace(text.begin(), text.end(), HARD_SPACE_CHAR, ' '); }

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// A letter of the Windows-1250 alphabet: ASCII, the Polish and other Central European
// letters, not the signs among them.
bool is_letter(char c) {
  // Plain char may be signed, and then the bytes from 0x80 up would be negative and fail the range
  // tests below.
  const auto u = static_cast<unsigned char>(c);
  if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) return true;
  // 0xD7 and 0xF7 are the multiplication and division signs, standing in the middle of the
  // accented letters.
  if (u >= 0xC0) return u != 0xD7 && u != 0xF7;
  switch (u) {
    case 0x8A: case 0x8C: case 0x8D: case 0x8E: case 0x8F:
    case 0x9A: case 0x9C: case 0x9D: case 0x9E: case 0x9F:
    case 0xA3: case 0xA5: case 0xAA: case 0xAF: case 0xB3: case 0xB9: case 0xBA: case 0xBC: case 0xBE:
    case 0xBF:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The stopping character is left out: "12 m2" read to a letter gives "12 ". A text that starts
// with a stopping character gives an empty result, and one without any is returned whole.
std::string extracted_text(const std::string& after_prefix, int read_to) {
  bool (*stops)(char) = nullptr;
  switch (read_to) {
    case READ_TO_BLANK: stops = is_white; break;
    case READ_TO_LETTER: stops = is_letter; break;
    case READ_TO_DIGIT: stops = is_digit; break;
    // Takes READ_TO_END and also -1, the index of a combo with nothing selected.
    default: return after_prefix;
  }
  const auto end = std::find_if(after_prefix.begin(), after_prefix.end(), stops);
  return std::string(after_prefix.begin(), end);
}

Tfrm_text::Tfrm_text(TComponent* owner, TFormStep2& page) : TIniForm(owner), page_(page) {
  Name = "frm_text";
  SetCaption("Zaawansowane wyodrębnianie tekstu"_cp);
  SetBorderStyle(TBorderStyle::bsDialog);
  SetClientWidth(461);
  SetClientHeight(155);
  Font()->Name = "Tahoma";
  Font()->Size = 8;
  // Added in type order, so an index in captions_ is the column type; chosen_type depends on it.
  for (int t = 0; t < COL_TYPE_COUNT; ++t) captions_.emplace_back(col_type_caption(t));

  auto label = [this](const char* caption, int left, int top) {
    auto* l = new TLabel(this);
    l->SetParent(this);
    l->SetCaption(cp(caption));
    l->SetBounds(left, top, 110, 14);
    return l;
  };
  auto combo = [this](int left, int top, int width) {
    auto* c = new TComboBox(this);
    c->SetParent(this);
    c->SetStyle(TComboBoxStyle::csDropDownList);
    c->SetBounds(left, top, width, 21);
    return c;
  };
  auto check = [this](const char* caption, int left, int top) {
    auto* b = new TCheckBox(this);
    b->SetParent(this);
    b->SetCaption(cp(caption));
    b->SetBounds(left, top, 200, 17);
    return b;
  };
  label_src = label("Kolumna źródłowa:", 8, 12);
  combo_src = combo(120, 8, 100);
  label_dst = label("Kolumna docelowa:", 8, 40);
  combo_dst = combo(120, 36, 100);
  label_prefix = label("Znajdź:", 8, 68);
  edit_prefix = new TEdit(this);
  edit_prefix->SetParent(this);
  edit_prefix->SetBounds(120, 64, 100, 21);
  label_czytaj_do = label("Czytaj do:", 8, 96);
  combo_czytaj_do = combo(120, 92, 100);
  // The order must follow Read_To, because the item index is passed on as read_to unchanged.
  for (const char* entry : {"Końca", "Pierwszej spacji", "Piewrszej litery", "Pierwszej cyfry"})
    combo_czytaj_do->Items()->Add(cp(entry));
  combo_czytaj_do->SetItemIndex(READ_TO_END);
  check_delete = check("Usuń z kolumny źródłowej", 240, 10);
  check_include_prefix = check("Przepisz do kolumny docelowej", 240, 38);
  check_tylko_zaznaczone = check("Tylko zaznaczone wiesze", 240, 66);

  btn_ok = new TButton(this);
  btn_ok->SetParent(this);
  btn_ok->SetCaption("OK");
  btn_ok->Default = true;
  btn_ok->SetBounds(ClientWidth() - 192, ClientHeight() - 37, 88, 27);
  // No ModalResult is set on this button: the handler sets it itself, so that a missing source
  // column can leave the dialog open.
  btn_ok->OnClick = [this](TObject*) { btn_ok_click(); };
  btn_cancel = new TButton(this);
  btn_cancel->SetParent(this);
  btn_cancel->SetCaption("Anuluj");
  btn_cancel->Cancel = true;
  btn_cancel->ModalResult = mrCancel;
  btn_cancel->SetBounds(ClientWidth() - 96, ClientHeight() - 37, 88, 27);

  load_position("frm_text", 461, 155, 461, 155);
  OnShow = [this](TObject*) { form_show(); };
}

Tfrm_text::~Tfrm_text() {
  if (Kv_Status st = save_position(); !st.ok()) kv_ui().message_box(Kv_Box_Kind::error, st.message());
}

void Tfrm_text::form_show() {
  KV_tree_grid* grid = page_.Grid;
  std::vector<std::string> shown;
  for (int col = 2; col < grid->ColCount(); ++col) {
    const int type = page_.column_type(col);
    // Columns of zero width, those without a known type and the COL_TYP column are not offered.
    if (type < 0 || type >= COL_TYPE_COUNT || type == COL_TYP || grid->ColWidths(col) <= 0) continue;
    shown.push_back(captions_[size_t(type)]);
  }
  // The earlier choice is found again by caption, since indexes shift when columns change. If it
  // is no longer listed, nothing is selected.
  auto refill = [&shown](TComboBox& combo, bool empty_first) {
    const std::string was = combo.ItemIndex() >= 0 ? combo.Items()->Strings(combo.ItemIndex()) : std::string();
    combo.Items()->Clear();
    // The empty entry stands for a new column; chosen_type gives -1 for it, just as for no
    // selection.
    if (empty_first) combo.Items()->Add("");
    for (const std::string& caption : shown) combo.Items()->Add(caption);
    int keep = -1;
    for (int i = 0; i < combo.Items()->Count(); ++i)
      if (!was.empty() && combo.Items()->Strings(i) == was) keep = i;
    combo.SetItemIndex(keep);
  };
  refill(*combo_src, false);
  refill(*combo_dst, true);
}

int Tfrm_text::chosen_type(const TComboBox& combo) const {
  const int index = combo.ItemIndex();
  if (index < 0) return -1;
  const std::string caption = const_cast<TComboBox&>(combo).Items()->Strings(index);
  if (caption.empty()) return -1;
  const auto it = std::find(captions_.begin(), captions_.end(), caption);
  return it == captions_.end() ? -1 : int(it - captions_.begin());
}

int Tfrm_text::position_of_type(int type) const {
  if (type < 0) return -1;
  // Grid column 5, for example, is display position 3.
  for (int col = 2; col < page_.Grid->ColCount(); ++col)
    if (page_.column_type(col) == type) return col - 2;
  return -1;
}

void Tfrm_text::btn_ok_click() {
  const int source = position_of_type(chosen_type(*combo_src));
  if (source < 0) {
    Kv_Message_Request request;
    request.text = "Wybierz kolumnę źródłową."_cp;
    request.title = PROGRAM_NAME;
    request.flags = kv_mb_ok | kv_mb_icon_exclamation;
    kv_ui().show_message_dialog(request, nullptr);
    return;
  }
  KV_tree_grid* grid = page_.Grid;
  int target = position_of_type(chosen_type(*combo_dst));
  const bool new_column = target < 0;
  // With 7 grid columns the last position is 4, so the new column gets 5.
  if (new_column) target = grid->ColCount() - 2;  // a new column after the last
  source_ = source;
  target_ = target;

  std::string prefix = edit_prefix->Text();
  // The prefix is blanked like the cell texts below, otherwise a no-break space on one side would
  // prevent a match.
  blank_hard_spaces(prefix);
  edit_prefix->SetText(prefix);
  const int read_to = combo_czytaj_do->ItemIndex();
  const bool only_checked = check_tylko_zaznaczone->Checked();

  // Created at the first match, so a run that finds nothing leaves no undo entry.
  std::unique_ptr<UndoExtractText> group;
  bool column_added = false;
  for (int g = STEP2_FIRST_ROW; g < grid->RowCount(); ++g) {
    auto* row = static_cast<View_Row*>(grid->get_node(g));
    if (!row || (only_checked && !row->checked)) continue;
    std::string source_text = row->get_text(source);
    blank_hard_spaces(source_text);
    // Only the first occurrence in a cell counts. An empty prefix matches at 0, so the reading
    // then starts at the beginning of the cell.
    const size_t at = source_text.find(prefix);
    if (at == std::string::npos) continue;
    if (!group) group = std::make_unique<UndoExtractText>(page_, prefix);
    const std::string extracted = extracted_text(source_text.substr(at + prefix.size()), read_to);
    // The rows have no cell there yet: the column comes first, once.
    if (new_column && !column_added) {
      // The insertion must be the first part: undo runs the parts backwards and removes the column
      // after the texts are restored, while redo needs the column before it writes them.
      group->add_part(std::make_unique<UndoInsertCol>(page_, target));
      page_.insert_column(target);
      column_added = true;
    }
    // Appended with no separator: "A" with prefix "nr " and extracted "5" becomes "Anr 5", or "A5"
    // when the prefix is not copied.
    const std::string target_text =
        row->get_text(target) + (check_include_prefix->Checked() ? prefix : std::string()) + extracted;
    page_.write_cell_text(*group, *row, target, target_text);
    if (check_delete->Checked()) {
      // Read again after the target was written, because source and target may be the same column;
      // the append leaves the offset valid. With prefix "nr ", "Beton nr 12 m3" read to a blank
      // loses 5 bytes at 6 and becomes "Beton  m3".
      std::string rest = row->get_text(source);
      // The min keeps erase from throwing if the cell is now shorter than the offset.
      rest.erase(std::min(at, rest.size()), prefix.size() + extracted.size());
      page_.write_cell_text(*group, *row, source, rest);
    }
  }
  if (group) page_.push_group(std::move(group));
  page_.repaint_grid();
  SetModalResult(mrOk);
}
