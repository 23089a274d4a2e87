// The main window as a screen reader meets it: walking the accessibility tree down from
// the window, every item of the ribbon is found with its caption, role and state, and
// its press runs what a click runs; a conversion is started and the steps are walked by
// accessible actions alone.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/about_form.h"
#include "app/def_template_form.h"
#include "app/find_replace_form.h"
#include "app/main_form.h"
#include "app/pdf_config_form.h"
#include "app/step2_form.h"
#include "app/ribbon_table.h"
#include "app/undo_history.h"
#include "app/undo_item.h"
#include "app/wizard_pages.h"
#include "cmpt/kv_button.h"
#include "cmpt/kv_custom_button.h"
#include "kv/kvtxlib/ui/kv_dlg_message.h"
#include "pdf/pdf_to_xml.h"
#include "platform/access/control_access.h"
#include "platform/ribbon/ribbon_views.h"
#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_radio.h"
#include "platform/vcl/vcl_winevents.h"
#include "platform/win/codepage.h"
#include "recognition/pdf_config.h"
#include "recognition/templates.h"
#include "support/program_window.h"
#include "support/qt_app.h"

using namespace vcl;
using K = Ribbon_Item_Kind;

namespace {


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

// Whether a walk goes into the cells of the tables (the step-2 and step-3 grids).
enum class Table_Cells { walked, left_out };

// Every interface below root, each once, in tree order.
void walk(QAccessibleInterface* root, std::vector<Node>& out, std::set<QAccessibleInterface*>& seen,
          Table_Cells cells) {
  if (cells == Table_Cells::left_out && root->role() == QAccessible::Table) return;
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* c = root->child(i);
    if (!c || !seen.insert(c).second) continue;
    out.push_back({c, root});
    walk(c, out, seen, cells);
  }
}

std::vector<Node> tree_of(QWidget* window, Table_Cells cells = Table_Cells::walked) {
  std::vector<Node> out;
  std::set<QAccessibleInterface*> seen;
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
  if (root) walk(root, out, seen, cells);
  return out;
}

vcl::TControl* control_of(QAccessibleInterface* i) {
  auto* bridge = dynamic_cast<vcl::Bridge_Base*>(i->object());
  return bridge ? bridge->control : nullptr;
}

// Hears the events on their way to Qt while it lives.
struct Listening {
  explicit Listening(vcl::Qt_Event_Observer observer) : previous(vcl::set_qt_event_observer(std::move(observer))) {}
  ~Listening() { vcl::set_qt_event_observer(std::move(previous)); }
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;
  vcl::Qt_Event_Observer previous;
};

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
  void open() { form->step1_page()->open_file(source_file(sample_pdf)); }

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
      // No ribbon row lies in a grid: the walk leaves the grids' thousands of cells out.
      const std::vector<Node> nodes = tree_of(form->widget(), Table_Cells::left_out);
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

namespace {

// Each step's ribbon a test of its own (0 for step 1), the steps before it walked.
class Main_Window_Access_Step : public Main_Window_Access, public ::testing::WithParamInterface<int> {};

}  // namespace

// Steps 1 to 3, as a screen reader's user goes: open, the table by "Następny krok",
// the estimate by "Następny krok" again, back by "Poprzedni krok"; the step's ribbon
// named whole.
TEST_P(Main_Window_Access_Step, EveryRibbonRowIsNamedAndPresses) {
  const int checked_step = GetParam();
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
    dialog->selectFile(QString::fromStdString(source_path(bill_sample_pdf).string()));
    static_cast<QDialog*>(dialog)->accept();
  });
  answer.start();
  act(find(tree(), QString::fromUtf8("Otwórz"), QAccessible::PushButton, "Nawigacja"));
  ASSERT_EQ(form->loader().page_count(), 2);

  int named = 0;
  for (int step = 0; step <= checked_step; ++step) {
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
    if (step == checked_step) check_ribbon_rows(step, named);
    if (step == checked_step) break;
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
    act(find(tree(), next, QAccessible::PushButton, "Nawigacja"));
    form->on_progress = nullptr;
    EXPECT_EQ(form->document().step, step == 0 ? Wizard_Step::table : Wizard_Step::estimate);
    if (step == 0) {
      EXPECT_EQ(progress_checked, 1);
    }
  }
  if (checked_step == 2) {
    act(find(tree(), QString::fromUtf8("Poprzedni krok"), QAccessible::PushButton, "Nawigacja"));
    EXPECT_TRUE(form->tab(1)->Active());
  }
  std::cout << "ribbon rows named: " << named << "\n";
  EXPECT_TRUE(ui.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, Main_Window_Access_Step, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "Step" + std::to_string(info.param + 1); });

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
    if (b == form->step1_page()->template_button(rodos)) rodos_button = n.iface;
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
  EXPECT_EQ(form->document().step, Wizard_Step::table);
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
  ASSERT_EQ(form->document().step, Wizard_Step::table);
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

