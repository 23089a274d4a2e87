/*
 * Turns Qt widgets and their events into controls with parents, bounds, fonts, messages and
 * handlers. Each control owns one widget, and the qt_ methods are where its events come in: mouse
 * presses and moves call the virtual methods directly, while sizes, keys, focus and the wheel pass
 * through WndProc first, so a subclass can step in. A key press goes to the dialog handling of the
 * form, then as WM_KEYDOWN and WM_CHAR through previewing forms to the control, and the outcome
 * tells what the widget may still do with it. Bounds are kept in the control and copied to the
 * widget; a new size leads to Realign, which lays out the children.
 */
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
namespace {

// Punctuation keys of the main block: the shifted and plain characters of one key give
// its one virtual key, as on the US layout that names them.
uint16_t oem_key(int k) {
  // ';' and ':' both give VK_OEM_1, for example. Zero means no match and lets vk_from_qt go on to
  // the next table.
  switch (k) {
    case Qt::Key_Comma: case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Period: case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Minus: case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Equal: case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Semicolon: case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Slash: case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash: case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return VK_OEM_7;
    // Shifted digits.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
  }
}

// Keypad 5 gives VK_NUMPAD0 + 5. On zero vk_from_qt goes on with the main tables, which is how the
// keypad's Enter becomes VK_RETURN.
uint16_t numpad_key(int k) {
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return uint16_t(VK_NUMPAD0 + (k - Qt::Key_0));
  switch (k) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;  // the Polish keypad types ','
    default: return 0;  // Enter and the navigation keys are the main block's
  }
}

// Polish letters come with AltGr on the letter key of the Polish (programmers) layout.
uint16_t polish_letter_key(int k) {
  // Folding to upper case lets one entry serve both letters: 0x105 becomes 0x104 and gives 'A'.
  switch (QChar::toUpper(char32_t(k))) {
    case 0x104: return 'A';  // Ą
    case 0x106: return 'C';  // Ć
    case 0x118: return 'E';  // Ę
    case 0x141: return 'L';  // Ł
    case 0x143: return 'N';  // Ń
    case 0xD3: return 'O';   // Ó
    case 0x15A: return 'S';  // Ś
    case 0x179: return 'X';  // Ź
    case 0x17B: return 'Z';  // Ż
    default: return 0;
  }
}

}  // namespace

// The keypad has to be asked first, since its digits carry the same Qt codes as the main row and
// would come out as '0' .. '9'. The result is zero for a key that no table knows.
uint16_t vk_from_qt(int k, unsigned modifiers) {
  if (modifiers & Qt::KeypadModifier)
    if (const uint16_t vk = numpad_key(k)) return vk;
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
    default: break;
  }
  if (const uint16_t vk = oem_key(k)) return vk;
  return polish_letter_key(k);
}

// Covers only the keyboard; mouse_shift adds the mouse buttons.
TShiftState shift_from_qt(unsigned m) {
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (m & Qt::AltModifier) s |= ssAlt;
  return s;
}

