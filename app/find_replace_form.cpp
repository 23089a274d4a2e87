/*
 * Searches the step-2 grid cell by cell for a pattern, shows each match in a read-only editor laid
 * over its cell, and replaces matches singly or all at once. The search keeps its place in row_,
 * position_ and match_index_: find_next moves it to the next match, show_match displays that
 * match, and replace_current rewrites it and moves the place past the new text. match_length_ and
 * found_ describe the last match and hold only until the next search. The column tree decides
 * which columns take part, through search_column_states, which the search reads for every cell.
 */
#include "app/find_replace_form.h"

#include <algorithm>

#include "app/main_form.h"
#include "app/ribbon_table.h"
#include "app/step2_form.h"
#include "app/undo_actions.h"
#include "app/undo_history.h"
#include "cmpt/kv_tree_grid.h"
#include "estimate/estimate_numtext.h"
#include "kv/kvtxlib/kv_ui.h"
#include "kv/kvtxlib/ui/kv_look.h"
#include "platform/ribbon/ribbon_items.h"
#include "platform/win/codepage.h"
#include "recognition/pdf_config.h"
#include "recognition/view_table.h"

using namespace vcl;

// Indexed by column type, not by grid column, so a choice survives when the columns move. Each
// value is also the node's image index in Images.
std::array<int, COL_TYPE_COUNT> search_column_states{};

namespace {

using win::cp;

constexpr int ROOT_STATE = COL_TYPE_COUNT - 1;  // the root's slot: the "Typ" column is never searched
constexpr int STEP2_FIRST_ROW = 2;              // grid row of the first table row

bool is_searched(int state) { return state == SEARCH_ON || state == SEARCH_ON_HOT; }
bool is_hot(int state) { return state == SEARCH_ON_HOT || state == SEARCH_OFF_HOT; }
// Keeps the tick and sets the hover part. It relies on each lit state lying two above its plain
// one, the same spacing as the pictures drawn in make_images.
int with_hover(int state, bool hot) { return (is_searched(state) ? SEARCH_ON : SEARCH_OFF) + (hot ? 2 : 0); }

void info_box(const std::string& text) {
  Kv_Message_Request request;
  request.text = text;
  request.title = PROGRAM_NAME;
  request.flags = kv_mb_ok | kv_mb_icon_information;
  kv_ui().show_message_dialog(request, nullptr);
}

const char* not_found_text() {
  return "Przeszukiwanie zostało zakończone.\nSzukany element nie został znaleziony."_cp;
}

void set_ribbon_button(const TFormStep2& page, bool down) {
  // Without a main window, or without the button in it, there is nothing to press and the call
  // does nothing.
  if (TMainForm* main = page.document().window)
    if (auto* button = main->item_as<TdxBarButton>(ribbon_item::ButtonFindReplace)) button->SetDown(down);
}

}  // namespace

