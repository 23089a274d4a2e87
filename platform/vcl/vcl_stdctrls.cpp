#include "platform/vcl/vcl_stdctrls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_extctrls.h"
#include "platform/vcl/vcl_forms.h"

namespace vcl {

namespace {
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

void TLabel::AdjustBounds() {
  TCanvas measure;
  measure.Font.Assign(*Font());
  TRect r = Bounds(0, 0, word_wrap_ ? Width() : 0x7FFF, 0);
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
  Canvas()->Brush.Style = TBrushStyle::bsClear;
  unsigned flags = text_flags();
  if (layout_ == TTextLayout::tlCenter || layout_ == TTextLayout::tlBottom) {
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

void TPanel::AlignControls(TRect client) {
  TCustomControl::AlignControls(client);
  if (auto_size_) auto_size_to_children();
}

void TPanel::auto_size_to_children() {
  if (auto_sizing_ || ControlCount() == 0) return;
  const TRect inner = AdjustedClientRect();
  int right = 0, bottom = 0;
  bool any = false;
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl* c = Controls(i);
    if (!c->Visible()) continue;
    any = true;
    const TAlign a = c->Align();
    // An aligned child follows the panel along its edge; only its depth counts.
    if (a != TAlign::alTop && a != TAlign::alBottom && a != TAlign::alClient) right = std::max(right, c->Left() + c->Width() - inner.left);
    if (a != TAlign::alLeft && a != TAlign::alRight && a != TAlign::alClient) bottom = std::max(bottom, c->Top() + c->Height() - inner.top);
  }
  if (!any) return;
  int stacked = 0;  // the aligned children along the top and bottom sit one below the other
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl* c = Controls(i);
    if (c->Visible() && (c->Align() == TAlign::alTop || c->Align() == TAlign::alBottom)) stacked += c->Height();
  }
  bottom = std::max(bottom, stacked);
  const int extra_w = Width() - inner.Width(), extra_h = Height() - inner.Height();
  const int w = right > 0 ? right + extra_w : Width(), h = bottom > 0 ? bottom + extra_h : Height();
  if (w == Width() && h == Height()) return;
  auto_sizing_ = true;
  SetBounds(Left(), Top(), w, h);
  // The alignment in progress saw the old size; the aligned children follow the new one.
  TCustomControl::AlignControls(AdjustedClientRect());
  auto_sizing_ = false;
}

void TPanel::Paint() {
  TRect r = ClientRect();
  auto bevel = [&](TBevelCut cut) {
    if (cut == TBevelCut::bvNone) return;
    if (cut == TBevelCut::bvSpace) {
      r = Rect(r.left + bevel_width_, r.top + bevel_width_, r.right - bevel_width_, r.bottom - bevel_width_);
      return;
    }
    const bool lowered = cut == TBevelCut::bvLowered;
    Frame3D(Canvas(), r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, bevel_width_);
  };
  bevel(bevel_outer_);
  const TColor face = EffectiveColor();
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
  Canvas()->Brush.Style = TBrushStyle::bsClear;
  Canvas()->DrawText(Caption(), r, flags);
}

// --- TButton -------------------------------------------------------------------------
TButton::TButton(TComponent* owner) : TWinControl(owner, new Bridge<QPushButton>(nullptr)) {
  auto* bridge = static_cast<Bridge<QPushButton>*>(widget_);
  bridge->control = this;
  button_ = bridge;
  button_->setAutoDefault(false);
  WantArrows = false;  // arrows move between buttons
  QObject::connect(button_, &QPushButton::clicked, button_, [this] { Click(); });
  SetBounds(0, 0, 75, 25);
}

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
  QObject::connect(box_, &QCheckBox::toggled, box_, [this](bool) { Click(); });
  SetBounds(0, 0, 97, 17);
}

bool TCheckBox::Checked() const { return box_->isChecked(); }
void TCheckBox::SetChecked(bool checked) { box_->setChecked(checked); }
void TCheckBox::caption_changed() { box_->setText(to_qstring(Caption())); }

// --- TEdit ---------------------------------------------------------------------------
TEdit::TEdit(TComponent* owner) : TWinControl(owner, new Bridge<QLineEdit>(nullptr)) {
  auto* bridge = static_cast<Bridge<QLineEdit>*>(widget_);
  bridge->control = this;
  edit_ = bridge;
  QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this](const QString&) {
    if (OnChange) OnChange(this);
  });
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
}

