#pragma once
// The program's one window: the ribbon with the three wizard tabs, the docked pages,
// the PDF loader, the table of the last conversion and the progress bar with its
// cancel button. Opening a file, a conversion and a step change run synchronously
// inside a click; the progress callback lets the user press "Anuluj" meanwhile, and
// `busy` keeps every other road into them shut until they return.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/buttons_setup.h"
#include "app/wizard_document.h"
#include "cmpt/kv_panel.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/ribbon/ribbon.h"
#include "platform/vcl/kv_save_dialog.h"
#include "platform/vcl/vcl_comctrls.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_radio.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "recognition/pdf_xml_tree.h"

namespace KV {
class PdfToXml;
}
class Data_Table;
class View_Table;
class PdfTemplate;
class THintControler;
class UndoRedoPdf;
class KV_custom_button;
class TFormStep1;
class TFormStep2;
class TFormStep3;
class TFormSkin;
class TFormDefTemplate;
class Wizard_Template_Pages;

// The window's own messages from its pages.
enum : unsigned {
  WM_FILTER_CHANGED = 0x0400 + 23,  // WM_USER+23: the step-2 filter changed
  WM_SHOW_PAGE = 0x0400 + 24,       // WM_USER+24: wParam = the page to show in the preview
};

// How a conversion ended.
enum class Step_Result { finished, cancelled, failed };

class TMainForm : public TSizeForm {
public:
  explicit TMainForm(vcl::TComponent* owner);
  ~TMainForm() override;

  // --- wizard --------------------------------------------------------------------------
  // The table, its estimate and history, the step, busy and cancel: what the pages share.
  Wizard_Document& document() { return document_; }
  const Wizard_Document& document() const { return document_; }
  TFormStep1* step1_page() const { return step1_.get(); }
  TFormStep2* step2_page() const { return step2_.get(); }
  TFormStep3* step3_page() const { return step3_.get(); }
  bool popup_open = false;

  void ButtonPrevNextClick(vcl::TObject* sender);
  // Step 1 to 2: the pages of the range to text-layout XML, read back, a new table.
  // The previous table stays (and stays shown) unless the new one is complete. A table
  // converted from the file's pages as they are set now is not converted again: the
  // page shows it as the user left it, with its history.
  Step_Result go_to_step2();
  void go_to_step3();
  void ButtonCloseClick(vcl::TObject* sender);
  // Closes the file with its table; false when the user kept it (see below) or busy.
  bool close_document();
  // A text still open in a step-2 cell editor is written into the cell it was opened on,
  // as a step of the history, before a command, the close question or a step change
  // acts on the table.
  void commit_open_edit();
  // Step-2 corrections not saved to a file go only after the user said so: saved as
  // XML, or discarded. False: the user chose to keep them (or gave the save up), or a
  // SIGTERM came, which no question waits on.
  bool may_discard_corrections();
  // Every item's enabled state from the command table's rules, the caption and the
  // status bar: after every command and every change of the document a page reports.
  void refresh_ribbon();
  void set_caption(const std::u16string& path);
  void set_page_spin(int value, int count);
  void set_page_range(int count);
  void show_progress(bool show);
  // busy := false; a close asked for meanwhile happens now.
  void end_busy();

  // --- the loader's callbacks ------------------------------------------------------------
  void PdfStartProgress();
  void PdfStartLoad(int count);
  bool PdfProgress();
  // In the middle of a long page: the user may act ("Anuluj"), the bar stays.
  bool PdfWorking();
  // One pass of the recognition done (the bar moves; only repaints are processed).
  void recognition_progress();
  void PdfReplaceFont();
  void ButtonBreakProgressClick(vcl::TObject* sender);

  KV::PdfToXml& loader() { return *loader_; }
  Data_Table* data_table() const { return document_.data_table.get(); }
  View_Table* view_table() const { return document_.view_table.get(); }
  // Every change of the step-2 table is pushed here; emptied when a conversion starts
  // and when a user template is changed or deleted.
  UndoRedoPdf& undo_history() { return *undo_; }

