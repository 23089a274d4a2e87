// The WTE writer: the whole document of small trees byte for byte, the leave-out rules,
// number formats, the resource table order, and failures that leave files alone.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cinttypes>
#include <cmath>
#include <limits>
#include <filesystem>
#include <memory>
#include <string>

#include "estimate/estimate_nodes.h"
#include "estimate/import_rows.h"
#include "estimate/position_nodes.h"
#include "estimate/wte_writer.h"
#include "estimate/wte_writer_impl.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "kv/kvtxlib/kv_uid.h"
#include "recognition/row_type.h"
#include "support/temp_dir.h"

namespace {

using test_support::read_file;
using test_support::Temp_Dir;

// Fixed ids (1, 2, ... in tree order), mark and version, so files compare byte for byte.
struct Fixed_Sources {
  // Numbers the nodes by walking next_in_tree from the root, so the root gets 1 and the first node
  // below it 2. The tree must be complete by then, as a node added later has no entry.
  explicit Fixed_Sources(Koszt_Node* root) {
    std::uint64_t next = 1;
    for (Smp_Node* n = root; n; n = n->next_in_tree()) ids.emplace_back(static_cast<Base_Node*>(n), next++);
    // The lambda captures this, so a copied or moved Fixed_Sources would still look ids up in the
    // old object. It is therefore made in place and has to outlive the write call that uses its
    // sources.
    sources.node_id = [this](const Base_Node& n) {
      for (const auto& [node, id] : ids)
        if (node == &n) return id;
      // The numbering starts at 1, so an Id of 0 in the output points to a node the walk from the
      // root did not reach.
      return std::uint64_t{0};
    };
    // The mark goes out as hexadecimal text, which is why the expected document holds
    // Made_In_Tarkvel="ABCDEF".
    sources.provenance_mark = [] { return std::uint64_t{0xABCDEF}; };
    sources.version_major = 2;
    sources.version_minor = 7;
  }
  std::vector<std::pair<const Base_Node*, std::uint64_t>> ids;
  Wte_Sources sources;
};

// Grows a tree row by row and turns it into text. Rows go in through add(), which hangs each one
// by the row before it, and write() then numbers the finished tree and saves it to a file in the
// temporary folder.
struct Written_Estimate {
  Written_Estimate() {
    root = tree.add(std::make_unique<Koszt_Node>(&tree));
    // The six digits are year, month and day: 250307 comes out as Rok="2025" Miesiac="03"
    // Dzien="07".
    root->set_date("250307");
    context = root;
    previous = root;
  }
  // Sends one row through add_import_row, as an import would, so its kind and the rows before it
  // decide where the node lands. The order of the calls therefore shapes the tree.
  Base_Node* add(int kind, const char* opis, const char* jedn = "", double ilosc = 0, double cena = 0,
                 double norma = 0, const char* podstawa = "") {
    NodeData d;
    d.typ = static_cast<std::int8_t>(row_type_node_type(kind));
    d.typ_wiersza = static_cast<std::int8_t>(kind);
    d.opis = opis;
    d.jedn = jedn;
    d.ilosc = ilosc;
    d.cena = cena;
    d.norma = norma;
    d.podstawa = podstawa;
    // The returned node becomes the starting point for the next row; without this a resource row
    // would not follow the position it belongs to.
    previous = add_import_row(state, context, previous, d);
    return previous;
  }
  // The file as written, with CR LF turned into LF for reading.
  std::string write() {
    // The ids are made anew at each write, after the last add(), so they cover the tree as it
    // stands now.
    Fixed_Sources fixed(root);
    const std::string path = dir.file("out.xml");
    Kv_Status st = write_estimate_xml(root, std::string_view(path), fixed.sources);
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns a string.
    EXPECT_TRUE(st.ok()) << st.message();
    // The bytes stay in raw so that a test can still check the line ends, which the returned text
    // has lost.
    raw = read_file(path);
    std::string text;
    // A CR is dropped just when an LF follows it. A lone CR stays in the text and makes the
    // comparison fail, and the bound keeps a CR in last place from reading past the end.
    for (std::size_t i = 0; i < raw.size(); ++i)
      if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) text += raw[i];
    return text;
  }

  Temp_Dir dir;
  Mor_Tree8 tree;
  // The tree owns the nodes; root, context and previous merely point at them and are good as long
  // as the tree is.
  Koszt_Node* root = nullptr;
  Import_State state;
  Base_Node* context = nullptr;
  Base_Node* previous = nullptr;
  std::string raw;
};

