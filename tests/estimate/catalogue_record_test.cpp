// Catalogue-basis parsing and formatting, and position references in formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "estimate/catalogue_record.h"
#include "estimate/estimate_nodes.h"
#include "estimate/estimate_settings.h"
#include "estimate/position_nodes.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "platform/win/codepage.h"

namespace {

// One text with the result and the record expected after it. Result 0 means the numbers were read;
// 1 means they were not, though the name may still have been written.
struct Parse_Row {
  const char* name;
  const char* text;
  int result;
  const char* nazwa;
  int nr, tab, kol;
};

// The rows show how the fields are put together: 2-02 gives number 202, as 2 * 100 + 2, and 0-15
// gives 15. In the KNKRB row the part II and table 01 give 2001. When the numbers fail, the name
// takes the text from the fifth character on, so "ABCDE 2-02 0101-01" leaves "E 2-02 0101-01".
const Parse_Row parse_rows[] = {
    {"prefix alias KNR, two dashes and a blank", "KNR 2-02 0101-01", 0, "KNR", 202, 101, 1},
    {"KNNR with one dash and one separator", "KNNR 2 0101-01", 0, "KNNR", 2, 101, 1},
    {"column written with four digits", "KNR 2-02 0101-0102", 0, "KNR", 202, 101, 1},
    {"KNKRB volume 4 part II", "KNKRB 4-II 01-02", 0, "KNKRB", 4, 2001, 2},
    {"numbered alias TZKNBK IX", "TZKNBK IX 0101-01", 0, "TZKNBK", 9, 101, 1},
    {"fixed name TZKNBK II is kept as a name", "TZKNBK II 0101-01", 1, "TZKNBK II ", 0, 0, 0},
    {"fixed name KNR 4-05II wins over the numbered KNR 4-05I", "KNR 4-05II 0101-01", 1, "KNR 4-05II", 0, 0, 0},
    {"numbered alias KNR 4-05I", "KNR 4-05I 0101-01", 0, "KNR", 405, 101, 1},
    {"numbered alias KNR 0-15II", "KNR 0-15II 0101-01", 0, "KNR", 15, 101, 1},
    {"numbered alias with a long name", "KNR 2-15/GEBERIT 0102-03", 0, "KNR GEBERIT", 215, 102, 3},
    {"KNR-W is tried before KNR", "KNR-W 2-02 0101-01", 0, "KNRW", 202, 101, 1},
    {"other catalogue with a three-letter name", "XYZ 2-02 0101-01", 0, "XYZ", 202, 101, 1},
    {"five-letter name: the numbers are read inside it and fail", "ABCDE 2-02 0101-01", 1, "E 2-02 0101-01", 0, 0,
     0},
    {"W between the numbers is not a separator", "KNR 2-02W 0101-01", 0, "KNR", 202, 101, 1},
    {"a trailing word makes the numbers fail", "KNR 2-02 0101-01 X", 1, "2-02 0101-01 X", 0, 0, 0},
    {"three dashes fail", "KNR 2-02-1 0101-01", 1, "2-02-1 0101-01", 0, 0, 0},
};

TEST(Parse_Catalogue_Basis, EveryRuleOfTheParser) {
  for (const Parse_Row& r : parse_rows) {
    SCOPED_TRACE(r.name);
    POZ_KATALOG rec;
    reset_catalogue_record(rec);
    // The parser gets a writable copy, not the string literal of the row.
    char text[256];
    std::strcpy(text, r.text);
    EXPECT_EQ(parse_catalogue_basis(rec, text), r.result);
    EXPECT_STREQ(rec.nazwa, r.nazwa);
    // The unary plus turns a small integer field into a plain int, so it is compared, and printed
    // on failure, as a number.
    EXPECT_EQ(+rec.nr, r.nr);
    EXPECT_EQ(+rec.tab, r.tab);
    EXPECT_EQ(+rec.kol, r.kol);
    // Reset leaves this field at 0, so the -1 comes from the parser, and it is expected in the
    // failing rows too.
    EXPECT_EQ(+rec.rozdz, -1);
  }
}

// Result 1 alone does not tell whether the record was changed. Here the name and number set
// beforehand must survive, unlike in the failing rows of the table above, where the name is
// overwritten.
TEST(Parse_Catalogue_Basis, TextsThatLeaveTheRecordUntouched) {
  struct Row {
    const char* name;
    const char* text;
  };
  const Row rows[] = {
      {"empty text", ""},
      {"shorter than four characters", "AB1"},
      {"numbered alias with one number only", "ZKNR C-1 0101"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    POZ_KATALOG rec;
    reset_catalogue_record(rec);
    std::strcpy(rec.nazwa, "KEEP");
    rec.nr = 7;
    char text[64];
    std::strcpy(text, r.text);
    EXPECT_EQ(parse_catalogue_basis(rec, text), 1);
    EXPECT_STREQ(rec.nazwa, "KEEP");
    EXPECT_EQ(+rec.nr, 7);
  }
  POZ_KATALOG rec;
  // A null text is refused with the same result as an unreadable one, so a caller need not test
  // for it first.
  EXPECT_EQ(parse_catalogue_basis(rec, nullptr), 1);
}

TEST(Parse_Catalogue_Basis, ResetOfACatalogueRecord) {
  POZ_KATALOG rec;
  // Fills the record with a nonzero pattern first, so that a field that reset forgets shows up
  // instead of being zero by luck. The cast to void* marks the raw write into a class object as
  // intended.
  std::memset(static_cast<void*>(&rec), 0x5A, sizeof rec);
  reset_catalogue_record(rec);
  EXPECT_EQ(+rec.wer_typ, 1);
  EXPECT_EQ(+rec.wer, 0);
  EXPECT_DOUBLE_EQ(rec.krotnosc, 1.0);
  EXPECT_EQ(+rec.krotnosc_dokl, 2);
  EXPECT_EQ(+rec.rozdz, 0);
  EXPECT_EQ(rec.pokaz_krotnosc, 0);
  EXPECT_EQ(rec.podstawa_txt[0], 0);
  set_variant_kind(rec, true);
  EXPECT_EQ(+rec.wer_typ, 2);
}

// The input fields of a record, the arguments of the formatter and the text they should give. A
// letter of 2 stands for b and a variant of 0 for none.
struct Format_Row {
  const char* name;
  const char* nazwa;
  int nr, tab, kol, rozdz, litera, variant;
  bool compact;
  char separator;
  bool long_form;
  const char* text;
};

// The long form splits the number by hundreds, so 202 becomes 2-02, while 15 has no volume to
// split off. For KNR a four-digit number ends in a roman part: 4052 gives 4-05 and II, but KNNR
// keeps 40-52. The compact form pads to 0101-0103 for table 101, column 1, variant 3. Without a
// column the variant is dropped as well.
const Format_Row format_rows[] = {
    {"no catalogue number gives nothing", "KNR", 0, 101, 1, 0, 0, 0, false, ' ', false, ""},
    {"short form", "KNR", 202, 101, 1, 0, 0, 0, false, ' ', false, "KNR 202/101/1"},
    {"short form with a variant", "KNR", 202, 101, 1, 0, 0, 2, false, ' ', false, "KNR 202/101/1 (2)"},
    {"long form splits volume and part", "KNR", 202, 101, 1, 0, 0, 0, false, ' ', true, "KNR 2-02 101/1"},
    {"long form of a small number", "KNR", 15, 101, 1, 0, 0, 0, false, ' ', true, "KNR 15 101/1"},
    {"long form with a roman part", "KNR", 4052, 101, 1, 0, 0, 0, false, ' ', true, "KNR 4-05II 101/1"},
    {"roman part only for KNR", "KNNR", 4052, 101, 1, 0, 0, 0, false, ' ', true, "KNNR 40-52 101/1"},
    {"compact", "KNR", 202, 101, 1, 0, 0, 3, true, ' ', false, "KNR 202/0101-0103"},
    {"letter after the table", "KNR", 202, 101, 1, 0, 2, 0, false, ' ', false, "KNR 202/101b/1"},
    {"no column", "KNR", 202, 101, 0, 0, 0, 2, false, ' ', false, "KNR 202/101"},
    {"chapter when there is no table", "KNR", 202, 0, 0, 5, 0, 0, false, ' ', false, "KNR 202/5"},
    {"the head is upper-cased", "knr ł"_cp, 202, 101, 1, 0, 0, 0, false, ' ', false, "KNR Ł 202/101/1"_cp},
    {"a zero separator adds nothing", "KNR", 202, 101, 1, 0, 0, 0, false, 0, false, "KNR202/101/1"},
};

TEST(Format_Catalogue_Basis, FormsOfTheBasisText) {
  for (const Format_Row& r : format_rows) {
    SCOPED_TRACE(r.name);
    POZ_KATALOG rec;
    reset_catalogue_record(rec);
    std::strcpy(rec.nazwa, r.nazwa);
    rec.nr = static_cast<std::int16_t>(r.nr);
    rec.tab = static_cast<std::int16_t>(r.tab);
    rec.kol = static_cast<std::int8_t>(r.kol);
    rec.rozdz = static_cast<std::int16_t>(r.rozdz);
    rec.litera = static_cast<std::int8_t>(r.litera);
    // Room for 250 characters and the terminator; the tests with extreme input hold the formatter
    // to the same size.
    char out[251];
    format_catalogue_basis(out, rec, r.variant, r.compact, r.separator, r.long_form);
    EXPECT_STREQ(out, r.text);
  }
}

TEST(Format_Catalogue_Basis, ParsedBasisFormatsBackInTheStepThreeForm) {
  Elpz_Node position(ST_POZ_SZCZEGOLOWA, false);
  char text[] = "KNR 2-02 0101-01";
  ASSERT_EQ(parse_catalogue_basis(position.katalog, text), 0);
  // The stored variant counts from 0 and the shown one from 1, so 1 here becomes the (2) in the
  // text. The blank after the name is a no-break space, unlike the plain one the formatter is
  // given in the table above.
  position.katalog.wer_typ = 2;
  position.katalog.wer = 1;
  EXPECT_EQ(basis_variant_number(&position), 2);
  EXPECT_EQ(position_basis_text(&position, false), "KNR\u00A0202/101/1 (2)"_cp);

  // With a free basis the typed text replaces the catalogue form, yet the catalogue fields stay in
  // place, and the second argument set to true still brings them out.
  position.katalog.wolna_podstawa = 1;
  std::strcpy(position.katalog.podstawa_txt, "Kalkulacja własna"_cp);
  EXPECT_EQ(position_basis_text(&position, false), "Kalkulacja własna"_cp);
  EXPECT_EQ(position_basis_text(&position, true), "KNR\u00A0202/101/1 (2)"_cp);
}

TEST(Format_Catalogue_Basis, VariantNumbersBySubType) {
  Elpz_Node detailed(ST_POZ_SZCZEGOLOWA, false);
  EXPECT_EQ(basis_variant_number(&detailed), 0);
  Elpz_Node simplified(ST_POZ_UPROSZCZONA, false);
  // A simplified position shows its variant only when pokaz_wer is set: 3 alone gives 0, and with
  // the flag it gives 3 + 1 = 4.
  simplified.katalog.wer = 3;
  EXPECT_EQ(basis_variant_number(&simplified), 0);
  simplified.katalog.pokaz_wer = 1;
  EXPECT_EQ(basis_variant_number(&simplified), 4);
  Elpz_Node transport(ST_POZ_TRANSPORT, false);
  EXPECT_EQ(basis_variant_number(&transport), 0);
  EXPECT_EQ(position_basis_text(&transport, true), "");
  Elpz_Node scaffold(ST_POZ_RUSZTOWANIE, false);
  scaffold.katalog.ruszt.wolna_podstawa = 1;
  EXPECT_EQ(position_basis_text(&scaffold, false), "???");
  EXPECT_TRUE(scaffold.has_free_basis());
  // A null position counts as one without a variant.
  EXPECT_EQ(basis_variant_number(nullptr), 0);
}

// --- Position references ------------------------------------------------------------------------

class Position_Refs : public ::testing::Test {
protected:
  // Builds a root with one element, one position in it and one measurement line, each with a value
  // and decimals that tell them apart in the results. The decimal separator is global state, so
  // the old one is saved here and put back in TearDown; otherwise the comma would leak into other
  // tests.
  void SetUp() override {
    saved_ = kv_decimal_separator();
    kv_set_decimal_separator(',');
    root = tree.add(std::make_unique<Koszt_Node>(&tree));
    element = root->insert_child(std::make_unique<Elem_Node>(root));
    // The unit quantity with one decimal is what a reference to this node expands to, 2,5.
    element->ilosc_jedn = 2.5;
    element->ilosc_jedn_dokl = 1;
    position = element->insert_child(std::make_unique<Elpz_Node>(element, ST_POZ_SZCZEGOLOWA, true));
    position->ilosc = 12.5;
    position->dokl = 2;
    auto line = std::make_unique<Obmiar_Node>();
    line->wartosc = 3.25;
    // The id has to be taken before the move in the next line, which leaves the pointer null.
    line_id = line->id;
    position->obmiary_data.add(std::move(line));
    // Registers the tree last, when the nodes that the formulas name are in place.
    live.add_tree(tree);
  }
  void TearDown() override { kv_set_decimal_separator(saved_); }

  // The flag local picks the decimal sign: true uses the separator set in SetUp, false a point.
  std::string expand(const std::string& formula, bool local = true) {
    KvStr in(formula.c_str()), out;
    expand_position_refs(out, in, local, live);
    return out.c_str();
  }
  // A reference names a node by its handle in decimal digits, so the formulas have to be put
  // together while the test runs.
  std::string ref(const Base_Node* n) { return std::to_string(node_handle(n)); }

  char saved_ = '.';
  Mor_Tree8 tree;
  Koszt_Node* root = nullptr;
  Elem_Node* element = nullptr;
  Elpz_Node* position = nullptr;
  std::uint64_t line_id = 0;
  Live_Handles live;
};

TEST_F(Position_Refs, ReferencesBecomeQuantities) {
  struct Row {
    const char* name;
    std::string formula;
    std::string expanded;
  };
  // A reference is replaced by plain digits: 12.5 with 2 decimals becomes 12,50, and a measurement
  // line has six decimals whatever its position has. The unresolved references here become 0.0,
  // with a point even though the separator is a comma. The nested case ends at the first closing
  // bracket, so the outer reference holds text that is no number. Text in braces is copied as it
  // stands.
  const Row rows[] = {
      {"no reference: unchanged", "2*3,5", "2*3,5"},
      {"a position's quantity with its decimals", "poz[" + ref(position) + "]*2", "12,50*2"},
      {"a name after the semicolon is skipped", "1+poz[" + ref(position) + ";Wykop]", "1+12,50"},
      {"a measurement line's value with six decimals", "poz[" + ref(position) + ":" + std::to_string(line_id) + "]",
       "3,250000"},
      {"another node gives its unit quantity", "poz[" + ref(element) + "]", "2,5"},
      {"both handles zero", "poz[]+1", "0.0+1"},
      {"a handle of no live node", "poz[12345]", "0.0"},
      {"an unknown measurement line", "poz[" + ref(position) + ":99999999]", "0.0"},
      {"a handle past 64 bits", "poz[999999999999999999999999]", "0.0"},
      {"braced text is never searched", "{poz[" + ref(position) + "]}+poz[" + ref(position) + "]",
       "{poz[" + ref(position) + "]}+12,50"},
      {"an unclosed reference runs to the end", "2*poz[" + ref(position), "2*12,50"},
      {"two references", "poz[" + ref(position) + "]-poz[" + ref(position) + "]", "12,50-12,50"},
      {"an unclosed brace keeps the rest as it is", "1+{poz[" + ref(position) + "]", "1+{poz[" + ref(position) + "]"},
      {"a reference at the very end", "1+poz[", "1+0.0"},
      {"a reference inside an unclosed reference", "poz[poz[" + ref(position) + "]", "0.0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(expand(r.formula), r.expanded);
  }
  EXPECT_EQ(expand("poz[" + ref(position) + "]", false), "12.50");
}

TEST_F(Position_Refs, DeletedNodesAreNotReachedThroughOldHandles) {
  // The formula is built first because the handle must be read from a node that still exists.
  const std::string formula = "poz[" + ref(position) + "]";
  // Relies on the node's destructor to take it out of its parent, since the tree is used in the
  // next line and destroyed after the test. The new register is made from the tree as it then
  // stands, and the old handle must find nothing in it.
  delete position;
  Live_Handles fresh(tree);
  KvStr in(formula.c_str()), out;
  expand_position_refs(out, in, true, fresh);
  EXPECT_STREQ(out.c_str(), "0.0");
}

}  // namespace

namespace {

// Printed bases come from PDF text: whatever they hold, the record stays well-formed.
TEST(Parse_Catalogue_Basis, HostileTextsLeaveAWellFormedRecord) {
  // The list mixes overlong runs, numbers past the range of int, such as 2147483648, which is one
  // too many, signs in odd places and bytes outside ASCII. The entry with an explicit length of 17
  // holds a zero byte after "KNR 2-02", so as a C string it ends there.
  std::vector<std::string> texts = {
      std::string(400, 'K'),
      "KNR " + std::string(300, '9') + "-" + std::string(300, '9') + " 1-1",
      "KNR 99999999999-99999999999 99999999999-99999999999",
      "KNKRB 4-II 99999999999-99999999999",
      "TZKNBK IX 2147483648-2147483648",
      "KNR \u00A0\u00A0\u00A0-- -- --"_cp,
      "KNR -1--2 -3--4",
      "KNNR W I W I",
      std::string("KNR 2-02\0 0101-01", 17),
      "XYZ",
      "XYZW",
      "\xFF\xFE\x80 1-2 3-4",
  };
  // Puts each byte value except 0 in the place of a digit; 0 is left out because it would end the
  // text.
  for (int b = 1; b < 256; ++b) texts.push_back("KNR 2-0" + std::string(1, static_cast<char>(b)) + " 0101-01");
  for (const std::string& t : texts) {
    SCOPED_TRACE(t.substr(0, 40));
    POZ_KATALOG rec;
    reset_catalogue_record(rec);
    // The buffer is exactly as long as the text and its terminator, with no slack behind it that
    // could hide a read past the end.
    std::vector<char> text(t.begin(), t.end());
    text.push_back(0);
    const int result = parse_catalogue_basis(rec, text.data());
    EXPECT_TRUE(result == 0 || result == 1);
    // The name holds at most 20 characters and its terminator, however long the text was.
    EXPECT_LE(std::strlen(rec.nazwa), 20u);
    char out[251];
    // Whatever the parser left is formatted, also after result 1, with variant numbers that are
    // too large or negative.
    format_catalogue_basis(out, rec, 99, false, ' ', true);
    EXPECT_LT(std::strlen(out), 251u);
    format_catalogue_basis(out, rec, -5, true, ' ', false);
    EXPECT_LT(std::strlen(out), 251u);
  }
}

TEST(Format_Catalogue_Basis, ExtremeFieldsStayInTheBuffer) {
  POZ_KATALOG rec;
  reset_catalogue_record(rec);
  // Aims at the longest output: a full name of 20 characters, the lowest values for number, table
  // and column, which add a minus sign, and the largest int as variant. The loops cover the four
  // combinations of compact and long form.
  std::memset(rec.nazwa, 'N', 20);
  rec.nazwa[20] = 0;
  rec.nr = -32768;
  rec.tab = -32768;
  rec.kol = -128;
  rec.litera = 127;
  char out[251];
  for (bool compact : {false, true})
    for (bool long_form : {false, true}) {
      format_catalogue_basis(out, rec, 2147483647, compact, '\x01', long_form);
      EXPECT_LT(std::strlen(out), 251u);
    }
}

}  // namespace

// The numbers of a basis are read as sscanf reads them: blanks, signs, numbers past
// the ends of int and long, missing pieces and words after the numbers.
TEST(Parse_Catalogue_Basis, NumbersAreReadAsSscanfReadsThem) {
  // The last text but one is written as two literals because a hex escape takes in all hex digits
  // that follow; in one piece the digits of 0101 would join the escape.
  const char* const texts[] = {
      "2-02 0101-01",  " 2-02  0101-01 ", "2-02\t0101-01\n", "+2--3 -4-+5",    "2-02 0101-01X",   "2-02 0101-01 X",
      "2-02 0101-",    "2-02 0101",       "2- 02 01-01",     "2 -02 01-01",     "",                "   ",
      "-",             "x2-02 01-01",     "2-02 01-01 123456789012", "99999999999-1 2-3", "-99999999999-1 2-3",
      "9223372036854775807-1 2-3", "9223372036854775808-1 2-3", "-9223372036854775808-1 2-3",
      "-9223372036854775809-1 2-3", "123456789012345678901234567890-1 2-3", "2 0101-01", "2 0101-01 ", "2 0101-01 y",
      "2\xA0" "0101-01",   "4294967298-1 2-3",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // The -7 marks a place that was not written. Both readers must stop at the same piece: "2-02
    // 0101" fills three numbers and leaves the fourth at -7.
    int a[4] = {-7, -7, -7, -7}, b[4] = {-7, -7, -7, -7};
    char rest[10];
    int* const four[] = {&a[0], &a[1], &a[2], &a[3]};
    // In the pattern d stands for a number and s for a trailing word, which counts as a fifth
    // item, so "2-02 0101-01X" gives 5. The library returns EOF, a negative value, when the text
    // ends before the first number, and max lifts that to the 0 expected here.
    EXPECT_EQ(scan_as_sscanf(text, "d-d d-ds", four),
              std::max(0, std::sscanf(text, "%d-%d %d-%d%9s", &b[0], &b[1], &b[2], &b[3], rest)));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], b[i]) << i;
    // The same texts go through the shorter pattern, where a dash can turn into a sign: "2-02
    // 0101-01" gives 2 and -2, then stops because a blank stands where the dash should be, so the
    // result is 2 and the third number stays -7.
    int c[3] = {-7, -7, -7}, d[3] = {-7, -7, -7};
    int* const three[] = {&c[0], &c[1], &c[2]};
    EXPECT_EQ(scan_as_sscanf(text, "d d-ds", three),
              std::max(0, std::sscanf(text, "%d %d-%d%9s", &d[0], &d[1], &d[2], rest)));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c[i], d[i]) << i;
  }
}
