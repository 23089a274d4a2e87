/*
 * Runs the application and its windows on top of Qt. A form owns a bridged widget whose close,
 * show, hide and activation events come back to the form's handlers, while calls on the form
 * change the widget. Focus changes pass through the form, which orders exit and enter handlers and
 * records the active control. The application object handles hints, escaped exceptions and the
 * message loop, and the screen object reports geometry and the cursor. start_application must run
 * before code that relies on the two globals, and stop_application tears everything down in
 * reverse.
 */
#include "platform/vcl/vcl_forms.h"

#include <QCloseEvent>
#include <QHelpEvent>
#include <QMessageBox>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>
#include <QTimer>
#include <cstdio>

#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_msghook.h"
#include "platform/vcl/vcl_stdctrls.h"

namespace vcl {

// Set by start_application and deleted by stop_application. Code here tests both for null, because
// forms can be built, placed and destroyed outside that span.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

class Form_Widget : public Bridge<QWidget> {
public:
  Form_Widget() : Bridge<QWidget>(nullptr, nullptr, Qt::Window) {}
  // Null until the form's constructor has set control, so events that arrive before then fall
  // through to plain Qt handling.
  TCustomForm* form() const { return dynamic_cast<TCustomForm*>(control); }

protected:
  void closeEvent(QCloseEvent* e) override {
    // An ignored close event leaves the window open, which is how a refused query or a modal form
    // keeps its widget.
    if (form() && !form()->qt_close_requested()) return e->ignore();
    e->accept();
  }
  void showEvent(QShowEvent* e) override {
    Bridge<QWidget>::showEvent(e);
    // Spontaneous events come from the window system, for instance on minimize and restore. Only
    // shows and hides made by the program run the form's handlers.
    if (form() && !e->spontaneous()) form()->qt_shown();
  }
  void hideEvent(QHideEvent* e) override {
    Bridge<QWidget>::hideEvent(e);
    if (form() && !e->spontaneous()) form()->qt_hidden();
  }
  void changeEvent(QEvent* e) override {
    Bridge<QWidget>::changeEvent(e);
    if (form() && e->type() == QEvent::ActivationChange) form()->qt_activated(isActiveWindow());
  }
};

// A function-local static is built on first use, so a hook can be set even while other statics are
// still being initialised.
TCustomForm::Modal_Hook& modal_hook() {
  static TCustomForm::Modal_Hook hook;
  return hook;
}

Vcl_Qt_Application::Exception_Hook& exception_hook() {
  static Vcl_Qt_Application::Exception_Hook hook;
  return hook;
}

// Remembers who made the Qt application: stop_application deletes it only when start_application
// created it.
bool made_qt_application = false;

TApplication::Exception_Box_Hook& exception_box_hook() {
  static TApplication::Exception_Box_Hook hook;
  return hook;
}

// The control whose hint a widget shows: the nearest bridged control up the widget
// chain that shows a hint.
TControl* hint_control_of(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    auto* bridge = dynamic_cast<Bridge_Base*>(w);
    if (bridge && bridge->control && bridge->control->ShowHint() && !bridge->control->Hint().empty())
      return bridge->control;
    // The window itself has been tested by now, so a form's own hint still counts, but the search
    // never goes on into the window that owns it.
    if (w->isWindow()) break;
  }
  return nullptr;
}

