/*
 * Implements the standard controls, either painted on a canvas (label and panel) or wrapped around
 * a Qt widget. The wrapped ones leave text, check state and progress in the widget and turn its
 * signals into Click or Change, with flags to silence changes the code makes itself. Settings that
 * affect size or borders go through shared steps, such as AdjustBounds, apply_frame and
 * apply_margins, that work the result out again from stored fields. The memo also converts between
 * two-character line breaks and Qt's single one, for text and positions alike; its string list
 * edits by rewriting the whole text.
 */
#include "platform/vcl/vcl_stdctrls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_extctrls.h"
#include "platform/vcl/vcl_forms.h"

namespace vcl {

namespace {
// Changes a copy of the widget's palette, so the other colour roles stay as they are.
void set_base_color(QWidget* w, TColor color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, to_qcolor(color));
  w->setPalette(pal);
}
}  // namespace

// --- TLabel --------------------------------------------------------------------------
TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  SetParentColor(true);
  click_on_mouse_up_ = true;
  SetBounds(0, 0, 65, 13);
}

// Shared by AdjustBounds and Paint, so that the text is measured with the same wrapping it is
// drawn with. Left alignment needs no flag.
unsigned TLabel::text_flags() const {
  unsigned flags = 0;
  if (word_wrap_) flags |= DT_WORDBREAK;
  if (alignment_ == TAlignment::taCenter) flags |= DT_CENTER;
  if (alignment_ == TAlignment::taRightJustify) flags |= DT_RIGHT;
  return flags;
}

void TLabel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Invalidate();
}

void TLabel::SetLayout(TTextLayout layout) {
  if (layout == layout_) return;
  layout_ = layout;
  Invalidate();
}

void TLabel::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Invalidate();
}

// Measures on a canvas of its own, because it runs on caption, font and setting changes, outside
// Paint. Without word wrap the text gets a very wide rectangle that DT_CALCRECT shrinks to fit;
// with it the width is fixed and only the height follows.
void TLabel::AdjustBounds() {
  TCanvas measure;
  measure.Font.Assign(*Font());
  TRect r = Bounds(0, 0, word_wrap_ ? Width() : 0x7FFF, 0);
  // A space stands in for an empty caption, so the label keeps the height of one line instead of
  // collapsing.
  const std::string text = Caption().empty() ? std::string(" ") : Caption();
  measure.DrawText(text, r, text_flags() | DT_CALCRECT);
  if (word_wrap_) SetBounds(Left(), Top(), Width(), r.Height());
  else SetBounds(Left(), Top(), r.Width(), r.Height());
}

void TLabel::SetAutoSize(bool auto_size) {
  auto_size_ = auto_size;
  if (auto_size_) AdjustBounds();
}

void TLabel::SetWordWrap(bool word_wrap) {
  word_wrap_ = word_wrap;
  if (auto_size_) AdjustBounds();
  Invalidate();
}

void TLabel::caption_changed() {
  if (auto_size_) AdjustBounds();
}

void TLabel::apply_font() {
  TGraphicControl::apply_font();
  if (auto_size_) AdjustBounds();
}

void TLabel::Paint() {
  TRect r = ClientRect();
  if (!transparent_) Canvas()->FillRect(r);
  // Only after the fill, which needs the brush; from here on the text is drawn without a
  // background of its own.
  Canvas()->Brush.Style = TBrushStyle::bsClear;
  unsigned flags = text_flags();
  if (layout_ == TTextLayout::tlCenter || layout_ == TTextLayout::tlBottom) {
    // A copy, since DT_CALCRECT changes the rectangle. With a label 40 high and text 16 high the
    // text starts at 12 when centred and at 24 at the bottom; text taller than the label gives a
    // negative offset and starts above it.
    TRect calc = r;
    const int h = Canvas()->DrawText(Caption(), calc, flags | DT_CALCRECT);
    const int offset = layout_ == TTextLayout::tlCenter ? (r.Height() - h) / 2 : r.Height() - h;
    r.top += offset;
  }
  if (!Enabled()) Canvas()->Font.Color = clGrayText;
  Canvas()->DrawText(Caption(), r, flags);
}