// The accented letters are ISO-8859-2 bytes, as the heading declares. Some literals are split
// after an escape because a hex escape takes in every hex digit that follows: \xB3 with "at" right
// behind it would swallow the "a". The text ends at the closing tag, with no line end.
const char empty_estimate[] =
    "<?xml version=\"1.0\"  encoding=\"iso-8859-2\"?>\n"
    "<!--\n"
    "  Format \"Wentelor\" (WTE) w wersji 1.3.0\n"
    "  Plik wymiany danych kosztorysowych.\n"
    "  Wytw\xF3rca formatu: Tarkvel.\n"
    "  Adres: zob. strona internetowa wytw\xF3rcy.\n"
    "  Strona: http://www.tarkvel.pl\n"
    "  Format mo\xBFna odczytywa\xE6 i zapisywa\xE6 bez op\xB3" "at.\n"
    "  Opis formatu jest dost\xEApny u wytw\xF3rcy.\n"
    "  Zmiany formatu og\xB3" "asza wytw\xF3rca.\n"
    "-->\n"
    "\n"
    "<Kosztorys Nazwa=\"\" Wartosc=\"0.00\" Waluta=\"z\xB3\">\n"
    "  <Format Wersja=\"1\" Sub_Wer=\"3\" Sub_Sub_Wer=\"0\">\n"
    "  </Format>\n"
    "  <Program Nazwa=\"Vessaro\" Wersja=\"2\" Sub_Wer=\"7\" Made_In_Tarkvel=\"ABCDEF\"/>\n"
    "  <Dane_Ogolne>\n"
    "    <Data Rok=\"2025\" Miesiac=\"03\" Dzien=\"07\"/>\n"
    "    <Nazwa></Nazwa>\n"
    "    <Standard Cena_r_g=\"0.00\" Kz=\"0.00\" Rob_Razem=\"0\"/>\n"
    "  </Dane_Ogolne>\n"
    "  <Cenniki>\n"
    "  </Cenniki>\n"
    "  <Waluty>\n"
    "  </Waluty>\n"
    "  <Sposob_Licz Metoda=\"Szczegolowa\" Szczeg_Ex=\"Formula_1\" Narzuty=\"Elem\"/>\n"
    "  <Narzuty>\n"
    "  </Narzuty>\n"
    "  <Dokladnosci Typ_Dokl_Nakl=\"2\" Dokl_Nakl=\"5\" Typ_Dokl_Poz=\"0\" Dokl_Poz=\"3\" Dokl_Obm=\"6\"/>\n"
    "  <Tablica_RMS>\n"
    "  </Tablica_RMS>\n"
    "  <Ko_gr_el>\n"
    "  </Ko_gr_el>\n"
    "</Kosztorys>";

// Sections with nothing in them still go out as an opening and a closing tag, so a new section in
// the writer has to be added to empty_estimate too.
TEST(Wte_Document, EmptyEstimateIsACompleteDocument) {
  Written_Estimate e;
  const std::string text = e.write();
  EXPECT_EQ(text, empty_estimate);
  // Every line ends in CR LF, none in a bare LF.
  for (std::size_t i = 0; i < e.raw.size(); ++i)
    if (e.raw[i] == '\n') {
      // ASSERT stops at the first bare line feed, so one wrong line end does not bring a failure
      // for each line of the file.
      ASSERT_TRUE(i > 0 && e.raw[i - 1] == '\r') << "bare line feed at " << i;
    }
}

