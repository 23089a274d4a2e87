#pragma once
// The standard controls: labels, panels, buttons, check boxes, edits, memos, pictures,
// paint boxes and progress bars.
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/vcl_controls.h"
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
  TAlignment Alignment = TAlignment::taRightJustify;

protected:
  void caption_changed() override;

private:
  QCheckBox* box_;  // not owned: the control's widget
  bool updating_ = false;
};

class TEdit : public TWinControl {
public:
  explicit TEdit(TComponent* owner);
  std::string Text() const;
  void SetText(std::string_view text);
  int MaxLength() const;
  void SetMaxLength(int length);
  bool ReadOnly() const;
  void SetReadOnly(bool read_only);
  bool AutoSelect = true;
  void SetPasswordChar(char c);
  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);
  void SelectAll();
  TNotifyEvent OnChange;
  QLineEdit* qt_edit() const { return edit_; }

protected:
  void DoEnter() override;
  void apply_color() override;

private:
  QLineEdit* edit_;  // not owned: the control's widget
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TWinControl {
public:
  explicit TMemo(TComponent* owner);
  std::string Text() const;  // lines joined with "\r\n"
  void SetText(std::string_view text);
  std::vector<std::string> Lines() const;
  void AddLine(std::string_view line);
  bool ReadOnly() const;
  void SetReadOnly(bool read_only);
  void SetScrollBars(TScrollStyle style);
  void SetWordWrap(bool wrap);
  TNotifyEvent OnChange;
  QPlainTextEdit* qt_memo() const { return memo_; }

protected:
  void apply_color() override;

private:
  QPlainTextEdit* memo_;  // not owned: the control's widget
};

class TImage : public TGraphicControl {
public:
  explicit TImage(TComponent* owner);
  TBitmap* Picture() { return &picture_; }
  // Call after changing the picture.
  void PictureChanged();
  bool AutoSize = false;
  bool Stretch = false;
  bool Center = false;
  bool Transparent = false;

protected:
  void Paint() override;

private:
  TBitmap picture_;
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