  // --- ribbon --------------------------------------------------------------------------
  vcl::TdxBarManager* Manager = nullptr;  // owned as components
  vcl::TdxRibbon* Ribbon = nullptr;
  vcl::TcxImageList* ImagesSmall = nullptr;
  vcl::TcxImageList* ImagesLarge = nullptr;
  vcl::TImageList* ImagesButtons = nullptr;  // ImagesSmall's pictures for the drop-downs' own buttons
  vcl::TImageList* ImagesGrid = nullptr;     // 20 x 20: the pictures of the grids' own menu
  vcl::TdxBarApplicationMenu* MenuApplication = nullptr;
  vcl::TdxBar* BarQuick = nullptr;
  vcl::TStatusBar* StatusBar = nullptr;
  KV_save_dialog* DialogSave = nullptr;
  vcl::TdxRibbonTab* tab(int index) const;  // 0 "Krok 1", 1 "Krok 2", 2 "Krok 3"
  vcl::TdxBar* bar(std::string_view name) const;
  // The item of that name (ribbon_item::...); a name the ribbon did not make, or an item of
  // another kind, ends the program with a message naming it. Null before the ribbon exists.
  vcl::TdxBarItem* item(std::string_view name) const;
  template <class Item>
  Item* item_as(std::string_view name) const {
    vcl::TdxBarItem* it = item(name);
    auto* as = dynamic_cast<Item*>(it);
    if (it && !as) ribbon_item_missing(name, true);
    return as;
  }
  vcl::TdxBarScreenTip* tip(std::string_view name) const;
  vcl::TdxBarCustomPopupMenu* menu(std::string_view name) const;
  // The drop-down panel of template group g (0..7).
  KV_Panel* group_panel(int group) const { return group_panels_.at(size_t(group)); }

  ButtonsSetup buttons;
  void set_bulbs(const bool flags[8]) { buttons.set_bulbs(flags); }
  void ButtonBulbClick(vcl::TObject* sender);
  void ButtonMenuPopup(vcl::TObject* sender);
  void ButtonMenuCloseup(vcl::TObject* sender);
  void RadioMouseUp(vcl::TObject* sender);
  void ButtonTemplateClick(vcl::TObject* sender);
  void MenuFilterPopup(vcl::TObject* sender);
  void MenuFilterCloseup(vcl::TObject* sender);
  void ButtonExpandClick(vcl::TObject* sender);
  void SpinExpandChange(vcl::TObject* sender);
  void ButtonSkipColsClick(vcl::TObject* sender);
  // "Tematy pomocy" (F1): the program's help in the desktop's browser.
  void ButtonHelpClick(vcl::TObject* sender);
  // help/vessaro.html beside the program (UTF-8).
  static std::string help_file();
  // The About box, shown modally.
  void ButtonAboutClick(vcl::TObject* sender);
  TFormSkin* skin() const { return skin_.get(); }
  // "Konfiguracja": the settings dialog, made, shown modally and freed.
  void ButtonConfigClick(vcl::TObject* sender);
  // "Dodaj szablon" and the edit button of a user template (sender's Tag: its index).
  void ButtonAddTemplateClick(vcl::TObject* sender);
  // Template index becomes current as the user's choice: through the step-2 page's own
  // command (with undo) once a table is shown, else straight into the settings.
  void choose_template(int index);
  void ButtonModifyClick(vcl::TObject* sender);
  // The template-definition dialog, made at its first use; it keeps the user
  // templates' sample pictures.
  TFormDefTemplate& template_dialog();
  // The application's show-hint event: every control hint becomes the standard tip.
  void show_hint(std::string& hint_str, bool& can_show, vcl::THintInfo& info);

  // Recent documents of the application menu.
  void MenuApplicationPopup(vcl::TObject* sender);
  void LastOpenedClick(int index);

  // Files dropped on the window (UTF-8 paths): the first one opens.
  void files_dropped(const std::vector<std::string>& files);
  // The command line without the program's name (set by the entry point).
  static std::vector<std::u16string> program_arguments;
  // A file named on the command line opens once the window shows.
  std::u16string file_to_open;

  void WndProc(vcl::TMessage& message) override;
  bool CloseQuery() override;
  // Tests' hands inside a conversion: after the text-layout file is written (before it
  // is read back), and at every progress step (with the new position).
  std::function<void(const std::string& utf8_path)> on_xml_written;
  std::function<void(int position)> on_progress;

protected:
  void DoShow() override;

private:
  [[noreturn]] static void ribbon_item_missing(std::string_view name, bool wrong_kind);
  void create_loader();
  void bind_undo_history();
  // Every ribbon item's handler, from the command table, each followed by refresh_ribbon.
  void bind_commands();
  void bind_loader();
  void build_ribbon();
  void build_images();
  void setup_template_groups();
  void set_ribbon_texts();
  void set_tip_glyphs();
  void fit_page_spin();
  void RibbonTabChanging(vcl::TObject* sender, vcl::TdxRibbonTab* new_tab, bool& allow);
  void RibbonTabChanged(vcl::TObject* sender);
  void show_save_state();
  void dock_page(int index);
  void FormClose(vcl::TObject* sender, vcl::TCloseAction& action);
  void add_menu_section(KV_Panel* panel, int& y, const std::string& caption);
  vcl::TRadioButton* add_template_radio(int template_index, KV_Panel* panel, bool checked);
  void add_template_row(int template_index, KV_Panel* panel, int& y, vcl::TRadioButton* radio);
  KV_custom_button* add_flat_button(KV_Panel* panel, int image, int left, int top, int tag, const char* hint_utf8);
  void rebuild_template_lists();

