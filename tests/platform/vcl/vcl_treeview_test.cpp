// The tree view as a list of switchable columns uses it: a picture per node from the
// image list, colours chosen per node while it is drawn, the node under the mouse in
// the mouse handlers' own coordinates, and a collapse that the handler undoes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_graphics.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_treeview.h"
#include "support/qt_app.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

// Hands the event straight to the widget through sendEvent, so the handlers have run by the time
// this returns. The point is in the widget's own coordinates; the global one is derived from it.
void send_mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  // Qt's held buttons leave out the one just released, so a release names its button but holds
  // none, and a move here stands for the bare pointer. A press or double click names and holds the
  // same button.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
  QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Two pictures, plain red and plain blue.
void add_pictures(TImageList& images) {
  // The sheet is 32 wide and the list's pictures are 16, so one Add gives two pictures: index 0
  // red, index 1 blue.
  TBitmap sheet;
  sheet.SetSize(32, 16);
  sheet.Canvas()->Brush.Color = clRed;
  sheet.Canvas()->FillRect(Rect(0, 0, 16, 16));
  sheet.Canvas()->Brush.Color = clBlue;
  sheet.Canvas()->FillRect(Rect(16, 0, 32, 16));
  images.Add(sheet);
}

struct Tree_Form {
  Tree_Form() {
    form.SetBounds(0, 0, 240, 200);
    tree = new TTreeView(&form);
    tree->SetParent(&form);
    tree->SetAlign(TAlign::alClient);
    add_pictures(images);
    root = tree->Items()->Add(nullptr, "Wszystkie");
    first = tree->Items()->AddChild(root, "Opis");
    second = tree->Items()->AddChild(root, "Ilość"_cp);
    // Children of a closed node have an empty visualItemRect, so centre() and row_has_color() need
    // the root open.
    root->Expand(false);
    form.Show();
    Application->ProcessMessages();
  }
  // Qt delivers a scroll area's mouse events to its viewport, and visualItemRect answers in
  // viewport coordinates, so the points from centre() go to this widget.
  QWidget* viewport() const { return tree->qt_tree()->viewport(); }
  QPoint centre(TTreeNode* node) const { return tree->qt_tree()->visualItemRect(node->qt_item()).center(); }
  QImage shot() const { return tree->widget()->grab().toImage(); }

  TForm form{nullptr};
  TTreeView* tree = nullptr;
  TImageList images{nullptr, 16, 16};
  TTreeNode* root = nullptr;
  TTreeNode* first = nullptr;
  TTreeNode* second = nullptr;
};

// Whether some pixel of the node's row has colour c.
bool row_has_color(const Tree_Form& f, TTreeNode* node, QColor c) {
  // Each call grabs the widget anew, which paints it again and so runs OnCustomDrawItem if it is
  // set.
  const QImage image = f.shot();
  // The row is known in viewport coordinates but the picture is of the whole widget, so the row is
  // shifted by the viewport's offset inside it.
  const QRect r = f.tree->qt_tree()->visualItemRect(node->qt_item())
                      .translated(f.viewport()->mapTo(f.tree->widget(), QPoint(0, 0)));
  // QRect's bottom and right are the last pixels inside, hence <=. The bounds test skips any part
  // of the row that lies outside the picture.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.pixelColor(x, y) == c) return true;
  return false;
}

TEST(Tree_View, NodePicturesFollowTheirIndexAndTheList) {
  Tree_Form f;
  f.first->SetImageIndex(1);
  EXPECT_FALSE(row_has_color(f, f.first, QColor(0, 0, 255))) << "no list yet: no picture";
  // The index was set before the list was there; attaching the list has to bring up picture 1
  // without setting the index again.
  f.tree->SetImages(&f.images);
  EXPECT_TRUE(row_has_color(f, f.first, QColor(0, 0, 255)));
  f.first->SetImageIndex(0);
  EXPECT_TRUE(row_has_color(f, f.first, QColor(255, 0, 0)));
  EXPECT_FALSE(row_has_color(f, f.first, QColor(0, 0, 255)));
  f.first->SetImageIndex(-1);
  EXPECT_FALSE(row_has_color(f, f.first, QColor(255, 0, 0)));
  EXPECT_EQ(f.second->ImageIndex(), -1);
}

