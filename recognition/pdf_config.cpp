#include "recognition/pdf_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "kv/kvtxlib/kv_files.h"
#include "kv/kvtxlib/kv_log.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"
#include "platform/win/file_system.h"
#include "platform/win/path.h"
#include "platform/win/registry.h"
#include "recognition/recognize.h"

namespace {

PdfConfig* the_config = nullptr;  // owned through make_pdf_config / delete_pdf_config

std::u16string with_separator(std::u16string folder) {
  if (!folder.empty() && !win::is_path_separator(folder.back())) folder += u'/';
  return folder;
}

void error_box(const std::string& cp1250_text) {
  Kv_Message_Request request;
  request.text = cp1250_text;
  request.title = PROGRAM_NAME;
  request.flags = kv_mb_ok | kv_mb_icon_error;
  kv_ui().show_message_dialog(request, nullptr);
}

bool folder_exists(const std::u16string& folder) {
  return !folder.empty() && file_exists(folder, win::file_attribute_directory);
}

}  // namespace

std::u16string program_data_folder(bool* registry_denied) {
  win::Registry_Key key;
  std::u16string folder;
  const bool readable =
      key.open(win::Registry_Root::local_machine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
               win::Registry_Access::read);
  if (registry_denied) *registry_denied = !readable;
  if (readable) {
    const std::u16string documents = get_common_documents_folder();
    if (!documents.empty()) folder = with_separator(documents) + u"Tarkvel/Vessaro/";
  }
  // The program's own folder when the registry or the shared documents cannot be used.
  if (folder.empty()) folder = with_separator(win::wide_path(win::folder_of(win::module_path())));
  return folder;
}

namespace {

// Why folder (POSIX, with a trailing '/') cannot keep the program's files; "" when it can.
std::string folder_problem(const std::string& folder) {
  struct stat st {};
  const std::string bare = folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
  if (::stat(bare.c_str(), &st) != 0) {
    const int error_number = errno;
    // A file where a folder of the path should be: name it.
    for (std::string part = bare; error_number == ENOTDIR && part.size() > 1;) {
      part = win::folder_of(part);
      if (part.size() > 1) part.pop_back();
      if (::stat(part.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        return win::product_path(part) + win::utf8_to_cp1250(" to plik, nie folder");
    }
    return win::system_error_text(error_number);
  }
  if (!S_ISDIR(st.st_mode)) return win::utf8_to_cp1250("to plik, nie folder");
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return win::system_error_text(errno);
  return "";
}

}  // namespace

PdfConfig::PdfConfig() {
  bool registry_denied = false;
  std::u16string folder = with_separator(program_data_folder(&registry_denied));
  if (registry_denied) error_box(win::utf8_to_cp1250("Brak dostępu do rejestru"));
  // Checked once, before anything is kept there: otherwise every conversion would fail
  // on it and only the quit would tell.
  create_folder_path(folder);
  const std::string wanted = win::posix_path(folder);
  if (const std::string problem = folder_problem(wanted); !problem.empty()) {
    std::string text = win::utf8_to_cp1250("Folder danych programu \"") + win::product_path(wanted) +
                       win::utf8_to_cp1250("\" nie może być użyty: ") + problem + ".\n";
    std::string instead;
    const char* home = std::getenv("HOME");
    const char* data_home = std::getenv("XDG_DATA_HOME");
    std::vector<std::string> candidates;
    if (data_home && *data_home == '/') candidates.push_back(std::string(data_home) + "/Tarkvel/Vessaro/");
    if (home && *home == '/') candidates.push_back(std::string(home) + "/.local/share/Tarkvel/Vessaro/");
    for (const std::string& c : candidates) {
      win::create_folders(c);
      if (folder_problem(c).empty()) {
        instead = c;
        break;
      }
    }
    if (instead.empty()) {
      // A folder of its own under the temporary folder, closed to other users.
      if (auto made = win::create_temp_folder(win::temp_folder(), "vessaro-data-")) instead = *made + "/";
    }
    if (!instead.empty()) {
      text += win::utf8_to_cp1250("Program będzie zapisywał swoje pliki (ustawienia, wyniki konwersji) w folderze \"") +
              win::product_path(instead) + "\".";
      folder = win::wide_path(instead);
    } else {
      text += win::utf8_to_cp1250("Program nie może zapisywać swoich plików: ustawienia i wyniki konwersji "
                                  "nie zostaną zachowane.");
    }
    error_box(text);
  }
  settle_data_folder(std::move(folder));
}

PdfConfig::PdfConfig(std::u16string data_folder) { settle_data_folder(std::move(data_folder)); }

void PdfConfig::settle_data_folder(std::u16string folder) {
  data_folder_ = with_separator(std::move(folder));
  set_log_dir(data_folder_);
  create_folder_path(data_folder_);
  set_file_name(data_folder_ + u"Vessaro.cfg");
  img_folder_ = data_folder_ + u"img/";
  // What a run killed mid-save left of its own files. A file still being written by
  // another instance on this folder was written to moments ago, so it stays.
  constexpr std::time_t idle_seconds = 30;
  const std::time_t before_this_run = std::time(nullptr) - idle_seconds;
  for (const std::u16string* folder : {&data_folder_, &img_folder_})
    (void)win::remove_stale_temp_files(win::posix_path(*folder), before_this_run);
  ini_file_ = data_folder_ + u"Vessaro.ini";
}

namespace {

// The writer's message names the file too ("Nie można zapisać pliku X (reason)", "Plik
// ustawień "X" nie został wczytany, ..."): under a headline that names it, only what
// follows the name is said, so that the path stands once in the box.
std::string reason_after_path(const std::string& message, const std::string& path) {
  const size_t at = path.empty() ? std::string::npos : message.find(path);
  if (at == std::string::npos) return message;
  std::string_view rest = std::string_view(message).substr(at + path.size());
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '"' || rest.front() == ':')) rest.remove_prefix(1);
  if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')') rest = rest.substr(1, rest.size() - 2);
  if (rest.empty()) return "";
  std::string reason(rest);
  if (reason[0] >= 'a' && reason[0] <= 'z') reason[0] = char(reason[0] - 'a' + 'A');
  if (reason.back() != '.') reason += '.';
  return reason;
}

}  // namespace

