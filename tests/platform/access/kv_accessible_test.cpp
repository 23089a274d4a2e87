// The accessibility layer: an object's children as Qt sees them, events naming Qt's index
// of their child, and either the window or the object going first.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/access/kv_accessible.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/vcl/vcl_winevents.h"
#include "platform/win/codepage.h"
#include "support/qt_app.h"

using namespace vcl;

namespace {

// Three named children, the second focused.
struct List_Access : KV::Accessible {
  // A new default object is a full copy here, since the names, roles and states are constants.
  std::unique_ptr<Accessible> create_clone() const override { return std::make_unique<List_Access>(); }
  int get_child_count() const override { return 3; }
  // Child 0 is the object itself and 1 to 3 are its children, while Qt counts children from 0:
  // child 1 here is Qt's child(0). A number outside the range gets an empty name.
  std::string get_child_name(int child) const override {
    const char* names[] = {"Lista", "pierwszy", "drugi", "trzeci"};
    return child >= 0 && child <= 3 ? names[child] : "";
  }
  int get_child_role(int child) const override { return child == 0 ? KV::ROLE_SYSTEM_WINDOW : KV::ROLE_SYSTEM_CELL; }
  unsigned get_child_state(int child) const override {
    return child == 0 ? KV::STATE_SYSTEM_FOCUSABLE : KV::STATE_SYSTEM_SELECTABLE;
  }
  int get_focus_child() const override { return 2; }
};

// A form with a panel holding a button.
struct Panel_Form {
  TForm form{nullptr};
  TPanel* panel = new TPanel(&form);
  TButton* button = new TButton(&form);
  explicit Panel_Form(intptr_t tag = 0) {
    // The tag has to be set before the form is shown, because a provider may be asked about the
    // panel as soon as Qt first wants its interface.
    panel->Tag = tag;
    form.SetBounds(0, 0, 300, 200);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 200, 100);
    button->SetParent(panel);
    button->SetBounds(10, 10, 80, 24);
    form.Show();
  }
  // Qt is asked anew at each call, so a test sees the interface that holds after an attach or
  // detach and keeps no stale pointer.
  QAccessibleInterface* iface() const { return QAccessible::queryAccessibleInterface(panel->widget()); }
};

std::string name_of(QAccessibleInterface* iface) {
  // A missing interface gives a readable mismatch in the comparison instead of a crash.
  return iface ? iface->text(QAccessible::Name).toStdString() : "<none>";
}

TEST(Accessible_Layer, ChildrenComeBeforeTheWindowsOwnWidgets) {
  Panel_Form f;
  List_Access list;
  list.attach_window(f.panel);
  QAccessibleInterface* panel = f.iface();
  ASSERT_TRUE(panel);
  EXPECT_EQ(name_of(panel), "Lista");
  EXPECT_EQ(panel->role(), QAccessible::Window);
  // Three children of the object and then the panel's one real child widget, the button, at index
  // 3.
  ASSERT_EQ(panel->childCount(), 4);
  EXPECT_EQ(name_of(panel->child(0)), "pierwszy");
  EXPECT_EQ(name_of(panel->child(2)), "trzeci");
  EXPECT_EQ(panel->child(3)->object(), static_cast<QObject*>(f.button->widget())) << "the button stays reachable";
  EXPECT_EQ(panel->child(4), nullptr);
  // Index to child and back must agree for both kinds of children, the object's own and the widget
  // behind them.
  EXPECT_EQ(panel->indexOfChild(panel->child(1)), 1);
  EXPECT_EQ(panel->indexOfChild(panel->child(3)), 3);
  EXPECT_EQ(panel->child(1)->parent(), panel);
  EXPECT_EQ(panel->child(1)->role(), QAccessible::Cell);
  EXPECT_TRUE(panel->child(1)->state().selectable);
  EXPECT_EQ(panel->tableInterface(), nullptr) << "not a table";
  EXPECT_EQ(panel->child(1)->tableCellInterface(), nullptr);
  EXPECT_EQ(KV::accessible_of(f.panel), &list);
}

