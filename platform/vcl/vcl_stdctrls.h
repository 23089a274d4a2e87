#pragma once
// The standard controls: labels, panels, buttons, check boxes, edits, memos, pictures,
// paint boxes and progress bars.
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_image.h"  // TImage, once declared here
#include "platform/vcl/vcl_strings.h"

class QPushButton;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

namespace vcl {

class TLabel : public TGraphicControl {
public:
  explicit TLabel(TComponent* owner);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool auto_size);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool word_wrap);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout layout);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  // Fits the size to the text now (AutoSize does it on every change).
  void AdjustBounds();

protected:
  void Paint() override;
  void caption_changed() override;
  void apply_font() override;

private:
  unsigned text_flags() const;
  bool auto_size_ = true;
  bool word_wrap_ = false;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TTextLayout layout_ = TTextLayout::tlTop;
  bool transparent_ = true;
};

class TPanel : public TCustomControl {
public:
  explicit TPanel(TComponent* owner);
  TBevelCut BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TBevelCut cut);
  TBevelCut BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TBevelCut cut);
  int BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int width);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  // Fits the panel round its children after every alignment (aligned children count
  // only across their edge), keeping its border, bevels and BorderWidth.
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool auto_size);
  // Transparent: the panel leaves its background unpainted, the parent shows through.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  bool FullRepaint = true;
  bool Locked = false;  // kept for the forms; nothing reads it
  TRect AdjustedClientRect() const override;

protected:
  // Outer bevel, BorderWidth in Color, inner bevel; the inside filled with Color
  // unless Transparent, then the caption.
  void Paint() override;
  void AlignControls(TRect client) override;
  // The size that holds the children (the present one without children).
  void auto_size_to_children();

private:
  bool auto_size_ = false;
  bool transparent_ = false;
  bool auto_sizing_ = false;
  TBevelCut bevel_outer_ = TBevelCut::bvRaised;
  TBevelCut bevel_inner_ = TBevelCut::bvNone;
  int bevel_width_ = 1;
  TAlignment alignment_ = TAlignment::taCenter;
};

class TButton : public TWinControl {
public:
  explicit TButton(TComponent* owner);
  void Click() override;
  bool Default = false;  // pressed by Enter
  bool Cancel = false;   // pressed by Escape
  TModalResult ModalResult = mrNone;
  QPushButton* qt_button() const { return button_; }

protected:
  void caption_changed() override;

private:
  QPushButton* button_;  // not owned: the control's widget
};

class TCheckBox : public TWinControl {
public:
  explicit TCheckBox(TComponent* owner);
  bool Checked() const;
  // Changing the state fires OnClick, as a click would.
  void SetChecked(bool checked);
  // Changes the state and runs no OnClick: a state put back from elsewhere (an undo)
  // must not run the handler that records a new change.
  void SetCheckedWithoutClick(bool checked);
  TAlignment Alignment = TAlignment::taRightJustify;
  // The width that shows the whole caption beside the box, in the control's font.
  int CaptionWidth() const;

protected:
  void caption_changed() override;

private:
  QCheckBox* box_;  // not owned: the control's widget
  bool updating_ = false;
};

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The single-line edit. Positions count characters from 0. With BorderStyle bsSingle and
// no 3-D look the widget draws no frame of its own: the control paints a flat one
// (WM_NCPAINT), one pixel outside the text.
class TCustomEdit : public TWinControl {
public:
  explicit TCustomEdit(TComponent* owner);
  std::string Text() const;
  // Sets the text as the program does: Modified becomes false.
  void SetText(std::string_view text);
  int MaxLength() const;
  void SetMaxLength(int length);
  bool ReadOnly() const;
  void SetReadOnly(bool read_only);
  bool AutoSelect = true;
  void SetPasswordChar(char c);
  int SelStart() const;
  // Puts the caret there and drops the selection.
  void SetSelStart(int start);
  int SelLength() const;
  // Selects length characters from SelStart (the caret moves to their end).
  void SetSelLength(int length);
  std::string SelText() const;
  // Replaces the selection (or inserts at the caret), as typing would.
  void SetSelText(std::string_view text);
  void SelectAll();
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  // Room between the frame and the text on either side (EM_SETMARGINS).
  void SetMargins(int left, int right);
  int LeftMargin() const { return left_margin_; }
  int RightMargin() const { return right_margin_; }
  // Whether the user changed the text since it was last set by the program.
  bool Modified() const;
  void SetModified(bool modified);
  TEditCharCase CharCase() const { return char_case_; }
  void SetCharCase(TEditCharCase char_case);
  TBorderStyle BorderStyle() const { return border_style_; }  // bsNone or bsSingle
  void SetBorderStyle(TBorderStyle style);
  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool ctl3d);
  // The flat frame is the control's own (single border, no 3-D look).
  bool FlatFrame() const { return border_style_ == TBorderStyle::bsSingle && !ctl3d_; }
  // A right click shows the widget's own edit menu, never PopupMenu.
  bool DefaultPopup = false;
  // Sets the text and the caret as typing does (Modified, Change): for a KeyPress that
  // types the character itself, e.g. overwriting.
  void SetTypedText(std::string_view text, int caret);
  TNotifyEvent OnChange;
  QLineEdit* qt_edit() const { return edit_; }
  bool qt_context_menu(int x, int y) override;

