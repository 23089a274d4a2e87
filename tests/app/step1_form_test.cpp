// The first wizard page as the user meets it: a PDF opened and moved through by the
// ribbon's page items, the spin, the wheel and the zoom; broken and protected files;
// the template list with its arrows, the wheel and the keys; templates chosen, right
// clicked for their sample and user templates deleted; the sample pop-up moved and sized.
#include <gtest/gtest.h>

#include <QImage>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/main_form.h"
#include "app/pdf_config_form.h"
#include "app/program_startup.h"
#include "app/sample_popup.h"
#include "app/wizard_pages.h"
#include "cmpt/kv_button.h"
#include "cmpt/kv_custom_button.h"
#include "cmpt/kv_panel.h"
#include "kv/kvtxlib/kv_ui.h"
#include "pdf/pdf_to_xml.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"
#include "recognition/templates.h"
#include "support/desktop_seams.h"
#include "support/png_output.h"
#include "support/program_window.h"
#include "support/qt_app.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

using win::cp;


// Drives step 1 through the running program's own main form: ribbon items are clicked by name, the
// wheel and keys go in through the page's message hook, and the results are read back from the
// viewer, the template list, the stored configuration and the recorded dialogs.
class Step1 : public Program_Window_Test<> {
protected:
  // Two user templates stored, then the program started again to list them.
  void restart_with_user_templates(std::initializer_list<const char*> names) {
    // The names go into the running program's configuration before stop(), so that start() finds
    // them stored. Tests take the page and the template indexes after this call, because the form
    // they come from belongs to the new run.
    for (const char* name : names) pdf_config()->szablony.Add().caption = name;
    stop();
    start();
  }
  void open(const char* relative = sample_pdf) { form->step1_page()->open_file(source_file(relative)); }
  void click(const char* name) { form->item(name)->Click(); }
  bool enabled(const char* name) { return form->item(name)->Enabled(); }
  TFormViewPdf& viewer() { return *form->step1_page()->page_view(); }
  // The wheel turned over control near its top left (the offscreen screen is small), as
  // the application's hook receives it.
  bool wheel_over(TControl* control, int delta) {
    const QPoint at = control->widget()->mapToGlobal(QPoint(20, 20));
    // The turn sits in the high word of wParam as a signed 16-bit value, so -240 travels as
    // 0xFF10. WM_MOUSEWHEEL carries screen coordinates in lParam, hence the mapping to global
    // above.
    TMessage m{WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(at.x(), at.y()), 0};
    bool handled = false;
    // The hook reports through handled whether it took the message. It starts false, so a message
    // the hook lets pass comes back as false.
    form->step1_page()->message_hook(m, handled);
    return handled;
  }
  bool key(uint16_t vk) {
    TMessage m{WM_KEYDOWN, vk, 0, 0};
    bool handled = false;
    form->step1_page()->message_hook(m, handled);
    return handled;
  }
  // Hidden templates stay in the list with shown at 0, so this count, not count(), is what the
  // height of the button list follows.
  int shown_templates() const {
    int n = 0;
    for (int i = 0; i < pdf_templates().count(); ++i) n += pdf_templates().at(i)->shown ? 1 : 0;
    return n;
  }
  // Gives the position in the list, the first one if a name occurs twice, or -1 when there is
  // none. The deletion tests rely on -1 to see that a template is gone.
  int template_index(const char* name) const {
    for (int i = 0; i < pdf_templates().count(); ++i)
      if (pdf_templates().at(i)->name == name) return i;
    return -1;
  }

};

}  // namespace

// --- a PDF on the page ---------------------------------------------------------------------

