// PDF in, exchange XML out: fixture printouts through the whole road give files that
// pass the independent check and equal their golden files byte for byte. Set
// VESSARO_UPDATE_GOLDEN=1 to rewrite the golden files after a deliberate change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/reproducible_road.h"
#include "e2e/wte_check.h"
#include "support/temp_dir.h"
#include "support/xml_dump.h"
#include "convert/conversion_road.h"
#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"

namespace {

using test_support::read_file;
using test_support::tests_folder;
using test_support::Temp_Dir;

Road_Options reproducible(const Temp_Dir& dir, int template_index) {
  return reproducible_road(template_index, (dir.path() / "data").string());
}

// NAME.template: the template index, then "recognize-columns" when the button is pressed.
Road_Options fixture_options(const std::string& name, const Temp_Dir& dir) {
  std::istringstream line(read_file(tests_folder("e2e") / "fixtures" / (name + ".template")));
  int template_index = 0;
  std::string press;
  line >> template_index >> press;
  Road_Options o = reproducible(dir, template_index);
  o.recognize_columns = press == "recognize-columns";
  return o;
}

std::string convert(const std::string& name, const Temp_Dir& dir, const Road_Options& options) {
  const std::string out = dir.file(name + ".xml");
  Road_Result r = convert_pdf_to_wte((tests_folder("e2e") / "fixtures" / (name + ".pdf")).string(), out, options);
  EXPECT_TRUE(r.ok()) << r.message;
  return read_file(out);
}

std::string convert(const std::string& name, const Temp_Dir& dir) { return convert(name, dir, fixture_options(name, dir)); }

TEST(Conversion_Road, FixturesMatchTheirGoldenFilesAndPassTheCheck) {
  struct Case {
    const char* name;
    const char* must_hold;  // ISO-8859-2 bytes the file must carry
  };
  const Case cases[] = {
      {"flat-sample", "Wykopy jamiste kopark± podsiębiern±"_cp},
      {"groups-bill", "<Grupa "},
      {"resources", "<Naklad Idx="},
      {"resources-quantities", "<Naklad_RMS Idx=\"0\""},
      {"comments-bill", "<Komentarz "},
      {"chapters", "<Rozdzial "},
      {"typography", "Zasypanie &#8222;gruntem&#8221; &#177;5 cm"},
      {"total-after-resources", "Wykopy &#8222;jamiste&#8221; kopark\xB1"},
  };
  const bool update = std::getenv("VESSARO_UPDATE_GOLDEN") != nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Temp_Dir dir;
    const std::string xml = convert(c.name, dir);
    ASSERT_FALSE(xml.empty());
    for (const std::string& p : wte_check::check(xml)) ADD_FAILURE() << p;
    EXPECT_NE(xml.find(c.must_hold), std::string::npos);
    const std::filesystem::path golden = tests_folder("e2e") / "golden" / (std::string(c.name) + ".xml");
    if (update) {
      std::filesystem::create_directories(golden.parent_path());
      std::ofstream(golden, std::ios::binary) << xml;
      continue;
    }
    EXPECT_EQ(xml, read_file(golden)) << "differs from " << golden;
  }
}

// The sample printout with its vertical rules hidden and the columns marked in step 1
// instead, and the sample ruled horizontally only with a footer at the foot of every page:
// the markers run the whole page height, yet the page titles above the first rule and the
// footers below the last stay out of the table, the heading row is skipped, and where no
// marker stands at the table's outer edges the ends of the horizontal rules close the
// outer cells. The estimate is the one the printed rules give.
TEST(Conversion_Road, ColumnMarkersOverHorizontalRulesGiveTheEstimateOfPrintedRules) {
  struct Case { const char* name; const char* printout; std::vector<double> markers; };
  const Case cases[] = {
      {"every boundary", "flat-sample", {40, 70, 160, 330, 370, 430, 490, 555}},
      {"inner boundaries only", "flat-sample", {70, 160, 330, 370, 430, 490}},
      {"a footer, every boundary", "footer-no-vertical-rules", {40, 70, 160, 330, 370, 430, 490, 555}},
      {"a footer, inner boundaries only", "footer-no-vertical-rules", {70, 160, 330, 370, 430, 490}},
      {"a footer, no marker at the left edge", "footer-no-vertical-rules", {70, 160, 330, 370, 430, 490, 555}},
  };
  const std::string printed = read_file(tests_folder("e2e") / "golden" / "flat-sample.xml");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Temp_Dir dir;
    Road_Options o = fixture_options(c.printout, dir);
    o.column_markers = c.markers;
    EXPECT_EQ(convert(c.printout, dir, o), printed);
  }
}