protected:
  // The text changed, by the user or the program: OnChange.
  virtual void Change();
  void DoEnter() override;
  void apply_color() override;
  void WndProc(TMessage& message) override;
  // Paints the flat frame of a single border without 3-D look in color.
  void paint_flat_frame(TCanvas& canvas, TColor color);
  // The colour of the flat frame; controls with their own frame colours answer theirs.
  virtual TColor flat_frame_color() const { return cl3DDkShadow; }

private:
  void apply_frame();
  QLineEdit* edit_;  // not owned: the control's widget
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TEditCharCase char_case_ = TEditCharCase::ecNormal;
  TBorderStyle border_style_ = TBorderStyle::bsSingle;
  bool ctl3d_ = true;
  bool casing_ = false;
  int left_margin_ = 0, right_margin_ = 0;
};

class TEdit : public TCustomEdit {
public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomMemo;

// The lines of a memo, live: reading asks the widget, writing changes it.
class TMemoStrings : public TStrings {
public:
  explicit TMemoStrings(TCustomMemo& memo) : memo_(memo) {}
  // An empty last line (the text ends in a line break) is not counted.
  int Count() const override;
  std::string Strings(int index) const override;
  void SetString(int index, std::string_view text) override;
  void Insert(int index, std::string_view text, TObject* object = nullptr) override;
  void Delete(int index) override;
  void Clear() override;
  std::string Text() const override;
  void SetText(std::string_view text) override;

private:
  TCustomMemo& memo_;  // not owned: the memo owns its lines
};

// The multi-line edit. Text and positions count a line break as "\r\n" (two characters),
// as the program reads them.
class TCustomMemo : public TWinControl {
public:
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;
  std::string Text() const;  // lines joined with "\r\n"
  // Sets the text as the program does: Modified becomes false.
  void SetText(std::string_view text);
  TStrings* Lines() { return &lines_; }
  const TStrings* Lines() const { return &lines_; }
  void AddLine(std::string_view line) { lines_.Add(line); }
  bool ReadOnly() const;
  void SetReadOnly(bool read_only);
  void SetScrollBars(TScrollStyle style);
  TScrollStyle ScrollBars() const;
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool wrap);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);
  std::string SelText() const;
  void SelectAll();
  bool Modified() const;
  void SetModified(bool modified);
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle style);
  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool ctl3d);
  bool FlatFrame() const { return border_style_ == TBorderStyle::bsSingle && !ctl3d_; }
  bool DefaultPopup = false;
  // The formatting rectangle: where the text goes, in client coordinates (EM_GETRECT,
  // EM_SETRECT). The rest of the client area stays empty in the background colour.
  TRect FormatRect() const;
  void SetFormatRect(const TRect& r);
  // Lines as shown, wrapped lines counted each (EM_GETLINECOUNT); at least 1.
  int LineCount() const;
  // Sets the text and the caret (counted as for SelStart) as typing does.
  void SetTypedText(std::string_view text, int caret);
  // The position (counted as for SelStart) of the character boundary nearest to a client
  // point, as a click there would put the caret (EM_CHARFROMPOS).
  int CharFromPos(int x, int y) const;
  TNotifyEvent OnChange;
  QPlainTextEdit* qt_memo() const { return memo_; }
  bool qt_context_menu(int x, int y) override;

protected:
  virtual void Change();
  void KeyPress(char& key) override;
  void apply_color() override;
  void WndProc(TMessage& message) override;
  void paint_flat_frame(TCanvas& canvas, TColor color);
  virtual TColor flat_frame_color() const { return cl3DDkShadow; }
  // Paints the frame over the widget's own painting (called by the widget).
  friend class Memo_Widget;
  void paint_frame_now();

private:
  void apply_frame();
  void apply_margins();
  // Between the program's positions (CR LF) and the widget's (one character per break).
  int to_widget_position(int position) const;
  int from_widget_position(int position) const;
  QPlainTextEdit* memo_;  // not owned: the control's widget
  TMemoStrings lines_{*this};
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TBorderStyle border_style_ = TBorderStyle::bsSingle;
  bool ctl3d_ = true;
  bool word_wrap_ = true;
  TRect format_rect_{};
  bool format_rect_set_ = false;
};

class TMemo : public TCustomMemo {
public:
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

class TPaintBox : public TGraphicControl {
public:
  explicit TPaintBox(TComponent* owner) : TGraphicControl(owner) {}
  TNotifyEvent OnPaint;

protected:
  void Paint() override {
    if (OnPaint) OnPaint(this);
  }
};

class TProgressBar : public TWinControl {
public:
  explicit TProgressBar(TComponent* owner);
  int Min() const;
  int Max() const;
  int Position() const;
  void SetRange(int min, int max);
  void SetMax(int max) { SetRange(Min(), max); }
  void SetPosition(int position);

private:
  QProgressBar* bar_;  // not owned: the control's widget
};

}  // namespace vcl
