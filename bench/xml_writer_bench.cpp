// The XML writer over a document shaped like an exchange file: one element per
// position with attributes, Polish text to convert and characters to escape, written
// whole through the temporary file; positions and bytes per second, per encoding.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "kv/kvtxlib/kv_numtext.h"
#include "kv/kvtxlib/xml_encoding.h"
#include "kv/kvtxlib/xml_writer.h"
#include "platform/win/codepage.h"

namespace {

// The values index names, so both lists must keep the same order: ID_Jm is 6 and names[6] is "Jm".
// ID_count stays last because it sizes the array.
enum Id { ID_Kosztorys, ID_Rozdzial, ID_Pozycja, ID_Nr, ID_Podstawa, ID_Opis, ID_Jm, ID_Ilosc, ID_Cena, ID_count };
const char* const names[ID_count] = {"Kosztorys", "Rozdzial", "Pozycja", "Nr",  "Podstawa",
                                     "Opis",      "Jm",       "Ilosc",   "Cena"};

constexpr int positions = 20000;
constexpr int per_chapter = 25;

// An unset or empty TMPDIR falls back to /tmp. The process id in the name keeps benchmark
// processes that run at the same time off each other's file.
std::string temp_path() {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/vessaro-xml-bench-" + std::to_string(getpid()) + ".xml";
}

bool write_document(const std::string& path) {
  if (!xml_open_file(std::string_view(path), names, ID_count)) return false;
  // "Roboty ziemne wykonywane ręcznie & <koparką>": letters to convert, characters to escape.
  static constexpr auto& opis = "Roboty ziemne wykonywane ręcznie & <koparką> \"±5 cm\""_cp;
  xml_open_tag_attrs(ID_Kosztorys, ID_Nr, "1", -1);
  for (int i = 1; i <= positions; ++i) {
    // With 25 positions to a chapter, i = 26 leaves remainder 1: the open chapter is closed and
    // the next gets number 26 / 25 + 1 = 2. At i = 1 there is none to close yet. per_chapter must
    // be above 1, or the remainder is never 1.
    if (i % per_chapter == 1) {
      if (i > 1) xml_close_tag(ID_Rozdzial);
      xml_open_tag_attrs(ID_Rozdzial, ID_Nr, fmt_int(i / per_chapter + 1), -1);
    }
    xml_open_tag_attrs(ID_Pozycja, ID_Nr, fmt_int(i), ID_Jm, "m3", -1);
    xml_text_element(ID_Podstawa, "KNR 2-01 0101-01");
    xml_text_element(ID_Opis, opis);
    xml_text_element(ID_Ilosc, fmt_g15(i * 1.25, false));
    xml_text_element(ID_Cena, fmt_g15(i * 0.37 + 10, false));
    xml_close_tag(ID_Pozycja);
  }
  // The loop closes a chapter only when the next one starts, so the last is still open here.
  xml_close_tag(ID_Rozdzial);
  xml_close_tag(ID_Kosztorys);
  return xml_close_output().ok();
}

void BM_XmlWriter(benchmark::State& state) {
  // The encoding setting outlives this call, so the former value is put back after the loop, even
  // when a write failed.
  const Xml_Encoding before = xml_encoding();
  xml_set_encoding(static_cast<Xml_Encoding>(state.range(0)));
  const std::string path = temp_path();
  for (auto _ : state) {
    if (!write_document(path)) {
      state.SkipWithError("write failed");
      break;
    }
  }
  xml_set_encoding(before);
  std::error_code ec;
  // Each iteration writes the same content to the same path, so the size of the last file holds
  // for every iteration.
  state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path, ec)) * state.iterations());
  std::filesystem::remove(path, ec);
  state.counters["positions/s"] = benchmark::Counter(positions, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_XmlWriter)
    ->ArgName("encoding")
    ->Arg(static_cast<int>(Xml_Encoding::none))
    ->Arg(static_cast<int>(Xml_Encoding::iso_8859_2))
    ->Arg(static_cast<int>(Xml_Encoding::utf_8))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