// A template group's drop-down and the step-1 list without a mouse: the arrows walk
// every bulb, template and button of the drop-down row by row with the focus framed,
// Space picks a template as a click does; the list's buttons are tab stops, the arrows
// move along them and Space or Enter chooses.
TEST_F(Main_Window_Access, TheKeyboardPicksTemplatesInTheDropDownsAndTheList) {
  open();
  TdxRibbon& ribbon = *form->Ribbon;
  PdfConfig* config = pdf_config();
  // The first group with a template other than the current one.
  TdxBarSubItem* group = nullptr;
  for (const Ribbon_Row& row : ribbon_rows()) {
    auto* sub = dynamic_cast<TdxBarSubItem*>(form->item(row.name));
    if (row.kind != K::sub_item || !sub || !sub->Enabled()) continue;
    for (int i = 0; i < pdf_templates().count() && !group; ++i)
      if (pdf_templates().at(i)->group == sub->Tag && i != config->current_template) group = sub;
    if (group) break;
  }
  ASSERT_NE(group, nullptr);
  QTest::keyClick(form->widget(), Qt::Key_F10);
  ASSERT_TRUE(ribbon.keyboard_active());
  for (size_t i = 0; i < ribbon.key_stops().size() && (!ribbon.key_focus().view || ribbon.key_focus().view->item() != group); ++i)
    QTest::keyClick(ribbon.widget(), Qt::Key_Tab);
  ASSERT_NE(ribbon.key_focus().view, nullptr);
  QTest::keyClick(ribbon.widget(), Qt::Key_Return);
  vcl::Application->ProcessMessages();
  Bar_Popup* drop_down = form->Manager->open_popup_window();
  ASSERT_NE(drop_down, nullptr);
  TWinControl* panel = form->group_panel(int(group->Tag));

  // Every bulb, radio and button the panel shows is a stop, each row's bulb first.
  std::vector<TControl*> shown;
  for (int i = 0; i < panel->ControlCount(); ++i)
    if (TControl* c = panel->Controls(i); c->Visible() && (dynamic_cast<TRadioButton*>(c) || dynamic_cast<KV_custom_button*>(c)))
      shown.push_back(c);
  const std::vector<TControl*> stops = drop_down->key_stops();
  ASSERT_EQ(stops.size(), shown.size());
  ASSERT_GE(stops.size(), 2u);
  EXPECT_NE(dynamic_cast<KV_custom_button*>(stops[0]), nullptr) << "the bulb";
  EXPECT_NE(dynamic_cast<TRadioButton*>(stops[1]), nullptr) << "then its template";
  std::vector<QObject*> focus_heard;
  std::optional<Listening> listening(std::in_place, [&](QAccessibleEvent& e) {
    if (e.type() == QAccessible::Focus) focus_heard.push_back(e.object());
  });
  TRadioButton* other = nullptr;  // a template not chosen yet
  for (TControl* stop : stops) {
    QTest::keyClick(drop_down->widget(), Qt::Key_Down);
    ASSERT_EQ(drop_down->key_control(), stop);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(stop->widget());
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->state().focused) << node->text(QAccessible::Name).toStdString();
    ASSERT_FALSE(focus_heard.empty());
    EXPECT_EQ(focus_heard.back(), stop->widget()) << "screen readers follow the keyboard";
    auto* radio = dynamic_cast<TRadioButton*>(stop);
    if (radio && !other && int(radio->Tag) != config->current_template) other = radio;
  }
  listening.reset();
  QTest::keyClick(drop_down->widget(), Qt::Key_Down);
  EXPECT_EQ(drop_down->key_control(), stops.front()) << "round the end";
  QTest::keyClick(drop_down->widget(), Qt::Key_Up);
  EXPECT_EQ(drop_down->key_control(), stops.back());

  // Enter on a bulb hides its template from the list, as a click does; again shows it.
  QTest::keyClick(drop_down->widget(), Qt::Key_Home);
  if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
    drop_down->widget()->grab().save(QDir(dir).filePath("template_drop_down_bulb_keyboard.png"));
  PdfTemplate* bulbs = pdf_templates().at(int(stops.front()->Tag));
  const int was_shown = bulbs->shown;
  QTest::keyClick(drop_down->widget(), Qt::Key_Return);
  EXPECT_NE(bulbs->shown, was_shown);
  QTest::keyClick(drop_down->widget(), Qt::Key_Return);
  EXPECT_EQ(bulbs->shown, was_shown);

  ASSERT_NE(other, nullptr);
  while (drop_down->key_control() != other) QTest::keyClick(drop_down->widget(), Qt::Key_Right);
  if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
    drop_down->widget()->grab().save(QDir(dir).filePath("template_drop_down_keyboard.png"));
  QTest::keyClick(drop_down->widget(), Qt::Key_Space);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(config->current_template, int(other->Tag));
  EXPECT_EQ(form->Manager->open_popup_window(), nullptr) << "the choice closes the drop-down";
  ribbon.leave_keyboard();

  // The step-1 list: Tab, the arrows, Space and Enter.
  std::vector<KV_Button*> list;
  for (int i = 0; i < pdf_templates().count(); ++i)
    if (KV_Button* b = form->step1_page()->template_button(i); b && b->Visible()) list.push_back(b);
  std::sort(list.begin(), list.end(), [](KV_Button* a, KV_Button* b) { return a->Top() < b->Top(); });
  ASSERT_GE(list.size(), 3u);
  list[0]->SetFocus();
  vcl::Application->ProcessMessages();
  key(Qt::Key_Tab);
  EXPECT_TRUE(list[1]->Focused()) << "the next button down the list";
  key(Qt::Key_Down);
  EXPECT_TRUE(list[2]->Focused());
  key(Qt::Key_Space);
  EXPECT_EQ(config->current_template, int(list[2]->Tag));
  EXPECT_TRUE(list[2]->Checked());
  key(Qt::Key_Up);
  EXPECT_TRUE(list[1]->Focused());
  if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
    form->step1_page()->PanelRight->widget()->grab().save(QDir(dir).filePath("template_list_keyboard.png"));
  key(Qt::Key_Return);
  EXPECT_EQ(config->current_template, int(list[1]->Tag));
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(list[1]->widget())->state().focused);
  EXPECT_TRUE(ui.boxes.empty());
}