// The grid is taken from the page once, here, so the page must already have made it.
TFormFindReplace::TFormFindReplace(TWinControl* host, TFormStep2& page)
    : TTabForm(nullptr), host_(host), page_(page), grid_(page.Grid) {
  Name = "FormFindReplace";
  SetClientWidth(705);
  SetClientHeight(333);
  Font()->Name = "Tahoma";
  Font()->Size = 8;
  // The states are global, so making a new form ticks every column again.
  search_column_states.fill(SEARCH_ON);
  // Must come before the tree is made, which is given Images below.
  make_images();

  pnl_all = new KV_Panel(this);
  pnl_all->SetParent(this);
  pnl_all->SetBevelOuter(TBevelCut::bvNone);
  pnl_all->SetAlign(TAlign::alClient);

  pnl_left = new KV_Panel(this);
  pnl_left->SetParent(pnl_all);
  pnl_left->SetBevelOuter(TBevelCut::bvNone);
  pnl_left->SetWidth(185);
  pnl_left->SetAlign(TAlign::alLeft);
  PanelLeftTop = new KV_Panel(this);
  PanelLeftTop->SetParent(pnl_left);
  PanelLeftTop->SetBevelOuter(TBevelCut::bvNone);
  PanelLeftTop->SetHeight(26);
  PanelLeftTop->SetAlign(TAlign::alTop);
  LabelTree = new TLabel(this);
  LabelTree->SetParent(PanelLeftTop);
  LabelTree->SetAutoSize(false);
  LabelTree->SetAlignment(TAlignment::taCenter);
  LabelTree->SetLayout(TTextLayout::tlCenter);
  LabelTree->SetAlign(TAlign::alClient);
  LabelTree->SetCaption("Przeszukaj kolumny");
  LabelTree->Font()->Style = fsBold;
  Tree = new TTreeView(this);
  Tree->SetParent(pnl_left);
  Tree->SetAlign(TAlign::alClient);
  Tree->ReadOnly = true;
  Tree->SetShowButtons(false);
  Tree->SetTabStop(false);
  Tree->SetImages(Images);
  Tree->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { TreeMouseDown(s, b, sh, x, y); };
  Tree->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { TreeMouseMove(s, sh, x, y); };
  // Leaving the tree is passed on as a move to (-1, -1), which TreeMouseMove takes as "over no
  // node" and so puts out the lit one.
  Tree->OnMouseLeave = [this](TObject* s) { TreeMouseMove(s, {}, -1, -1); };
  Tree->OnCustomDrawItem = [this](TObject* s, TTreeNode* n, TCustomDrawState st, bool& d) {
    TreeCustomDrawItem(s, n, st, d);
  };
  Tree->OnCollapsed = [this](TObject* s, TTreeNode* n) { TreeCollapsed(s, n); };

  Pager = new TPager(this);
  Pager->SetParent(pnl_all);
  Pager->SetAlign(TAlign::alClient);
  PageFind = new TPagerPage(this, Pager, "Znajdź"_cp);
  PageReplace = new TPagerPage(this, Pager, "Zamień"_cp);

  // Made once and shared by both pages: PagerChange moves this panel and PanelButtons to whichever
  // page is active.
  PanelTop = new KV_Panel(this);
  PanelTop->SetParent(PageFind);
  PanelTop->SetBevelOuter(TBevelCut::bvNone);
  PanelTop->SetHeight(100);
  PanelTop->SetAlign(TAlign::alTop);
  LabelFind = new TLabel(this);
  LabelFind->SetParent(PanelTop);
  LabelFind->SetCaption("Znajdź:"_cp);
  LabelFind->SetBounds(12, 15, 70, 14);
  ComboFind = new TComboBox(this);
  ComboFind->SetParent(PanelTop);
  ComboFind->SetBounds(90, 11, 400, 21);
  CheckCaseSensitive = new TCheckBox(this);
  CheckCaseSensitive->SetParent(PanelTop);
  CheckCaseSensitive->SetCaption("Uwzględnij wielkość liter"_cp);
  CheckCaseSensitive->SetBounds(90, 42, 250, 17);

  Label2 = new TLabel(this);
  Label2->SetParent(PageReplace);
  Label2->SetCaption("Zamień na:"_cp);
  Label2->SetBounds(12, 46, 70, 14);
  ComboReplace = new TComboBox(this);
  ComboReplace->SetParent(PageReplace);
  ComboReplace->SetBounds(90, 42, 400, 21);

  PanelButtons = new KV_Panel(this);
  PanelButtons->SetParent(PageFind);
  PanelButtons->SetBevelOuter(TBevelCut::bvNone);
  PanelButtons->SetHeight(40);
  PanelButtons->SetAlign(TAlign::alBottom);
  auto add_button = [this](const char* caption, int left, int width, std::function<void(TObject*)> click) {
    auto* b = new TButton(this);
    b->SetParent(PanelButtons);
    b->SetCaption(cp(caption));
    b->SetBounds(left, 8, width, 25);
    b->OnClick = std::move(click);
    return b;
  };
  ButtonNext = add_button("Następny", 90, 90, [this](TObject* s) { ButtonNextClick(s); });
  ButtonReplace = add_button("Zamień", 186, 90, [this](TObject* s) { ButtonReplaceClick(s); });
  ButtonReplaceAll = add_button("Zamień wszystkie", 282, 120, [this](TObject* s) { ButtonReplaceAllClick(s); });
  ButtonClose = add_button("Zamknij", 408, 82, [this](TObject* s) { ButtonCloseClick(s); });

  for (TComboBox* combo : {ComboFind, ComboReplace}) {
    combo->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { ComboKeyDown(s, key, shift); };
    combo->OnExit = [this](TObject* s) { ComboExit(s); };
  }
  ComboFind->OnEnter = [this](TObject* s) { ComboFindEnter(s); };

  EditText = new KV_multi_edit(this);
  // Sits inside the grid, so that cell rectangles serve directly as its bounds, although this form
  // makes and deletes it.
  EditText->SetParent(grid_);
  EditText->SetReadOnly(true);
  EditText->SetWordWrap(true);
  EditText->SetVisible(false);
  EditText->OnExit = [this](TObject* s, bool&) { EditTextExit(s); };
  EditText->OnKeyPress = [this](TObject* s, char& key) { EditTextKeyPress(s, key); };
  EditText->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) {
    // Remembered first, because the next call sets key to 0. The search then starts after the key
    // has been swallowed.
    const bool enter = key == VK_RETURN;
    EditTextKeyUpDown(s, key, shift);
    if (enter) ButtonNextClick(s);
  };
  EditText->OnKeyUp = [this](TObject* s, uint16_t& key, TShiftState shift) { EditTextKeyUpDown(s, key, shift); };

  Pager->OnChange = [this](TObject* s) { PagerChange(s); };
  Pager->SetActivePage(PageFind);
  // Called by hand so that the first layout does not depend on SetActivePage reporting a change.
  PagerChange(Pager);
  set_found(false);
}

