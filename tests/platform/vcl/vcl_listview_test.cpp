/*
 * Checks the report view of the list: column widths and row rectangles, hit tests, selection by
 * keys and mouse, and custom drawing. The tests share one fixture that builds a shown and focused
 * list whose items differ in their state picture. Expected places are worked out from the header
 * and row heights that the list reports, so they hold with any font. Drawing is judged by pixels
 * of a grabbed image, for which each state picture is filled with a single colour.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_listview.h"
#include "support/qt_app.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

// The column dialog's list: a 25-pixel state column, an auto-sized name column, four
// 13 x 13 state pictures (unchecked, checked and the two greyed) and three items.
struct Column_List {
  TForm form{nullptr};
  TImageList checks{nullptr, 13, 13};
  TListView* list = new TListView(&form);

  Column_List() {
    form.SetBounds(0, 0, 300, 200);
    // One plain colour for each picture, so a single pixel inside an icon tells which index was
    // drawn: 0 white, 1 black, 2 silver, 3 gray.
    for (TColor c : {clWhite, clBlack, clSilver, clGray}) {
      TBitmap b;
      b.SetSize(13, 13);
      b.Canvas()->Brush.Color = c;
      b.Canvas()->FillRect(Rect(0, 0, 13, 13));
      checks.Add(b);
    }
    list->SetParent(&form);
    list->SetBounds(0, 0, 200, 150);
    list->RowSelect = true;
    list->StateImages = &checks;
    list->AddColumn()->Width = 25;
    list->AddColumn()->AutoSize = true;
    const char* names[] = {"Zaznaczenie", "Opis", "Ilość"_cp};
    for (int i = 0; i < 3; ++i) {
      TListItem* item = list->AddItem();
      // The first column holds the state icon, so the name goes into the first subitem, which the
      // second column shows.
      item->SubItems.push_back(names[i]);
      // Items 0, 1 and 2 get the pictures 2, 1 and 0: greyed, checked and unchecked.
      item->StateIndex = i == 0 ? 2 : i == 1 ? 1 : 0;
      item->Data = reinterpret_cast<void*>(intptr_t(i));
    }
    form.Show();
    form.widget()->activateWindow();
    list->SetFocus();
    Application->ProcessMessages();
  }
  // Takes coordinates of the whole list widget, header included, so callers add nothing to what
  // ItemRect returns.
  void press(int x, int y) {
    const QPointF p(x, y);
    QMouseEvent down(QEvent::MouseButtonPress, p, list->widget()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->widget(), &down);
    QMouseEvent up(QEvent::MouseButtonRelease, p, list->widget()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(list->widget(), &up);
  }
};

}  // namespace

TEST(Vcl_ListView, ReportViewLaysOutHeaderRowsAndTheAutoSizedColumn) {
  Column_List f;
  EXPECT_EQ(f.list->ColumnWidth(0), 25);
  // The auto-sized column takes what the fixed one leaves of the 200 pixels, which is 175.
  EXPECT_EQ(f.list->ColumnWidth(1), 200 - 25);
  const int header = f.list->HeaderHeight(), row = f.list->ItemHeight();
  // The font usually sets the row height, but a row must never be lower than the 13-pixel picture
  // plus 2.
  EXPECT_GE(row, 13 + 2);
  EXPECT_EQ(f.list->ItemRect(1), Rect(0, header + row, 200, header + 2 * row));
  // The icon starts 2 pixels from the left and is centred in its row: with a row of 17 it would
  // begin (17 - 13) / 2 = 2 pixels below the header.
  EXPECT_EQ(f.list->StateIconRect(0), Bounds(2, header + (row - 13) / 2, 13, 13));
}

TEST(Vcl_ListView, HitTestsTellTheStateIconFromTheRestOfTheRow) {
  Column_List f;
  // Right and bottom lie just outside the icon, so its last pixel is at right - 1 and bottom - 1.
  const TRect s = f.list->StateIconRect(1);
  struct Row {
    const char* name;
    int x, y;
    THitTests expected;
    int item;  // GetItemAt, -1 none
  };
  const int header = f.list->HeaderHeight(), row = f.list->ItemHeight();
  const Row rows[] = {
      {"on the state icon", s.left + 3, s.top + 3, {htOnStateIcon, htOnItem}, 1},
      {"its last pixel", s.right - 1, s.bottom - 1, {htOnStateIcon, htOnItem}, 1},
      {"just right of it", s.right + 1, s.top + 3, {htOnItem}, 1},
      {"on the name", 100, s.top + 3, {htOnLabel, htOnItem}, 1},
      {"below the items", 50, header + 3 * row + 2, {htNowhere}, -1},
      {"on the header", 50, 2, {htNowhere}, -1},
      {"left of the control", -1, 30, {htToLeft}, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(f.list->GetHitTestInfoAt(r.x, r.y), r.expected);
    TListItem* item = f.list->GetItemAt(r.x, r.y);
    // A null item, as below the rows or on the header, is turned into -1 for the comparison.
    EXPECT_EQ(item ? item->Index() : -1, r.item);
  }
}

TEST(Vcl_ListView, KeysAndClicksSelectAndTheSelectEventFollows) {
  Column_List f;
  std::vector<std::string> log;
  // Writes the index with + for selected and - for deselected, so the order of the two events can
  // be compared as well.
  f.list->OnSelectItem = [&](TObject*, TListItem* item, bool on) {
    log.push_back(std::to_string(item->Index()) + (on ? "+" : "-"));
  };
  f.press(100, f.list->ItemRect(1).top + 2);
  EXPECT_EQ(f.list->ItemIndex(), 1);
  uint16_t key = VK_DOWN;
  f.list->KeyDown(key, 0);
  EXPECT_EQ(f.list->ItemIndex(), 2);
  // KeyDown takes the key by reference and may change it, so it is set again before each call.
  key = VK_DOWN;
  f.list->KeyDown(key, 0);
  EXPECT_EQ(f.list->ItemIndex(), 2) << "the last item stays";
  key = VK_HOME;
  f.list->KeyDown(key, 0);
  EXPECT_EQ(f.list->Selected(), f.list->Item(0));
  // The old item is always let go before the new one is chosen, and the Down key on the last item
  // adds no entry.
  EXPECT_EQ(log, (std::vector<std::string>{"1+", "1-", "2+", "2-", "0+"}));
}

// VESSARO_PNG_DIR set: the list is written there as a picture to look at.
TEST(Vcl_ListView, CustomDrawGreysAnItemAndStateImagesShow) {
  Column_List f;
  // Changes only the font colour and leaves the painting to the list. Just item 0, with picture 2,
  // passes the test.
  f.list->OnCustomDrawItem = [&](TObject*, TListItem* item, TCustomDrawState, bool& default_draw) {
    if (item->StateIndex >= 2) f.list->Canvas()->Font.Color = RGB(128, 128, 128);
    default_draw = true;
  };
  // Another item than the greyed one is selected, so the highlight does not mix with the grey text
  // looked for below.
  f.list->SetItemIndex(1);
  const QImage image = f.list->widget()->grab().toImage();
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) image.save(QString::fromLocal8Bit(dir) + "/vcl_listview.png");
  auto pixel = [&](int x, int y) { return from_qcolor(image.pixelColor(x, y)); };
  const TRect s0 = f.list->StateIconRect(0), s1 = f.list->StateIconRect(1);
  // An offset of 6 is the middle of a 13-pixel picture, well clear of its edges.
  EXPECT_EQ(pixel(s0.left + 6, s0.top + 6), clSilver) << "greyed unchecked";
  EXPECT_EQ(pixel(s1.left + 6, s1.top + 6), clBlack) << "checked";
  // At x = 190 the pixel lies far to the right of the name, so it shows that the highlight covers
  // the row and not only the text.
  EXPECT_EQ(pixel(190, s1.top + 2), ColorToRGB(clHighlight)) << "the whole selected row";
  // Some pixel of the first name is grey text.
  bool grey_text = false;
  const TRect r0 = f.list->ItemRect(0);
  // Where the letters fall depends on the font, so the name's area is searched for one matching
  // pixel. It starts at 30, past the 25-pixel icon column.
  for (int y = r0.top; y < r0.bottom; ++y)
    for (int x = 30; x < 120; ++x) grey_text = grey_text || pixel(x, y) == RGB(128, 128, 128);
  EXPECT_TRUE(grey_text);
}