namespace {

// buttons() is the state after the event, so on a release the released button is no longer among
// them.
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
// unrepresentable is set for a character without a Windows-1250 byte.
char character_of(const QKeyEvent& e, bool& unrepresentable) {
  unrepresentable = false;
  switch (e.key()) {
    case Qt::Key_Return: case Qt::Key_Enter: return '\r';
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return '\t';
    default: break;
  }
  const QString text = e.text();
  if (text.isEmpty()) return 0;
  // Converting back and comparing finds characters for which the code page has only a substitute.
  // Text of more than one character fails the size test and counts as unrepresentable too.
  const std::string bytes = to_cp1250(text);
  if (bytes.size() != 1 || to_qstring(bytes) != text) {
    unrepresentable = true;
    return 0;
  }
  return bytes[0];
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

// --- TSizeConstraints ----------------------------------------------------------------
void TSizeConstraints::apply(int& width, int& height) const {
  // The minimum is applied last and wins a conflict: with maximum 50 and minimum 80 the width
  // becomes 80. A maximum of zero sets no limit.
  if (max_width_ > 0) width = std::min(width, max_width_);
  if (max_height_ > 0) height = std::min(height, max_height_);
  width = std::max(width, min_width_);
  height = std::max(height, min_height_);
}

// --- TControl ------------------------------------------------------------------------
TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), widget_(widget) {
  // Stays hidden until apply_visibility finds a parent or the form shows itself.
  widget_->hide();
  // The mouse moving over a control is reported with no button held too (hints that
  // follow the mouse, hover looks).
  widget_->setMouseTracking(true);
  // SetBounds applies the constraints, so calling it with the present bounds brings the control
  // within the new limits.
  constraints_.OnChange = [this](TObject*) { SetBounds(left_, top_, width_, height_); };
  font_.OnChange = [this](TObject*) {
    // A font changed by hand ends the following of the parent; a change copied from the parent
    // must not, and the flag tells them apart.
    if (!following_parent_font_) parent_font_ = false;
    Perform(CM_FONTCHANGED);
  };
  apply_font();
}

// The parent's lists let go first, then the bridge loses its pointer, so events Qt sends while the
// widget is being deleted find no half-destroyed control.
TControl::~TControl() {
  destroying_ = true;
  if (parent_) parent_->remove_control(this);
  if (auto* bridge = dynamic_cast<Bridge_Base*>(widget_)) bridge->control = nullptr;
  delete widget_;
  widget_ = nullptr;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) {
    // Told while the old parent chain is still in place, because the window is found by walking
    // it.
    if (TCustomForm* window = GetParentForm(this, true); window && window != this) window->forget_control(this);
    parent_->remove_control(this);
  }
  parent_ = parent;
  if (parent_) {
    widget_->setParent(parent_->widget());
    parent_->insert_control(this);
    // Qt moves a widget to 0, 0 and hides it when its parent changes, so the bounds are set again
    // here and the visibility further down.
    widget_->setGeometry(left_, top_, width_, height_);
    if (parent_font_) follow_parent_font();
    apply_color();
  } else {
    widget_->hide();
    widget_->setParent(nullptr);
  }
  apply_visibility();
  if (parent_ && align_ != TAlign::alNone) parent_->Realign();
}

// Constraints come first, then negative sizes become zero. Bounds equal to the present ones end
// here, without any message.
void TControl::SetBounds(int left, int top, int width, int height) {
  constraints_.apply(width, height);
  width = std::max(0, width);
  height = std::max(0, height);
  // Compared before the fields are overwritten; a mere move sends no WM_SIZE.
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

// Going to alNone keeps the present bounds, while the siblings take over the space.
void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  if (parent_) parent_->Realign();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  apply_visibility();
  // A hidden control takes no part in the alignment, so its siblings move into its place, or make
  // room again.
  if (parent_ && align_ != TAlign::alNone) parent_->Realign();
}

void TControl::apply_visibility() {
  // A control without a parent would become a window of its own.
  if (!parent_ && !dynamic_cast<TCustomForm*>(this)) {
    widget_->hide();
    return;
  }
  // A form inside a parent is treated like any other control and goes on to the last line.
  if (dynamic_cast<TCustomForm*>(this) && !parent_) return;  // forms show themselves
  widget_->setVisible(visible_);
}

// The control and its parents must all be set visible, and the topmost one must really be on the
// screen.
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
  // "short|long": a control's own hint shows the short part (the application's hint
  // pipeline answers first where it runs; this is what Qt would show without it).
  const std::string_view shown = std::string_view(hint_).substr(0, hint_.find('|'));
  widget_->setToolTip(show_hint_ ? to_qstring(shown) : QString());
}

// Setting the same hint again puts the tooltip on the widget or takes it off.
void TControl::SetShowHint(bool show) {
  show_hint_ = show;
  SetHint(hint_);
}

// Children with ParentColor hold no copy of the colour, so repainting them is enough.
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

// Climbs to the first control with a colour of its own, or to the topmost one.
TColor TControl::EffectiveColor() const {
  if (parent_color_ && parent_) return parent_->EffectiveColor();
  return color_;
}

void TControl::FontChanged() {
  parent_font_ = false;
  Perform(CM_FONTCHANGED);
}

// The flag is up only during Assign; without it the font's OnChange would clear parent_font_ and
// the next change of the parent's font would not arrive.
void TControl::follow_parent_font() {
  if (!parent_) return;
  following_parent_font_ = true;
  font_.Assign(*parent_->Font());
  following_parent_font_ = false;
}

void TControl::SetParentFont(bool parent_font) {
  parent_font_ = parent_font;
  if (parent_font) follow_parent_font();
}

void TControl::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  widget_->setCursor(QCursor(cursor_shape(cursor)));
}

