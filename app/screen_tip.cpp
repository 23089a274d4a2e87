/*
 * Shows a two-part tip: a bold header beside an optional glyph, with a word-wrapped description
 * below. CalcHintRect measures both parts and Paint draws them, so fonts, text flags and gaps must
 * agree in the two methods, or text is cut off. With a null tip_ both fall back to the plain hint
 * window.
 */
#include "app/screen_tip.h"

#include <algorithm>

using namespace vcl;

namespace {
constexpr int MARGIN = 6;
constexpr int TEXT_WIDTH = 200;
}  // namespace

TScreenTip::TScreenTip(TdxBarScreenTip* tip) : THintWindow(nullptr), tip_(tip) {}

TRect TScreenTip::CalcHintRect(int max_width, std::string_view hint) {
  if (!tip_) return THintWindow::CalcHintRect(max_width, hint);
  TCanvas measure;
  measure.Font.Assign(*Font());
  measure.Font.Style = fsBold;
  // Without DT_WORDBREAK the header keeps to one line and can widen the window past TEXT_WIDTH;
  // only the description wraps there.
  TRect header = Rect(0, 0, TEXT_WIDTH, 0);
  int header_height = tip_->Header.empty() ? 0 : measure.DrawText(tip_->Header, header, DT_CALCRECT | DT_NOPREFIX);
  const int glyph_width = tip_->HeaderGlyph.isNull() ? 0 : tip_->HeaderGlyph.width() + 4;
  if (!tip_->HeaderGlyph.isNull()) header_height = std::max(header_height, tip_->HeaderGlyph.height());
  measure.Font.Style = 0;
  TRect text = Rect(0, 0, TEXT_WIDTH, 0);
  const int text_height =
      tip_->Description.empty() ? 0 : measure.DrawText(tip_->Description, text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  const int width = std::max({header.Width() + glyph_width, text.Width(), 60}) + 2 * MARGIN;
  return Rect(0, 0, width, header_height + (text_height ? text_height + 4 : 0) + 2 * MARGIN - 4);
}

void TScreenTip::ActivateHint(const TRect& screen_rect, std::string_view hint) {
  THintWindow::ActivateHint(screen_rect, hint);
}

void TScreenTip::Paint() {
  if (!tip_) return THintWindow::Paint();
  TCanvas* c = Canvas();
  c->Brush.Color = clInfoBk;
  c->FillRect(ClientRect());
  c->Brush.Color = clGray;
  c->FrameRect(ClientRect());
  c->Brush.Style = TBrushStyle::bsClear;
  c->Font.Assign(*Font());
  c->Font.Color = clInfoText;
  c->Font.Style = fsBold;
  int left = MARGIN;
  int header_height = 0;
  if (!tip_->HeaderGlyph.isNull()) {
    TBitmap glyph;
    glyph.Assign(tip_->HeaderGlyph);
    c->Draw(MARGIN, MARGIN, glyph);
    left += glyph.Width() + 4;
    header_height = glyph.Height();
  }
  TRect r = Rect(left, MARGIN, Width() - MARGIN, Height() - MARGIN);
  if (!tip_->Header.empty()) header_height = std::max(header_height, c->DrawText(tip_->Header, r, DT_NOPREFIX));
  c->Font.Style = 0;
  // The description starts below the taller of glyph and header. With a 32-pixel glyph and a
  // 14-pixel header that is 6 + 32 + 4 = 42; with neither it is 6.
  r = Rect(MARGIN, MARGIN + header_height + (header_height ? 4 : 0), Width() - MARGIN, Height() - MARGIN);
  c->DrawText(tip_->Description, r, DT_WORDBREAK | DT_NOPREFIX);
}
