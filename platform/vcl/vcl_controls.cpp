#include "platform/vcl/vcl_controls.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_menus.h"

namespace vcl {

// --- keys ----------------------------------------------------------------------------
uint16_t vk_from_qt(int k) {
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return uint16_t('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return uint16_t('0' + (k - Qt::Key_0));
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return uint16_t(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    default: return 0;
  }
}

TShiftState shift_from_qt(unsigned m) {
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (m & Qt::AltModifier) s |= ssAlt;
  return s;
}

namespace {

TShiftState mouse_shift(const QMouseEvent& e) {
  TShiftState s = shift_from_qt(e.modifiers());
  if (e.buttons() & Qt::LeftButton) s |= ssLeft;
  if (e.buttons() & Qt::RightButton) s |= ssRight;
  if (e.buttons() & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

TMouseButton mouse_button(const QMouseEvent& e) {
  if (e.button() == Qt::RightButton) return TMouseButton::mbRight;
  if (e.button() == Qt::MiddleButton) return TMouseButton::mbMiddle;
  return TMouseButton::mbLeft;
}

// The character a key event types, in Windows-1250; 0 for none. Enter, Escape,
// Backspace and Tab type their control characters, as WM_CHAR gives them.
char character_of(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Return: case Qt::Key_Enter: return '\r';
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return '\t';
    default: break;
  }
  const QString text = e.text();
  if (text.size() != 1) return 0;
  const std::string bytes = to_cp1250(text);
  return bytes.size() == 1 ? bytes[0] : 0;
}

}  // namespace

Qt::CursorShape cursor_shape(TCursor c) {
  switch (c) {
    case TCursor::crCross: return Qt::CrossCursor;
    case TCursor::crIBeam: return Qt::IBeamCursor;
    case TCursor::crSizeWE: return Qt::SizeHorCursor;
    case TCursor::crSizeNS: return Qt::SizeVerCursor;
    case TCursor::crSizeAll: return Qt::SizeAllCursor;
    case TCursor::crSizeNWSE: return Qt::SizeFDiagCursor;
    case TCursor::crSizeNESW: return Qt::SizeBDiagCursor;
    case TCursor::crHourGlass: return Qt::WaitCursor;
    case TCursor::crHandPoint: return Qt::PointingHandCursor;
    case TCursor::crDrag: return Qt::DragMoveCursor;
    default: return Qt::ArrowCursor;
  }
}

// --- TControl ------------------------------------------------------------------------
TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), widget_(widget) {
  widget_->hide();
  apply_font();
}

TControl::~TControl() {
  destroying_ = true;
  if (parent_) parent_->remove_control(this);
  if (auto* bridge = dynamic_cast<Bridge_Base*>(widget_)) bridge->control = nullptr;
  delete widget_;
  widget_ = nullptr;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) parent_->remove_control(this);
  parent_ = parent;
  if (parent_) {
    widget_->setParent(parent_->widget());
    parent_->insert_control(this);
    widget_->setGeometry(left_, top_, width_, height_);
    if (parent_font_) {
      font_.Assign(*parent_->Font());
      apply_font();
    }
    apply_color();
  } else {
    widget_->hide();
    widget_->setParent(nullptr);
  }
  apply_visibility();
  if (parent_ && align_ != TAlign::alNone) parent_->Realign();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  const bool sized = width != width_ || height != height_;
  if (left == left_ && top == top_ && !sized) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  widget_->setGeometry(left, top, width, height);
  if (parent_ && align_ != TAlign::alNone) parent_->Realign();
  if (sized) qt_resized(width, height);
}

TPoint TControl::ClientToScreen(TPoint p) const {
  const QPoint q = widget_->mapToGlobal(QPoint(p.x, p.y));
  return {q.x(), q.y()};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  const QPoint q = widget_->mapFromGlobal(QPoint(p.x, p.y));
  return {q.x(), q.y()};
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  if (parent_) parent_->Realign();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  apply_visibility();
  if (parent_ && align_ != TAlign::alNone) parent_->Realign();
}

void TControl::apply_visibility() {
  // A control without a parent would become a window of its own.
  if (!parent_ && !dynamic_cast<TCustomForm*>(this)) {
    widget_->hide();
    return;
  }
  if (dynamic_cast<TCustomForm*>(this) && !parent_) return;  // forms show themselves
  widget_->setVisible(visible_);
}

bool TControl::Showing() const {
  if (!visible_) return false;
  if (!parent_) return widget_->isVisible();
  return parent_->Showing();
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  widget_->setEnabled(enabled);
}

void TControl::SetCaption(std::string_view caption) {
  if (caption == caption_) return;
  caption_ = caption;
  caption_changed();
  widget_->update();
}

void TControl::SetHint(std::string_view hint) {
  hint_ = hint;
  widget_->setToolTip(show_hint_ ? to_qstring(hint_) : QString());
}

void TControl::SetShowHint(bool show) {
  show_hint_ = show;
  SetHint(hint_);
}

void TControl::SetColor(TColor color) {
  color_ = color;
  parent_color_ = false;
  apply_color();
  if (auto* w = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < w->ControlCount(); ++i)
      if (w->Controls(i)->ParentColor()) w->Controls(i)->apply_color();
}

void TControl::SetParentColor(bool parent_color) {
  parent_color_ = parent_color;
  apply_color();
}

TColor TControl::EffectiveColor() const {
  if (parent_color_ && parent_) return parent_->EffectiveColor();
  return color_;
}

void TControl::FontChanged() {
  parent_font_ = false;
  apply_font();
  if (auto* w = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < w->ControlCount(); ++i) {
      TControl* child = w->Controls(i);
      if (!child->ParentFont()) continue;
      child->font_.Assign(font_);
      child->apply_font();
    }
}

void TControl::SetParentFont(bool parent_font) {
  parent_font_ = parent_font;
  if (parent_font && parent_) {
    font_.Assign(*parent_->Font());
    apply_font();
  }
}

void TControl::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  widget_->setCursor(QCursor(cursor_shape(cursor)));
}