TEST(Accessible_Layer, AnInterfaceQtMadeBeforeAttachingGivesWay) {
  Panel_Form f;
  // This question is needed: it makes Qt build and cache a plain interface for the panel, which
  // attaching then has to replace.
  ASSERT_TRUE(f.iface());
  EXPECT_NE(name_of(f.iface()), "Lista");
  List_Access list;
  list.attach_window(f.panel);
  EXPECT_EQ(name_of(f.iface()), "Lista");
}

// Collects the accessibility events while it lives and hands them back to the previous observer at
// the end. Qt uses child index -1 for an event about the object itself; otherwise the event's
// interface is that of the child, so the name recorded is the target's.
struct Qt_Events {
  std::vector<std::pair<int, std::string>> seen;  // Qt's child index, the target's name
  Qt_Event_Observer previous;
  Qt_Events() {
    previous = set_qt_event_observer(
        [this](QAccessibleEvent& e) { seen.emplace_back(e.child(), name_of(e.accessibleInterface())); });
  }
  ~Qt_Events() { set_qt_event_observer(std::move(previous)); }
};

TEST(Accessible_Layer, EventsCarryQtsIndexOfTheirChild) {
  Panel_Form f;
  List_Access list;
  list.attach_window(f.panel);
  // Installed after attaching, so that only the calls below are counted.
  Qt_Events events;
  // The object's child 3 is Qt's index 2, the first pair expected below.
  list.notify_selection(3);
  // Without an argument the event is about the object itself, not about the child that
  // get_focus_child names.
  list.notify_focus();
  list.notify_focus(7);  // no such child: nothing to announce
  // The button has no accessible object to translate child 2, so the event falls back to index -1.
  NotifyWinEvent(EVENT_OBJECT_FOCUS, f.button, OBJID_CLIENT, 2);  // a control without an object
  ASSERT_EQ(events.seen.size(), 3u);
  EXPECT_EQ(events.seen[0], (std::pair<int, std::string>{2, "trzeci"}));
  EXPECT_EQ(events.seen[1], (std::pair<int, std::string>{-1, "Lista"}));
  EXPECT_EQ(events.seen[2].first, -1) << "the control itself";
}

TEST(Accessible_Layer, WindowDestroyedFirst) {
  auto f = std::make_unique<Panel_Form>();
  List_Access list;
  list.attach_window(f->panel);
  // The panel goes while the object is still attached; the object must notice and drop its window,
  // or the next notification would use a dead control.
  delete f->panel;
  EXPECT_EQ(list.window(), nullptr);
  list.notify_focus(1);  // nowhere to go
  f.reset();
  // Detaching is also allowed when the window has already gone.
  list.attach_window(nullptr);
}

TEST(Accessible_Layer, ObjectDestroyedFirst) {
  Panel_Form f;
  auto list = std::make_unique<List_Access>();
  list->attach_window(f.panel);
  // Ids are kept instead of pointers, since Qt's registry can still be asked about them once the
  // object is gone.
  const QAccessible::Id panel_id = QAccessible::uniqueId(f.iface());
  const QAccessible::Id child_id = QAccessible::uniqueId(f.iface()->child(0));
  list.reset();
  QAccessibleInterface* panel = QAccessible::accessibleInterface(panel_id);
  ASSERT_TRUE(panel);
  EXPECT_NE(name_of(panel), "Lista") << "the window answers as a plain widget";
  // Only the button is left of the four children.
  EXPECT_EQ(panel->childCount(), 1);
  QAccessibleInterface* child = QAccessible::accessibleInterface(child_id);
  ASSERT_TRUE(child);
  // A client may still hold the child's interface, so it stays registered but reports itself
  // invalid and answers with empty values.
  EXPECT_FALSE(child->isValid());
  EXPECT_EQ(child->text(QAccessible::Name), QString());
  EXPECT_TRUE(child->state().invalid);
  EXPECT_EQ(KV::accessible_of(f.panel), nullptr);
}

TEST(Accessible_Layer, DisconnectedObjectAnswersNothing) {
  Panel_Form f;
  List_Access list;
  list.attach_window(f.panel);
  list.disconnect();
  EXPECT_EQ(KV::accessible_of(f.panel), nullptr);
  EXPECT_EQ(f.iface()->childCount(), 1);
  // disconnect is final: attaching again does not bring the object back.
  list.attach_window(f.panel);
  EXPECT_EQ(KV::accessible_of(f.panel), nullptr) << "for good";
}

