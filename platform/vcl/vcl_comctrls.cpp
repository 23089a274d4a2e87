/*
 * Draws a status bar from a list of panels and steps a number with two arrow buttons tied to an
 * edit. Button clicks and the edit's arrow keys both end in TUpDown::Click, which reads the typed
 * number, steps it and writes it back through SetPosition. The tie to the edit lasts as long as
 * the key filter, a child object of the edit's widget: when that widget goes, the guarded pointer
 * turns null and the association is over. The status bar keeps no layout; the panel rectangles are
 * computed at each paint.
 */
#include "platform/vcl/vcl_comctrls.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_stdctrls.h"

namespace vcl {

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 200, 19);
  SetAlign(TAlign::alBottom);
  SetTabStop(false);
}

int TStatusBar::AddPanel(const TStatusPanel& panel) {
  panels_.push_back(panel);
  Invalidate();
  return PanelCount() - 1;
}

// Setting the text a panel already has causes no repaint.
void TStatusBar::SetPanelText(int index, std::string_view text) {
  if (index < 0 || index >= PanelCount() || panels_[size_t(index)].Text == text) return;
  panels_[size_t(index)].Text = text;
  Invalidate();
}

// index must be valid. Panels stand 2 pixels apart: with widths 50, 80, 50 in a bar 300 wide,
// panel 2 starts at 52 + 82 = 134 and, being last, stretches to 166 so that it ends at 300. A last
// panel never gets narrower than its own Width.
TRect TStatusBar::PanelRect(int index) const {
  int left = 0;
  for (int i = 0; i < index; ++i) left += panels_[size_t(i)].Width + 2;
  const bool last = index == PanelCount() - 1;
  const int width = last ? std::max(panels_[size_t(index)].Width, ClientWidth() - left) : panels_[size_t(index)].Width;
  return Rect(left, 2, left + width, ClientHeight());
}

void TStatusBar::Paint() {
  Canvas()->Brush.Color = EffectiveColor();
  Canvas()->FillRect(ClientRect());
  for (int i = 0; i < PanelCount(); ++i) {
    const TStatusPanel& p = panels_[size_t(i)];
    const TRect r = PanelRect(i);
    if (p.Bevel != TStatusPanelBevel::pbNone) {
      const bool raised = p.Bevel == TStatusPanelBevel::pbRaised;
      // The left and top edges take one colour, the right and bottom the other; swapping the two
      // turns raised into lowered.
      Canvas()->Pen.Color = raised ? clBtnHighlight : clBtnShadow;
      Canvas()->MoveTo(r.left, r.bottom - 1);
      Canvas()->LineTo(r.left, r.top);
      Canvas()->LineTo(r.right, r.top);
      Canvas()->Pen.Color = raised ? clBtnShadow : clBtnHighlight;
      Canvas()->MoveTo(r.right - 1, r.top);
      Canvas()->LineTo(r.right - 1, r.bottom - 1);
      Canvas()->LineTo(r.left - 1, r.bottom - 1);
    }
    if (p.Text.empty()) continue;
    // Taken afresh from the control for each panel, so one panel's bold does not carry over to the
    // next.
    Canvas()->Font.Assign(*Font());
    Canvas()->Font.Style = p.Bold ? fsBold : 0u;
    // The text goes over the filled bar without a background of its own; the brush is solid again
    // at the end of the round.
    Canvas()->Brush.Style = TBrushStyle::bsClear;
    unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (p.Alignment == TAlignment::taCenter) flags |= DT_CENTER;
    if (p.Alignment == TAlignment::taRightJustify) flags |= DT_RIGHT;
    TRect text = Rect(r.left + 3, r.top + 1, r.right - 3, r.bottom - 1);
    Canvas()->DrawText(p.Text, text, flags);
    Canvas()->Brush.Style = TBrushStyle::bsSolid;
  }
}

// ---- TUpDown -------------------------------------------------------------------------