void TControl::apply_font() {
  widget_->setFont(font_.to_qfont());
  QPalette pal = widget_->palette();
  pal.setColor(QPalette::WindowText, to_qcolor(font_.Color));
  pal.setColor(QPalette::Text, to_qcolor(font_.Color));
  pal.setColor(QPalette::ButtonText, to_qcolor(font_.Color));
  widget_->setPalette(pal);
}

void TControl::apply_color() { widget_->update(); }

void TControl::Invalidate() { widget_->update(); }
void TControl::Repaint() { widget_->repaint(); }
void TControl::Update() { widget_->repaint(); }

void TControl::BringToFront() {
  widget_->raise();
  if (!parent_) return;
  auto& list = parent_->controls_;
  list.erase(std::find(list.begin(), list.end(), this));
  list.push_back(this);
}

void TControl::SendToBack() {
  widget_->lower();
  if (!parent_) return;
  auto& list = parent_->controls_;
  list.erase(std::find(list.begin(), list.end(), this));
  list.insert(list.begin(), this);
  if (align_ != TAlign::alNone) parent_->Realign();
}

intptr_t TControl::Perform(unsigned msg, intptr_t wparam, intptr_t lparam) {
  TMessage m{msg, wparam, lparam, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage&) {}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, b, s, x, y);
}
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, b, s, x, y);
}
void TControl::MouseMove(TShiftState s, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, s, x, y);
}
void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::qt_resized(int width, int height) {
  width_ = width;
  height_ = height;
  Resize();
}

void TControl::qt_mouse_press(QMouseEvent& e) {
  mouse_down_inside_ = e.button() == Qt::LeftButton;
  MouseDown(mouse_button(e), mouse_shift(e) | (e.button() == Qt::LeftButton ? ssLeft : 0),
            int(e.position().x()), int(e.position().y()));
}

void TControl::qt_mouse_release(QMouseEvent& e) {
  const int x = int(e.position().x()), y = int(e.position().y());
  MouseUp(mouse_button(e), mouse_shift(e), x, y);
  const bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
  if (click_on_mouse_up_ && mouse_down_inside_ && e.button() == Qt::LeftButton && inside) Click();
  mouse_down_inside_ = false;
}

void TControl::qt_mouse_double(QMouseEvent& e) {
  MouseDown(mouse_button(e), mouse_shift(e) | ssDouble, int(e.position().x()), int(e.position().y()));
  DblClick();
}

void TControl::qt_mouse_move(QMouseEvent& e) { MouseMove(mouse_shift(e), int(e.position().x()), int(e.position().y())); }

bool TControl::qt_mouse_wheel(QWheelEvent&) { return false; }

bool TControl::qt_context_menu(int x, int y) {
  if (!popup_menu_) return false;
  const TPoint p = ClientToScreen({x, y});
  popup_menu_->PopupComponent = this;
  popup_menu_->Popup(p.x, p.y);
  return true;
}

