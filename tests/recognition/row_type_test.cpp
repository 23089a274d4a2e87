/*
 * Checks the table that links a row's code, kind, node type and caption. Codes are looked up by
 * exact match, so a change of case, a trailing blank or an extra letter gives ROW_NONE and node
 * type 0. Indexes outside the table give an empty code or node type 0.
 */
#include "recognition/row_type.h"

#include <gtest/gtest.h>

#include "platform/win/codepage.h"

namespace {

TEST(RowType, CodesMatchOnlyExactly) {
  struct Row { const char* name; const char* code; int kind; int node_type; };
  const Row rows[] = {
      {"chapter", "R", ROW_R, 2},
      {"lower case", "r", ROW_NONE, 0},
      {"trailing blank", "R ", ROW_NONE, 0},
      {"empty: the first record", "", ROW_NONE, 0},
      {"labour", "NR", ROW_NR, 7},
      {"other materials", "NMM", ROW_NMM, 7},
      {"estimate", "KST", ROW_KST, 1},
      {"unit cost of equipment", "KJS", ROW_KJS, 6},
      {"addition", "D", ROW_D, 9},
      {"comment", "K", ROW_K, 5},
      {"unknown", "X", ROW_NONE, 0},
      {"two letters of no code", "NX", ROW_NONE, 0},
      {"a code and one more letter", "NMMR", ROW_NONE, 0},
      {"a code's letters in another order", "MN", ROW_NONE, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(row_type_index_of(r.code), r.kind);
    EXPECT_EQ(row_type_node_type_of(r.code), r.node_type);
  }
}

TEST(RowType, TableRoundTripsAndEndsAtSeventeen) {
  // Each entry must stand at the index equal to its kind, or lookups by kind would read another
  // row type's data.
  for (int k = 0; k < ROW_TYPE_COUNT; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(row_type_table[k].kind, k);
    EXPECT_EQ(row_type_index_of(row_type_code(k)), k);
  }
  EXPECT_STREQ(row_type_code(17), "KJS");
  EXPECT_STREQ(row_type_code(18), "");
  EXPECT_STREQ(row_type_code(-1), "");
  EXPECT_EQ(row_type_node_type(16), 1);
  EXPECT_EQ(row_type_node_type(18), 0);
  // Captions are stored in code page 1250, so the UTF-8 literal is converted before comparing.
  EXPECT_EQ(std::string(row_type_caption(ROW_P)), win::utf8_to_cp1250("P - Pozycja szczegółowa"));
  EXPECT_EQ(std::string(row_type_caption(ROW_NSS)), win::utf8_to_cp1250("NSS - Sprzęt inny (Sprzęt)"));
}

}  // namespace
