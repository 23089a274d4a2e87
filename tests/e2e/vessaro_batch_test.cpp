// vessaro-batch as a user runs it: what it refuses, what it says and with which exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "e2e/batch_process.h"
#include "support/temp_dir.h"
#include "support/tiny_pdf.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::source_dir;
using test_support::Temp_Dir;

// The lines vessaro-batch itself wrote (the PDF library may add its own diagnostics).
std::vector<std::string> own_lines(const std::string& err) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(start, end - start);
    if (line.rfind("vessaro-batch", 0) == 0 || line.rfind("usage", 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

fs::path pdf_fixture(const std::string& name) { return source_dir() / "tests" / "pdf" / "fixtures" / (name + ".pdf"); }
fs::path e2e_fixture(const std::string& name) { return source_dir() / "tests" / "e2e" / "fixtures" / (name + ".pdf"); }

// A PDF that cannot be read gets one line of the program's own, in Polish.
TEST(Vessaro_Batch, AnUnreadablePdfGivesOneLineOfItsOwn) {
  struct Row { const char* name; const char* fixture; const char* says; };
  const Row rows[] = {
      {"encrypted", "encrypted",
       "Nie można odczytać zbioru. Plik PDF jest zabezpieczony hasłem. Skontaktuj się z jego autorem."},
      {"truncated", "truncated", "Nie można odczytać zbioru \""},
      {"not a PDF", "garbage", "Nie można odczytać zbioru \""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    const Batch_Run run =
        run_batch({"--data", dir.file("data"), pdf_fixture(r.fixture).string(), dir.file("out.xml")}, dir);
    EXPECT_EQ(run.exit_code, 1);
    const std::vector<std::string> lines = own_lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind(std::string("vessaro-batch: ") + r.says, 0), 0u) << lines[0];
    EXPECT_FALSE(fs::exists(dir.file("out.xml")));
  }
}

// An output that is no file of ours, may not be written or is the input itself is
// refused before anything runs, and stays exactly as it was.
TEST(Vessaro_Batch, RefusedOutputsAreLeftAsTheyWere) {
  struct Row {
    const char* name;
    const char* says;
    void (*make)(const fs::path& out, const fs::path& input);
    bool output_is_input;
  };
  const Row rows[] = {
      {"FIFO", "(to kolejka FIFO, nie zwykły plik)",
       [](const fs::path& out, const fs::path&) { ::mkfifo(out.c_str(), 0644); }, false},
      {"link to the null device", "(to urządzenie, nie zwykły plik: /dev/null)",
       [](const fs::path& out, const fs::path&) { fs::create_symlink("/dev/null", out); }, false},
      {"read-only file", "(plik tylko do odczytu)",
       [](const fs::path& out, const fs::path&) {
         test_support::write_file(out, "kept");
         ::chmod(out.c_str(), 0444);
       }, false},
      {"the input itself", "(to plik wejściowy)", nullptr, true},
      {"a link to the input", "(to plik wejściowy)",
       [](const fs::path& out, const fs::path& input) { fs::create_symlink(input, out); }, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    const fs::path input = dir.path() / "in.pdf";
    fs::copy_file(e2e_fixture("flat-sample"), input);
    const fs::path out = r.output_is_input ? input : dir.path() / "out.xml";
    if (r.make) r.make(out, input);
    const fs::file_type type_before = fs::symlink_status(out).type();
    const std::string bytes_before = fs::is_regular_file(out) ? read_file(out) : "";

    const Batch_Run run = run_batch({"--data", dir.file("data"), input.string(), out.string()}, dir);
    EXPECT_EQ(run.exit_code, 2);
    const std::vector<std::string> lines = own_lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0], "vessaro-batch: Nie można zapisać pliku " + out.string() + " " + r.says);
    EXPECT_EQ(fs::symlink_status(out).type(), type_before);
    if (fs::is_regular_file(out)) {
      EXPECT_EQ(read_file(out), bytes_before);
    }
    EXPECT_EQ(read_file(input), read_file(e2e_fixture("flat-sample")));
    EXPECT_FALSE(fs::exists(dir.path() / "data")) << "refused before the road runs";
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A layout input that is no regular file is refused at once (a FIFO would otherwise wait
// for a writer for ever), with one line and exit code 4, and is left as it was.
TEST(Vessaro_Batch, ALayoutInputThatIsNoRegularFileIsRefusedWithoutWaiting) {
  struct Row {
    const char* name;
    void (*make)(const fs::path& input);
  };
  const Row rows[] = {
      {"FIFO", [](const fs::path& input) { ::mkfifo(input.c_str(), 0644); }},
      {"folder", [](const fs::path& input) { fs::create_directory(input); }},
      {"link to the null device", [](const fs::path& input) { fs::create_symlink("/dev/null", input); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    const fs::path input = dir.path() / "Vessaro.xml";
    r.make(input);
    const fs::file_type type_before = fs::symlink_status(input).type();
    const Batch_Run run = run_batch({"--data", dir.file("data"), input.string(), dir.file("out.tsv")}, dir);
    EXPECT_EQ(run.exit_code, 4);
    const std::vector<std::string> lines = own_lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0], "vessaro-batch: Nie można odczytać zbioru \"" + input.string() + "\".");
    EXPECT_EQ(fs::symlink_status(input).type(), type_before);
    EXPECT_FALSE(fs::exists(dir.file("out.tsv")));
  }
}

// The files the program writes on its own into the data folder, the layout "Vessaro.xml"
// and the pictures in img/, never write through a link planted in their place: the
// layout is refused with one line, a picture is left out, and what the links lead to
// stays as it was. (A file the user names follows its link, as above.)
TEST(Vessaro_Batch, ALinkPlantedAtAnOwnFileOfTheDataFolderIsNotWrittenThrough) {
  Temp_Dir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data / "img");
  const fs::path victim = dir.path() / "victim.txt";
  test_support::write_file(victim, "keep me");
  fs::create_symlink(victim, data / "Vessaro.xml");
  // The printout's first picture is a JPEG copied as it stands, its second a PNG made.
  const fs::path jpeg = data / "img" / "_pic0001.jpg", png = data / "img" / "_pic0002.png";
  fs::create_symlink(victim, jpeg);
  fs::create_symlink(victim, png);

  const Batch_Run road = run_batch({"--data", data.string(), e2e_fixture("flat-sample").string(), dir.file("out.xml")}, dir);
  EXPECT_EQ(road.exit_code, 2);
  const std::vector<std::string> lines = own_lines(road.err);
  ASSERT_EQ(lines.size(), 1u) << road.err;
  EXPECT_EQ(lines[0], "vessaro-batch: Nie można zapisać pliku " + (data / "Vessaro.xml").string() +
                          " (to dowiązanie, nie zwykły plik)");
  EXPECT_FALSE(fs::exists(dir.file("out.xml")));

  // The pictures of a printout go to img/: the links take the first two names.
  const Batch_Run pictures =
      run_batch({"--data", data.string(), "--stop", "pdf2xml", pdf_fixture("pictures").string(), dir.file("layout.xml")},
                dir);
  EXPECT_EQ(pictures.exit_code, 0) << pictures.err;
  EXPECT_TRUE(fs::is_regular_file(dir.file("layout.xml")));
  EXPECT_TRUE(fs::is_regular_file(data / "img" / "_pic0003.png")) << "the other pictures are written";

  for (const fs::path& link : {data / "Vessaro.xml", jpeg, png}) {
    SCOPED_TRACE(link.string());
    EXPECT_TRUE(fs::is_symlink(link));
  }
  EXPECT_EQ(read_file(victim), "keep me");
}

// A PDF that was read but yields no row: said on standard error with the reason, exit
// code 3, and no empty estimate in place of the output.
// A data folder the user may not write into: one Polish line that says why.
TEST(Vessaro_Batch, AReadOnlyDataFolderGivesOnePolishLineWithTheReason) {
  Temp_Dir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  const std::string input = dir.file("in.pdf");
  fs::copy_file(e2e_fixture("flat-sample"), input);
  const std::string said = test_support::run_unprivileged(dir.path(), [&]() -> std::string {
    ::chmod(data.c_str(), 0555);
    const Batch_Run run = run_batch({"--data", data.string(), input, dir.file("out.xml")}, dir);
    ::chmod(data.c_str(), 0755);
    const std::vector<std::string> lines = own_lines(run.err);
    const std::string want =
        "vessaro-batch: Nie można utworzyć folderu " + (data / "img").string() + " (brak uprawnień)";
    if (run.exit_code != 2 || lines.size() != 1 || lines[0] != want) return run.err;
    return "";
  });
  EXPECT_EQ(said, "");
  EXPECT_FALSE(fs::exists(dir.file("out.xml")));
}

TEST(Vessaro_Batch, NothingRecognisedIsSaidAndEndsWithCodeThree) {
  struct Row { const char* name; fs::path pdf; std::vector<std::string> options; const char* says; };
  const Row rows[] = {
      {"pages past the end", e2e_fixture("flat-sample"), {"--template", "19", "--pages", "5-6"},
       "vessaro-batch: no table rows found (no pages in range)"},
      {"pictures only", pdf_fixture("image-only"), {}, "vessaro-batch: no table rows found (no text)"},
      {"text without a ruled table", pdf_fixture("words-polish"), {},
       "vessaro-batch: no table rows found (no ruled table)"},
      {"a scan, stopped at the rows", pdf_fixture("image-only"), {"--stop", "rows"},
       "vessaro-batch: no table rows found (no text)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    std::vector<std::string> args = r.options;
    for (const std::string& a : {std::string("--data"), dir.file("data"), r.pdf.string(), dir.file("out.xml")})
      args.push_back(a);
    const Batch_Run run = run_batch(args, dir);
    EXPECT_EQ(run.exit_code, 3);
    const std::vector<std::string> lines = own_lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0], r.says);
    EXPECT_FALSE(fs::exists(dir.file("out.xml")));
  }

  // The same printout with its pages converts, over a link to the file it replaces.
  Temp_Dir dir;
  test_support::write_file(dir.path() / "old.xml", "old");
  fs::create_symlink("old.xml", dir.path() / "out.xml");
  const Batch_Run run = run_batch(
      {"--data", dir.file("data"), "--template", "19", "--recognize-columns", e2e_fixture("flat-sample").string(),
       dir.file("out.xml")},
      dir);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "out.xml"));
  EXPECT_NE(read_file(dir.path() / "old.xml").find("<Kosztorys "), std::string::npos);
}