// --- TPanel --------------------------------------------------------------------------
TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
  click_on_mouse_up_ = true;
  SetTabStop(false);
  widget_->setFocusPolicy(Qt::NoFocus);
  SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TBevelCut cut) {
  bevel_outer_ = cut;
  // The bevels reduce the area that AdjustedClientRect gives the children, so they have to be
  // aligned again as well as repainted.
  Realign();
  Invalidate();
}

void TPanel::SetBevelWidth(int width) {
  if (width == bevel_width_) return;
  bevel_width_ = width;
  Realign();
  Invalidate();
}

void TPanel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Invalidate();
}

void TPanel::SetBevelInner(TBevelCut cut) {
  bevel_inner_ = cut;
  Realign();
  Invalidate();
}

// Takes one bevel width off every side for each bevel that is not bvNone: with both set and a
// width of 2, the children lose 4 pixels per side. bvSpace counts too, as it takes up room without
// being drawn.
TRect TPanel::AdjustedClientRect() const {
  TRect r = TCustomControl::AdjustedClientRect();
  int bevel = 0;
  if (bevel_outer_ != TBevelCut::bvNone) bevel += bevel_width_;
  if (bevel_inner_ != TBevelCut::bvNone) bevel += bevel_width_;
  r.left += bevel;
  r.top += bevel;
  r.right -= bevel;
  r.bottom -= bevel;
  return r;
}

void TPanel::SetAutoSize(bool auto_size) {
  if (auto_size == auto_size_) return;
  auto_size_ = auto_size;
  if (auto_size_) Realign();
}

void TPanel::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Invalidate();
}

// The size is fitted after the children have been aligned, because their places decide it.
void TPanel::AlignControls(TRect client) {
  TCustomControl::AlignControls(client);
  if (auto_size_) auto_size_to_children();
}

void TPanel::auto_size_to_children() {
  // Resizing below can bring another alignment, and the flag stops it from resizing again. A panel
  // without children keeps its size.
  if (auto_sizing_ || ControlCount() == 0) return;
  const TRect inner = AdjustedClientRect();
  const TPoint extent = children_extent(*this);
  const int right = extent.x, bottom = extent.y;
  // What the bevels and border take from the panel is added to the children's extent: a panel 185
  // wide with an inner width of 181 adds 4, so an extent of 100 makes it 104 wide. An extent of 0
  // leaves that dimension alone.
  const int extra_w = Width() - inner.Width(), extra_h = Height() - inner.Height();
  const int w = right > 0 ? right + extra_w : Width(), h = bottom > 0 ? bottom + extra_h : Height();
  if (w == Width() && h == Height()) return;
  auto_sizing_ = true;
  SetBounds(Left(), Top(), w, h);
  // The alignment in progress saw the old size; the aligned children follow the new one.
  TCustomControl::AlignControls(AdjustedClientRect());
  auto_sizing_ = false;
}

// Works from the outside in: outer bevel, border, inner bevel, then face and caption. Each step
// leaves r as the rectangle inside it, so the order cannot change.
void TPanel::Paint() {
  TRect r = ClientRect();
  auto bevel = [&](TBevelCut cut) {
    if (cut == TBevelCut::bvNone) return;
    if (cut == TBevelCut::bvSpace) {
      r = Rect(r.left + bevel_width_, r.top + bevel_width_, r.right - bevel_width_, r.bottom - bevel_width_);
      return;
    }
    const bool lowered = cut == TBevelCut::bvLowered;
    // Swapping the two colours is all that tells a sunken bevel from a raised one.
    Frame3D(Canvas(), r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, bevel_width_);
  };
  bevel(bevel_outer_);
  const TColor face = EffectiveColor();
  // A transparent panel paints no border, but the room for it is still taken, so the inner bevel
  // and the caption sit in the same place either way.
  if (!transparent_) Frame3D(Canvas(), r, face, face, BorderWidth());
  else r = Rect(r.left + BorderWidth(), r.top + BorderWidth(), r.right - BorderWidth(), r.bottom - BorderWidth());
  bevel(bevel_inner_);
  if (!transparent_) {
    Canvas()->Brush.Color = face;
    Canvas()->Brush.Style = TBrushStyle::bsSolid;
    Canvas()->FillRect(r);
  }
  if (Caption().empty()) return;
  unsigned flags = DT_SINGLELINE | DT_VCENTER;
  if (alignment_ == TAlignment::taCenter) flags |= DT_CENTER;
  if (alignment_ == TAlignment::taRightJustify) flags |= DT_RIGHT;
  // The brush was solid for the face; cleared, it keeps the caption from painting a background.
  Canvas()->Brush.Style = TBrushStyle::bsClear;
  Canvas()->DrawText(Caption(), r, flags);
}

