#pragma once
// TControl, TWinControl, TCustomControl and TGraphicControl over Qt widgets. Every
// control owns one widget; the widget reports its events back to the control, which
// runs them in the VCL's order:
//  - keys: Tab, Enter, Escape and the arrows go to the form first unless the control
//    wants them (WM_GETDLGCODE, from the Want flags): Tab and the arrows move the focus,
//    Enter presses the focused or default button, Escape the cancel button. A key the
//    form leaves goes to KeyDown (WM_KEYDOWN): the preview of the nearest form and of
//    the window's form (KeyPreview), then the control's; a key zeroed there goes no
//    further, and the widget does nothing with it. A key without a virtual key code
//    (an unmapped one) skips KeyDown. Then KeyPress (WM_CHAR) with the Windows-1250
//    byte the key types, also after a zeroed KeyDown: previews, then the control's; a
//    changed character is typed instead, a zeroed one not at all. Characters without a
//    Windows-1250 byte are dropped. KeyUp (WM_KEYUP) on release.
//  - focus: OnEnter and OnExit only when the focus moves from one control of a window to
//    another (not when the window is deactivated or a pop-up opens); an OnExit that
//    calls SetFocus keeps the focus, and the control that would have had it gets neither
//    OnEnter nor OnExit.
//  - mouse: a double click gives MouseDown, MouseUp, Click, then DblClick, MouseDown with
//    ssDouble and MouseUp, without a second Click; DblClick for the left button only.
//  - Align: top, bottom, left, right, then client, in the parent's client area less its
//    borders, whenever the parent is resized or a child's alignment, size or visibility
//    changes. Constraints hold in every SetBounds and every alignment.
//  - the mouse coming over a control and leaving it: CM_MOUSEENTER, CM_MOUSELEAVE.
// The messages named in vcl_types.h go through WndProc, whose inherited version is
// their default handling. A control without a parent is never shown. Deleting a
// windowed control deletes its child controls; deleting a component deletes what it
// owns.
#include <QString>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/vcl_classes.h"
#include "platform/vcl/vcl_graphics.h"

class QWidget;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace vcl {

class TWinControl;
class TCustomForm;
class TPopupMenu;

enum class TCursor : int { crDefault = 0, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                           crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crHourGlass = -11, crDrag = -12,
                           crHandPoint = -21, crSizeAll = -22 };

// The smallest and largest size a control may take (0: no limit). Every change applies
// at once to the control's size.
class TSizeConstraints : public TPersistent {
public:
  int MinWidth() const { return min_width_; }
  int MinHeight() const { return min_height_; }
  int MaxWidth() const { return max_width_; }
  int MaxHeight() const { return max_height_; }
  void SetMinWidth(int v) { set(min_width_, v); }
  void SetMinHeight(int v) { set(min_height_, v); }
  void SetMaxWidth(int v) { set(max_width_, v); }
  void SetMaxHeight(int v) { set(max_height_, v); }
  // width and height brought inside the limits (a maximum below the minimum loses).
  void apply(int& width, int& height) const;
  TNotifyEvent OnChange;

private:
  void set(int& field, int v) {
    v = std::max(0, v);
    if (v == field) return;
    field = v;
    if (OnChange) OnChange(this);
  }
  int min_width_ = 0, min_height_ = 0, max_width_ = 0, max_height_ = 0;
};

class TControl : public TComponent {
public:
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  virtual void SetClientWidth(int w) { SetWidth(w); }
  virtual void SetClientHeight(int h) { SetHeight(h); }
  TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  TSizeConstraints* Constraints() { return &constraints_; }
  const TSizeConstraints* Constraints() const { return &constraints_; }

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible with every parent up to a shown window.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);

