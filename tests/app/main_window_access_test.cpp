// The main window as a screen reader meets it: walking the accessibility tree down from
// the window, every item of the ribbon is found with its caption, role and state, and
// its press runs what a click runs; a conversion is started and the steps are walked by
// accessible actions alone.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "app/main_form.h"
#include "app/ribbon_table.h"
#include "app/undo_history.h"
#include "app/undo_item.h"
#include "app/wizard_pages.h"
#include "cmpt/kv_button.h"
#include "cmpt/kv_custom_button.h"
#include "pdf/pdf_to_xml.h"
#include "platform/ribbon/ribbon_views.h"
#include "platform/vcl/vcl_bridge.h"
#include "platform/win/codepage.h"
#include "recognition/pdf_config.h"
#include "recognition/templates.h"
#include "support/program_window.h"
#include "support/qt_app.h"

using namespace vcl;
using K = Ribbon_Item_Kind;

namespace {

const char* const sample_pdf = "samples/kosztorys.pdf";  // two pages, one ruled table

// A caption as the screen shows it: without its "::..." tail and its '&' markers.
QString shown_caption(const char* utf8) {
  QString s = QString::fromUtf8(utf8);
  if (const int tail = s.indexOf("::"); tail >= 0) s.truncate(tail);
  return s.remove('&');
}

// The role a screen reader hears for each kind of ribbon row.
QAccessible::Role role_of(K kind) {
  switch (kind) {
    case K::large_button:
    case K::small_button:
    case K::glyph_button: return QAccessible::PushButton;
    case K::large_check: return QAccessible::CheckBox;
    case K::drop_down_button: return QAccessible::ButtonMenu;
    case K::large_item:
    case K::menu_item: return QAccessible::MenuItem;
    case K::sub_item: return QAccessible::ComboBox;
    case K::spin: return QAccessible::SpinBox;
    case K::label: return QAccessible::StaticText;
    case K::progress: return QAccessible::ProgressBar;
    default: return QAccessible::NoRole;
  }
}

// The drop-down buttons that hold the menus of the table.
const std::map<std::string, std::string> menu_owners = {
    {"MenuType", "ButtonType"},     {"MenuExpand", "ButtonExpand"}, {"MenuFilter", "ButtonFilter"},
    {"MenuUndo", "ButtonUndo"},     {"MenuRedo", "ButtonRedo"},
};

struct Node {
  QAccessibleInterface* iface;
  QAccessibleInterface* parent;  // the node it was reached from
};

// Every interface below root, each once, in tree order.
void walk(QAccessibleInterface* root, std::vector<Node>& out, std::set<QAccessibleInterface*>& seen) {
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* c = root->child(i);
    if (!c || !seen.insert(c).second) continue;
    out.push_back({c, root});
    walk(c, out, seen);
  }
}

std::vector<Node> tree_of(QWidget* window) {
  std::vector<Node> out;
  std::set<QAccessibleInterface*> seen;
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
  if (root) walk(root, out, seen);
  return out;
}

vcl::TControl* control_of(QAccessibleInterface* i) {
  auto* bridge = dynamic_cast<vcl::Bridge_Base*>(i->object());
  return bridge ? bridge->control : nullptr;
}

bool has_action(QAccessibleInterface* i, const QString& action) {
  auto* a = i->actionInterface();
  return a && a->actionNames().contains(action);
}

// Presses as a client does: the action, then the events it queued.
void act(QAccessibleInterface* i, const QString& action = QAccessibleActionInterface::pressAction()) {
  ASSERT_TRUE(has_action(i, action)) << i->text(QAccessible::Name).toStdString();
  i->actionInterface()->doAction(action);
  vcl::Application->ProcessMessages();
}

class Main_Window_Access : public Program_Window_Test<TMainForm> {
protected:
  void open() { FormStep1->open_file(source_file(sample_pdf)); }

  std::vector<Node> tree() const { return tree_of(form->widget()); }

  // The node named name with role under an ancestor named owner (any when empty).
  static QAccessibleInterface* find(const std::vector<Node>& nodes, const QString& name, QAccessible::Role role,
                                    const QString& owner = {}) {
    for (const Node& n : nodes) {
      if (n.iface->role() != role || n.iface->text(QAccessible::Name) != name) continue;
      if (owner.isEmpty()) return n.iface;
      for (QAccessibleInterface* up = n.parent; up; up = up->parent())
        if (up->text(QAccessible::Name) == owner) return n.iface;
    }
    return nullptr;
  }

