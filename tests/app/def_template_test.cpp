// "Definiowanie własnego szablonu" as the user meets it: the marks that refuse OK, the
// template a definition or a change stores, "Zapisz szablon" of the step-2 page, and
// what of the user's templates comes back after the settings were written and read again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "app/def_template_form.h"
#include "app/main_form.h"
#include "app/pdf_config_form.h"
#include "app/wizard_pages.h"
#include "cmpt/kv_button.h"
#include "app/program_startup.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"
#include "recognition/recognition_builder.h"
#include "recognition/step2_columns.h"
#include "recognition/templates.h"
#include "support/qt_app.h"
#include "support/template_ids.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

using win::cp;


struct Recording_Pages : Template_Pages {
  std::vector<std::string> calls;
  void template_added(int i) override { calls.push_back("added " + std::to_string(i)); }
  void template_changed(int i) override { calls.push_back("changed " + std::to_string(i)); }
  void templates_laid_out() override { calls.push_back("laid out"); }
};

// What of a template the settings file must give back.
struct Kept_Template {
  std::string name;
  Col_Roles map;
  Template_Options options;
  int shown;
  std::uint8_t bill_of_quantities;
  SzablonSubGroups sub_groups;
  bool operator==(const Kept_Template&) const = default;
};

std::vector<Kept_Template> kept(const Template_List& list) {
  std::vector<Kept_Template> out;
  for (int i = 0; i < list.count(); ++i) {
    const PdfTemplate* t = list.at(i);
    EXPECT_EQ(t->id, i);
    out.push_back({t->name, t->column_map, t->options, t->shown, t->bill_of_quantities, *t->sub_groups});
  }
  return out;
}

// The settings of a fresh start, the template list made from them, the dialog as the
// step-1 page makes it.
class Template_Dialog : public ::testing::Test {
protected:
  void SetUp() override {
    fs::remove_all(fs::path(win::posix_path(program_data_folder())));
    start();
  }
  void TearDown() override {
    dialog.reset();
    pdf_templates().clear();
    program_shutdown_windows();
  }
  void start() {
    ASSERT_TRUE(program_startup_windows());
    config = pdf_config();
    make_templates(pdf_templates(), config->szablony);
    config->apply_template(0, nullptr);
    dialog = std::make_unique<TFormDefTemplate>(nullptr, &pages);
  }
  // The main window's shut-down and start as far as the templates go: the shown flags
  // rewritten, the settings written, read again, the list made from them.
  void restart() {
    dialog.reset();
    store_template_visibility(pdf_templates(), config->szablony);
    pdf_templates().clear();
    program_shutdown_windows();
    start();
  }
  void set_numbers(const std::map<int, const char*>& numbers) {
    dialog->btn_wyczysc_click();
    for (const auto& [type, text] : numbers) dialog->column_edits[size_t(type)]->SetText(text);
  }
  TColor mark_of(TWinControl* edit) const {
    return dynamic_cast<KV_standard_edit*>(edit)->get_color(kv_color_norm_bkgr);
  }
  static void click(TControl* c) { QTest::mouseClick(c->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }
  // As the user does: into the edit, over what it shows.
  static void type_into(KV_standard_edit* edit, const char* text) {
    edit->SetFocus();
    edit->SetSelStart(0);
    edit->SetSelLength(int(edit->Text().size()));
    QTest::keyClicks(edit->widget(), QString::fromUtf8(text));
  }

  Kv_Scripted_Ui ui;
  Kv_Ui_Scope ui_scope{ui};
  Recording_Pages pages;
  PdfConfig* config = nullptr;
  std::unique_ptr<TFormDefTemplate> dialog;
};

}  // namespace