// A window too narrow for every group: a collapsed group is a grouping whose one child
// is its button, and the button lists the group's commands with their names and
// enabled states; a press on one runs it.
TEST_F(Main_Window_Access, ACollapsedGroupListsItsCommands) {
  open();
  form->item("ButtonNext1")->Click();
  ASSERT_EQ(form->document().step, Wizard_Step::table);
  int collapsed = 0, pressed = 0;
  for (const int width : {800, 600}) {
    form->SetClientWidth(width);
    for (int t = 0; t < 2; ++t) {
      form->tab(t)->SetActive(true);
      vcl::Application->ProcessMessages();
      const std::vector<Node> nodes = tree();
      for (TdxBar* bar : form->tab(t)->Groups) {
        TdxBarSubItem* button = bar->Visible ? form->Ribbon->collapsed_group_button(bar) : nullptr;
        if (!button) continue;
        const QString caption = QString::fromStdString(win::cp1250_to_utf8(bar->Caption)).trimmed();
        SCOPED_TRACE(std::to_string(width) + " px, " + caption.toStdString());
        ++collapsed;
        QAccessibleInterface* grouping = find(nodes, caption, QAccessible::Grouping);
        ASSERT_NE(grouping, nullptr);
        ASSERT_EQ(grouping->childCount(), 1);
        QAccessibleInterface* shown = grouping->child(0);
        EXPECT_EQ(shown->text(QAccessible::Name), caption);
        EXPECT_EQ(shown->parent(), grouping);
        EXPECT_TRUE(shown->state().collapsed);
        // A picture-only link (a template group's bulb) is the picture of the entry
        // beside it, toggled through it: each template group is listed once.
        std::vector<const TdxBarItem*> items, pictures;
        for (int i = 0; i < bar->ItemLinks.Count(); ++i)
          if (bar->ItemLinks[i]->Item()->Visible())
            (bar->ItemLinks[i]->GlyphOnly ? pictures : items).push_back(bar->ItemLinks[i]->Item());
        ASSERT_EQ(shown->childCount(), int(items.size()));
        std::vector<QString> names, drop_downs;
        std::set<const TdxBarItem*> toggled;
        for (int i = 0; i < shown->childCount(); ++i) {
          QAccessibleInterface* entry = shown->child(i);
          TdxBarItem* item = const_cast<TdxBarItem*>(items[size_t(i)]);
          SCOPED_TRACE(item->Name);
          EXPECT_EQ(entry->role(), QAccessible::MenuItem);
          EXPECT_EQ(entry->text(QAccessible::Name).toStdString(), win::cp1250_to_utf8(item->DisplayCaption()));
          names.push_back(entry->text(QAccessible::Name));
          if (dynamic_cast<TdxBarSubItem*>(item)) drop_downs.push_back(names.back());
          EXPECT_EQ(entry->state().disabled, !item->Enabled());
          EXPECT_TRUE(entry->state().invisible) << "until the drop-down opens";
          EXPECT_EQ(entry->parent(), shown);
          if (has_action(entry, QAccessibleActionInterface::toggleAction())) {
            std::vector<std::pair<TdxBarItem*, TNotifyEvent>> kept;
            const TdxBarItem* pressed_picture = nullptr;
            for (const TdxBarItem* p : pictures) {
              auto* picture = const_cast<TdxBarItem*>(p);
              kept.emplace_back(picture, std::exchange(picture->OnClick, [&pressed_picture, p](TObject*) { pressed_picture = p; }));
            }
            act(entry, QAccessibleActionInterface::toggleAction());
            for (auto& [picture, handler] : kept) picture->OnClick = std::move(handler);
            ASSERT_NE(pressed_picture, nullptr);
            EXPECT_TRUE(toggled.insert(pressed_picture).second) << "one picture to an entry";
          }
          auto* command = dynamic_cast<TdxBarButton*>(item);
          if (!command || command->ButtonStyle == TdxBarButtonStyle::bsChecked || !has_action(entry, QAccessibleActionInterface::pressAction()))
            continue;
          int clicks = 0;
          TNotifyEvent handler = std::exchange(item->OnClick, [&clicks](TObject*) { ++clicks; });
          act(entry);
          item->OnClick = std::move(handler);
          EXPECT_EQ(clicks, item->Enabled() ? 1 : 0);
          pressed += clicks;
        }
        for (const QString& name : drop_downs)
          EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name.toStdString() << " listed once";
        EXPECT_EQ(toggled.size(), size_t(std::count_if(pictures.begin(), pictures.end(), [](const TdxBarItem* p) {
                    return p->Enabled();
                  }))) << "every enabled picture is toggled through its entry";
        // Opened, the entries show where their rows are.
        act(shown);
        Bar_Popup* drop_down = form->Manager->open_popup_window();
        ASSERT_NE(drop_down, nullptr);
        EXPECT_TRUE(shown->state().expanded);
        for (int i = 0; i < shown->childCount(); ++i) {
          EXPECT_FALSE(shown->child(i)->state().invisible);
          EXPECT_FALSE(shown->child(i)->rect().isEmpty());
        }
        form->Manager->close_popups();
        vcl::Application->ProcessMessages();
      }
    }
  }
  EXPECT_GT(collapsed, 0);
  EXPECT_GT(pressed, 0);
  std::cout << "collapsed groups walked: " << collapsed << ", commands pressed in them: " << pressed << "\n";
}