TFormFindReplace::~TFormFindReplace() {
  // The match editor sits on the grid: it goes before the grid does.
  delete EditText;
  EditText = nullptr;
}

void TFormFindReplace::make_images() {
  Images = new TImageList(this, 16, 16);
  TBitmap sheet;
  // One strip of four 16 by 16 pictures; Images cuts it up, and the order gives the image indices.
  // Fuchsia is the part that becomes transparent.
  sheet.SetSize(64, 16);
  TCanvas* c = sheet.Canvas();
  c->Brush.Color = clFuchsia;
  c->FillRect(Rect(0, 0, 64, 16));
  // 0 and 2: a ticked box; 1 and 3: an empty one; 2 and 3 lit, under the mouse.
  for (int k = 0; k < 4; ++k) {
    const int x = k * 16;
    c->Brush.Color = k >= 2 ? TColor(0xC0F0FF) : clWhite;
    c->FillRect(Rect(x + 2, 2, x + 14, 14));
    c->Brush.Color = k >= 2 ? TColor(0x3080E0) : TColor(0x808080);
    c->FrameRect(Rect(x + 2, 2, x + 14, 14));
    // Odd pictures are the empty boxes and stop before the tick is drawn.
    if (k % 2 != 0) continue;
    c->Pen.Color = TColor(0x208020);
    c->Pen.Width = 2;
    c->MoveTo(x + 4, 8);
    c->LineTo(x + 7, 11);
    c->LineTo(x + 12, 4);
    c->Pen.Width = 1;
  }
  Images->AddMasked(sheet, clFuchsia);
}

void TFormFindReplace::update_look() {
  TTabForm::update_look();
  if (!LabelTree) return;  // asked while the page is still being made
  LabelTree->Font()->Name = "Tahoma";
  LabelTree->Font()->Style = fsBold;
  PanelLeftTop->SetColor(TColor(0xFFDBBF));
}

// --- showing ------------------------------------------------------------------------------

bool TFormFindReplace::page_shown() const { return host_ && host_->Visible(); }

void TFormFindReplace::show_page(bool replace, bool visible) {
  if (!visible) return close_page();
  // A second request while the page is open changes nothing: the place reached, the match and the
  // active tab all stay.
  if (page_shown()) return;
  set_ribbon_button(page_, true);
  // The search begins at the grid's current row, from its first column, and not at the top of the
  // table.
  row_ = grid_->Row();
  position_ = 0;
  match_index_ = 0;
  match_length_ = 0;
  set_found(false);
  Pager->SetActivePage(replace ? PageReplace : PageFind);
  // Read before embedding, which fits the form to its host; the dock below needs the form's own
  // height.
  const int height = Height();
  embed(host_, TAlign::alClient, true);
  host_->Show();
  page_.dock_bottom_panel(height);
  rebuild_tree();  // the tree fills only while the page is visible
  safe_focus(ComboFind);
}

