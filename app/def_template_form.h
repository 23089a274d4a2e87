#pragma once
// "Definiowanie własnego szablonu": a user template defined from a parent template or
// changed, with the printed column number of every column type and the template
// options; and "Zapisz szablon" of the step-2 page, which keeps the page's column roles
// and options as a user template. Templates are kept in the global template list and,
// through store_user_template, in the settings' user templates.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "cmpt/kv_edit.h"
#include "cmpt/kv_number_edit.h"
#include "cmpt/kv_panel.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/vcl/vcl_extctrls.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_lists.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "recognition/col_type.h"
#include "recognition/templates.h"

class Step2_Columns;
class Template_Page;
class TFormStep1;
class TFormStep2;

// What the dialog asks of the wizard pages when the template list changes.
class Template_Pages {
public:
  virtual ~Template_Pages() = default;
  // Template index was appended: its step-1 button and step-2 radio button.
  virtual void template_added(int index) = 0;
  // Template index has a new name or a new sample picture: its buttons follow.
  virtual void template_changed(int index) = 0;
  // The step-1 template buttons and the step-2 template panel are laid out again.
  virtual void templates_laid_out() = 0;
};

// The marks of an edit: white, red for a refused value, yellow for a name that another
// template has too.
inline constexpr vcl::TColor MARK_NONE = vcl::clWhite;
inline constexpr vcl::TColor MARK_REFUSED = 0x0000FF;
inline constexpr vcl::TColor MARK_WARNING = 65535;
// Printed column numbers go from 1 to 35.
inline constexpr int LAST_PRINTED_COLUMN = 35;

class TFormDefTemplate : public TIniForm {
public:
  // pages: not owned, may be null (nothing asked of the pages).
  explicit TFormDefTemplate(vcl::TComponent* owner, Template_Pages* pages = nullptr);
  ~TFormDefTemplate() override;

  // A new template starting from template index; on OK index becomes the new
  // template's index and the result is true.
  bool define_new(int& index);
  // Template index changed; true on OK.
  bool modify(int index);
  // "Zapisz szablon": the page's column roles, the settings' options and sub-groups as
  // a user template: a new one when a built-in template is current (applied to page
  // then), else the current user template overwritten. Returns the template's index;
  // -1 without settings or templates.
  int save_from_step2(const Step2_Columns& columns, Template_Page* page);

  // The sample picture of template t drawn into Images from its column map; t keeps
  // the picture's index, which is returned.
  int make_user_picture(PdfTemplate& t);

  // The steps behind the buttons, for the modal loop and the tests.
  void prepare_new(int index);
  void prepare_modify(int index);
  // The validation: true when OK may close the dialog; marks what is refused.
  bool validate();
  // Stores what the dialog shows as a new template or into the edited one; returns its
  // index.
  int store();

  void parent_szablon_change();
  void edt_change(vcl::TObject* sender);
  void EditNameChange();
  void btn_wyczysc_click();
  void btn_ok_click();
  void form_show();
  void form_resize();
  void update_look() override;
  void show_info_hint(vcl::TObject* sender);

  vcl::TGroupBox* GroupParent;
  vcl::TComboBox* ComboParent;
  vcl::TGroupBox* GroupName;
  KV_line_edit* EditName;
  vcl::TGroupBox* GroupColumns;
  std::array<vcl::TLabel*, COL_TYPE_COUNT> column_labels{};
  std::array<KV_number_edit*, COL_TYPE_COUNT> column_edits{};  // by column type
  vcl::TButton* ButtonClear;
  vcl::TGroupBox* GroupOptions;
  std::vector<vcl::TCheckBox*> option_boxes;  // Tag: the option index
  KV_Panel* PanelInfo;
  vcl::TLabel* LabelInfo;
  vcl::TPanel* pnl_line;
  vcl::TLabel* LabelHint;
  vcl::TButton* ButtonOk;
  vcl::TButton* ButtonCancel;
  vcl::TImageList Images{this, 360, 200};

  int number(int type) const;  // the printed column number of a type, 0 for none
  bool defining_new() const { return new_; }
  int edited() const { return edited_; }
  int parent() const { return parent_; }

private:
  void fill_parent_list(int selected);
  void set_number(int type, int value);
  void mark(vcl::TWinControl* edit, vcl::TColor color);
  // Map, kind flag, the Rodos flag and options from what the dialog shows.
  void set_map_from_numbers(PdfTemplate& t);
  void store_in_settings(const PdfTemplate& t);

  std::string old_name_;  // the edited template's name when the dialog opened
  bool new_ = false;      // defining a new template
  int edited_ = -1;       // the edited template's index
  int parent_ = -1;       // the parent template's index, -1 for none
  bool loading_ = false;  // the number edits are being filled: no marks
  vcl::TControl* hint_control_ = nullptr;  // not owned: whose hint PanelInfo shows
  Template_Pages* pages_;                  // not owned, may be null
};

// The main window's pages as the template dialog sees them.
class Wizard_Template_Pages : public Template_Pages {
public:
  // The pages are the main window's (not owned; either may be null).
  Wizard_Template_Pages(TFormStep1* step1, TFormStep2* step2) : step1_(step1), step2_(step2) {}
  void template_added(int index) override;
  void template_changed(int index) override;
  void templates_laid_out() override;

private:
  TFormStep1* step1_;
  TFormStep2* step2_;
};
