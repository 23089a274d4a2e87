/*
 * Runs the dialog that edits user templates and writes the result to the template list, the
 * settings and a drawn sample picture. A prepare step fills the parent list and loads the parent's
 * numbers and options into the controls; after OK passes validate, store reads the controls back.
 * The dialog shows printed column numbers, while a template's column_map holds them 15 higher, so
 * loading subtracts 15 and storing adds it. save_from_step2 bypasses the controls and takes its
 * values from the step-2 page and the settings. Both ways of saving end by telling the pages, if
 * there are any, to lay out again.
 */
#include "app/def_template_form.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "app/main_form.h"
#include "app/wizard_pages.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"
#include "recognition/pdf_config.h"
#include "recognition/pdf_table.h"
#include "recognition/step2_columns.h"

using namespace vcl;

namespace {

using win::cp;

// Column types 0 to 8 go into the left half of the group, the later ones into the right half.
constexpr int columns_per_side = 9;
// Must equal the size given to Images in the class, since each picture becomes one entry of that
// list.
constexpr int picture_width = 360, picture_height = 200;
constexpr TColor picture_mask = 0x0000FF;  // red: transparent in the sample pictures
constexpr int generated_name_length = 19;

// The options a template dialog offers: those the step-2 page shows.
std::vector<int> offered_options() {
  // Holds option indices, not positions: the check boxes keep these in Tag, because skipped
  // options make the two differ.
  std::vector<int> out;
  const auto& table = recognition_options();
  for (int i = 0; i < TEMPLATE_OPTION_COUNT; ++i)
    if (table[size_t(i)].shown) out.push_back(i);
  return out;
}

// Compares names exactly. except is the index of the template being edited, so that its own name
// does not count; -1 leaves nobody out.
bool name_taken(const Template_List& list, const std::string& name, int except) {
  for (int i = 0; i < list.count(); ++i)
    if (i != except && list.at(i)->name == name) return true;
  return false;
}

// The file name without its folder, in Windows-1250.
std::string file_name_of(const std::u16string& path) {
  // Either kind of slash ends the folder part; a path without one is already a bare name.
  const size_t slash = path.find_last_of(u"/\\");
  return win::utf16_to_cp1250(slash == std::u16string::npos ? path : path.substr(slash + 1));
}

}  // namespace

