/*
 * Checks the table of built-in user texts, which can be reached by index or by key. Both ways must
 * lead to the same row, so moving a row in the table breaks the indexes listed here.
 */
#include "kv/kvtxlib/kv_locale.h"

#include <gtest/gtest.h>
#include "platform/win/codepage.h"

TEST(KvLocale, EntriesByIndexAndKeyAreWindows1250) {
  struct Row { int index; const char* key; const char* text; };
  const Row rows[] = {
      {0, "common.close", "Zamknij"},
      {3, "grid.export_into_file", "Eksportuj zawartość do pliku"_cp},
      {12, "grid.move_down", "Przenieś w dół"_cp},
      {17, "editor.too_high_value", "Zbyt duża wartość.\n\nMaksymalna wartość to %lf"_cp},
      {22, "warning.abort_retry_ignore", "Porzuć|Ponów|Ignoruj"_cp},
      {33, "progress.please_wait", "Proszę czekać ..."_cp},
      {35, "progress.break", "&Przerwij"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    // Four lookups cross-check one row: index to key and text, then key to index and text.
    EXPECT_EQ(loc_key(r.index), r.key);
    EXPECT_EQ(loc_text_by_index(r.index), r.text);
    EXPECT_EQ(loc_index_of(r.key), r.index);
    EXPECT_EQ(loc_text(r.key), r.text);
  }
  // An index past the end or below zero gives an empty text instead of failing.
  EXPECT_EQ(loc_text_by_index(36), "");
  EXPECT_EQ(loc_text_by_index(-1), "");
  EXPECT_FALSE(loc_index_of("common.nope"));
}

TEST(KvLocale, CrashReportTextsAndDefaultsByKey) {
  EXPECT_EQ(loc_text("ErrorReport.Benefit1"), "• Szybko sprawdzimy możliwą przyczynę błędu."_cp);
  EXPECT_EQ(loc_text("ErrorReport.Send"), "Wyślij Raport"_cp);
  EXPECT_EQ(loc_text("nobody.knows", "domyślny"_cp), "domyślny"_cp);
  // The fallback belongs to the call and not to the table: the same key still has no built-in
  // text.
  EXPECT_FALSE(loc_builtin_text("nobody.knows"));
}