// OK is refused while a mark is red or nothing is numbered; a name that another
// template has too is marked yellow and lets OK through.
TEST_F(Template_Dialog, ValidationMarksWhatItRefuses) {
  struct Case {
    const char* name;
    int modified;  // the template being changed, -1 for a new one
    std::map<int, const char*> numbers;
    const char* template_name;
    bool valid;
    std::set<int> red;  // the column types whose edits turn red
    TColor name_mark;
    bool columns_message;
  };
  const Case cases[] = {
      {"one column", -1, {{COL_OPIS, "3"}}, "Mój", true, {}, MARK_NONE, false},
      {"two columns with the same number", -1, {{COL_NR, "1"}, {COL_OPIS, "3"}, {COL_JM, "3"}}, "Mój", false,
       {COL_OPIS, COL_JM}, MARK_NONE, false},
      {"35 is the last printed column", -1, {{COL_OPIS, "35"}}, "Mój", true, {}, MARK_NONE, false},
      {"36 is past it", -1, {{COL_OPIS, "36"}, {COL_JM, "4"}}, "Mój", false, {COL_OPIS}, MARK_NONE, false},
      {"a number too long for any column", -1, {{COL_OPIS, "99999999999"}}, "Mój", false, {COL_OPIS}, MARK_NONE,
       false},
      {"no column numbered", -1, {}, "Mój", false, {}, MARK_NONE, true},
      {"no name", -1, {{COL_OPIS, "3"}}, "", false, {}, MARK_REFUSED, false},
      {"another template's name", -1, {{COL_OPIS, "3"}}, "Rodos", true, {}, MARK_WARNING, false},
      {"a changed template keeps its own name", TEMPLATE_RODOS, {{COL_OPIS, "3"}}, "Rodos", true, {}, MARK_NONE,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.modified < 0) dialog->prepare_new(0);
    else dialog->prepare_modify(c.modified);
    set_numbers(c.numbers);
    dialog->EditName->SetText(cp(c.template_name));
    ui.dialogs.clear();
    EXPECT_EQ(dialog->validate(), c.valid);
    for (int t = 0; t < COL_TYPE_COUNT; ++t) {
      SCOPED_TRACE("column type " + std::to_string(t));
      EXPECT_EQ(mark_of(dialog->column_edits[size_t(t)]), c.red.count(t) ? MARK_REFUSED : MARK_NONE);
    }
    EXPECT_EQ(mark_of(dialog->EditName), c.name_mark);
    ASSERT_EQ(ui.dialogs.size(), c.columns_message ? 1u : 0u);
    if (c.columns_message) {
      EXPECT_EQ(ui.dialogs[0].text, "Musisz zdefiniować kolumny."_cp);
      EXPECT_EQ(ui.dialogs[0].title, "Vessaro");
      EXPECT_EQ(ui.dialogs[0].flags & kv_mb_icon_mask, unsigned(kv_mb_icon_exclamation));
    }
  }
}

// The user types as the dialog shows: the same number in a second column marks both at
// once, OK stays refused until it is mended, then the template is there.
TEST_F(Template_Dialog, DefiningTypedByTheUser) {
  bool refused_while_marked = false;
  auto previous = TCustomForm::set_modal_hook([&](TCustomForm&) {
    dialog->btn_wyczysc_click();
    type_into(dialog->EditName, "Kosztorys Pana Jana");
    type_into(dialog->column_edits[COL_NR], "1");
    type_into(dialog->column_edits[COL_OPIS], "1");
    EXPECT_EQ(mark_of(dialog->column_edits[COL_NR]), MARK_REFUSED);
    EXPECT_EQ(mark_of(dialog->column_edits[COL_OPIS]), MARK_REFUSED);
    click(dialog->ButtonOk);
    QTest::qWait(20);
    refused_while_marked = dialog->IsModal() && dialog->ModalResult() == mrNone;
    type_into(dialog->column_edits[COL_OPIS], "2");
    EXPECT_EQ(mark_of(dialog->column_edits[COL_NR]), MARK_NONE);
    if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
      dialog->widget()->grab().toImage().save(QString(dir) + "/def_template_dialog.png");
    click(dialog->ButtonOk);
  });
  int index = TEMPLATE_RODOS;
  const bool defined = dialog->define_new(index);
  TCustomForm::set_modal_hook(std::move(previous));
  EXPECT_TRUE(refused_while_marked);
  ASSERT_TRUE(defined);
  EXPECT_EQ(index, FIRST_USER_TEMPLATE_ID);
  const PdfTemplate* t = pdf_templates().at(index);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->name, "Kosztorys Pana Jana");
  EXPECT_EQ(t->group, GROUP_USER);
  EXPECT_EQ(t->column_map[COL_NR], 16);
  EXPECT_EQ(t->column_map[COL_OPIS], 17);
  EXPECT_EQ(config->szablony.Count(), 1);
  EXPECT_EQ(pages.calls.back(), "added 21");
}

