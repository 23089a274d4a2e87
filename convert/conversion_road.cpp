#include "convert/conversion_road.h"

#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "convert/conversion_stages.h"
#include "estimate/estimate_nodes.h"
#include "estimate/import_table.h"
#include "kv/kvtxlib/node_pool.h"
#include "pdf/pdf_nodes.h"
#include "pdf/pdf_to_xml.h"
#include "pdf/pdf_tree.h"
#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"
#include "platform/win/file_system.h"
#include "platform/win/path.h"
#include "recognition/pdf_table.h"
#include "recognition/pdf_xml_tree.h"
#include "recognition/recognize_context.h"
#include "recognition/recognize_tsv.h"

namespace {

Road_Result failed(Road_Failure f, std::string message) {
  Road_Result r;
  r.failure = f;
  r.message = std::move(message);
  return r;
}

// Where a stage has let go of most of what it built: the pool's empty regions go back to
// the system, so that what the next stage takes is not counted on top of them (the heap
// and the pool do not share free memory). The heap keeps its free pages: the next stages
// take them again, and handing them back only to touch them afresh costs a page fault
// for each, with no lower peak.
void hand_back_free_memory() { Node_Pool::shared().release_spares(); }

// A layout that could not be written: the writer's message, or the one of a page the
// layout file may not hold (the layout is unreadable, nothing was written).
Road_Result layout_write_failed(const Kv_Status& st, const std::string& xml) {
  if (st.kind() == Kv_Status_Kind::format_error) return failed(Road_Failure::xml_unreadable, st.message());
  return failed(Road_Failure::output_unwritable, write_failure_text(st, xml));
}

}  // namespace

std::string why_no_table_rows_text(const Pdf_Xml_Tree& tree) { return why_no_table_rows_text(why_no_table_rows(tree)); }

std::string why_no_table_rows_text(No_Rows_Reason why) {
  switch (why) {
    case No_Rows_Reason::no_pages: return "no pages in range";
    case No_Rows_Reason::no_text: return "no text";
    case No_Rows_Reason::no_ruled_table: return "no ruled table";
    case No_Rows_Reason::unknown: break;
  }
  return "";
}

