#pragma once
// Forms, the application object and the screen. A form is a top-level window until
// it is given a parent (a page docked into another window). ShowModal runs its own
// loop until ModalResult is set; closing the window answers mrCancel. The window
// manager's frame is not counted: Width and Height are those of the client area.
#include <QApplication>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_hintwindow.h"

namespace vcl {

class TButton;

class TCustomForm : public TWinControl {
public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  void SetParent(TWinControl* parent) override;
  void SetVisible(bool visible) override;
  void SetBounds(int left, int top, int width, int height) override;

  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle style);
  TBorderIcons BorderIcons() const { return border_icons_; }
  void SetBorderIcons(TBorderIcons icons);
  TFormStyle FormStyle() const { return form_style_; }
  void SetFormStyle(TFormStyle style);
  TPosition Position() const { return position_; }
  // Takes effect when the form is next shown.
  void SetPosition(TPosition position);
  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);
  bool KeyPreview = false;
  bool Scaled = false;
  // The client area fits the visible children (children_extent): at once, whenever the
  // children are aligned, and when the window is shown.
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool auto_size);
  // The control that has (or, while the window is hidden, will get) the focus.
  TWinControl* ActiveControl() const { return active_control_; }
  // Moves the focus there when the control can take it; null forgets the control.
  void SetActiveControl(TWinControl* control);

  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult result);
  bool IsModal() const { return modal_; }
  // Shows the form modally and returns its ModalResult.
  virtual int ShowModal();
  // CloseQuery, OnClose; a modal form answers mrCancel, another is hidden.
  void Close();
  bool Active() const;
  void BringWindowToTop();

  // The dialog keys a control leaves to its window: Tab (without Ctrl) moves the focus
  // along the tab stops, an arrow to the next or previous control of from's parent;
  // Enter presses the focused button, else the default button; Escape the cancel
  // button. Alt turns them off. True: the key was taken.
  virtual bool DialogKey(uint16_t key, TShiftState shift, TWinControl* from);
  TButton* FindDefaultButton() const;
  TButton* FindCancelButton() const;

  // A canvas in the form's font that only measures text (it paints nothing).
  TCanvas* Canvas();

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  // A test's hand in modal loops: called once the loop of each modal form runs.
  using Modal_Hook = std::function<void(TCustomForm& form)>;
  static Modal_Hook set_modal_hook(Modal_Hook hook);

  // --- called by the form's widget -------------------------------------------------
  bool qt_close_requested();  // false: the window stays
  void qt_shown();
  void qt_hidden();
  void qt_activated(bool active);

  virtual void DoShow();
  virtual void DoHide();
  virtual void Activate();
  virtual void Deactivate();
  virtual bool CloseQuery();

protected:
  void apply_color() override;
  void caption_changed() override;
  void AlignControls(TRect client) override;

private:
  friend class TControl;
  friend class TWinControl;
  void fit_to_children();
  bool auto_size_ = false;
  bool auto_sizing_ = false;
  // The focus has arrived at control, a control of this window: OnExit of the control
  // that had it, then OnEnter of the one that has it now, unless the exit kept it.
  void focus_arrived(TWinControl* control);
  // control (and its children) leave the window or are deleted.
  void forget_control(const TControl* control);
  void apply_window_flags();
  void place_on_screen();
  TPosition position_ = TPosition::poDesigned;
  TWinControl* active_control_ = nullptr;   // not owned
  TWinControl* entered_ = nullptr;          // not owned: the control whose OnEnter ran last
  TWinControl* exiting_control_ = nullptr;  // not owned: the control in its OnExit
  TBorderStyle border_style_ = TBorderStyle::bsSizeable;
  TBorderIcons border_icons_ = biSystemMenu | biMinimize | biMaximize;
  TFormStyle form_style_ = TFormStyle::fsNormal;
  TModalResult modal_result_ = mrNone;
  bool modal_ = false;
  bool placed_ = false;
  std::unique_ptr<TCanvas> measure_canvas_;
};