// What a definition stores: printed column n as n + 15, the default map elsewhere, the
// kind from the Norma column, the Rodos resources only with a Norma column, the options.
TEST_F(Template_Dialog, StoringANewTemplate) {
  struct Case {
    const char* name;
    const char* template_name;
    int parent;
    std::map<int, const char*> numbers;
    bool bill_of_quantities;
    bool rodos_naklad;
  };
  const Case cases[] = {
      {"only the description, in column 3", "Sam opis", -1, {{COL_OPIS, "3"}}, true, false},
      {"a Rodos estimate with its Norma column", "Rodos z normą", TEMPLATE_RODOS_KOSZTORYS,
       {{COL_OPIS, "3"}, {COL_NORMA, "5"}}, false, true},
      {"a Rodos estimate without one", "Rodos bez normy", TEMPLATE_RODOS_KOSZTORYS, {{COL_OPIS, "3"}}, true, false},
  };
  ASSERT_TRUE(pdf_templates().at(TEMPLATE_RODOS_KOSZTORYS)->sub_groups->is_rodos_naklad);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog->prepare_new(c.parent);
    set_numbers(c.numbers);
    dialog->EditName->SetText(cp(c.template_name));
    for (TCheckBox* box : dialog->option_boxes) box->SetChecked(box->Tag == OPT_SKIP_HEADER);
    ASSERT_TRUE(dialog->validate());
    const int index = dialog->store();
    const PdfTemplate* t = pdf_templates().at(index);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->id, index);
    EXPECT_EQ(t->bill_of_quantities, c.bill_of_quantities ? 1 : 0);
    EXPECT_EQ(t->sub_groups->is_rodos_naklad, c.rodos_naklad);
    const Cfg_Szablon_Item& item = config->szablony.item(index - FIRST_USER_TEMPLATE_ID);
    EXPECT_EQ(item.caption, cp(c.template_name));
    for (int k = 0; k < COL_TYPE_COUNT; ++k) {
      SCOPED_TRACE("column type " + std::to_string(k));
      const auto numbered = c.numbers.find(k);
      const int n = numbered == c.numbers.end() ? 0 : std::atoi(numbered->second);
      EXPECT_EQ(t->column_map[size_t(k)], n ? n + 15 : default_roles[size_t(k)]);
      const std::string stored = n ? std::to_string(n - 1) : "-1";
      EXPECT_EQ(item.cols[k], std::u16string(stored.begin(), stored.end()));
    }
    for (int i = 0; i < TEMPLATE_OPTION_COUNT; ++i) EXPECT_EQ(t->options[size_t(i)], i == OPT_SKIP_HEADER ? 1 : 0);
  }
}

