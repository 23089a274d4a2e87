/*
 * Checks that print settings survive a save and a load, and that keys still at their default stay
 * out of the file. One object saves the defaults, a second applies the change of every table row
 * and saves over the same file, and a third loads the result. Each row supplies its change, the
 * text to look for and the check on the loaded object, so covering another key takes only a new
 * row.
 */
#include "estimate/print_config.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

// Each row changes one key away from its default, names the text that then appears in
// the settings file (and not before), and checks the value read back.
struct Row {
  const char* name;
  // Must be missing from the default file, so a row whose key might be there anyway can look for
  // the written value instead.
  const char* written_key;
  // The changes are all applied to one object, so two rows must not set the same key to different
  // values.
  std::function<void(Print_Config&)> change;
  std::function<bool(const Print_Config&)> read_back;
};

// Rows for keys that default to true, such as bez_vat and landscape, switch them off, since
// otherwise nothing would be written. The footer row checks for exactly 6 items before it reads
// index 4, so loading must not append to the default items. 45000.5 has an exact binary form, so
// comparing it with == is sound.
const Row rows[] = {
    {"flag", "Name=\"blind\"", [](Print_Config& c) { c.blind = true; }, [](const Print_Config& c) { return c.blind; }},
    {"page edge", "Name=\"edge_outer\"", [](Print_Config& c) { c.edge_outer = 9; },
     [](const Print_Config& c) { return c.edge_outer == 9; }},
    {"general print key", "Name=\"MarginLeft\"", [](Print_Config& c) { c.MarginLeft = 15; },
     [](const Print_Config& c) { return c.MarginLeft == 15; }},
    {"row font", "Name=\"FontElem.Name\" Type=\"18\">Courier", [](Print_Config& c) { c.FontElem.Name = u"Courier"; },
     [](const Print_Config& c) { return c.FontElem.Name == u"Courier"; }},
    {"header text", "Name=\"header.tekst_wlasny\"", [](Print_Config& c) { c.header.tekst_wlasny = "Firma"; },
     [](const Print_Config& c) { return c.header.tekst_wlasny == "Firma"; }},
    {"header item", "Name=\"width\"", [](Print_Config& c) { c.footer.items[4].width = 12; },
     [](const Print_Config& c) { return c.footer.items.size() == 6 && c.footer.items[4].width == 12; }},
    {"print order", "Name=\"kolejnosc\"", [](Print_Config& c) { c.set_kolejnosc("7, 9"); },
     [](const Print_Config& c) { return c.order_at(7) == 9; }},
    {"inherited key with the part's own default", "Name=\"kosztorys.bez_vat\"",
     [](Print_Config& c) { c.kosztorys.formula_ii.bez_vat = false; },
     [](const Print_Config& c) { return !c.kosztorys.formula_ii.bez_vat; }},
    {"title of a part", "Kosztorys ofertowy", [](Print_Config& c) { c.inwestorski.tytul = "Kosztorys ofertowy"; },
     [](const Print_Config& c) { return c.inwestorski.tytul == "Kosztorys ofertowy"; }},
    {"enumeration", "RZS_WSZYSTKO", [](Print_Config& c) { c.zestaw_m.keys.typ = RZS_WSZYSTKO; },
     [](const Print_Config& c) { return c.zestaw_m.keys.typ == RZS_WSZYSTKO; }},
    {"number outside the named values", "Name=\"zestaw_r.ceny\"", [](Print_Config& c) { c.zestaw_r.keys.ceny = RCN_ALL; },
     [](const Print_Config& c) { return c.zestaw_r.keys.ceny == RCN_ALL; }},
    {"member part", "Name=\"zalaczniki.zalozenia.drukuj\"", [](Print_Config& c) { c.zalaczniki.zalozenia->drukuj = true; },
     [](const Print_Config& c) { return c.zalaczniki.zalozenia->drukuj; }},
    {"date of the plan", "Name=\"plan.date_start\"", [](Print_Config& c) { c.plan.keys.date_start = 45000.5; },
     [](const Print_Config& c) { return c.plan.keys.date_start == 45000.5; }},
    {"own key of a subclass", "Name=\"warianty.landscape\"", [](Print_Config& c) { c.warianty.landscape = false; },
     [](const Print_Config& c) { return !c.warianty.landscape; }},
};

TEST(Print_Config, ChangedKeysSurviveTheSettingsFileAndDefaultsAreNotWritten) {
  test_support::Temp_Dir dir;
  const std::string path = dir.file("print.cfg");
  const std::u16string wide_path(path.begin(), path.end());
  {
    Print_Config defaults;
    defaults.set_file_name(wide_path);
    ASSERT_TRUE(defaults.save().ok());
  }
  // Has to be read before the second save, which overwrites the same file.
  const std::string default_text = test_support::read_file(path);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(default_text.find(r.written_key), std::string::npos);
  }
  // The simplified estimate starts away from the declared default of wylicz_ilosc.
  EXPECT_NE(default_text.find("Name=\"uproszczona.wylicz_ilosc\""), std::string::npos);
  // The same setting in another part is at its declared default and is left out, so the decision
  // to write is made for each part separately.
  EXPECT_EQ(default_text.find("Name=\"kosztorys.wylicz_ilosc\""), std::string::npos);

  {
    Print_Config changed;
    changed.set_file_name(wide_path);
    // One save carries all the changes, so a key that disturbs another one shows up as well.
    for (const Row& r : rows) r.change(changed);
    ASSERT_TRUE(changed.save().ok());
  }
  const std::string changed_text = test_support::read_file(path);
  Print_Config read;
  read.set_file_name(wide_path);
  ASSERT_TRUE(read.load().ok());
  // Zero means that load recognised everything save had written.
  EXPECT_EQ(read.skipped_on_load(), 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_NE(changed_text.find(r.written_key), std::string::npos);
    EXPECT_TRUE(r.read_back(read));
  }
  // Keys not changed keep their defaults after reading.
  EXPECT_TRUE(read.footer.items[2].checked);
  EXPECT_TRUE(read.kosztorys.obmiar.kol_krotnosc);
  // Here the part's own starting value differs from the declared default, so false comes back only
  // because it was written to the file.
  EXPECT_FALSE(read.uproszczona.obmiar.wylicz_ilosc);
}

}  // namespace