// Qt asks for a tool tip after its pause: the application's hint pipeline answers
// instead; leaving the control, a click or a key take the hint away.
class Hint_Filter : public QObject {
protected:
  // Returning true swallows the tool tip event, so Qt shows no tip of its own. The other events
  // return false and still reach their target after the hint is cancelled.
  bool eventFilter(QObject* target, QEvent* e) override {
    if (!Application) return false;
    switch (e->type()) {
      case QEvent::ToolTip: {
        auto* w = qobject_cast<QWidget*>(target);
        if (!w) return false;
        TControl* control = hint_control_of(w);
        if (!control) return false;
        const QPoint at = static_cast<QHelpEvent*>(e)->globalPos();
        Application->ActivateHint(control, {at.x(), at.y()});
        return true;
      }
      case QEvent::Leave:
      case QEvent::MouseButtonPress:
      case QEvent::KeyPress:
      case QEvent::Wheel:
        // Events aimed at the hint window itself are left out, so the hint does not dismiss
        // itself.
        if (Application->hint_window() && Application->hint_window()->IsHintShown() &&
            target != Application->hint_window()->widget())
          Application->CancelHint();
        return false;
      default:
        return false;
    }
  }
};

// Appends buttons in child order, going down into each container as it is met, so the first match
// in the list is the first in that order. Nested forms are not entered: their default and cancel
// buttons stay their own.
void collect_buttons(const TWinControl* parent, std::vector<TButton*>& out) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (auto* b = dynamic_cast<TButton*>(c)) out.push_back(b);
    if (auto* w = dynamic_cast<TWinControl*>(c); w && !dynamic_cast<TCustomForm*>(c)) collect_buttons(w, out);
  }
}

// Accepts null, so the result of a failed dynamic_cast can be passed straight in.
bool usable(const TButton* b) { return b && b->Visible() && b->Enabled() && b->CanFocus(); }

}  // namespace

// --- TCustomForm ---------------------------------------------------------------------
TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner, new Form_Widget) {
  // The widget is created in the base initialiser, before the form exists, so the link back to the
  // form can only be made here.
  static_cast<Form_Widget*>(widget_)->control = this;
  widget_->setFocusPolicy(Qt::NoFocus);
  SetVisible(false);
  SetBounds(0, 0, 320, 240);
  widget_->setAutoFillBackground(true);
  apply_color();
}

// One canvas is made on first use and handed out again afterwards. The form's font is copied in on
// each call, so font changes are followed, and a font a caller set on the canvas is overwritten.
TCanvas* TCustomForm::Canvas() {
  if (!measure_canvas_) measure_canvas_ = std::make_unique<TCanvas>();
  measure_canvas_->Font.Assign(*Font());
  return measure_canvas_.get();
}

TCustomForm::~TCustomForm() {
  destroying_ = true;
  // Run and place_on_screen read MainForm, so it must not keep pointing at a deleted form.
  if (Application && Application->MainForm == this) Application->MainForm = nullptr;
}

void TCustomForm::SetParent(TWinControl* parent) {
  if (parent) {
    // A docked form has to stop being a top-level window, so its window flags are dropped before
    // it is put into the parent.
    widget_->setWindowFlags(Qt::Widget);
    TWinControl::SetParent(parent);
    return;
  }
  TWinControl::SetParent(nullptr);
  // Must follow the base call: apply_window_flags returns at once while a parent is still set.
  apply_window_flags();
}

// For a window the order matters: the size is fitted first because centring uses it, and the
// position is set before the widget appears. Focus goes to the stored active control after the
// show.
void TCustomForm::SetVisible(bool visible) {
  if (Parent()) return TWinControl::SetVisible(visible);
  // A window's visibility is that of its widget; the show and hide events run the
  // form's handlers.
  if (visible && auto_size_) fit_to_children();
  TControl::SetVisible(visible);
  if (visible) {
    if (!placed_) place_on_screen();
    widget_->show();
    if (active_control_ && active_control_->CanFocus()) active_control_->widget()->setFocus(Qt::OtherFocusReason);
  } else {
    widget_->hide();
  }
}