// --- TWinControl ---------------------------------------------------------------------
TWinControl::TWinControl(TComponent* owner) : TWinControl(owner, new Bridge<QWidget>(nullptr)) {
  static_cast<Bridge<QWidget>*>(widget_)->control = this;
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {
  widget_->setFocusPolicy(Qt::StrongFocus);
}

TWinControl::~TWinControl() {
  destroying_ = true;
  // The child controls go with their parent, last first.
  while (!controls_.empty()) delete controls_.back();
}

void TWinControl::insert_control(TControl* control) { controls_.push_back(control); }

void TWinControl::remove_control(TControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  controls_.erase(it);
  control->parent_ = nullptr;
  if (!destroying_ && control->Align() != TAlign::alNone) Realign();
}

bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const { return widget_->hasFocus(); }

void TWinControl::SetFocus() {
  if (exiting_) {
    // Asked from our own OnExit: the focus comes back once it has moved on.
    refocus_after_exit_ = true;
    return;
  }
  if (TCustomForm* form = GetParentForm(this)) {
    form->ActiveControl = this;
    if (!form->widget()->isVisible()) return;  // given when the form is shown
  }
  widget_->setFocus(Qt::OtherFocusReason);
}

void TWinControl::SetTabStop(bool tab_stop) {
  tab_stop_ = tab_stop;
  widget_->setFocusPolicy(tab_stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWinControl::SetBorderWidth(int width) {
  border_width_ = width;
  Realign();
  widget_->update();
}

void TWinControl::EnableAlign() {
  if (align_lock_ > 0 && --align_lock_ == 0) Realign();
}

TRect TWinControl::AdjustedClientRect() const {
  TRect r = ClientRect();
  r.left += border_width_;
  r.top += border_width_;
  r.right -= border_width_;
  r.bottom -= border_width_;
  return r;
}

void TWinControl::Realign() {
  if (align_lock_ > 0 || aligning_ || destroying_) return;
  aligning_ = true;
  AlignControls(AdjustedClientRect());
  aligning_ = false;
}

void TWinControl::AlignControls(TRect r) {
  auto take = [&](TAlign align) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->Align() == align && c->Visible()) list.push_back(c);
    // Order along the edge by position, creation order breaking ties.
    std::stable_sort(list.begin(), list.end(), [align](TControl* a, TControl* b) {
      switch (align) {
        case TAlign::alTop: return a->Top() < b->Top();
        case TAlign::alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
        case TAlign::alLeft: return a->Left() < b->Left();
        case TAlign::alRight: return a->Left() + a->Width() > b->Left() + b->Width();
        default: return false;
      }
    });
    return list;
  };
  auto place = [](TControl* c, int l, int t, int w, int h) {
    c->left_ = l;
    c->top_ = t;
    const bool sized = w != c->width_ || h != c->height_;
    c->width_ = std::max(0, w);
    c->height_ = std::max(0, h);
    c->widget_->setGeometry(l, t, c->width_, c->height_);
    if (sized) c->qt_resized(c->width_, c->height_);
  };
  for (TControl* c : take(TAlign::alTop)) {
    place(c, r.left, r.top, r.Width(), c->Height());
    r.top += c->Height();
  }
  for (TControl* c : take(TAlign::alBottom)) {
    place(c, r.left, r.bottom - c->Height(), r.Width(), c->Height());
    r.bottom -= c->Height();
  }
  for (TControl* c : take(TAlign::alLeft)) {
    place(c, r.left, r.top, c->Width(), r.Height());
    r.left += c->Width();
  }
  for (TControl* c : take(TAlign::alRight)) {
    place(c, r.right - c->Width(), r.top, c->Width(), r.Height());
    r.right -= c->Width();
  }
  for (TControl* c : take(TAlign::alClient)) place(c, r.left, r.top, r.Width(), r.Height());
}

void TWinControl::qt_resized(int width, int height) {
  TControl::qt_resized(width, height);
  Realign();
}

void TWinControl::DragAcceptFiles(bool accept) { widget_->setAcceptDrops(accept); }

void TWinControl::qt_drop(const std::vector<std::string>& files) {
  if (!files.empty()) DropFiles(files);
}

void TWinControl::DropFiles(const std::vector<std::string>& files) {
  if (OnDropFiles) OnDropFiles(this, files);
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}
void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

Key_Outcome TWinControl::run_key_down(uint16_t key, TShiftState shift, char character) {
  TCustomForm* form = GetParentForm(this);
  TWinControl* preview = form && form != this && form->KeyPreview ? form : nullptr;
  if (preview) preview->KeyDown(key, shift);
  if (key == 0) return {Key_Outcome::consumed};
  KeyDown(key, shift);
  if (key == 0) return {Key_Outcome::consumed};

  const bool dialog_key = (key == VK_TAB && !WantTabs) || (key == VK_RETURN && !WantReturns) ||
                          (key == VK_ESCAPE && !WantEscape);
  if (dialog_key && form && form->DialogKey(key, shift, this)) return {Key_Outcome::consumed};
  if (key == VK_TAB && !WantTabs)
    return {(shift & ssShift) ? Key_Outcome::previous_control : Key_Outcome::next_control};

  if (character == 0) return {Key_Outcome::pass};
  const char typed = character;
  if (preview) preview->KeyPress(character);
  if (character != 0) KeyPress(character);
  if (character == 0) return {Key_Outcome::consumed};
  if (character != typed) return {Key_Outcome::replaced, character};
  return {Key_Outcome::pass};
}

void TWinControl::run_key_up(uint16_t key, TShiftState shift) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview) form->KeyUp(key, shift);
  if (key != 0) KeyUp(key, shift);
}

