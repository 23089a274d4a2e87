// Our extraction beside its floor: the same file loaded and displayed by Poppler alone,
// into a device that does nothing (pdf/null_output_dev.h), so that what our own device,
// page objects and layout write add to Poppler's parsing shows apart from the parsing.
//
// Files: the bench bill (bench/make-bill.py), a second bill of another layout
// (tools/make-printout.py large), and two files of three pages each holding a
// 1090 x 725 photograph, as JPEG and as JPEG 2000 (opj_compress, Debian's
// libopenjp2-tools; without it that file is left out). For the pictures the floor decodes
// every picture through, as a device that shows them must.
//
// Each side runs once per fresh process of its own, alternating, and times its own work
// (open to the layout written; open to the last page displayed); the figures are the
// medians of the pairs' ratios. The children are short (a tenth of a second or two), so
// that one slow start or a neighbour's burst moves a pair much: VESSARO_BENCH_RUNS sets
// the number of pairs (default 21). Before each child the disk is settled (sync), so that
// the writeback of earlier files does not fall on the next child's flush.
// For instruction counts, write the files (--files DIR/) and run a child under callgrind:
//   valgrind --tool=callgrind build/bench/extraction_floor_bench --ours FILE.pdf FOLDER/
//   valgrind --tool=callgrind build/bench/extraction_floor_bench --poppler FILE.pdf 0
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstdio>, whose types it takes

#include "bench_children.h"
#include "bench_printout.h"
#include "bench_targets.h"
#include "convert/conversion_road.h"
#include "pdf/null_output_dev.h"
#include "pdf/pdf_core.h"
#include "pdf/pdf_tree.h"

namespace {

using bench_support::median;
using bench_support::run_child;
using Clock = std::chrono::steady_clock;

// Our extraction over Poppler's alone, at most.
constexpr double EXTRACTION_TO_POPPLER = 1.2;
// The same with large pictures, decoded by both and written as files by ours.
constexpr double PICTURES_TO_POPPLER = 1.3;

double cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// --- The two children ---------------------------------------------------------------------

// What `vessaro-batch --stop pdf2xml` does: the load into page objects and the layout
// XML written (each page let go once written), the pictures into folder's img/.
int run_ours(const char* pdf, const std::string& folder) {
  prepare_heap_for_road();
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  const double cpu = cpu_seconds();
  const auto started = Clock::now();
  {
    Road_Options options;
    options.end = Road_End::layout;
    options.data_folder = folder;
    if (!convert_pdf_to_wte(pdf, folder + "layout.xml", options).ok()) return 1;
  }
  std::printf("%.6f %.6f\n", std::chrono::duration<double>(Clock::now() - started).count(), cpu_seconds() - cpu);
  return 0;
}

// Poppler alone: the file opened through the loader's own stream, every page displayed
// as our load displays it, into the device that does nothing.
int run_poppler(const char* pdf, bool decode_pictures) {
  prepare_heap_for_road();
  const double cpu = cpu_seconds();
  const auto started = Clock::now();
  {
    const Pdf_Core_Error_Log quiet;
    const Pdf_Core_Params params;
    Null_Output_Dev device(decode_pictures);
    if (!display_into(device, pdf, INT_MAX)) return 1;
    if (decode_pictures && device.decoded_bytes() == 0) return 1;  // no picture was decoded: a broken file
  }
  std::printf("%.6f %.6f\n", std::chrono::duration<double>(Clock::now() - started).count(), cpu_seconds() - cpu);
  return 0;
}

// --- The files ------------------------------------------------------------------------------

// A photograph's look: smooth light, edges and grain, so that neither JPEG nor PNG
// finds it easy.
std::vector<std::uint8_t> photograph(int width, int height, unsigned seed) {
  std::vector<std::uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  std::uint32_t noise = seed * 2654435761u + 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const double u = double(x) / width, v = double(y) / height;
      const double sky = 0.5 + 0.5 * std::sin(3.1 * u + seed) * std::cos(2.3 * v);
      const double hills = v > 0.55 + 0.1 * std::sin(9 * u + seed) ? 0.35 : 1.0;
      const double grain = double(noise >> 24) / 255.0 - 0.5;
      const double c[3] = {sky * hills * 220 + 30 * grain, (0.3 + 0.6 * v) * hills * 200 + 30 * grain,
                           (1 - v) * 230 * (hills < 1 ? 0.5 : 1) + 30 * grain};
      for (int k = 0; k < 3; ++k)
        rgb[(static_cast<size_t>(y) * width + x) * 3 + k] = static_cast<std::uint8_t>(std::clamp(c[k], 0.0, 255.0));
    }
  }
  return rgb;
}

