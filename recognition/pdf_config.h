#pragma once
// The application settings: folders, flags, recent files, window placements, the user's
// own templates and their visibility, kept in "Vessaro.cfg" in the data folder; and the
// recognition state of the current template (its index, its 19 option bytes and its
// sub-group flags), which is not stored. One PdfConfig exists while the program runs.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "kv/kvtxlib/kv_config.h"
#include "kv/kvtxlib/kv_cstr.h"  // nbsp_to_space, used with the settings by the recognition
#include "kv/kvtxlib/kv_config_list.h"
#include "kv/kvtxlib/kv_config_windows.h"
#include "recognition/recognize_context.h"
#include "recognition/templates.h"
#include "recognition/templates_cfg.h"

// The program's name, titling its message boxes.
inline constexpr const char* PROGRAM_NAME = "Vessaro";
inline constexpr int RECENT_FILES_MAX = 10;

// The step-2 page as a template sees it: it sets its option check boxes from the option
// bytes of the settings.
class Template_Page {
public:
  virtual ~Template_Page() = default;
  virtual void load_options() = 0;
};

class PdfConfig : public KV_config {
public:
  // Settles the data folder (the shared documents + "Tarkvel/Vessaro/", or the program's
  // folder when the registry cannot be read), points the log there and sets the
  // defaults. Nothing is read yet: AfterConstruction loads the settings file.
  PdfConfig();
  // The same with a given data folder (the conversion road, tests).
  explicit PdfConfig(std::u16string data_folder);
  // Reports a failed write of the settings file (the saver writes it before deleting).
  ~PdfConfig() override;

  const Kv_Prop_Table& published() const override;

  // Loads "Vessaro.cfg", replaces stored folders that no longer exist by the defaults,
  // creates the folders and names the INI file.
  void AfterConstruction();

  // Makes template i of the list current: options, sub-groups, controls, column roles,
  // the page's check boxes, the current index and last_used_szablon. An index out of
  // range falls back to 0; nothing happens with an empty list.
  void apply_template(int i, Template_Page* page, Template_List& list = pdf_templates(),
                      Col_Roles& role_table = column_role_table());

  bool new_line_new_row() const { return opcje[OPT_NEW_LINE_NEW_ROW] != 0; }
  // What a recognition pass reads, taken from the current state.
  Recognition_Context recognition_context(Template_List& list = pdf_templates(),
                                          Col_Roles& role_table = column_role_table()) const;

  // Folders, all with a trailing separator.
  const std::u16string& data_folder() const { return data_folder_; }
  const std::u16string& img_folder() const { return img_folder_; }
  const std::u16string& ini_file() const { return ini_file_; }
  // Windows-1250 form of the data folder.
  std::string data_folder_cp1250() const;

  // --- published ---
  bool auto_open_file = true;
  bool auto_xls_save = true;
  bool only_page_range = false;
  bool cols_hidden = true;
  bool pokaz_szablony = true;
  bool pokaz_opcje = false;
  bool nie_pokazuj_info = false;
  bool szybki_dostep_ponizej = false;
  bool minimalizuj_wstege = false;
  bool auto_aktualizacja = true;
  bool only_frame_error = false;
  bool remember_szablon = true;
  std::int32_t last_used_szablon = 0;
  KV_windows_config okna;
  std::u16string xls_folder;
  std::u16string xml_folder;
  std::u16string dane_folder;
  Cfg_Szablon szablony;
  KV_config_list ostanio_otwarte{RECENT_FILES_MAX};

  // --- run-time ---
  std::uint8_t started_with_parameter = 0;
  std::unique_ptr<SzablonSubGroups> sub_groups = std::make_unique<SzablonSubGroups>();
  Template_Options opcje{};
  std::u16string source_file;
  std::int32_t current_template = 0;

private:
  void settle_data_folder(std::u16string folder);

  std::u16string data_folder_;
  std::u16string img_folder_;
  std::u16string ini_file_;
};

// The data folder the program settles on, with a trailing separator: the shared
// documents followed by "Tarkvel/Vessaro/", or the program's own folder when the
// registry cannot be read (*registry_denied is then set) or there are no shared
// documents. Nothing is created or shown.
std::u16string program_data_folder(bool* registry_denied = nullptr);

// The one settings object (NULL before start-up and after shut-down).
PdfConfig* pdf_config();
// Makes and loads it (replacing one that exists, which is saved first).
PdfConfig* make_pdf_config();
PdfConfig* make_pdf_config(std::u16string data_folder);
// Writes the settings file, reports a failure, deletes the object.
void delete_pdf_config();

// The fixed identifier of the producing program in an estimate's header record.
std::uint32_t producer_id();
// The start-up routine's portable steps: makes the settings. Always true.
bool program_startup();