void TFormFindReplace::close_page() {
  EditText->Hide();
  if (host_) host_->Hide();
  set_ribbon_button(page_, false);
}

void TFormFindReplace::set_found(bool found) {
  found_ = found;
  // While everything is being replaced the button is left alone, or it would switch with each
  // match; the caller brings it up to date at the end.
  if (buttons_follow_) ButtonReplace->SetEnabled(found);
}

View_Row* TFormFindReplace::row_at(int grid_row) const {
  // Null for the heading rows above row 2 and for rows past the end, so callers may pass any row
  // number.
  if (grid_row < STEP2_FIRST_ROW || grid_row >= grid_->RowCount()) return nullptr;
  return static_cast<View_Row*>(grid_->get_node(grid_row));
}

bool TFormFindReplace::searched_position(int position) const {
  // Two grid columns come before the data: position 0 is grid column 2.
  const int col = position + 2;
  if (col >= grid_->ColCount()) return false;
  const int type = page_.column_type(col);
  // The range test also guards the array index below, so it has to come before it.
  if (type < 0 || type >= COL_TYPE_COUNT || type == COL_TYP) return false;
  // A hidden column cannot show its match: the tree does not offer it either.
  if (grid_->ColWidths(col) <= 0) return false;
  return is_searched(search_column_states[size_t(type)]);
}

// --- searching ----------------------------------------------------------------------------

bool TFormFindReplace::find_next(bool message, bool wrap) {
  // Forgets the old match at once, so that every early way out leaves found_ false.
  set_found(false);
  EditText->Hide();
  const std::string find = ComboFind->Text();
  if (find.empty()) return false;
  // A pattern that cannot be compiled leaves no regex; the loop is then skipped and the search
  // ends as "not found".
  if (!make_search_regex(find.c_str(), CheckCaseSensitive->Checked(), regex_).ok()) regex_.reset();
  bool wrapped = false;  // this call's only: a later search may go round again
  while (regex_ && row_ < grid_->RowCount()) {
    if (const View_Row* row = row_at(row_)) {
      // Display positions: the grid shows each one in a column of its own.
      for (; position_ < grid_->ColCount() - 2; ++position_) {
        if (!searched_position(position_)) {
          // The index belongs to one cell; carried over, it would hide matches at the start of the
          // next searched column.
          match_index_ = 0;
          continue;
        }
        const std::string& text = row->get_text(position_);
        int start = 0, length = 0;
        // The match index is 1-based; the pattern's offsets are 0-based: searching from
        // index + 1 is searching from offset index.
        if (int(text.size()) > match_index_ && regex_->search(text.c_str(), match_index_, &start, &length)) {
          // The next search starts one character after this match's beginning. In "xabab" the
          // pattern "ab" is found at offset 1, giving index 2; searching from offset 2 then finds
          // offset 3, giving index 4.
          match_index_ = start + 1;
          match_length_ = length;
          set_found(true);
          return true;
        }
        // No further match in this cell, so the next one is searched from its first character.
        match_index_ = 0;
      }
    }
    position_ = 0;
    match_index_ = 0;
    // After the last row the search goes round once at most. It starts again at row 0, where
    // row_at gives null for the headings, and may come back to the match it started from if that
    // is the only one. Without wrap it ends here.
    if (row_ >= grid_->RowCount() - 1) {
      if (wrapped || !wrap) break;
      wrapped = true;
      row_ = 0;
      continue;
    }
    ++row_;
  }
  if (message) info_box(not_found_text());
  return false;
}