// Puts one row of each of several kinds under a single element and compares the whole tree part.
// Ids and table indexes that depend on the run or on the number of inner nodes are filled into the
// expected text afterwards.
TEST(Wte_Document, SmallFlatEstimateByteForByte) {
  Written_Estimate e;
  e.root->nazwa = "Gara\xBF";
  e.add(ROW_E, "Roboty ziemne");
  // The basis is taken apart into numbers: "2-01" loses its dash and gives Nr="201", "0101" gives
  // Tab="101" and "01" gives Kol="1". The quantity 12.5 is padded to the three decimals that Dokl
  // names, "12.500".
  e.add(ROW_P, "Wykop", "m3", 12.5, 0, 0, "KNR 2-01 0101-01");
  e.add(ROW_NR, "Robotnicy", "", 0, 25.5, 1.25);
  e.add(ROW_NM, "Piasek", "t", 0, 40, 0.5);
  e.add(ROW_U, "Uproszczona", "m2", 1, 0, 0, "kalkulacja");
  // Under the simplified position this row does not become a resource line; its price turns up as
  // the Razem attribute of the position's Wartosc element.
  e.add(ROW_NRN, "Razem", "", 0, 77.25);
  e.add(ROW_K, "Uwaga: \"cytat\" & <znak>");
  // The name carries two things to check. The byte 9C is a Windows-1250 letter and must come out
  // as B6, its ISO-8859-2 place. The distance 8.00 can come from nowhere but the "8 km" in the
  // text, since no argument holds it. The quantity 2.9 is written as the whole number 2.
  e.add(ROW_KJS, "Wyw\xF3z dow\xF3z na odleg\xB3o\x9C\xE6 8 km", "t", 2.9);
  const std::string text = e.write();
  const std::string body = text.substr(text.find("  <Tablica_RMS>"));
  // The order of the table depends on the made-up keys; check structure instead of keys.
  EXPECT_NE(body.find("Nazwa=\"Piasek\""), std::string::npos);
  EXPECT_NE(body.find("Typ=\"0\""), std::string::npos);
  // The root is 1, so the element is 2 and the position 3, and these can stand in the text. The
  // later ids depend on how many nodes the position holds, so they are left as %U%, %K% and %T%.
  const char tree[] =
      "  <Ko_gr_el>\n"
      "    <Element Id=\"2\" Nr=\"\" Scal=\"0\" Jedn=\"\" Wartosc=\"0.00\">\n"
      "      <Nazwa>Roboty ziemne</Nazwa>\n"
      "      <Podstawa>Element</Podstawa>\n"
      "      <Pozycja Id=\"3\" Nr=\"\" Jedn=\"m3\" Ilosc=\"12.500\" Dokl=\"3\" Krotnosc=\"1\" Wartosc=\"0\">\n"
      "        <Katalog Nazwa=\"KNR\" Nr=\"201\" Tab=\"101\" Kol=\"1\"/>\n"
      "        <Nazwa>Wykop</Nazwa>\n"
      "        <Naklady>\n"
      "          <Naklad Idx=\"%R%\" Norma=\"1.25\"/>\n"
      "          <Naklad Idx=\"%M%\" Norma=\"0.5\"/>\n"
      "        </Naklady>\n"
      "      </Pozycja>\n"
      "      <Scalona Id=\"%U%\" Nr=\"\" Jedn=\"m2\" Ilosc=\"1.000\" Dokl=\"3\" Krotnosc=\"1\" Wartosc=\"0\">\n"
      "        <Katalog Podstawa=\"kalkulacja\"/>\n"
      "        <Nazwa>Uproszczona</Nazwa>\n"
      "        <Wartosc Razem=\"77.25\"/>\n"
      "      </Scalona>\n"
      "      <Komentarz Id=\"%K%\" Nr=\"\">\n"
      "        <Nazwa>Uwaga: &quot;cytat&quot; &amp; &lt;znak&gt;</Nazwa>\n"
      "        <Podstawa>Komentarz</Podstawa>\n"
      "      </Komentarz>\n"
      "      <Transport Id=\"%T%\" Nr=\"\" Ilosc=\"2\" Odleglosc=\"8.00\" Wartosc=\"0\">\n"
      "        <Nazwa>Wyw\xF3z dow\xF3z na odleg\xB3o\xB6\xE6 8 km</Nazwa>\n"
      "        <Norma Montaz=\"1\" Demontaz=\"1\" Pierwsze_km=\"5\" Kolejne_km=\"5\"/>\n"
      "        <Cena Montaz=\"0.00\" Demontaz=\"0.00\" Pierwsze_km=\"0.00\" Kolejne_km=\"0.00\"/>\n"
      "      </Transport>\n"
      "    </Element>\n"
      "  </Ko_gr_el>\n"
      "</Kosztorys>";
  std::string want = tree;
  // Ids and table indexes of this tree, in tree order.
  auto id_of = [&](const Base_Node* n) {
    std::uint64_t i = 1;
    for (Smp_Node* m = e.root; m; m = m->next_in_tree(), ++i)
      if (m == n) return i;
    return std::uint64_t{0};
  };
  // The walk relies on the import having made the position, the simplified position, the comment
  // and the transport siblings under one element, in the order of the rows.
  Base_Node* element = e.root->first_child_node();
  Base_Node* pos = element->first_child_node();
  Base_Node* simplified = pos->next_node();
  Base_Node* comment = simplified->next_node();
  Base_Node* transport = comment->next_node();
  // The writer prints ids as upper-case hexadecimal without leading zeros, so the tenth node is
  // "A" and not "10".
  auto hex = [](std::uint64_t v) {
    char b[20];
    std::snprintf(b, sizeof b, "%llX", static_cast<unsigned long long>(v));
    return std::string(b);
  };
  // Fills in the first match, which is enough as each placeholder stands once in the text. A key
  // that is missing makes std::string::replace throw, so a misspelt placeholder does not pass
  // unseen.
  auto replace = [&](const std::string& key, const std::string& value) {
    want.replace(want.find(key), key.size(), value);
  };
  // Labour and materials keys are made up; their table order follows the key bytes.
  auto* p = static_cast<Elpz_Node*>(pos);
  // The position holds one labour and one material row, so the first child of each group is the
  // resource wanted.
  auto* labour = static_cast<Naklad_Node*>(p->group_of_kind(NK_ROBOCIZNA)->first_child());
  auto* material = static_cast<Naklad_Node*>(p->group_of_kind(NK_MATERIAL)->first_child());
  RMS_KEY lk = labour->key(), mk = material->key();
  // Compares six bytes of each key as they lie in memory, not the keys as numbers, since that is
  // the order the table is written in.
  const bool labour_first = std::memcmp(&lk, &mk, 6) < 0;
  // With two resources the lower key gets index 0 and the other 1. The lines in the position keep
  // their own order, labour first, whichever index they carry.
  replace("%R%", labour_first ? "0" : "1");
  replace("%M%", labour_first ? "1" : "0");
  replace("%U%", hex(id_of(simplified)));
  replace("%K%", hex(id_of(comment)));
  replace("%T%", hex(id_of(transport)));
  EXPECT_EQ(body.substr(body.find("  <Ko_gr_el>")), want);
}