class TForm : public TCustomForm {
public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// The QApplication of the program: it turns an exception escaping an event handler
// into a call of the installed hook (the crash reporter) instead of unwinding Qt.
class Vcl_Qt_Application : public QApplication {
public:
  Vcl_Qt_Application(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
  using Exception_Hook = std::function<void(std::exception_ptr)>;
  static Exception_Hook set_exception_hook(Exception_Hook hook);
};

// What the application knows of a hint about to be shown (THintInfo).
struct THintInfo {
  TControl* HintControl = nullptr;  // not owned
  TPoint CursorPos{};               // screen pixels
  int HintMaxWidth = 300;
  TPoint HintPos{};                 // screen pixels: where the window goes
};
using TShowHintEvent = std::function<void(std::string& hint_str, bool& can_show, THintInfo& info)>;

// The parts of a hint "short|long": the short part is shown by a control's hint
// window; the long one (the whole text without "|") is for status lines and tips.
std::string GetShortHint(std::string_view hint);
std::string GetLongHint(std::string_view hint);

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  // Nothing to prepare beyond start_application; kept for the entry point's order.
  void Initialize() {}
  // Makes a form owned by the application; the first one made becomes MainForm.
  template <class Form>
  void CreateForm(Form*& reference) {
    reference = new Form(this);
    if (!MainForm) MainForm = reference;
  }
  // A message box titled with Title that shows the exception's message.
  void ShowException(const std::exception& error);
  void ShowException(std::string_view message);
  // The box's seam: tests record the text instead of showing a window.
  using Exception_Box_Hook = std::function<void(const std::string& title, const std::string& message)>;
  static Exception_Box_Hook set_exception_box_hook(Exception_Box_Hook hook);

  // Hints: after the pause over a control with ShowHint and a Hint, OnShowHint may
  // change the text or refuse; the window is made once, of HintWindowClass, and
  // reused; it goes on leave, a click or a key.
  TShowHintEvent OnShowHint;
  std::function<std::unique_ptr<THintWindow>()> HintWindowClass;  // empty: THintWindow
  bool ShowHint = true;
  void ActivateHint(TControl* control, TPoint cursor);
  void CancelHint();
  THintWindow* hint_window() const { return hint_window_.get(); }
  // Forgets the hint window (HintWindowClass changed, or its owner goes).
  void reset_hint_window();

  void ProcessMessages();
  // Runs the message loop until Terminate or the main form closes.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Messages sent to the application window go to OnMessage (Handled stops them).
  intptr_t Perform(unsigned msg, intptr_t wparam = 0, intptr_t lparam = 0);
  void HandleException(std::exception_ptr error);

  TCustomForm* MainForm = nullptr;  // not owned
  std::string Title;                // Windows-1250
  std::string ExeName;  // UTF-8 path of the running program (not argv[0])
  TMessageEvent OnMessage;
  std::function<void(TObject* sender, std::exception_ptr error)> OnException;

private:
  bool terminated_ = false;
  std::unique_ptr<THintWindow> hint_window_;
  std::unique_ptr<QObject> hint_filter_;
};

class TScreen : public TComponent {
public:
  TScreen() : TComponent(nullptr) {}
  int Width() const;
  int Height() const;
  int DesktopWidth() const;   // the virtual screen
  int DesktopHeight() const;
  int DesktopLeft() const;
  int DesktopTop() const;
  TRect WorkAreaRect() const;
  int PixelsPerInch = 96;
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  TCustomForm* ActiveForm() const;
  // The font of message boxes and hints.
  TFont MessageFont;
  TFont HintFont;

private:
  TCursor cursor_ = TCursor::crDefault;
};

// The application and screen objects; null until start_application.
extern TApplication* Application;
extern TScreen* Screen;

// Creates the Qt application (when none exists yet) and the VCL application and screen
// objects. Nothing creates fonts or pictures before this.
void start_application(int& argc, char** argv);
// Deletes the VCL objects (the Qt application, when start_application made it, too).
void stop_application();

// PostMessage: the message reaches control's WndProc from the event loop, after what is
// already queued. A message for a control deleted meanwhile is dropped.
void PostMessage(TControl* control, unsigned msg, intptr_t wparam = 0, intptr_t lparam = 0);

}  // namespace vcl