TEST_F(Step1, AnOpenedPdfIsMovedThroughByTheButtonsTheSpinTheWheelAndTheZoom) {
  open();
  EXPECT_EQ(form->Caption(), "kosztorys.pdf - Vessaro");
  EXPECT_EQ(form->StatusBar->Panel(1).Text, "PDF");
  auto* spin = form->item_as<TdxBarSpinEdit>("SpinPages");
  EXPECT_EQ(spin->Value(), 1);
  EXPECT_EQ(spin->Suffix(), " / 2");
  EXPECT_EQ(viewer().current_page(), 1);
  EXPECT_EQ(viewer().strip().page_count(), 2);

  // The rows form one walk over a single opened file: each step starts from the page the row
  // before it left. The four flags are the expected state of the first, previous, next and last
  // buttons.
  struct Row {
    const char* step;
    int page;
    bool first, prev, next, last;
  };
  const Row rows[] = {
      {"opened", 1, false, false, true, true},
      {"ButtonNextPage", 2, true, true, false, false},
      {"ButtonPrevPage", 1, false, false, true, true},
      {"ButtonLastPage", 2, true, true, false, false},
      {"ButtonFirstPage", 1, false, false, true, true},
      {"spin 2", 2, true, true, false, false},
      {"spin beyond the last page", 2, true, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    const std::string_view step = row.step;
    if (step == "spin 2") spin->user_changed(2);
    else if (step == "spin beyond the last page") spin->user_changed(9);
    else if (step != "opened") click(row.step);
    // The page change finishes in a posted message, so the queue has to run before anything is
    // checked.
    Application->ProcessMessages();  // WM_USER+24
    EXPECT_EQ(viewer().current_page(), row.page);
    EXPECT_EQ(spin->Value(), row.page);
    EXPECT_EQ(enabled("ButtonFirstPage"), row.first);
    EXPECT_EQ(enabled("ButtonPrevPage"), row.prev);
    EXPECT_EQ(enabled("ButtonNextPage"), row.next);
    EXPECT_EQ(enabled("ButtonLastPage"), row.last);
  }

  // The wheel over the pages moves them by half its turn, and nothing else takes it.
  click("ButtonFirstPage");
  // Read after going back to page 1, where there is room to scroll down. A turn of -240, two
  // notches towards the user, must raise the position by 240 / 2 = 120.
  const int before = viewer().scroll_y();
  EXPECT_TRUE(wheel_over(viewer().Box, -240));
  EXPECT_EQ(viewer().scroll_y(), before + 120);

  click("ButtonZoomIn");
  // The zoom starts at 1, so one step in gives 1.25. The two steps out below lead back to 1 and
  // then to 0.8, which is 1 / 1.25.
  EXPECT_DOUBLE_EQ(form->loader().zoom(), 1.25);
  click("ButtonZoomOut");
  click("ButtonZoomOut");
  EXPECT_DOUBLE_EQ(form->loader().zoom(), 0.8);

  // Closing leaves the logo and the page items off.
  click("ButtonClose");
  EXPECT_EQ(viewer().strip().page_count(), 0);
  EXPECT_FALSE(enabled("ButtonNextPage"));
  EXPECT_FALSE(enabled("ButtonZoomIn"));
}

TEST_F(Step1, ColumnSetUpFollowsItsRibbonButton) {
  open();
  click("ButtonSetupCols");
  // The button is a toggle: the first click presses it and shows the column panel, the second
  // hides the panel again. Skipping columns is enabled just while the panel shows.
  EXPECT_TRUE(form->item_as<TdxBarButton>("ButtonSetupCols")->Down());
  EXPECT_TRUE(viewer().PanelCols->Visible());
  EXPECT_TRUE(enabled("ButtonSkipCols"));
  click("ButtonSetupCols");
  EXPECT_FALSE(viewer().PanelCols->Visible());
  EXPECT_FALSE(enabled("ButtonSkipCols"));
}

// A column marker set on the page reaches the conversion's text-layout file on every
// page, and is gone from it once deleted.
TEST_F(Step1, MarkersLeftOnThePagesAreTheLinesTheConversionWrites) {
  open();
  click("ButtonSetupCols");
  const fs::path xml = fs::path(win::posix_path(pdf_config()->data_folder())) / "Vessaro.xml";
  // The user's lines run from the page's top to its bottom: x1 = x2, y1 = 0.
  const auto user_columns = [&] {
    // The file is read afresh at each call, because the conversion writes it again between the two
    // counts.
    std::ifstream in(xml);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (size_t at = text.find("<line x1=\""); at != std::string::npos; at = text.find("<line x1=\"", at + 1)) {
      // 10 is the length of the searched text up to and including the opening quote, so x1 is
      // where the number begins and end is its closing quote.
      const size_t x1 = at + 10, end = text.find('"', x1);
      const std::string x = text.substr(x1, end - x1);
      // Compares the numbers as text, so no rounding comes in. With x1 written as 300.0000, the
      // line counts only if the file goes on with y1="0.0000" x2="300.0000"; table rules that
      // start lower or run sideways are left out.
      const std::string rest = "\" y1=\"0.0000\" x2=\"" + x + "\"";
      if (text.compare(end, rest.size(), rest) == 0) ++n;
    }
    return n;
  };
  TFormViewPdf& v = viewer();
  // Pressing and releasing the left button at the same point sets one marker at x = 300 without
  // dragging it.
  v.BoxColsMouseDown(v.BoxCols, TMouseButton::mbLeft, 0, 300, 5);
  v.BoxColsMouseUp(v.BoxCols, TMouseButton::mbLeft, 0, 300, 5);
  click("ButtonNext1");
  // The count below means something only if the wizard really went on to the table step, so the
  // test stops here if it did not.
  ASSERT_EQ(form->document().step, Wizard_Step::table);
  EXPECT_EQ(user_columns(), 2) << "one line on each of the two pages";

  click("ButtonPrev2");
  // The right button on the same spot deletes the marker. The viewer's own list is checked first,
  // then the file from a second conversion, so a marker surviving in either place is noticed.
  v.BoxColsMouseDown(v.BoxCols, TMouseButton::mbRight, 0, 300, 5);
  v.BoxColsMouseUp(v.BoxCols, TMouseButton::mbRight, 0, 300, 5);
  EXPECT_TRUE(v.col_positions().empty());
  click("ButtonNext1");
  EXPECT_EQ(user_columns(), 0);
}

TEST_F(Step1, FilesThatDoNotOpenLeaveTheLogoAndOneMessage) {
  struct Row {
    const char* name;
    std::u16string path;
    const char* says;  // a part of the message, "" for none
  };
  const fs::path folder = fs::path(win::posix_path(pdf_config()->data_folder()));
  // Two good copies that differ in name alone: the capital extension must open, while the .bak
  // must be refused for its name although its content is a valid PDF.
  fs::copy_file(source_path(sample_pdf), folder / "KOSZTORYS.PDF");
  fs::copy_file(source_path(sample_pdf), folder / "kosztorys.pdf.bak");
  // Opening the stream and closing it at once leaves a file of zero bytes. The text file below is
  // complete at the end of its statement, when the temporary stream is destroyed.
  std::ofstream(folder / "pusty.pdf").close();
  std::ofstream(folder / "tekst.pdf") << "To nie jest PDF.\n";
  // A folder whose name ends in .pdf gets past a check of the name, so it has to be recognised as
  // a folder.
  fs::create_directory(folder / "folder.pdf");
  // Paths are handed to the page as UTF-16, while the file system path here gives UTF-8 bytes.
  auto in_data = [&](const char* name) { return win::utf8_to_utf16((folder / name).string()); };
  // Every message names the file and why it did not open.
  const Row rows[] = {
      {"truncated", source_file("tests/pdf/fixtures/truncated.pdf"), "uszkodzony lub niepełny"},
      {"garbage", source_file("tests/pdf/fixtures/garbage.pdf"), "uszkodzony lub niepełny"},
      {"empty", in_data("pusty.pdf"), "Plik jest pusty."},
      {"text named .pdf", in_data("tekst.pdf"), "brak nagłówka „%PDF-”"},
      {"a folder named .pdf", in_data("folder.pdf"), "To jest folder, nie plik PDF."},
      {"a folder", win::utf8_to_utf16(folder.string()), "To jest folder, nie plik PDF."},
      {"missing", in_data("brak.pdf"), "Plik nie istnieje."},
      {"password", source_file("tests/pdf/fixtures/encrypted.pdf"), "zabezpieczony hasłem"},
      {"a backup copy of a PDF", in_data("kosztorys.pdf.bak"), "nie kończy się na „.pdf”"},
      {"extension in capitals", win::utf8_to_utf16((folder / "KOSZTORYS.PDF").string()), ""},
  };
  // The one row that opens stands last, so no failing row begins with a document already on the
  // page.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Emptied for each row so that the size of 1 below counts this file's message alone.
    ui.dialogs.clear();
    form->step1_page()->open_file(row.path);
    // An empty text marks the file that should open: no message and both pages present.
    if (!*row.says) {
      EXPECT_TRUE(ui.dialogs.empty());
      EXPECT_EQ(viewer().strip().page_count(), 2);
      continue;
    }
    ASSERT_EQ(ui.dialogs.size(), 1u);
    // Dialog texts are held in Windows-1250, so the expected part is converted first; otherwise
    // the Polish letters would not match byte for byte.
    EXPECT_NE(ui.dialogs[0].text.find(cp(row.says)), std::string::npos) << ui.dialogs[0].text;
    if (std::string_view(row.name) != "password") {
      // rfind with position 0 looks only at the start, so this asks whether the message begins
      // with the sentence naming the file. The password message is worded differently and is left
      // out of this check.
      EXPECT_EQ(ui.dialogs[0].text.rfind("Nie można odczytać zbioru \""_cp + win::utf16_to_cp1250(row.path) + "\".\n", 0), 0u)
          << ui.dialogs[0].text;
    }
    EXPECT_EQ(viewer().strip().page_count(), 0) << "the logo";
    EXPECT_FALSE(enabled("ButtonNextPage"));
  }
  // Stopped from inside the progress: no message, no pages.
  ui.dialogs.clear();
  // The break button is clicked from within the loading itself, while open() has not yet returned.
  // Both the strip and the viewer's page count must then be back at 0.
  form->on_progress = [&](int) { click("ButtonBreakProgress"); };
  open();
  EXPECT_TRUE(ui.dialogs.empty());
  EXPECT_EQ(viewer().strip().page_count(), 0);
  EXPECT_EQ(viewer().page_count, 0);
}