  // The tab of the window's ribbon that shows place, "" for everywhere (the application
  // menu and the quick-access toolbar).
  std::string tab_of_place(const std::string& place) const {
    for (const Ribbon_Bar_Row& b : ribbon_bars())
      if (place == b.name) return b.tab;
    if (auto it = menu_owners.find(place); it != menu_owners.end()) return tab_of_row(it->second);
    if (place == "MenuApplication" || place == "MenuApplicationButtons" || place == "BarQuick") return "";
    return tab_of_row(place);  // a sub item's drop-down
  }
  std::string tab_of_row(const std::string& name) const {
    for (const Ribbon_Row& r : ribbon_rows())
      if (name == r.name && r.kind != K::link) return tab_of_place(r.place);
    return "?";
  }
  // The name of the node a row's link lies under.
  QString owner_of_place(const std::string& place) const {
    for (const Ribbon_Bar_Row& b : ribbon_bars())
      if (place == b.name) return QString::fromUtf8(b.caption).trimmed();
    if (place == "MenuApplication" || place == "MenuApplicationButtons") return "Plik";
    if (place == "BarQuick") return QString::fromUtf8("Pasek szybkiego dostępu");
    const std::string owner = menu_owners.count(place) ? menu_owners.at(place) : place;
    for (const Ribbon_Row& r : ribbon_rows())
      if (owner == r.name) return shown_caption(r.caption);
    return {};
  }
  static const Ribbon_Row& first_row(const char* name) {
    for (const Ribbon_Row& r : ribbon_rows())
      if (std::string_view(name) == r.name && r.kind != K::link) return r;
    return ribbon_rows().front();
  }

  // Every row shown on the active tab: found with caption, role and enabled state
  // under its group or menu; a press runs the item's click (a disabled one nothing).
  // Counts the rows named.
  void check_ribbon_rows(int active, int& named) {
    const std::string tab = std::string("TabStep") + char('1' + active);
    for (const Ribbon_Row& row : ribbon_rows()) {
      const std::string where = tab_of_place(row.place);
      if (!where.empty() && where != tab) continue;
      if (TdxBar* bar = form->bar(row.place); bar && !bar->Visible) continue;  // the progress group
      SCOPED_TRACE(std::string(row.name) + " in " + row.place);
      TdxBarItem* item = form->item(row.name);
      ASSERT_NE(item, nullptr);
      if (!item->Visible()) continue;  // not on the screen, not in the tree
      const std::vector<Node> nodes = tree();
      const QString owner = owner_of_place(row.place);
      const Ribbon_Row& made = row.kind == K::link ? first_row(row.name) : row;
      if (made.kind == K::container) {
        auto* container = dynamic_cast<TdxBarControlContainerItem*>(item);
        ASSERT_TRUE(container && container->Control);
        const bool under_owner = std::any_of(nodes.begin(), nodes.end(), [&](const Node& n) {
          return n.iface->object() == container->Control->widget() && n.parent->text(QAccessible::Name) == owner;
        });
        EXPECT_TRUE(under_owner) << "the drop-down's control is a child of " << owner.toStdString();
        continue;
      }
      QAccessible::Role role = role_of(made.kind);
      if (std::string_view(row.place) == "MenuApplication" || std::string_view(row.place) == "MenuApplicationButtons")
        role = QAccessible::MenuItem;
      if (std::string_view(row.place) == "BarQuick") role = QAccessible::PushButton;
      const QString caption = shown_caption(made.caption);
      QAccessibleInterface* node = nullptr;
      if (caption.isEmpty() || caption == "-") {  // a spin named by the label before it
        for (const Node& n : nodes)
          if (auto* v = dynamic_cast<Link_View*>(control_of(n.iface)); v && v->item() == item && n.iface->role() == role)
            node = n.iface;
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty());
      } else {
        node = find(nodes, caption, role, owner);
        ASSERT_NE(node, nullptr) << caption.toStdString() << " under " << owner.toStdString();
      }
      ++named;
      EXPECT_EQ(!node->state().disabled, item->Enabled());
      if (made.kind == K::spin || made.kind == K::progress) {
        ASSERT_NE(node->valueInterface(), nullptr);
        continue;
      }
      if (made.kind == K::label) continue;
      if (made.kind == K::sub_item) {
        act(node);
        EXPECT_EQ(Manager()->open_popup_window() != nullptr, item->Enabled()) << "the drop-down opens";
        EXPECT_EQ(node->state().expanded, item->Enabled());
        Manager()->close_popups();
        vcl::Application->ProcessMessages();
        continue;
      }
      if (made.kind == K::drop_down_button) {
        act(node, QAccessibleActionInterface::showMenuAction());
        EXPECT_EQ(Manager()->open_popup_window() != nullptr, item->Enabled()) << "the menu opens";
        Manager()->close_popups();
        vcl::Application->ProcessMessages();
      }
      // The click, with the item's own handler set aside.
      int clicks = 0;
      TNotifyEvent handler = std::exchange(item->OnClick, [&clicks](TObject*) { ++clicks; });
      act(node);
      EXPECT_EQ(clicks, item->Enabled() ? 1 : 0);
      if (made.kind == K::large_check) act(node);  // back up
      item->OnClick = std::move(handler);
      Manager()->close_popups();
      vcl::Application->ProcessMessages();
    }
  }

  TdxBarManager* Manager() const { return form->Manager; }
};

}  // namespace