  // Declared first, so that it outlives the pages that hold it.
  Wizard_Document document_;
  // Declared before the pages, so it goes after every page whose buttons paint through it.
  std::unique_ptr<TFormSkin> skin_;
  std::unique_ptr<TFormStep3> step3_;
  std::unique_ptr<TFormStep2> step2_;
  std::unique_ptr<TFormStep1> step1_;
  std::vector<std::u16string> recent_paths_;  // what the recent pane shows, in order
  std::unique_ptr<KV::PdfToXml> loader_;
  // Frees the previous document: its estimate, view and table (the pages let go first).
  void release_document();
  // Frees the estimate (step 3's tree), giving the memory back; drop_estimate only frees it.
  void release_estimate();
  void drop_estimate();
  void blank_page_range();
  // The rows the last conversion's recognition gives without "Usuń pusty opis".
  int rows_with_descriptions_kept();

  // The progress counts every step but repaints the bar and lets the user act only every
  // PROGRESS_REPAINT (often enough for a moving bar and an "Anuluj" that answers at once):
  // a repaint lays the ribbon out, far dearer than a page's step.
  static constexpr std::chrono::milliseconds PROGRESS_REPAINT{50};
  static constexpr int RECOGNITION_STEPS = 8;  // the passes of a recognition, as the bar counts them
  int progress_position_ = 0;
  std::chrono::steady_clock::time_point progress_painted_{};
  std::unique_ptr<THintControler> hint_controller_;
  std::unique_ptr<UndoRedoPdf> undo_;  // its lists and buttons go before the window's controls
  std::unique_ptr<Wizard_Template_Pages> template_pages_;
  std::unique_ptr<TFormDefTemplate> template_dialog_;
  std::map<std::string, vcl::TdxBar*, std::less<>> bars_;              // owned as components
  std::map<std::string, vcl::TdxBarScreenTip*, std::less<>> tips_;     // owned as components
  std::map<std::string, vcl::TdxBarCustomPopupMenu*, std::less<>> menus_;  // owned as components
  std::vector<vcl::TdxRibbonTab*> tabs_;     // owned by the ribbon
  std::vector<KV_Panel*> group_panels_;      // owned as components
  std::function<void(KV_custom_button*, vcl::TCanvas*)> skin_normal_painter_;  // set aside while a drop-down is open
  bool close_requested_ = false;             // a close came while busy
  bool closing_ = false;                     // the destructor runs: the ribbon is left as it is
  // What a conversion reads besides the file: the page range, "Pomiń kolumny z pliku"
  // and whether the marker lines are used.
  struct Conversion_Inputs {
    int first_page = 0;
    int last_page = 0;
    bool skip_cols = false;
    bool user_lines = false;
    bool operator==(const Conversion_Inputs&) const = default;
  };
  Conversion_Inputs conversion_inputs() const;
  Conversion_Inputs converted_;  // those of the last finished conversion
};

// What the user reads when a conversion found no table rows, and why (Windows-1250).
std::string no_rows_message(No_Rows_Reason why);
// What the user reads when the printout had table rows and the recognition under the
// template left none of them (Windows-1250): the template, why the rows went, and that
// the printing program's template is the one to choose.
// rows_with_descriptions_kept: the rows the same recognition gives without "Usuń pusty opis".
std::string template_left_no_rows_message(const PdfTemplate& chosen, int source_rows, int rows_with_descriptions_kept);

// The command line as the window reads it: an existing ".pdf" file is opened once the
// window shows; anything else counts as the parameter that shows the Morvena bar (a
// folder is also "opened", which tells the user it is no file).
struct Command_Line {
  std::u16string file_to_open;
  bool has_parameter = false;
};
Command_Line read_command_line(const std::vector<std::u16string>& arguments);  // without the program
