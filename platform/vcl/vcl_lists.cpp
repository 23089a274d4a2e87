/*
 * Puts VCL-style combo box, list box and date picker controls on top of Qt widgets, converting
 * text between Windows-1250 strings and QString at the boundary. Combo items live in the QComboBox
 * itself, while list box items live in a model that serves either stored rows or rows fetched on
 * demand. Both lists share one delegate, which calls back into the owning control to measure and
 * paint an item on that control's canvas. Qt signals and popup overrides lead to the VCL-style
 * events, and flags such as updating_text_ and list_open_ decide which of those signals count.
 */
#include "platform/vcl/vcl_lists.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "platform/vcl/vcl_bridge.h"

namespace vcl {

// --- TItemList ----------------------------------------------------------------------------
int TItemList::IndexOf(std::string_view text) const {
  // Comparing as QString rather than as bytes lets case folding cover accented Windows-1250
  // letters too. With duplicates the lowest index wins, and -1 means no match.
  const QString wanted = to_qstring(text);
  for (int i = 0; i < Count(); ++i)
    if (to_qstring(Strings(i)).compare(wanted, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Replaces the items with the lines of the text; CR, LF and CRLF each end a line. Blank lines
// become empty items, but a final line break adds none. "a\r\n\r\nb" gives "a", "" and "b": the
// first break moves start from 0 to 3, the second from 3 to 5.
void TItemList::SetText(std::string_view text) {
  Clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    Add(text.substr(start, end - start));
    // Steps over the LF of a CRLF pair, which would otherwise count as a second break and add an
    // empty item after the line.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

// The last item gets a line break too, so SetText on the result restores the same items, even when
// the last one is empty. An item that itself contains a line break comes back as several.
std::string TItemList::Text() const {
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    out += Strings(i);
    out += "\r\n";
  }
  return out;
}

namespace {

constexpr int object_role = Qt::UserRole + 1;

// Object pointers travel through QVariant as plain integers, so nothing here owns or deletes them.
// A variant that holds no value converts to 0 and so gives a null pointer.
TObject* object_of(const QVariant& v) { return reinterpret_cast<TObject*>(v.value<quintptr>()); }

TOwnerDrawState draw_state_of(const QStyleOptionViewItem& option) {
  TOwnerDrawState state;
  if (option.state & QStyle::State_Selected) state << odSelected;
  if (option.state & QStyle::State_HasFocus) state << odFocused;
  if (!(option.state & QStyle::State_Enabled)) state << odDisabled;
  return state;
}

// Paints and measures items through the control that owns the view.
class Item_Painter : public QStyledItemDelegate {
public:
  using Paint = std::function<bool(QPainter&, const QRect&, int, TOwnerDrawState)>;  // false: default look
  using Measure = std::function<int(int)>;
  Item_Painter(QObject* parent, Paint paint, Measure measure)
      : QStyledItemDelegate(parent), paint_(std::move(paint)), measure_(std::move(measure)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The callback decides per call whether the control draws the item itself, so a change of
    // style needs no new delegate.
    if (paint_(*painter, option.rect, index.row(), draw_state_of(option))) return;
    QStyledItemDelegate::paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The width still comes from Qt's own measurement of the text; the control dictates just the
    // height.
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(measure_(index.row()));
    return s;
  }

private:
  Paint paint_;
  Measure measure_;
};

// Sets the canvas up for one owner-drawn item as the VCL does: the brush and font in
// the selection's colours for a selected item, else in the control's.
void prepare_item_canvas(TCanvas& canvas, QPainter& painter, const QRect& rect, const TFont& font, TColor color,
                         TOwnerDrawState state) {
  canvas.set_painter(&painter, rect);
  // The font is assigned afresh for each item, before any colour change, so the highlight colour
  // set for a selected item does not carry over to the next one.
  canvas.Font.Assign(font);
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = state.Contains(odSelected) ? clHighlight : color;
  if (state.Contains(odSelected)) canvas.Font.Color = clHighlightText;
}

// Fills the whole rectangle with the brush that prepare_item_canvas chose, then switches to a
// clear brush so the text is drawn without a second background. The text starts 2 pixels in from
// the left edge, and DT_NOPREFIX keeps an ampersand as a visible character.
void default_draw_item(TCanvas& canvas, const std::string& text, const TRect& rect) {
  canvas.FillRect(rect);
  TRect r = rect;
  r.left += 2;
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.DrawText(text, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// Passes width and height because QRect::right() and bottom() name the last pixel inside: a QRect
// at x 0 with width 10 has right() 9, while the TRect made here ends at 10.
TRect to_trect(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }

}  // namespace

// --- TComboBox ----------------------------------------------------------------------------
class Combo_Items : public TItemList {
public:
  explicit Combo_Items(QComboBox* combo) : combo_(combo) {}
  int Count() const override { return combo_->count(); }
  std::string Strings(int index) const override { return to_cp1250(combo_->itemText(checked(index))); }
  void SetString(int index, std::string_view text) override { combo_->setItemText(checked(index), to_qstring(text)); }
  TObject* Objects(int index) const override { return object_of(combo_->itemData(checked(index), object_role)); }
  void SetObject(int index, TObject* object) override {
    combo_->setItemData(checked(index), QVariant::fromValue(quintptr(object)), object_role);
  }
  void Insert(int index, std::string_view text, TObject* object) override {
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count()) throw std::out_of_range("TComboBox: item index out of range");
    // Must be read before insertItem: Qt makes the first item put into an empty combo box current,
    // which overwrites what was typed in the edit field.
    const QString keep = combo_->currentText();
    combo_->insertItem(index, to_qstring(text), QVariant::fromValue(quintptr(object)));
    // insertItem files its user data under Qt::UserRole, but Objects and SetObject work with
    // object_role, so the pointer has to be stored there as well.
    combo_->setItemData(index, QVariant::fromValue(quintptr(object)), object_role);
    // Adding items chooses none and keeps the text, as a VCL combo box does.
    if (combo_->count() == 1 && combo_->isEditable()) {
      combo_->setCurrentIndex(-1);
      combo_->setEditText(keep);
    }
  }
  void Delete(int index) override { combo_->removeItem(checked(index)); }
  void Clear() override {
    // QComboBox::clear() empties the edit field along with the list, so the typed text is saved
    // first and put back afterwards.
    const QString keep = combo_->currentText();
    combo_->clear();
    if (combo_->isEditable()) combo_->setEditText(keep);
  }

private:
  // Turns a bad index into an exception; QComboBox itself would quietly ignore it or return an
  // empty value.
  int checked(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("TComboBox: item index out of range");
    return index;
  }
  QComboBox* combo_;  // not owned
};

namespace {

class Combo_Widget : public Bridge<QComboBox> {
public:
  using Bridge<QComboBox>::Bridge;
  // The control is told before the list appears, so an OnDropDown handler can still fill or change
  // the items that are about to be shown. The pointer is null until the TComboBox constructor has
  // set it.
  void showPopup() override {
    auto* box = static_cast<TComboBox*>(control);
    if (box) box->qt_dropping_down();
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    if (auto* box = static_cast<TComboBox*>(control)) box->qt_closed_up();
  }
};

}  // namespace

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner, new Combo_Widget(nullptr)) {
  auto* bridge = static_cast<Combo_Widget*>(widget_);
  bridge->control = this;
  combo_ = bridge;
  items_ = std::make_unique<Combo_Items>(combo_);
  // Without this Qt would add the typed text to the items when Enter is pressed.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->setMaxVisibleItems(drop_down_count_);
  combo_->setItemDelegate(new Item_Painter(
      combo_,
      [this](QPainter& p, const QRect& r, int index, TOwnerDrawState state) {
        if (!owner_draw_) return false;
        qt_paint_item(p, r, index, state);
        return true;
      },
      [this](int index) { return qt_item_height(index); }));
  // The text follows the list's current item while the list is open.
  QObject::connect(combo_->view()->selectionModel(), &QItemSelectionModel::currentChanged, combo_,
                   [this](const QModelIndex& current, const QModelIndex&) {
                     // The view's current row can also move while the list is closed, for instance
                     // when code changes the items or the index; those moves must not touch the
                     // text.
                     if (!list_open_ || !current.isValid()) return;
                     if (combo_->isEditable()) {
                       combo_->setEditText(combo_->itemText(current.row()));
                       combo_->lineEdit()->selectAll();
                     } else {
                       // Here the index itself moves with the highlighted row, so Change runs as
                       // the user goes through the open list, before a choice is confirmed.
                       combo_->setCurrentIndex(current.row());
                     }
                   });
  QObject::connect(combo_, &QComboBox::currentTextChanged, combo_, [this](const QString&) {
    // Qt emits this signal for changes made by code as well as by the user. updating_text_ is what
    // lets SetItemIndex work without raising OnChange.
    if (!updating_text_) Change();
  });
  // Qt emits activated when the user picks an item, not when code sets the index, so no guard is
  // needed here.
  QObject::connect(combo_, &QComboBox::activated, combo_, [this](int) { Select(); });
  apply_style();
  SetColor(clWindow);
  SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox() = default;

TItemList* TComboBox::Items() { return items_.get(); }

void TComboBox::SetStyle(TComboBoxStyle style) {
  style_ = style;
  owner_draw_ = style == TComboBoxStyle::csOwnerDrawFixed || style == TComboBoxStyle::csOwnerDrawVariable;
  variable_height_ = style == TComboBoxStyle::csOwnerDrawVariable;
  apply_style();
}

// Sets owner drawing apart from style_, so an editable box can have an owner-drawn list. A later
// SetStyle derives both flags from the style again and overrides what was set here. The new layout
// makes the view ask for the item heights again.
void TComboBox::SetOwnerDrawList(bool owner_draw, bool variable_height) {
  owner_draw_ = owner_draw;
  variable_height_ = owner_draw && variable_height;
  combo_->view()->doItemsLayout();
}

void TComboBox::apply_style() {
  const bool editable = style_ == TComboBoxStyle::csDropDown || style_ == TComboBoxStyle::csSimple;
  if (editable == combo_->isEditable()) return;
  // Switching to editable creates a new line edit. The text is read first so it can be put back,
  // and colour and font are applied again at the end because the new editor has not received them.
  const QString text = combo_->currentText();
  combo_->setEditable(editable);
  if (editable) {
    combo_->lineEdit()->setFrame(false);
    combo_->setEditText(text);
  }
  apply_color();
  apply_font();
}

int TComboBox::ItemIndex() const {
  // Qt keeps the old index while the user types: with "abc" chosen and "abcd" in the field,
  // currentIndex() still names the "abc" item. The comparison is case-sensitive.
  const int index = combo_->currentIndex();
  // An edited text that no longer is the item's chooses none, as in the VCL.
  if (index >= 0 && combo_->isEditable() && combo_->currentText() != combo_->itemText(index)) return -1;
  return index;
}

void TComboBox::SetItemIndex(int index) {
  // Any index out of range means no choice: 5 in a list of three items is treated as -1.
  if (index < -1 || index >= combo_->count()) index = -1;
  updating_text_ = true;
  combo_->setCurrentIndex(index);
  // If the index was already -1, setCurrentIndex changes nothing and typed text would stay, so the
  // field is emptied explicitly.
  if (index < 0 && combo_->isEditable()) combo_->setEditText(QString());
  updating_text_ = false;
}

std::string TComboBox::Text() const { return to_cp1250(combo_->currentText()); }

void TComboBox::SetText(std::string_view text) {
  const QString q = to_qstring(text);
  if (combo_->isEditable()) {
    // An editable box takes any text. If an item matches exactly, including case, it becomes
    // current, so ItemIndex reports it. The guard covers just that index change; setEditText runs
    // outside it, so a new text that matches no item does reach Change.
    const int index = combo_->findText(q, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0 && index != combo_->currentIndex()) {
      updating_text_ = true;
      combo_->setCurrentIndex(index);
      updating_text_ = false;
    }
    combo_->setEditText(q);
    return;
  }
  // A box without an editor can show nothing but its items. The match ignores case here, and a
  // text that is not in the list leaves no item chosen.
  combo_->setCurrentIndex(combo_->findText(q, Qt::MatchFixedString));
}

int TComboBox::SelStart() const {
  const QLineEdit* e = combo_->lineEdit();
  if (!e) return 0;
  return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void TComboBox::SetSelStart(int start) {
  // Moving the cursor drops the selection, so callers set the start first and the length second;
  // SetSelLength then extends from the position SelStart reports.
  if (QLineEdit* e = combo_->lineEdit()) e->setCursorPosition(start);
}

int TComboBox::SelLength() const {
  const QLineEdit* e = combo_->lineEdit();
  return e ? int(e->selectedText().size()) : 0;
}

void TComboBox::SetSelLength(int length) {
  QLineEdit* e = combo_->lineEdit();
  if (!e) return;
  const int start = SelStart();
  e->setSelection(start, length);
}

void TComboBox::SelectAll() {
  if (QLineEdit* e = combo_->lineEdit()) e->selectAll();
}

bool TComboBox::DroppedDown() const { return list_open_; }

void TComboBox::SetDroppedDown(bool dropped) {
  if (dropped == list_open_) return;
  if (dropped) combo_->showPopup();
  else combo_->hidePopup();
}

void TComboBox::SetDropDownCount(int count) {
  drop_down_count_ = std::max(1, count);
  combo_->setMaxVisibleItems(drop_down_count_);
}

void TComboBox::SetDropDownWidth(int width) {
  drop_down_width_ = std::max(0, width);
  combo_->view()->setMinimumWidth(drop_down_width_);
}

void TComboBox::SetItemHeight(int height) {
  item_height_ = std::max(1, height);
  combo_->view()->doItemsLayout();
}

void TComboBox::SetFieldHeight(int height) { SetHeight(std::max(1, height) + 6); }

int TComboBox::MaxLength() const {
  const QLineEdit* e = combo_->lineEdit();
  // 32767 is QLineEdit's default limit and stands for "no limit", which callers see as 0.
  // SetMaxLength(0) stores 32767 and this returns 0 again. Without an editor the limit is not kept
  // and reads as 0.
  return e && e->maxLength() != 32767 ? e->maxLength() : 0;
}

void TComboBox::SetMaxLength(int length) {
  if (QLineEdit* e = combo_->lineEdit()) e->setMaxLength(length <= 0 ? 32767 : length);
}

void TComboBox::qt_paint_item(QPainter& painter, const QRect& rect, int index, TOwnerDrawState state) {
  prepare_item_canvas(canvas_, painter, rect, *Font(), EffectiveColor(), state);
  DrawItem(index, to_trect(rect), state);
  // The painter belongs to Qt and is valid just for this paint call, so the canvas must let go of
  // it.
  canvas_.set_painter(nullptr);
}

int TComboBox::qt_item_height(int index) {
  // The handler receives the fixed height as its starting value and may leave it alone. A result
  // of 0 or less is raised to 1.
  int height = item_height_;
  if (owner_draw_ && variable_height_) MeasureItem(index, height);
  return std::max(1, height);
}

void TComboBox::qt_dropping_down() {
  // DropDown runs while list_open_ is still false, so items filled in by the handler do not change
  // the text through the currentChanged connection.
  DropDown();
  list_open_ = true;
}

void TComboBox::qt_closed_up() {
  // The flag makes CloseUp run once per opening even if Qt hides the popup repeatedly. It is
  // cleared before the event, so a handler already sees DroppedDown() as false.
  if (!list_open_) return;
  list_open_ = false;
  CloseUp();
}

void TComboBox::Change() {
  if (OnChange) OnChange(this);
}
void TComboBox::Select() {
  if (OnSelect) OnSelect(this);
}
void TComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}
void TComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TComboBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
  // A handler takes over completely: the canvas is prepared, but the background is not filled for
  // it.
  if (OnDrawItem) return OnDrawItem(this, index, rect, state);
  default_draw_item(canvas_, index >= 0 && index < combo_->count() ? items_->Strings(index) : std::string(), rect);
}

void TComboBox::MeasureItem(int index, int& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TComboBox::apply_color() {
  QPalette pal = combo_->palette();
  pal.setColor(QPalette::Base, to_qcolor(EffectiveColor()));
  combo_->setPalette(pal);
  if (QLineEdit* e = combo_->lineEdit()) e->setPalette(pal);
  combo_->view()->setPalette(pal);
}

void TComboBox::apply_font() {
  TWinControl::apply_font();
  if (QLineEdit* e = combo_->lineEdit()) {
    e->setFont(Font()->to_qfont());
    // Starts from the editor's present palette so that the background set by apply_color survives.
    QPalette pal = e->palette();
    pal.setColor(QPalette::Text, to_qcolor(Font()->Color));
    e->setPalette(pal);
  }
}

// --- TListBox -----------------------------------------------------------------------------
class List_Box_Model : public QAbstractListModel {
public:
  explicit List_Box_Model(TListBox* box) : box_(box) {}
  // Qt asks for the children of a row too; a flat list has to answer 0 for any valid parent.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : box_->Count(); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= box_->Count()) return {};
    if (role == Qt::DisplayRole) return to_qstring(box_->ItemText(index.row()));
    // A virtual list has a row count of its own, unrelated to the size of objects_, so indexing
    // the vector by row would be out of range there.
    if (role == object_role && !box_->is_virtual()) return QVariant::fromValue(quintptr(objects_[size_t(index.row())]));
    return {};
  }
  using QAbstractListModel::beginInsertRows;
  using QAbstractListModel::beginRemoveRows;
  using QAbstractListModel::beginResetModel;
  using QAbstractListModel::endInsertRows;
  using QAbstractListModel::endRemoveRows;
  using QAbstractListModel::endResetModel;
  // The stored items.
  std::vector<std::string> texts_;
  // Runs parallel to texts_: entry i belongs to text i, so both vectors must grow, shrink and
  // clear together.
  std::vector<TObject*> objects_;
  void reset() {
    beginResetModel();
    endResetModel();
  }

private:
  TListBox* box_;  // not owned
};

namespace {

class List_Box_Items : public TItemList {
public:
  explicit List_Box_Items(List_Box_Model* model) : model_(model) {}
  // Counts the stored items, which in a virtual style can differ from TListBox::Count().
  int Count() const override { return int(model_->texts_.size()); }
  // at() also rejects a negative index, since the conversion to size_t turns -1 into a huge
  // number.
  std::string Strings(int index) const override { return model_->texts_.at(size_t(index)); }
  void SetString(int index, std::string_view text) override {
    model_->texts_.at(size_t(index)) = text;
    const QModelIndex i = model_->index(index);
    emit model_->dataChanged(i, i);
  }
  TObject* Objects(int index) const override { return model_->objects_.at(size_t(index)); }
  void SetObject(int index, TObject* object) override { model_->objects_.at(size_t(index)) = object; }
  void Insert(int index, std::string_view text, TObject* object) override {
    if (index < 0 || index > Count()) throw std::out_of_range("TListBox: item index out of range");
    // The vectors must change between the begin and end calls; the view relies on the pair to
    // shift its current row and selection along with the data.
    model_->beginInsertRows(QModelIndex(), index, index);
    model_->texts_.insert(model_->texts_.begin() + index, std::string(text));
    model_->objects_.insert(model_->objects_.begin() + index, object);
    model_->endInsertRows();
  }
  void Delete(int index) override {
    if (index < 0 || index >= Count()) throw std::out_of_range("TListBox: item index out of range");
    model_->beginRemoveRows(QModelIndex(), index, index);
    model_->texts_.erase(model_->texts_.begin() + index);
    model_->objects_.erase(model_->objects_.begin() + index);
    model_->endRemoveRows();
  }
  void Clear() override {
    model_->beginResetModel();
    model_->texts_.clear();
    model_->objects_.clear();
    model_->endResetModel();
  }

private:
  List_Box_Model* model_;  // not owned
};

}  // namespace

TListBox::TListBox(TComponent* owner) : TWinControl(owner, new Bridge<QListView>(nullptr)) {
  auto* bridge = static_cast<Bridge<QListView>*>(widget_);
  bridge->control = this;
  view_ = bridge;
  model_ = std::make_unique<List_Box_Model>(this);
  items_ = std::make_unique<List_Box_Items>(model_.get());
  view_->setModel(model_.get());
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Scrolling by whole items keeps a row aligned with the top edge, which suits TopIndex and
  // SetTopIndex.
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view_->setMouseTracking(true);
  view_->viewport()->setMouseTracking(true);
  view_->setItemDelegate(new Item_Painter(
      view_,
      [this](QPainter& p, const QRect& r, int index, TOwnerDrawState state) {
        if (!is_owner_draw()) return false;
        qt_paint_item(p, r, index, state);
        return true;
      },
      [this](int index) { return qt_item_height(index); }));
  QObject::connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, view_, [this](int) { qt_scrolled(); });
  QObject::connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, view_, [this](int) { qt_scrolled(); });
  QObject::connect(view_, &QListView::clicked, view_, [this](const QModelIndex&) { Click(); });
  SetColor(clWindow);
  SetBounds(0, 0, 121, 97);
}

TListBox::~TListBox() {
  // model_ is destroyed right after this body, while the view still exists. Detaching it first
  // keeps the view from using a model that is going away.
  view_->setModel(nullptr);
}

TItemList* TListBox::Items() { return items_.get(); }

void TListBox::SetStyle(TListBoxStyle style) {
  if (style == style_) return;
  style_ = style;
  // With uniform sizes QListView measures one item and reuses the result, so just the variable
  // style pays for measuring each row.
  view_->setUniformItemSizes(style_ != TListBoxStyle::lbOwnerDrawVariable);
  // Changing between stored and virtual styles can replace the whole row set. The reset makes the
  // view read it again, and also drops the current item, so ItemIndex becomes -1.
  model_->reset();
}

int TListBox::Count() const { return is_virtual() ? virtual_count_ : int(model_->texts_.size()); }

void TListBox::SetCount(int count) {
  if (!is_virtual()) return;
  virtual_count_ = std::max(0, count);
  model_->reset();
}

// Returns an empty string for an index out of range. A virtual list keeps no text: each call asks
// Data again, painting included, so an OnData handler should be quick.
std::string TListBox::ItemText(int index) {
  if (index < 0 || index >= Count()) return {};
  if (!is_virtual()) return model_->texts_[size_t(index)];
  std::string data;
  Data(index, data);
  return data;
}

void TListBox::Data(int index, std::string& data) {
  if (OnData) OnData(this, index, data);
}

int TListBox::ItemIndex() const {
  const QModelIndex i = view_->currentIndex();
  return i.isValid() ? i.row() : -1;
}

void TListBox::SetItemIndex(int index) {
  if (index < 0 || index >= Count()) {
    view_->setCurrentIndex(QModelIndex());
    view_->clearSelection();
    return;
  }
  const QModelIndex i = model_->index(index);
  view_->setCurrentIndex(i);
  view_->scrollTo(i);
}

int TListBox::TopIndex() const {
  // Finds the top row by asking which item lies just inside the viewport's corner; an empty list
  // gives 0, not -1.
  const QModelIndex i = view_->indexAt(QPoint(1, 1));
  return i.isValid() ? i.row() : 0;
}

void TListBox::SetTopIndex(int index) {
  // With no items the upper bound below would be -1, and std::clamp requires the lower bound not
  // to exceed the upper.
  if (Count() == 0) return;
  view_->scrollTo(model_->index(std::clamp(index, 0, Count() - 1)), QAbstractItemView::PositionAtTop);
}

void TListBox::SetItemHeight(int height) {
  item_height_ = std::max(1, height);
  ItemsChanged();
}

void TListBox::SetColumns(int columns) {
  columns_ = std::max(0, columns);
  view_->setFlow(columns_ > 0 ? QListView::TopToBottom : QListView::TopToBottom);
  view_->setWrapping(columns_ > 0);
  view_->setResizeMode(QListView::Adjust);
  ItemsChanged();
}

int TListBox::ItemAtPos(TPoint pos, bool existing) const {
  const QModelIndex i =
      view_->viewport()->rect().contains(pos.x, pos.y) ? view_->indexAt(QPoint(pos.x, pos.y)) : QModelIndex();
  if (i.isValid()) return i.row();
  // Below the last item, a caller that does not insist on an existing item gets the position after
  // the end: 3 for a list of three items, where existing gives -1.
  return existing ? -1 : Count();
}

TRect TListBox::ItemRect(int index) const {
  if (index < 0 || index >= Count()) return {};
  return to_trect(view_->visualRect(model_->index(index)));
}

int TListBox::VisibleItemCount() const {
  const int top = TopIndex();
  const int height = view_->viewport()->height();
  int n = 0;
  for (int i = top; i < Count(); ++i) {
    const QRect r = view_->visualRect(model_->index(i));
    // A row cut off at the bottom still counts. With rows 20 high in a viewport of 50, the tops
    // are 0, 20, 40 and 60, so the loop stops at the fourth and returns 3.
    if (r.top() >= height) break;
    ++n;
  }
  return n;
}

void TListBox::ItemsChanged() { view_->doItemsLayout(); }

void TListBox::qt_paint_item(QPainter& painter, const QRect& rect, int index, TOwnerDrawState state) {
  prepare_item_canvas(canvas_, painter, rect, *Font(), EffectiveColor(), state);
  DrawItem(index, to_trect(rect), state);
  canvas_.set_painter(nullptr);
}

int TListBox::qt_item_height(int index) {
  int height = item_height_;
  // A virtual list's items are all alike: it is measured, but as one.
  if (style_ == TListBoxStyle::lbOwnerDrawVariable || style_ == TListBoxStyle::lbVirtualOwnerDraw)
    MeasureItem(index, height);
  return std::max(1, height);
}

void TListBox::qt_scrolled() { TopIndexChanged(); }

void TListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
  if (OnDrawItem) return OnDrawItem(this, index, rect, state);
  default_draw_item(canvas_, ItemText(index), rect);
}

void TListBox::MeasureItem(int index, int& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TListBox::apply_color() {
  QPalette pal = view_->palette();
  pal.setColor(QPalette::Base, to_qcolor(EffectiveColor()));
  view_->setPalette(pal);
}

void TListBox::apply_font() {
  TWinControl::apply_font();
  ItemsChanged();
}

// --- TDateTimePicker ----------------------------------------------------------------------
namespace {
const QDate& date_epoch() {
  static const QDate epoch(1899, 12, 30);
  return epoch;
}
// Day 0 is 30 December 1899, so 2 gives 1 January 1900. The conversion to qint64 cuts off the time
// of day: 1.75 becomes day 1, and datetime_of returns whole days.
QDate qdate_of(TDateTime date) { return date_epoch().addDays(qint64(date)); }
TDateTime datetime_of(const QDate& date) { return TDateTime(date_epoch().daysTo(date)); }
}  // namespace

// Moves the current text to the front of the list, as for a history of recent entries: "c" over
// {a, b, c} gives {c, a, b}. Texts are compared exactly, so spellings that differ in case remain
// separate. An empty text is not inserted.
void move_text_to_top(TComboBox& combo) {
  const std::string text = combo.Text();
  TItemList* items = combo.Items();
  if (items->Count() > 0 && items->Strings(0) == text) return;
  // Runs backwards so that a deletion does not shift the indexes still to be visited.
  for (int i = items->Count() - 1; i >= 0; --i)
    if (items->Strings(i) == text) items->Delete(i);
  if (!text.empty()) items->Insert(0, text);
  // Deleting the current item can change what the box shows, so the text saved at the start is set
  // again.
  combo.SetText(text);
}

// Surrounding blanks are ignored. Empty or unreadable text yields today's date with no sign of the
// failure, so a caller that must tell the difference has to check the text itself.
TDateTime date_from_text(std::string_view text) {
  const QDate d = QDate::fromString(to_qstring(text).trimmed(), QString::fromLatin1(kv_date_format));
  return datetime_of(d.isValid() ? d : QDate::currentDate());
}

std::string date_to_text(TDateTime date) { return to_cp1250(qdate_of(date).toString(QString::fromLatin1(kv_date_format))); }

TDateTimePicker::TDateTimePicker(TComponent* owner) : TWinControl(owner, new Bridge<QDateEdit>(nullptr)) {
  auto* bridge = static_cast<Bridge<QDateEdit>*>(widget_);
  bridge->control = this;
  edit_ = bridge;
  edit_->setDisplayFormat(QString::fromLatin1(kv_date_format));
  edit_->setCalendarPopup(true);
  // Set before the signal is connected, so the initial date raises no OnChange. Later calls to
  // SetDate do raise it when the date differs, as there is no guard like the combo box's
  // updating_text_.
  edit_->setDate(QDate::currentDate());
  QObject::connect(edit_, &QDateEdit::dateChanged, edit_, [this](const QDate&) {
    if (OnChange) OnChange(this);
  });
  SetColor(clWindow);
  SetBounds(0, 0, 186, 21);
}

TDateTime TDateTimePicker::Date() const { return datetime_of(edit_->date()); }
void TDateTimePicker::SetDate(TDateTime date) { edit_->setDate(qdate_of(date)); }
std::string TDateTimePicker::Text() const { return to_cp1250(edit_->text()); }
void TDateTimePicker::SetText(std::string_view text) { SetDate(date_from_text(text)); }

void TDateTimePicker::apply_color() {
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::Base, to_qcolor(EffectiveColor()));
  edit_->setPalette(pal);
}

}  // namespace vcl