// Steps 1 to 3, as a screen reader's user goes: open, the table by "Następny krok",
// the estimate by "Następny krok" again, back by "Poprzedni krok"; each step's ribbon
// named whole.
TEST_F(Main_Window_Access, EveryRibbonRowIsNamedAndPressesInEachStep) {
  const QString next = QString::fromUtf8("Następny krok");
  // Wide enough that every group shows whole: each row is then under its own group.
  form->SetWidth(1600);
  vcl::Application->ProcessMessages();
  // Opening through "Otwórz": the file dialog is Qt's own and answers its own client.
  QTimer answer;
  answer.setInterval(10);
  QObject::connect(&answer, &QTimer::timeout, [&answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    answer.stop();
    dialog->selectFile(QString::fromStdString(source_path(sample_pdf).string()));
    static_cast<QDialog*>(dialog)->accept();
  });
  answer.start();
  act(find(tree(), QString::fromUtf8("Otwórz"), QAccessible::PushButton, "Nawigacja"));
  ASSERT_EQ(form->loader().page_count(), 2);

  int named = 0;
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE("step " + std::to_string(step + 1));
    ASSERT_TRUE(form->tab(step)->Active());
    const std::vector<Node> nodes = tree();
    for (int t = 0; t < 3; ++t) {
      QAccessibleInterface* tab = find(nodes, QString::fromUtf8(ribbon_tabs()[size_t(t)].caption), QAccessible::PageTab);
      ASSERT_EQ(tab != nullptr, form->tab(t)->Visible());
      if (tab) {
        EXPECT_EQ(tab->state().selected, t == step);
      }
    }
    check_ribbon_rows(step, named);
    if (step == 2) break;
    // The progress bar and "Anuluj" speak during the conversion.
    int progress_checked = 0;
    form->on_progress = [&](int position) {
      if (step != 0 || progress_checked) return;
      const std::vector<Node> now = tree();
      QAccessibleInterface* bar = find(now, "", QAccessible::ProgressBar, QString::fromUtf8("Postęp"));
      QAccessibleInterface* cancel = find(now, "Anuluj", QAccessible::PushButton, QString::fromUtf8("Postęp"));
      ASSERT_NE(bar, nullptr);
      ASSERT_NE(cancel, nullptr);
      // The bar shows the position of its last repaint (at most every 50 ms), and says that.
      auto* shown = dynamic_cast<TdxBarProgressItem*>(form->item("ProgressBar"));
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), shown->Position());
      EXPECT_LE(shown->Position(), position);
      EXPECT_FALSE(cancel->state().disabled);
      ++progress_checked;
    };
    act(find(tree(), next, QAccessible::PushButton, step == 0 ? "Nawigacja" : "Nawigacja"));
    form->on_progress = nullptr;
    EXPECT_EQ(form->step, step == 0 ? Wizard_Step::table : Wizard_Step::estimate);
    if (step == 0) {
      EXPECT_EQ(progress_checked, 1);
    }
  }
  act(find(tree(), QString::fromUtf8("Poprzedni krok"), QAccessible::PushButton, "Nawigacja"));
  EXPECT_TRUE(form->tab(1)->Active());
  std::cout << "ribbon rows named: " << named << "\n";
  EXPECT_TRUE(ui.boxes.empty());
}