// --- TButton -------------------------------------------------------------------------
TButton::TButton(TComponent* owner) : TWinControl(owner, new Bridge<QPushButton>(nullptr)) {
  auto* bridge = static_cast<Bridge<QPushButton>*>(widget_);
  bridge->control = this;
  button_ = bridge;
  // Otherwise Qt could make the button a dialog's default button when it gets the focus, and Enter
  // would press it.
  button_->setAutoDefault(false);
  WantArrows = false;  // arrows move between buttons
  QObject::connect(button_, &QPushButton::clicked, button_, [this] { Click(); });
  SetBounds(0, 0, 75, 25);
}

// The form gets its result before the base click runs, so whatever that calls can still change it.
// mrNone leaves the form alone.
void TButton::Click() {
  if (ModalResult != mrNone)
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(ModalResult);
  TWinControl::Click();
}

void TButton::caption_changed() { button_->setText(to_qstring(Caption())); }

// --- TCheckBox -----------------------------------------------------------------------
TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner, new Bridge<QCheckBox>(nullptr)) {
  auto* bridge = static_cast<Bridge<QCheckBox>*>(widget_);
  bridge->control = this;
  box_ = bridge;
  WantArrows = false;
  // toggled, not clicked, so a change from code clicks as well, while setting the state the box
  // already has does nothing.
  QObject::connect(box_, &QCheckBox::toggled, box_, [this](bool) {
    if (!updating_) Click();
  });
  SetBounds(0, 0, 97, 17);
}

bool TCheckBox::Checked() const { return box_->isChecked(); }
void TCheckBox::SetChecked(bool checked) { box_->setChecked(checked); }
void TCheckBox::SetCheckedWithoutClick(bool checked) {
  // The signal is emitted inside setChecked, so the flag needs to hold only for that one call.
  updating_ = true;
  box_->setChecked(checked);
  updating_ = false;
}
void TCheckBox::caption_changed() { box_->setText(to_qstring(Caption())); }

int TCheckBox::CaptionWidth() const { return box_->sizeHint().width(); }

// --- TCustomEdit ---------------------------------------------------------------------
TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner, new Bridge<QLineEdit>(nullptr)) {
  auto* bridge = static_cast<Bridge<QLineEdit>*>(widget_);
  bridge->control = this;
  edit_ = bridge;
  // Handles both typing and text set from code. Under a forced case the text is replaced at once,
  // and the nested signal that causes is ignored through casing_.
  QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this](const QString& text) {
    if (char_case_ != TEditCharCase::ecNormal && !casing_) {
      const QString cased = char_case_ == TEditCharCase::ecUpperCase ? text.toUpper() : text.toLower();
      if (cased != text) {
        // Typing in the other case: the text is shown cased, the caret stays.
        casing_ = true;
        // setText moves the caret to the end and clears the modified flag, so both are saved
        // before it and put back after.
        const int caret = edit_->cursorPosition();
        const bool modified = edit_->isModified();
        edit_->setText(cased);
        edit_->setCursorPosition(caret);
        edit_->setModified(modified);
        casing_ = false;
      }
    }
    // Reached once per change: the nested signal is skipped, and the outer one arrives here when
    // the text is already in its final case.
    if (!casing_) Change();
  });
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
}

std::string TCustomEdit::Text() const { return to_cp1250(edit_->text()); }
void TCustomEdit::SetText(std::string_view text) { edit_->setText(to_qstring(text)); }
// 32767 is QLineEdit's own default limit and stands for "no limit", which the program writes and
// reads as 0.
int TCustomEdit::MaxLength() const { return edit_->maxLength() == 32767 ? 0 : edit_->maxLength(); }
void TCustomEdit::SetMaxLength(int length) { edit_->setMaxLength(length <= 0 ? 32767 : length); }
bool TCustomEdit::ReadOnly() const { return edit_->isReadOnly(); }
void TCustomEdit::SetReadOnly(bool read_only) { edit_->setReadOnly(read_only); }
// Only whether c is zero matters: the character shown in place of the text is Qt's choice, not c.
void TCustomEdit::SetPasswordChar(char c) { edit_->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal); }
// Without a selection Qt reports -1 as its start, so the caret's position is given instead.
int TCustomEdit::SelStart() const { return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition(); }
void TCustomEdit::SetSelStart(int start) { edit_->setCursorPosition(std::clamp(start, 0, int(edit_->text().size()))); }
int TCustomEdit::SelLength() const { return int(edit_->selectedText().size()); }

