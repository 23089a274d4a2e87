#include "platform/vcl/vcl_comctrls.h"

#include <algorithm>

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

void TStatusBar::SetPanelText(int index, std::string_view text) {
  if (index < 0 || index >= PanelCount() || panels_[size_t(index)].Text == text) return;
  panels_[size_t(index)].Text = text;
  Invalidate();
}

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
    Canvas()->Font.Assign(*Font());
    Canvas()->Font.Style = p.Bold ? fsBold : 0;
    Canvas()->Brush.Style = TBrushStyle::bsClear;
    unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (p.Alignment == TAlignment::taCenter) flags |= DT_CENTER;
    if (p.Alignment == TAlignment::taRightJustify) flags |= DT_RIGHT;
    TRect text = Rect(r.left + 3, r.top + 1, r.right - 3, r.bottom - 1);
    Canvas()->DrawText(p.Text, text, flags);
    Canvas()->Brush.Style = TBrushStyle::bsSolid;
  }
}

}  // namespace vcl