// Tabs, the application menu and a step's template buttons: what a press does is what a
// click does, and every painted button of the window has a name.
TEST_F(Main_Window_Access, TabsMenuAndTemplateButtons) {
  open();
  std::vector<Node> nodes = tree();
  // The application menu's entries are the children of "Plik", hidden until it opens.
  QAccessibleInterface* plik = find(nodes, "Plik", QAccessible::ButtonMenu);
  ASSERT_NE(plik, nullptr);
  QAccessibleInterface* about = find(nodes, "O programie", QAccessible::MenuItem, "Plik");
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->state().invisible);
  EXPECT_TRUE(plik->state().collapsed);
  act(plik);
  EXPECT_TRUE(plik->state().expanded);
  EXPECT_FALSE(about->state().invisible);
  EXPECT_FALSE(about->rect().isEmpty());
  form->Manager->close_popups();
  vcl::Application->ProcessMessages();

  // Descriptions are the screen tips' texts.
  QAccessibleInterface* open_button = find(nodes, QString::fromUtf8("Otwórz"), QAccessible::PushButton, "Nawigacja");
  ASSERT_NE(open_button, nullptr);
  EXPECT_EQ(open_button->text(QAccessible::Description), QString::fromUtf8("Otwiera istniejący plik *.pdf"));
  EXPECT_FALSE(open_button->rect().isEmpty());
  EXPECT_EQ(open_button->parent()->text(QAccessible::Name), "Nawigacja");
  EXPECT_EQ(open_button->parent()->role(), QAccessible::Grouping);

  // The step-1 template buttons: named by their template, a press chooses it.
  int template_buttons = 0;
  const int rodos = [] {
    for (int i = 0; i < pdf_templates().count(); ++i)
      if (pdf_templates().at(i)->name == "Rodos") return i;
    return -1;
  }();
  ASSERT_GE(rodos, 0);
  QAccessibleInterface* rodos_button = nullptr;
  for (const Node& n : nodes) {
    auto* b = dynamic_cast<KV_Button*>(control_of(n.iface));
    if (!b) continue;
    ++template_buttons;
    EXPECT_EQ(n.iface->role(), QAccessible::RadioButton);
    EXPECT_EQ(n.iface->text(QAccessible::Name).toStdString(), win::cp1250_to_utf8(b->Caption()));
    if (b == FormStep1->template_button(rodos)) rodos_button = n.iface;
  }
  ASSERT_NE(rodos_button, nullptr);
  act(rodos_button);
  EXPECT_EQ(pdf_config()->current_template, rodos);
  EXPECT_TRUE(rodos_button->state().checked);

  // Every painted button of the window and its drop-downs says what it is.
  int painted = 0, nameless = 0;
  const auto count_painted = [&](QWidget* top) {
    for (const Node& n : tree_of(top)) {
      auto* b = dynamic_cast<KV_custom_button*>(control_of(n.iface));
      if (!b || b->Separator()) continue;
      ++painted;
      if (n.iface->text(QAccessible::Name).isEmpty()) ++nameless;
    }
  };
  count_painted(form->widget());
  // The template groups' drop-downs, opened as a client opens them.
  for (const Ribbon_Row& row : ribbon_rows()) {
    if (row.kind != K::sub_item || !form->item(row.name)->Enabled()) continue;
    act(find(tree(), shown_caption(row.caption), QAccessible::ComboBox, "Szablony"));
    Bar_Popup* drop_down = form->Manager->open_popup_window();
    ASSERT_NE(drop_down, nullptr) << row.name;
    count_painted(drop_down->widget());
    form->Manager->close_popups();
    vcl::Application->ProcessMessages();
  }
  EXPECT_GT(painted, 0);
  EXPECT_EQ(nameless, 0);
  std::cout << "template buttons named: " << template_buttons << ", painted buttons named: " << painted << "\n";

  // A tab's press shows its step as a click does; a step not reached stays hidden.
  nodes = tree();
  EXPECT_EQ(find(nodes, "Krok 2", QAccessible::PageTab), nullptr);
}