// With a chapter in the tree the nameless estimate is written as Nazwa="Kosztorys", where the
// empty estimate has Nazwa="". The resource table also moves from the estimate into the chapter.
TEST(Wte_Document, ChapteredEstimateNamesItselfByItsBasisAndGivesEachChapterItsTable) {
  Written_Estimate e;
  e.add(ROW_R, "Rozdzia\xB3 pierwszy");
  e.add(ROW_P, "Wykop", "m3", 1);
  e.add(ROW_NM, "Piasek", "t", 0, 40, 0.5);
  const std::string text = e.write();
  EXPECT_NE(text.find("<Kosztorys Nazwa=\"Kosztorys\""), std::string::npos);
  EXPECT_NE(text.find("<Rozdzial Id=\"2\" Nr=\"\" Scal=\"0\" Wartosc=\"0.00\">"), std::string::npos);
  // If no chapter were written this would be npos, which no table position exceeds, so the
  // comparison below fails in that case as well.
  const std::size_t chapter = text.find("<Rozdzial");
  const std::size_t table = text.find("<Tablica_RMS>");
  ASSERT_NE(table, std::string::npos);
  EXPECT_GT(table, chapter);  // no table at the estimate level
  // The search starts one past the table already found, so it can match nothing but a second one.
  EXPECT_EQ(text.find("<Tablica_RMS>", table + 1), std::string::npos);
  EXPECT_NE(text.find("<Naklad Idx=\"0\" Norma=\"0.5\"/>"), std::string::npos);
}

// Each case writes one group and looks at what follows Wartosc on its opening line, which is where
// attributes with default values are left out.
TEST(Wte_Rules, CommonAttributesAreLeftOutAtTheirDefaults) {
  struct Case {
    const char* name;
    double ilosc;
    double mnoznik;
    int mnoznik_dokl;
    const char* expect;  // the attributes after Wartosc
  };
  // The quantity is judged by its value and not by its printed form: 0.999999 prints as "1.000",
  // yet it differs from 1 and so is written. The decimals of the multiplier get an attribute of
  // their own when they are not 3, as in 2.5 with one decimal.
  const Case cases[] = {
      {"all defaults", 1.0, 1.0, 3, ">"},
      {"quantity just below one", 0.999999, 1.0, 3, " Ilosc=\"1.000\" Dokl=\"3\">"},
      {"multiplier with its default decimals", 1.0, 2.5, 3, " Mnoznik=\"2.500\">"},
      {"multiplier with other decimals", 1.0, 2.5, 1, " Mnoznik=\"2.5\" Mnoznik_dokl=\"1\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new estimate for each case keeps the group's id at 2 and lets no setting carry over.
    Written_Estimate e;
    auto* g = static_cast<Comm_Node*>(e.add(ROW_G, "Grupa"));
    g->ilosc = c.ilosc;
    g->mnoznik = c.mnoznik;
    g->mnoznik_dokl = static_cast<std::uint8_t>(c.mnoznik_dokl);
    const std::string text = e.write();
    // These attributes stand there even when empty or zero, so together they make a fixed start to
    // search for.
    const std::string head = "<Grupa Id=\"2\" Nr=\"\" Scal=\"0\" Jedn=\"\" Wartosc=\"0.00\"";
    const std::size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos);
    // The piece runs from the end of the fixed start to the line end, so an attribute too many
    // fails just like one that is missing.
    EXPECT_EQ(text.substr(at + head.size(), text.find('\n', at) - at - head.size()), c.expect);
  }
}