PdfConfig::~PdfConfig() {
  if (last_save_ok()) return;
  // The reason on a line of its own: a full disk, a refused folder, a file never read.
  const std::string path = win::utf16_to_cp1250(file_name());
  std::string text = "Nie można zapisać pliku konfiguracyjnego "_cp;
  text += path;
  // The writers spell it as given or in its POSIX form ('/' for '\\').
  std::string reason = reason_after_path(last_save_status().message(), path);
  if (reason == last_save_status().message())
    reason = reason_after_path(reason, win::product_path(win::posix_path(file_name())));
  if (!reason.empty()) text += "\n" + reason;
  error_box(text);
}

std::string PdfConfig::data_folder_cp1250() const { return win::utf16_to_cp1250(data_folder_); }

const Kv_Prop_Table& PdfConfig::published() const {
  using P = PdfConfig;
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      kv_bool_prop("auto_open_file", &P::auto_open_file, true),
      kv_bool_prop("auto_xls_save", &P::auto_xls_save, true),
      kv_bool_prop("only_page_range", &P::only_page_range, false),
      kv_bool_prop("cols_hidden", &P::cols_hidden, true),
      kv_bool_prop("pokaz_szablony", &P::pokaz_szablony, true),
      kv_bool_prop("pokaz_opcje", &P::pokaz_opcje, false),
      kv_bool_prop("nie_pokazuj_info", &P::nie_pokazuj_info, false),
      kv_bool_prop("szybki_dostep_ponizej", &P::szybki_dostep_ponizej, false),
      kv_bool_prop("minimalizuj_wstege", &P::minimalizuj_wstege, false),
      kv_bool_prop("auto_aktualizacja", &P::auto_aktualizacja, true),
      kv_bool_prop("only_frame_error", &P::only_frame_error, false),
      kv_bool_prop("remember_szablon", &P::remember_szablon, true),
      kv_int_prop("last_used_szablon", &P::last_used_szablon, 0),
      kv_collection_prop<P>("okna", [](P& p) { return &p.okna; }),
      kv_wide_prop("xls_folder", &P::xls_folder),
      kv_wide_prop("xml_folder", &P::xml_folder),
      kv_wide_prop("dane_folder", &P::dane_folder),
      kv_collection_prop<P>("szablony", [](P& p) { return &p.szablony; }),
      // A collection streams its items only: the templates' shown flags travel beside it.
      kv_strings_prop<P>("szablony_visible", [](P& p) { return &p.szablony.visible; }),
      kv_strings_prop<P>("ostanio_otwarte", [](P& p) { return &p.ostanio_otwarte; }),
  });
  return table;
}