void TCustomForm::SetBounds(int left, int top, int width, int height) {
  TWinControl::SetBounds(left, top, width, height);
  // Negative sizes are clamped to 0 for the widget. A docked form leaves its geometry to the base
  // class.
  if (!Parent()) widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void TCustomForm::SetAutoSize(bool auto_size) {
  auto_size_ = auto_size;
  if (auto_size_) fit_to_children();
}

// The base class aligns the children first, because the fit measures where they ended up.
void TCustomForm::AlignControls(TRect client) {
  TWinControl::AlignControls(client);
  if (auto_size_) fit_to_children();
}

// Adds the space outside the client area to the children's extent. With Width 320, a client width
// of 300 and an extent of 200, the new width is 200 + 20 = 220. An extent of 0 in one direction
// keeps the present size in that direction.
void TCustomForm::fit_to_children() {
  if (auto_sizing_) return;
  const TPoint extent = children_extent(*this);
  const int extra_w = Width() - AdjustedClientRect().Width(), extra_h = Height() - AdjustedClientRect().Height();
  const int w = extent.x > 0 ? extent.x + extra_w : Width(), h = extent.y > 0 ? extent.y + extra_h : Height();
  if (w == Width() && h == Height()) return;
  // Changing the bounds can align the children again and lead back here; the flag stops that
  // recursion.
  auto_sizing_ = true;
  SetBounds(Left(), Top(), w, h);
  // The alignment that asked saw the old size; the aligned children follow the new one.
  TWinControl::AlignControls(AdjustedClientRect());
  auto_sizing_ = false;
}

void TCustomForm::SetPosition(TPosition position) {
  position_ = position;
  // Lets the next show place the form again, even if it has been shown before.
  placed_ = false;
}

// Runs on the first show after construction or SetPosition, so a form the user has moved is not
// centred again when it reappears. Positions other than the three centred ones leave the bounds as
// they are.
void TCustomForm::place_on_screen() {
  placed_ = true;
  if (position_ != TPosition::poScreenCenter && position_ != TPosition::poMainFormCenter &&
      position_ != TPosition::poOwnerFormCenter)
    return;
  // Over the main form (or the owning form) when there is one, else the screen; never
  // above or left of the desktop.
  const TCustomForm* centre = nullptr;
  if (position_ != TPosition::poScreenCenter) {
    centre = Application ? Application->MainForm : nullptr;
    if (auto* owner = dynamic_cast<const TCustomForm*>(GetOwner()); owner && position_ == TPosition::poOwnerFormCenter)
      centre = owner;
    // A form cannot be centred on itself, and a hidden form gives no useful place, so both cases
    // fall back to the screen.
    if (centre == this || (centre && !centre->widget()->isVisible())) centre = nullptr;
  }
  const int sw = Screen ? Screen->Width() : 1024, sh = Screen ? Screen->Height() : 768;
  int x = (sw - Width()) / 2, y = (sh - Height()) / 2;
  if (centre) {
    // With the centre form at 100 and 800 wide, a form 320 wide goes to 100 + 480 / 2 = 340. A
    // form wider than its centre gets a negative offset, which the clamp below limits at the
    // desktop's edge.
    x = centre->Left() + (centre->Width() - Width()) / 2;
    y = centre->Top() + (centre->Height() - Height()) / 2;
  }
  if (Screen) {
    x = std::max(x, Screen->DesktopLeft());
    y = std::max(y, Screen->DesktopTop());
  }
  SetBounds(x, y, Width(), Height());
}

void TCustomForm::SetBorderStyle(TBorderStyle style) {
  border_style_ = style;
  apply_window_flags();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
  border_icons_ = icons;
  apply_window_flags();
}

void TCustomForm::SetFormStyle(TFormStyle style) {
  form_style_ = style;
  apply_window_flags();
}

// Rebuilds the whole flag set from the border style, the icons and the form style, so the setters
// may be called in any order. Docked forms are skipped, since window flags would detach them from
// their parent.
void TCustomForm::apply_window_flags() {
  if (Parent()) return;
  Qt::WindowFlags f = Qt::Window;
  switch (border_style_) {
    case TBorderStyle::bsNone: f |= Qt::FramelessWindowHint; break;
    // This style and the tool windows replace the window type, while the other styles add to
    // Qt::Window. CustomizeWindowHint turns off Qt's default title bar buttons, leaving those that
    // border_icons_ asks for below.
    case TBorderStyle::bsDialog: f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint; break;
    case TBorderStyle::bsToolWindow: case TBorderStyle::bsSizeToolWin: f = Qt::Tool; break;
    default: f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint; break;
  }
  if (border_icons_ & biSystemMenu) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  // Dialogs get no minimize or maximize button, even when border_icons_ lists them.
  if (border_style_ != TBorderStyle::bsDialog) {
    if (border_icons_ & biMinimize) f |= Qt::WindowMinimizeButtonHint;
    if (border_icons_ & biMaximize) f |= Qt::WindowMaximizeButtonHint;
  }
  if (border_icons_ & biHelp) f |= Qt::WindowContextHelpButtonHint;
  if (form_style_ == TFormStyle::fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
  // Qt hides a widget when its window flags change, so a visible one has to be shown again.
  const bool shown = widget_->isVisible();
  widget_->setWindowFlags(f);
  if (shown) widget_->show();
}

TWindowState TCustomForm::WindowState() const {
  if (widget_->isMinimized()) return TWindowState::wsMinimized;
  if (widget_->isMaximized()) return TWindowState::wsMaximized;
  return TWindowState::wsNormal;
}

void TCustomForm::SetWindowState(TWindowState state) {
  switch (state) {
    case TWindowState::wsNormal: widget_->setWindowState(Qt::WindowNoState); break;
    case TWindowState::wsMinimized: widget_->setWindowState(Qt::WindowMinimized); break;
    case TWindowState::wsMaximized: widget_->setWindowState(Qt::WindowMaximized); break;
  }
}

// Only stores the value. A running ShowModal notices it at its next timer check and ends.
void TCustomForm::SetModalResult(TModalResult result) { modal_result_ = result; }

// Returns the hook that was in place, so a caller can put it back when done.
TCustomForm::Modal_Hook TCustomForm::set_modal_hook(Modal_Hook hook) {
  Modal_Hook previous = std::move(modal_hook());
  modal_hook() = std::move(hook);
  return previous;
}

// Shows the form and runs a nested event loop until a result is set or the widget is no longer
// visible, then hides the form and returns the result. Other events keep being handled meanwhile,
// including those that set the result.
int TCustomForm::ShowModal() {
  // Clears the result of an earlier run, which would otherwise end the loop at the first check.
  modal_result_ = mrNone;
  modal_ = true;
  // Qt applies a change of modality when the window is next shown, so this comes before
  // SetVisible.
  widget_->setWindowModality(Qt::ApplicationModal);
  SetVisible(true);
  widget_->activateWindow();
  if (active_control_ && active_control_->CanFocus()) active_control_->widget()->setFocus(Qt::OtherFocusReason);
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    // The result is polled every 5 ms, so neither SetModalResult nor Close needs to know about the
    // loop.
    if (modal_result_ != mrNone || !widget_->isVisible()) loop.quit();
  });
  check.start(5);
  if (modal_hook()) {
    // The zero timer runs the hook once, from inside the loop, when the form is already up. The
    // hook is tested again because it may have been removed in between.
    QTimer::singleShot(0, &loop, [this] {
      if (modal_hook()) modal_hook()(*this);
    });
  }
  loop.exec();
  check.stop();
  // A form hidden without choosing a result counts as cancelled, so callers never get mrNone back.
  if (modal_result_ == mrNone) modal_result_ = mrCancel;
  SetVisible(false);
  widget_->setWindowModality(Qt::NonModal);
  modal_ = false;
  return modal_result_;
}