  const std::string& Caption() const { return caption_; }  // Windows-1250
  virtual void SetCaption(std::string_view caption);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string_view hint);
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool show);

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool ParentColor() const { return parent_color_; }
  void SetParentColor(bool parent_color);
  // The colour the control shows: its own, or its parent's with ParentColor.
  TColor EffectiveColor() const;
  // Every change of the font reaches the widget (CM_FONTCHANGED) and the children
  // that take their parent's font; it ends ParentFont.
  TFont* Font() { return &font_; }
  const TFont* Font() const { return &font_; }
  // Applies the font again and ends ParentFont (the font's own changes do both).
  void FontChanged();
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool parent_font);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

  TPopupMenu* PopupMenu() const { return popup_menu_; }
  void SetPopupMenu(TPopupMenu* menu) { popup_menu_ = menu; }  // not owned

  // Repaints later (CM_INVALIDATE); InvalidateRect only r, in client coordinates.
  void Invalidate();
  void InvalidateRect(const TRect& r);
  void Repaint();
  // Repaints now; controls override it to bring their look up to date.
  virtual void Update();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();

  // Sends a message through WndProc now and returns its result.
  intptr_t Perform(unsigned msg, intptr_t wparam = 0, intptr_t lparam = 0);
  // Every message of the control passes here; this version is the default handling.
  virtual void WndProc(TMessage& message);

  virtual void Click();
  virtual void DblClick();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  // The mouse came over the control, or left it (CM_MOUSEENTER, CM_MOUSELEAVE). A
  // leave runs once per enter: a second one before the next enter is ignored.
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  QWidget* widget() const { return widget_; }

  // --- called by the control's widget --------------------------------------------
  virtual void qt_resized(int width, int height);
  // A window moved by the window system (or the user): Left and Top follow.
  void qt_window_moved(int left, int top);
  virtual void qt_mouse_press(QMouseEvent& e);
  virtual void qt_mouse_release(QMouseEvent& e);
  virtual void qt_mouse_double(QMouseEvent& e);
  virtual void qt_mouse_move(QMouseEvent& e);
  virtual bool qt_mouse_wheel(QWheelEvent& e);  // true: handled
  virtual bool qt_context_menu(int x, int y);   // true: a pop-up menu was shown

protected:
  TControl(TComponent* owner, QWidget* widget);

  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  // The defaults of CM_MOUSEENTER and CM_MOUSELEAVE: OnMouseEnter, OnMouseLeave.
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void Resize();
  // The widget that paints the client area: the control's own, or a child of it (a
  // scroll area's viewport), which an update of the outer widget does not repaint.
  virtual QWidget* client_widget() const { return widget_; }
  // Hooks for subclasses that show font or colour on their own widget.
  virtual void apply_font();
  virtual void apply_color();
  virtual void caption_changed() {}
  void apply_visibility();
  // Takes the parent's font, keeping ParentFont.
  void follow_parent_font();
  // Whether the control answers mouse clicks as a click (buttons do it their own way).
  bool click_on_mouse_up_ = false;

  QWidget* widget_ = nullptr;  // owned; deleted with the control

private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;  // not owned
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = TAlign::alNone;
  bool visible_ = true;
  bool enabled_ = true;
  bool show_hint_ = false;
  bool parent_color_ = false;
  bool parent_font_ = true;
  bool following_parent_font_ = false;
  bool mouse_down_inside_ = false;
  bool mouse_entered_ = false;  // CM_MOUSEENTER came and no CM_MOUSELEAVE since
  TColor color_ = clBtnFace;
  TFont font_;
  TCursor cursor_ = TCursor::crDefault;
  TSizeConstraints constraints_;
  std::string caption_, hint_;
  TPopupMenu* popup_menu_ = nullptr;  // not owned
};

// What the key pipeline leaves to the widget.
struct Key_Outcome {
  enum Kind {
    pass,      // the widget handles the key event as it came
    consumed,  // the widget does nothing with it
    replaced,  // the widget types replacement only
  } kind = pass;
  char replacement = 0;  // for replaced: the character to type (Windows-1250)
};

class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  int ControlCount() const { return int(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(size_t(index)); }

  bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool tab_stop);
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int width);
  // Which of the dialog keys (Tab, Enter, Escape, arrows) the control takes itself;
  // the others go to its form first. WM_GETDLGCODE answers from them.
  bool WantTabs = false;
  bool WantReturns = false;
  bool WantEscape = false;
  bool WantArrows = true;    // native edits, lists and combo boxes move inside with arrows
  bool WantAllKeys = false;  // all of them, as an in-cell editor bound to a grid
  // A grid's in-cell editor: the window's undo and redo keys stay the window's (its
  // commands close the editor first), the other editing keys are the editor's.
  bool CellEditor = false;
  // The place among the parent's windowed children in the tab order, from 0; -1 without
  // a parent. A new child comes last; setting moves it there (clamped), the others
  // behind it move on by one.
  int TabOrder() const;
  void SetTabOrder(int order);
  // This control's windowed descendants in tab order: each child, then its own list.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  // The control after (before) current in GetTabOrderList, round the end, that is
  // showing, can take the focus and (with check_tab_stop) is a tab stop; current itself
  // is the last one tried. Without check_tab_stop (the arrows) only this control's own
  // children are chosen. Forms are passed through, not chosen. Null: none.
  TWinControl* FindNextControl(TWinControl* current, bool go_forward, bool check_tab_stop) const;
  // Gives the focus to FindNextControl's answer. Nothing happens when there is none.
  void SelectNext(TWinControl* current, bool go_forward, bool check_tab_stop);

  // Lays out the aligned children now.
  void Realign();
  void DisableAlign() { ++align_lock_; }
  void EnableAlign();
  // The client area left for aligned children (borders removed).
  virtual TRect AdjustedClientRect() const;

  // Accepts dropped files; they arrive through OnDropFiles, first file first, as UTF-8
  // paths (a name with letters outside Windows-1250 must still open).
  void DragAcceptFiles(bool accept);
  std::function<void(TObject* sender, const std::vector<std::string>& files)> OnDropFiles;

  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TMouseWheelEvent OnMouseWheel;

  // --- called by the control's widget --------------------------------------------
  Key_Outcome qt_key_press(QKeyEvent& e);
  bool qt_key_release(QKeyEvent& e);  // true: consumed
  void qt_focus_in();
  void qt_focus_out();
  bool qt_mouse_wheel(QWheelEvent& e) override;
  void qt_drop(const std::vector<std::string>& files);
  // True while the layer hands the widget a character itself: the widget types it
  // without running the pipeline again.
  bool typing_character() const { return typing_character_; }

  // The pipeline without Qt: the same steps for a key given as a VCL key (0 for none)
  // and its character (0 for none). Returns what the widget would be left to do.
  Key_Outcome run_key_down(uint16_t key, TShiftState shift, char character);
  void run_key_up(uint16_t key, TShiftState shift);

  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  void WndProc(TMessage& message) override;

