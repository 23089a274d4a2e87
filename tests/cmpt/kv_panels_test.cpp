/*
 * Checks the panel controls by painting them into bitmaps and reading single pixels, and by
 * reading sizes and properties after a change of state. The tests put their controls on a fresh
 * form through Holder, or through Caption_Form, which adds a caption panel with a child. Border
 * colours are set to red and blue so that a pixel tells which of the two was used. The last test
 * registers the look rules and runs the look hook over a form with several kinds of control.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <string>
#include <vector>

#include "cmpt/kv_caption_panel.h"
#include "cmpt/kv_custom_button.h"
#include "cmpt/kv_panel.h"
#include "cmpt/kv_panel_look.h"
#include "cmpt/kv_splitter.h"
#include "cmpt/kv_sum_panel.h"
#include "kv/kvtxlib/ui/kv_look.h"
#include "platform/vcl/vcl_forms.h"
#include "support/qt_app.h"
#include "support/widget_events.h"

using namespace vcl;

namespace {

TColor pixel(const TBitmap& b, int x, int y) { return from_qcolor(b.image().pixelColor(x, y)); }

// A form that holds whatever the test puts on it.
struct Holder {
  TForm form{nullptr};
  Holder() { form.SetBounds(0, 0, 400, 300); }
  template <class T>
  T* add(int w, int h) {
    // The form is the owner as well as the parent, and the tests do not delete what they add. The
    // controls share the corner (10, 10), so several on one form overlap.
    auto* c = new T(&form);
    c->SetParent(&form);
    c->SetBounds(10, 10, w, h);
    return c;
  }
};

}  // namespace

TEST(KV_Panel, FillPlainOrGradientAndTransparency) {
  struct Row {
    const char* name;
    TColor lo, hi;
    bool transparent;
    TBevelCut outer;
    TColor top, bottom;  // inside the bevel, at the top and the bottom
  };
  // The colour differs from both black and white, so a plain fill cannot be taken for the ground
  // or for an end of the gradient.
  const TColor face = 0x00C8FF;
  const Row rows[] = {
      {"both gradient ends black: plain", 0, 0, false, TBevelCut::bvRaised, face, face},
      {"one end black: a gradient", 0, clWhite, false, TBevelCut::bvRaised, clWhite, clBlack},
      {"transparent without bevels: the ground shows", 0, 0, true, TBevelCut::bvNone, clBlack, clBlack},
      {"transparent with a bevel: opaque", 0, 0, true, TBevelCut::bvLowered, face, face},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Holder h;
    auto* panel = h.add<KV_Panel>(40, 100);
    panel->SetColor(face);
    panel->SetBevelOuter(row.outer);
    // Index 0 is the colour at the bottom and index 1 the one at the top, as the gradient row with
    // black and white shows.
    panel->set_grad(0, row.lo);
    panel->set_grad(1, row.hi);
    panel->set_transparent(row.transparent);
    TBitmap shot;
    shot.SetSize(40, 100);
    // The ground is painted black beforehand, so a panel that leaves out its fill shows up as
    // clBlack.
    shot.Canvas()->Brush.Color = clBlack;
    shot.Canvas()->FillRect(Rect(0, 0, 40, 100));
    // image() gives a const reference; the cast lets the panel paint over the prepared ground in
    // the bitmap itself.
    QPainter painter(const_cast<QImage*>(&shot.image()));
    panel->qt_paint(painter);
    painter.end();
    const TColor top = pixel(shot, 20, 2), bottom = pixel(shot, 20, 97);
    if (row.lo == row.hi) {
      EXPECT_EQ(top, row.top);
      EXPECT_EQ(bottom, row.bottom);
    } else {
      // The samples lie a few rows inside the ends, so they are near the end colours but not equal
      // to them: a linear run over 100 rows would give about 250 at row 2 and about 8 at row 97.
      EXPECT_GT(GetRValue(top), 230) << "near the top colour";
      EXPECT_LT(GetRValue(bottom), 40) << "near the bottom colour";
    }
  }
}

TEST(KV_Panel, BevelsInTheTwoBorderColours) {
  Holder h;
  auto* panel = h.add<KV_Panel>(30, 30);
  panel->set_colors(kv_border_lo, clRed);
  panel->set_colors(kv_border_hi, clBlue);
  panel->set_colors(5, clLime);  // ignored
  TBitmap raised;
  panel->PaintTo(raised);
  EXPECT_EQ(pixel(raised, 0, 10), clBlue) << "raised: light at the left";
  EXPECT_EQ(pixel(raised, 29, 10), clRed);
  // Lowering swaps the colours: the left edge, blue while raised, must now be red.
  panel->SetBevelOuter(TBevelCut::bvLowered);
  TBitmap lowered;
  panel->PaintTo(lowered);
  EXPECT_EQ(pixel(lowered, 0, 10), clRed);
}

namespace {

// A caption panel with two children, as a dialog holds it.
struct Caption_Form : Holder {
  // The initialisers run in the order of declaration, after the base class has built the form that
  // add() needs.
  KV_CaptionPanel* panel = add<KV_CaptionPanel>(200, 150);
  TPanel* child = new TPanel(&form);
  Caption_Form() {
    child->SetParent(panel);
    // The child fills the area the panel leaves to its children, so its Top() gives the height of
    // the strip.
    child->SetAlign(TAlign::alClient);
    panel->SetCaption("Szczegoly");
    form.Show();
  }
};

}  // namespace

TEST(KV_CaptionPanel, CollapsingKeepsTheStripAndExpandingGivesBackTheSize) {
  Caption_Form f;
  EXPECT_EQ(f.child->Top(), 23) << "children below the strip";
  f.panel->set_expanded(false);
  EXPECT_EQ(f.panel->Height(), 23);
  EXPECT_EQ(f.panel->Constraints()->MinHeight(), 23);
  EXPECT_FALSE(f.child->Visible());
  // The minimum height of 23 set by collapsing holds this back. Expanding must release it to 0
  // again and bring back the height of 150 from before the collapse, not the 5 asked for here.
  f.panel->SetHeight(5);
  EXPECT_EQ(f.panel->Height(), 23) << "no lower than the strip";
  f.panel->set_expanded(true);
  EXPECT_EQ(f.panel->Height(), 150);
  EXPECT_EQ(f.panel->Constraints()->MinHeight(), 0);
  EXPECT_TRUE(f.child->Visible());
}

TEST(KV_CaptionPanel, AHandlerThatRefusesLeavesEverything) {
  Caption_Form f;
  f.panel->OnCollapse = [](TObject*, bool& allow) { allow = false; };
  f.panel->set_expanded(false);
  EXPECT_TRUE(f.panel->Expanded());
  EXPECT_EQ(f.panel->Height(), 150);
  // The panel has to be really collapsed before a refused expansion can be tried, so the first
  // handler is taken off.
  f.panel->OnCollapse = nullptr;
  f.panel->set_expanded(false);
  f.panel->OnExpand = [](TObject*, bool& allow) { allow = false; };
  f.panel->set_expanded(true);
  EXPECT_FALSE(f.panel->Expanded());
  EXPECT_EQ(f.panel->Height(), 23);
}

TEST(KV_CaptionPanel, OnlyAClickOnTheStripToggles) {
  Caption_Form f;
  int clicks = 0;
  f.panel->OnClick = [&](TObject*) { ++clicks; };
  // The child covers the body; a click there would be the child's, so the panel's own
  // body is reached with the child hidden.
  f.child->Hide();
  click_at(f.panel, {50, 60});
  EXPECT_TRUE(f.panel->Expanded());
  // The strip is 23 pixels high, so y = 10 hits it and y = 60 does not. The strip stays at the top
  // when collapsed, which is why the same point expands the panel again.
  click_at(f.panel, {50, 10});
  EXPECT_FALSE(f.panel->Expanded());
  click_at(f.panel, {50, 10});
  EXPECT_TRUE(f.panel->Expanded());
  EXPECT_EQ(clicks, 3) << "the click event runs either way";
}

TEST(KV_CaptionPanel, StoredCollapsedItCollapsesWhenLoaded) {
  Holder h;
  h.form.BeginLoading();
  auto* panel = h.add<KV_CaptionPanel>(200, 120);
  panel->BeginLoading();
  panel->set_expanded(false);
  EXPECT_EQ(panel->Height(), 120) << "while loading only stored";
  // Ending the form's loading also ends the panel's. Only now does the stored state take effect,
  // and the 120 is kept as the height to go back to.
  h.form.EndLoading();
  EXPECT_FALSE(panel->Expanded());
  EXPECT_EQ(panel->Height(), 23);
  panel->set_expanded(true);
  EXPECT_EQ(panel->Height(), 120);
}

TEST(KV_sum_panel, WidthFollowsTheTextAndUpdatesHoldThePaint) {
  Holder h;
  auto* sum = h.add<KV_sum_panel>(10, 24);
  sum->SetBorderWidth(3);
  TCanvas measure;
  // The expected widths are measured with the panel's own font; another font would give other
  // numbers.
  measure.Font.Assign(*sum->get_font());
  sum->set_text("");
  EXPECT_EQ(sum->Width(), measure.TextWidth("  ") + 6) << "empty: two blanks and the borders";
  sum->MinWidth = 60;
  // The new minimum is applied by this explicit call. Two blanks with 3 pixels of border on either
  // side are narrower than 60, so the minimum wins.
  sum->update_width();
  EXPECT_EQ(sum->Width(), 60);
  sum->set_text("Razem: 1 234,56 zl");
  EXPECT_EQ(sum->Width(), std::max(60, measure.TextWidth("Razem: 1 234,56 zl  ") + 6));

  // The calls nest: two BeginUpdate need two EndUpdate, and after the first of these the count is
  // still 1.
  sum->BeginUpdate();
  sum->BeginUpdate();
  TBitmap held;
  held.SetSize(sum->Width(), 24);
  sum->PaintTo(held);
  EXPECT_EQ(pixel(held, 0, 0), clWhite) << "not painted while updating";
  sum->EndUpdate();
  EXPECT_EQ(sum->UpdateCount(), 1);
  sum->EndUpdate();
  sum->Colors()->set_color(kci_border_hi, clBlue);
  TBitmap shown;
  sum->PaintTo(shown);
  EXPECT_EQ(pixel(shown, 0, 0), clBlue) << "painted again after the last EndUpdate";
  EXPECT_GT(sum->GetPanelTextSize(), 2);
}

TEST(KV_GroupBox, EtchedFrameInItsColoursUnderTheCaption) {
  Holder h;
  auto* box = h.add<KV_GroupBox>(100, 60);
  box->set_colors(kv_border_lo, clRed);
  box->set_colors(kv_border_hi, clBlue);
  box->SetCaption("Zakres");
  TBitmap shot;
  box->PaintTo(shot);
  TCanvas measure;
  // The frame's top line runs through the middle of the caption's height: a text height of 13
  // gives row 5. The side edges are probed ten rows lower, clear of that line.
  const int line = measure.TextHeight("0") / 2 - 1;
  EXPECT_EQ(pixel(shot, 0, line + 10), clRed);
  EXPECT_EQ(pixel(shot, 1, line + 10), clBlue);
  EXPECT_EQ(pixel(shot, 99, line + 10), clBlue);
  EXPECT_NE(pixel(shot, 10, line), clRed) << "the caption covers the line";
}

TEST(KV_splitter, StripesPatternAndLines) {
  Holder h;
  auto* splitter = h.add<KV_splitter>(8, 100);
  splitter->SetColor(clWhite);
  splitter->set_colors(kv_border_lo, clRed);
  splitter->set_colors(kv_border_hi, clBlue);
  splitter->set_bevel_type(bvtStripes);
  const TBitmap& p = splitter->pattern();
  // The probed pixels fit diagonals that repeat every four pixels: (1, 0) and (0, 3) both have x -
  // y equal to 1 modulo 4, so both are blue.
  EXPECT_EQ(pixel(p, 0, 0), clRed);
  EXPECT_EQ(pixel(p, 3, 3), clRed);
  EXPECT_EQ(pixel(p, 1, 0), clBlue);
  EXPECT_EQ(pixel(p, 0, 3), clBlue);
  EXPECT_EQ(pixel(p, 2, 0), clWhite);
  splitter->SetBeveled(true);
  TBitmap shot;
  shot.SetSize(8, 100);
  QPainter painter(const_cast<QImage*>(&shot.image()));
  splitter->qt_paint(painter);
  painter.end();
  EXPECT_EQ(pixel(shot, 4, 4), clRed) << "the pattern tiles from the corner";
}

TEST(Kv_Panel_Look, RulesRestyleTheLibrarysClasses) {
  kv_register_panel_look_rules();
  kv_register_panel_look_rules();  // a second call adds nothing
  Holder h;
  auto* panel = h.add<KV_Panel>(50, 50);
  auto* splitter = h.add<KV_splitter>(8, 50);
  auto* button = h.add<KV_custom_button>(50, 20);
  auto* caption = h.add<KV_CaptionPanel>(50, 50);
  auto* sum = h.add<KV_sum_panel>(50, 20);
  // A plain TSplitter stands beside the library's own to show that the rules reach it too, with
  // the bevel and the pattern resize style.
  auto* plain_splitter = h.add<TSplitter>(8, 50);
  Kv_Look_Params params;
  app_look_hook(&h.form, false, params);
  EXPECT_EQ(panel->ColorBorderLo(), 0xE3B28Du);
  EXPECT_EQ(panel->ColorBorderHi(), clWhite);
  EXPECT_FALSE(panel->FullRepaint);
  EXPECT_EQ(splitter->Color(), 0xF2DAC2u);
  EXPECT_EQ(splitter->BevelType(), bvtStripes);
  EXPECT_EQ(splitter->ColorBorderLo(), 0xD57833u);
  EXPECT_EQ(splitter->MinSize, 8);
  EXPECT_TRUE(splitter->Beveled());
  EXPECT_TRUE(plain_splitter->Beveled());
  EXPECT_EQ(plain_splitter->ResizeStyle, TResizeStyle::rsPattern);
  EXPECT_TRUE(button->Flat());
  EXPECT_EQ(caption->Color(), 0xFAF1E9u);
  EXPECT_EQ(caption->Colors()->BorderHi(), clBtnHighlight);
  EXPECT_EQ(caption->Colors()->BorderLo(), 0xE3B28Du);
  EXPECT_FALSE(sum->ParentFont());
  EXPECT_EQ(sum->Colors()->BorderLo(), clBtnShadow);
}