TFormDefTemplate::TFormDefTemplate(TComponent* owner, Template_Pages* pages) : TIniForm(owner), pages_(pages) {
  Name = "FormDefTemplate";
  SetCaption("Definiowanie własnego szablonu"_cp);
  SetBorderStyle(TBorderStyle::bsDialog);
  SetClientWidth(532);
  load_position("Definiuj szablon", 532, 0, 532, 560);

  auto group = [this](const char* caption, int top, int height) {
    auto* g = new TGroupBox(this);
    g->SetParent(this);
    g->SetCaption(cp(caption));
    g->SetBounds(8, top, 516, height);
    return g;
  };
  GroupParent = group("Szablon nadrzędny", 6, 52);
  ComboParent = new TComboBox(this);
  ComboParent->SetParent(GroupParent);
  ComboParent->SetStyle(TComboBoxStyle::csDropDownList);
  ComboParent->SetBounds(12, 20, 492, 22);
  ComboParent->OnChange = [this](TObject*) { parent_szablon_change(); };

  GroupName = group("Nazwa", 62, 52);
  EditName = new KV_line_edit(this);
  EditName->SetParent(GroupName);
  EditName->SetBounds(12, 20, 492, 22);
  EditName->SetMaxLength(20);
  EditName->OnChange = [this](TObject*) { EditNameChange(); };

  GroupColumns = group("Kolumny", 118, 255);
  loading_ = true;  // the edits are made one by one: no marks until all are there
  Template_List& list = pdf_templates();
  PdfConfig* config = pdf_config();
  const PdfTemplate* current = config ? list.at(config->current_template) : nullptr;
  for (int i = 0; i < COL_TYPE_COUNT; ++i) {
    // Type 10, for example, lands in the right half (side 180) in the second row: 10 % 9 = 1, so
    // top = 40.
    const int side = i >= columns_per_side ? 180 : 0;
    const int top = (i % columns_per_side) * 25 + 15;
    auto* label = new TLabel(this);
    label->SetParent(GroupColumns);
    label->SetAutoSize(false);
    label->SetAlignment(TAlignment::taRightJustify);
    label->SetLayout(TTextLayout::tlCenter);
    label->SetCaption(std::string(col_type_caption(i)) + ":");
    // Right-aligned up to the edit; wider to the left than the layout's 95 pixels, for
    // "Cena / Wart. jedn.:" in our font.
    label->SetBounds(2 + side, top, 108, 25);
    column_labels[size_t(i)] = label;
    auto* edit = new KV_number_edit(this);
    edit->SetParent(GroupColumns);
    edit->set_char_range("0123456789");
    edit->SetBounds(115 + side, top + 1, 60, 22);
    // edt_change gets only the sender and finds the column type through this Tag.
    edit->Tag = i;
    edit->OnChange = [this](TObject* s) { edt_change(s); };
    column_edits[size_t(i)] = edit;
    // A map value of 18 shows as 3. Anything up to 15, which is no printed column, shows as 0.
    set_number(i, current ? std::max(0, current->column_map[size_t(i)] - 15) : 0);
  }
  loading_ = false;
  ButtonClear = new TButton(this);
  ButtonClear->SetParent(GroupColumns);
  ButtonClear->SetCaption("Wyczyść"_cp);
  // Only the size counts here; form_resize puts the button into the corner of its group, and does
  // the same for OK and Cancel.
  ButtonClear->SetBounds(0, 0, 80, 25);
  ButtonClear->OnClick = [this](TObject*) { btn_wyczysc_click(); };

  GroupOptions = group("Opcje", 381, 100);
  // The group answers mouse moves too, so that moving off a check box onto the bare group hides
  // the hint panel.
  GroupOptions->OnMouseMove = [this](TObject* s, TShiftState, int, int) { show_info_hint(s); };
  const auto& table = recognition_options();
  const std::vector<int> offered = offered_options();
  for (size_t k = 0; k < offered.size(); ++k) {
    const int option = offered[k];
    auto* box = new TCheckBox(this);
    box->SetParent(GroupOptions);
    // Two boxes to a row: the fourth (k = 3) goes to left 280, top 35.
    box->SetBounds(int(k % 2) * 270 + 10, int(k / 2) * 20 + 15, 200, 17);
    box->Tag = option;
    box->SetCaption(table[size_t(option)].name);
    box->SetHint(table[size_t(option)].description);
    box->SetChecked(current && current->options[size_t(option)] != 0);
    box->OnMouseMove = [this](TObject* s, TShiftState, int, int) { show_info_hint(s); };
    option_boxes.push_back(box);
  }
  // Replaces the provisional height of 100 by what the rows need: five boxes take three rows, so 3
  // * 20 + 20 = 80. The panel below is placed from this height and has to come after it.
  GroupOptions->SetHeight((int(option_boxes.size()) + 1) / 2 * 20 + 20);

  PanelInfo = new KV_Panel(this);
  PanelInfo->SetParent(this);
  PanelInfo->SetBevelOuter(TBevelCut::bvNone);
  PanelInfo->SetBounds(8, GroupOptions->Top() + GroupOptions->Height() + 6, 516, 74);
  PanelInfo->Hide();
  LabelInfo = new TLabel(this);
  LabelInfo->SetParent(PanelInfo);
  LabelInfo->SetCaption("Informacja:");
  LabelInfo->SetBounds(6, 4, 100, 16);
  pnl_line = new TPanel(this);
  pnl_line->SetParent(PanelInfo);
  pnl_line->SetBevelOuter(TBevelCut::bvLowered);
  pnl_line->SetBounds(6, 22, 504, 2);
  LabelHint = new TLabel(this);
  LabelHint->SetParent(PanelInfo);
  LabelHint->SetAutoSize(false);
  LabelHint->SetWordWrap(true);
  LabelHint->SetBounds(6, 28, 504, 42);

  ButtonOk = new TButton(this);
  ButtonOk->SetParent(this);
  ButtonOk->SetCaption("&OK");
  ButtonOk->Default = true;
  ButtonOk->SetBounds(0, 0, 88, 27);
  ButtonOk->OnClick = [this](TObject*) { btn_ok_click(); };
  ButtonCancel = new TButton(this);
  ButtonCancel->SetParent(this);
  ButtonCancel->SetCaption("&Anuluj");
  ButtonCancel->Cancel = true;
  ButtonCancel->ModalResult = mrCancel;
  ButtonCancel->SetBounds(0, 0, 88, 27);

  OnResize = [this](TObject*) { form_resize(); };
  OnShow = [this](TObject*) { form_show(); };
  update_look();
  // Lays the dialog out once now, so that sizes and button places are right even before it is
  // shown.
  form_show();
}