TEST(Wte_Rules, MethodsAndOverheads) {
  struct Case {
    const char* name;
    int method;
    const char* expect;
  };
  // The method also decides the attributes: the two detailed formulas carry Szczeg_Ex, the tender
  // method UPZP_Ex, and the simplified one neither. Formula II is the one case here with overheads
  // per position, Narzuty="Poz".
  const Case cases[] = {
      {"formula II", CDC_FORMULA_II, "<Sposob_Licz Metoda=\"Szczegolowa\" Szczeg_Ex=\"Formula_2\" Narzuty=\"Poz\"/>"},
      {"formula I", CDC_FORMULA_I, "<Sposob_Licz Metoda=\"Szczegolowa\" Szczeg_Ex=\"Formula_1\" Narzuty=\"Elem\"/>"},
      {"tender", CDC_UPZP, "<Sposob_Licz Metoda=\"UPZP\" UPZP_Ex=\"Zysk_z_Sumy\" Narzuty=\"Elem\"/>"},
      {"simplified", CDC_UPROSZCZONA, "<Sposob_Licz Metoda=\"Uproszczona\" Narzuty=\"Elem\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Written_Estimate e;
    e.root->calc().calculate = static_cast<std::uint8_t>(c.method);
    EXPECT_NE(e.write().find(c.expect), std::string::npos);
  }

  Written_Estimate e;
  // All amounts are cleared first, so that what shows up in the overheads comes from the three
  // lines set below and not from the values a new estimate starts with.
  NARZUTY& t = e.root->narzuty_table();
  for (NARZUT& n : t.poz)
    for (double& v : n.wart) v = 0;
  t.poz[0].wart[NARZ_M] = -3;                  // negative purchase costs: the element, no amount
  t.poz[2].wart[NARZ_R] = 12;                  // profit on labour
  std::strcpy(t.poz[6].nazwa, "W\xB3" "asny");  // an extra line with a name only
  const std::string text = e.write();
  EXPECT_NE(text.find("    <Koszty_Zakupu/>\n"), std::string::npos);
  EXPECT_NE(text.find("    <Zysk R=\"12.00\"/>\n"), std::string::npos);
  // The line at index 6 of the table comes out with Idx="2", so the extra lines are counted apart
  // from the fixed ones before them.
  EXPECT_NE(text.find("    <Extra Idx=\"2\" Nazwa=\"W\xB3" "asny\"/>\n"), std::string::npos);
  // A line whose amounts are all zero leaves no element behind.
  EXPECT_EQ(text.find("<Koszty_Posrednie"), std::string::npos);
}

// Symbols 1 and 256 are chosen because number order and byte order disagree on a little-endian
// machine, so a sort by value would fail here.
TEST(Wte_Table, KeysSortAsTheirBytesInMemory) {
  Written_Estimate e;
  e.add(ROW_E, "E");
  auto* pos = static_cast<Elpz_Node*>(e.add(ROW_P, "P", "m", 1));
  // Symbol 1 goes in first. A table that kept the order of insertion would put it in front, so the
  // test also shows that sorting takes place.
  for (std::uint32_t ss : {1u, 256u}) {
    Ktrd_Zest entry(pos);
    entry.typ = ZEST_MATERIAL;
    entry.ss = ss;
    // Both entries have the same second key part, which leaves ss alone to decide the order.
    entry.ss_ex = 0;
    entry.set_name(ss == 1 ? "jeden" : "dwiescie");
    // The entry is merged into the estimate's list first, and the node is built on the pointer
    // that comes back, so the position and the table refer to the same resource.
    Ktrd_Zest* shared = e.root->zest_merge(entry);
    Naklad_Node* group = pos->group_of_kind(NK_MATERIAL);
    group->insert_child(std::make_unique<Naklad_Node>(group, shared));
  }
  const std::string text = e.write();
  const std::size_t big = text.find("Ss=\"256\"");
  // The closing quote belongs to the search text; without it a symbol that merely begins with 1
  // would match.
  const std::size_t one = text.find("Ss=\"1\"");
  ASSERT_NE(big, std::string::npos);
  ASSERT_NE(one, std::string::npos);
  EXPECT_LT(big, one);  // 00 01 00 00 before 01 00 00 00
  EXPECT_NE(text.find("<Naklad_RMS Idx=\"0\" Typ=\"1\" Ss=\"256\" Ss_Ex=\"0\""), std::string::npos);
  // The first resource (symbol 1) refers to the second table entry.
  EXPECT_NE(text.find("<Naklad Idx=\"1\" Norma=\"0\"/>\n          <Naklad Idx=\"0\""), std::string::npos);
}

// Uses the overload without Wte_Sources, so the mark comes from the program itself and not from
// the fixed value of the other tests.
TEST(Wte_Save, FreshProvenanceMarkForEverySave) {
  Written_Estimate e;
  const std::string a = e.dir.file("a.xml"), b = e.dir.file("b.xml");
  ASSERT_TRUE(write_estimate_xml(e.root, std::string_view(a)).ok());
  ASSERT_TRUE(write_estimate_xml(e.root, std::string_view(b)).ok());
  // Cuts out the text between the quotes and reads it in base 16, the form in which the mark is
  // written.
  auto mark = [](const std::string& text) {
    const std::string key = "Made_In_Tarkvel=\"";
    const std::size_t at = text.find(key) + key.size();
    return std::strtoull(text.substr(at, text.find('"', at) - at).c_str(), nullptr, 16);
  };
  const std::uint64_t ma = mark(read_file(a)), mb = mark(read_file(b));
  EXPECT_NE(ma, mb);
  // Being different is not enough: each mark must also pass the check that kv_uid applies to its
  // ids.
  EXPECT_TRUE(uid64_is_checked(ma));
  EXPECT_TRUE(uid64_is_checked(mb));
}

// Tries three targets: a path in a missing folder, a path taken by a folder, and an ordinary file
// that already exists. Both failures must come back as a status whose message names the path.
TEST(Wte_Save, FailuresAreReportedAndLeaveFilesAlone) {
  Written_Estimate e;
  // A folder that does not exist: no file, and the caller hears of it.
  // The message names the file and says why ("cannot create" alone helps no one).
  const std::string missing = e.dir.file("no/such/folder/out.xml");
  const Kv_Status no_folder = write_estimate_xml(e.root, std::string_view(missing));
  EXPECT_FALSE(no_folder.ok());
  EXPECT_NE(no_folder.message().find(missing), std::string::npos) << no_folder.message();
  EXPECT_NE(no_folder.message().find("folder nie istnieje"), std::string::npos) << no_folder.message();
  EXPECT_FALSE(std::filesystem::exists(missing));
  // A target that cannot be replaced keeps what it holds.
  const std::filesystem::path busy = e.dir.path() / "busy.xml";
  std::filesystem::create_directory(busy);
  // The file inside keeps the folder from being empty, and shows afterwards whether the failed
  // save touched its contents.
  test_support::write_file(busy / "inside", "keep");
  const Kv_Status folder = write_estimate_xml(e.root, std::string_view(busy.string()));
  EXPECT_FALSE(folder.ok());
  EXPECT_NE(folder.message().find(busy.string() + " (to folder"), std::string::npos) << folder.message();
  EXPECT_EQ(read_file(busy / "inside"), "keep");
  // An existing file is replaced whole by a good save.
  const std::string good = e.dir.file("good.xml");
  test_support::write_file(good, "old contents");
  ASSERT_TRUE(write_estimate_xml(e.root, std::string_view(good)).ok());
  // The closing tag is 12 characters long, so finding it at size minus 12 means that nothing
  // follows it.
  EXPECT_EQ(read_file(good).rfind("</Kosztorys>"), read_file(good).size() - 12);
}

// Checks both places where a currency appears: the estimate's own list of rates and the resource
// whose price was given in foreign money.
TEST(Wte_Currencies, RatesAndForeignPrices) {
  Written_Estimate e;
  auto eur = std::make_unique<WALUTA_NBP>();
  eur->kod = 2;
  eur->data = 0;  // no date: the day count starts at 30 December 1899
  eur->kurs = 4.3125;
  eur->przelicznik = 1;
  // The move hands the rate over to the estimate's list, so eur is empty from here on.
  e.root->waluty.put(std::move(eur));
  e.add(ROW_E, "E");
  auto* pos = static_cast<Elpz_Node*>(e.add(ROW_P, "P", "m", 1));
  e.add(ROW_NM, "Krajowy", "t", 0, 10, 1);
  // The home price matches the foreign one set below: 10 at a rate of 4.3125 is 43.125, rounded to
  // 43.13.
  e.add(ROW_NM, "Zagraniczny", "t", 0, 43.13, 1);
  // The entry is found by name because its place in the list is not something the test sets.
  for (std::size_t i = 0; i < e.root->zestawienie->count(); ++i) {
    Ktrd_Zest* z = e.root->zestawienie->at(i);
    if (z->nazwa.equals("Zagraniczny")) {
      // Code 2 is the code of the rate added above and is written as EUR; source 1 is written as
      // NBP.
      z->ceny.waluta.kod = 2;
      z->ceny.waluta.cena = 10;
      z->ceny.waluta.kurs = 4.3125;
      z->ceny.waluta.zrodlo = 1;
    }
  }
  (void)pos;
  const std::string text = e.write();
  EXPECT_NE(text.find("<Waluta Typ=\"EUR\" Kurs=\"4.3125\" Przelicznik=\"1\" Data=\"1899-12-30\"/>"),
            std::string::npos);
  const std::size_t foreign = text.find("Nazwa=\"Zagraniczny\"");
  ASSERT_NE(foreign, std::string::npos);
  // The comparison starts at Nazwa, as the index and key in front of it are not fixed by the test.
  EXPECT_EQ(text.substr(foreign, text.find('\n', foreign) - foreign),
            "Nazwa=\"Zagraniczny\" Waluta=\"EUR\" Kurs=\"4.3125\" Cena_Waluta=\"10\" Zrodlo=\"NBP\"/>");
  const std::size_t home = text.find("Nazwa=\"Krajowy\"");
  ASSERT_NE(home, std::string::npos);
  // A resource priced in home money ends right after its name, with none of the four currency
  // attributes.
  EXPECT_EQ(text.substr(home, text.find('\n', home) - home), "Nazwa=\"Krajowy\"/>");
}

TEST(Wte_Tree, NestedPositionsAreTheDirectChildPositionsEachWrittenOnce) {
  // A merged position holds a component that holds one of its own; an element that
  // strayed below the merged position is no position and is not written as one.
  Written_Estimate e;
  Base_Node* element = e.add(ROW_E, "Element");
  // The nodes are built by hand, each with its parent, to get a shape the test controls fully.
  // insert_child takes over the node and returns a plain pointer to it, which serves as the parent
  // of the next level.
  auto* merged = element->insert_child(std::make_unique<Elpz_Node>(element, ST_POZ_SCALONA, true));
  merged->nazwa = "Zlozona";
  auto* component = merged->insert_child(std::make_unique<Elpz_Node>(merged, ST_POZ_SZCZEGOLOWA, true));
  component->nazwa = "Skladowa";
  auto* inner = component->insert_child(std::make_unique<Elpz_Node>(component, ST_POZ_SZCZEGOLOWA, true));
  inner->nazwa = "Wewnetrzna";
  merged->insert_child(std::make_unique<Elem_Node>(merged))->nazwa = "Zablakany";
  const std::string text = e.write();
  // Counts the places where the text occurs, moving on by one character after each hit.
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // The three are the merged position, its component and the inner one, so the merged position is
  // written as a Pozycja here too. The blank after the name keeps longer tag names out of the
  // count.
  EXPECT_EQ(count("<Pozycja "), 3u);
  // A writer that listed all positions below the merged one, and not just its direct children,
  // would write the inner one a second time.
  EXPECT_EQ(count("<Nazwa>Wewnetrzna</Nazwa>"), 1u);
  EXPECT_EQ(count("Zablakany"), 0u);
  // Nesting follows the tree: the inner position is written inside its component, which
  // is not closed before it.
  const std::size_t inner_at = text.find("<Nazwa>Wewnetrzna</Nazwa>");
  const std::size_t component_at = text.find("<Nazwa>Skladowa</Nazwa>");
  ASSERT_NE(component_at, std::string::npos);
  ASSERT_LT(component_at, inner_at);
  EXPECT_EQ(text.substr(component_at, inner_at - component_at).find("</Pozycja>"), std::string::npos);
}

TEST(Wte_Measurements, SumLinesComponentsAndComments) {
  // The separator is a setting outside this test's objects, so it is saved here and put back at
  // the end; otherwise later tests would run with the comma.
  const char saved_separator = kv_decimal_separator();
  kv_set_decimal_separator(',');  // the Polish regional settings
  Written_Estimate e;
  auto* g = static_cast<Comm_Node*>(e.add(ROW_G, "Grupa"));
  OBMIARY& lines = g->obmiary();
  // Builds a line with its own expression and one component, a line with a value but no expression
  // and one component, and a comment.
  auto* sum = lines.add(std::make_unique<Obmiar_Node>());
  sum->wyrazenie = "2*3";
  sum->wartosc = 6;
  sum->opis = "suma";
  auto* part = static_cast<Obmiar_Node*>(sum->add_child(new Obmiar_Node));
  part->wyrazenie = "2,5";
  part->wartosc = 2.5;
  part->jedn = "m";
  auto* total = lines.add(std::make_unique<Obmiar_Node>());
  total->wartosc = 2.5;
  static_cast<Obmiar_Node*>(total->add_child(new Obmiar_Node))->wyrazenie = "2,5";
  auto* note = lines.add(std::make_unique<Obmiar_Node>());
  note->opis = "uwaga";
  note->flagi = OBMIAR_COMMENT;
  const std::string text = e.write();
  // Components follow their line at the same depth instead of nesting inside it. The line with an
  // expression gets its value appended, "2*3=6"; the one without becomes a bare Typ="suma", and
  // its value 2.5 is not written.
  const char expect[] =
      "      <Obmiary>\n"
      "        <Obmiar Opis=\"suma\" Wyrazenie=\"2*3=6\"/>\n"
      "        <Obmiar Wyrazenie=\"2,5\" Jedn=\"m\" Blok=\"1\" Typ=\"skladnik\"/>\n"
      "        <Obmiar Typ=\"suma\"/>\n"
      "        <Obmiar Wyrazenie=\"2,5\" Typ=\"skladnik\"/>\n"
      "        <Obmiar Opis=\"uwaga\" Typ=\"komentarz\"/>\n"
      "      </Obmiary>\n";
  // EXPECT lets the test run on after a mismatch, so the separator below is restored in either
  // case.
  EXPECT_NE(text.find(expect), std::string::npos) << text.substr(text.find("<Grupa"));
  kv_set_decimal_separator(saved_separator);
}

}  // namespace

