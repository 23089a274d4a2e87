// The office pager, a form that fits its contents, and a shape that only frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>

#include "platform/vcl/vcl_extctrls.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_pager.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/win/codepage.h"
#include "support/qt_app.h"

using namespace vcl;

namespace {

void click(TControl* c, TPoint at) {
  const QPoint p(at.x, at.y);
  QMouseEvent press(QEvent::MouseButtonPress, p, c->widget()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(c->widget(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, p, c->widget()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(c->widget(), &release);
}

TPoint middle(const TRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A find-and-replace pager: the same panel moves onto whichever page is active.
struct Two_Pages {
  Two_Pages() {
    form.SetBounds(0, 0, 400, 200);
    pager->SetParent(&form);
    pager->SetBounds(0, 0, 400, 200);
    pager->OnChange = [this](TObject*) {
      ++changes;
      shared->SetParent(pager->ActivePage());
    };
    shared->SetParent(find);
    shared->SetBounds(10, 10, 100, 30);
    form.Show();
  }
  TForm form{nullptr};
  TPager* pager = new TPager(&form);
  TPagerPage* find = new TPagerPage(&form, pager, win::utf8_to_cp1250("Znajdź"));
  TPagerPage* replace = new TPagerPage(&form, pager, win::utf8_to_cp1250("Zamień"));
  TPanel* shared = new TPanel(&form);
  int changes = 0;
};

}  // namespace

TEST(Vcl_Pager, TabsChooseThePageAndItsControlsFollow) {
  Two_Pages p;
  EXPECT_EQ(p.pager->PageCount(), 2);
  EXPECT_EQ(p.pager->ActivePage(), p.find);
  EXPECT_TRUE(p.shared->Showing());
  EXPECT_FALSE(p.replace->Showing());
  // The pages fill the pager below the tab row.
  EXPECT_EQ(p.replace->Top(), p.pager->TabHeight);
  EXPECT_EQ(p.replace->Width(), 400);

  click(p.pager, middle(p.pager->TabRect(1)));
  EXPECT_EQ(p.pager->ActivePageIndex(), 1);
  EXPECT_EQ(p.changes, 1);
  EXPECT_EQ(p.shared->Parent(), p.replace);
  EXPECT_TRUE(p.shared->Showing());
  EXPECT_FALSE(p.find->Showing());
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) p.form.widget()->grab().save(QString(dir) + "/vcl_pager.png");

  struct Case {
    const char* name;
    TPoint at;
    int page;
    int changes;
  };
  const Case cases[] = {
      {"the active tab again", middle(p.pager->TabRect(1)), 1, 1},
      {"beside the tabs", {390, 10}, 1, 1},
      {"on a page", {200, 150}, 1, 1},
      {"the first tab", middle(p.pager->TabRect(0)), 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    click(p.pager, c.at);
    EXPECT_EQ(p.pager->ActivePageIndex(), c.page);
    EXPECT_EQ(p.changes, c.changes);
  }
  // Chosen by code it changes as by a click.
  p.pager->SetActivePage(p.replace);
  EXPECT_EQ(p.changes, 3);
  EXPECT_EQ(p.shared->Parent(), p.replace);
}

TEST(Vcl_Pager, APageDeletedLeavesTheOtherShown) {
  Two_Pages p;
  delete p.find;  // with the panel on it
  EXPECT_EQ(p.pager->PageCount(), 1);
  EXPECT_EQ(p.pager->ActivePage(), p.replace);
  EXPECT_TRUE(p.replace->Showing());
}

// An auto-sized form takes the size of what it holds, as the About box does of its picture.
TEST(Vcl_Form, AutoSizeFitsTheChildren) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 100);
  auto* picture = new TPanel(&form);
  picture->SetParent(&form);
  picture->SetBounds(0, 0, 590, 420);
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  label->SetAutoSize(false);
  label->SetBounds(190, 250, 50, 16);
  form.SetAutoSize(true);
  EXPECT_EQ(form.Width(), 590);
  EXPECT_EQ(form.Height(), 420);
  picture->SetBounds(0, 0, 300, 200);
  form.Show();  // fitted again when shown
  EXPECT_EQ(form.Width(), 300);
  EXPECT_EQ(form.Height(), 266);
}

// A shape with a clear brush draws its one-pixel frame and leaves the inside to what
// lies below.
TEST(Vcl_Shape, AClearBrushOnlyFrames) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 60, 40);
  auto* below = new TPanel(&form);
  below->SetParent(&form);
  below->SetBevelOuter(TBevelCut::bvNone);
  below->SetColor(clRed);
  below->SetBounds(0, 0, 60, 40);
  auto* shape = new TShape(&form);
  shape->SetParent(&form);
  shape->SetBounds(0, 0, 60, 40);
  shape->Pen.Color = clGray;
  shape->Brush.Style = TBrushStyle::bsClear;
  form.Show();
  const QImage image = form.widget()->grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 0), QColor(128, 128, 128));
  EXPECT_EQ(image.pixelColor(59, 39), QColor(128, 128, 128));
  EXPECT_EQ(image.pixelColor(30, 20), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 0, 0));
}