// Does nothing without a match, so the buttons can call it after any search.
void TFormFindReplace::show_match() {
  if (!found_) return;
  const int col = position_ + 2;
  const int row = row_;
  auto visible = [&] {
    const TRect r = grid_->CellRect(col, row);
    // The cell must have a size and end above the lower edge; one cut off at the bottom counts as
    // not visible.
    return r.Width() > 0 && r.Height() > 0 && r.bottom <= grid_->ClientHeight();
  };
  if (!visible()) {
    // Leaves five rows above the match for context: row 20 puts row 15 on top. Rows up to 7 show
    // the table from its first row.
    grid_->SetTopRow(row > 7 ? row - 5 : STEP2_FIRST_ROW);
    // Down one row at a time; a grid that cannot scroll further ends it.
    for (int top = grid_->TopRow(); !visible() && top < row; top = grid_->TopRow()) {
      grid_->SetTopRow(top + 1);
      if (grid_->TopRow() == top) break;
    }
  }
  // Whole when it fits: as many columns as the client width holds, counted leftwards
  // from the match's column.
  const TRect cell = grid_->CellRect(col, row);
  if (cell.Width() < grid_->ColWidths(col) || cell.right > grid_->ClientWidth()) {
    int used = 0;
    auto width = [this](int c) { return std::max(0, grid_->ColWidths(c)); };  // hidden: -1
    for (int c = 0; c < grid_->FixedCols(); ++c) used += width(c);
    int left = grid_->FixedCols();
    for (int c = col; c >= grid_->FixedCols(); --c) {
      used += width(c);
      if (used > grid_->ClientWidth()) {
        // The last column counted no longer fits, so the view starts one to its right. With a
        // client width of 300, fixed columns of 40 and others of 100, a match in column 8 uses
        // 140, then 240, then 340 at column 6, so column 7 comes first. The min keeps the match's
        // own column when it alone is too wide.
        left = std::min(col, c + 1);
        break;
      }
    }
    grid_->SetLeftCol(left);
  }
  const View_Row* shown = row_at(row);
  if (!shown) return;
  // The match's cell becomes the current one, in view now: making only its column
  // current would scroll the grid back to the row that was current.
  grid_->SetRow(row);
  grid_->SetCol(col);
  const TRect r = grid_->editor_rect(col, row);
  // The minimum size keeps the editor usable over a very small cell.
  EditText->SetBounds(r.left, r.top, std::max(r.Width(), 20), std::max(r.Height(), 18));
  EditText->set_text(shown->get_text(position_));
  EditText->Show();
  EditText->BringToFront();
  EditText->SetFocus();
  // The match as long as the pattern found it: a "*" makes it longer or shorter than
  // the find text.
  EditText->SetSelStart(match_index_ - 1);
  // Start and length are set last, when the text is in and the editor has the focus. The start
  // above is match_index_ less 1, since the index counts from 1.
  EditText->SetSelLength(match_length_);
}

void TFormFindReplace::replace_current(UndoMultiText* group) {
  // With a group the change is written into it, to be pushed as a whole later; with null it is
  // written on its own.
  View_Row* row = row_at(row_);
  if (!found_ || !row) return;
  std::string text = row->get_text(position_);
  const size_t at = size_t(match_index_ - 1);
  // Compared with the text as it is now: a match beginning past its end is not replaced.
  if (at > text.size()) return;
  const std::string replacement = ComboReplace->Text();
  // The match's own length, not the find text's: "*" matches more or less than it.
  text.replace(at, std::min(size_t(match_length_), text.size() - at), replacement);
  if (group) page_.write_cell_text(*group, *row, position_, text);
  else page_.write_cell_text(*row, position_, text, Cell_Write::replace);
  // The search goes on at the first character after the replacement (searching from
  // offset match index); after an empty match one character further, so that a
  // pattern matching nothing does not stay in place.
  match_index_ = int(at + replacement.size()) + (match_length_ == 0 ? 1 : 0);
}

// --- buttons ------------------------------------------------------------------------------

void TFormFindReplace::ButtonNextClick(TObject*) {
  // The place is kept between clicks, so each one goes on from the last match.
  find_next(true, true);
  show_match();
}

void TFormFindReplace::ButtonReplaceClick(TObject*) {
  // A match already found is replaced straight away; only without one is a search made first, and
  // its match is then replaced in the same click. The second search moves on, so that the next
  // match is ready to be shown.
  if (found_ || find_next(true, true)) {
    replace_current(nullptr);
    find_next(true, true);
  }
  grid_->Invalidate();
  show_match();
}