// A position whose calculation prints another quantity than the position: the file is
// written (with the result's quantity), and one line names the position to check. Equal
// repeated values say nothing.
TEST(Vessaro_Batch, DifferingQuantitiesOfAPositionAreNamedInOneLine) {
  struct Row {
    const char* name;
    const char* fixture;
    const char* template_id;
    const char* holds;  // in the written file
    std::vector<std::string> says;
  };
  const Row rows[] = {
      {"differing", "differing-quantities", "4", "Ilosc=\"15.000\"",
       {"vessaro-batch: uwaga: pozycja 1 \"Ławy fundamentowe\": różne wartości w jednej komórce (ilość: 14,688 "
        "15,000; j.m.: m3), sprawdź wiersz w kroku 2"}},
      {"equal", "comments-bill", "1", "Ilosc=\"120.500\"", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    const Batch_Run run = run_batch(
        {"--data", dir.file("data"), "--template", r.template_id, e2e_fixture(r.fixture).string(), dir.file("out.xml")},
        dir);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(own_lines(run.err), r.says);
    EXPECT_NE(read_file(dir.file("out.xml")).find(r.holds), std::string::npos);
  }
}

// A text-layout file (as --stop xml writes it and the program leaves it after a
// conversion) is read as it stands: the column lines a user placed in it shape the table.
// A printout ruled horizontally only, with a footer on every page, has no table without
// them; with lines at its column boundaries it gives the estimate of the same printout
// ruled in full, its footers and repeated headings outside the table.
TEST(Vessaro_Batch, ALayoutFileWithUserColumnLinesIsReadAsItStands) {
  Temp_Dir dir;
  const std::string layout = dir.file("layout.xml");
  Batch_Run run = run_batch({"--data", dir.file("data"), "--stop", "xml", e2e_fixture("footer-no-vertical-rules").string(),
                             layout}, dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  run = run_batch({"--data", dir.file("data"), "--template", "12", layout, dir.file("out.xml")}, dir);
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(own_lines(run.err), std::vector<std::string>{"vessaro-batch: no table rows found (no ruled table)"});

  // The user's column lines run the whole page height, on every page.
  std::string text = read_file(layout);
  int pages = 0;
  for (size_t at = text.find("<page "); at != std::string::npos; at = text.find("<page ", at + 1), ++pages) {
    at = text.find('>', at) + 1;
    for (const char* x : {"40.0000", "70.0000", "160.0000", "330.0000", "370.0000", "430.0000", "490.0000", "555.0000"})
      text.insert(at, std::string("<line x1=\"") + x + "\" y1=\"0.0000\" x2=\"" + x + "\" y2=\"842.0000\"></line>");
  }
  ASSERT_EQ(pages, 3);
  const std::string marked = dir.file("marked.xml");
  test_support::write_file(marked, text);
  run = run_batch({"--data", dir.file("data"), "--template", "12", "--reproducible", marked, dir.file("out.xml")}, dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(own_lines(run.err), std::vector<std::string>{});
  EXPECT_EQ(read_file(dir.file("out.xml")), read_file(source_dir() / "tests" / "e2e" / "golden" / "flat-sample.xml"));
  // The rows step 2 would show come from it as well.
  run = run_batch({"--data", dir.file("data"), "--template", "12", "--stop", "rows", marked, dir.file("rows.tsv")}, dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(read_file(dir.file("rows.tsv")).find("Zasypanie wykopów gruntem"), std::string::npos);
  EXPECT_EQ(read_file(dir.file("rows.tsv")).find("sporządzono"), std::string::npos) << "the footer stays outside";

  // What shapes or stops the reading of a PDF does not apply; a damaged layout is said once.
  struct Row { const char* name; std::vector<std::string> options; int exit_code; const char* says; };
  test_support::write_file(dir.path() / "damaged.xml", "<?xml version=\"1.0\"?><pdf2xml pages=\"1\"><page width=");
  const Row rows[] = {
      {"a page range", {"--pages", "1-2", marked}, 99, "usage"},
      {"stopped at the layout", {"--stop", "xml", marked}, 99, "usage"},
      {"damaged", {dir.file("damaged.xml")}, 4, "vessaro-batch: "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> args = {"--data", dir.file("data")};
    args.insert(args.end(), r.options.begin(), r.options.end());
    args.push_back(dir.file("refused.xml"));
    run = run_batch(args, dir);
    EXPECT_EQ(run.exit_code, r.exit_code);
    const std::vector<std::string> lines = own_lines(run.err);
    ASSERT_GE(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind(r.says, 0), 0u) << lines[0];
    if (r.exit_code == 4) {
      EXPECT_EQ(lines.size(), 1u) << run.err;
    }
    EXPECT_FALSE(fs::exists(dir.file("refused.xml")));
  }
}

// Hostile files end in one line of the program's own naming the real cause, on every
// road, and leave no output (nor a layout file the reader would refuse).
TEST(Vessaro_Batch, HostileFilesEndInOneLineNamingTheCause) {
  const std::string overfull = test_support::tiny_pdf({test_support::many_words(50001)});
  const std::string no_pages = test_support::tiny_pdf(
      {"BT /F1 12 Tf 72 800 Td (Jedna) Tj ET\n"}, "<< /Type /Pages /Kids [3 0 R] /Count 2147483647 >>");
  struct Row {
    const char* name;
    const std::string* pdf;
    std::vector<std::string> options;
    int exit_code;
    const char* says;  // after "vessaro-batch: "; the input's path follows a '"'
  };
  const char* too_many = "Strona 1 ma za dużo elementów tekstu (ponad 50000): tego pliku nie można odczytać.";
  const Row rows[] = {
      {"too many text elements", &overfull, {}, 4, too_many},
      {"too many text elements, stopped at the layout", &overfull, {"--stop", "xml"}, 4, too_many},
      {"too many text elements, stopped at the rows", &overfull, {"--stop", "rows"}, 4, too_many},
      {"a page count of 2147483647 over one page", &no_pages, {}, 1, "Plik \""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    test_support::write_file(dir.path() / "in.pdf", *r.pdf);
    std::vector<std::string> args = r.options;
    for (const std::string& a : {std::string("--data"), dir.file("data"), dir.file("in.pdf"), dir.file("out.xml")})
      args.push_back(a);
    const Batch_Run run = run_batch(args, dir);
    EXPECT_EQ(run.exit_code, r.exit_code);
    const std::vector<std::string> lines = own_lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind(std::string("vessaro-batch: ") + r.says, 0), 0u) << lines[0];
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "no other line: " << run.err;
    if (r.exit_code == 1) {
      EXPECT_NE(lines[0].find("nie ma stron, które można odczytać."), std::string::npos) << lines[0];
    }
    EXPECT_FALSE(fs::exists(dir.file("out.xml")));
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "Vessaro.xml"));
  }
}

// Files the loader once read wrongly or without a word: each ends in one line of the
// program's own (none from the libraries beside it) or a right layout file.
TEST(Vessaro_Batch, LoaderFaultsEndInOneLineOrARightFile) {
  struct Row {
    const char* name;
    const char* fixture;
    std::vector<std::string> options;
    int exit_code;
    std::vector<const char*> says;  // in the one line; none: no line at all
    const char* layout_holds;       // with --stop pdf2xml
  };
  const char* left_out = "Pominięto obrazki (1): dokument ma ich za dużo lub są za duże.";
  const Row rows[] = {
      {"an inline picture left out, then text", "hostile-inline-left-out-3500", {"--stop", "pdf2xml"}, 0,
       {left_out}, "str=\"Po obrazku\""},
      {"the picture warning, then nothing recognised", "hostile-inline-left-out-3500", {}, 3,
       {"vessaro-batch: no table rows found (", left_out}, nullptr},
      {"a page Poppler does not make, alone", "hostile-small-annotations-10001-first", {}, 1,
       {"vessaro-batch: Strony 1 nie można odczytać"}, nullptr},
      {"a page Poppler does not make, after one it makes", "hostile-small-annotations-10001",
       {"--stop", "pdf2xml"}, 0, {"vessaro-batch: Strony 2 nie można odczytać"}, "<pdf2xml pages=\"1\">"},
      {"a word 1e38 high", "hostile-text-size-1e38", {"--stop", "rows"}, 3,
       {"vessaro-batch: no table rows found (no ruled table)"}, nullptr},
      {"a page 40000 points wide", "hostile-page-40000-wide", {"--stop", "pdf2xml"}, 0, {},
       "<page width=\"32767\""},
      {"JPEG pictures whose data ends early", "hostile-jpeg-corrupt", {"--stop", "pdf2xml"}, 0, {},
       "str=\"Obrazki JPEG\""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    std::vector<std::string> args = r.options;
    for (const std::string& a : {std::string("--data"), dir.file("data"), pdf_fixture(r.fixture).string(),
                                 dir.file("out.xml")})
      args.push_back(a);
    const Batch_Run run = run_batch(args, dir);
    EXPECT_EQ(run.exit_code, r.exit_code) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), r.says.empty() ? 0 : 1) << run.err;
    for (const char* part : r.says) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
    if (r.layout_holds) {
      EXPECT_NE(read_file(dir.file("out.xml")).find(r.layout_holds), std::string::npos);
    }
    if (r.exit_code != 0) {
      EXPECT_FALSE(fs::exists(dir.file("out.xml")));
    }
  }
}

TEST(Vessaro_Batch, TheUsageTextNamesTheExitCodes) {
  Temp_Dir dir;
  const Batch_Run run = run_batch({"--no-such-option"}, dir);
  EXPECT_EQ(run.exit_code, 99);
  EXPECT_NE(run.err.find("3 no table rows found"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("2 the output cannot be written or is refused"), std::string::npos) << run.err;
}

}  // namespace