namespace {

// The attribute makes the compiler check the arguments against the format. It stands on a separate
// declaration because GCC does not accept it in this place on a definition.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
  // The size is part of what is expected. With 120 decimals -1.7e308 needs 431 characters: the
  // sign, 309 digits, the point and the decimals. The buffer keeps the first 399, and fmt_fn has
  // to cut at the same place.
  char buf[400];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

}  // namespace

// The number texts are what printf gives in the "C" locale, also at halfway values, at
// the ends of the range and for values printf's buffer cuts.
TEST(Wte_Numbers, NumberTextsAreThoseOfPrintf) {
  const double inf = std::numeric_limits<double>::infinity();
  // The short decimals test rounding: 0.125 is exactly halfway and goes to the even "0.12", while
  // 2.675 is stored slightly below its text and gives "2.67". Zero, infinity and NaN appear with
  // both signs.
  const double values[] = {0.0,     -0.0,    0.005,   0.015,   0.125,   2.675,        1.005,   -1.005,
                           0.5,     1.5,     2.5,     -2.5,    1e-7,    123456.789,   1e15,    1e16,
                           1e21,    -1e21,   1e300,   -1.7e308, 4.9e-324, 0.1 + 0.2,  1.0 / 3, 99.995,
                           inf,     -inf,    std::nan(""), -std::nan(""),
                           // Where "%g" turns to the exponent form, and texts of 15 and 16
                           // significant digits on both sides of it.
                           1e-4,    9.99e-5, -1e-5,  1e14,    999999999999999.0, 123456789012345.0,
                           1234567890123456.0, 0.000123456789012345, 0.1031, -2.0571, 2.2250738585072014e-308,
                           1.0 + 1e-14, 1.0 + 1e-15, 0.1 * 3};
  for (double v : values) {
    // "%a" prints the exact bits, so a failure names the very double even where its decimal text
    // is ambiguous.
    SCOPED_TRACE(printed("%a", v));
    EXPECT_EQ(wte::fmt_f2(v), printed("%.2lf", v));
    EXPECT_EQ(wte::fmt_g15(v), printed("%.15lg", v));
    for (int decimals : {0, 1, 3, 6, 17, 120})
      EXPECT_EQ(wte::fmt_fn(v, decimals), printed("%.*lf", decimals, v)) << decimals;
  }
  // Norms and prices as an estimate holds them: four decimals, and sums of such.
  for (int k = -20000; k <= 20000; k += 7) {
    // The first form is the double nearest to a four-decimal number. The other two carry small
    // errors from multiplying and adding, which 15 digits must print just as printf does.
    for (double v : {k / 10000.0, k * 0.0001 + 0.0002, k * 1.1})
      EXPECT_EQ(wte::fmt_g15(v), printed("%.15lg", v)) << printed("%a", v);
  }
  // Written out instead of compared, as printf takes a negative precision for a missing one and
  // would give six decimals. Here it counts as zero decimals, and the halfway 2.5 then goes to the
  // even 2.
  EXPECT_EQ(wte::fmt_fn(2.5, -3), "2");
  // The lowest value is listed because it has no positive counterpart, so code that negates first
  // and prints afterwards would overflow.
  for (long long v : {0LL, 7LL, -42LL, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()})
    EXPECT_EQ(wte::fmt_d(v), printed("%lld", v));
  for (std::uint64_t v : {std::uint64_t{0}, std::uint64_t{0xABCDEF}, std::uint64_t{0x123456789ABC}, ~std::uint64_t{0}})
    EXPECT_EQ(wte::fmt_x(v), printed("%" PRIX64, v));
}