// Asks CloseQuery first, then lets OnClose change the action by reference; caNone keeps the form
// open.
void TCustomForm::Close() {
  if (!CloseQuery()) return;
  TCloseAction action = modal_ ? TCloseAction::caHide : TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  // A modal form is not hidden here. Setting a result makes ShowModal leave its loop and hide it,
  // and a result already chosen, such as that of a clicked button, is kept.
  if (modal_) {
    if (modal_result_ == mrNone) modal_result_ = mrCancel;
    return;
  }
  if (action == TCloseAction::caMinimize) return SetWindowState(TWindowState::wsMinimized);
  SetVisible(false);
  if (action == TCloseAction::caFree) {
    // Deletion waits for the event loop, because Close may have been called from the widget's own
    // closeEvent or a handler of the form.
    QTimer::singleShot(0, [this] { delete this; });
  }
}

bool TCustomForm::Active() const { return widget_->isActiveWindow(); }
void TCustomForm::BringWindowToTop() {
  widget_->raise();
  widget_->activateWindow();
}

bool TCustomForm::CloseQuery() {
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(this, can_close);
  return can_close;
}

// Tells closeEvent whether to accept. For a non-modal form that is true only if Close really hid
// it, so a refusal, caNone or caMinimize leaves the widget open.
bool TCustomForm::qt_close_requested() {
  const bool was_visible = widget_->isVisible();
  Close();
  // The widget stays until the form hides itself or the modal loop ends.
  if (modal_) return false;
  return was_visible && !Visible();
}