TEST(Accessible_Layer, ProviderMakesTheObjectOnQtsFirstQuestion) {
  // Static, because the provider stays registered after this test and its lambda uses the vector
  // without capturing it.
  static std::vector<std::unique_ptr<List_Access>> made;
  KV::add_accessible_provider([](TWinControl& control) -> KV::Accessible* {
    // The tag keeps the provider away from the panels and forms of the other tests, whose tag is
    // 0.
    if (control.Tag != 7) return nullptr;
    made.push_back(std::make_unique<List_Access>());
    made.back()->attach_window(&control);
    return made.back().get();
  });
  Panel_Form f(7);
  EXPECT_EQ(name_of(f.iface()), "Lista");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(KV::accessible_of(f.panel), made.back().get());
  EXPECT_EQ(KV::accessible_of(f.button), nullptr) << "other controls are not served";
  // Destroys the object while its panel still lives; the static vector would otherwise hold it
  // until the program ends.
  made.clear();
}

}  // namespace

namespace {

// A toggle on the first child, a text the client may write in the second, nothing on
// the third; the toggles run and the texts written are counted.
struct Editable_Access : List_Access {
  std::string kept = "drugi";
  int toggles = 0;
  std::vector<KV::Access_Action> get_child_actions(int child) const override {
    if (child == 1) return {KV::Access_Action::toggle};
    return {};
  }
  void do_child_action(int child, KV::Access_Action action) override {
    if (child == 1 && action == KV::Access_Action::toggle) ++toggles;
  }
  bool child_text_editable(int child) const override { return child == 2; }
  // The same text is returned for any child, but only child 2 reports it as editable.
  std::string get_child_text(int) const override { return kept; }
  bool set_child_text(int child, const std::string& text) override {
    if (child != 2 || text.empty()) return false;  // an empty text is refused
    kept = text;
    return true;
  }
};

}  // namespace

// Actions run queued, once the client's call has returned; a text is read and written
// whole through the text interfaces, and a refused write leaves it as it was.
TEST(Accessible_Layer, ChildrenActAndTakeTextsAsTheObjectAllows) {
  Panel_Form f;
  Editable_Access list;
  list.attach_window(f.panel);
  QAccessibleInterface* panel = f.iface();
  ASSERT_TRUE(panel);
  QAccessibleInterface* toggle = panel->child(0);
  QAccessibleInterface* text = panel->child(1);
  QAccessibleInterface* plain = panel->child(2);
  ASSERT_NE(toggle->actionInterface(), nullptr);
  EXPECT_EQ(toggle->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
  // Child 1 offers toggle alone, so this request must have no effect; the count of exactly 1
  // further down confirms it.
  toggle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());  // not offered
  toggle->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(list.toggles, 0) << "queued";
  QApplication::processEvents();
  EXPECT_EQ(list.toggles, 1);
  EXPECT_EQ(plain->actionInterface(), nullptr);
  EXPECT_EQ(plain->editableTextInterface(), nullptr);
  EXPECT_FALSE(plain->state().editable);

  EXPECT_TRUE(text->state().editable);
  EXPECT_EQ(text->text(QAccessible::Value), "drugi");
  ASSERT_NE(text->textInterface(), nullptr);
  EXPECT_EQ(text->textInterface()->characterCount(), 5);
  // The edit calls work on Qt's characters, but the object receives the whole new text, in the
  // program's code page.
  text->editableTextInterface()->replaceText(0, 5, QString::fromUtf8("żółty"));
  EXPECT_EQ(list.kept, "żółty"_cp);
  text->editableTextInterface()->insertText(0, "bardzo ");
  EXPECT_EQ(list.kept, "bardzo żółty"_cp);
  // "bardzo " has 7 characters and "żółty" 5, so 0 to 12 deletes everything; the result is empty
  // and set_child_text refuses it.
  text->editableTextInterface()->deleteText(0, 12);
  EXPECT_EQ(list.kept, "bardzo żółty"_cp) << "refused";
  text->setText(QAccessible::Value, "inny");
  EXPECT_EQ(list.kept, "inny");
  // The end offset is exclusive: characters 1 and 2 of "inny" are "nn".
  EXPECT_EQ(text->textInterface()->text(1, 3), "nn");
}