// A folder chosen in "Ustawienia" is where the open dialog starts.
TEST_F(Step1, TheFolderChosenInTheSettingsIsWhereTheOpenDialogStarts) {
  const fs::path folder = fs::path(win::posix_path(pdf_config()->data_folder())) / "Przetargi 2026";
  fs::create_directories(folder);
  Desktop_Seams desktop;
  desktop.answers = {folder.string()};  // the folder dialog's; the open dialog is cancelled
  auto mouse_click = [](TControl* c) { QTest::mouseClick(c->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); };
  int settings_shown = 0;
  // The settings window is modal: the click on ButtonConfig returns only after it closes, so its
  // buttons must be pressed from this hook.
  auto previous = TCustomForm::set_modal_hook([&](TCustomForm& shown) {
    auto* settings = dynamic_cast<Tfrm_pdf_config*>(&shown);
    // A failed ASSERT leaves only this lambda, not the test. The counter then stays at 0 and the
    // check after the click stops the test.
    ASSERT_NE(settings, nullptr);
    ++settings_shown;
    // The folder is picked before OK is pressed, since OK is what accepts the settings along with
    // it.
    mouse_click(settings->btn_dane);
    mouse_click(settings->btn_ok);
  });
  click("ButtonConfig");
  // The former hook goes back before the next click, so later modal windows are not taken for the
  // settings.
  TCustomForm::set_modal_hook(std::move(previous));
  ASSERT_EQ(settings_shown, 1);
  click("ButtonOpen");
  ASSERT_EQ(desktop.shown.size(), 2u);
  EXPECT_EQ(desktop.shown[0].kind, File_Dialog_Kind::folder);
  // The folder is expected with a closing slash and in Windows-1250, the form in which the open
  // dialog gets its starting folder.
  EXPECT_EQ(desktop.shown[1].initial_dir, win::utf16_to_cp1250(win::utf8_to_utf16(folder.string() + "/")));
}

