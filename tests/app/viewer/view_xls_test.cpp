// The spreadsheet view on the screen (offscreen): an empty sheet with its column letters
// and row numbers over white cells, panned by whole cells with the mouse held down on the
// cells, scrolled a row per wheel notch and by the grid's keys.
#include "app/viewer/view_xls.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>

#include "cmpt/kv_tree_grid.h"
#include "support/qt_app.h"

using namespace vcl;

namespace {

TEST(Sheet_View, ColumnLetters) {
  const struct { int index; const char* letters; } rows[] = {
      {0, "A"}, {1, "B"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {255, "IV"}, {701, "ZZ"}, {702, "AAA"},
  };
  for (const auto& r : rows) EXPECT_EQ(ViewXls::column_letters(r.index), r.letters) << r.index;
}

struct Shown_Sheet : ::testing::Test {
  Tfrm_view_xls sheet;
  KV_tree_grid& grid = *sheet.grid;
  QWidget* cells = static_cast<QAbstractScrollArea*>(grid.widget())->viewport();

  Shown_Sheet() {
    sheet.SetBounds(0, 0, 640, 400);
    sheet.Show();
    QApplication::processEvents();
  }
  std::string cell_text(int col, int row) {
    GridCellDataType d;
    grid.GetCellData(col, row, &d);
    return d.text;
  }
  QPoint centre(int col, int row) const {
    const TRect r = grid.CellRect(col, row);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  QImage picture() {
    const QImage image = grid.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return image;
  }
  void wheel_over_cells(int delta) {
    const QPoint at = centre(2, 2);
    QWheelEvent e(at, cells->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(cells, &e);
  }
};

TEST_F(Shown_Sheet, LettersAndNumbersOverWhiteCells) {
  EXPECT_EQ(grid.Name, "grid");
  EXPECT_EQ(grid.ColCount(), ViewXls::sheet_cols + 1);
  EXPECT_EQ(grid.RowCount(), ViewXls::sheet_rows + 1);
  EXPECT_EQ(cell_text(1, 0), "A");
  EXPECT_EQ(cell_text(3, 0), "C");
  EXPECT_EQ(cell_text(ViewXls::sheet_cols, 0), "IV");
  EXPECT_EQ(cell_text(0, 1), "1");
  EXPECT_EQ(cell_text(0, 12), "12");
  EXPECT_EQ(cell_text(2, 2), "");
  EXPECT_EQ(cell_text(0, 0), "") << "the corner holds nothing, not even the grid's menu button";

  grid.SetFocus();
  QApplication::processEvents();
  const QImage image = picture();
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) image.save(QString(dir) + "/sheet_view.png");
  // Every data cell is white, the current one too; the headers are not.
  for (const auto& [col, row] : {std::pair{1, 1}, {2, 1}, {1, 2}, {4, 7}})
    EXPECT_EQ(image.pixel(centre(col, row)), qRgb(255, 255, 255)) << col << "," << row;
  EXPECT_NE(image.pixel(centre(1, 0)), qRgb(255, 255, 255));
  EXPECT_NE(image.pixel(centre(0, 1)), qRgb(255, 255, 255));
}

TEST_F(Shown_Sheet, MouseHeldDownPansByWholeCells) {
  const int col_step = grid.ColWidths(1) + grid.GridLineWidth();
  const int row_step = grid.RowHeights(1) + grid.GridLineWidth();
  const QPoint from = centre(4, 6);
  QTest::mouseMove(cells, from);
  EXPECT_EQ(grid.Cursor(), TCursor::crSizeAll);
  EXPECT_EQ(cells->cursor().shape(), Qt::SizeAllCursor);

  const int col = grid.Col(), row = grid.Row();
  QTest::mousePress(cells, Qt::LeftButton, {}, from);
  // Less than a cell moves nothing; the mouse going left and up brings later cells in.
  QTest::mouseMove(cells, from - QPoint(col_step / 2, row_step / 2));
  EXPECT_EQ(grid.LeftCol(), 1);
  EXPECT_EQ(grid.TopRow(), 1);
  QTest::mouseMove(cells, from - QPoint(col_step * 5 / 2, row_step * 3 / 2));
  EXPECT_EQ(grid.LeftCol(), 3);
  EXPECT_EQ(grid.TopRow(), 2);
  // Back past the start: the sheet stops at its first cell.
  QTest::mouseMove(cells, from + QPoint(col_step * 3, row_step * 3));
  EXPECT_EQ(grid.LeftCol(), 1);
  EXPECT_EQ(grid.TopRow(), 1);
  QTest::mouseMove(cells, from - QPoint(col_step, 0));
  QTest::mouseRelease(cells, Qt::LeftButton, {}, from - QPoint(col_step, 0));
  EXPECT_EQ(grid.LeftCol(), 2);
  EXPECT_EQ(grid.Col(), col) << "panning chooses no cell";
  EXPECT_EQ(grid.Row(), row);

  // Released, the mouse moves the sheet no more; over a header the cursor is the usual one.
  QTest::mouseMove(cells, from - QPoint(col_step * 2, 0));
  EXPECT_EQ(grid.LeftCol(), 2);
  QTest::mouseMove(cells, centre(3, 0));
  EXPECT_EQ(grid.Cursor(), TCursor::crDefault);
  EXPECT_NE(cells->cursor().shape(), Qt::SizeAllCursor);
}

TEST_F(Shown_Sheet, WheelScrollsOneRowPerNotch) {
  const struct { int delta, top; bool handled; } rows[] = {
      {-120, 2, true}, {-360, 5, true}, {60, 4, true}, {-1, 5, true}, {480, 1, true}, {120, 1, false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(sheet.wheel(r.delta), r.handled) << r.delta;
    EXPECT_EQ(grid.TopRow(), r.top) << r.delta;
  }
  // The wheel over the grid itself goes the same way and leaves the current cell.
  const int row = grid.Row();
  wheel_over_cells(-240);
  EXPECT_EQ(grid.TopRow(), 3);
  EXPECT_EQ(grid.Row(), row);
}

TEST_F(Shown_Sheet, KeysMoveThroughTheSheet) {
  grid.SetFocus();
  QApplication::processEvents();
  QTest::keyClick(cells, Qt::Key_PageDown);
  EXPECT_GT(grid.TopRow(), 1);
  QTest::keyClick(cells, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(grid.TopRow(), 1);
  for (int i = 0; i < 20; ++i) QTest::keyClick(cells, Qt::Key_Right);
  EXPECT_GT(grid.LeftCol(), 1);
  const QImage image = picture();
  EXPECT_EQ(image.pixel(centre(grid.Col(), grid.Row())), qRgb(255, 255, 255)) << "the current cell stays white";
}

TEST(Sheet_View, MadeHidden) {
  Tfrm_view_xls sheet;
  EXPECT_FALSE(sheet.Visible());
  EXPECT_EQ(sheet.PopupMenu, nullptr) << "the page gives the menu";
}

}  // namespace
