#include "kv/kvtxlib/kv_locale.h"

#include <gtest/gtest.h>

TEST(KvLocale, EntriesByIndexAndKeyAreWindows1250) {
  struct Row { int index; const char* key; const char* text; };
  const Row rows[] = {
      {0, "common.close", "Zamknij"},
      {3, "grid.export_into_file", "Eksportuj zawarto\x9C\xE6 do pliku"},
      {12, "grid.move_down", "Przenie\x9C w d\xF3\xB3"},
      {17, "editor.too_high_value", "Zbyt du\xBF" "a warto\x9C\xE6.\n\nMaksymalna warto\x9C\xE6 to %lf"},
      {22, "warning.abort_retry_ignore", "Porzu\xE6|Pon\xF3w|Ignoruj"},
      {33, "progress.please_wait", "Prosz\xEA czeka\xE6 ..."},
      {35, "progress.break", "&Przerwij"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(loc_key(r.index), r.key);
    EXPECT_EQ(loc_text_by_index(r.index), r.text);
    EXPECT_EQ(loc_index_of(r.key), r.index);
    EXPECT_EQ(loc_text(r.key), r.text);
  }
  EXPECT_EQ(loc_text_by_index(36), "");
  EXPECT_EQ(loc_text_by_index(-1), "");
  EXPECT_FALSE(loc_index_of("common.nope"));
}

TEST(KvLocale, CrashReportTextsAndDefaultsByKey) {
  EXPECT_EQ(loc_text("ErrorReport.Benefit1"), "\x95 Szybko sprawdzimy mo\xBFliw\xB9 przyczyn\xEA b\xB3\xEA" "du.");
  EXPECT_EQ(loc_text("ErrorReport.Send"), "Wy\x9Clij Raport");
  EXPECT_EQ(loc_text("nobody.knows", "domy\x9Clny"), "domy\x9Clny");
  EXPECT_FALSE(loc_builtin_text("nobody.knows"));
}