// What changes is heard: a ribbon command enabled or disabled, a check button checked,
// the progress bar's value, the keyboard moving over the tabs and links. (Qt hands its
// update handler nothing without an assistive client, never offscreen; the layer's
// observer sees each event on its way to Qt.)
TEST_F(Main_Window_Access, ScreenReadersHearWhatChanges) {
  struct Heard {
    QObject* object;
    QAccessible::Event type;
    QAccessible::State changed;
    QVariant value;
    int child;
  };
  std::vector<Heard> heard;
  const Listening listening([&](QAccessibleEvent& e) {
    Heard h{e.object(), e.type(), {}, {}, e.child()};
    if (e.type() == QAccessible::StateChanged) h.changed = static_cast<QAccessibleStateChangeEvent&>(e).changedStates();
    if (e.type() == QAccessible::ValueChanged) h.value = static_cast<QAccessibleValueChangeEvent&>(e).value();
    heard.push_back(h);
  });
  open();
  form->SetWidth(1600);  // every group whole: each item has its view on the ribbon
  const auto heard_on = [&](const char* name, QAccessible::Event type) -> const Heard* {
    const Link_View* v = form->Ribbon->view_of(form->item(name));
    for (auto it = heard.rbegin(); it != heard.rend(); ++it)
      if (v && it->object == v->widget() && it->type == type) return &*it;
    return nullptr;
  };
  struct Case {
    const char* name;
    std::function<void(TdxBarItem&)> change;
    QAccessible::Event type;
    std::function<bool(const Heard&, const TdxBarItem&)> says;
  };
  const Case cases[] = {
      {"ButtonOpen", [](TdxBarItem& i) { i.SetEnabled(false); }, QAccessible::StateChanged,
       [](const Heard& h, const TdxBarItem&) { return bool(h.changed.disabled); }},
      {"ButtonOpen", [](TdxBarItem& i) { i.SetEnabled(true); }, QAccessible::StateChanged,
       [](const Heard& h, const TdxBarItem&) { return bool(h.changed.disabled); }},
      {"ButtonShowTemplates", [](TdxBarItem& i) { i.Click(); }, QAccessible::StateChanged,
       [](const Heard& h, const TdxBarItem&) { return h.changed.checked && !h.changed.disabled; }},
      {"ButtonShowTemplates", [](TdxBarItem& i) { i.Click(); }, QAccessible::StateChanged,
       [](const Heard& h, const TdxBarItem&) { return bool(h.changed.checked); }},
      {"ProgressBar",
       [](TdxBarItem& i) {
         auto& bar = static_cast<TdxBarProgressItem&>(i);
         bar.SetPosition(bar.Position() + 1);
       },
       QAccessible::ValueChanged,
       [](const Heard& h, const TdxBarItem& i) {
         return h.value.toInt() == static_cast<const TdxBarProgressItem&>(i).Position();
       }},
  };
  form->show_progress(true);
  vcl::Application->ProcessMessages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    c.change(*form->item(c.name));
    const Heard* h = heard_on(c.name, c.type);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(c.says(*h, *form->item(c.name)));
    EXPECT_EQ(heard_on(c.name, c.type == QAccessible::StateChanged ? QAccessible::ValueChanged : QAccessible::StateChanged),
              nullptr) << "only what changed";
  }
  heard.clear();
  form->item("ProgressBar")->SetCaption("x");  // no state, no value changed
  EXPECT_EQ(heard_on("ProgressBar", QAccessible::ValueChanged), nullptr);
  form->show_progress(false);

  // The keyboard: the active tab (after the application button), then a link.
  heard.clear();
  QTest::keyClick(form->widget(), Qt::Key_F10);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back().object, form->Ribbon->widget());
  EXPECT_EQ(heard.back().type, QAccessible::Focus);
  QAccessibleInterface* ribbon = QAccessible::queryAccessibleInterface(form->Ribbon->widget());
  ASSERT_GE(heard.back().child, 0);
  QAccessibleInterface* tab = ribbon->child(heard.back().child);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->role(), QAccessible::PageTab);
  EXPECT_TRUE(tab->state().focused);
  EXPECT_EQ(tab->text(QAccessible::Name), "Krok 1");
  do QTest::keyClick(form->Ribbon->widget(), Qt::Key_Tab);
  while (!form->Ribbon->key_focus().view);
  EXPECT_EQ(heard.back().object, form->Ribbon->key_focus().view->widget());
  EXPECT_EQ(heard.back().type, QAccessible::Focus);
  form->Ribbon->leave_keyboard();
}

