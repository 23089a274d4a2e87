#include "platform/ribbon/ribbon.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace vcl {

class TdxScreenTipWindow::Tip_Panel : public TCustomControl {
public:
  explicit Tip_Panel(TdxScreenTipWindow* window) : TCustomControl(window), window_(window) {}

protected:
  void Paint() override {
    Canvas()->Brush.Color = clInfoBk;
    Canvas()->FillRect(ClientRect());
    Canvas()->Brush.Color = clGray;
    Canvas()->FrameRect(ClientRect());
    Canvas()->Brush.Style = TBrushStyle::bsClear;
    Canvas()->Font.Color = clInfoText;
    Canvas()->Font.Style = fsBold;
    TRect r = Rect(6, 4, Width() - 6, Height() - 4);
    const int h = Canvas()->DrawText(window_->header(), r, DT_NOPREFIX);
    Canvas()->Font.Style = 0;
    r.top += h + (window_->header().empty() ? 0 : 4);
    Canvas()->DrawText(window_->description(), r, DT_WORDBREAK | DT_NOPREFIX);
  }

private:
  TdxScreenTipWindow* window_;  // not owned
};

TdxScreenTipWindow::TdxScreenTipWindow() : TCustomForm(nullptr) {
  SetBorderStyle(TBorderStyle::bsNone);
  SetFormStyle(TFormStyle::fsStayOnTop);
  widget()->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
  panel_ = new Tip_Panel(this);
  panel_->SetParent(this);
  panel_->SetAlign(TAlign::alClient);
}

void TdxScreenTipWindow::set_tip(const std::string& header, const std::string& description) {
  header_ = header;
  description_ = description;
  TCanvas measure;
  measure.Font.Assign(*Font());
  measure.Font.Style = fsBold;
  TRect h = Rect(0, 0, 200, 0);
  const int header_height = header.empty() ? 0 : measure.DrawText(header, h, DT_CALCRECT | DT_NOPREFIX) + 4;
  measure.Font.Style = 0;
  TRect d = Rect(0, 0, 200, 0);
  const int text_height = measure.DrawText(description, d, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SetBounds(Left(), Top(), std::max({h.Width(), d.Width(), 60}) + 12, header_height + text_height + 8);
  panel_->Invalidate();
}

TdxRibbonButton::TdxRibbonButton(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 56, 66); }

void TdxRibbonButton::Paint() {
  TRect r = ClientRect();
  Canvas()->Brush.Style = TBrushStyle::bsClear;
  Canvas()->DrawText(Caption(), r, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
}

TdxRibbon::TdxRibbon(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 400, 92);
  SetColor(0xFAF1E9);
}

TdxRibbon::~TdxRibbon() = default;

TdxRibbonButton* TdxRibbon::add_button(std::string_view caption, std::string_view hint) {
  auto* b = new TdxRibbonButton(this);
  b->SetCaption(caption);
  b->SetHint(hint);
  int left = 4;
  for (TdxRibbonButton* other : buttons_) left = std::max(left, other->Left() + other->Width() + 2);
  b->SetBounds(left, 22, 56, 66);
  b->SetParent(this);
  buttons_.push_back(b);
  TdxRibbonButton* item = b;
  b->OnMouseMove = [this, item](TObject*, TShiftState, int, int) { show_item_hint(item); };
  return b;
}

void TdxRibbon::show_item_hint(TdxRibbonButton* item) {
  if (!item) return;
  const TPoint proposed = item->ClientToScreen({0, item->Height()});
  if (hint_keeper) {
    hint_window_ = hint_keeper->create_view(item->Hint(), "");
  } else {
    hint_window_ = std::make_unique<TdxScreenTipWindow>();
    hint_window_->set_tip("", item->Hint());
  }
  if (!hint_window_) return;
  const TPoint at = hint_keeper ? hint_keeper->hint_position(proposed) : proposed;
  hint_window_->SetBounds(at.x, at.y, hint_window_->Width(), hint_window_->Height());
  hint_window_->Show();
}

void TdxRibbon::hide_hint() { hint_window_.reset(); }

void TdxRibbon::Paint() { Canvas()->FillRect(ClientRect()); }

}  // namespace vcl