void TCustomEdit::SetSelLength(int length) {
  const int start = SelStart();
  // The end is held inside the text: in 10 characters, a start of 8 and a length of 5 select the
  // last 2. A negative length selects nothing.
  const int end = std::clamp(start + std::max(0, length), 0, int(edit_->text().size()));
  edit_->setSelection(start, end - start);
}

std::string TCustomEdit::SelText() const { return to_cp1250(edit_->selectedText()); }
// Replaces the selection, or inserts at the caret when nothing is selected.
void TCustomEdit::SetSelText(std::string_view text) { edit_->insert(to_qstring(text)); }
void TCustomEdit::SelectAll() { edit_->selectAll(); }
bool TCustomEdit::Modified() const { return edit_->isModified(); }
void TCustomEdit::SetModified(bool modified) { edit_->setModified(modified); }

void TCustomEdit::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  Qt::Alignment a = Qt::AlignLeft;
  if (alignment == TAlignment::taRightJustify) a = Qt::AlignRight;
  if (alignment == TAlignment::taCenter) a = Qt::AlignHCenter;
  edit_->setAlignment(a | Qt::AlignVCenter);
}

void TCustomEdit::SetMargins(int left, int right) {
  left_margin_ = std::max(0, left);
  right_margin_ = std::max(0, right);
  apply_frame();
}

// Converts the text already there; ecNormal leaves it as it is. The new case is stored first, so
// the textChanged handler finds nothing left to convert and just reports the change. The modified
// flag survives, as the user has typed nothing.
void TCustomEdit::SetCharCase(TEditCharCase char_case) {
  char_case_ = char_case;
  if (char_case != TEditCharCase::ecNormal) {
    const bool modified = edit_->isModified();
    const QString text = edit_->text();
    edit_->setText(char_case == TEditCharCase::ecUpperCase ? text.toUpper() : text.toLower());
    edit_->setModified(modified);
  }
}

void TCustomEdit::SetBorderStyle(TBorderStyle style) {
  // Every style other than bsNone becomes the single border.
  border_style_ = style == TBorderStyle::bsNone ? TBorderStyle::bsNone : TBorderStyle::bsSingle;
  apply_frame();
}

void TCustomEdit::SetCtl3D(bool ctl3d) {
  ctl3d_ = ctl3d;
  apply_frame();
}

void TCustomEdit::apply_frame() {
  // The 3-D border is the widget's; the flat one is painted over a frameless widget.
  edit_->setFrame(border_style_ == TBorderStyle::bsSingle && ctl3d_);
  // The flat frame is drawn over the widget's outer pixel, so the text is moved in by one more: a
  // left margin of 3 becomes 4.
  const int flat = FlatFrame() ? 1 : 0;
  edit_->setTextMargins(left_margin_ + flat, 0, right_margin_ + flat, 0);
  edit_->update();
}