// The Up and Down keys of the associated edit.
class TUpDown::Key_Filter : public QObject {
public:
  // The edit's widget becomes the parent and deletes the filter with itself.
  Key_Filter(QObject* edit_widget, TUpDown& updown) : QObject(edit_widget), updown_(updown) {}

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // Returning false lets the edit handle the event; only the two arrow keys are taken from it.
    if (e->type() != QEvent::KeyPress || !updown_.ArrowKeys || !updown_.Enabled()) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    updown_.Click(key == Qt::Key_Up ? TUDBtnType::btNext : TUDBtnType::btPrev);
    return true;
  }

private:
  TUpDown& updown_;
};

namespace {
QToolButton* arrow_button(QWidget* parent, Qt::ArrowType arrow) {
  auto* b = new QToolButton(parent);
  b->setArrowType(arrow);
  b->setAutoRepeat(true);
  // A click on an arrow must not take the focus from the edit.
  b->setFocusPolicy(Qt::NoFocus);
  // The size hints are ignored, so the layout can squeeze both buttons into the height of the
  // edit.
  b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  return b;
}
}  // namespace

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner, new Bridge<QWidget>(nullptr)) {
  QWidget* w = widget();
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QToolButton* up = arrow_button(w, Qt::UpArrow);
  QToolButton* down = arrow_button(w, Qt::DownArrow);
  layout->addWidget(up);
  layout->addWidget(down);
  QObject::connect(up, &QToolButton::clicked, w, [this] { Click(TUDBtnType::btNext); });
  QObject::connect(down, &QToolButton::clicked, w, [this] { Click(TUDBtnType::btPrev); });
  SetTabStop(false);
  SetBounds(0, 0, 17, 21);
}

// Takes the filter off an edit that outlives this control; the filter holds a reference to it.
TUpDown::~TUpDown() { SetAssociate(nullptr); }

// associate_ may point to a deleted edit once the filter is gone, so it is read only after this
// test.
TCustomEdit* TUpDown::Associate() const { return key_filter_ ? associate_ : nullptr; }

// Pushes Max up when needed, since clamp requires min_ <= max_: SetMin(150) with Max 100 makes
// both 150 and the position too.
void TUpDown::SetMin(int min) {
  min_ = min;
  max_ = std::max(max_, min_);
  SetPosition(position_);
}

void TUpDown::SetMax(int max) {
  max_ = max;
  min_ = std::min(min_, max_);
  SetPosition(position_);
}

void TUpDown::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
  show_position();
}

void TUpDown::show_position() {
  if (TCustomEdit* edit = Associate()) edit->SetText(std::to_string(position_));
}

// The same edit again changes nothing; null only ends the present association.
void TUpDown::SetAssociate(TCustomEdit* edit) {
  if (Associate() == edit && edit) return;
  if (key_filter_) {
    associate_->widget()->removeEventFilter(key_filter_);
    delete key_filter_.data();
  }
  associate_ = edit;
  if (!edit) return;
  // The edit's parent is shared so that the edit's coordinates apply here too.
  SetParent(edit->Parent());
  SetBounds(edit->Left() + edit->Width(), edit->Top(), Width(), edit->Height());
  key_filter_ = new Key_Filter(edit->widget(), *this);
  edit->widget()->installEventFilter(key_filter_);
  show_position();
}

// With 0 .. 100, a typed "250" counts as 100, and btPrev gives 99. Text that is not wholly a
// number, such as "12a" or an empty one, leaves the last position as the start.
void TUpDown::Click(TUDBtnType button) {
  if (TCustomEdit* edit = Associate()) {
    // The user may have typed a number meanwhile: the step starts from it.
    const std::string text = edit->Text();
    int typed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), typed);
    if (error == std::errc() && end == text.data() + text.size() && !text.empty())
      position_ = std::clamp(typed, min_, max_);
  }
  // Computed in long long, so a step near the ends of int does not overflow.
  const long long step = button == TUDBtnType::btNext ? Increment : -Increment;
  long long next = position_ + step;
  // Wrapping lands on the other end and drops the excess: 95 plus 10 with Max 100 gives Min, not
  // Min plus 4.
  if (next > max_) next = Wrap ? min_ : max_;
  if (next < min_) next = Wrap ? max_ : min_;
  SetPosition(int(next));
  // Called after the edit shows the new number, so the handler can read it there.
  if (OnClick) OnClick(this, button);
}

}  // namespace vcl