void PdfConfig::AfterConstruction() {
  (void)load();  // a missing file keeps the defaults; a damaged one was set aside and reported
  // More than the list keeps can only come from an edited file.
  while (ostanio_otwarte.Count() > RECENT_FILES_MAX) ostanio_otwarte.Delete(ostanio_otwarte.Count() - 1);
  if (!folder_exists(xml_folder)) xml_folder = data_folder_ + u"xml/";
  if (!folder_exists(xls_folder)) xls_folder = data_folder_ + u"xls/";
  if (!folder_exists(dane_folder)) dane_folder = data_folder_ + u"dane/";
  for (const std::u16string* f : {&xml_folder, &xls_folder, &dane_folder, &img_folder_})
    if (!folder_exists(*f)) create_folder_path(*f);
  ini_file_ = data_folder_ + u"Vessaro.ini";
}

void PdfConfig::apply_template(int i, Template_Page* page, Template_List& list, Col_Roles& role_table) {
  if (list.count() == 0) return;
  if (i < 0 || i >= list.count()) i = 0;  // e.g. a remembered user template deleted since
  PdfTemplate* t = list.at(i);
  opcje = t->options;
  sub_groups->Assign(*t->sub_groups);
  if (auto& c = t->controls[TEMPLATE_STEP1_BUTTON]) c->set_checked(true);
  if (auto& c = t->controls[TEMPLATE_STEP2_RADIO]) c->set_checked(true);
  role_table = t->column_map;
  if (page) page->load_options();
  current_template = i;
  last_used_szablon = i;
}

Recognition_Context PdfConfig::recognition_context(Template_List& list, Col_Roles& role_table) const {
  Recognition_Context ctx;
  ctx.template_index = current_template;
  ctx.options = opcje;
  ctx.sub = *sub_groups;
  ctx.role_table = &role_table;
  ctx.templates = &list;
  return ctx;
}

PdfConfig* pdf_config() { return the_config; }

namespace {
PdfConfig* install(PdfConfig* fresh) {
  delete_pdf_config();
  the_config = fresh;
  the_config->AfterConstruction();
  return the_config;
}
}  // namespace

PdfConfig* make_pdf_config() { return install(new PdfConfig()); }
PdfConfig* make_pdf_config(std::u16string data_folder) { return install(new PdfConfig(std::move(data_folder))); }

void delete_pdf_config() {
  if (the_config == nullptr) return;
  PdfConfig* config = the_config;
  the_config = nullptr;
  KV_config_saver()(config);
}

std::uint32_t producer_id() { return 0x56535230u; }  // "VSR0"

bool program_startup() {
  // The crash handler, the window placements, the grid fonts and colour tables and the
  // estimate settings are installed by the windows and the estimate model.
  make_pdf_config();
  return true;
}

void RecognizeRows(View_Table* view, Data_Table* source, bool reset_columns) {
  PdfConfig* config = pdf_config();
  if (config == nullptr) {
    Recognition_Context ctx;
    ctx.role_table = &column_role_table();
    ctx.templates = &pdf_templates();
    RecognizeRows(view, source, reset_columns, ctx);
    return;
  }
  RecognizeRows(view, source, reset_columns, config->recognition_context());
}