// Three text roles are set because Qt's widgets draw plain text, edited text and button text from
// different ones.
void TControl::apply_font() {
  widget_->setFont(font_.to_qfont());
  QPalette pal = widget_->palette();
  pal.setColor(QPalette::WindowText, to_qcolor(font_.Color));
  pal.setColor(QPalette::Text, to_qcolor(font_.Color));
  pal.setColor(QPalette::ButtonText, to_qcolor(font_.Color));
  widget_->setPalette(pal);
}

// Nothing is stored in the widget: the colour is looked up while painting.
void TControl::apply_color() { widget_->update(); }

void TControl::Invalidate() { Perform(CM_INVALIDATE); }
void TControl::InvalidateRect(const TRect& r) {
  client_widget()->update(QRect(r.left, r.top, r.Width(), r.Height()));
}
// Paints at once, unlike Invalidate, which leaves it to the event loop. A control whose client
// area is a separate widget needs both painted.
void TControl::Repaint() {
  widget_->repaint();
  if (QWidget* client = client_widget(); client != widget_) client->repaint();
}
void TControl::Update() { Repaint(); }

// controls_ runs from back to front, so the last entry is the topmost; the list must change
// together with the widget's stacking. find succeeds because insert_control enters every child.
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
  // The list order decides between aligned siblings at the same edge, so the layout can change.
  if (align_ != TAlign::alNone) parent_->Realign();
}

// Runs the message to its end before returning; the result stays zero unless a handler sets it.
intptr_t TControl::Perform(unsigned msg, intptr_t wparam, intptr_t lparam) {
  TMessage m{msg, wparam, lparam, 0};
  WndProc(m);
  return m.Result;
}

// The end of the line for messages: one that is not listed does nothing and leaves Result as it
// is.
void TControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_SIZE: Resize(); return;
    case CM_INVALIDATE:
      widget_->update();
      if (QWidget* client = client_widget(); client != widget_) client->update();
      return;
    case CM_FONTCHANGED: apply_font(); return;
    case CM_MOUSEENTER:
      mouse_entered_ = true;
      MouseEnter();
      return;
    case CM_MOUSELEAVE:
      // Qt's leave and the one a message hook synthesises may both come: the first counts.
      if (!mouse_entered_) return;
      mouse_entered_ = false;
      MouseLeave();
      return;
    case WM_NCPAINT:
      if (m.WParam == 0) widget_->update();  // asked by hand: the next paint draws the frame
      return;
    default: return;
  }
}

// This and the event methods below only run the assigned handler, so an override that leaves out
// the inherited call also silences the handler.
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
void TControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}
void TControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}
void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// In a window control WM_SIZE first lays out the children and then runs Resize. The width travels
// in the low word, the height in the high word.
void TControl::qt_resized(int width, int height) {
  width_ = width;
  height_ = height;
  Perform(WM_SIZE, 0, MAKELPARAM(width, height));
}

// A position the control already knows is ignored, so moves made by SetBounds do not come back as
// WM_MOVE.
void TControl::qt_window_moved(int left, int top) {
  if (left == left_ && top == top_) return;
  left_ = left;
  top_ = top;
  Perform(WM_MOVE, 0, MAKELPARAM(left, top));
}

void TControl::qt_mouse_press(QMouseEvent& e) {
  // Remembered for the click on release; pressing another button in between cancels it.
  mouse_down_inside_ = e.button() == Qt::LeftButton;
  MouseDown(mouse_button(e), mouse_shift(e) | (e.button() == Qt::LeftButton ? TShiftState(ssLeft) : 0u),
            int(e.position().x()), int(e.position().y()));
}

// MouseUp runs before Click. The click needs the press and the release of the left button inside
// the control: at a width of 20, x = 19 still counts and x = 20 does not.
void TControl::qt_mouse_release(QMouseEvent& e) {
  const int x = int(e.position().x()), y = int(e.position().y());
  MouseUp(mouse_button(e), mouse_shift(e), x, y);
  const bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
  if (click_on_mouse_up_ && mouse_down_inside_ && e.button() == Qt::LeftButton && inside) Click();
  mouse_down_inside_ = false;
}