TEST_F(Step1, TheOpenDialogKeepsLettersOutsideWindows1250) {
  // "ж" has no Windows-1250 byte: a name made of bytes would name another file.
  const fs::path folder = fs::path(win::posix_path(pdf_config()->data_folder()));
  // The two escapes are the UTF-8 bytes of the letter. The second one ends at the dot, which is no
  // hexadecimal digit, so the extension is not swallowed by it.
  const fs::path file = folder / "kosztorys \xD0\xB6.pdf";
  fs::copy_file(source_path(sample_pdf), file);
  form->step1_page()->OpenDialog.InitialDir = win::utf16_to_cp1250(win::utf8_to_utf16(folder.string()));
  // The click on ButtonOpen blocks in the dialog's own event loop. The timer is set beforehand and
  // fires inside that loop, when the dialog is the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(file.string()));
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so through
    // the base pointer the file dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();  // the dialog reads the selection first
  });
  click("ButtonOpen");
  EXPECT_TRUE(ui.dialogs.empty());
  // Compared in UTF-16, where the letter survives; a detour through Windows-1250 anywhere on the
  // way would show here.
  EXPECT_EQ(pdf_config()->source_file, win::utf8_to_utf16(file.string()));
  EXPECT_EQ(form->loader().page_count(), 2);
}