std::string TEdit::Text() const { return to_cp1250(edit_->text()); }
void TEdit::SetText(std::string_view text) { edit_->setText(to_qstring(text)); }
int TEdit::MaxLength() const { return edit_->maxLength() == 32767 ? 0 : edit_->maxLength(); }
void TEdit::SetMaxLength(int length) { edit_->setMaxLength(length <= 0 ? 32767 : length); }
bool TEdit::ReadOnly() const { return edit_->isReadOnly(); }
void TEdit::SetReadOnly(bool read_only) { edit_->setReadOnly(read_only); }
void TEdit::SetPasswordChar(char c) { edit_->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal); }
int TEdit::SelStart() const { return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition(); }
void TEdit::SetSelStart(int start) { edit_->setCursorPosition(start); }
int TEdit::SelLength() const { return int(edit_->selectedText().size()); }
void TEdit::SetSelLength(int length) { edit_->setSelection(edit_->cursorPosition(), length); }
void TEdit::SelectAll() { edit_->selectAll(); }

void TEdit::DoEnter() {
  if (AutoSelect) QTimer::singleShot(0, edit_, [e = edit_] { e->selectAll(); });
  TWinControl::DoEnter();
}

void TEdit::apply_color() { set_base_color(edit_, EffectiveColor()); }

// --- TMemo ---------------------------------------------------------------------------
TMemo::TMemo(TComponent* owner) : TWinControl(owner, new Bridge<QPlainTextEdit>(nullptr)) {
  auto* bridge = static_cast<Bridge<QPlainTextEdit>*>(widget_);
  bridge->control = this;
  memo_ = bridge;
  memo_->setTabChangesFocus(true);
  QObject::connect(memo_, &QPlainTextEdit::textChanged, memo_, [this] {
    if (OnChange) OnChange(this);
  });
  WantReturns = true;
  SetColor(clWindow);
  SetBounds(0, 0, 185, 89);
}

std::string TMemo::Text() const {
  QString text = memo_->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return to_cp1250(text);
}

void TMemo::SetText(std::string_view text) {
  QString q = to_qstring(text);
  q.remove(QLatin1Char('\r'));
  memo_->setPlainText(q);
}

std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> lines;
  for (QTextBlock b = memo_->document()->begin(); b.isValid(); b = b.next()) lines.push_back(to_cp1250(b.text()));
  if (lines.size() == 1 && lines[0].empty()) lines.clear();
  return lines;
}

void TMemo::AddLine(std::string_view line) { memo_->appendPlainText(to_qstring(line)); }
bool TMemo::ReadOnly() const { return memo_->isReadOnly(); }
void TMemo::SetReadOnly(bool read_only) { memo_->setReadOnly(read_only); }

void TMemo::SetScrollBars(TScrollStyle style) {
  const bool v = style == TScrollStyle::ssVertical || style == TScrollStyle::ssBoth;
  const bool h = style == TScrollStyle::ssHorizontal || style == TScrollStyle::ssBoth;
  memo_->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  memo_->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool wrap) {
  memo_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::apply_color() { set_base_color(memo_, EffectiveColor()); }

// --- TImage --------------------------------------------------------------------------
TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  SetParentColor(true);
  SetBounds(0, 0, 105, 105);
}

void TImage::PictureChanged() {
  if (AutoSize && !picture_.Empty()) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
  Invalidate();
}

void TImage::Paint() {
  if (picture_.Empty()) return;
  if (Stretch) return Canvas()->StretchDraw(ClientRect(), picture_);
  int x = 0, y = 0;
  if (Center) {
    x = (Width() - picture_.Width()) / 2;
    y = (Height() - picture_.Height()) / 2;
  }
  Canvas()->Draw(x, y, picture_);
}

// --- TProgressBar --------------------------------------------------------------------
TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner, new Bridge<QProgressBar>(nullptr)) {
  auto* bridge = static_cast<Bridge<QProgressBar>*>(widget_);
  bridge->control = this;
  bar_ = bridge;
  bar_->setTextVisible(false);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  SetTabStop(false);
  SetBounds(0, 0, 150, 16);
}

int TProgressBar::Min() const { return bar_->minimum(); }
int TProgressBar::Max() const { return bar_->maximum(); }
int TProgressBar::Position() const { return bar_->value(); }
void TProgressBar::SetRange(int min, int max) { bar_->setRange(min, std::max(min, max)); }
void TProgressBar::SetPosition(int position) { bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum())); }

}  // namespace vcl