// The text goes first, because setText puts the caret at the end and clears the modified flag. A
// caret outside the text is moved to its nearest end.
void TCustomEdit::SetTypedText(std::string_view text, int caret) {
  edit_->setText(to_qstring(text));
  edit_->setCursorPosition(std::clamp(caret, 0, int(edit_->text().size())));
  edit_->setModified(true);
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

bool TCustomEdit::qt_context_menu(int x, int y) {
  if (DefaultPopup) return false;  // the widget's own menu
  return TWinControl::qt_context_menu(x, y);
}

void TCustomEdit::DoEnter() {
  // Selecting waits until the current event is over, because a mouse press that brought the focus
  // would set the caret and drop the selection. With edit_ as the context, the call is dropped if
  // the widget is gone by then.
  if (AutoSelect) QTimer::singleShot(0, edit_, [e = edit_] { e->selectAll(); });
  TWinControl::DoEnter();
}

void TCustomEdit::paint_flat_frame(TCanvas& canvas, TColor color) {
  canvas.Brush.Color = color;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FrameRect(ClientRect());
}

void TCustomEdit::WndProc(TMessage& m) {
  // WParam carries the address of the canvas to paint on; a message without one draws no frame.
  if (m.Msg == WM_NCPAINT && m.WParam && FlatFrame())
    paint_flat_frame(*reinterpret_cast<TCanvas*>(m.WParam), flat_frame_color());
  TWinControl::WndProc(m);
}

void TCustomEdit::apply_color() { set_base_color(edit_, EffectiveColor()); }

// --- TCustomMemo ---------------------------------------------------------------------
// The memo's widget: the scroll area paints its own frame outside the viewport, past
// the widget's paintEvent, so the control's frame is painted after it here.
class Memo_Widget : public Bridge<QPlainTextEdit> {
public:
  Memo_Widget() : Bridge<QPlainTextEdit>(nullptr) {}
  // setViewportMargins is protected in Qt, so the memo reaches it through this method.
  void set_margins(int left, int top, int right, int bottom) { setViewportMargins(left, top, right, bottom); }
  // The caret position nearest to a viewport point; below the text, on its last line.
  int position_at(QPoint point) const {
    const QTextBlock last = document()->lastBlock();
    if (QTextLayout* layout = last.layout(); layout && layout->lineCount() > 0) {
      // The block's box is moved into viewport coordinates, and the line's y counts from the top
      // of its block. If the last line ends at 48, a point at y 200 is treated as y 47; its x is
      // kept and still picks the character.
      const QRectF box = blockBoundingGeometry(last).translated(contentOffset());
      const QTextLine line = layout->lineAt(layout->lineCount() - 1);
      const int bottom = int(box.top() + line.y() + line.height());
      if (point.y() >= bottom) point.setY(bottom - 1);
    }
    return cursorForPosition(point).position();
  }

protected:
  bool event(QEvent* e) override {
    const bool result = Bridge<QPlainTextEdit>::event(e);
    if (e->type() == QEvent::Paint)
      if (auto* memo = dynamic_cast<TCustomMemo*>(control)) memo->paint_frame_now();
    return result;
  }
};

namespace {

// Where each line of a "\r\n" text starts, the empty line after a last break included.
std::vector<size_t> line_starts(const std::string& text) {
  // There is at least one start, even for an empty text. "a\r\nb\r\n" gives 0, 3 and 6, the last
  // being the empty line after the final break.
  std::vector<size_t> starts{0};
  for (size_t i = text.find("\r\n"); i != std::string::npos; i = text.find("\r\n", i + 2)) starts.push_back(i + 2);
  return starts;
}

// The end of line index (before its break).
size_t line_end(const std::string& text, const std::vector<size_t>& starts, size_t index) {
  // The next start less the two characters of the break; the last line runs to the end of the
  // text.
  return index + 1 < starts.size() ? starts[index + 1] - 2 : text.size();
}

}  // namespace

int TMemoStrings::Count() const {
  const std::string text = memo_.Text();
  const std::vector<size_t> starts = line_starts(text);
  // The empty line after a final break is not counted: "a\r\nb\r\n" has 2 lines, and so has
  // "a\r\nb". An empty text has 0.
  return int(starts.size()) - (starts.back() == text.size() ? 1 : 0);
}

// Reads and splits the whole text on every call, so a loop over many lines is better served by one
// copy of Text(). An index outside the text gives an empty string.
std::string TMemoStrings::Strings(int index) const {
  const std::string text = memo_.Text();
  const std::vector<size_t> starts = line_starts(text);
  if (index < 0 || index >= int(starts.size())) return {};
  return text.substr(starts[size_t(index)], line_end(text, starts, size_t(index)) - starts[size_t(index)]);
}

void TMemoStrings::SetString(int index, std::string_view line) {
  if (index < 0 || index >= Count()) return;
  std::string text = memo_.Text();
  const std::vector<size_t> starts = line_starts(text);
  // Only the characters between the breaks are replaced, so the line keeps its own break or the
  // lack of one.
  text.replace(starts[size_t(index)], line_end(text, starts, size_t(index)) - starts[size_t(index)], line);
  memo_.SetText(text);
}

void TMemoStrings::Insert(int index, std::string_view line, TObject*) {
  std::string text = memo_.Text();
  const std::vector<size_t> starts = line_starts(text);
  index = std::clamp(index, 0, Count());
  // For "a\r\n" and index 1 there is a start at 3, and the line goes there with its break. For "a"
  // and index 1 there is none, so the line is appended and ends without a break. In an empty text
  // index 0 takes the first way.
  if (size_t(index) < starts.size()) {
    text.insert(starts[size_t(index)], std::string(line) + "\r\n");
  } else {
    // After a last line without a break: the break goes first.
    text += "\r\n";
    text += line;
  }
  memo_.SetText(text);
}

void TMemoStrings::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  std::string text = memo_.Text();
  const std::vector<size_t> starts = line_starts(text);
  const size_t end = size_t(index) + 1 < starts.size() ? starts[size_t(index) + 1] : text.size();
  text.erase(starts[size_t(index)], end - starts[size_t(index)]);
  memo_.SetText(text);
}