void TFormFindReplace::ButtonReplaceAllClick(TObject*) {
  buttons_follow_ = false;
  auto group = std::make_unique<UndoReplaceAll>(page_, ComboFind->Text());
  // Starts from the top whatever the current place, so a single pass without wrapping covers the
  // table.
  row_ = position_ = match_index_ = 0;
  int count = 0;
  // Ends because replace_current puts the place after the replacement, so the search only moves
  // forward.
  while (find_next(false, false)) {
    replace_current(group.get());
    ++count;
  }
  grid_->Invalidate();
  info_box("Przeszukiwanie zostało zakończone.\nLiczba wykonanych zamian: "_cp + std::to_string(count));
  row_ = position_ = match_index_ = 0;
  // Pushed after the whole run, so that the replacements form one group in the undo history.
  page_.push_group(std::move(group));
  buttons_follow_ = true;
  // Applies the state that was held back from the button. The last search found nothing, so found_
  // is false here.
  set_found(found_);
}

void TFormFindReplace::ButtonCloseClick(TObject*) { close_page(); }

// --- the combos ---------------------------------------------------------------------------

void TFormFindReplace::ComboKeyDown(TObject* sender, uint16_t& key, TShiftState) {
  if (key != VK_RETURN) return;
  // Swallowed, so that Enter is not handled a second time elsewhere.
  key = 0;
  // Enter does not leave the combo, so the step made on leaving it is done here for the text just
  // used.
  ComboExit(sender);
  if (sender != ComboFind) return;  // Enter searches from the find text only
  find_next(true, true);
  show_match();
}

void TFormFindReplace::ComboExit(TObject* sender) {
  if (auto* combo = dynamic_cast<TComboBox*>(sender)) move_text_to_top(*combo);
}

void TFormFindReplace::ComboFindEnter(TObject*) {
  // Puts the caret at the end with nothing selected, so that typing adds to the old text instead
  // of replacing it.
  ComboFind->SetSelStart(int(ComboFind->Text().size()));
  ComboFind->SetSelLength(0);
}

void TFormFindReplace::PagerChange(TObject*) {
  TPagerPage* page = Pager->ActivePage();
  if (!page) return;
  const bool replace = page == PageReplace;
  // The find text, the case box and the buttons are the same controls on both pages, so what was
  // entered stays when the tab changes.
  PanelTop->SetParent(page);
  PanelButtons->SetParent(page);
  PanelTop->SetTabOrder(0);
  // On the replace page the case box goes under "Zamień na:".
  CheckCaseSensitive->SetTop(replace ? 74 : 42);
  // This label and its combo belong to the replace page itself and lie within the top 100 pixels
  // that PanelTop covers, so they must be raised above it.
  Label2->BringToFront();
  ComboReplace->BringToFront();
  ComboReplace->SetTabOrder(1);
  ButtonReplace->SetVisible(replace);
  ButtonReplaceAll->SetVisible(replace);
  // On the find page the two replace buttons are hidden, and the close button moves into the place
  // of the first one.
  ButtonClose->SetLeft(replace ? 408 : 186);
}

// --- the column tree ------------------------------------------------------------------------

int TFormFindReplace::node_type(const TTreeNode* node) {
  // Gives -1 for no node as well as for a node without data, so callers can pass the result of
  // GetNodeAt unchecked.
  const auto* data = node ? static_cast<const TTreeNodeEx*>(node->Data) : nullptr;
  return data ? data->type : -1;
}

void TFormFindReplace::set_node_state(TTreeNode* node, int state) {
  const int type = node_type(node);
  if (type < 0 || type >= COL_TYPE_COUNT) return;
  // State and picture are changed together here, so that the tree keeps showing what the search
  // will use.
  search_column_states[size_t(type)] = state;
  node->SetImageIndex(state);
}

void TFormFindReplace::drop_hover() {
  // Keeps the ticks and drops only the hover part, which could otherwise stay lit on a node that
  // no longer exists.
  for (int& state : search_column_states) state = with_hover(state, false);
}