TEST(Conversion_Road, ChaptersSimplifiedPositionsAndTransportSurviveTheRoad) {
  Temp_Dir dir;
  const std::string xml = convert("chapters", dir);
  // Two chapters, each with its own resource table and element.
  std::size_t first = xml.find("<Rozdzial ");
  ASSERT_NE(first, std::string::npos);
  std::size_t second = xml.find("<Rozdzial ", first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(xml.find("<Tablica_RMS>", first), std::string::npos);
  EXPECT_NE(xml.find("<Tablica_RMS>", second), std::string::npos);
  EXPECT_NE(xml.find("<Nazwa>Roboty ziemne i fundamenty</Nazwa>"), std::string::npos);
  EXPECT_NE(xml.find("Żwir płukany"_cp), std::string::npos);  // Polish letters from PDF to WTE
  EXPECT_EQ(xml.find("<Ko_gr_el>", 0) < first, false);          // nothing at the estimate level
  // The estimate row names the estimate; the total with overheads makes a simplified
  // position; the one-time equipment cost a transport with its distance.
  EXPECT_NE(xml.find("<Kosztorys Nazwa=\"Budowa garażu w Krakowie\""_cp), std::string::npos);
  EXPECT_NE(xml.find("<Wartosc Razem=\"18.2\"/>"), std::string::npos);
  EXPECT_NE(xml.find("Ilosc=\"1\" Odleglosc=\"15.00\""), std::string::npos);
}

// What the descriptions print besides letters reaches an outside reader of the file as
// printed; a norm calculation's price in thousands is the resource's price; the total with
// overheads after a detailed position's resources adds no resource, and the resource
// above it stays one.
TEST(Conversion_Road, TypographyCalculationPricesAndTotalsAfterResourcesSurviveTheRoad) {
  Temp_Dir dir;
  const std::string typography = convert("typography", dir);
  EXPECT_NE(typography.find("Jedn=\"t\" Cena_Bez_Kz=\"3950.00\""), std::string::npos);
  const test_support::Xml_Dump dump = test_support::dump_xml(dir.file("typography.xml"));
  ASSERT_EQ(dump.exit_code, 0) << dump.complaint;
  std::vector<std::u32string> names;
  for (const auto& [key, value] : dump.values)
    if (key.ends_with(":Nazwa")) names.push_back(value);
  // The description's printed lines meet at a no-break space.
  for (const char32_t* printed : {U"Roboty ziemne – wykopy i zasypki",
                                  U"Zasypanie „gruntem” ±5 cm\u00A0warstwami — co 20 cm… (Š/Ž © µ € ‰)",
                                  U"Ławy fundamentowe „B”"})
    EXPECT_NE(std::find(names.begin(), names.end(), std::u32string(printed)), names.end())
        << test_support::utf8_of(printed);

  const std::string totals = convert("total-after-resources", dir);
  // Two resources in the summary and in the first position; the second position is
  // priced by its own total.
  EXPECT_NE(totals.find("<Naklad_RMS Idx=\"1\""), std::string::npos);
  EXPECT_EQ(totals.find("<Naklad_RMS Idx=\"2\""), std::string::npos);
  EXPECT_NE(totals.find("Nazwa=\"Woda\""), std::string::npos);
  EXPECT_EQ(totals.find("<Nazwa>Woda</Nazwa>"), std::string::npos);
  EXPECT_NE(totals.find("<Wartosc Razem=\"18.2\"/>"), std::string::npos);
  EXPECT_EQ(totals.find("1212.4"), std::string::npos);
}

// A template without a column map types none of the printout's columns: nothing reaches
// the estimate (the road says so and writes nothing) until "Rozpoznaj typ kolumny" types
// them by their headers, which for the sample's layout gives what the template of that
// layout gives.
TEST(Conversion_Road, TheStandardTemplateNeedsTheColumnsRecognized) {
  Temp_Dir dir;
  Road_Options standard = reproducible(dir, 19);
  const Road_Result untyped =
      convert_pdf_to_wte((tests_folder("e2e") / "fixtures" / "flat-sample.pdf").string(), dir.file("untyped.xml"), standard);
  EXPECT_EQ(untyped.failure, Road_Failure::no_table_rows);
  EXPECT_EQ(untyped.message, "no column typed by the template");
  EXPECT_FALSE(std::filesystem::exists(dir.file("untyped.xml")));
  standard.recognize_columns = true;
  EXPECT_EQ(convert("flat-sample", dir, standard), read_file(tests_folder("e2e") / "golden" / "flat-sample.xml"));
}

TEST(Conversion_Road, FailuresAreReportedAndWriteNothing) {
  Temp_Dir dir;
  Road_Options o = reproducible(dir, 19);  // with its columns recognised, flat-sample gives rows
  o.recognize_columns = true;
  const std::string out = dir.file("out.xml");
  test_support::write_file(dir.path() / "broken.pdf", "%PDF-1.4\nnot really a PDF");
  Road_Result r = convert_pdf_to_wte(dir.file("broken.pdf"), out, o);
  EXPECT_EQ(r.failure, Road_Failure::pdf_unreadable);
  EXPECT_FALSE(std::filesystem::exists(out));

  const std::string missing_folder = dir.file("no/such/folder/out.xml");
  r = convert_pdf_to_wte((tests_folder("e2e") / "fixtures" / "flat-sample.pdf").string(), missing_folder, o);
  EXPECT_EQ(r.failure, Road_Failure::output_unwritable);

  o.template_index = 9999;
  r = convert_pdf_to_wte((tests_folder("e2e") / "fixtures" / "flat-sample.pdf").string(), out, o);
  EXPECT_EQ(r.failure, Road_Failure::bad_template);
  EXPECT_FALSE(std::filesystem::exists(out));

  // A read PDF that gives no row is no success, and no empty estimate is written.
  o.template_index = 19;
  o.first_page = 5;
  o.last_page = 6;
  r = convert_pdf_to_wte((tests_folder("e2e") / "fixtures" / "flat-sample.pdf").string(), out, o);
  EXPECT_EQ(r.failure, Road_Failure::no_table_rows);
  EXPECT_EQ(r.message, "no pages in range");
  EXPECT_FALSE(std::filesystem::exists(out));

  // The layout's commit goes on while the later stages run: when it fails the road fails
  // as at the extraction, and the exchange file is not written.
  o.first_page = o.last_page = -1;
  for (const win::Atomic_Fault_Kind kind : {win::Atomic_Fault_Kind::flush, win::Atomic_Fault_Kind::rename}) {
    win::Atomic_Fault_Scope fault(kind, 1);
    r = convert_pdf_to_wte((tests_folder("e2e") / "fixtures" / "flat-sample.pdf").string(), out, o);
    EXPECT_TRUE(fault.fired());
    EXPECT_EQ(r.failure, Road_Failure::output_unwritable);
    EXPECT_NE(r.message.find("Vessaro.xml"), std::string::npos) << r.message;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  EXPECT_TRUE(convert_pdf_to_wte((tests_folder("e2e") / "fixtures" / "flat-sample.pdf").string(), out, o).ok());
}

// The road stops where it is told and runs the same stages up to there, from a PDF and
// from the layout it wrote alike: the rows of step 2 and the exchange file do not depend
// on the way in.
TEST(Conversion_Road, EveryEndRunsTheSameStagesUpToWhereItStops) {
  Temp_Dir dir;
  const std::string pdf = (tests_folder("e2e") / "fixtures" / "chapters.pdf").string();
  struct Row {
    const char* name;
    Road_End end;
    bool from_layout;
    std::vector<Road_Stage> stages;
  };
  const std::vector<Road_Stage> to_rows = {Road_Stage::extraction, Road_Stage::xml_read, Road_Stage::table_build,
                                           Road_Stage::recognition};
  std::vector<Road_Stage> all = to_rows;
  all.insert(all.end(), {Road_Stage::import, Road_Stage::write});
  const Row rows[] = {
      {"layout", Road_End::layout, false, {Road_Stage::extraction}},
      {"rows from the PDF", Road_End::rows, false, to_rows},
      {"rows from the layout", Road_End::rows, true, {Road_Stage::xml_read, Road_Stage::table_build,
                                                      Road_Stage::recognition}},
      {"estimate from the PDF", Road_End::wte, false, all},
      {"estimate from the layout", Road_End::wte, true,
       {Road_Stage::xml_read, Road_Stage::table_build, Road_Stage::recognition, Road_Stage::import,
        Road_Stage::write}},
  };
  const std::string layout = dir.file("layout.xml");
  std::string rows_of_pdf;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Road_Options o = reproducible(dir, 4);
    o.end = r.end;
    o.layout_input = r.from_layout;
    std::vector<Road_Stage> ended;
    o.on_stage = [&ended](Road_Stage s, bool begins) {
      if (!begins) ended.push_back(s);
    };
    const std::string out = r.end == Road_End::layout ? layout : dir.file(std::string(r.name) + ".out");
    const Road_Result result = convert_pdf_to_wte(r.from_layout ? layout : pdf, out, o);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(ended, r.stages);
    const std::string written = read_file(out);
    if (r.end == Road_End::layout) {
      EXPECT_NE(written.find("<pdf2xml"), std::string::npos);
      EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "Vessaro.xml")) << "the layout went to the output";
    } else if (r.end == Road_End::rows && !r.from_layout) {
      rows_of_pdf = written;
      EXPECT_NE(written.find('\n'), written.size() - 1) << "more than the heading line";
    } else if (r.end == Road_End::rows) {
      EXPECT_EQ(written, rows_of_pdf);
    } else {
      EXPECT_EQ(written, read_file(tests_folder("e2e") / "golden" / "chapters.xml"));
    }
  }

  // A layout input has no layout to extract, and nothing is written.
  Road_Options o = reproducible(dir, 4);
  o.end = Road_End::layout;
  o.layout_input = true;
  EXPECT_EQ(convert_pdf_to_wte(layout, dir.file("refused.xml"), o).failure, Road_Failure::bad_options);
  EXPECT_FALSE(std::filesystem::exists(dir.file("refused.xml")));
}