void TControl::qt_mouse_double(QMouseEvent& e) {
  mouse_down_inside_ = false;  // the release that follows is no click
  if (e.button() == Qt::LeftButton) DblClick();
  // The second press is reported after DblClick, marked with ssDouble.
  MouseDown(mouse_button(e), mouse_shift(e) | ssDouble, int(e.position().x()), int(e.position().y()));
}

void TControl::qt_mouse_move(QMouseEvent& e) { MouseMove(mouse_shift(e), int(e.position().x()), int(e.position().y())); }

bool TControl::qt_mouse_wheel(QWheelEvent&) { return false; }

// False tells the caller that there is no menu here. PopupComponent is set before the menu opens,
// so its handlers can tell which control it was opened for.
bool TControl::qt_context_menu(int x, int y) {
  if (!popup_menu_) return false;
  const TPoint p = ClientToScreen({x, y});
  popup_menu_->PopupComponent = this;
  popup_menu_->Popup(p.x, p.y);
  return true;
}

// --- TWinControl ---------------------------------------------------------------------
TWinControl::TWinControl(TComponent* owner) : TWinControl(owner, new Bridge<QWidget>(nullptr)) {
  // The cast relies on the bridge created one line up; a widget passed in by a subclass goes
  // through the other constructor.
  static_cast<Bridge<QWidget>*>(widget_)->control = this;
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {
  widget_->setFocusPolicy(Qt::StrongFocus);
}

// The window forgets the control while the parent chain still leads to it. destroying_ keeps the
// departing children from starting a Realign each.
TWinControl::~TWinControl() {
  destroying_ = true;
  if (TCustomForm* window = GetParentForm(this, true); window && window != this) window->forget_control(this);
  // The child controls go with their parent, last first.
  while (!controls_.empty()) delete controls_.back();
}

// Only window controls enter the tab list; graphic controls take no focus. The tab order starts as
// the order of insertion.
void TWinControl::insert_control(TControl* control) {
  controls_.push_back(control);
  if (auto* w = dynamic_cast<TWinControl*>(control)) tab_list_.push_back(w);
}

// Does not delete the control. The remaining aligned children close the gap, unless this parent is
// itself being destroyed.
void TWinControl::remove_control(TControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  controls_.erase(it);
  if (auto t = std::find(tab_list_.begin(), tab_list_.end(), control); t != tab_list_.end()) tab_list_.erase(t);
  control->parent_ = nullptr;
  if (!destroying_ && control->Align() != TAlign::alNone) Realign();
}

// One hidden or disabled parent is enough to rule the focus out.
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
  // In a docked form both the nearest form and the outermost one record the control as active; for
  // a control in an ordinary window they are the same form.
  for (TCustomForm* form : {GetParentForm(this), GetParentForm(this, true)})
    if (form && form != this) form->active_control_ = this;
  if (!widget_->window()->isVisible()) return;  // given when the window is shown
  widget_->setFocus(Qt::OtherFocusReason);
}