// A tag keeps a few short values in a room of its own; attributes past it, in number or
// in length, go out in their order all the same, each value up to its first zero byte.
TEST(Wte_Attrs, ManyAndLongValuesAreWrittenInOrder) {
  // Tags and attributes are passed as indexes into this table: 0 is the tag T, 1 and 2 are the
  // attributes A and B.
  const char* const names[] = {"T", "A", "B"};
  Temp_Dir dir;
  const std::string path = dir.file("attrs.xml");
  // With no encoding set the heading says "none"; the expected text below is built to match.
  xml_set_encoding(Xml_Encoding::none);
  ASSERT_TRUE(xml_open_file(path, names, 3));
  std::string expected = "<?xml version=\"1.0\"  encoding=\"none\"?>\r\n\r\n<T";
  {
    wte::Attrs a;
    for (int i = 0; i < 40; ++i) {
      // The values for 9, 19, 29 and 39 are 700 letters long and the rest one or two digits, so
      // long ones fall between short ones and both limits are passed.
      const std::string value = i % 10 == 9 ? std::string(700, 'v') + std::to_string(i) : std::to_string(i);
      // The value string ends with each turn of the loop, long before empty() is called, so add()
      // must not rely on it afterwards.
      a.add(1 + i % 2, value);
      expected += std::string(" ") + names[1 + i % 2] + "=\"" + value + "\"";
    }
    // The length 7 is given because the constructor would otherwise stop at the zero byte itself
    // and leave nothing to test. A null pointer gives an empty value, and the attribute is still
    // written.
    a.add(1, std::string("cut\0off", 7)).add(2, nullptr);
    a.empty(0);
  }
  expected += " A=\"cut\" B=\"\"/>";
  // The output is closed before the file is read, and a failed write would be reported here.
  ASSERT_TRUE(xml_close_output().ok());
  EXPECT_EQ(read_file(path), expected);
}

