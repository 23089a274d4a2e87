#pragma once
// The large printout the benchmarks share: generated once per run into a temporary
// folder by bench/make-bill.py (dense ruled pages of positions with resources, as heavy
// as a real large printout), and its text-layout XML written by our own loader. Nothing
// large is kept in the source tree.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

#include "kv/kvtxlib/kv_ui.h"
#include "pdf/pdf_to_xml.h"

namespace bench_support {

class Bench_Folder {
public:
  Bench_Folder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vessaro-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = pattern + "/";
  }
  ~Bench_Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  Bench_Folder(const Bench_Folder&) = delete;
  Bench_Folder& operator=(const Bench_Folder&) = delete;
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

inline const std::string& folder() {
  static const Bench_Folder f;
  return f.path();
}

inline void fail(const std::string& what) {
  std::fprintf(stderr, "benchmark set-up failed: %s\n", what.c_str());
  std::exit(1);
}

// Pages of the large printout; VESSARO_BENCH_PAGES overrides the generator's 199.
inline int requested_pages() {
  const char* v = std::getenv("VESSARO_BENCH_PAGES");
  return v && std::atoi(v) > 0 ? std::atoi(v) : 199;
}

// The template whose column map is the printout's layout (Norma, with resources), and
// one with another map for switching to.
constexpr int TEMPLATE_OF_THE_BILL = 9;
constexpr int TEMPLATE_OTHER = 19;
// The templates the road's figures are held on: a bill of quantities and a cost estimate.
constexpr int GOAL_TEMPLATES[] = {6, 9};

// The two bills the road's figures are held on: the bench bill, and a second producer's
// printout of the same layout, heavier in wrapped descriptions and resources (styles of
// bench/make-bill.py).
struct Bill_Style {
  const char* style;  // make-bill.py's
  const char* name;   // in the figures
};
constexpr Bill_Style BILL_STYLES[] = {{"dense", "bench bill"}, {"heavy", "heavy bill"}};

// A bill of the given pages and style written to out by bench/make-bill.py.
inline void make_bill(const std::string& out, int pages, const char* style = "dense") {
  const std::string command = "python3 '" VESSARO_SOURCE_DIR "/bench/make-bill.py' '" + out + "' " +
                              std::to_string(pages) + " " + style;
  if (std::system(command.c_str()) != 0) fail(command);
}

// The bill of a style at the requested pages, made at the first call.
inline const std::string& bill_pdf(const Bill_Style& bill) {
  static std::string paths[std::size(BILL_STYLES)];
  const size_t k = size_t(&bill - BILL_STYLES);
  if (paths[k].empty()) {
    const std::string out = folder() + "bill-" + bill.style + ".pdf";
    make_bill(out, requested_pages(), bill.style);
    paths[k] = out;
  }
  return paths[k];
}

// The PDF, made at the first call.
inline const std::string& large_pdf() {
  static const std::string path = [] {
    const std::string out = folder() + "large.pdf";
    make_bill(out, requested_pages());
    return out;
  }();
  return path;
}

// Loads path into loader quietly (scripted answers, pictures into the bench folder).
inline bool load_quietly(KV::PdfToXml& loader, const std::string& path) {
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  loader.picture_folder = folder();
  return loader.open(path);
}

// The text-layout XML of the large PDF, made at the first call.
inline const std::string& large_pdf2xml() {
  static const std::string path = [] {
    const std::string out = folder() + "large.xml";
    KV::PdfToXml loader;
    if (!load_quietly(loader, large_pdf())) fail("loading " + large_pdf());
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    if (!loader.save_xml(out).ok()) fail("writing " + out);
    return out;
  }();
  return path;
}

}  // namespace bench_support
