#include "app/main_form.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QCoreApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>

#include "app/about_form.h"
#include "app/def_template_form.h"
#include "app/pdf_config_form.h"
#include "app/program_startup.h"
#include "app/ribbon_commands.h"
#include "app/ribbon_icons.h"
#include "app/ribbon_table.h"
#include "app/screen_tip.h"
#include "app/skin_form.h"
#include "app/undo_history.h"
#include "app/undo_target.h"
#include "app/wizard_pages.h"
#include "cmpt/kv_column_grid.h"
#include "cmpt/kv_custom_button.h"
#include "cmpt/kv_panel.h"
#include "convert/conversion_stages.h"
#include "estimate/estimate_nodes.h"
#include "estimate/import_table.h"
#include "kv/kvtxlib/kv_locale.h"
#include "kv/kvtxlib/kv_log.h"
#include "kv/kvtxlib/kv_ui.h"
#include "kv/kvtxlib/node_pool.h"
#include "kv/kvtxlib/ui/kv_hint.h"
#include "pdf/pdf_to_xml.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/vcl/vcl_scroll.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"
#include "recognition/pdf_table.h"
#include "recognition/pdf_xml_tree.h"
#include "recognition/recognize.h"
#include "recognition/recognize_context.h"
#include "recognition/templates.h"
#include "recognition/ui/frm_replace_font.h"
#include "recognition/view_table.h"

using namespace vcl;

std::vector<std::u16string> TMainForm::program_arguments;

namespace {

using win::cp;

constexpr int IMAGE_FILTER = 8, IMAGE_FILTER_ON = IMAGE_FILTER_ON_LARGE;
constexpr int IMAGE_SKIP_COLS_OFF = 39, IMAGE_SKIP_COLS_ON = 38;

// The drop-down buttons and their menus.
struct Drop_Down_Row {
  const char* button;
  const char* menu;
};
const Drop_Down_Row drop_downs[] = {
    {ribbon_item::ButtonType, "MenuType"},     {ribbon_item::ButtonUndo, "MenuUndo"},
    {ribbon_item::ButtonRedo, "MenuRedo"},     {ribbon_item::ButtonFilter, "MenuFilter"},
    {ribbon_item::ButtonExpand, "MenuExpand"},
};

bool is_pdf_file(const std::u16string& path) {
  if (path.size() < 4) return false;
  std::u16string ext = path.substr(path.size() - 4);
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  std::error_code ec;
  return ext == u".pdf" && std::filesystem::is_regular_file(std::filesystem::path(win::posix_path(path)), ec);
}

}  // namespace

std::string no_rows_message(No_Rows_Reason why) {
  const char* reason = "";
  switch (why) {
    case No_Rows_Reason::no_pages: reason = "W wybranym zakresie nie ma żadnej strony."_cp; break;
    case No_Rows_Reason::no_text:
      reason = "Wybrane strony nie zawierają tekstu (to obrazy, np. skan wydruku). "
               "Program odczytuje tylko wydruki PDF z tekstem."_cp;
      break;
    case No_Rows_Reason::no_ruled_table:
      reason = "Na wybranych stronach nie ma tabeli z liniami siatki, z której program odczytuje wiersze."_cp;
      break;
    case No_Rows_Reason::unknown:
      reason = "Żaden wiersz tabeli nie został rozpoznany. Sprawdź zakres stron i wybrany szablon."_cp;
      break;
  }
  std::string text = "Nie znaleziono żadnych wierszy tabeli.\n\n"_cp;
  return text + reason;
}

std::string template_left_no_rows_message(const PdfTemplate& chosen, int source_rows, int rows_with_descriptions_kept) {
  std::string text = "Szablon „"_cp + chosen.name + "” nie zostawił w tabeli żadnego z "_cp +
                     std::to_string(source_rows) + (source_rows == 1 ? " wiersza"_cp : " wierszy"_cp) +
                     " wydruku.\n\n"_cp;
  if (rows_with_descriptions_kept > 0)
    text += "Każdy wiersz został usunięty, bo kolumna opisu tego szablonu jest w tym wydruku pusta "
               "(opcja „Usuń pusty opis”): wydruk ma inny układ kolumn niż ten, który szablon odczytuje."_cp;
  else
    text += "Rozpoznawanie wierszy pod tym szablonem usunęło je wszystkie: wydruk ma inny układ kolumn "
               "niż ten, który szablon odczytuje."_cp;
  return text + "\n\nWybierz w kroku 1 szablon programu, który wydrukował ten plik, i naciśnij "
                   "„Następny krok” jeszcze raz."_cp;
}

Command_Line read_command_line(const std::vector<std::u16string>& arguments) {
  Command_Line line;
  for (const std::u16string& a : arguments) {
    if (line.file_to_open.empty() && is_pdf_file(a)) {
      line.file_to_open = a;
      continue;
    }
    line.has_parameter = true;
    // A folder is no file, but the user meant one: opening it says why it does not open.
    std::error_code ec;
    if (line.file_to_open.empty() && std::filesystem::is_directory(std::filesystem::path(win::posix_path(a)), ec))
      line.file_to_open = a;
  }
  return line;
}