// A destructor has no result to return, so a failure to save the position is reported to the user
// from here.
TFormDefTemplate::~TFormDefTemplate() {
  if (Kv_Status st = save_position(); !st.ok()) kv_ui().message_box(Kv_Box_Kind::error, st.message());
}

// --- values ----------------------------------------------------------------------------
int TFormDefTemplate::number(int type) const {
  // Reads the text strictly: the whole of it must be a number. Empty text, or digits followed by
  // something else, counts as 0, that is, no column.
  const std::string text = column_edits[size_t(type)]->Text();
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too long for an int is as refused as 36 is.
  if (ec == std::errc::result_out_of_range) return INT_MAX;
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return std::max(0, value);
}

void TFormDefTemplate::set_number(int type, int value) {
  column_edits[size_t(type)]->set_value(value);
}

// Sets the normal and the active background alike, so that the mark looks the same in either
// state. A control that is not a KV_standard_edit is left alone.
void TFormDefTemplate::mark(TWinControl* edit, TColor color) {
  auto* e = dynamic_cast<KV_standard_edit*>(edit);
  if (!e) return;
  e->set_color(kv_color_norm_bkgr, color);
  e->set_color(kv_color_actv_bkgr, color);
}

// Entry 0 is "Brak", so template i stands at entry i + 1; parent_szablon_change undoes the shift.
void TFormDefTemplate::fill_parent_list(int selected) {
  TItemList* items = ComboParent->Items();
  items->Clear();
  items->Add("Brak");
  const Template_List& list = pdf_templates();
  for (int i = 0; i < list.count(); ++i) items->Add(list.at(i)->name);
  loading_ = true;
  // The list has count() + 1 entries, which makes count() the last valid index. A selected of -1
  // chooses "Brak".
  ComboParent->SetItemIndex(std::clamp(selected + 1, 0, list.count()));
  loading_ = false;
}

void TFormDefTemplate::parent_szablon_change() {
  // "Brak" gives -1, and the null template that follows from it empties every number and option
  // below.
  parent_ = ComboParent->ItemIndex() - 1;
  const PdfTemplate* p = pdf_templates().at(parent_);
  if (!p) parent_ = -1;
  // The numbers are loaded, not typed: no marks meanwhile.
  loading_ = true;
  for (int i = 0; i < COL_TYPE_COUNT; ++i) set_number(i, p ? std::max(0, p->column_map[size_t(i)] - 15) : 0);
  loading_ = false;
  // Marks left from the former numbers would be wrong for the loaded ones.
  for (KV_number_edit* e : column_edits) mark(e, MARK_NONE);
  for (TCheckBox* box : option_boxes) box->SetChecked(p && p->options[size_t(box->Tag)] != 0);
}