// The dialogs the window opens, as a screen reader meets them: every button, check box
// and radio button shown has a name and (enabled) an action, every label reads its text, and a
// message box reads its message.
TEST_F(Main_Window_Access, TheDialogsNameTheirControls) {
  open();
  form->item("ButtonNext1")->Click();
  ASSERT_EQ(form->document().step, Wizard_Step::table);
  const auto walk_dialog = [](const char* title, QWidget* top) {
    SCOPED_TRACE(title);
    int pressable = 0, labels = 0;
    for (const Node& n : tree_of(top)) {
      if (n.iface->state().invisible) continue;
      const QAccessible::Role role = n.iface->role();
      const QString name = n.iface->text(QAccessible::Name);
      const std::string what = n.iface->object() ? n.iface->object()->metaObject()->className() : "part";
      if (role == QAccessible::StaticText && control_of(n.iface)) {
        EXPECT_EQ(name.toStdString(), win::cp1250_to_utf8(KV::access_caption(control_of(n.iface)->Caption())));
        ++labels;
      }
      if (role != QAccessible::PushButton && role != QAccessible::CheckBox && role != QAccessible::RadioButton &&
          role != QAccessible::ButtonMenu)
        continue;
      ++pressable;
      EXPECT_FALSE(name.isEmpty()) << what;
      // Qt offers a disabled widget no action.
      if (!n.iface->state().disabled) {
        EXPECT_TRUE(n.iface->actionInterface() && !n.iface->actionInterface()->actionNames().isEmpty())
            << name.toStdString();
      }
    }
    EXPECT_GT(pressable, 0);
    std::cout << title << ": " << pressable << " buttons and " << labels << " labels named\n";
  };

  Tfrm_pdf_config options(nullptr);
  options.Show();
  walk_dialog("Ustawienia", options.widget());
  options.Hide();
  TFormDefTemplate& definition = form->template_dialog();
  definition.Show();
  walk_dialog("Definicja szablonu", definition.widget());
  definition.Hide();
  Tdlg_winieta_pdf about(form);
  about.Show();
  walk_dialog("O programie", about.widget());
  about.Hide();
  form->item("ButtonFindReplace")->Click();
  vcl::Application->ProcessMessages();
  ASSERT_NE(form->step2_page()->find_page(), nullptr);
  ASSERT_TRUE(form->step2_page()->find_page()->Showing());
  walk_dialog("Znajdź / Zamień", form->step2_page()->find_page()->widget());

  // A message box: the window is named by its message, its buttons by their captions.
  const std::string text = win::utf8_to_cp1250("Plik nie został zapisany.");
  QString heard;
  QStringList buttons;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(box);
    heard = window->text(QAccessible::Name);
    for (const Node& n : tree_of(box))
      if (n.iface->role() == QAccessible::PushButton) buttons << n.iface->text(QAccessible::Name);
    if (auto* dialog = dynamic_cast<Tdlg_message*>(control_of(window))) dialog->default_button()->Click();
  });
  show_message_dialog(text, "Vessaro", kv_mb_ok_cancel | kv_mb_icon_exclamation, "", "", nullptr);
  EXPECT_EQ(heard.toStdString(), win::cp1250_to_utf8(text));
  EXPECT_EQ(buttons.size(), 2);
  EXPECT_FALSE(buttons.contains(""));
}
