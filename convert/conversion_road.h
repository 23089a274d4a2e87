#pragma once
// The whole conversion of a PDF printout into a WTE exchange file, as the wizard runs it,
// with no window: load, text-layout XML, table, recognition, import, writer; or the same
// road stopped after the text-layout XML or the recognition (vessaro-batch --stop).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/conversion_stages.h"
#include "estimate/estimate_settings.h"
#include "recognition/pdf_config.h"
#include "recognition/step2_columns.h"
#include "recognition/templates.h"
#include "recognition/view_table.h"

enum class Road_Failure {
  none,
  pdf_unreadable,   // the PDF cannot be opened or read
  output_unwritable,
  xml_unreadable,   // the text-layout XML cannot be read back or built into a table
  bad_template,
  no_table_rows,    // the PDF was read but nothing was recognised: nothing is written
  bad_options,      // options that do not go together: a layout input stopped at its layout
};

// Where the road stops, and so what its output receives.
enum class Road_End {
  wte,     // the whole road: the WTE exchange XML of the estimate
  layout,  // after the extraction: the text-layout XML of the page range (from a PDF only)
  rows,    // after the recognition: the recognised table as tab-separated UTF-8 text, the
           // row kind code and then the shown cells of each row, below a heading line
};

// The road's stages in their order, for whoever times them.
enum class Road_Stage {
  extraction,   // the PDF read and its text-layout XML written
  xml_read,     // the text-layout XML read back into its tree
  table_build,  // the tree built into the data table
  recognition,  // the template applied, the rows recognised, the grid filled
  import,       // the recognised rows made into the estimate
  write,        // the estimate written as WTE XML
};
inline constexpr int ROAD_STAGE_COUNT = 6;

struct Road_Options {
  int template_index = 0;       // index in the template list
  int first_page = -1;          // -1: every page
  int last_page = -1;
  std::string data_folder;      // where "Vessaro.xml" and the pictures go (UTF-8); empty: a
                                // private throwaway folder (mkdtemp), removed after the run
  bool keep_basis = false;      // keep catalogue bases as written
  bool recognize_columns = false;  // press "Rozpoznaj typ kolumny" after the first fill
  // Column markers placed in step 1 on every page (x in page units), with the printout's
  // own vertical rules left out ("Ustaw kolumny" with the rules hidden).
  std::vector<double> column_markers;
  // The input is a text-layout XML as a conversion writes it ("Vessaro.xml" of the data
  // folder, the user's marker lines included), read as it stands: no PDF is read, and the
  // page range and column markers, which shape the extraction, do not apply.
  bool layout_input = false;
  Road_End end = Road_End::wte;
  // The values the exchange file is written with (fixed for files that must compare
  // byte for byte: Wte_File_Values::reproducible()).
  Wte_File_Values file_values;
  // Called as each stage begins (true) and ends (false); a failing stage does not end.
  std::function<void(Road_Stage, bool begins)> on_stage;
};

struct Road_Result {
  Road_Failure failure = Road_Failure::none;
  std::string message;  // Windows-1250; for no_table_rows the reason when it is known
                        // ("no pages in range", "no text", "no ruled table"), else ""
  int page_count = 0;
  // One line per recognised row whose values the user should check (Windows-1250).
  std::vector<std::string> warnings;
  bool ok() const { return failure == Road_Failure::none; }
};

// The warnings of a recognised view: a row whose quantity or unit cell holds differing
// values, named by its number and description (Windows-1250).
std::vector<std::string> row_warnings(View_Table& view);

// The global estimate settings as the program's start-up makes them (defaults, no file),
// for the life of the scope; a scope that finds them made leaves them alone.
class Estimate_Settings_Scope {
public:
  Estimate_Settings_Scope();
  ~Estimate_Settings_Scope();
  Estimate_Settings_Scope(const Estimate_Settings_Scope&) = delete;
  Estimate_Settings_Scope& operator=(const Estimate_Settings_Scope&) = delete;

private:
  std::unique_ptr<Cfg_Ogolne> made_;  // owned; installed while the scope lasts
};

// Step 2 of a conversion without its grid, as a user who presses nothing leaves it: the
// template list of the program, the settings that apply a template, the page's column
// rules with their role table, and the recognised view.
struct Windowless_Step2 {
  explicit Windowless_Step2(const std::string& data_folder);  // UTF-8

  Template_List templates;
  PdfConfig settings;  // defaults; never loaded or saved
  Col_Roles roles{};
  Step2_Columns columns{roles};
  View_Table view;

  // The conversion's steps: template index applied, the table recognised and the grid
  // filled in full; with recognize_columns, "Rozpoznaj typ kolumny" pressed once. False
  // (nothing done) when there is no such template. table must outlive the view.
  bool fill(Data_Table& table, int template_index, bool recognize_columns);
};

// For a process that runs one road and exits: the heap keeps what the road frees and
// grows in larger steps, instead of handing pages back to the system and faulting them in
// again (the road gives back only the node pool's empty regions, where a stage ends
// having let go of most of its memory). Call once, before the road.
void prepare_heap_for_road();

class Pdf_Xml_Tree;
// Why a read PDF gave no rows, as far as its layout tells ("no text", "no ruled table",
// "no pages in range"); "" when it does not.
std::string why_no_table_rows_text(const Pdf_Xml_Tree& tree);
std::string why_no_table_rows_text(No_Rows_Reason why);

// The stages in their order, up to the options' end: input (a PDF, or a text-layout XML
// with layout_input) and output are UTF-8 paths. The output is replaced only when it was
// written whole; the stages up to the recognition are the same for every end.
Road_Result convert_pdf_to_wte(const std::string& input, const std::string& output, const Road_Options& options);