// The order matters: parent_szablon_change reads the combo, so the list must be filled and its
// entry chosen before the call.
void TFormDefTemplate::prepare_new(int index) {
  new_ = true;
  edited_ = -1;
  old_name_.clear();
  fill_parent_list(index);
  parent_szablon_change();
  EditName->SetText("");
  mark(EditName, MARK_NONE);
}

// The template is preselected as its own parent, so its numbers and options are loaded the same
// way as a parent's. Choosing another parent later replaces them all, but edited_ still says where
// store writes.
void TFormDefTemplate::prepare_modify(int index) {
  new_ = false;
  edited_ = index;
  fill_parent_list(index);
  parent_szablon_change();
  const PdfTemplate* t = pdf_templates().at(index);
  old_name_ = t ? t->name : std::string();
  EditName->SetText(old_name_);
  mark(EditName, MARK_NONE);
}

// index is read as the starting template and overwritten only after OK; on Cancel the caller's
// value stays.
bool TFormDefTemplate::define_new(int& index) {
  prepare_new(index);
  if (ShowModal() != mrOk) return false;
  index = store();
  return true;
}

// An index without a template is turned down before the dialog opens.
bool TFormDefTemplate::modify(int index) {
  if (!pdf_templates().at(index)) return false;
  prepare_modify(index);
  if (ShowModal() != mrOk) return false;
  store();
  return true;
}

// --- marks -----------------------------------------------------------------------------
void TFormDefTemplate::edt_change(TObject* sender) {
  if (loading_) return;
  auto* changed = dynamic_cast<KV_number_edit*>(sender);
  if (!changed) return;
  // Only clashes with the edit just changed are shown while typing, so all marks are wiped first.
  // validate later compares every pair.
  for (KV_number_edit* e : column_edits) mark(e, MARK_NONE);
  const int value = number(int(changed->Tag));
  for (KV_number_edit* e : column_edits) {
    // Zero means "not printed" and may stand at many types at once, so it never clashes.
    if (e == changed || value == 0 || number(int(e->Tag)) != value) continue;
    mark(e, MARK_REFUSED);
    mark(changed, MARK_REFUSED);
  }
}

void TFormDefTemplate::EditNameChange() {
  // A new template is compared with the whole list; an edited one skips its own entry, or its
  // unchanged name would count as taken.
  const bool taken = name_taken(pdf_templates(), EditName->Text(), new_ ? -1 : edited_);
  mark(EditName, taken ? MARK_REFUSED : MARK_NONE);
}

void TFormDefTemplate::btn_wyczysc_click() {
  // Clears the column numbers only; the options, the name and the parent stay.
  for (int i = 0; i < COL_TYPE_COUNT; ++i) set_number(i, 0);
}

// Looks at the columns first and stops with a message when none is numbered, before the name is
// looked at. After that it goes on past the first refused number, so that one press of OK marks
// them all.
bool TFormDefTemplate::validate() {
  for (KV_number_edit* e : column_edits) mark(e, MARK_NONE);
  bool any = false;
  for (int i = 0; i < COL_TYPE_COUNT; ++i) any = any || number(i) != 0;
  if (!any) {
    Kv_Message_Request request;
    request.text = "Musisz zdefiniować kolumny."_cp;
    request.title = PROGRAM_NAME;
    request.flags = kv_mb_ok | kv_mb_icon_exclamation;
    kv_ui().show_message_dialog(request, nullptr);
    return false;
  }
  bool valid = true;
  for (int i = 0; i < COL_TYPE_COUNT; ++i) {
    const int n = number(i);
    // number returns INT_MAX for a value too long for an int, so that it is refused here like 36.
    if (n > LAST_PRINTED_COLUMN) {
      mark(column_edits[size_t(i)], MARK_REFUSED);
      valid = false;
    }
    // Starting at i + 1 looks at each pair once. With the numbers 3, 0, 3 the first and the third
    // edit are marked and the zero is passed over.
    for (int j = i + 1; j < COL_TYPE_COUNT; ++j) {
      if (n == 0 || number(j) != n) continue;
      mark(column_edits[size_t(i)], MARK_REFUSED);
      mark(column_edits[size_t(j)], MARK_REFUSED);
      valid = false;
    }
  }
  const std::string name = EditName->Text();
  if (name.empty()) {
    mark(EditName, MARK_REFUSED);
    return false;
  }
  // Another template's name is only a warning: the templates are told apart by id.
  if (name_taken(pdf_templates(), name, new_ ? -1 : edited_)) mark(EditName, MARK_WARNING);
  return valid;
}