// --- the template list -----------------------------------------------------------------------

TEST_F(Step1, TheListScrollsByWholeButtonsWithinItsLength) {
  TFormStep1& page = *form->step1_page();
  const int shown = shown_templates();
  // Three single steps are taken below and each needs room, so a list of three buttons or fewer
  // would prove nothing.
  ASSERT_GT(shown, 3);
  EXPECT_EQ(page.list_height(), shown * TFormStep1::button_step);
  EXPECT_FALSE(page.ButtonUp->Enabled());
  EXPECT_TRUE(page.ButtonDown->Enabled());

  // Arrow button, key and wheel each move the list one button; the end stops it.
  page.ButtonDown->Click();
  EXPECT_EQ(page.list_offset(), TFormStep1::button_step);
  EXPECT_TRUE(key(VK_DOWN));
  EXPECT_TRUE(wheel_over(page.ScrollBox, -120));
  // One step each from the button, the key and the wheel add up to three.
  EXPECT_EQ(page.list_offset(), 3 * TFormStep1::button_step);
  EXPECT_TRUE(page.ButtonUp->Enabled());
  // More calls than there are buttons, so the end is certainly reached and the surplus calls must
  // do nothing.
  for (int i = 0; i < shown + 2; ++i) page.scroll_down();
  // The list may overshoot its end by less than a whole step, because it moves by whole buttons.
  // For example, with steps of 100, a list of 1000 and a box of 450, offset 500 shows up to 950
  // and still scrolls; 600 shows up to 1050 and stops. These two checks hold at 600 and fail one
  // step either side.
  EXPECT_LE(page.list_offset() - TFormStep1::button_step + page.ScrollBox->Height(), page.list_height());
  EXPECT_GE(page.list_offset() + page.ScrollBox->Height(), page.list_height());
  EXPECT_FALSE(page.ButtonDown->Enabled());
  EXPECT_FALSE(key(VK_LEFT)) << "other keys pass";

  // The current template is brought to the top from anywhere.
  const int last = template_index("Seko przedmiar");
  page.scroll_to_template(0);
  EXPECT_EQ(page.list_offset(), 0);
  EXPECT_FALSE(page.ButtonUp->Enabled());
  page.scroll_to_template(last);
  const int top = page.template_button(last)->Top();
  // A template near the end cannot reach the top, as the list stops first. Then it is enough that
  // the down button is off.
  EXPECT_TRUE((top >= 0 && top <= 100) || !page.ButtonDown->Enabled()) << top;

  // With the sample pop-up up, the keys and the wheel are its own.
  page.ButtonTemplateMouseUp(page.template_button(0), TMouseButton::mbRight);
  const int offset = page.list_offset();
  EXPECT_FALSE(key(VK_UP));
  EXPECT_EQ(page.list_offset(), offset);
}

