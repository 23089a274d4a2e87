// The glyph-replacement dialog driven through its handlers: what the buttons and keys
// change, the question on "Ok", and the words written when the dialog goes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <memory>

#include "kv/kvtxlib/kv_ui.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "pdf/pdf_nodes.h"
#include "pdf/pdf_tree.h"
#include "recognition/ui/frm_replace_font.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "platform/win/codepage.h"

namespace {

// Runs the glyph-replacement dialog without a user, on a tree with one page whose words carry
// codes such as "FONT:4ZNAK:1" for undecodable glyphs. fill() gathers the glyphs and puts labels
// such as "_0_" into the words, the handlers then change the selected glyph's replacement, and
// destroying the dialog writes the replacements into the words. Tests must therefore call fill()
// before the handlers and let the dialog go before reading the final texts. Questions go to the
// scripted ui, which takes its answers from dialog_answers.
struct Dialog_Fixture : ::testing::Test {
  static void SetUpTestSuite() {
    // Static, so the folder outlives this suite; the ini file name set from it stays in force for
    // the process.
    static test_support::Temp_Dir dir;
    if (TIniForm::ini_filename().empty()) TIniForm::set_ini_filename(dir.file("Vessaro.ini"));
  }
  Kv_Scripted_Ui ui;
  // Must be declared after ui: members are built in this order and destroyed in reverse, so the
  // scope never refers to a dead ui.
  Kv_Ui_Scope scope{ui};
  Pdf_Tree tree{nullptr};
  Pdf_Page* page = tree.add(std::make_unique<Pdf_Page>(595, 842));
  // The page owns the word; the returned pointer is good as long as the tree lives.
  Pdf_String* word(const std::string& text, float x) {
    return page->add_child(std::make_unique<Pdf_String>(0, Pdf_Box{x, 100, 30, 10}, text));
  }
};

}  // namespace

TEST_F(Dialog_Fixture, NoUndecodableGlyphNoDialog) {
  Pdf_String* w = word("Kosztorys", 0);
  ShowReplaceFontDialog(&tree);  // would wait for the user if it were shown
  EXPECT_EQ(w->get_text(), "Kosztorys");
}

TEST_F(Dialog_Fixture, ChangeKeysOkAndTheWordsWrittenOnClosing) {
  Pdf_String* a = word("aFONT:4ZNAK:1", 0);
  Pdf_String* b = word("FONT:4ZNAK:12b", 100);
  // The numbers 1, 12 and 123 begin alike, so each must be read to its last digit to give three
  // glyphs. In "FONT:4ZNAK:12b" the "b" is ordinary text.
  Pdf_String* c = word("FONT:4ZNAK:123", 200);
  {
    Tfrm_replace_font dialog(&tree);
    ASSERT_TRUE(dialog.fill());
    EXPECT_EQ(dialog.selected(), 0);
    EXPECT_EQ(a->get_text(), "a_0_");

    dialog.edit_change->SetText("e");
    std::uint16_t enter = vcl::VK_RETURN;
    dialog.edit_change_key_up(enter);
    // Enter applies the edited text to the selected glyph, as the change button does.
    EXPECT_EQ(dialog.glyphs().glyph(0).replacement[0], 'e');

    std::uint16_t up = vcl::VK_UP, down = vcl::VK_DOWN;
    dialog.edit_change_key_up(up);
    EXPECT_EQ(dialog.selected(), 0) << "not past the first row";
    dialog.edit_change_key_up(down);
    dialog.edit_change_key_up(down);
    // The third step down: the selection goes from 0 to 1 to 2 and then stays.
    dialog.edit_change_key_up(down);
    EXPECT_EQ(dialog.selected(), 2) << "not past the last row";

    // Three pixels below the top of the second row, which has index 1.
    dialog.list_mouse_down(vcl::TMouseButton::mbLeft, 5, Tfrm_replace_font::row_height + 3);
    EXPECT_EQ(dialog.selected(), 1);
    dialog.edit_change->SetText("ł"_cp);  // "ł"
    dialog.btn_change_click();
    dialog.btn_default_click();
    EXPECT_FALSE(dialog.glyphs().glyph(1).has_replacement());
    // The edit still holds "ł", so this restores the replacement just removed, and b ends as "łb".
    dialog.btn_change_click();

    // Glyph 2 has no replacement, so "Ok" asks. The answer has to be in place before the click.
    ui.dialog_answers = {kv_id_no};
    dialog.btn_ok_click();
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].title, "Vessaro");
    EXPECT_EQ(ui.dialogs[0].text,
              "Nie wszystkie znaki zostały zamienione.\nKontynuować zamknięcie formularza?"_cp);
    EXPECT_EQ(dialog.ModalResult(), vcl::mrNone) << "No keeps the dialog open";
    ui.dialog_answers = {kv_id_yes};
    dialog.btn_ok_click();
    EXPECT_EQ(dialog.ModalResult(), vcl::mrOk);
  }
  EXPECT_EQ(a->get_text(), "ae");
  EXPECT_EQ(b->get_text(), "łb"_cp);
  EXPECT_EQ(c->get_text(), "_2_") << "no replacement: the label stays";
}