// Defined, changed, deleted, saved from step 2 and hidden: after the settings were
// written and read again every template comes back as it was.
TEST_F(Template_Dialog, UserTemplatesComeBackThroughTheSettingsFile) {
  Template_List& list = pdf_templates();
  auto define = [&](const char* name, int parent, const std::map<int, const char*>& numbers) {
    dialog->prepare_new(parent);
    set_numbers(numbers);
    dialog->EditName->SetText(cp(name));
    EXPECT_TRUE(dialog->validate());
    return dialog->store();
  };
  const int first = define("Pierwszy", TEMPLATE_RODOS, {{COL_NR, "1"}, {COL_OPIS, "2"}});
  const int second = define("Drugi", -1, {{COL_OPIS, "4"}});
  const int third = define("Trzeci", TEMPLATE_RODOS_KOSZTORYS, {{COL_OPIS, "2"}, {COL_NORMA, "6"}});

  dialog->prepare_modify(second);
  set_numbers({{COL_OPIS, "5"}, {COL_JM, "6"}});
  dialog->EditName->SetText("Drugi zmieniony"_cp);
  for (TCheckBox* box : dialog->option_boxes) box->SetChecked(box->Tag == OPT_EXTRACT_BASIS);
  ASSERT_TRUE(dialog->validate());
  EXPECT_EQ(dialog->store(), second);
  EXPECT_EQ(list.at(second)->name, "Drugi zmieniony"_cp);

  // Deleting the first user template as the step-1 page does it: its record goes, the
  // later ones move down a place, and the list is as the next start makes it.
  std::vector<Kept_Template> without_first = kept(list);
  without_first.erase(without_first.begin() + first);
  config->szablony.Clear();
  for (int i : {second, third}) {
    PdfTemplate* t = list.at(i);
    t->id = i - 1;
    store_user_template(*t, config->szablony.Add());
  }
  list.clear();
  make_builtin_templates(list);
  make_user_templates(list, config->szablony);
  EXPECT_EQ(kept(list), without_first);

  // "Zapisz szablon" on the step-2 page while a built-in template is current, twice
  // (the second name is taken), then while the user template it made is current.
  auto table = recognition_test::make_table(
      {{1000, {{16, "Nr"}, {17, "Opis"}, {18, "Jm"}}, true}, {2000, {{16, "1"}, {17, "Wykopy"}, {18, "m3"}}}});
  config->source_file = u"/tmp/przetargi/Szkoła w Lipnie.pdf";
  config->apply_template(TEMPLATE_RODOS, nullptr);
  Col_Roles roles{};
  Step2_Columns columns(roles);
  View_Table view;
  columns.fill(view, *table, true, config->recognition_context());
  auto grid_column_of = [&](int data_column) { return view.find_column(data_column) + STEP2_FIRST_DATA_COLUMN; };
  columns.set_column_type(grid_column_of(17), COL_OPIS);
  columns.set_column_type(grid_column_of(18), COL_JM);
  config->opcje[OPT_SKIP_DUPLICATES] = 1;
  const int saved = dialog->save_from_step2(columns, nullptr);
  EXPECT_EQ(list.at(saved)->name, "Szkoła w Lipnie.pdf"_cp);
  EXPECT_EQ(config->current_template, saved);
  config->apply_template(TEMPLATE_RODOS, nullptr);
  const int saved_again = dialog->save_from_step2(columns, nullptr);
  EXPECT_EQ(list.at(saved_again)->name, "Szkoła w Lipnie.pdf 1"_cp);
  const int count = list.count();
  EXPECT_EQ(list.at(saved_again)->column_map[COL_OPIS], 17);
  EXPECT_EQ(list.at(saved_again)->options[OPT_SKIP_DUPLICATES], 1);
  columns.set_column_type(grid_column_of(18), COL_ILOSC);  // "Jm" goes with it
  EXPECT_EQ(dialog->save_from_step2(columns, nullptr), saved_again);
  EXPECT_EQ(list.count(), count);
  EXPECT_EQ(list.at(saved_again)->column_map[COL_ILOSC], 18);
  EXPECT_EQ(list.at(saved_again)->column_map[COL_JM], default_roles[COL_JM]);

  list.at(saved)->shown = 0;
  list.at(TEMPLATE_RODOS)->shown = 0;
  const std::vector<Kept_Template> before = kept(list);
  restart();
  EXPECT_EQ(kept(pdf_templates()), before);
}

// The sample picture: one strip per printed column, left to right in printed order,
// each headed by its type's caption; red is the picture's transparent colour.
TEST_F(Template_Dialog, SamplePictureShowsThePrintedColumnsInOrder) {
  PdfTemplate t;
  t.column_map.fill(-1);
  t.column_map[COL_OPIS] = 16 + 1;  // printed second
  t.column_map[COL_NR] = 16 + 0;    // printed first
  t.column_map[COL_ILOSC] = 5;      // a data column, no strip
  const int index = dialog->make_user_picture(t);
  EXPECT_EQ(t.sample_picture, index);
  EXPECT_EQ(dialog->Images.Count(), index + 1);
  TBitmap shown;
  shown.SetSize(360, 200);
  dialog->Images.Draw(shown.Canvas(), 0, 0, index);
  const QImage image = shown.image();
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) image.save(QString(dir) + "/def_template_picture.png");
  auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
  // Two strips of 180 pixels: the line between them runs from top to bottom.
  EXPECT_TRUE(dark(180, 100));
  EXPECT_TRUE(dark(180, 199));
  EXPECT_FALSE(dark(90, 100));
  // Each strip's caption sits at its top left: "Nr" is narrower than "Opis".
  auto ink_right = [&](int from, int to) {
    int right = -1;
    for (int x = from; x < to; ++x)
      for (int y = 2; y < 14; ++y)
        if (dark(x, y)) right = x;
    return right - from;
  };
  EXPECT_GT(ink_right(181, 360), ink_right(1, 180));
}