std::string jpeg_of(const std::vector<std::uint8_t>& rgb, int width, int height) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(cinfo.next_scanline) * width * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return bytes;
}

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// JPEG 2000 through opj_compress (a compression ratio of 20, as a camera's file); empty
// when the tool is missing or fails.
std::string jpx_of(const std::vector<std::uint8_t>& rgb, int width, int height, const std::string& stem) {
  const std::string ppm = stem + ".ppm", jp2 = stem + ".jp2";
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  }
  const std::string command = "opj_compress -i '" + ppm + "' -o '" + jp2 + "' -r 20 >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  return read_whole(jp2);
}

// A PDF of one page per picture, each drawn over most of an A4 page under a caption.
void write_picture_pdf(const std::string& path, const std::vector<std::string>& pictures, const char* filter, int width,
                       int height) {
  std::string pdf = "%PDF-1.5\n";
  std::vector<size_t> offsets;
  auto object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  const int n = static_cast<int>(pictures.size());
  // 1 catalog, 2 pages, 3 font, then per page: page, content, picture.
  object("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < n; ++i) kids += std::to_string(4 + 3 * i) + " 0 R ";
  object("<< /Type /Pages /Count " + std::to_string(n) + " /Kids [" + kids + "] >>");
  object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (int i = 0; i < n; ++i) {
    const int page = 4 + 3 * i;
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(page + 1) +
           " 0 R /Resources << /Font << /F1 3 0 R >> /XObject << /Im0 " + std::to_string(page + 2) + " 0 R >> >> >>");
    const std::string content = "BT /F1 12 Tf 40 800 Td (Fotografia " + std::to_string(i + 1) +
                                " - widok terenu) Tj ET\nq 515 0 0 342.5 40 420 cm /Im0 Do Q\n";
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    object("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /" + filter + " /Length " +
           std::to_string(pictures[size_t(i)].size()) + " >>\nstream\n" + pictures[size_t(i)] + "\nendstream");
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t at : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary).write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
}

struct Bench_File {
  std::string name;
  std::string pdf;
  bool pictures;
};

// The files into folder (ending with a separator).
std::vector<Bench_File> make_files(const std::string& folder) {
  std::vector<Bench_File> files;
  files.push_back({"bench bill", folder + "bench-bill.pdf", false});
  bench_support::make_bill(files.back().pdf, bench_support::requested_pages());
  const std::string second = folder + "second-bill.pdf";
  // The generator draws about 25 pages for every 26 asked: 207 give 199 pages.
  const std::string command = "python3 '" VESSARO_SOURCE_DIR "/tools/make-printout.py' large '" + second + "' " +
                              std::to_string((bench_support::requested_pages() * 26 + 24) / 25);
  if (std::system(command.c_str()) != 0) bench_support::fail(command);
  files.push_back({"second bill", second, false});

  constexpr int width = 1090, height = 725;
  std::vector<std::string> jpegs, jpxs;
  for (unsigned i = 0; i < 3; ++i) {
    const std::vector<std::uint8_t> rgb = photograph(width, height, i + 1);
    jpegs.push_back(jpeg_of(rgb, width, height));
    std::string jpx = jpx_of(rgb, width, height, folder + "photo" + std::to_string(i));
    if (!jpx.empty()) jpxs.push_back(std::move(jpx));
  }
  write_picture_pdf(folder + "photos-jpeg.pdf", jpegs, "DCTDecode", width, height);
  files.push_back({"pictures, JPEG", folder + "photos-jpeg.pdf", true});
  if (jpxs.size() == 3) {
    write_picture_pdf(folder + "photos-jpx.pdf", jpxs, "JPXDecode", width, height);
    files.push_back({"pictures, JPEG 2000", folder + "photos-jpx.pdf", true});
  } else {
    std::printf("JPEG 2000 pictures left out: opj_compress (libopenjp2-tools) is not installed\n");
  }
  return files;
}