namespace {

// Tells the options' observer where the road stands.
class Stage_Marks {
public:
  explicit Stage_Marks(const Road_Options& options) : observer_(options.on_stage) {}
  void begin(Road_Stage s) {
    if (observer_) observer_(s, true);
  }
  void end(Road_Stage s) {
    if (observer_) observer_(s, false);
  }

private:
  const std::function<void(Road_Stage, bool)>& observer_;
};

// A folder of this run's own under the temporary folder (mkdtemp: nobody else can plant
// files or links in it), removed with what the run left there.
class Throwaway_Folder {
public:
  Throwaway_Folder() {
    if (auto made = win::create_temp_folder(win::temp_folder(), "vessaro-road-")) path_ = *made;
  }
  ~Throwaway_Folder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  Throwaway_Folder(const Throwaway_Folder&) = delete;
  Throwaway_Folder& operator=(const Throwaway_Folder&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;  // empty when it could not be made
};

// What the layout is read into: the tree, and the table built from each of its pages as
// the page is read (table_built: whole, the tree's pages gone, no_rows telling what they
// held; else the table is to be built from the tree).
struct Layout_Target {
  Pdf_Xml_Tree* tree = nullptr;
  Data_Table* table = nullptr;
  bool table_built = false;
  No_Rows_Reason no_rows = No_Rows_Reason::unknown;
};

// The end of the extraction: the layout's statuses (read: the tree's, when one was read)
// told as the road's result, with the file's page count.
Road_Result layout_read(const Layout_Statuses& st, const std::string& xml, Stage_Marks& stages,
                        std::unique_ptr<KV::PdfToXml> loader, Layout_Target* target) {
  if (!st.written.ok()) return layout_write_failed(st.written, xml);
  stages.end(Road_Stage::extraction);
  Road_Result r;
  r.page_count = loader->page_count();
  if (!target) return r;
  loader.reset();
  hand_back_free_memory();
  // The tree was read while the layout was written; the stage stays for whoever times
  // the stages, empty.
  stages.begin(Road_Stage::xml_read);
  if (!st.read.ok()) return failed(Road_Failure::xml_unreadable, st.read.message());
  stages.end(Road_Stage::xml_read);
  target->table_built = st.table_built;
  target->no_rows = st.no_rows;
  return r;
}

// The PDF read and its text-layout XML written at xml (UTF-8), then, when a target is
// given, read back into it; the result's page count is the PDF's. links: follow for a
// layout the user named, refuse for the program's own Vessaro.xml. With a target the
// file is started in layout_commit, for the caller to commit by waiting for it.
Road_Result read_pdf_layout(const std::string& input, const std::filesystem::path& data, const std::string& xml,
                            const Road_Options& options, Stage_Marks& stages, Layout_Target* target,
                            win::Link_Policy links, win::Deferred_Commit* layout_commit = nullptr) {
  stages.begin(Road_Stage::extraction);
  const auto new_loader = [&data] {
    auto made = std::make_unique<KV::PdfToXml>();
    made->picture_folder = (data / "img").string() + "/";
    return made;
  };
  auto loader = new_loader();
  Layout_Page_Listener release;
  release.release_pages = true;

  // The file is written for whoever looks at it later; the road builds its tree from
  // each page as it is written, and lets the page go then: the pages of the PDF and the
  // tree are never all in memory together. With no marker lines to place between, it is
  // written while the pages are read, beside the reading; what that cannot write (a
  // picture met once a page has been taken, a load cancelled) has the file read again
  // and the layout saved after; a picture before any page is taken only has the layout
  // saved after the load.
  bool loaded = false;
  if (options.column_markers.empty()) {
    std::optional<Layout_Reading> reading;
    if (target) reading.emplace(*target->tree, win::utf8_to_cp1250(xml), true, layout_commit, target->table);
    if (options.first_page != -1) loader->set_page_range(options.first_page, options.last_page);
    loader->write_layout_while_loading(xml, links, reading ? &reading->listener() : &release);
    if (!loader->open(input)) return failed(Road_Failure::pdf_unreadable, loader->open_status().message());
    if (loader->layout_written_while_loading()) {
      Kv_Status written = loader->finish_layout_written_while_loading();
      const Layout_Statuses st = reading ? reading->finish(std::move(written), loader->page_count())
                                         : Layout_Statuses{std::move(written), Kv_Status::success()};
      return layout_read(st, xml, stages, std::move(loader), target);
    }
    loaded = !loader->layout_given_up();
    if (!loaded) {
      loader = new_loader();
      // The rows the given-up reading built go before the file is read again (its tree
      // kept no page).
      if (target) target->table->start_build();
    }
  }
  if (!loaded && !loader->open(input)) return failed(Road_Failure::pdf_unreadable, loader->open_status().message());
  place_column_markers(*loader, options.column_markers);
  if (!target) {
    const Kv_Status written =
        write_layout(*loader, options.first_page, options.last_page, xml, nullptr, links, &release);
    return layout_read({written, Kv_Status::success()}, xml, stages, std::move(loader), nullptr);
  }
  const Layout_Statuses st =
      write_and_read_layout(*loader, options.first_page, options.last_page, xml, win::utf8_to_cp1250(xml),
                            *target->tree, links, true, layout_commit, target->table);
  return layout_read(st, xml, stages, std::move(loader), target);
}

// The recognised rows as the step-2 table shows them, written at output; nothing is
// written when no row was recognised.
Road_Result write_rows(const View_Table& view, const std::string& output, const std::string& why_no_rows) {
  const std::string tsv = win::cp1250_to_utf8(view_table_tsv(view));
  const size_t heading_end = tsv.find('\n');
  if (heading_end == std::string::npos || heading_end + 1 >= tsv.size())
    return failed(Road_Failure::no_table_rows, why_no_rows);
  if (auto st = win::write_file_atomically_posix(output, tsv); !st.ok())
    return failed(Road_Failure::output_unwritable, write_failure_text(st, output));
  return {};
}

}  // namespace

void prepare_heap_for_road() {
  constexpr int trim_threshold = 128 << 20;  // above any one road's heap: nothing is trimmed
  constexpr int top_pad = 16 << 20;          // grow the heap 16 MiB at a time
  mallopt(M_TRIM_THRESHOLD, trim_threshold);
  mallopt(M_TOP_PAD, top_pad);
}

Estimate_Settings_Scope::Estimate_Settings_Scope() {
  if (cfg_ogolne != nullptr) return;
  made_ = std::make_unique<Cfg_Ogolne>();  // no file name: the defaults stay, nothing is written
  cfg_ogolne = made_.get();
}

Estimate_Settings_Scope::~Estimate_Settings_Scope() {
  if (made_ && cfg_ogolne == made_.get()) cfg_ogolne = nullptr;
}

Windowless_Step2::Windowless_Step2(const std::string& data_folder) : settings(win::utf8_to_utf16(data_folder)) {
  make_builtin_templates(templates);
}

bool Windowless_Step2::fill(Data_Table& table, int template_index, bool recognize_columns) {
  if (templates.at(template_index) == nullptr) return false;
  // The conversion applies the current template before it reads the pages.
  settings.apply_template(template_index, nullptr, templates, roles);
  recognize_rows(columns, view, table, &settings, templates, roles, true);
  if (recognize_columns) columns.recognize_columns(settings.recognition_context(templates, roles));
  return true;
}

std::vector<std::string> row_warnings(View_Table& view) {
  std::vector<std::string> out;
  auto shown = [](std::string s) {
    std::replace(s.begin(), s.end(), '\xA0', ' ');
    return s;
  };
  for (View_Row* r = view.first_root(); r; r = r->next_row()) {
    if (!r->flags.rozne_wartosci) continue;
    Role_Cells rc(*r, view);
    out.push_back("pozycja " + shown(rc.text(ROLE_NR)) + " \"" + shown(rc.text(ROLE_OPIS)) +
                  "\": różne wartości w jednej komórce (ilość: "_cp + shown(rc.text(ROLE_ILOSC)) +
                  "; j.m.: " + shown(rc.text(ROLE_JM)) + "), sprawdź wiersz w kroku 2"_cp);
  }
  return out;
}

Road_Result convert_pdf_to_wte(const std::string& input, const std::string& output, const Road_Options& options) {
  std::optional<Throwaway_Folder> throwaway;
  if (options.data_folder.empty()) {
    throwaway.emplace();
    if (throwaway->path().empty())
      return failed(Road_Failure::output_unwritable, "Nie można utworzyć folderu roboczego w "_cp +
                                                         win::product_path(win::temp_folder()));
  }
  const std::filesystem::path data = throwaway ? throwaway->path() : std::filesystem::path(options.data_folder);
  // The program makes its estimate settings at start-up; the road is a whole run.
  Estimate_Settings_Scope estimate_settings;
  if (options.layout_input && options.end == Road_End::layout)
    return failed(Road_Failure::bad_options, "a layout input has no layout to extract");
  std::error_code ec;
  std::filesystem::create_directories(data / "img", ec);
  if (ec)
    return failed(Road_Failure::output_unwritable,
                  "Nie można utworzyć folderu "_cp + win::product_path((data / "img").string()) + " (" +
                      win::system_error_text(ec.value()) + ")");

  Stage_Marks stages(options);
  // The layout the user named may be a link he made on purpose; Vessaro.xml is ours.
  if (options.end == Road_End::layout)
    return read_pdf_layout(input, data, output, options, stages, nullptr, win::Link_Policy::follow);
  auto tree = std::make_unique<Pdf_Xml_Tree>();
  // Built from the tree's pages as they are read, beside the reading where the pages are
  // written while loading.
  auto table = std::make_unique<Data_Table>();
  Layout_Target target{tree.get(), table.get()};
  int page_count = 0;
  // Vessaro.xml goes out to disk while the later stages work, and is committed (put in
  // place) before the road writes a file of its own: its failure still comes before
  // theirs. It is scratch, whole or absent but not flushed: every conversion writes it
  // anew and none reads it back, so a crash of the machine loses nothing the program
  // needs, while a flush of it and of its folder would cost the road two waits for the
  // disk's journal.
  const std::string layout_xml = (data / "Vessaro.xml").string();
  win::Deferred_Commit layout_commit(win::Durability::scratch);
  const auto after_layout = [&](Road_Result r) {
    if (const Kv_Status st = layout_commit.wait(); !st.ok()) return layout_write_failed(st, layout_xml);
    return r;
  };
  if (options.layout_input) {
    // A layout written by an earlier conversion, the user's marker lines and all.
    stages.begin(Road_Stage::xml_read);
    if (auto st = tree->load(win::utf8_to_cp1250(input)); !st.ok())
      return failed(Road_Failure::xml_unreadable, st.message());
    page_count = tree->page_count();
    stages.end(Road_Stage::xml_read);
  } else {
    const Road_Result read =
        read_pdf_layout(input, data, layout_xml, options, stages, &target, win::Link_Policy::refuse, &layout_commit);
    if (!read.ok()) return after_layout(read);
    page_count = read.page_count;
  }
  stages.begin(Road_Stage::table_build);
  // The tree goes after the build: its runs' texts move into the table.
  if (!target.table_built)
    if (auto st = table->build_taking_texts(*tree); !st.ok())
      return after_layout(failed(Road_Failure::xml_unreadable, st.message()));
  stages.end(Road_Stage::table_build);
  // Taken now, as the tree goes before the recognition; read only when nothing is recognised.
  const std::string why_no_rows =
      target.table_built ? why_no_table_rows_text(target.no_rows) : why_no_table_rows_text(*tree);
  tree.reset();
  hand_back_free_memory();

  stages.begin(Road_Stage::recognition);
  auto step2 = std::make_unique<Windowless_Step2>(data.string());
  if (!step2->fill(*table, options.template_index, options.recognize_columns))
    return after_layout(failed(Road_Failure::bad_template, "no template " + std::to_string(options.template_index)));
  stages.end(Road_Stage::recognition);
  if (options.end == Road_End::rows) {
    Road_Result r = after_layout({});
    if (r.ok()) r = write_rows(step2->view, output, why_no_rows);
    r.page_count = page_count;
    return r;
  }

  stages.begin(Road_Stage::import);
  // Read before the import lets go of the rows.
  std::vector<std::string> warnings = row_warnings(step2->view);
  Mor_Tree8 estimate_tree;
  Koszt_Node* root = estimate_tree.add(std::make_unique<Koszt_Node>(&estimate_tree));
  const Step2_Rows rows{&step2->view, step2->columns.type_positions(), options.keep_basis};
  // The estimate holds all the writer reads: each row of the view and its table goes as
  // soon as it is imported, and what is left of them before the file is written.
  build_step2_estimate_releasing(step2->view, rows, root, true);
  step2.reset();
  table.reset();
  // An empty estimate would only hide that nothing was recognised.
  if (estimate_is_empty(root)) {
    std::string why = why_no_rows;
    if (why.empty() && no_printout_column_typed(Import_Choices{rows.positions, rows.keep_basis}))
      why = "no column typed by the template";
    return after_layout(failed(Road_Failure::no_table_rows, why));
  }
  stages.end(Road_Stage::import);

  stages.begin(Road_Stage::write);
  if (Road_Result r = after_layout({}); !r.ok()) return r;
  if (auto st = write_wte(root, output, options.file_values); !st.ok())
    return failed(Road_Failure::output_unwritable, write_failure_text(st, output));
  stages.end(Road_Stage::write);

  Road_Result r;
  r.page_count = page_count;
  r.warnings = std::move(warnings);
  return r;
}
