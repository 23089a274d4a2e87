// The command table beside the ribbon's rows: every item that acts has one row, the
// window binds each row's handler, and the enabled states the user sees follow the
// document through a session.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/main_form.h"
#include "app/ribbon_commands.h"
#include "app/ribbon_table.h"
#include "app/wizard_pages.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/ribbon/ribbon_items.h"
#include "recognition/pdf_config.h"
#include "support/program_window.h"

using namespace vcl;

namespace {

using K = Ribbon_Item_Kind;

// Items the ribbon makes and keeps hidden: nothing to press.
const std::set<std::string> hidden_items = {"ButtonMoveUp", "ButtonMoveDown", "ButtonMoveLeft3", "ButtonMoveRight3"};

bool acts(K kind) {
  switch (kind) {
    case K::large_button:
    case K::small_button:
    case K::glyph_button:
    case K::large_check:
    case K::drop_down_button:
    case K::large_item:
    case K::menu_item:
    case K::spin: return true;
    default: return false;
  }
}

class Ribbon_Commands : public Program_Window_Test<> {};

}  // namespace

TEST_F(Ribbon_Commands, EveryItemThatActsHasOneRowAndItsHandlerIsBound) {
  std::map<std::string, int> rows;
  for (const Ribbon_Command& c : ribbon_commands()) ++rows[c.item];
  const std::set<std::string> names(ribbon_item_names().begin(), ribbon_item_names().end());
  for (const auto& [item, count] : rows) {
    SCOPED_TRACE(item);
    EXPECT_EQ(count, 1) << "one row per item";
    EXPECT_TRUE(names.contains(item)) << "a row names an item the ribbon makes";
  }
  for (const Ribbon_Row& row : ribbon_rows()) {
    if (!acts(row.kind) || hidden_items.contains(row.name)) continue;
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(rows.contains(row.name)) << "an item the user can press has a command row";
  }
  for (const Ribbon_Command& c : ribbon_commands()) {
    if (!c.run) continue;
    SCOPED_TRACE(c.item);
    TdxBarItem* it = form->item(c.item);
    if (auto* spin = dynamic_cast<TdxBarSpinEdit*>(it)) EXPECT_TRUE(bool(spin->OnChange));
    else EXPECT_TRUE(bool(it->OnClick));
  }
}

// A session as the user has it: each step's command, then what the ribbon offers.
TEST_F(Ribbon_Commands, EnabledStatesFollowTheDocumentThroughASession) {
  struct Step {
    const char* name;
    std::function<void(TMainForm&)> run;
    bool close, next1, spin_pages, find_replace, undo, save_xml;
  };
  const auto press = [](const char* item) {
    return [item](TMainForm& w) {
      w.item(item)->Click();
      Application->ProcessMessages();
    };
  };
  const Step steps[] = {
      {"a fresh window", [](TMainForm&) {}, false, false, false, false, false, false},
      {"the bill opened",
       [](TMainForm& w) {
         w.step1_page()->open_file(source_file(bill_sample_pdf));  // the template a fresh program ticks reads it
         Application->ProcessMessages();
       },
       true, true, true, false, false, false},
      {"\"Następny krok\" to the table", press("ButtonNext1"), true, true, false, true, false, false},
      {"a row kind written", press("ButtonComment"), true, true, false, true, true, false},
      {"\"Cofnij\"", press("ButtonUndo"), true, true, false, true, false, false},
      {"\"Następny krok\" to the estimate", press("ButtonNext2"), true, true, false, false, false, true},
      {"\"Poprzedni krok\" back to the table", press("ButtonPrev3"), true, true, false, true, false, false},
      {"\"Poprzedni krok\" back to the pages", press("ButtonPrev2"), true, true, true, false, false, false},
      {"the file closed, its corrections discarded",
       [this, press](TMainForm& w) {
         ui.dialog_answers.push_back(kv_id_no);
         press("ButtonClose")(w);
       },
       false, false, false, false, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.run(*form);
    EXPECT_EQ(form->item(ribbon_item::ButtonClose)->Enabled(), s.close);
    EXPECT_EQ(form->item(ribbon_item::ButtonNext1)->Enabled(), s.next1);
    // The page spin belongs to step 1's tab; it is enabled while the pages are loaded.
    if (form->tab(0)->Active()) {
      EXPECT_EQ(form->item(ribbon_item::SpinPages)->Enabled(), s.spin_pages);
    }
    EXPECT_EQ(form->item(ribbon_item::ButtonFindReplace)->Enabled(), s.find_replace);
    EXPECT_EQ(form->item(ribbon_item::ButtonUndo)->Enabled(), s.undo);
    EXPECT_EQ(form->item(ribbon_item::ButtonSaveXml)->Enabled(), s.save_xml);
  }
}