// A failed write names the file: the writer's own message does, an internal message
// (a caller's error) does not, and gets the file put before it.
// The rows built page by page while the PDF is read, whichever way the reading goes
// (written beside it, saved after a picture on page 1, read again after a picture met
// later: jpx-100 finds no rows, the real printout does), are those built at once from the
// layout it wrote; so is what the road says when it finds none.
TEST(Conversion_Road, RowsBuiltWhileReadingAreTheLayoutsRowsWhateverTheReadingMeets) {
  Temp_Dir dir;
  const std::filesystem::path pdfs[] = {tests_folder("e2e") / "fixtures" / "chapters.pdf",
                                        tests_folder("pdf") / "fixtures" / "pictures.pdf",
                                        tests_folder("pdf") / "fixtures" / "jpx-100.pdf",
                                        tests_folder("e2e") / "real-pdfs" / "plumber_issue-71-duplicate-chars.pdf"};
  for (const std::filesystem::path& pdf : pdfs) {
    SCOPED_TRACE(pdf.filename().string());
    Road_Options o = reproducible(dir, 4);
    o.end = Road_End::rows;
    const Road_Result from_pdf = convert_pdf_to_wte(pdf.string(), dir.file("from-pdf.tsv"), o);
    const std::string layout = dir.file("layout.xml");
    std::filesystem::copy_file(dir.path() / "data" / "Vessaro.xml", layout,
                               std::filesystem::copy_options::overwrite_existing);
    o.layout_input = true;
    const Road_Result from_layout = convert_pdf_to_wte(layout, dir.file("from-layout.tsv"), o);
    EXPECT_EQ(from_pdf.failure, from_layout.failure);
    EXPECT_EQ(from_pdf.message, from_layout.message);
    if (from_pdf.ok()) {
      EXPECT_EQ(read_file(dir.file("from-pdf.tsv")), read_file(dir.file("from-layout.tsv")));
    }
    std::filesystem::remove(dir.file("from-pdf.tsv"));
    std::filesystem::remove(dir.file("from-layout.tsv"));
  }
}

TEST(Conversion_Stages, AFailedWriteIsReportedWithItsFile) {
  const std::string path = "/tmp/wynik żółty.xml";
  const std::string cannot = "Nie można zapisać pliku "_cp + win::utf8_to_cp1250(path);
  struct Row {
    const char* name;
    Kv_Status status;
    std::string text;
  };
  const Row rows[] = {
      {"the writer's own", Kv_Status::failure(Kv_Status_Kind::io_error, cannot + " (brak miejsca na dysku)"_cp),
       cannot + " (brak miejsca na dysku)"_cp},
      {"no message", Kv_Status::failure(Kv_Status_Kind::io_error, ""), cannot},
      {"internal", Kv_Status::failure(Kv_Status_Kind::internal_error, "no XML document is open"),
       cannot + " (błąd wewnętrzny: no XML document is open)"_cp},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(write_failure_text(r.status, path), r.text);
  }
}

}  // namespace