TEST_F(Step1, ListEdgesHideTheArrowsTheyCannotUse) {
  TFormStep1& page = *form->step1_page();
  Template_List& list = pdf_templates();
  struct Row {
    const char* name;
    int shown;  // templates left shown, from the start of the list
    bool fit_box;  // the window sized so that the scroll box is exactly as high as the list
    int height;
    bool down;
  };
  const Row rows[] = {
      {"no template shown", 0, false, 0, false},
      {"one template", 1, false, TFormStep1::button_step, false},
      {"a list exactly as high as the box", 2, true, 2 * TFormStep1::button_step, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Hides all but the first templates directly in the program's list. Nothing on the page
    // follows until layout_templates() is called.
    for (int i = 0; i < list.count(); ++i) list.at(i)->shown = i < row.shown ? 1 : 0;
    if (row.fit_box) {
      // The box grows and shrinks with the window, so the window's height is changed by what the
      // box lacks. If the box is 500 high and 200 is wanted, the window becomes 300 lower; the
      // ASSERT confirms that the box followed.
      form->SetBounds(form->Left(), form->Top(), form->Width(),
                      form->Height() + row.height - page.ScrollBox->Height());
      Application->ProcessMessages();
      ASSERT_EQ(page.ScrollBox->Height(), row.height);
    }
    page.layout_templates();
    EXPECT_EQ(page.list_height(), row.height);
    EXPECT_FALSE(page.ButtonUp->Enabled());
    EXPECT_EQ(page.ButtonDown->Enabled(), row.down);
    // With the whole list in view, or no list at all, scrolling must leave the offset at 0.
    page.scroll_down();
    EXPECT_EQ(page.list_offset(), 0);
  }
  // Bulbs follow the groups left with a shown template; "Własne" has nothing to show.
  EXPECT_EQ(form->buttons.buttons[GROUP_MORVENA]->ImageIndex(), IMAGE_BULB_ON);
  EXPECT_EQ(form->buttons.buttons[GROUP_NORMA]->ImageIndex(), IMAGE_BULB_OFF);
  EXPECT_FALSE(form->buttons.buttons[GROUP_USER]->Enabled());
}

TEST_F(Step1, ChoosingTemplatesAndTheirSamples) {
  restart_with_user_templates({"Moj szablon"});
  TFormStep1& page = *form->step1_page();
  const int user = template_index("Moj szablon");
  // User templates come after the built-in ones, so an index below this limit would mean the name
  // was found in the wrong part of the list.
  ASSERT_GE(user, FIRST_USER_TEMPLATE_ID);
  EXPECT_TRUE(form->buttons.buttons[GROUP_USER]->Enabled());
  const int rodos = template_index("Rodos");

  page.ButtonTemplateMouseUp(page.template_button(rodos), TMouseButton::mbLeft);
  EXPECT_EQ(pdf_config()->current_template, rodos);
  EXPECT_TRUE(page.template_button(rodos)->Checked());
  EXPECT_EQ(page.sample_popup(), nullptr) << "a left click shows no sample";

  page.ButtonTemplateMouseUp(page.template_button(user), TMouseButton::mbRight);
  EXPECT_EQ(pdf_config()->current_template, user);
  EXPECT_TRUE(page.template_button(user)->Checked());
  EXPECT_FALSE(page.template_button(rodos)->Checked());
  EXPECT_EQ(page.sample_popup(), nullptr) << "a user template has no sample";

  page.ButtonTemplateMouseUp(page.template_button(rodos), TMouseButton::mbRight);
  // The page keeps this pop-up and uses it again, so the same pointer serves through the clicks
  // that follow, also after the pop-up is closed.
  TFormViewImg* popup = page.sample_popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->Visible());
  EXPECT_EQ(popup->LabelTitle->Caption(), "Rodos");
  EXPECT_EQ(popup->picture().Width(), TFormViewImg::picture_size);
  // The counter tells a real load from a repeated click: it stays at 1 while the same sample is
  // visible and goes to 2 once the pop-up was hidden in between.
  EXPECT_EQ(popup->pictures_loaded, 1);
  page.ButtonTemplateMouseUp(page.template_button(rodos), TMouseButton::mbRight);
  EXPECT_EQ(popup->pictures_loaded, 1) << "the same picture while it shows";
  popup->ButtonCloseClick(popup->ButtonClose);
  page.ButtonTemplateMouseUp(page.template_button(rodos), TMouseButton::mbRight);
  EXPECT_EQ(popup->pictures_loaded, 2) << "shown again once hidden";

  // While a conversion runs, a click changes nothing.
  form->document().busy = true;
  page.ButtonTemplateMouseUp(page.template_button(0), TMouseButton::mbLeft);
  EXPECT_EQ(pdf_config()->current_template, rodos);
  form->document().busy = false;
}