void TCustomForm::qt_shown() { DoShow(); }
void TCustomForm::qt_hidden() { DoHide(); }
void TCustomForm::qt_activated(bool active) {
  if (active) Activate();
  else Deactivate();
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}
void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}
void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

TButton* TCustomForm::FindDefaultButton() const {
  std::vector<TButton*> buttons;
  collect_buttons(this, buttons);
  for (TButton* b : buttons)
    if (b->Default && usable(b)) return b;
  return nullptr;
}

TButton* TCustomForm::FindCancelButton() const {
  std::vector<TButton*> buttons;
  collect_buttons(this, buttons);
  for (TButton* b : buttons)
    if (b->Cancel && usable(b)) return b;
  return nullptr;
}

// A control that cannot take the focus yet, or null, is just remembered, and SetVisible or
// ShowModal tries it later. Otherwise the focus moves now, and focus_arrived records the active
// control.
void TCustomForm::SetActiveControl(TWinControl* control) {
  if (!control || !control->CanFocus()) {
    active_control_ = control;
    return;
  }
  control->SetFocus();
}

namespace {

// A control counts as containing itself, and a null control is contained by nothing.
bool contains(const TControl* ancestor, const TControl* control) {
  for (const TControl* c = control; c; c = c->Parent())
    if (c == ancestor) return true;
  return false;
}

// The control of window that holds the Qt focus, or null.
TWinControl* focused_control(QWidget* window) {
  QWidget* w = QApplication::focusWidget();
  if (!w || w->window() != window->window()) return nullptr;
  // Only the focus widget itself is examined, not its parents, so focus on a widget without a
  // bridge gives null.
  auto* bridge = dynamic_cast<Bridge_Base*>(w);
  return bridge ? dynamic_cast<TWinControl*>(bridge->control) : nullptr;
}

}  // namespace

// Tests containment rather than equality, so that removing a container also drops a focused
// control somewhere inside it.
void TCustomForm::forget_control(const TControl* control) {
  if (contains(control, entered_)) entered_ = nullptr;
  if (contains(control, exiting_control_)) exiting_control_ = nullptr;
  // The window and the docked forms between it and control keep active controls.
  for (const TControl* c = control; c; c = c->Parent())
    if (auto* form = const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
        form && contains(control, form->active_control_))
      form->active_control_ = nullptr;
}