void TFormDefTemplate::btn_ok_click() {
  // Setting the modal result ends ShowModal with mrOk; storing happens afterwards in define_new or
  // modify.
  if (validate()) SetModalResult(mrOk);
}

// --- storing ---------------------------------------------------------------------------
void TFormDefTemplate::set_map_from_numbers(PdfTemplate& t) {
  // The first pass writes -1 for types without a number; the pass further down swaps each -1 for
  // the type's default role. A typed 3 is stored as 18.
  for (int i = 0; i < COL_TYPE_COUNT; ++i) {
    const int n = number(i);
    t.column_map[size_t(i)] = n != 0 ? n + 15 : -1;
  }
  const bool norma_numbered = number(COL_NORMA) != 0;
  t.bill_of_quantities = norma_numbered ? 0 : 1;
  // The flag is only ever taken away here, never set. The parent's sub-groups must be assigned
  // before this function is called, or the copy would bring the flag back.
  if (t.sub_groups->is_rodos_naklad && !norma_numbered) t.sub_groups->is_rodos_naklad = false;
  for (int i = 0; i < COL_TYPE_COUNT; ++i)
    if (t.column_map[size_t(i)] == -1) t.column_map[size_t(i)] = default_roles[size_t(i)];
  // Options without a check box keep the value the template already has.
  for (const TCheckBox* box : option_boxes) t.options[size_t(box->Tag)] = box->Checked() ? 1 : 0;
}

void TFormDefTemplate::store_in_settings(const PdfTemplate& t) {
  PdfConfig* config = pdf_config();
  if (!config) return;
  // User templates sit in the settings in id order, so the id gives the slot. With two slots
  // filled, offset 1 overwrites the second, offset 2 appends a third, and offset 3 is dropped
  // because it would leave a gap. Built-in templates give a negative offset.
  const int j = t.id - FIRST_USER_TEMPLATE_ID;
  if (j < 0 || j > config->szablony.Count()) return;
  Cfg_Szablon_Item& item = j == config->szablony.Count() ? config->szablony.Add() : config->szablony.item(j);
  store_user_template(t, item);
}

int TFormDefTemplate::store() {
  Template_List& list = pdf_templates();
  // The parent supplies only the sub-groups here; its numbers and options have already passed
  // through the controls, where the user may have changed them.
  const PdfTemplate* p = list.at(parent_);
  if (new_) {
    auto fresh = std::make_unique<PdfTemplate>();
    fresh->name = EditName->Text();
    fresh->group = GROUP_USER;
    // The count before adding is the index the new template will have, so id and index agree; the
    // return value and the page calls rely on it.
    fresh->id = list.count();
    if (p) fresh->sub_groups->Assign(*p->sub_groups);
    set_map_from_numbers(*fresh);
    PdfTemplate* t = list.add(std::move(fresh));
    store_in_settings(*t);
    make_user_picture(*t);
    if (pages_) pages_->template_added(t->id);
    return t->id;
  }
  PdfTemplate* t = list.at(edited_);
  if (!t) return -1;
  if (p) t->sub_groups->Assign(*p->sub_groups);
  else t->sub_groups->clear();
  const std::string name = EditName->Text();
  t->name = name;
  set_map_from_numbers(*t);
  store_in_settings(*t);
  make_user_picture(*t);
  if (pages_) pages_->template_changed(t->id);
  old_name_ = name;
  return t->id;
}