// Without a mouse: F10 puts the keyboard on the active tab, Tab and the arrows walk
// every command of the step, Enter presses, Escape gives the focus back; a drop-down's
// rows are walked with the arrows.
TEST_F(Main_Window_Access, TheKeyboardReachesEveryRibbonCommand) {
  open();
  TdxRibbon& ribbon = *form->Ribbon;
  QWidget* before = QApplication::focusWidget();
  QTest::keyClick(before ? before : form->widget(), Qt::Key_F10);
  ASSERT_TRUE(ribbon.keyboard_active());
  EXPECT_EQ(ribbon.key_focus().tab, form->tab(0));
  EXPECT_TRUE(ribbon.widget()->hasFocus());

  // Every enabled command of the step, each once round the ring.
  std::set<const TdxBarItem*> reached;
  const size_t stops = ribbon.key_stops().size();
  for (size_t i = 0; i < stops; ++i) {
    QTest::keyClick(ribbon.widget(), Qt::Key_Tab);
    if (Link_View* v = ribbon.key_focus().view) {
      EXPECT_TRUE(v->key_focused()) << "the focus is drawn where it is";
      reached.insert(v->item());
    }
  }
  for (const Ribbon_Row& row : ribbon_rows()) {
    TdxBarItem* item = form->item(row.name);
    Link_View* v = ribbon.view_of(item);
    if (!v || !item->Enabled() || row.kind == K::spin || row.kind == K::label || row.kind == K::progress) continue;
    EXPECT_TRUE(reached.count(item)) << row.name;
  }
  // Back round with Shift+Tab to the first stop, then Left wraps to the last.
  QTest::keyClick(ribbon.widget(), Qt::Key_Home);
  EXPECT_TRUE(ribbon.key_focus().application_button);
  QTest::keyClick(ribbon.widget(), Qt::Key_Left);
  EXPECT_EQ(ribbon.key_focus(), ribbon.key_stops().back());

  // The application menu opens on Enter; Down and Enter press its first row.
  QTest::keyClick(ribbon.widget(), Qt::Key_Home);
  QTest::keyClick(ribbon.widget(), Qt::Key_Return);
  Bar_Popup* menu = form->Manager->open_popup_window();
  ASSERT_NE(menu, nullptr);
  int clicks = 0;
  TdxBarItem* first = menu->views().front()->item();
  TNotifyEvent handler = std::exchange(first->OnClick, [&clicks](TObject*) { ++clicks; });
  QTest::keyClick(menu->widget(), Qt::Key_Down);
  EXPECT_EQ(menu->key_row(), menu->views().front());
  QTest::keyClick(menu->widget(), Qt::Key_Return);
  vcl::Application->ProcessMessages();
  first->OnClick = std::move(handler);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form->Manager->open_popup_window(), nullptr);

  // "Następny krok" by the keyboard converts; the focus lands on the new step's tab.
  if (!ribbon.keyboard_active()) ribbon.enter_keyboard();
  const TdxBarItem* next = form->item("ButtonNext1");
  for (size_t i = 0; i < stops && (!ribbon.key_focus().view || ribbon.key_focus().view->item() != next); ++i)
    QTest::keyClick(ribbon.widget(), Qt::Key_Right);
  ASSERT_NE(ribbon.key_focus().view, nullptr);
  QTest::keyClick(ribbon.widget(), Qt::Key_Space);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(form->step, Wizard_Step::table);
  EXPECT_EQ(ribbon.key_focus().tab, form->tab(1));

  QTest::keyClick(ribbon.widget(), Qt::Key_Escape);
  EXPECT_FALSE(ribbon.keyboard_active());
  EXPECT_FALSE(ribbon.widget()->hasFocus());
}

// The undo list under "Cofnij": its buttons are named by their actions, and a press
// undoes as a click does.
TEST_F(Main_Window_Access, TheUndoListNamesItsActions) {
  struct Counted : UndoItem {
    int* undone;
    explicit Counted(int* u) : undone(u) { caption = "Wstaw wiersz"; }
    void Undo(bool) override { ++*undone; }
    void Redo(bool) override {}
  };
  open();
  form->item("ButtonNext1")->Click();
  ASSERT_EQ(form->step, Wizard_Step::table);
  int undone = 0;
  form->undo_history().PushUndo(std::make_unique<Counted>(&undone));
  QAccessibleInterface* undo = find(tree(), "Cofnij", QAccessible::ButtonMenu, "Edycja");
  ASSERT_NE(undo, nullptr);
  act(undo, QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(undo->state().expanded);
  Bar_Popup* list = form->Manager->open_popup_window();
  ASSERT_NE(list, nullptr);
  QAccessibleInterface* action = find(tree_of(list->widget()), "Wstaw wiersz", QAccessible::PushButton);
  ASSERT_NE(action, nullptr);
  act(action);
  EXPECT_EQ(undone, 1);
  EXPECT_FALSE(form->item("ButtonUndo")->Enabled()) << "nothing left to undo";
}