TEST_F(Step1, DeletingUserTemplatesKeepsTheCurrentOne) {
  struct Row {
    const char* name;
    const char* deleted;
    const char* current;        // before
    const char* current_after;  // by name
  };
  const Row rows[] = {
      {"the current one: template 0 becomes current", "Drugi", "Drugi", "MORVENA przedmiar 1"},
      {"one before the current: the same under its new index", "Pierwszy", "Drugi", "Drugi"},
      {"one after the current", "Drugi", "Pierwszy", "Pierwszy"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The row before leaves one of its templates stored; without this the next row would start
    // with three.
    pdf_config()->szablony.Clear();
    restart_with_user_templates({"Pierwszy", "Drugi"});
    const int count = pdf_templates().count();
    const int deleted = template_index(row.deleted);
    pdf_config()->apply_template(template_index(row.current), form->step2_page());
    // The handler learns which template to delete from the sender's Tag, as with the delete
    // buttons in the drop-down, so a plain button carrying the index is enough.
    TButton sender(form);
    sender.Tag = deleted;
    form->step1_page()->ButtonDeleteClick(&sender);
    EXPECT_EQ(pdf_templates().count(), count - 1);
    EXPECT_EQ(template_index(row.deleted), -1);
    EXPECT_EQ(pdf_config()->szablony.Count(), 1);
    const int current = pdf_config()->current_template;
    // Checked by name because indexes shift. If Pierwszy is at n and Drugi at n + 1, deleting
    // Pierwszy moves Drugi to n, and the current index must follow it there.
    EXPECT_EQ(pdf_templates().at(current)->name, row.current_after);
    // Ids are kept equal to positions in the list, so they have to be renumbered after a deletion.
    EXPECT_EQ(pdf_templates().at(current)->id, current);
    EXPECT_TRUE(form->step1_page()->template_button(current)->Checked());
  }
}

// The drop-down of "Własne" as the user works it: flat buttons with their pictures, the
// delete button's picture in its hint, the delete button deleting.
TEST_F(Step1, TheUserGroupsDropDownDeletesByItsFlatButton) {
  restart_with_user_templates({"Moj szablon"});
  const int user = template_index("Moj szablon");
  // The panel's buttons are looked for only after the popup event, and the matching close-up comes
  // at the very end, so the deletion happens with the drop-down still open.
  form->ButtonMenuPopup(form->item("ButtonUserTxt"));
  KV_Panel* panel = form->group_panel(GROUP_USER);
  KV_custom_button* del = nullptr;
  KV_custom_button* add = nullptr;
  for (int i = 0; i < panel->ControlCount(); ++i) {
    auto* b = dynamic_cast<KV_custom_button*>(panel->Controls(i));
    if (!b) continue;
    // A hint can hold a short and a long part divided by a bar. Only the short part names the
    // action, so that is what is compared.
    if (GetShortHint(b->Hint()) == "Usuń szablon"_cp) del = b;
    if (b->Caption() == "Dodaj szablon") add = b;
  }
  ASSERT_NE(del, nullptr);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(int(del->Tag), user);
  EXPECT_NE(del->ImageList(), nullptr);
  EXPECT_GT(panel->Width(), del->Left() + del->Width());
  keep_png(panel->widget()->grab().toImage(), "user-drop-down.png");

  // Shows the hint at once instead of hovering and waiting for it.
  Application->ActivateHint(del, {100, 100});
  EXPECT_FALSE(form->tip("TipStandard")->HeaderGlyph.isNull()) << "the button's picture heads its hint";
  Application->CancelHint();

  del->Click();
  EXPECT_EQ(template_index("Moj szablon"), -1);
  EXPECT_EQ(pdf_config()->szablony.Count(), 0);
  // Its only template is gone, so the group's button must switch off without a restart.
  EXPECT_FALSE(form->buttons.buttons[GROUP_USER]->Enabled());
  form->ButtonMenuCloseup(form->item("ButtonUserTxt"));
}

// --- the sample pop-up -------------------------------------------------------------------

TEST_F(Step1, ThePopUpMovesWithinItsLimitsAtMostOncePerTick) {
  TFormViewImg popup;
  ShowSamplePicture(&popup, "Rodos", 5);
  popup.SetBounds(50, 60, popup.Width(), popup.Height());
  struct Row {
    const char* name;
    int dx, dy;  // the mouse's move from where it was pressed
    int left, top;
  };
  const Row rows[] = {
      {"a little", 10, -20, 60, 40},
      {"beyond the top left", -500, -500, 0, 0},
      {"beyond 1000 right and down", 5000, 5000, 1000, 1000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    popup.PaintBoxMouseDown(popup.PaintBox, TMouseButton::mbLeft, ssLeft, 100, 100);
    // The timer's handler is called directly, so the test does not depend on real time. A tick
    // allows one move; without it the move below would be ignored.
    popup.TimerExecute(popup.Timer);
    // From 50, 60 a move of 10, -20 gives 60, 40. Larger moves are held between 0 and 1000 on both
    // axes.
    popup.PaintBoxMouseMove(popup.PaintBox, ssLeft, 100 + row.dx, 100 + row.dy);
    EXPECT_EQ(popup.Left(), row.left);
    EXPECT_EQ(popup.Top(), row.top);
    // Another 7 pixels with no tick in between must not move the window.
    popup.PaintBoxMouseMove(popup.PaintBox, ssLeft, 100 + row.dx + 7, 100 + row.dy);
    EXPECT_EQ(popup.Left(), row.left) << "no second move before the timer";
    popup.PaintBoxMouseUp(popup.PaintBox, TMouseButton::mbLeft, 0, 0, 0);
    // Each row is reckoned from the same place, so the position is restored after the button is
    // released.
    popup.SetBounds(50, 60, popup.Width(), popup.Height());
  }
}

TEST_F(Step1, ThePopUpIsSizedByItsFrame) {
  TFormViewImg popup;
  ShowSamplePicture(&popup, "Rodos", 5);
  popup.SetBounds(100, 100, 600, 600);
  Application->ProcessMessages();
  // The frame is measured after the new size has been laid out, since the grips in the rows are
  // placed 2 pixels inside its edges.
  const int w = popup.PanelBlack->Width(), h = popup.PanelBlack->Height();
  struct Row {
    const char* name;
    int x, y;      // pressed here on the frame
    int dx, dy;    // then moved this far with the button held
    TCursor cursor;
    int left, top, width, height;
  };
  // The left and top grips keep the opposite edge still: -40 on the left gives 100 - 40 = 60 and
  // 600 + 40 = 640. The right and bottom grips put the edge at the mouse, hence w - 2 + 30. In the
  // last row 600 - 450 = 150 is too narrow, and the whole move is refused instead of being cut to
  // the minimum.
  const Row rows[] = {
      {"right edge", w - 2, h / 2, 30, 0, TCursor::crSizeWE, 100, 100, w - 2 + 30, 600},
      {"left edge", 2, h / 2, -40, 0, TCursor::crSizeWE, 60, 100, 640, 600},
      {"bottom edge", w / 2, h - 2, 0, 25, TCursor::crSizeNS, 100, 100, 600, h - 2 + 25},
      {"top edge", w / 2, 2, 0, -10, TCursor::crSizeNS, 100, 90, 600, 610},
      {"top-left corner", 2, 2, 20, 20, TCursor::crSizeNWSE, 120, 120, 580, 580},
      {"top-right corner", w - 2, 2, 10, 10, TCursor::crSizeNESW, 100, 110, w - 2 + 10, 590},
      {"bottom-left corner", 2, h - 2, 0, 0, TCursor::crSizeNESW, 100, 100, 600, 600},
      {"bottom-right corner", w - 2, h - 2, 0, 0, TCursor::crSizeNWSE, 100, 100, 600, 600},
      {"left edge below the minimum", 2, h / 2, 450, 0, TCursor::crSizeWE, 100, 100, 600, 600},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    popup.SetBounds(100, 100, 600, 600);
    // The cursor over the grip, then the drag.
    popup.pnl_black_mouse_move(popup.PanelBlack, 0, row.x, row.y);
    EXPECT_EQ(popup.PanelBlack->Cursor(), row.cursor);
    popup.pnl_black_mouse_down(popup.PanelBlack, TMouseButton::mbLeft, ssLeft, row.x, row.y);
    popup.pnl_black_mouse_move(popup.PanelBlack, ssLeft, row.x + row.dx, row.y + row.dy);
    EXPECT_EQ(popup.Left(), row.left);
    EXPECT_EQ(popup.Top(), row.top);
    EXPECT_EQ(popup.Width(), row.width);
    EXPECT_EQ(popup.Height(), row.height);
  }
}

// --- pictures ------------------------------------------------------------------------------

// VESSARO_PNG_DIR set: step 1 with the sample open, and the sample pop-up.
TEST_F(Step1, Pictures) {
  const Neutral_Printout printout("samples/kosztorys.pdf");
  form->step1_page()->open_file(printout.path);
  Application->ProcessMessages();
  const QImage image = form->widget()->grab().toImage();
  EXPECT_EQ(image.width(), form->Width());
  // The list's first button shows its template's picture on its colours.
  const QPoint button = form->step1_page()->template_button(0)->widget()->mapTo(form->widget(), QPoint(12, 120));
  EXPECT_NE(image.pixelColor(button), QColor(Qt::white));
  keep_png(image, "step1.png");
  TFormViewImg popup;
  ShowSamplePicture(&popup, "MORVENA kosztorys", 8);
  Application->ProcessMessages();
  keep_png(popup.widget()->grab().toImage(), "sample-popup.png");
}