protected:
  TWinControl(TComponent* owner, QWidget* widget);
  virtual void DoEnter();
  virtual void DoExit();
  virtual bool DoMouseWheel(TShiftState shift, int delta, TPoint pos);
  // The previews, then KeyDown (KeyPress, KeyUp); true when the key was zeroed.
  bool DoKeyDown(uint16_t& key, TShiftState shift);
  bool DoKeyPress(char& key);
  bool DoKeyUp(uint16_t& key, TShiftState shift);
  virtual void DropFiles(const std::vector<std::string>& files);
  virtual void AlignControls(TRect client);

private:
  friend class TControl;
  void insert_control(TControl* control);
  void remove_control(TControl* control);

  std::vector<TControl*> controls_;  // not owned here: the child controls, in z order
  std::vector<TWinControl*> tab_list_;  // not owned: the windowed children, in tab order
  int align_lock_ = 0;
  bool aligning_ = false;
  bool tab_stop_ = true;
  int border_width_ = 0;
  bool exiting_ = false;
  bool refocus_after_exit_ = false;
  bool key_from_widget_ = false;  // WM_CHAR comes from the widget's own key event
  bool typing_character_ = false;
  // Whether the control takes key itself rather than leaving it to its form.
  bool wants_dialog_key(uint16_t key);
  // Hands the widget a character to type, past the pipeline.
  void type_character(char c);
  friend class TCustomForm;
};

// A windowed control that paints itself on its Canvas.
class TCustomControl : public TWinControl {
public:
  explicit TCustomControl(TComponent* owner);
  TCanvas* Canvas() { return &canvas_; }
  // Paints the control into a bitmap of its size (tests, screenshots).
  void PaintTo(TBitmap& bitmap);
  // One paint pass on painter (area: the part to repaint): Paint, then the frame
  // (WM_NCPAINT), all on the one painter.
  void qt_paint(QPainter& painter, const QRect& area = QRect());

protected:
  // A painted control over a widget of its own kind (a scroll area, whose viewport
  // paints through qt_paint); the caller points the widget at the control.
  TCustomControl(TComponent* owner, QWidget* widget);
  virtual void Paint() {}
  TCanvas canvas_;
};

// A control without focus that paints itself on its Canvas.
class TGraphicControl : public TControl {
public:
  explicit TGraphicControl(TComponent* owner);
  TCanvas* Canvas() { return &canvas_; }
  void qt_paint(QPainter& painter, const QRect& area = QRect());

protected:
  virtual void Paint() {}
  TCanvas canvas_;
};

// How far parent's visible children reach, from the top left of its AdjustedClientRect:
// x the right edge, y the bottom edge. A child aligned to an edge follows the parent
// along that edge, so only its depth counts; children aligned to the top and bottom
// count one below the other; a client-aligned child does not count. {0, 0}: nothing.
TPoint children_extent(const TWinControl& parent);

// The nearest form up the parent chain (the control itself when it is one), or null;
// with top_form, the form of the window (the last form up the chain).
TCustomForm* GetParentForm(const TControl* control, bool top_form = false);

// Qt key (with the keypad modifier) to VCL virtual key, 0 for none; and shift state.
uint16_t vk_from_qt(int qt_key, unsigned modifiers = 0);
TShiftState shift_from_qt(unsigned modifiers);

}  // namespace vcl