void TMemoStrings::Clear() { memo_.SetText(""); }
std::string TMemoStrings::Text() const { return memo_.Text(); }
void TMemoStrings::SetText(std::string_view text) { memo_.SetText(text); }

TCustomMemo::TCustomMemo(TComponent* owner) : TWinControl(owner, new Memo_Widget) {
  auto* bridge = static_cast<Memo_Widget*>(widget_);
  bridge->control = this;
  memo_ = bridge;
  // Tab moves on to the next control instead of being typed into the text.
  memo_->setTabChangesFocus(true);
  // No scroll bars until asked (ssNone); a word longer than the line breaks anywhere.
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  QObject::connect(memo_, &QPlainTextEdit::textChanged, memo_, [this] { Change(); });
  WantReturns = true;
  SetColor(clWindow);
  SetBounds(0, 0, 185, 89);
}

TCustomMemo::~TCustomMemo() {
  // The widget goes with the control; it must not report its last changes to a half-gone memo.
  QObject::disconnect(memo_, nullptr, memo_, nullptr);
}

std::string TCustomMemo::Text() const {
  // Qt joins the lines with a single "\n"; the program gets "\r\n" instead, which TMemoStrings
  // relies on to find its lines.
  QString text = memo_->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return to_cp1250(text);
}

void TCustomMemo::SetText(std::string_view text) {
  QString q = to_qstring(text);
  // The pairs are replaced before the lone "\r", or each "\r\n" would turn into two breaks.
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  memo_->setPlainText(q);
  apply_margins();  // a new document takes the alignment again
}

bool TCustomMemo::ReadOnly() const { return memo_->isReadOnly(); }
void TCustomMemo::SetReadOnly(bool read_only) { memo_->setReadOnly(read_only); }