// Moves the form from the control entered last to the new one: the old one's OnExit runs first,
// and OnEnter runs only if the focus is still inside this form afterwards. A repeated arrival at
// the same control does nothing.
void TCustomForm::focus_arrived(TWinControl* control) {
  // While a control runs its OnExit, the focus settles after it.
  if (control == entered_ || exiting_control_) return;
  if (TWinControl* old = entered_) {
    exiting_control_ = old;
    old->exiting_ = true;
    // Cleared before the handler, so only a request made during this exit can bring the focus
    // back.
    old->refocus_after_exit_ = false;
    old->DoExit();
    old->exiting_ = false;
    const bool still_here = exiting_control_ == old;  // not deleted meanwhile
    exiting_control_ = nullptr;
    if (still_here && old->refocus_after_exit_) {
      // The exit keeps the focus: it goes back, and the other control sees nothing.
      old->refocus_after_exit_ = false;
      for (TCustomForm* form : {GetParentForm(old), this})
        if (form) form->active_control_ = old;
      QPointer<QWidget> w = old->widget();
      // Waits until the current focus change has been delivered. entered_ still names the old
      // control here, so its return stops at the first test and runs no OnEnter. The QPointer
      // covers a widget deleted before the timer fires.
      QTimer::singleShot(0, w, [w] {
        if (w) w->setFocus(Qt::OtherFocusReason);
      });
      return;
    }
    entered_ = nullptr;
  }
  // The exit may have sent the focus on.
  TWinControl* now = focused_control(widget_);
  if (!now || !contains(this, now)) return;
  entered_ = now;
  for (TCustomForm* form : {GetParentForm(now), this})
    if (form) form->active_control_ = now;
  now->DoEnter();
}

// Returns true when the key was used up here. Combinations with Alt, and Ctrl+Tab, are left to
// others.
bool TCustomForm::DialogKey(uint16_t key, TShiftState shift, TWinControl* from) {
  if (shift & ssAlt) return false;
  if (key == VK_TAB) {
    if (shift & ssCtrl) return false;
    SelectNext(from, !(shift & ssShift), true);
    return true;
  }
  if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
    if (!from || !from->Parent()) return false;
    // Arrow keys move among the siblings in from's own parent, right and down going forward; Tab,
    // above, searches from the form.
    from->Parent()->SelectNext(from, key == VK_RIGHT || key == VK_DOWN, false);
    return true;
  }
  if (key == VK_RETURN) {
    // A focused button takes Enter ahead of the form's default button.
    if (auto* focused = dynamic_cast<TButton*>(from); usable(focused)) {
      focused->Click();
      return true;
    }
    if (TButton* b = FindDefaultButton()) {
      b->Click();
      return true;
    }
    return false;
  }
  if (key == VK_ESCAPE) {
    if (TButton* b = FindCancelButton()) {
      b->Click();
      return true;
    }
    return false;
  }
  return false;
}

void TCustomForm::apply_color() {
  QPalette pal = widget_->palette();
  pal.setColor(QPalette::Window, to_qcolor(EffectiveColor()));
  widget_->setPalette(pal);
  widget_->setAutoFillBackground(true);
}

void TCustomForm::caption_changed() { widget_->setWindowTitle(to_qstring(Caption())); }

// --- application ---------------------------------------------------------------------
bool Vcl_Qt_Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    if (exception_hook()) {
      exception_hook()(std::current_exception());
      return true;
    }
    if (Application) {
      Application->HandleException(std::current_exception());
      return true;
    }
    throw;
  }
}

Vcl_Qt_Application::Exception_Hook Vcl_Qt_Application::set_exception_hook(Exception_Hook hook) {
  Exception_Hook previous = std::move(exception_hook());
  exception_hook() = std::move(hook);
  return previous;
}

TApplication::TApplication() : TComponent(nullptr) {
  // The filter needs an existing Qt application, which is why start_application creates that one
  // first.
  if (QCoreApplication::instance()) {
    hint_filter_ = std::make_unique<Hint_Filter>();
    QCoreApplication::instance()->installEventFilter(hint_filter_.get());
  }
}

TApplication::~TApplication() {
  // The filter goes first, so events caused by tearing down the hint window no longer reach it.
  hint_filter_.reset();
  hint_window_.reset();
}