// --- construction ------------------------------------------------------------------------
TMainForm::TMainForm(TComponent* owner) : TSizeForm(owner) {
  Name = "MainForm";
  SetCaption(PROGRAM_NAME);
  SetColor(RGB(145, 178, 220));
  Font()->Name = "Tahoma";
  Font()->Size = 8;
  FontChanged();
  SetClientWidth(1073);
  SetClientHeight(655);
  set_min_size(600, 400);
  SetPosition(TPosition::poDefault);
  popup_open = false;

  create_loader();
  PdfConfig* config = pdf_config();

  build_images();
  build_ribbon();
  // Every item the windows reach by name exists, or the program stops here, naming it.
  for (const char* name : ribbon_item_names()) item(name);
  // The buttons of every page paint through the skin, in the ribbon's scheme.
  skin_ = std::make_unique<TFormSkin>(nullptr);
  skin_->set_ribbon(Ribbon);
  skin_->apply_skin(this);
  KV_column_grid::Images = ImagesGrid;
  document_.step = Wizard_Step::none;
  setup_template_groups();

  make_templates(pdf_templates(), config->szablony);
  loader_->picture_folder = win::posix_path(config->img_folder());

  const Command_Line line = read_command_line(program_arguments);
  config->started_with_parameter = line.has_parameter ? 1 : 0;
  bar("BarMoveToMorvena")->Visible = line.has_parameter;
  file_to_open = line.file_to_open;

  DialogSave = new KV_save_dialog(this);
  DialogSave->OpenAfterwards = config->auto_open_file;

  document_.window = this;
  step3_ = std::make_unique<TFormStep3>(nullptr, document_);
  step2_ = std::make_unique<TFormStep2>(nullptr, document_);
  step1_ = std::make_unique<TFormStep1>(nullptr, document_);
  step1_->embed(this, TAlign::alClient, true);

  show_progress(false);
  tab(1)->SetVisible(false);
  tab(2)->SetVisible(false);
  tab(0)->SetActive(true);
  Ribbon->OnTabChanged = [this](TObject* s) { RibbonTabChanged(s); };
  Ribbon->OnTabChanging = [this](TObject* s, TdxRibbonTab* t, bool& allow) { RibbonTabChanging(s, t, allow); };

  item_as<TdxBarButton>(ribbon_item::ButtonShowTemplates)->SetDown(config->pokaz_szablony);
  step1_->show_templates(config->pokaz_szablony);
  item_as<TdxBarButton>(ribbon_item::ButtonOptions)->SetDown(config->pokaz_opcje);
  step2_->ButtonOptionsClick(config->pokaz_opcje);

  refresh_ribbon();
  config->okna.restore_main(*this);

  if (config->remember_szablon) {
    config->apply_template(config->last_used_szablon, step2_.get());
    step1_->scroll_to_template(config->current_template);
  } else {
    config->apply_template(0, step2_.get());
  }

  Ribbon->SetQuickAccessBelow(config->szybki_dostep_ponizej);
  Ribbon->SetShowTabGroups(!config->minimalizuj_wstege);
  set_ribbon_texts();

  hint_controller_ = std::make_unique<THintControler>(Ribbon, tip("TipStandard"));
  if (Application) {
    TdxBarScreenTip* standard = tip("TipStandard");
    Application->HintWindowClass = [standard] { return std::make_unique<TScreenTip>(standard); };
    Application->reset_hint_window();
    Application->OnShowHint = [this](std::string& h, bool& can, THintInfo& info) { show_hint(h, can, info); };
  }
  set_tip_glyphs();
  bind_undo_history();
  bind_commands();
  refresh_ribbon();

  document_.data_table.reset();
  document_.view_table.reset();
  set_page_spin(0, 0);
  blank_page_range();
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

TMainForm::~TMainForm() {
  closing_ = true;
  template_dialog_.reset();  // its placement goes into the settings
  // The pictures go with the window; a grid's menu opened later shows none.
  if (KV_column_grid::Images == ImagesGrid) KV_column_grid::Images = nullptr;
  PdfConfig* config = pdf_config();
  if (Application) {
    Application->OnShowHint = nullptr;
    Application->HintWindowClass = nullptr;
    Application->reset_hint_window();
  }
  if (Manager) Manager->close_popups();
  if (config) {
    config->okna.store_main(*this, "");
    config->szybki_dostep_ponizej = Ribbon->QuickAccessBelow();
    config->minimalizuj_wstege = !Ribbon->ShowTabGroups();
    store_template_visibility(pdf_templates(), config->szablony);
  }
  pdf_templates().clear();
  document_.undo = nullptr;
  undo_.reset();  // the actions keep the page's boxes
  step1_.reset();
  step2_.reset();
  step3_.reset();
  // The view reads its source table: it goes first.
  document_.view_table.reset();
  document_.data_table.reset();
  hint_controller_.reset();
  loader_.reset();
  // The estimate settings, the settings (written now), the grid fonts.
  program_shutdown_windows();
}

// The history's buttons draw the small pictures (34 undo, 35 redo) of the drop-downs' list.
void TMainForm::bind_undo_history() {
  undo_ = std::make_unique<UndoRedoPdf>(item(ribbon_item::ButtonUndo), item(ribbon_item::ButtonRedo), this,
                                        ImagesButtons, Manager);
  document_.undo = undo_.get();
  // Every change of the history is a change of the table: step 3 builds its estimate anew.
  undo_->changed = [this] {
    ++document_.step2_revision;
    refresh_ribbon();
  };
  // The step-2 page takes part once it offers what the actions need.
  undo_->set_page(dynamic_cast<Step2_Undo_Target*>(step2_.get()));
  menu("MenuUndo")->OnPopup = [this](TObject*) { undo_->ShowUndoList(); };
  menu("MenuRedo")->OnPopup = [this](TObject*) { undo_->ShowRedoList(); };
  item_as<TdxBarControlContainerItem>(ribbon_item::ContainerUndo)->Control = undo_->undo_list();
  item_as<TdxBarControlContainerItem>(ribbon_item::ContainerRedo)->Control = undo_->redo_list();
}

void TMainForm::create_loader() {
  loader_ = std::make_unique<KV::PdfToXml>();
  bind_loader();
}

void TMainForm::bind_loader() {
  loader_->OnProgress = [this] { return PdfProgress(); };
  loader_->OnWorking = [this] { return PdfWorking(); };
  loader_->OnStartProgress = [this](KV::PdfToXml*) { PdfStartProgress(); };
  loader_->OnStartLoad = [this](KV::PdfToXml*, int count) { PdfStartLoad(count); };
  loader_->OnReplaceFont = [this](Pdf_Tree*) { PdfReplaceFont(); };
}

void TMainForm::build_images() {
  ImagesSmall = new TcxImageList(this, 16, 16);
  ImagesLarge = new TcxImageList(this, 32, 32);
  ImagesButtons = new TImageList(this, 16, 16);
  for (int i = 0; i < 50; ++i) {
    const QImage small_picture = ribbon_small_icon(i);
    ImagesSmall->Add(small_picture);
    ImagesLarge->Add(ribbon_large_icon(i));
    TBitmap small;
    small.Assign(small_picture);
    ImagesButtons->Add(small);
  }
  ImagesGrid = new TImageList(this, 20, 20);
  for (int i = 0; i < 4; ++i) {
    TBitmap picture;
    picture.Assign(grid_menu_icon(i));
    ImagesGrid->Add(picture);
  }
}

void TMainForm::build_ribbon() {
  Manager = new TdxBarManager(this);
  Manager->Name = "Manager";
  Manager->Images = ImagesSmall;
  Manager->LargeImages = ImagesLarge;
  Ribbon = new TdxRibbon(this, Manager);
  Ribbon->Name = "Ribbon";
  Ribbon->SetParent(this);
  Ribbon->SetAlign(TAlign::alTop);

  StatusBar = new TStatusBar(this);
  StatusBar->Name = "StatusBar";
  StatusBar->SetParent(this);
  StatusBar->AddPanel({"Wczytany plik: "_cp, 90, TAlignment::taCenter, TStatusPanelBevel::pbLowered, false});
  StatusBar->AddPanel({"PDF", 40, TAlignment::taCenter, TStatusPanelBevel::pbRaised, true});
  StatusBar->AddPanel({"", 75, TAlignment::taLeftJustify, TStatusPanelBevel::pbLowered, false});

  for (const Ribbon_Tip_Row& row : ribbon_tips()) {
    auto* t = new TdxBarScreenTip(this);
    t->Name = row.name;
    t->Header = cp(row.header);
    t->Description = cp(row.description);
    tips_[row.name] = t;
  }
  for (const Ribbon_Tab_Row& row : ribbon_tabs()) {
    TdxRibbonTab* t = Ribbon->AddTab(cp(row.caption));
    t->Name = row.name;
    tabs_.push_back(t);
  }
  for (const Ribbon_Bar_Row& row : ribbon_bars()) {
    auto* b = new TdxBar(this, Manager);
    b->Name = row.name;
    b->Caption = cp(row.caption);
    bars_[row.name] = b;
    for (TdxRibbonTab* t : tabs_)
      if (t->Name == row.tab) t->Groups.push_back(b);
  }
  BarQuick = new TdxBar(this, Manager);
  BarQuick->Name = "BarQuick";
  bars_["BarQuick"] = BarQuick;
  Ribbon->QuickAccessToolbar = BarQuick;
  for (const char* name : {"MenuType", "MenuExpand", "MenuFilter", "MenuUndo", "MenuRedo"}) {
    auto* m = new TdxBarPopupMenu(this, Manager);
    m->Name = name;
    menus_[name] = m;
  }
  MenuApplication = new TdxBarApplicationMenu(this, Manager);
  MenuApplication->Name = "MenuApplication";
  menus_["MenuApplication"] = MenuApplication;
  MenuApplication->ExtraPane.Header = "Ostatnio otwarte dokumenty"_cp;
  MenuApplication->ExtraPane.WidthRatio = 2.2;
  MenuApplication->OnPopup = [this](TObject* s) { MenuApplicationPopup(s); };
  MenuApplication->ExtraPane.OnItemClick = [this](TObject*, int index) { LastOpenedClick(index); };
  Ribbon->ApplicationMenu = MenuApplication;

  for (const Ribbon_Row& row : ribbon_rows()) {
    TdxBarItem* it = nullptr;
    bool small_link = false;
    if (row.kind == Ribbon_Item_Kind::link) {
      it = Manager->ItemByName(row.name);
    } else {
      switch (row.kind) {
        case Ribbon_Item_Kind::link: break;
        case Ribbon_Item_Kind::large_button:
        case Ribbon_Item_Kind::large_item: it = new TdxBarLargeButton(this, Manager); break;
        case Ribbon_Item_Kind::glyph_button:
          it = new TdxBarLargeButton(this, Manager);
          small_link = true;
          break;
        case Ribbon_Item_Kind::small_button:
        case Ribbon_Item_Kind::menu_item: it = new TdxBarButton(this, Manager); break;
        case Ribbon_Item_Kind::large_check: {
          auto* b = new TdxBarLargeButton(this, Manager);
          b->ButtonStyle = TdxBarButtonStyle::bsChecked;
          it = b;
          break;
        }
        case Ribbon_Item_Kind::drop_down_button: {
          auto* b = new TdxBarLargeButton(this, Manager);
          b->ButtonStyle = TdxBarButtonStyle::bsDropDown;
          it = b;
          break;
        }
        case Ribbon_Item_Kind::sub_item: it = new TdxBarSubItem(this, Manager); break;
        case Ribbon_Item_Kind::container: it = new TdxBarControlContainerItem(this, Manager); break;
        case Ribbon_Item_Kind::spin: it = new TdxBarSpinEdit(this, Manager); break;
        case Ribbon_Item_Kind::label: it = new TdxBarStatic(this, Manager); break;
        case Ribbon_Item_Kind::progress: it = new TdxBarProgressItem(this, Manager); break;
      }
      it->Name = row.name;
      it->SetCaption(cp(row.caption));
      it->SetShortCut(row.shortcut);
      it->Tag = row.tag;
      it->SetImageIndex(row.small_image);
      it->SetLargeImageIndex(row.kind == Ribbon_Item_Kind::glyph_button ? -1 : row.large_image);
      if (*row.tip) it->ScreenTip = tip(row.tip);
    }
    if (!it || !*row.place) continue;
    const std::string_view place = row.place;
    TdxBarItemLink* link = nullptr;
    if (TdxBar* b = bar(place)) link = b->ItemLinks.Add(it);
    else if (place == "MenuApplicationButtons") MenuApplication->Buttons.push_back(it);
    else if (TdxBarCustomPopupMenu* m = menu(place)) link = m->ItemLinks.Add(it);
    else if (auto* sub = dynamic_cast<TdxBarSubItem*>(Manager->ItemByName(place))) link = sub->ItemLinks.Add(it);
    if (!link) continue;
    link->UserWidth = row.width;
    link->BeginGroup = row.begin_group;
    link->ButtonGroupMember = row.in_row_before;
    if (small_link) {
      // The bulbs: the picture alone, the group's name is on the drop-down beside it.
      link->SetLarge(false);
      link->GlyphOnly = true;
    }
  }
  for (const Drop_Down_Row& row : drop_downs)
    item_as<TdxBarButton>(row.button)->DropDownMenu = static_cast<TdxBarPopupMenu*>(menu(row.menu));
  for (const char* name : {ribbon_item::ButtonMoveUp, ribbon_item::ButtonMoveDown, ribbon_item::ButtonMoveLeft3,
                           ribbon_item::ButtonMoveRight3})
    item(name)->SetVisible(false);
  auto* expand = item_as<TdxBarSpinEdit>(ribbon_item::SpinExpand);
  expand->SetRange(0, 98);
  expand->SetValue(1);
  for (const char* name : {ribbon_item::SpinPages, ribbon_item::SpinPageFrom, ribbon_item::SpinPageTo}) {
    auto* spin = item_as<TdxBarSpinEdit>(name);
    spin->SetRange(1, 9999);
    spin->Width = 55;
  }
  item_as<TdxBarButton>(ribbon_item::ButtonShowTemplates)->SetDown(true);

  menu("MenuFilter")->OnPopup = [this](TObject* s) { MenuFilterPopup(s); };
  menu("MenuFilter")->OnCloseUp = [this](TObject* s) { MenuFilterCloseup(s); };
  // The progress and its "Anuluj" stay in sight during a conversion, however narrow
  // the window.
  bar("BarProgress")->Collapsible = false;
  Manager->watch_shortcuts_of(widget());
}

TdxRibbonTab* TMainForm::tab(int index) const { return tabs_.at(size_t(index)); }

TdxBar* TMainForm::bar(std::string_view name) const {
  auto it = bars_.find(name);
  return it == bars_.end() ? nullptr : it->second;
}

TdxBarItem* TMainForm::item(std::string_view name) const {
  if (!Manager) return nullptr;
  TdxBarItem* it = Manager->ItemByName(name);
  if (!it) ribbon_item_missing(name, false);
  return it;
}

void TMainForm::ribbon_item_missing(std::string_view name, bool wrong_kind) {
  // A name the ribbon never made is the program's own fault: it stops at once, naming the
  // item, instead of at the user's click.
  const std::string text = "Wstążka nie ma pozycji \""_cp + std::string(name) + "\"" +
                           (wrong_kind ? " tego rodzaju"_cp : std::string());
  fatal_exit("%s", text.c_str());
}

TdxBarScreenTip* TMainForm::tip(std::string_view name) const {
  auto it = tips_.find(name);
  return it == tips_.end() ? nullptr : it->second;
}

TdxBarCustomPopupMenu* TMainForm::menu(std::string_view name) const {
  auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

void TMainForm::set_ribbon_texts() {
  const std::pair<const char*, const char*> texts[] = {
      {"dxSBAR_CUSTOMIZEQAT", "Dostosuj pasek narzędzi Szybki Dostęp"},
      {"dxSBAR_ADDTOQAT", "Dod&aj do paska narzędzi Szybki dostęp"},
      {"dxSBAR_REMOVEFROMQAT", "Usuń z paska na&rzędzi Szybki dostęp"},
      {"dxSBAR_MDICLOSE", "Zamknij okno"},
      {"dxSBAR_MDIMINIMIZE", "Minimalizuj okno"},
      {"dxSBAR_MDIRESTORE", "Przywróć okno"},
      {"dxSBAR_MINIMIZERIBBON", "&Minimalizuj wstążkę"},
      {"dxSBAR_MOREBUTTONS", "Dostosuj wstążkę"},
      {"dxSBAR_SHOWBELOWRIBBON", "Umieść pod wstążką"},
      {"dxSBAR_SHOWABOVERIBBON", "Umieść nad wstążką"},
  };
  for (const auto& [name, text] : texts) dx_set_resource_string(name, cp(text));
}

void TMainForm::set_tip_glyphs() {
  for (int i = 0; i < Manager->ItemCount(); ++i) {
    TdxBarItem* it = Manager->Items(i);
    if (!it->ScreenTip) continue;
    const QImage* glyph = it->ImageIndex() != -1 ? ImagesSmall->image(it->ImageIndex())
                                                 : ImagesLarge->image(it->LargeImageIndex());
    it->ScreenTip->HeaderGlyph = glyph ? *glyph : QImage();
  }
}

// --- wizard ------------------------------------------------------------------------------
void TMainForm::end_busy() {
  document_.busy = false;
  if (!close_requested_) return;
  close_requested_ = false;
  // Out of the handler that ran the operation: the window goes from the event loop.
  QTimer::singleShot(0, widget(), [this] { Close(); });
}

bool TMainForm::CloseQuery() {
  if (document_.busy) {
    // Never inside the nested loop of the progress: the operation stops, then we close.
    document_.cancel = true;
    close_requested_ = true;
    return false;
  }
  if (terminate_signal_came()) {
    // Nobody is there to answer: the program ends, and the log says what it could not keep.
    commit_open_edit();
    if (document_.table_modified && document_.data_table)
      log_printf("%s\n", "Poprawki tabeli z kroku 2 nie zostały zapisane do pliku: program zakończono sygnałem "
                          "SIGTERM (wylogowanie, zamknięcie systemu)."_cp);
    return TSizeForm::CloseQuery();
  }
  if (!may_discard_corrections()) return false;
  return TSizeForm::CloseQuery();
}

void TMainForm::commit_open_edit() {
  // Never inside the nested loop of a conversion: its table may be half replaced.
  if (step2_ && !document_.busy) step2_->close_cell_editor();
}

bool TMainForm::may_discard_corrections() {
  commit_open_edit();  // what the editor holds is a correction too
  PdfConfig* config = pdf_config();
  if (!config || !document_.table_modified || !document_.data_table || !step3_) return true;
  if (terminate_signal_came()) return false;
  Kv_Message_Request request;
  request.text = "Poprawki tabeli z kroku 2 nie zostały zapisane do pliku.\n\nZapisać je teraz jako plik xml?"_cp;
  request.title = PROGRAM_NAME;
  request.flags = kv_mb_yes_no_cancel | kv_mb_icon_question;
  request.captions = "Zapisz jako xml|Odrzuć poprawki|Anuluj"_cp;
  const int answer = kv_ui().show_message_dialog(request, nullptr);
  // A SIGTERM closed the question: no answer; what was asked for stops, the close follows.
  if (terminate_signal_came()) return false;
  switch (answer) {
    case kv_id_yes:
      // The estimate of the table as it stands now; a save given up keeps the user here.
      step3_->fill();
      step3_->built_revision = document_.step2_revision;
      step3_->save(item(ribbon_item::ButtonSaveXml));
      return !document_.table_modified;
    case kv_id_no:
      document_.table_modified = false;
      return true;
    default:
      return false;
  }
}

void TMainForm::ButtonPrevNextClick(TObject* sender) {
  if (document_.busy) return;
  document_.busy = true;
  if (sender == item(ribbon_item::ButtonPrev2)) {
    tab(0)->SetActive(true);
  } else if (sender == item(ribbon_item::ButtonNext1)) {
    tab(1)->SetVisible(false);
    tab(2)->SetVisible(false);
    if (go_to_step2() == Step_Result::finished) tab(1)->SetActive(true);
    else RibbonTabChanged(Ribbon);  // tabs as they were: the previous table is still there
  } else if (sender == item(ribbon_item::ButtonPrev3)) {
    tab(1)->SetActive(true);
  } else if (sender == item(ribbon_item::ButtonNext2)) {
    go_to_step3();
    tab(2)->SetActive(true);
  }
  end_busy();
}

void TMainForm::show_progress(bool show) {
  TdxBar* progress = bar("BarProgress");
  if (progress->Visible == show) return;
  progress->Visible = show;
  Ribbon->changed();
}

TMainForm::Conversion_Inputs TMainForm::conversion_inputs() const {
  Conversion_Inputs in;
  in.first_page = item_as<TdxBarSpinEdit>(ribbon_item::SpinPageFrom)->Value();
  in.last_page = item_as<TdxBarSpinEdit>(ribbon_item::SpinPageTo)->Value();
  in.skip_cols = loader_->get_skip_cols();
  in.user_lines = item_as<TdxBarButton>(ribbon_item::ButtonSetupCols)->Down();
  return in;
}

namespace {
// The heap keeps the pages of what was freed in its middle (a document, a reading's
// tree), where later data seldom fills them whole: they go back to the system.
void give_back_free_memory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}
}  // namespace

Step_Result TMainForm::go_to_step2() {
  PdfConfig* config = pdf_config();
  const std::u16string xml = config->data_folder() + u"Vessaro.xml";
  const Conversion_Inputs inputs = conversion_inputs();
  // The marker lines leave no trace to compare: while they are used, every step converts.
  if (!config->source_file.empty() && (!document_.data_table || inputs.user_lines || !(inputs == converted_)))
    document_.conversion_pending = true;
  if (!document_.conversion_pending && document_.step != Wizard_Step::none &&
      step2_->shown_table() == document_.view_table.get() && document_.view_table) {
    document_.step = Wizard_Step::table;  // the user's table, edits and history stay as they are; step 3 is built anew
    return Step_Result::finished;
  }
  config->apply_template(config->current_template, step2_.get());
  if (!document_.conversion_pending) {
    step2_->show_table(document_.view_table.get());
    ++document_.step2_revision;
    return Step_Result::finished;
  }
  // A new conversion replaces the corrected table.
  if (!may_discard_corrections()) return Step_Result::cancelled;
  // The actions keep places in the table that this conversion replaces.
  undo_->ClearAll();
  document_.cancel = false;  // an "Anuluj" of an earlier load or conversion is not this one's
  release_estimate();
  show_progress(true);
  bind_loader();
  const std::string xml_utf8 = win::posix_path(xml);
  // The tree is read from each page as it is written, into a local: only a layout that
  // reads well replaces the previous document. The file is not read back, so another
  // instance on the same data folder that replaces it changes nothing. The viewer still
  // shows the pages: they stay.
  Pdf_Xml_Tree tree([this] { return PdfProgress(); });
  const Layout_Statuses layout = write_and_read_layout(
      *loader_, item_as<TdxBarSpinEdit>(ribbon_item::SpinPageFrom)->Value(),
      item_as<TdxBarSpinEdit>(ribbon_item::SpinPageTo)->Value(), xml_utf8, win::utf16_to_cp1250(xml), tree,
      win::Link_Policy::refuse, false);
  const Kv_Status& written = layout.written;
  if (document_.cancel) {
    show_progress(false);
    return Step_Result::cancelled;
  }
  if (!written.ok()) {
    // The file of an earlier conversion must not be read as this one's.
    show_progress(false);
    // Why, with the path: no room, no rights, no folder, or a page the file may not hold.
    kv_ui().message_box(Kv_Box_Kind::error, written.message().empty() ? loc_text_by_index(16) : written.message());
    return Step_Result::failed;
  }
  if (on_xml_written) on_xml_written(xml_utf8);
  const Kv_Status& read = layout.read;
  if (document_.cancel || !read.ok()) {
    show_progress(false);  // a failed read was shown by the reader
    return document_.cancel ? Step_Result::cancelled : Step_Result::failed;
  }
  // The previous document goes before the next one is built, so that a conversion never
  // needs room for two: its estimate, the grids' hold on its rows, its view and table.
  release_document();
  auto new_data = std::make_unique<Data_Table>();
  const Kv_Status built = new_data->build(tree, [this] { return PdfProgress(); });
  if (document_.cancel || !built.ok()) {
    show_progress(false);
    if (!document_.cancel) kv_ui().message_box(Kv_Box_Kind::error, built.message());
    return document_.cancel ? Step_Result::cancelled : Step_Result::failed;  // nothing half-built is kept
  }
  // Nothing recognised: the user learns why, and the page shows "Brak wyników".
  const int source_rows = new_data->row_count();
  const bool no_rows = source_rows == 0;
  const No_Rows_Reason why = no_rows ? why_no_table_rows(tree) : No_Rows_Reason::unknown;
  tree.clear();
  give_back_free_memory();  // the reading's pages, before the recognition and the grids
  document_.data_table = std::move(new_data);
  document_.view_table = std::make_unique<View_Table>();
  // The recognition and the grid's fill: the bar counts their passes, and the rows of the
  // passes over the source rows in steps, so that it moves through a large table too.
  PdfStartLoad(RECOGNITION_STEPS + source_rows / Recognition_Context::ROWS_PER_CALL);
  step2_->fill_progress = [this] { recognition_progress(); };
  step2_->show_table(document_.view_table.get());
  step2_->fill_progress = nullptr;
  show_progress(false);
  ++document_.step2_revision;
  document_.conversion_pending = false;
  document_.table_modified = false;
  converted_ = inputs;
  if (no_rows) {
    kv_ui().message_box(Kv_Box_Kind::plain, no_rows_message(why));
  } else if (!document_.view_table->first_root()) {
    if (const PdfTemplate* chosen = pdf_templates().at(config->current_template))
      kv_ui().message_box(Kv_Box_Kind::plain,
                          template_left_no_rows_message(*chosen, source_rows, rows_with_descriptions_kept()));
  }
  return Step_Result::finished;
}

int TMainForm::rows_with_descriptions_kept() {
  // The same recognition once more, on a view of its own, keeping the rows whose
  // description is empty: what "Usuń pusty opis" took.
  if (!document_.data_table || !step2_) return 0;
  Recognition_Context ctx = pdf_config()->recognition_context();
  Col_Roles roles = step2_->columns().roles();
  ctx.role_table = &roles;
  ctx.options[OPT_DROP_EMPTY_DESCRIPTION] = 0;
  View_Table scratch;
  RecognizeRows(&scratch, document_.data_table.get(), true, ctx);
  return scratch.row_count();
}

void TMainForm::drop_estimate() {
  // Step 3 builds it anew from the next table; until then there is no step 3 to go to.
  if (step3_) step3_->fill(Step2_Rows{});
  if (document_.step == Wizard_Step::estimate) document_.step = Wizard_Step::table;
}

void TMainForm::release_estimate() {
  drop_estimate();
  give_back_free_memory();
}

void TMainForm::release_document() {
  drop_estimate();  // the memory goes back once the view and the table are gone too
  step2_->show_table(nullptr);
  document_.view_table.reset();
  document_.data_table.reset();
  document_.step = Wizard_Step::none;
  // The grids keep the widths of the texts they drew, which were the document's.
  step2_->Grid->Canvas()->forget_text_advances();
  if (step3_) step3_->Grid->Canvas()->forget_text_advances();
  give_back_free_memory();
}

void TMainForm::recognition_progress() {
  // No user input meanwhile: a click on the page would refill the table being recognised.
  auto* bar_item = item_as<TdxBarProgressItem>(ribbon_item::ProgressBar);
  progress_position_ = std::min(progress_position_ + 1, bar_item->Max());
  const auto now = std::chrono::steady_clock::now();
  if (now - progress_painted_ < PROGRESS_REPAINT) return;
  bar_item->SetPosition(progress_position_);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  progress_painted_ = std::chrono::steady_clock::now();
}

void TMainForm::go_to_step3() {
  document_.step = Wizard_Step::estimate;
  step3_->fill();
  step3_->built_revision = document_.step2_revision;
}

void TMainForm::PdfStartProgress() {
  document_.cancel = false;
  auto* bar_item = item_as<TdxBarProgressItem>(ribbon_item::ProgressBar);
  const int pages = item_as<TdxBarSpinEdit>(ribbon_item::SpinPageTo)->Value() -
                    item_as<TdxBarSpinEdit>(ribbon_item::SpinPageFrom)->Value() + 1;
  bar_item->SetMax(3 * pages);
  bar_item->SetPosition(0);
  progress_position_ = 0;
  progress_painted_ = {};
}

void TMainForm::PdfStartLoad(int count) {
  document_.cancel = false;
  auto* bar_item = item_as<TdxBarProgressItem>(ribbon_item::ProgressBar);
  bar_item->SetMax(count);
  bar_item->SetPosition(0);
  progress_position_ = 0;
  progress_painted_ = {};
}

bool TMainForm::PdfProgress() {
  auto* bar_item = item_as<TdxBarProgressItem>(ribbon_item::ProgressBar);
  progress_position_ = std::clamp(progress_position_ + 1, bar_item->Min(), bar_item->Max());
  if (on_progress) on_progress(progress_position_);
  const auto now = std::chrono::steady_clock::now();
  if (now - progress_painted_ >= PROGRESS_REPAINT) {
    bar_item->SetPosition(progress_position_);
    if (Application) Application->ProcessMessages();
    progress_painted_ = std::chrono::steady_clock::now();
  }
  if (document_.cancel) show_progress(false);
  return document_.cancel;
}

bool TMainForm::PdfWorking() {
  const auto now = std::chrono::steady_clock::now();
  if (now - progress_painted_ >= PROGRESS_REPAINT) {
    if (Application) Application->ProcessMessages();
    progress_painted_ = std::chrono::steady_clock::now();
  }
  if (document_.cancel) show_progress(false);
  return document_.cancel;
}

void TMainForm::PdfReplaceFont() { ShowReplaceFontDialog(loader_->document()); }

void TMainForm::ButtonBreakProgressClick(TObject*) { document_.cancel = true; }

void TMainForm::ButtonCloseClick(TObject*) { close_document(); }

bool TMainForm::close_document() {
  if (document_.busy || !may_discard_corrections()) return false;
  // Nothing leads back to the closed file's table: it goes now, so that the next file
  // is read and converted in the room it held.
  undo_->ClearAll();
  release_document();
  // The pool's empty regions, kept for a conversion's next stage, go back too: none is
  // about to follow.
  Node_Pool::shared().release_spares();
  Data_Table::release_spare_slots();
  PdfConfig* config = pdf_config();
  if (!config->source_file.empty()) config->ostanio_otwarte.add_recent(config->source_file);
  config->source_file.clear();
  document_.table_modified = false;
  document_.conversion_pending = false;
  loader_->open("");
  set_page_spin(0, 0);
  set_page_range(9999);
  blank_page_range();
  loader_->clear_page_range();
  step1_->clear_preview();
  tab(0)->SetActive(true);
  tab(1)->SetVisible(false);
  tab(2)->SetVisible(false);
  document_.step = Wizard_Step::none;
  refresh_ribbon();
  return true;
}

void TMainForm::bind_commands() {
  for (const Ribbon_Command& c : ribbon_commands()) {
    if (!c.run) continue;
    auto run = [this, command = c.run](TObject* sender) {
      // The buttons take no focus: a cell editor is still open when one is pressed.
      commit_open_edit();
      command(*this, sender);
      refresh_ribbon();
    };
    if (auto* spin = dynamic_cast<TdxBarSpinEdit*>(item(c.item))) spin->OnChange = run;
    else item(c.item)->OnClick = run;
  }
}

void TMainForm::refresh_ribbon() {
  if (closing_ || !Manager) return;
  PdfConfig* config = pdf_config();
  Ribbon_Facts facts;
  facts.file = !config->source_file.empty();
  facts.pdf = facts.file && loader_->loaded;
  facts.marker_lines = item_as<TdxBarButton>(ribbon_item::ButtonSetupCols)->Down();
  facts.user_templates = config->szablony.Count() > 0;
  facts.open_edit = step2_ && step2_->open_edit_changes();
  for (const Ribbon_Command& c : ribbon_commands())
    if (c.enabled) item(c.item)->SetEnabled(c.enabled(document_, facts));
  const bool file = facts.file, pdf = facts.pdf;
  set_caption(config->source_file);
  if (file) {
    StatusBar->SetPanelText(2, win::utf16_to_cp1250(config->source_file));
    StatusBar->SetPanelText(1, pdf ? "PDF" : "XLS");
  } else {
    StatusBar->SetPanelText(1, "");
    StatusBar->SetPanelText(2, "Wybierz plik...");
  }
}

void TMainForm::set_caption(const std::u16string& path) {
  if (path.empty()) return SetCaption(PROGRAM_NAME);
  SetCaption(win::utf16_to_cp1250(win::name_of(path)) + " - " + PROGRAM_NAME);
}

void TMainForm::set_page_spin(int value, int count) {
  auto* spin = item_as<TdxBarSpinEdit>(ribbon_item::SpinPages);
  spin->SetRange(count != 0 ? 1 : 0, count);
  spin->SetValue(value);
  spin->SetSuffix(" / " + std::to_string(count));
  spin->SetBlank(count == 0);  // no file: no "0 / 0"
  fit_page_spin();
}

void TMainForm::fit_page_spin() {
  auto* spin = item_as<TdxBarSpinEdit>(ribbon_item::SpinPages);
  TdxBar* pages = bar("BarPages");
  // "199 / 199" for 199 pages, in the spin's own font, beside its frame and arrows.
  const std::string count = std::to_string(std::max(spin->MaxValue(), 9));
  TCanvas measure;
  measure.Font.Assign(Manager->Font);
  constexpr int frame_and_arrows = 34;
  spin->Width = std::max(55, measure.TextWidth(count + " / " + count) + frame_and_arrows);
  for (int i = 0; i < pages->ItemLinks.Count(); ++i)
    if (pages->ItemLinks[i]->Item() == spin) pages->ItemLinks[i]->UserWidth = spin->Width + 2;
  Ribbon->changed();
}

void TMainForm::set_page_range(int count) {
  auto* from = item_as<TdxBarSpinEdit>(ribbon_item::SpinPageFrom);
  auto* to = item_as<TdxBarSpinEdit>(ribbon_item::SpinPageTo);
  from->SetRange(1, count);
  from->SetValue(1);
  to->SetRange(1, count);
  to->SetValue(count);
  from->SetBlank(false);
  to->SetBlank(false);
}

void TMainForm::blank_page_range() {
  // No file: the range keeps its values for the loader, but shows no "1 - 9999".
  item_as<TdxBarSpinEdit>(ribbon_item::SpinPageFrom)->SetBlank(true);
  item_as<TdxBarSpinEdit>(ribbon_item::SpinPageTo)->SetBlank(true);
}

void TMainForm::dock_page(int index) {
  TTabForm* pages[] = {step1_.get(), step2_.get(), step3_.get()};
  for (TTabForm* p : pages)
    if (p) p->SetVisible(false);
  if (index < 0 || index > 2 || !pages[index]) return;
  pages[index]->embed(this, TAlign::alClient, true);
}

void TMainForm::RibbonTabChanging(TObject*, TdxRibbonTab* new_tab, bool&) {
  commit_open_edit();  // the estimate and the table the user comes back to hold it
  // A tab "Krok 3" left visible after a step back must not show (and save) an estimate
  // of a table that has changed since.
  if (new_tab == tab(2) && document_.step == Wizard_Step::estimate &&
      step3_->built_revision != document_.step2_revision)
    go_to_step3();
  for (int i = 0; i < 3; ++i)
    if (tab(i) == new_tab) dock_page(i);
}

void TMainForm::RibbonTabChanged(TObject*) {
  tab(2)->SetVisible(document_.step == Wizard_Step::estimate);
  tab(1)->SetVisible(document_.step != Wizard_Step::none);
  if (tab(2)->Active()) show_save_state();
  refresh_ribbon();
}

void TMainForm::show_save_state() {
  // An estimate without a single node is no result: nothing to save, and the hint says why.
  const Koszt_Node* estimate = document_.estimate;
  const bool empty = !estimate || estimate->first_child_node() == nullptr;
  TdxBarScreenTip* t = tip("TipSaveXml");
  if (!t) return;
  if (!empty) {
    t->Description = "Umożliwia zapisanie pliku jako *.xml"_cp;
    return;
  }
  // Rows that gave no node: the core says why (no typed column, or nothing to carry).
  const Step2_Rows rows = document_.rows();
  Import_Choices choices;
  choices.columns = rows.positions;
  t->Description = rows.view && rows.view->first_root()
                       ? empty_estimate_message(choices)
                       : "Kosztorys jest pusty: tabela kroku 2 nie ma żadnego wiersza, więc nie ma czego zapisać."_cp;
}

void TMainForm::MenuFilterPopup(TObject*) { popup_open = true; }

void TMainForm::MenuFilterCloseup(TObject*) {
  popup_open = false;
  PostMessage(this, WM_FILTER_CHANGED, 0, 0);
}

// --- other handlers ----------------------------------------------------------------------
void TMainForm::ButtonExpandClick(TObject* sender) {
  auto* it = dynamic_cast<TdxBarItem*>(sender);
  if (!it) return;
  // By the item: the Tag of "Rozwiń wszystkie" is no node type.
  if (it == item(ribbon_item::ButtonExpand) || it == item(ribbon_item::ButtonCollapseAll))
    step3_->expand_to_depth(0);
  else if (it == item(ribbon_item::ButtonExpandAll))
    step3_->expand_to_depth(100);
  else step3_->expand_to_type(int(it->Tag));
}

void TMainForm::SpinExpandChange(TObject*) {
  auto* spin = item_as<TdxBarSpinEdit>(ribbon_item::SpinExpand);
  const int n = spin->Value() - 1;
  const int deepest = step3_->expand_to_depth(n);
  if (deepest < n) spin->SetValue(deepest + 1);
  if (n < 1) spin->SetValue(1);
}

void TMainForm::ButtonSkipColsClick(TObject*) {
  loader_->set_skip_cols(!loader_->get_skip_cols());
  item(ribbon_item::ButtonSkipCols)
      ->SetLargeImageIndex(loader_->get_skip_cols() ? IMAGE_SKIP_COLS_ON : IMAGE_SKIP_COLS_OFF);
  if (TFormViewPdf* viewer = step1_->page_view()) viewer->setup_cols_changed();
}

void TMainForm::ButtonAboutClick(TObject*) {
  Tdlg_winieta_pdf about(nullptr);
  about.ShowModal();
}

std::string TMainForm::help_file() {
  return Application ? win::folder_of(Application->ExeName) + "help/vessaro.html" : std::string();
}

void TMainForm::ButtonHelpClick(TObject*) {
  const std::string help = help_file();
  std::error_code ec;
  if (help.empty() || !std::filesystem::is_regular_file(help, ec)) {
    kv_ui().message_box(Kv_Box_Kind::error, "Nie znaleziono pomocy programu. Powinna być w pliku:\n"_cp +
                                                win::utf8_to_cp1250(help));
    return;
  }
  if (!open_with_default_program(std::u16string_view(win::utf8_to_utf16(help))))
    kv_ui().message_box(Kv_Box_Kind::error, "Nie udało się otworzyć pomocy w przeglądarce:\n"_cp +
                                                win::utf8_to_cp1250(help));
}

void TMainForm::choose_template(int index) {
  PdfConfig* config = pdf_config();
  PdfTemplate* t = pdf_templates().at(index);
  if (!config || !t) return;
  if (document_.step != Wizard_Step::none && step2_) {
    if (auto& radio = t->controls[TEMPLATE_STEP2_RADIO]) radio->set_checked(true);
    step2_->apply_template(true);
    return;
  }
  config->apply_template(index, step2_.get());
}

void TMainForm::ButtonConfigClick(TObject*) {
  Tfrm_pdf_config dialog(nullptr, ImagesSmall);
  dialog.ShowModal();
}

TFormDefTemplate& TMainForm::template_dialog() {
  if (!template_dialog_) {
    template_pages_ = std::make_unique<Wizard_Template_Pages>(step1_.get(), step2_.get());
    template_dialog_ = std::make_unique<TFormDefTemplate>(nullptr, template_pages_.get());
  }
  return *template_dialog_;
}

void TMainForm::ButtonAddTemplateClick(TObject*) {
  PdfConfig* config = pdf_config();
  if (document_.busy || !config) return;
  if (Manager) Manager->close_popups();
  int index = config->current_template;
  if (!template_dialog().define_new(index)) return;
  rebuild_template_lists();
  step1_->scroll_to_template(index);
  choose_template(index);
}

void TMainForm::ButtonModifyClick(TObject* sender) {
  PdfConfig* config = pdf_config();
  auto* button = dynamic_cast<TControl*>(sender);
  if (document_.busy || !config || !button) return;
  const int index = int(button->Tag);
  if (Manager) Manager->close_popups();
  if (template_dialog().modify(index)) {
    rebuild_template_lists();
    step1_->scroll_to_template(index);
    choose_template(index);
  }
  // The edits recorded were made under the template as it was.
  if (undo_) undo_->ClearAll();
}

void TMainForm::show_hint(std::string& hint_str, bool& can_show, THintInfo& info) {
  const std::string hint = info.HintControl ? info.HintControl->Hint() : std::string();
  can_show = !hint.empty();
  if (!can_show) return;
  hint_str = ".";
  if (TdxBarScreenTip* standard = tip("TipStandard")) {
    standard->Header = GetShortHint(hint);
    standard->Description = GetLongHint(hint);
    auto* button = dynamic_cast<KV_custom_button*>(info.HintControl);
    standard->HeaderGlyph = button && button->ImageList() ? button->ImageList()->image(button->ImageIndex()) : QImage();
  }
}

void TMainForm::MenuApplicationPopup(TObject*) {
  PdfConfig* config = pdf_config();
  MenuApplication->ExtraPane.Items.clear();
  recent_paths_ = config->ostanio_otwarte.items();
  for (const std::u16string& path : recent_paths_)
    MenuApplication->ExtraPane.Items.push_back({win::utf16_to_cp1250(path), win::utf16_to_cp1250(win::name_of(path))});
}

void TMainForm::LastOpenedClick(int index) {
  if (index < 0 || index >= int(recent_paths_.size())) return;
  const std::u16string path = recent_paths_[size_t(index)];
  step1_->open_file(path);
}

void TMainForm::files_dropped(const std::vector<std::string>& files) {
  if (files.empty() || document_.busy) return;
  step1_->open_file(win::utf8_to_utf16(files.front()));
}

void TMainForm::FormClose(TObject*, TCloseAction&) {
  PdfConfig* config = pdf_config();
  if (config && !config->source_file.empty()) config->ostanio_otwarte.add_recent(config->source_file);
}

void TMainForm::DoShow() {
  TSizeForm::DoShow();
  DragAcceptFiles(true);
  OnDropFiles = [this](TObject*, const std::vector<std::string>& files) { files_dropped(files); };
  if (file_to_open.empty()) return;
  // Like a dropped file, once the window is on the screen.
  QTimer::singleShot(0, widget(), [this] {
    const std::u16string path = std::exchange(file_to_open, {});
    step1_->open_file(path);
  });
}

void TMainForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_FILTER_CHANGED: {
      auto* filter = item(ribbon_item::ButtonFilter);
      const bool active = step2_ && step2_->filter_active;
      filter->SetLargeImageIndex(active ? IMAGE_FILTER_ON : IMAGE_FILTER);
      filter->SetCaption(active ? "Usuń filtr"_cp : "Filtr");
      return;
    }
    case WM_SHOW_PAGE:
      step1_->show_page(int(message.WParam));
      return;
    default:
      TSizeForm::WndProc(message);
  }
}