// The window's road to the dialog: "Dodaj szablon" and the edit button of the group
// "Własne" open it, and what it defines becomes the current template.
TEST(Template_Dialog_In_The_Window, AddedAndChangedFromTheGroupDropDown) {
  fs::remove_all(fs::path(win::posix_path(program_data_folder())));
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope ui_scope{ui};
  ASSERT_TRUE(program_startup_windows());
  auto* form = new TMainForm(nullptr);
  form->Show();
  auto button_in_user_group = [&](const std::string& hint_start) -> TControl* {
    form->ButtonMenuPopup(form->item("ButtonUserTxt"));
    TPanel* panel = form->group_panel(GROUP_USER);
    for (int i = 0; i < panel->ControlCount(); ++i)
      if (panel->Controls(i)->Hint().rfind(hint_start, 0) == 0) return panel->Controls(i);
    return nullptr;
  };
  std::string typed_name;
  auto previous = TCustomForm::set_modal_hook([&](TCustomForm& shown) {
    auto* dialog = dynamic_cast<TFormDefTemplate*>(&shown);
    ASSERT_NE(dialog, nullptr);
    dialog->EditName->SetText(typed_name);
    dialog->btn_wyczysc_click();
    dialog->column_edits[COL_OPIS]->SetText("2");
    dialog->btn_ok_click();
  });
  typed_name = "Mój"_cp;
  TControl* add = button_in_user_group("Dodaj szablon");
  ASSERT_NE(add, nullptr);
  add->Click();
  const int index = FIRST_USER_TEMPLATE_ID;
  ASSERT_EQ(pdf_templates().count(), index + 1);
  EXPECT_EQ(pdf_templates().at(index)->name, "Mój"_cp);
  EXPECT_EQ(pdf_config()->current_template, index);
  // The step-1 list shows the new template's button.
  KV_Button* shown = form->step1_page()->template_button(index);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->Visible());

  typed_name = "Mój drugi"_cp;
  TControl* edit = button_in_user_group("Edytuj szablon");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Tag, index);
  edit->Click();
  EXPECT_EQ(pdf_templates().at(index)->name, "Mój drugi"_cp);
  EXPECT_EQ(pdf_config()->szablony.item(0).caption, "Mój drugi"_cp);

  bool settings_shown = false;
  TCustomForm::set_modal_hook([&](TCustomForm& shown) {
    settings_shown = dynamic_cast<Tfrm_pdf_config*>(&shown) != nullptr;
    if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
      shown.widget()->grab().toImage().save(QString(dir) + "/pdf_config_dialog_of_the_window.png");
    shown.SetModalResult(mrCancel);
  });
  form->item("ButtonConfig")->Click();
  EXPECT_TRUE(settings_shown);
  TCustomForm::set_modal_hook(std::move(previous));
  delete form;
}

// The mouse over an option shows its description under the options; over the group's
// empty space the description goes.
TEST_F(Template_Dialog, OptionDescriptionFollowsTheMouse) {
  auto hover = [](TControl* c, QPoint at) {
    QMouseEvent e(QEvent::MouseMove, at, c->widget()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(c->widget(), &e);
  };
  dialog->prepare_new(0);
  dialog->Show();
  TCheckBox* box = dialog->option_boxes.at(1);
  hover(box, QPoint(5, 5));
  EXPECT_TRUE(dialog->PanelInfo->Visible());
  EXPECT_EQ(dialog->LabelHint->Caption(), recognition_options()[size_t(box->Tag)].description);
  EXPECT_EQ(dialog->LabelInfo->Font()->Style, TFontStyles(fsBold));
  hover(dialog->GroupOptions, QPoint(dialog->GroupOptions->Width() - 5, 8));
  EXPECT_FALSE(dialog->PanelInfo->Visible());
}