// Numbers made in the object's room read as their texts, also once long values have
// left too little room for one and it goes through the general way.
TEST(Wte_Attrs, NumbersMadeInPlaceReadAsTheirTexts) {
  const char* const names[] = {"T", "A", "B"};
  Temp_Dir dir;
  const std::string path = dir.file("numbers.xml");
  xml_set_encoding(Xml_Encoding::none);
  ASSERT_TRUE(xml_open_file(path, names, 3));
  std::string expected = "<?xml version=\"1.0\"  encoding=\"none\"?>\r\n\r\n<T";
  {
    wte::Attrs a;
    // Every fourth value is 150 letters long, which makes 1050 letters by the end, so the numbers
    // in between meet less and less room.
    for (int i = 0; i < 30; ++i) {
      const double v = -12.5 + i * 0.3;
      std::string value;
      switch (i % 4) {
        // The factor 1e-7 pushes the numbers into the exponent form: the first is -1.25e-06.
        case 0: a.add_g15(1, v * 1e-7), value = wte::fmt_g15(v * 1e-7); break;
        case 1: a.add_d(1, -7 * i), value = wte::fmt_d(-7 * i); break;
        // Over the loop i % 7 - 1 takes each value from -1 to 5 once, so the negative count of
        // decimals is tried here as well.
        case 2: a.add_fn(1, v, i % 7 - 1), value = wte::fmt_fn(v, i % 7 - 1); break;
        default: value = std::string(150, 'w'), a.add(2, value); break;
      }
      expected += std::string(" ") + names[i % 4 == 3 ? 2 : 1] + "=\"" + value + "\"";
    }
    a.empty(0);
  }
  expected += "/>";
  ASSERT_TRUE(xml_close_output().ok());
  EXPECT_EQ(read_file(path), expected);
}