// --- Paired runs ----------------------------------------------------------------------------

// The child's "<seconds> <processor seconds>", or false.
bool parse(const bench_support::Child_Run& run, double& seconds, double& cpu) {
  return run.ok && std::sscanf(run.output.c_str(), "%lf %lf", &seconds, &cpu) == 2 && seconds > 0;
}

void paired_runs(const Bench_File& file, int runs) {
  const std::string self = "/proc/self/exe";
  const std::string pictures = bench_support::folder() + "pictures/";
  const std::vector<std::string> ours = {self, "--ours", file.pdf, pictures};
  const std::vector<std::string> theirs = {self, "--poppler", file.pdf, file.pictures ? "1" : "0"};
  std::vector<double> our_s, their_s, ratio, cpu_ratio;
  const double load_before = bench_support::load_average();
  for (int i = 0; i < runs; ++i) {
    std::error_code ec;
    std::filesystem::remove_all(pictures, ec);
    std::filesystem::create_directories(pictures, ec);
    double a = 0, a_cpu = 0, b = 0, b_cpu = 0;
    // Which side goes first alternates, so that neither always finds the caches warm.
    const bool ours_first = i % 2 == 0;
    bench_support::settle_disk();
    const auto first = run_child(ours_first ? ours : theirs);
    bench_support::settle_disk();
    const auto second = run_child(ours_first ? theirs : ours);
    const bool ok = ours_first ? parse(first, a, a_cpu) && parse(second, b, b_cpu)
                               : parse(second, a, a_cpu) && parse(first, b, b_cpu);
    if (!ok) {
      std::printf("%s: paired run %d failed\n", file.name.c_str(), i + 1);
      return;
    }
    our_s.push_back(a);
    their_s.push_back(b);
    ratio.push_back(a / b);
    cpu_ratio.push_back(a_cpu / b_cpu);
  }
  std::printf(
      "%s: ours %.1f ms, Poppler alone %.1f ms, %d pairs (medians; load average %.1f before, %.1f after); "
      "processor time %.2fx\n",
      file.name.c_str(), median(our_s) * 1000, median(their_s) * 1000, runs, load_before, bench_support::load_average(),
      median(cpu_ratio));
  const std::string figure = "our extraction / Poppler with a device that does nothing" +
                             std::string(file.pictures ? " but decode the pictures" : "") + ", " + file.name;
  bench_support::print_target(figure.c_str(), median(ratio),
                              file.pictures ? PICTURES_TO_POPPLER : EXTRACTION_TO_POPPLER, "x");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--ours") == 0) return run_ours(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--poppler") == 0) return run_poppler(argv[2], std::strcmp(argv[3], "1") == 0);
  const char* runs_text = std::getenv("VESSARO_BENCH_RUNS");
  const int runs = runs_text && std::atoi(runs_text) > 0 ? std::atoi(runs_text) : 21;
  // --files DIR/: only the files, to be measured by hand.
  if (argc == 3 && std::strcmp(argv[1], "--files") == 0) return make_files(argv[2]).empty();
  for (const Bench_File& file : make_files(bench_support::folder())) paired_runs(file, runs);
  return 0;
}