// The part before the first bar: "Open|Opens a file" gives "Open". Without a bar, this and
// GetLongHint both return the whole text.
std::string GetShortHint(std::string_view hint) {
  const size_t bar = hint.find('|');
  return std::string(bar == std::string_view::npos ? hint : hint.substr(0, bar));
}

std::string GetLongHint(std::string_view hint) {
  const size_t bar = hint.find('|');
  return std::string(bar == std::string_view::npos ? hint : hint.substr(bar + 1));
}

// Works out the text and position, lets OnShowHint change or veto them, then sizes and shows the
// window. A null control, hints turned off, a veto or an empty text takes down a hint already
// showing.
void TApplication::ActivateHint(TControl* control, TPoint cursor) {
  if (!control || !ShowHint) return CancelHint();
  std::string text = GetShortHint(control->Hint());
  bool can_show = true;
  THintInfo info;
  info.HintControl = control;
  info.CursorPos = cursor;
  // Starts 20 pixels below the cursor: (100, 50) gives (100, 70). The handler may move it.
  info.HintPos = {cursor.x, cursor.y + 20};
  if (OnShowHint) OnShowHint(text, can_show, info);
  if (!can_show || text.empty()) return CancelHint();
  // The window is kept for later hints. HintWindowClass is consulted only when there is none, and
  // may return null, in which case nothing is shown.
  if (!hint_window_) hint_window_ = HintWindowClass ? HintWindowClass() : std::make_unique<THintWindow>(nullptr);
  if (!hint_window_) return;
  const TRect r = hint_window_->CalcHintRect(info.HintMaxWidth, text);
  hint_window_->ActivateHint(Bounds(info.HintPos.x, info.HintPos.y, r.Width(), r.Height()), text);
}

void TApplication::CancelHint() {
  if (hint_window_) hint_window_->ReleaseHandle();
}

// Drops the kept window, so that the next hint builds one from the current HintWindowClass.
void TApplication::reset_hint_window() { hint_window_.reset(); }

TApplication::Exception_Box_Hook TApplication::set_exception_box_hook(Exception_Box_Hook hook) {
  Exception_Box_Hook previous = std::move(exception_box_hook());
  exception_box_hook() = std::move(hook);
  return previous;
}

void TApplication::ShowException(const std::exception& error) { ShowException(std::string_view(error.what())); }

void TApplication::ShowException(std::string_view message) {
  // The VCL shows the message with a full stop after it, in a box titled by the program.
  std::string text(message);
  // "Disk full" becomes "Disk full."; a message that already ends in a full stop, or is empty,
  // stays as it is.
  if (!text.empty() && text.back() != '.') text += '.';
  if (exception_box_hook()) return exception_box_hook()(Title, text);
  // A message box needs a full QApplication; with a core application or none, the text goes to
  // stderr.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  QMessageBox box(QMessageBox::Critical, to_qstring(Title), to_qstring(text), QMessageBox::Ok);
  box.exec();
}

// Handles what is waiting and returns without blocking for more.
void TApplication::ProcessMessages() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Sleeps until events come, handles them, then checks whether to go on. It ends on Terminate or
// once MainForm is no longer visible, so the main form should be shown beforehand; a minimized one
// still counts as visible. Without a MainForm only Terminate ends it.
void TApplication::Run() {
  terminated_ = false;
  while (!terminated_) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (MainForm && !MainForm->widget()->isVisible()) break;
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  // The flag alone would not wake a loop that is waiting for events, so an empty event is posted.
  QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::User));
}

// Runs OnMessage directly, without the queue, and returns the Result it left, or 0 when there is
// no handler.
intptr_t TApplication::Perform(unsigned msg, intptr_t wparam, intptr_t lparam) {
  TMessage m{msg, wparam, lparam, 0};
  bool handled = false;
  if (OnMessage) OnMessage(m, handled);
  return m.Result;
}

