#pragma once
// The whole conversion of a PDF printout into a WTE exchange file, as the wizard runs it,
// with no window: load, text-layout XML, table, recognition, import, writer.
#include <cstdint>
#include <optional>
#include <string>

#include "estimate/wte_writer.h"

enum class Road_Failure {
  none,
  pdf_unreadable,   // the PDF cannot be opened or read
  output_unwritable,
  xml_unreadable,   // the text-layout XML cannot be read back or built into a table
  bad_template,
  no_table_rows,    // the PDF was read but nothing was recognised: nothing is written
};

struct Road_Options {
  int template_index = 0;       // index in the template list
  int first_page = -1;          // -1: every page
  int last_page = -1;
  std::string data_folder;      // where "Vessaro.xml" and the pictures go (UTF-8)
  bool keep_basis = false;      // keep catalogue bases as written
  // Fixed values for files that must compare byte for byte: node ids numbered from 1
  // in tree order, the given provenance mark, version and date ("yymmdd") of the
  // estimate and its chapters.
  bool sequential_ids = false;
  std::optional<std::uint64_t> provenance_mark;
  int version_major = -1;
  int version_minor = -1;
  std::optional<std::string> date;
};

struct Road_Result {
  Road_Failure failure = Road_Failure::none;
  std::string message;  // Windows-1250; for no_table_rows the reason when it is known
                        // ("no pages in range", "no text", "no ruled table"), else ""
  int page_count = 0;
  bool ok() const { return failure == Road_Failure::none; }
};

// input and output are UTF-8 paths. The output is replaced only when it was written whole.
Road_Result convert_pdf_to_wte(const std::string& input, const std::string& output, const Road_Options& options);