int TFormDefTemplate::save_from_step2(const Step2_Columns& columns, Template_Page* page) {
  PdfConfig* config = pdf_config();
  Template_List& list = pdf_templates();
  PdfTemplate* current = config ? list.at(config->current_template) : nullptr;
  if (!current) return -1;
  PdfTemplate* t = current;
  // Ids below FIRST_USER_TEMPLATE_ID are built in and are not overwritten: saving over one makes a
  // new user template, while a user template is updated in place under its old name.
  const bool fresh = current->id < FIRST_USER_TEMPLATE_ID;
  if (fresh) {
    std::string base = file_name_of(config->source_file) + " - " + current->name;
    // Cut before any counter is added, so the counter survives. "oferta.pdf - Szablon" has 20
    // characters and becomes "oferta.pdf - Szablo".
    if (base.size() > generated_name_length) base.resize(generated_name_length);
    std::string name = base;
    // Tries the bare name, then " 1", " 2" and so on until no template has it.
    for (int k = 1; name_taken(list, name, -1); ++k) name = base + " " + std::to_string(k);
    auto made = std::make_unique<PdfTemplate>();
    made->name = name;
    made->group = GROUP_USER;
    made->id = list.count();
    // Copied from the current template, as there are no typed numbers here to derive it from.
    made->bill_of_quantities = current->bill_of_quantities;
    t = list.add(std::move(made));
  }
  // Taken from the settings, not from the current template, so changes made there since the
  // template was applied are kept.
  t->sub_groups->Assign(*config->sub_groups);
  // The settings file keeps printed columns only; what it cannot keep is the default
  // column, as it comes back at the next start.
  const Col_Roles& roles = columns.roles();
  for (int k = 0; k < COL_TYPE_COUNT; ++k) {
    const int c = roles[size_t(k)];
    t->column_map[size_t(k)] = c >= FIRST_PRINTOUT_COLUMN ? c : default_roles[size_t(k)];
  }
  t->options = config->opcje;
  store_in_settings(*t);
  // An overwritten template's picture follows its new columns too.
  make_user_picture(*t);
  if (fresh) {
    if (pages_) pages_->template_added(t->id);
    // Comes last: by now the template is in the list with its columns, options and picture, and
    // the pages know of it.
    config->apply_template(t->id, page, list);
  }
  if (pages_) pages_->templates_laid_out();
  return t->id;
}

int TFormDefTemplate::make_user_picture(PdfTemplate& t) {
  struct Strip {
    int column, type;
  };
  std::vector<Strip> strips;
  for (int type = 0; type < COL_TYPE_COUNT; ++type) {
    const int v = t.column_map[size_t(type)];
    // Types standing at a default role have no printed column and get no strip.
    if (v >= FIRST_PRINTOUT_COLUMN) strips.push_back({v - FIRST_PRINTOUT_COLUMN, type});
  }
  // Sorted by printed column; stable, so that types sharing a column stay in type order.
  std::stable_sort(strips.begin(), strips.end(), [](const Strip& a, const Strip& b) { return a.column < b.column; });
  // Strips are equally wide whatever the gaps between column numbers: seven strips get 360 / 7 =
  // 51 pixels each. The lower bound of 1 avoids dividing by zero when no column is printed.
  const int w = picture_width / std::max<int>(1, int(strips.size()));

  TBitmap picture;
  picture.SetSize(picture_width, picture_height);
  TCanvas* c = picture.Canvas();
  c->Brush.Color = clWhite;
  c->FillRect(Rect(0, 0, picture_width, picture_height));
  c->Pen.Color = clBlack;
  c->Font.Name = "Tahoma";
  c->Font.SetHeight(-11);
  c->Brush.Style = TBrushStyle::bsClear;
  const int line_height = c->TextHeight("Ag");
  int tallest = 0;
  for (size_t k = 0; k < strips.size(); ++k) {
    const int left = int(k) * w;
    c->MoveTo(left, 0);
    c->LineTo(left, picture_height);
    const int right = left + w - 3, bottom = picture_height - 2;
    int x = left + 3, y = 2;
    for (const char ch : std::string_view(col_type_caption(strips[k].type))) {
      const std::string one(1, ch);
      const int cw = c->TextWidth(one);
      // Wraps between any two characters, not at spaces, since a strip may be narrower than a
      // word.
      if (x + cw > right) {
        x = left + 3;
        y += line_height;
      }
      // The rest of a caption that has run out of height is left out.
      if (y + line_height > bottom) break;
      c->TextOut(x, y, one);
      x += cw;
    }
    tallest = std::max(tallest, y + line_height);
  }
  // A rule under the tallest caption, closing a header row common to all strips.
  c->MoveTo(0, tallest + 1);
  c->LineTo(picture_width, tallest + 1);
  // Drawing is ended before the bitmap is handed to the image list.
  c->release_painter();
  t.sample_picture = Images.AddMasked(picture, picture_mask);
  if (pages_) pages_->template_changed(t.id);
  return t.sample_picture;
}