void TApplication::HandleException(std::exception_ptr error) {
  if (OnException) return OnException(this, error);
  try {
    // Rethrowing is the way to get at the type inside an exception_ptr. Anything not derived from
    // std::exception has no text to show and is reported with an empty message.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowException(std::string_view());
  }
}

// --- screen --------------------------------------------------------------------------
namespace {
QScreen* primary() { return QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr; }
}  // namespace

// Width and Height describe the primary screen, the Desktop functions the area spanning all
// screens, whose left or top is negative when a monitor lies left of or above the primary one.
// Without a Qt application or a screen, 1024 by 768 is assumed.
int TScreen::Width() const { return primary() ? primary()->geometry().width() : 1024; }
int TScreen::Height() const { return primary() ? primary()->geometry().height() : 768; }
int TScreen::DesktopWidth() const { return primary() ? primary()->virtualGeometry().width() : Width(); }
int TScreen::DesktopHeight() const { return primary() ? primary()->virtualGeometry().height() : Height(); }
int TScreen::DesktopLeft() const { return primary() ? primary()->virtualGeometry().left() : 0; }
int TScreen::DesktopTop() const { return primary() ? primary()->virtualGeometry().top() : 0; }

TRect TScreen::WorkAreaRect() const {
  if (!primary()) return Rect(0, 0, Width(), Height());
  const QRect r = primary()->availableGeometry();
  // QRect's right and bottom name the last pixel inside, while a TRect ends one past it: a 1920
  // wide area from 0 has right() 1919 and gives 1920.
  return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void TScreen::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  // Qt stacks override cursors. Taking off the old one before setting the next keeps at most one
  // there, so crDefault brings back the widgets' own cursors.
  if (cursor_ != TCursor::crDefault) QGuiApplication::restoreOverrideCursor();
  cursor_ = cursor;
  if (cursor != TCursor::crDefault) QGuiApplication::setOverrideCursor(QCursor(cursor_shape(cursor)));
}

TCustomForm* TScreen::ActiveForm() const {
  QWidget* w = QApplication::activeWindow();
  auto* bridge = dynamic_cast<Bridge_Base*>(w);
  return bridge ? dynamic_cast<TCustomForm*>(bridge->control) : nullptr;
}

// Creates only what does not exist yet, so it may be called again. Qt keeps a reference to argc
// and uses argv, so both must outlive the application object.
void start_application(int& argc, char** argv) {
  if (!QCoreApplication::instance()) {
    new Vcl_Qt_Application(argc, argv);
    made_qt_application = true;
  }
  if (!Application) {
    Application = new TApplication;
    // The program's own path, whatever argv[0] says (a relative name, a link).
    Application->ExeName = QCoreApplication::applicationFilePath().toStdString();
    if (Application->ExeName.empty() && argc > 0 && argv) Application->ExeName = argv[0];
  }
  if (!Screen) {
    Screen = new TScreen;
    Screen->MessageFont.Name = "Tahoma";
    Screen->MessageFont.Size = 8;
    Screen->HintFont.Assign(Screen->MessageFont);
  }
  install_message_hook();
}

// The hint window is a widget, so Application must be deleted while the Qt application still
// exists.
void stop_application() {
  remove_message_hook();
  delete Screen;
  Screen = nullptr;
  delete Application;
  Application = nullptr;
  if (made_qt_application) {
    delete QCoreApplication::instance();
    made_qt_application = false;
  }
}

// Queues the message and returns before it is handled; Qt owns the event from then on. A control
// that is null or has no widget drops the message silently.
void PostMessage(TControl* control, unsigned msg, intptr_t wparam, intptr_t lparam) {
  if (!control || !control->widget()) return;
  QCoreApplication::postEvent(control->widget(), new Posted_Message_Event(TMessage{msg, wparam, lparam, 0}));
}

}  // namespace vcl