void TFormFindReplace::rebuild_tree() {
  if (!Showing()) return;
  drop_hover();
  // Clearing the tree destroys its nodes, so the pointer to the lit one must go first.
  hot_node_ = nullptr;
  Tree->Items()->Clear();
  // The nodes hold plain pointers into this list, so it is emptied only after the tree.
  node_data_.clear();
  auto add = [this](TTreeNode* parent, const char* caption, int type, int position) {
    // Each entry is allocated separately: its address stays the same when the vector grows, and
    // the node can keep it.
    node_data_.push_back(std::make_unique<TTreeNodeEx>(TTreeNodeEx{type, position}));
    TTreeNode* node = parent ? Tree->Items()->AddChildObject(parent, caption, node_data_.back().get())
                             : Tree->Items()->AddObject(nullptr, caption, node_data_.back().get());
    node->SetImageIndex(search_column_states[size_t(type)]);
    return node;
  };
  TTreeNode* root = add(nullptr, "Wszystkie", ROOT_STATE, 0);
  for (int col = 2; col < grid_->ColCount(); ++col) {
    const int type = page_.column_type(col);
    // The same conditions as in searched_position, so the tree offers just the columns that can be
    // searched.
    if (type < 0 || type >= COL_TYPE_COUNT || type == COL_TYP || grid_->ColWidths(col) <= 0) continue;
    add(root, col_type_caption(type), type, col - 2);
  }
  root->Expand(false);
  Tree->Invalidate();
}

void TFormFindReplace::TreeMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
  if (button != TMouseButton::mbLeft) return;
  // A click switches a column; no node stays chosen.
  Tree->SetSelected(nullptr);
  TTreeNode* node = Tree->GetNodeAt(x, y);
  const int type = node_type(node);
  if (type < 0) return;
  const int state = search_column_states[size_t(type)];
  // Turns the tick over but keeps the hover part, as the mouse is still on the node.
  const int flipped = (is_searched(state) ? SEARCH_OFF : SEARCH_ON) + (is_hot(state) ? 2 : 0);
  set_node_state(node, flipped);
  // Only the root has no parent. Its new tick is copied to all its children, without hover,
  // because the mouse is on the root and not on them. Clicking a child leaves the root as it is.
  if (node->Parent() == nullptr)
    for (int i = 0; i < node->Count(); ++i) set_node_state(node->Item(i), with_hover(flipped, false));
  Tree->Invalidate();
}

void TFormFindReplace::TreeMouseMove(TObject*, TShiftState, int x, int y) {
  TTreeNode* node = x < 0 ? nullptr : Tree->GetNodeAt(x, y);
  // Moves within one node change nothing and cause no redraw.
  if (node == hot_node_) return;
  if (hot_node_) set_node_state(hot_node_, with_hover(search_column_states[size_t(node_type(hot_node_))], false));
  // Only a node with a type is remembered, so the array lookups through hot_node_ never get -1 as
  // an index.
  hot_node_ = node_type(node) >= 0 ? node : nullptr;
  if (hot_node_) set_node_state(hot_node_, with_hover(search_column_states[size_t(node_type(hot_node_))], true));
  Tree->Invalidate();
}

void TFormFindReplace::TreeCustomDrawItem(TObject*, TTreeNode*, TCustomDrawState, bool& default_draw) {
  const Kv_Look_Params& params = look();
  TCanvas* canvas = Tree->Canvas();
  // The look's colour of plain field text, as the other choice controls take it.
  canvas->Font.Color = params.screen_text_elements && params.screen_text_element_count > te_basic_field
                           ? params.screen_text_elements[te_basic_field].text_color
                           : Tree->Font()->Color;
  canvas->Brush.Color = Tree->Color();
  // Only the colours are chosen here; the tree still draws the item itself.
  default_draw = true;
}

// The tree never closes: the column list is all there is to it.
void TFormFindReplace::TreeCollapsed(TObject*, TTreeNode* node) {
  if (node) node->Expand(false);
}

// --- the match editor -------------------------------------------------------------------------

void TFormFindReplace::EditTextExit(TObject*) { EditText->Hide(); }

// Read-only: every key is swallowed; Enter searches on.
void TFormFindReplace::EditTextKeyPress(TObject*, char& key) { key = 0; }

// Serves key down and key up alike. Code that needs the key must read it before this call, as the
// constructor does for Enter.
void TFormFindReplace::EditTextKeyUpDown(TObject*, uint16_t& key, TShiftState) { key = 0; }