// Without a tab stop a click still focuses the control.
void TWinControl::SetTabStop(bool tab_stop) {
  tab_stop_ = tab_stop;
  widget_->setFocusPolicy(tab_stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWinControl::SetBorderWidth(int width) {
  border_width_ = width;
  Realign();
  widget_->update();
}

// Realign does nothing while the lock is held, so the last unlock makes up for everything held
// back, with a single pass. A surplus call is ignored.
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

// Stretched sizes are left out, because they come from the parent and would keep it from
// shrinking. The stacked heights matter when the parent is too short: a top panel of 30 and a
// bottom panel of 20 overlapping in a height of 30 reach down only to 30, yet need 50. The result
// is measured from the inner corner, without the border.
TPoint children_extent(const TWinControl& parent) {
  const TRect inner = parent.AdjustedClientRect();
  int right = 0, bottom = 0, stacked = 0;
  for (int i = 0; i < parent.ControlCount(); ++i) {
    const TControl* c = parent.Controls(i);
    if (!c->Visible()) continue;
    const TAlign a = c->Align();
    if (a != TAlign::alTop && a != TAlign::alBottom && a != TAlign::alClient)
      right = std::max(right, c->Left() + c->Width() - inner.left);
    if (a != TAlign::alLeft && a != TAlign::alRight && a != TAlign::alClient)
      bottom = std::max(bottom, c->Top() + c->Height() - inner.top);
    if (a == TAlign::alTop || a == TAlign::alBottom) stacked += c->Height();
  }
  return {right, std::max(bottom, stacked)};
}

// aligning_ stops the recursion that starts when a child changes its bounds in answer to being
// resized.
void TWinControl::Realign() {
  if (align_lock_ > 0 || aligning_ || destroying_) return;
  aligning_ = true;
  AlignControls(AdjustedClientRect());
  aligning_ = false;
}

// Hands out r from the edges inwards: top, bottom, left, right, and the rest to the client. In 200
// x 100, a top control 20 high leaves 200 x 80, a left one 50 wide leaves 150 x 80 for the client.
// Top and bottom thus span the full width, and left and right only what lies between them.
void TWinControl::AlignControls(TRect r) {
  auto take = [&](TAlign align) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->Align() == align && c->Visible()) list.push_back(c);
    // Order along the edge by position, creation order breaking ties.
    std::stable_sort(list.begin(), list.end(), [align](TControl* a, TControl* b) {
      // The control nearest the edge goes first. For the bottom and the right that is the one
      // reaching furthest, hence the reversed comparison of the far edges.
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
  // Places c; its constraints may change the size it was offered.
  auto place = [](TControl* c, int l, int t, int w, int h) {
    // Writes the fields directly, since SetBounds would ask this parent to realign again. The size
    // is compared before the fields change, so a child that only moved gets no WM_SIZE.
    c->constraints_.apply(w, h);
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
    // Height() is read after placing, because the constraints may have changed it.
    r.top += c->Height();
  }
  for (TControl* c : take(TAlign::alBottom)) {
    int h = c->Height(), w = r.Width();
    // The height has to be final before placing, as the top is counted back from the bottom edge:
    // with r.bottom at 100 and a height raised to 30, the top must be 70. The right-hand controls
    // need the same for their width.
    c->constraints_.apply(w, h);
    place(c, r.left, r.bottom - h, r.Width(), h);
    r.bottom -= c->Height();
  }
  for (TControl* c : take(TAlign::alLeft)) {
    place(c, r.left, r.top, c->Width(), r.Height());
    r.left += c->Width();
  }
  for (TControl* c : take(TAlign::alRight)) {
    int w = c->Width(), h = r.Height();
    c->constraints_.apply(w, h);
    place(c, r.right - w, r.top, w, r.Height());
    r.right -= c->Width();
  }
  // r does not shrink here, so several client controls get the same rectangle and lie over one
  // another.
  for (TControl* c : take(TAlign::alClient)) place(c, r.left, r.top, r.Width(), r.Height());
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

namespace {

// The forms that preview a control's keys: the nearest one, then the window's form
// when the nearest is docked into it.
std::vector<TWinControl*> previewing_forms(const TWinControl* control) {
  // The control itself is left out, so a form does not see its own keys twice, and a form that is
  // both nearest and outermost is listed once.
  std::vector<TWinControl*> forms;
  TCustomForm* nearest = GetParentForm(control);
  if (nearest && nearest != control && nearest->KeyPreview) forms.push_back(nearest);
  TCustomForm* top = GetParentForm(control, true);
  if (top && top != nearest && top != control && top->KeyPreview) forms.push_back(top);
  return forms;
}

}  // namespace

// The key is passed by reference: a handler that sets it to zero ends the chain, and one that
// changes it hands the new key to the next. True means the key was used up.
bool TWinControl::DoKeyDown(uint16_t& key, TShiftState shift) {
  for (TWinControl* form : previewing_forms(this)) {
    form->KeyDown(key, shift);
    if (key == 0) return true;
  }
  KeyDown(key, shift);
  return key == 0;
}

bool TWinControl::DoKeyPress(char& key) {
  for (TWinControl* form : previewing_forms(this)) {
    form->KeyPress(key);
    if (key == 0) return true;
  }
  KeyPress(key);
  return key == 0;
}

bool TWinControl::DoKeyUp(uint16_t& key, TShiftState shift) {
  for (TWinControl* form : previewing_forms(this)) {
    form->KeyUp(key, shift);
    if (key == 0) return true;
  }
  KeyUp(key, shift);
  return key == 0;
}

// True means the control keeps the key. With WantReturns set, VK_RETURN brings DLGC_WANTALLKEYS
// back and stays here; without it and WantAllKeys the form is asked first.
bool TWinControl::wants_dialog_key(uint16_t key) {
  unsigned wanted = 0;
  switch (key) {
    case VK_TAB: wanted = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: wanted = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_ESCAPE: wanted = DLGC_WANTALLKEYS; break;
    default: return true;  // not a dialog key
  }
  return (unsigned(Perform(WM_GETDLGCODE, key)) & wanted) != 0;
}

// The form's dialog handling comes first and can end it all. Then WM_KEYDOWN runs, and WM_CHAR
// follows even when KeyDown zeroed the key.
Key_Outcome TWinControl::run_key_down(uint16_t key, TShiftState shift, char character) {
  if (key != 0 && !wants_dialog_key(key))
    if (TCustomForm* form = GetParentForm(this, true); form && form->DialogKey(key, shift, this))
      return {Key_Outcome::consumed};

  bool key_zeroed = false;
  if (key != 0) {
    TMessage down{WM_KEYDOWN, key, intptr_t(shift), 0};
    WndProc(down);
    key_zeroed = down.WParam == 0;
  }
  if (character == 0) return {key_zeroed ? Key_Outcome::consumed : Key_Outcome::pass};

  // Through uint8_t, so a byte above 127 is not sign-extended: 0xB9 stays 185.
  TMessage typed{WM_CHAR, intptr_t(uint8_t(character)), 0, 0};
  // Tells the WM_CHAR branch that the widget will type this character itself; otherwise it would
  // appear twice.
  key_from_widget_ = true;
  WndProc(typed);
  key_from_widget_ = false;
  const char after = char(uint8_t(typed.WParam));
  if (after == 0) return {Key_Outcome::consumed};
  // After a zeroed KeyDown the widget only types; the key's own action is gone.
  if (key_zeroed || after != character) return {Key_Outcome::replaced, after};
  return {Key_Outcome::pass};
}

void TWinControl::run_key_up(uint16_t key, TShiftState shift) {
  if (key == 0) return;
  TMessage up{WM_KEYUP, key, intptr_t(shift), 0};
  WndProc(up);
}

// The event that type_character sends passes straight on, as its handlers have already run.
Key_Outcome TWinControl::qt_key_press(QKeyEvent& e) {
  if (typing_character_) return {Key_Outcome::pass};
  const uint16_t key = vk_from_qt(e.key(), e.modifiers());
  bool unrepresentable = false;
  const char c = character_of(e, unrepresentable);
  if (key == 0 && c == 0) return {unrepresentable ? Key_Outcome::consumed : Key_Outcome::pass};
  const Key_Outcome out = run_key_down(key, shift_from_qt(e.modifiers()), c);
  // A character without a Windows-1250 byte must not reach the widget, even when no handler
  // objected.
  if (unrepresentable && out.kind == Key_Outcome::pass) return {Key_Outcome::consumed};
  return out;
}

// The releases Qt reports while a key repeats are skipped, so KeyUp comes once. The result is
// false in every case: the widget sees the release as well.
bool TWinControl::qt_key_release(QKeyEvent& e) {
  if (e.isAutoRepeat() || typing_character_) return false;
  const uint16_t key = vk_from_qt(e.key(), e.modifiers());
  if (key == 0) return false;
  run_key_up(key, shift_from_qt(e.modifiers()));
  return false;
}

void TWinControl::type_character(char c) {
  QKeyEvent event = key_event_for_character(c, Qt::NoModifier);
  // sendEvent returns only after the event is handled, so the flag covers just this one event.
  typing_character_ = true;
  QApplication::sendEvent(widget_, &event);
  typing_character_ = false;
}

void TWinControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_KEYDOWN: case WM_KEYUP: {
      uint16_t key = uint16_t(m.WParam);
      if (key != 0) {
        if (m.Msg == WM_KEYDOWN) DoKeyDown(key, TShiftState(m.LParam));
        else DoKeyUp(key, TShiftState(m.LParam));
      }
      // Written back for run_key_down, which reads a zero here as a key used up.
      m.WParam = key;
      return;
    }
    case WM_CHAR: {
      char c = char(uint8_t(m.WParam));
      const bool from_widget = key_from_widget_;
      // Cleared before the handlers run, so a WM_CHAR that one of them sends counts as sent by
      // hand and gets typed.
      key_from_widget_ = false;
      if (c != 0) DoKeyPress(c);
      m.WParam = uint8_t(c);
      // Posted or sent by hand: the character reaches the widget as if typed.
      if (!from_widget && c != 0) type_character(c);
      return;
    }
    // Tells which keys the control wants for itself. Return and Escape depend on the key in
    // WParam, so asking without one does not report WantReturns or WantEscape.
    case WM_GETDLGCODE: {
      unsigned code = DLGC_WANTCHARS;
      if (WantTabs || WantAllKeys) code |= DLGC_WANTTAB;
      if (WantArrows || WantAllKeys) code |= DLGC_WANTARROWS;
      if (WantAllKeys || (m.WParam == VK_RETURN && WantReturns) || (m.WParam == VK_ESCAPE && WantEscape))
        code |= DLGC_WANTALLKEYS;
      m.Result = code;
      return;
    }
    case WM_SIZE:
      // The children are in place before Resize runs, so an OnResize handler sees the new layout.
      Realign();
      TControl::WndProc(m);
      return;
    case CM_FONTCHANGED:
      // The control's own font is applied first; each following child then gets the same message
      // through its font's OnChange, and so on down the tree.
      TControl::WndProc(m);
      for (TControl* child : controls_)
        if (child->ParentFont()) child->follow_parent_font();
      return;
    case WM_SETFOCUS:
      if (TCustomForm* window = GetParentForm(this, true); window && window != this) window->focus_arrived(this);
      return;
    case WM_KILLFOCUS: return;  // the exit runs once the focus has arrived at another control
    // Passed on as CM_MOUSEWHEEL with the same parameters, which gives a subclass two places to
    // step in.
    case WM_MOUSEWHEEL: m.Result = Perform(CM_MOUSEWHEEL, m.WParam, m.LParam); return;
    case CM_MOUSEWHEEL: {
      const unsigned keys = LOWORD(m.WParam);
      TShiftState shift = 0;
      if (keys & MK_SHIFT) shift |= ssShift;
      if (keys & MK_CONTROL) shift |= ssCtrl;
      if (keys & MK_LBUTTON) shift |= ssLeft;
      if (keys & MK_RBUTTON) shift |= ssRight;
      if (keys & MK_MBUTTON) shift |= ssMiddle;
      // The casts restore the sign lost in packing: x = -10 on a screen to the left arrives as
      // 65526 and becomes -10 again. The same holds for the wheel turned backwards.
      const TPoint pos{int16_t(LOWORD(m.LParam)), int16_t(HIWORD(m.LParam))};
      m.Result = DoMouseWheel(shift, int16_t(HIWORD(m.WParam)), pos) ? 1 : 0;
      return;
    }
    default: TControl::WndProc(m);
  }
}

// The place among the parent's window controls, or -1 without a parent.
int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& list = Parent()->tab_list_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
  if (!Parent()) return;
  auto& list = Parent()->tab_list_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Counted after the removal: in A, B, C, giving A the order 2 makes B, C, A, and 5 is cut to 2
  // with the same result.
  order = std::clamp(order, 0, int(list.size()));
  list.insert(list.begin() + order, this);
}

// Each control comes before the controls inside it, so Tab goes through a container before moving
// to its next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* child : tab_list_) {
    list.push_back(child);
    child->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool go_forward, bool check_tab_stop) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int n = int(list.size());
  int start = int(std::find(list.begin(), list.end(), current) - list.begin());
  // When current is not in the list the start is set so that the first step lands on the first
  // entry going forward, or on the last going back.
  if (start == n) start = go_forward ? n - 1 : 0;
  int i = start;
  do {
    i = go_forward ? (i + 1) % n : (i + n - 1) % n;
    TWinControl* c = list[size_t(i)];
    // In this loop continue jumps to the test at its end, so skipped entries count too and one
    // full round ends the search. The start is examined last and may itself be the result.
    if (dynamic_cast<TCustomForm*>(c)) continue;
    if (check_tab_stop && !c->TabStop()) continue;
    if (!check_tab_stop && c->Parent() != this) continue;  // arrows stay among the siblings
    if (c->widget()->focusPolicy() == Qt::NoFocus) continue;
    // CanFocus knows only the controls' own flags; the widget must really be on the screen as
    // well.
    if (c->CanFocus() && c->widget()->isVisible()) return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool go_forward, bool check_tab_stop) {
  TWinControl* next = FindNextControl(current, go_forward, check_tab_stop);
  // Finding just current again means there is nowhere else to go.
  if (!next || next == current) return;
  next->widget()->setFocus(go_forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::qt_focus_in() { Perform(WM_SETFOCUS); }
void TWinControl::qt_focus_out() { Perform(WM_KILLFOCUS); }

// False when no handler is assigned or the handler leaves handled alone.
bool TWinControl::DoMouseWheel(TShiftState shift, int delta, TPoint pos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, delta, pos, handled);
  return handled;
}

bool TWinControl::qt_mouse_wheel(QWheelEvent& e) {
  const QPoint g = e.globalPosition().toPoint();
  unsigned keys = 0;
  if (e.modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (e.modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
  if (e.buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
  if (e.buttons() & Qt::RightButton) keys |= MK_RBUTTON;
  if (e.buttons() & Qt::MiddleButton) keys |= MK_MBUTTON;
  // Packed as Windows sends it: Qt's angle of 120 for one notch is also the Windows wheel unit.
  // The position is in screen pixels.
  return Perform(WM_MOUSEWHEEL, MAKEWPARAM(int(keys), e.angleDelta().y()), MAKELPARAM(g.x(), g.y())) != 0;
}

// --- painted controls ----------------------------------------------------------------
TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
  // Only for the bridge created by the inherited constructor; the constructor below takes a widget
  // of another kind and leaves this alone.
  static_cast<Bridge<QWidget>*>(widget_)->paints_itself = true;
  WantArrows = false;  // as a window of its own class: the form moves on with arrows
}

TCustomControl::TCustomControl(TComponent* owner, QWidget* widget) : TWinControl(owner, widget) { WantArrows = false; }

namespace {

// A paint pass of a painted control: Paint on its canvas, then the frame.
template <class Control>
void paint_pass(Control& control, TCanvas& canvas, QPainter& painter, const QRect& area, void (Control::*paint)()) {
  // Font and brush are set anew for each pass, so nothing left over from the last Paint shows in
  // the next.
  canvas.set_painter(&painter, area);
  canvas.Font.Assign(*control.Font());
  canvas.Brush.Color = control.EffectiveColor();
  canvas.Brush.Style = TBrushStyle::bsSolid;
  (control.*paint)();
  // The frame may lie outside what Paint was clipped to, so the clipping is lifted and the painter
  // handed over again.
  painter.setClipping(false);
  canvas.set_painter(&painter, area);
  // The canvas travels in WParam; zero there marks a request made by hand, which TControl only
  // turns into a repaint.
  control.Perform(WM_NCPAINT, intptr_t(&canvas));
  // The painter lives no longer than this pass, so the canvas must not keep it.
  canvas.set_painter(nullptr);
}

}  // namespace

void TCustomControl::qt_paint(QPainter& painter, const QRect& area) {
  paint_pass<TCustomControl>(*this, canvas_, painter, area, &TCustomControl::Paint);
}

// Runs the same pass as on the screen, frame included, into the bitmap's own image after giving it
// the control's size.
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
  // Mouse moves arrive with no button pressed too (hover looks, split buttons' parts).
  widget_->setMouseTracking(true);
  // Lets qt_mouse_release produce the click; without it only a subclass could call Click.
  click_on_mouse_up_ = true;
}

void TGraphicControl::qt_paint(QPainter& painter, const QRect& area) {
  paint_pass<TGraphicControl>(*this, canvas_, painter, area, &TGraphicControl::Paint);
}

// The search starts at the control itself, so a form is its own result, which is why callers
// compare it with this. With top_form it goes on to the outermost form; null means there is none.
TCustomForm* GetParentForm(const TControl* control, bool top_form) {
  TCustomForm* found = nullptr;
  for (const TControl* c = control; c; c = c->Parent()) {
    auto* form = const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
    if (!form) continue;
    found = form;
    if (!top_form) break;
  }
  return found;
}

// Only the four control characters have a key code; any other goes as key 0 with its text, which
// is what an edit inserts. modifiers count only for the latter.
QKeyEvent key_event_for_character(char c, Qt::KeyboardModifiers modifiers) {
  int key = 0;
  switch (c) {
    case '\r': key = Qt::Key_Return; break;
    case '\t': key = Qt::Key_Tab; break;
    case 8: key = Qt::Key_Backspace; break;
    case 27: key = Qt::Key_Escape; break;
    default: break;
  }
  return QKeyEvent(QEvent::KeyPress, key, key ? Qt::NoModifier : modifiers, to_qstring(std::string_view(&c, 1)));
}

}  // namespace vcl
