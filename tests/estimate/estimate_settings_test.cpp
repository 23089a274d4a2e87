// General estimating settings, overhead tables, the holiday table and the header record.
#include <gtest/gtest.h>

#include <cstring>

#include "estimate/catalogue_record.h"
#include "estimate/estimate_header.h"
#include "estimate/estimate_settings.h"
#include "kv/kvtxlib/kv_buff.h"
#include "support/temp_dir.h"
#include "platform/win/codepage.h"

namespace {

// Values equal to a default are not written to the settings file, so a key absent from a file
// means the value pinned here. Changing a default therefore also changes how existing files are
// read.
TEST(Cfg_Ogolne, DefaultsOfTheKeysTheProgramReads) {
  Cfg_Ogolne cfg;
  EXPECT_EQ(cfg.podstawa, "KNR");
  EXPECT_EQ(cfg.kz, KZ_W_CENIE);
  EXPECT_FALSE(cfg.renumber.manual);
  EXPECT_EQ(cfg.way.calculate, CDC_FORMULA_I);
  EXPECT_EQ(cfg.way.overheads, CDO_POZYCJA);
  EXPECT_EQ(cfg.way.zysk, CDZ_SUMA);
  EXPECT_EQ(cfg.round.round_naklad_type, ROUND_ZALEZNE_OD_WART);
  EXPECT_EQ(cfg.round.round_naklad, 5);
  EXPECT_EQ(cfg.round.round_ilosc_type, ROUND_JAK_WPISANO);
  EXPECT_EQ(cfg.round.round_ilosc, 3);
  EXPECT_EQ(cfg.round.round_ilosc_posr, 6);
  EXPECT_TRUE(cfg.shows(SHOW_WARIANTY));
  EXPECT_TRUE(cfg.shows(SHOW_BLOCKED));
  EXPECT_FALSE(cfg.shows(SHOW_NAKLADY));
  EXPECT_EQ(cfg.harmonogram.il_godz, 8);
  EXPECT_EQ(cfg.ostatnio_otwarte.max_count(), 13);
  EXPECT_EQ(cfg.find_last_texts.max_count(), 15);
  EXPECT_TRUE(cfg.file_name().empty());
}

// A key counts as stored only when its value differs from the default; saving asks these tests.
// The autosave key is checked only in its default state.
TEST(Cfg_Ogolne, StoredTestsWriteOnlyChangedValues) {
  Cfg_Ogolne cfg;
  EXPECT_FALSE(cfg.podstawa_stored());
  EXPECT_FALSE(cfg.wart_round_stored());
  EXPECT_FALSE(cfg.split_ratio_stored());
  EXPECT_FALSE(cfg.autozapis_zapis_co_stored());
  cfg.podstawa = "KNNR";
  cfg.wart_round = 0.1;
  cfg.split_ratio = 0.5;
  EXPECT_TRUE(cfg.podstawa_stored());
  EXPECT_TRUE(cfg.wart_round_stored());
  EXPECT_TRUE(cfg.split_ratio_stored());
}

// General settings and the logo list are copied, but window placements and recent lists belong to
// the target: it keeps "own window" and its one search text, and the source's "main" and recent
// file do not arrive.
TEST(Cfg_Ogolne, AssignToLeavesPlacementsAndRecentListsOfTheTarget) {
  Cfg_Ogolne from;
  from.podstawa = "KNNR";
  from.kz = KZ_EKSTRA;
  from.renumber.manual = true;
  from.round.round_ilosc = 2;
  from.logo.add_cp1250("a.png");
  from.okna.Add().Id = "main";
  from.ostatnio_otwarte.add_recent(u"x.pdf");
  Cfg_Ogolne to;
  to.okna.Add().Id = "own window";
  to.find_last_texts.add_recent(u"szukane");
  from.AssignTo(to);
  EXPECT_EQ(to.podstawa, "KNNR");
  EXPECT_EQ(to.kz, KZ_EKSTRA);
  EXPECT_TRUE(to.renumber.manual);
  EXPECT_EQ(to.round.round_ilosc, 2);
  ASSERT_EQ(to.logo.Count(), 1);
  ASSERT_EQ(to.okna.Count(), 1);
  EXPECT_EQ(to.okna.item(0).Id, "own window");
  EXPECT_EQ(to.ostatnio_otwarte.Count(), 0);
  ASSERT_EQ(to.find_last_texts.Count(), 1);
  EXPECT_EQ(to.find_last_texts.max_count(), 15);
}

TEST(Cfg_Ogolne, KeysSurviveTheSettingsFileAndDefaultsAreNotWritten) {
  test_support::Temp_Dir dir;
  const std::string path = dir.file("estimate.cfg");
  // Copying byte by byte widens an ASCII path exactly, which is all the temporary directory needs
  // here.
  const std::u16string wide_path(path.begin(), path.end());
  {
    // Saving untouched settings must succeed and still leave the keys out of the file, so the text
    // is searched for their names and not compared as a whole.
    Cfg_Ogolne defaults(wide_path);
    ASSERT_TRUE(defaults.save().ok());
    const std::string text = test_support::read_file(path);
    EXPECT_EQ(text.find("podstawa"), std::string::npos);
    EXPECT_EQ(text.find("split_ratio"), std::string::npos);
    EXPECT_EQ(text.find("round_ilosc"), std::string::npos);
  }
  {
    Cfg_Ogolne written(wide_path);
    written.podstawa = "KNNR";
    written.kz = KZ_NARZUT;
    written.split_ratio = 0.5;
    // The whole mask is replaced, which sets one bit and also clears SHOW_WARIANTY, on by default.
    // Reading back checks both, since a loader that only added bits to the default would pass the
    // first check and fail the second.
    written.show = 1u << SHOW_NAKLADY;
    written.renumber.manual = true;
    written.round.round_ilosc = 2;
    written.round.round_naklad_type = ROUND_STALE;
    written.logo.add_cp1250("logo.png");
    ASSERT_TRUE(written.save().ok());
  }
  // A third object reads the file after the writer has left its scope, so the values can only come
  // from disk.
  Cfg_Ogolne read(wide_path);
  ASSERT_TRUE(read.load().ok());
  EXPECT_EQ(read.skipped_on_load(), 0);
  EXPECT_EQ(read.podstawa, "KNNR");
  EXPECT_EQ(read.kz, KZ_NARZUT);
  EXPECT_DOUBLE_EQ(read.split_ratio, 0.5);
  EXPECT_TRUE(read.shows(SHOW_NAKLADY));
  EXPECT_FALSE(read.shows(SHOW_WARIANTY));
  EXPECT_TRUE(read.renumber.manual);
  EXPECT_EQ(read.round.round_ilosc, 2);
  EXPECT_EQ(read.round.round_naklad_type, ROUND_STALE);
  ASSERT_EQ(read.logo.Count(), 1);
  EXPECT_EQ(read.logo.item_cp1250(0), "logo.png");
}

TEST(Cfg_Ogolne, LoadedEmptiesTheDefaultBasisWhenAnEmptyOneIsAskedFor) {
  Cfg_Ogolne cfg;
  cfg.Loaded();
  EXPECT_EQ(cfg.podstawa, "KNR");
  // The switch empties the basis only while it still holds the default "KNR". A basis the user
  // chose, such as "KNNR", survives Loaded() even with the switch on.
  cfg.pusta_podstawa = true;
  cfg.Loaded();
  EXPECT_EQ(cfg.podstawa, "");
  cfg.podstawa = "KNNR";
  cfg.Loaded();
  EXPECT_EQ(cfg.podstawa, "KNNR");
}

TEST(Cfg_Ogolne, FreshSettingsFormatABasisWithoutNameAsKnr) {
  Cfg_Ogolne cfg;
  // The formatter reads the global settings pointer. It is pointed at a local object, so the old
  // value must be put back before the test returns or the global would dangle; the checks are
  // EXPECT and not ASSERT so that the last line is reached.
  Cfg_Ogolne* saved = cfg_ogolne;
  cfg_ogolne = &cfg;
  POZ_KATALOG rec;
  reset_catalogue_record(rec);
  rec.nr = 202;
  rec.tab = 101;
  rec.kol = 1;
  char out[251];
  format_catalogue_basis(out, rec, 0, false, ' ', false);
  EXPECT_STREQ(out, "KNR 202/101/1");
  // Without global settings there is no default name to put in front, but the separator blank is
  // still written, so the text starts with a blank.
  cfg_ogolne = nullptr;
  format_catalogue_basis(out, rec, 0, false, ' ', false);
  EXPECT_STREQ(out, " 202/101/1");
  cfg_ogolne = saved;
}

TEST(Calc_Record, BytesOfTheCalculationSettings) {
  Config_Calculate way;
  // The record comes back by reference, so its default values are checked before way is changed
  // and converted again.
  const CALC_METHOD_REC& defaults = calc_record_of(way);
  EXPECT_EQ(calc_method(defaults), 1);
  EXPECT_EQ(calc_overheads(defaults), 1);
  EXPECT_EQ(calc_profit(defaults), 0);
  way.calculate = CDC_UPZP;
  way.zysk = CDZ_INNY;
  const CALC_METHOD_REC& r = calc_record_of(way);
  EXPECT_EQ(calc_method(r), 2);
  EXPECT_EQ(calc_profit(r), 1);
}

// A cell of -1 marks a combination that does not apply, while 0 is a rate that can be filled in;
// code that adds up rates must skip the former. The two tables differ here: purchase costs on
// materials are open in the first and closed in the second.
TEST(Overheads, DefaultTablesHoldNamesAndNotApplicableCells) {
  NARZUTY first, second;
  init_overheads(first);
  init_overheads_2(second);
  EXPECT_STREQ(first.poz[0].nazwa, "Koszty zakupu");
  EXPECT_STREQ(first.poz[1].nazwa, "Koszty pośrednie"_cp);
  EXPECT_STREQ(first.poz[2].nazwa, "Zysk");
  EXPECT_STREQ(first.poz[3].nazwa, "Czynny zakład"_cp);
  EXPECT_STREQ(first.poz[7].nazwa, "");
  EXPECT_STREQ(first.poz[10].nazwa, "Generalne wykonawstwo");
  EXPECT_STREQ(second.poz[11].nazwa, "VAT");
  EXPECT_DOUBLE_EQ(first.poz[0].wart[NARZ_R], -1);
  EXPECT_DOUBLE_EQ(first.poz[0].wart[NARZ_M], 0);
  EXPECT_DOUBLE_EQ(first.poz[2].wart[NARZ_KP_S], 0);
  EXPECT_DOUBLE_EQ(first.poz[2].wart[NARZ_SUMA], -1);
  EXPECT_DOUBLE_EQ(first.poz[10].wart[NARZ_SUMA], 0);
  EXPECT_DOUBLE_EQ(first.poz[11].wart[NARZ_KWOTA], -1);
  EXPECT_DOUBLE_EQ(second.poz[0].wart[NARZ_M], -1);
  EXPECT_DOUBLE_EQ(second.poz[2].wart[NARZ_KP_S], 0);
  EXPECT_DOUBLE_EQ(second.poz[2].wart[NARZ_KWOTA], -1);
  EXPECT_DOUBLE_EQ(second.poz[11].wart[NARZ_SUMA], 0);
}

// Row 7 has no built-in name and takes the one supplied, while row 2 keeps "Zysk" and takes only
// the value. The name of 40 characters is cut to 29, and index 12, behind the last row, is ignored
// without harm to the others.
TEST(Overheads, CopyTakesValuesAndOnlyUserNames) {
  NARZUTY table;
  init_overheads(table);
  Overhead_Source transport;
  transport.index = 7;
  transport.name = "Transport";
  transport.values[NARZ_KWOTA] = 150;
  Overhead_Source profit;
  profit.index = 2;
  profit.name = "Marza";
  profit.values[NARZ_R] = 12;
  Overhead_Source long_name;
  long_name.index = 5;
  long_name.name = std::string(40, 'x');
  Overhead_Source outside;
  outside.index = 12;
  copy_overheads(table, {transport, profit, long_name, outside});
  EXPECT_STREQ(table.poz[7].nazwa, "Transport");
  EXPECT_DOUBLE_EQ(table.poz[7].wart[NARZ_KWOTA], 150);
  EXPECT_STREQ(table.poz[2].nazwa, "Zysk");
  EXPECT_DOUBLE_EQ(table.poz[2].wart[NARZ_R], 12);
  EXPECT_EQ(std::strlen(table.poz[5].nazwa), 29u);
}

// The holidays come from a table running from Easter 2013 to Corpus Christi 2023, as the checks on
// its first and last entries show. Dates outside those years are not covered by it.
TEST(Holidays, MovableHolidaysOf2018And2019) {
  struct Row {
    const char* name;
    int year, month, day;
  };
  const Row rows[] = {
      {"Easter Sunday 2018", 2018, 4, 1},     {"Easter Monday 2018", 2018, 4, 2},
      {"Whit Sunday 2018", 2018, 5, 20},      {"Corpus Christi 2018", 2018, 5, 31},
      {"Corpus Christi 2019", 2019, 6, 20},   {"Easter Sunday 2013", 2013, 3, 31},
      {"Corpus Christi 2023", 2023, 6, 8},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(is_movable_holiday(day_number_of(r.year, r.month, r.day)));
  }
  EXPECT_FALSE(is_movable_holiday(day_number_of(2018, 4, 3)));
  // Day 0 is 30 December 1899, so 1 January 1900 is day 2. This is the day count of Windows OLE
  // dates.
  EXPECT_EQ(day_number_of(1899, 12, 30), 0);
  EXPECT_EQ(day_number_of(1900, 1, 1), 2);
  EXPECT_EQ(movable_holidays()[0], day_number_of(2013, 3, 31));
  EXPECT_EQ(movable_holidays()[MOVABLE_HOLIDAY_COUNT - 1], day_number_of(2023, 6, 8));
}

TEST(Host_Program, NameWithAndWithoutVersion) {
  EXPECT_STREQ(host_program_name(false), "MORVENA");
  EXPECT_STREQ(host_program_name(true), "MORVENA 11");
}

TEST(Mor_Header_Ex, SetupTakesTheGlobalCalculationSettings) {
  Mor_Header_Ex plain;
  // Set beforehand to show that setup() resets the whole calculation record and not just the
  // fields it fills. With no global settings it falls back to fixed defaults.
  plain.calc.krotnosc_w_ilosci = 1;
  Cfg_Ogolne* saved = cfg_ogolne;
  cfg_ogolne = nullptr;
  plain.setup();
  EXPECT_EQ(plain.wersja, 1100);
  EXPECT_EQ(plain.wersja_2, 1100);
  EXPECT_EQ(plain.calc.kz, 0);
  EXPECT_EQ(plain.calc.calculate, 1);
  EXPECT_EQ(plain.calc.overheads, 1);
  EXPECT_EQ(plain.calc.zysk, 0);
  EXPECT_EQ(plain.calc.krotnosc_w_ilosci, 0);  // nothing sets it
  EXPECT_EQ(plain.calc.flag_b, 1);

  Cfg_Ogolne cfg;
  cfg.kz = KZ_NARZUT;
  cfg.way.calculate = CDC_UPZP;
  cfg.way.overheads = CDO_ELEMENT;
  cfg_ogolne = &cfg;
  // The header takes its values when setup() is called, so the global pointer has to be set before
  // that; it is restored at the end because cfg is a local object.
  Mor_Header_Ex h;
  h.setup();
  EXPECT_EQ(h.calc.kz, KZ_NARZUT);
  EXPECT_EQ(h.calc.calculate, CDC_UPZP);
  EXPECT_EQ(h.calc.overheads, CDO_ELEMENT);
  cfg_ogolne = saved;
}

// The data takes ten bytes: a four-byte number, two single-byte flags and a four-byte producer id.
// The id therefore starts at offset 6, low byte first, which is why 0x45 is found there. The
// returned size is four more than the bytes in the buffer.
TEST(Mor_Header_Ex, WriteAndReadTheFourValues) {
  set_header_producer_id(0x5645);
  Mor_Header_Ex h;
  h.setup();
  h.calc.numer = 77;
  h.calc.vat_rms = 1;
  h.calc.narzut_kwotowy = 1;
  KvBuff buffer;
  EXPECT_EQ(h.write(buffer), 10 + 4);
  ASSERT_EQ(buffer.length(), 10u);
  EXPECT_EQ(buffer.data()[0], 77);
  EXPECT_EQ(buffer.data()[6], 0x45);

  Mor_Header_Ex back;
  // Writing leaves the position at the end, so without the rewind the read would find no data.
  buffer.rewind();
  back.read(buffer);
  EXPECT_EQ(+back.calc.numer, 77);
  EXPECT_EQ(back.calc.vat_rms, 1);
  EXPECT_EQ(back.calc.narzut_kwotowy, 1);
  EXPECT_EQ(+back.calc.producer_id, 0x5645);

  KvBuff short_buffer;
  // Only the first of the four values is present. Reading must stop at the end of the data and
  // leave usable values: 0 for the flag and, for the producer, the id set at the top of this test.
  short_buffer.put_int(5);
  Mor_Header_Ex partial;
  partial.read(short_buffer);
  EXPECT_EQ(+partial.calc.numer, 5);
  EXPECT_EQ(partial.calc.vat_rms, 0);
  EXPECT_EQ(+partial.calc.producer_id, 0x5645);  // missing: the program's own identifier
  // The producer id is global, so it is cleared again for the tests that follow.
  set_header_producer_id(0);
}

}  // namespace