// --- look ------------------------------------------------------------------------------
void TFormDefTemplate::form_show() {
  // The 150 pixels below the options hold the hint panel (6 + 74) and the button row (27 + 10),
  // with 33 to spare. The room is kept even while the panel is hidden, so the dialog does not
  // jump.
  SetClientHeight(GroupOptions->Top() + GroupOptions->Height() + 150);
  form_resize();
}

void TFormDefTemplate::form_resize() {
  EditName->SetWidth(GroupName->ClientWidth() - 24);
  ComboParent->SetWidth(GroupParent->ClientWidth() - 24);
  ButtonClear->SetBounds(GroupColumns->ClientWidth() - ButtonClear->Width() - 5,
                         GroupColumns->ClientHeight() - ButtonClear->Height() - 5, ButtonClear->Width(),
                         ButtonClear->Height());
  // Cancel is placed from the right edge and OK from Cancel, so Cancel must be moved first. At a
  // client width of 532 they start at 436 and 340.
  const int top = ClientHeight() - ButtonOk->Height() - 10;
  ButtonCancel->SetBounds(ClientWidth() - ButtonCancel->Width() - 8, top, ButtonCancel->Width(), ButtonCancel->Height());
  ButtonOk->SetBounds(ButtonCancel->Left() - ButtonOk->Width() - 8, top, ButtonOk->Width(), ButtonOk->Height());
}

void TFormDefTemplate::update_look() {
  TIniForm::update_look();
  LabelInfo->Font()->Style = fsBold;
  LabelInfo->FontChanged();
  // The hint texts are shown in PanelInfo, so the pop-up hints are turned off.
  GroupOptions->SetShowHint(false);
  for (TCheckBox* box : option_boxes) box->SetShowHint(false);
}

void TFormDefTemplate::show_info_hint(TObject* sender) {
  auto* control = dynamic_cast<TControl*>(sender);
  // Mouse moves arrive in streams; nothing is redone while the pointer stays on the same box.
  if (control == hint_control_) return;
  if (dynamic_cast<TCheckBox*>(control) && !control->Hint().empty()) {
    LabelHint->SetCaption(control->Hint());
    PanelInfo->Show();
    hint_control_ = control;
    return;
  }
  // Reached for the group itself or a box without a hint. Forgetting the control lets the same box
  // show its hint again later.
  if (PanelInfo->Visible()) PanelInfo->Hide();
  hint_control_ = nullptr;
}

// --- the wizard pages --------------------------------------------------------------------
void Wizard_Template_Pages::template_added(int) { templates_laid_out(); }
void Wizard_Template_Pages::template_changed(int) { templates_laid_out(); }
// Both pages are laid out in full from the list, so the two calls above can ignore which template
// changed.
void Wizard_Template_Pages::templates_laid_out() {
  if (step1_) step1_->layout_templates();
  if (step2_) step2_->layout_template_panel();
}