void TCustomMemo::SetScrollBars(TScrollStyle style) {
  const bool v = style == TScrollStyle::ssVertical || style == TScrollStyle::ssBoth;
  const bool h = style == TScrollStyle::ssHorizontal || style == TScrollStyle::ssBoth;
  memo_->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  memo_->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

TScrollStyle TCustomMemo::ScrollBars() const {
  const bool v = memo_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  const bool h = memo_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  return v && h ? TScrollStyle::ssBoth : v ? TScrollStyle::ssVertical : h ? TScrollStyle::ssHorizontal : TScrollStyle::ssNone;
}

void TCustomMemo::SetWordWrap(bool wrap) {
  word_wrap_ = wrap;
  memo_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  apply_margins();
}

// Walks the text counting a break as two for the program and one for the widget. In "ab\r\ncd" the
// program's position 4, before the c, is the widget's 3. A position inside a break moves past it,
// and one beyond the text gives its end.
int TCustomMemo::to_widget_position(int position) const {
  const QString text = memo_->toPlainText();
  int widget = 0;
  for (int program = 0; widget < text.size() && program < position; ++widget)
    program += text[widget] == QLatin1Char('\n') ? 2 : 1;
  return widget;
}

// The way back: the widget's 3 in the same text becomes 4. The walk starts from the beginning each
// time, so the cost grows with the position.
int TCustomMemo::from_widget_position(int position) const {
  const QString text = memo_->toPlainText();
  int program = 0;
  for (int i = 0; i < position && i < text.size(); ++i) program += text[i] == QLatin1Char('\n') ? 2 : 1;
  return program;
}

int TCustomMemo::SelStart() const { return from_widget_position(memo_->textCursor().selectionStart()); }

void TCustomMemo::SetSelStart(int start) {
  QTextCursor c = memo_->textCursor();
  c.setPosition(to_widget_position(std::max(0, start)));
  memo_->setTextCursor(c);
}

int TCustomMemo::SelLength() const {
  const QTextCursor c = memo_->textCursor();
  // Both ends are converted before subtracting, so each selected break counts as two characters.
  return from_widget_position(c.selectionEnd()) - from_widget_position(c.selectionStart());
}

void TCustomMemo::SetSelLength(int length) {
  QTextCursor c = memo_->textCursor();
  // Read before the cursor moves. The first setPosition then drops the old selection and sets the
  // anchor, and the second one stretches from there, which leaves the caret at the end.
  const int start = SelStart();
  c.setPosition(to_widget_position(start));
  c.setPosition(to_widget_position(start + std::max(0, length)), QTextCursor::KeepAnchor);
  memo_->setTextCursor(c);
}

std::string TCustomMemo::SelText() const {
  QString text = memo_->textCursor().selectedText();
  // A Qt cursor separates the selected paragraphs with U+2029 instead of a newline.
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  return to_cp1250(text);
}

void TCustomMemo::SelectAll() { memo_->selectAll(); }
bool TCustomMemo::Modified() const { return memo_->document()->isModified(); }
void TCustomMemo::SetModified(bool modified) { memo_->document()->setModified(modified); }

// The caret and the flag come last because SetText installs a fresh text, which resets both.
void TCustomMemo::SetTypedText(std::string_view text, int caret) {
  SetText(text);
  SetSelStart(caret);
  SetModified(true);
}

int TCustomMemo::CharFromPos(int x, int y) const {
  // The viewport is shifted by the frame and the margins, so the control's coordinates are
  // converted before the character is looked up.
  const QPoint in_viewport = memo_->viewport()->mapFrom(memo_, QPoint(x, y));
  return from_widget_position(static_cast<const Memo_Widget*>(memo_)->position_at(in_viewport));
}

void TCustomMemo::SetBorderStyle(TBorderStyle style) {
  border_style_ = style == TBorderStyle::bsNone ? TBorderStyle::bsNone : TBorderStyle::bsSingle;
  apply_frame();
}

void TCustomMemo::SetCtl3D(bool ctl3d) {
  ctl3d_ = ctl3d;
  apply_frame();
}

void TCustomMemo::apply_frame() {
  const bool native = border_style_ == TBorderStyle::bsSingle && ctl3d_;
  // The frame style decides frameWidth(), which apply_margins subtracts, so the margins have to be
  // worked out after it.
  memo_->setFrameStyle(native ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
  apply_margins();
}

// Until a rectangle has been set, the client area less the frame on every side is the answer.
TRect TCustomMemo::FormatRect() const {
  if (format_rect_set_) return format_rect_;
  const int frame = FlatFrame() ? 1 : memo_->frameWidth();
  return Rect(frame, frame, ClientWidth() - frame, ClientHeight() - frame);
}

void TCustomMemo::SetFormatRect(const TRect& r) {
  format_rect_ = r;
  format_rect_set_ = true;
  apply_margins();
}

void TCustomMemo::apply_margins() {
  QTextOption option = memo_->document()->defaultTextOption();
  Qt::Alignment a = Qt::AlignLeft;
  if (alignment_ == TAlignment::taRightJustify) a = Qt::AlignRight;
  if (alignment_ == TAlignment::taCenter) a = Qt::AlignHCenter;
  // Set only when it differs, since a new default option makes the document lay out its text
  // again.
  if (option.alignment() != a) {
    option.setAlignment(a);
    memo_->document()->setDefaultTextOption(option);
  }
  auto* widget = static_cast<Memo_Widget*>(memo_);
  if (!format_rect_set_) {
    const int flat = FlatFrame() ? 1 : 0;
    widget->set_margins(flat, flat, flat, flat);
    return;
  }
  // The widget's own frame is inside the margins already.
  const int frame = memo_->frameWidth();
  const int flat = FlatFrame() ? 1 : 0;
  const TRect r = format_rect_;
  // The rectangle's distances from the client edges become margins, less the frame. With a frame
  // of 2 and a client width of 185, left 10 gives 8 and right 175 gives 185 - 175 - 2 = 8. A
  // rectangle reaching past the edge falls back to the flat frame's width.
  widget->set_margins(std::max(flat, r.left - frame), std::max(flat, r.top - frame),
                      std::max(flat, ClientWidth() - r.right - frame), std::max(flat, ClientHeight() - r.bottom - frame));
  // Text never starts in the document's own margin: the rectangle says where it goes.
  memo_->document()->setDocumentMargin(0);
}

// Counts lines as shown, so a wrapped paragraph counts more than once, unlike TMemoStrings::Count,
// which goes by the breaks. A block not laid out yet counts as one, and an empty memo has one
// line.
int TCustomMemo::LineCount() const {
  int lines = 0;
  for (QTextBlock b = memo_->document()->begin(); b.isValid(); b = b.next())
    lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
  return std::max(1, lines);
}

void TCustomMemo::Change() {
  if (OnChange) OnChange(this);
}

void TCustomMemo::KeyPress(char& key) {
  // The base class sees the key first, so Enter is still reported before it is dropped here.
  TWinControl::KeyPress(key);
  // Without WantReturns Enter does not break the line (the form or the program takes it).
  if (key == '\r' && !WantReturns) key = 0;
}

bool TCustomMemo::qt_context_menu(int x, int y) {
  if (DefaultPopup) return false;
  return TWinControl::qt_context_menu(x, y);
}

void TCustomMemo::paint_flat_frame(TCanvas& canvas, TColor color) {
  canvas.Brush.Color = color;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FrameRect(ClientRect());
}

// Sends WM_NCPAINT with a canvas on the finished widget, so WndProc draws the frame on top. The
// canvas is a local whose address travels in the message; a handler must not keep it after the
// call.
void TCustomMemo::paint_frame_now() {
  QPainter painter(memo_);
  TCanvas frame;
  frame.set_painter(&painter, memo_->rect());
  Perform(WM_NCPAINT, intptr_t(&frame));
  frame.set_painter(nullptr);
}

void TCustomMemo::WndProc(TMessage& m) {
  if (m.Msg == WM_NCPAINT && m.WParam && FlatFrame())
    paint_flat_frame(*reinterpret_cast<TCanvas*>(m.WParam), flat_frame_color());
  // The right and bottom margins are measured from the client size, so a fixed rectangle needs new
  // ones after each resize.
  if (m.Msg == WM_SIZE && format_rect_set_) apply_margins();
  // A press passed on by hand (the real mouse is the widget's own): the caret goes there.
  if (m.Msg == WM_LBUTTONDOWN) SetSelStart(CharFromPos(int16_t(LOWORD(m.LParam)), int16_t(HIWORD(m.LParam))));
  TWinControl::WndProc(m);
}

void TCustomMemo::apply_color() {
  // The margins outside the formatting rectangle show the background colour too.
  QPalette pal = memo_->palette();
  pal.setColor(QPalette::Base, to_qcolor(EffectiveColor()));
  pal.setColor(QPalette::Window, to_qcolor(EffectiveColor()));
  memo_->setPalette(pal);
  // Makes Qt fill the widget with the Window colour set above; without it the role would have no
  // effect outside the viewport.
  memo_->setAutoFillBackground(true);
}

// --- TProgressBar --------------------------------------------------------------------
TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner, new Bridge<QProgressBar>(nullptr)) {
  auto* bridge = static_cast<Bridge<QProgressBar>*>(widget_);
  bridge->control = this;
  bar_ = bridge;
  bar_->setTextVisible(false);
  bar_->setRange(0, 100);
  // A new QProgressBar starts below its minimum, as not yet begun; this makes Position read 0 from
  // the start.
  bar_->setValue(0);
  SetTabStop(false);
  SetBounds(0, 0, 150, 16);
}

int TProgressBar::Min() const { return bar_->minimum(); }
int TProgressBar::Max() const { return bar_->maximum(); }
int TProgressBar::Position() const { return bar_->value(); }
// A max below min is raised to min, so the range is never reversed.
void TProgressBar::SetRange(int min, int max) { bar_->setRange(min, std::max(min, max)); }
// Clamped because Qt ignores a value outside the range, which would leave the bar where it was
// instead of at its end.
void TProgressBar::SetPosition(int position) { bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum())); }

}  // namespace vcl