TEST(Tree_View, CustomDrawGivesEachNodeItsColours) {
  Tree_Form f;
  std::vector<TTreeNode*> asked;
  f.tree->OnCustomDrawItem = [&](TObject*, TTreeNode* node, TCustomDrawState, bool& default_draw) {
    asked.push_back(node);
    if (node == f.second) f.tree->Canvas()->Brush.Color = RGB(0, 200, 0);
    default_draw = true;
  };
  EXPECT_TRUE(row_has_color(f, f.second, QColor(0, 200, 0)));
  // This is a fresh grab, after one in which the handler turned the brush green, so a colour
  // carried over from one node to another would show here.
  EXPECT_FALSE(row_has_color(f, f.first, QColor(0, 200, 0)));
  EXPECT_NE(std::find(asked.begin(), asked.end(), f.first), asked.end()) << "asked for every node";

  // A handler that draws the node itself: nothing else is drawn there.
  f.tree->OnCustomDrawItem = [&](TObject*, TTreeNode* node, TCustomDrawState, bool& default_draw) {
    // Returning early leaves default_draw as it came in, so the other nodes take the usual
    // drawing.
    if (node != f.first) return;
    f.tree->Canvas()->Brush.Color = RGB(200, 0, 200);
    f.tree->Canvas()->FillRect(f.tree->Canvas()->ClipRect());
    default_draw = false;
  };
  EXPECT_TRUE(row_has_color(f, f.first, QColor(200, 0, 200)));
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) f.shot().save(QString(dir) + "/tree_view.png");
}

TEST(Tree_View, MouseHandlersFindTheNodeUnderThePointer) {
  Tree_Form f;
  std::vector<TTreeNode*> pressed, moved;
  // The handler passes x and y on unchanged, so the test holds only if the mouse events and
  // GetNodeAt use the same coordinates.
  f.tree->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    pressed.push_back(f.tree->GetNodeAt(x, y));
  };
  f.tree->OnMouseMove = [&](TObject*, TShiftState, int x, int y) { moved.push_back(f.tree->GetNodeAt(x, y)); };
  send_mouse(f.viewport(), QEvent::MouseButtonPress, f.centre(f.second));
  send_mouse(f.viewport(), QEvent::MouseButtonRelease, f.centre(f.second));
  send_mouse(f.viewport(), QEvent::MouseMove, f.centre(f.first));
  // Five pixels above the viewport's bottom edge, where the three short rows of this form do not
  // reach.
  send_mouse(f.viewport(), QEvent::MouseMove, QPoint(10, f.viewport()->height() - 5));
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(pressed[0], f.second);
  ASSERT_GE(moved.size(), 2u) << "moves without a button are heard";
  // Counted from the end, so extra moves heard earlier do no harm; the size check above keeps the
  // subtraction from going below zero.
  EXPECT_EQ(moved[moved.size() - 2], f.first);
  EXPECT_EQ(moved.back(), nullptr) << "below the last node";
}

TEST(Tree_View, ACollapseTheHandlerUndoesLeavesTheNodeOpen) {
  Tree_Form f;
  std::vector<TTreeNode*> collapsed;
  // Reopens the node from inside the notification itself, while the collapse is still being
  // reported.
  f.tree->OnCollapsed = [&](TObject*, TTreeNode* node) {
    collapsed.push_back(node);
    node->Expand(false);
  };
  f.tree->SetShowButtons(false);
  send_mouse(f.viewport(), QEvent::MouseButtonPress, f.centre(f.root));
  send_mouse(f.viewport(), QEvent::MouseButtonRelease, f.centre(f.root));
  // Qt sends a double click in place of the second press, so the whole gesture is press, release,
  // double click, release.
  send_mouse(f.viewport(), QEvent::MouseButtonDblClick, f.centre(f.root));
  send_mouse(f.viewport(), QEvent::MouseButtonRelease, f.centre(f.root));
  Application->ProcessMessages();
  EXPECT_EQ(collapsed, std::vector<TTreeNode*>{f.root}) << "the user's double click";
  EXPECT_TRUE(f.root->Expanded());
  f.root->Collapse(false);
  EXPECT_EQ(collapsed.size(), 2u) << "a collapse by code is told too";
  EXPECT_TRUE(f.root->Expanded());
  // Root is the only top-level node, so its first child can come next only while root is really
  // open.
  EXPECT_EQ(f.root->GetNextVisible(), f.first);
}

}  // namespace
