#pragma once
// Recognition templates: the built-in printout layouts the converter knows before it
// reads a printout (their option bytes, column maps and sub-group flags), the table of
// the 19 recognition options, the template as the program uses it and the global
// template list, in which a template's id is its index.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recognition/templates_cfg.h"
#include "recognition/view_table.h"

inline constexpr int TEMPLATE_OPTION_COUNT = 19;
inline constexpr int BUILTIN_TEMPLATE_COUNT = 21;
// Id of the first user template: user template j has id FIRST_USER_TEMPLATE_ID + j.
inline constexpr int FIRST_USER_TEMPLATE_ID = 21;

// The recognition options by index (option byte i of a template and of the settings).
enum Template_Option : int {
  OPT_NEW_LINE_NEW_ROW = 0,       // "Nowa linia w nowym wierszu"
  OPT_SKIP_HEADER = 1,            // "Pomiń nagłówek"
  OPT_SKIP_DUPLICATES = 2,        // "Pomiń duplikaty"
  OPT_JOIN_TO_NUMBERED = 3,       // "Dołącz do wiersza nr"
  OPT_EXTRACT_NUMBER = 4,         // "Wyodrębnij numer"
  OPT_DROP_EMPTY_DESCRIPTION = 5, // "Usuń pusty opis"
  OPT_EXTRACT_BASIS = 6,          // "Wyodrębnij podstawę"
  OPT_EXTRACT_MULTIPLIER = 7,     // "Wyodrębnij krotność"
  OPT_EXTRACT_STWIOR = 8,         // "Wyodrębnij STWiOR"
  OPT_EXTRACT_CPV = 9,            // "Wyodrębnij CPV"
  OPT_EXTRACT_QUANTITY = 10,      // "Wyodrębnij ilość"
  OPT_EXTRACT_CALCULATIONS = 11,  // "Wyodrębnij wyliczenia"
  OPT_SKIP_OUTSIDE_TABLES = 12,   // "Usuń spoza tabel"
  OPT_MORVENA_ORIGIN_COLUMNS = 13,// "Magiczna opcja dla morveny"
  OPT_EXTRACT_RMS = 14,           // "Wyodrębnij R, M, S"
  OPT_JOIN_AS_NOTE = 15,          // "Dołącz jako notatka"
  OPT_LAST_VALUE_ONLY = 16,       // "Tylko ostatnia wartość"
  OPT_DROP_SUMMARIES = 17,        // "Usuń zbędne opisy"
  OPT_JOIN_ITEM_ROWS = 18,        // "Złącz wiersze pozycji"
};

using Template_Options = std::array<std::uint8_t, TEMPLATE_OPTION_COUNT>;

// One row of the option table; texts in Windows-1250.
struct Recognition_Option_Def {
  std::string name;
  std::string description;  // the check box's hint; empty for none
  std::uint8_t shown;       // the option gets a check box in the options panels
};
const std::array<Recognition_Option_Def, TEMPLATE_OPTION_COUNT>& recognition_options();

// Template groups (the ribbon groups of the template panel).
enum Template_Group : int {
  GROUP_MORVENA = 0, GROUP_NORMA = 1, GROUP_RODOS = 2, GROUP_EDBUD = 3, GROUP_WINBUD = 4,
  GROUP_SEKO = 5, GROUP_OTHER = 6, GROUP_USER = 7,
};
inline constexpr int TEMPLATE_GROUP_COUNT = GROUP_USER + 1;

// A built-in template definition. The table has 22 rows; the last is never made into a
// template.
struct PdfTemplateDef {
  std::int32_t id;
  std::int32_t group;
  const char* name_utf8;         // converted to Windows-1250 when the template is made
  std::int32_t sample_picture;   // picture on the template's button, -1 none
  std::int32_t bill_of_quantities;
};
inline constexpr int BUILTIN_TEMPLATE_DEF_COUNT = 22;
extern const PdfTemplateDef builtin_template_defs[BUILTIN_TEMPLATE_DEF_COUNT];
// Option bytes of the built-in templates, by id.
extern const Template_Options builtin_template_options[BUILTIN_TEMPLATE_COUNT];
// Printout column (0 = leftmost) of every column type, -1 none, by id.
const Col_Roles& builtin_column_map(int id);

// A control that a step page makes for a template (a button of the step-1 panel, a radio
// button of the step-2 panel); applying the template switches it on.
class Template_Control {
public:
  virtual ~Template_Control() = default;
  virtual void set_checked(bool checked) = 0;
};

enum Template_Control_Slot : int {
  TEMPLATE_STEP1_BUTTON = 0,
  TEMPLATE_STEP2_RADIO = 1,
  TEMPLATE_CONTROL_SLOTS = 6,
};

// A template as the program uses it.
class PdfTemplate {
public:
  PdfTemplate();
  ~PdfTemplate();
  PdfTemplate(const PdfTemplate&) = delete;
  PdfTemplate& operator=(const PdfTemplate&) = delete;

  std::int32_t id = 0;                 // its index in the template list
  std::int32_t group = GROUP_USER;
  std::string name;                    // Windows-1250
  std::int32_t sample_picture = -1;
  std::uint8_t bill_of_quantities = 1;
  std::array<std::unique_ptr<Template_Control>, TEMPLATE_CONTROL_SLOTS> controls;  // owned
  Col_Roles column_map;                // data column of every column type, -1 none
  Template_Options options{};
  std::unique_ptr<SzablonSubGroups> sub_groups;  // owned, never null
  std::uint8_t shown = 1;              // 0: the user hid the template
};

// The global template list: 21 built-in templates, then one per user template.
class Template_List {
public:
  Template_List() = default;
  Template_List(const Template_List&) = delete;
  Template_List& operator=(const Template_List&) = delete;

  int count() const { return static_cast<int>(items_.size()); }
  // NULL for an index out of range.
  PdfTemplate* at(int i) const;
  PdfTemplate* add(std::unique_ptr<PdfTemplate> t);
  // Takes template i out of the list (later ones move down a place); null out of range.
  std::unique_ptr<PdfTemplate> take(int i);
  void clear() { items_.clear(); }

private:
  std::vector<std::unique_ptr<PdfTemplate>> items_;
};

// The one list of the program, empty until the main window fills it.
Template_List& pdf_templates();

// The templates of the 21 built-in rows, appended in id order.
void make_builtin_templates(Template_List& list);
// One template per user template, with ids 21 + j, appended in order.
void make_user_templates(Template_List& list, const Cfg_Szablon& stored);
// Hides the templates whose line of stored.visible is "0".
void apply_template_visibility(Template_List& list, const Cfg_Szablon& stored);
// Built-in, user templates and visibility: what the main window does when it is made.
void make_templates(Template_List& list, const Cfg_Szablon& stored);
// Writes t into a stored user template (the template dialog's save).
void store_user_template(const PdfTemplate& t, Cfg_Szablon_Item& item);
// Rewrites the shown flags of every template into stored.visible.
void store_template_visibility(const Template_List& list, Cfg_Szablon& stored);