Key_Outcome TWinControl::qt_key_press(QKeyEvent& e) {
  uint16_t key = vk_from_qt(e.key());
  const char c = character_of(e);
  if (key == 0 && c == 0) return {Key_Outcome::pass};
  return run_key_down(key, shift_from_qt(e.modifiers()), c);
}

bool TWinControl::qt_key_release(QKeyEvent& e) {
  if (e.isAutoRepeat()) return false;
  const uint16_t key = vk_from_qt(e.key());
  if (key == 0) return false;
  run_key_up(key, shift_from_qt(e.modifiers()));
  return false;
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::qt_focus_in() {
  if (TCustomForm* form = GetParentForm(this); form && form != this) form->ActiveControl = this;
  DoEnter();
}

void TWinControl::qt_focus_out() {
  exiting_ = true;
  refocus_after_exit_ = false;
  DoExit();
  exiting_ = false;
  if (!refocus_after_exit_) return;
  refocus_after_exit_ = false;
  QWidget* w = widget_;
  QTimer::singleShot(0, w, [w] { w->setFocus(Qt::OtherFocusReason); });
}

bool TWinControl::DoMouseWheel(TShiftState shift, int delta, TPoint pos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, delta, pos, handled);
  return handled;
}

bool TWinControl::qt_mouse_wheel(QWheelEvent& e) {
  const QPoint g = e.globalPosition().toPoint();
  return DoMouseWheel(shift_from_qt(e.modifiers()), e.angleDelta().y(), {g.x(), g.y()});
}

// --- painted controls ----------------------------------------------------------------
TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
  static_cast<Bridge<QWidget>*>(widget_)->paints_itself = true;
}

void TCustomControl::qt_paint(QPainter& painter) {
  canvas_.set_painter(&painter);
  canvas_.Font.Assign(*Font());
  canvas_.Brush.Color = EffectiveColor();
  canvas_.Brush.Style = TBrushStyle::bsSolid;
  Paint();
  canvas_.set_painter(nullptr);
}

void TCustomControl::PaintTo(TBitmap& bitmap) {
  bitmap.SetSize(Width(), Height());
  QPainter painter(const_cast<QImage*>(&bitmap.image()));
  qt_paint(painter);
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner, new Bridge<QWidget>(nullptr)) {
  auto* bridge = static_cast<Bridge<QWidget>*>(widget_);
  bridge->control = this;
  bridge->paints_itself = true;
  widget_->setFocusPolicy(Qt::NoFocus);
  click_on_mouse_up_ = true;
}

void TGraphicControl::qt_paint(QPainter& painter) {
  canvas_.set_painter(&painter);
  canvas_.Font.Assign(*Font());
  canvas_.Brush.Color = EffectiveColor();
  canvas_.Brush.Style = TBrushStyle::bsSolid;
  Paint();
  canvas_.set_painter(nullptr);
}

TCustomForm* GetParentForm(const TControl* control) {
  if (!control) return nullptr;
  const TControl* top = control;
  while (top->Parent()) top = top->Parent();
  return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(top));
}

}  // namespace vcl