TEST_F(Dialog_Fixture, OkWithEveryGlyphReplacedClosesWithoutAsking) {
  word("FONT:1ZNAK:1", 0);
  word("FONT:1ZNAK:2", 100);
  Tfrm_replace_font dialog(&tree);
  ASSERT_TRUE(dialog.fill());
  dialog.edit_change->SetText("x");
  // Gives both glyphs the replacement at once, so "Ok" finds nothing left to ask about.
  dialog.btn_change_all_click();
  dialog.btn_ok_click();
  EXPECT_TRUE(ui.dialogs.empty());
  EXPECT_EQ(dialog.ModalResult(), vcl::mrOk);
}

TEST_F(Dialog_Fixture, OccurrenceListShowsTheFirst25) {
  // The same code 40 times makes one glyph with 40 occurrences.
  for (int i = 0; i < 40; ++i) word("FONT:2ZNAK:7", float(i * 12));
  Tfrm_replace_font dialog(&tree);
  ASSERT_TRUE(dialog.fill());
  EXPECT_EQ(dialog.glyphs().glyph(0).occurrences.size(), 40u);
  const auto shown = dialog.shown_occurrences();
  ASSERT_EQ(shown.size(), 25u);
  // The shortened list points at the glyph's own occurrences and keeps their order from the first.
  EXPECT_EQ(shown[0], dialog.glyphs().glyph(0).occurrences[0].get());
}

TEST_F(Dialog_Fixture, OccurrenceRowsColourTheSelectedLabel) {
  word("FONT:1ZNAK:1", 0);
  word("FONT:1ZNAK:2", 100);
  word("FONT:1ZNAK:3", 200);
  Tfrm_replace_font dialog(&tree);
  ASSERT_TRUE(dialog.fill());
  dialog.list_select_item(1);
  dialog.edit_change->SetText("q");
  dialog.btn_change_click();  // glyph 1 now q
  // A context line and the pieces it is split into. A replaced label joins the text around it:
  // with glyph 1 set to "q", "x_1_y_0_" gives "xqy" and then the selected "_0_". The colour
  // 0x0000FF is red, as the VCL keeps red in the lowest byte.
  struct Row {
    const char* name;
    const char* context;
    int selected;
    std::vector<Glyph_Row_Piece> pieces;
  };
  const Row rows[] = {
      {"selected label red", "ab_0_cd", 0, {{"ab", 0}, {"_0_", 0x0000FF}, {"cd", 0}}},
      {"replaced label shows its character", "x_1_y_0_", 0, {{"xqy", 0}, {"_0_", 0x0000FF}}},
      {"unreplaced other label stays", "_2__0_", 0, {{"_2_", 0}, {"_0_", 0x0000FF}}},
      {"unknown number is text", "_7_", 0, {{"_7_", 0}}},
      {"a lone underscore", "a_b", 2, {{"a_b", 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(occurrence_pieces(row.context, dialog.glyphs(), row.selected), row.pieces);
  }

  // The glyph rows by their state: selected, replaced, without a replacement.
  dialog.list_select_item(0);
  // Row 0 is now selected, row 1 has its "q" and row 2 has nothing, so each state can be seen in
  // one row.
  dialog.Show();
  const QImage image = dialog.widget()->grab().toImage();
  // Setting VESSARO_PNG_DIR keeps the picture for looking at; the checks don't depend on it.
  if (const char* keep = std::getenv("VESSARO_PNG_DIR")) image.save(QString(keep) + "/replace_font.png");
  // A point halfway down the first row; adding whole row heights reaches the middle of the others.
  const int x = dialog.list->Left() + 100, y = dialog.list->Top() + Tfrm_replace_font::row_height / 2;
  const auto colour = [&](int row) { return image.pixelColor(x, y + row * Tfrm_replace_font::row_height); };
  EXPECT_EQ(colour(0), QColor(251, 161, 59));
  EXPECT_EQ(colour(1), QColor(119, 183, 28));
  EXPECT_EQ(colour(2), QColor(222, 117, 99));
  dialog.Hide();
}
