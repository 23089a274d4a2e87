#pragma once
// "Zaawansowane wyodrębnianie tekstu": in every row of the step-2 table (or only the
// checked ones), the text that follows a prefix in a source column is copied into a
// target column or a new one, read to the end or to the first blank, letter or digit,
// and may be taken out of the source. One run is one undo action.
#include <string>
#include <vector>

#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/vcl/vcl_lists.h"
#include "platform/vcl/vcl_stdctrls.h"

class TFormStep2;

// Where "Czytaj do" ends the copied text: entries of combo_czytaj_do.
enum Read_To : int { READ_TO_END = 0, READ_TO_BLANK = 1, READ_TO_LETTER = 2, READ_TO_DIGIT = 3 };

// The text after the prefix, cut before the first character of the kind read_to names.
std::string extracted_text(const std::string& after_prefix, int read_to);

class Tfrm_text : public TIniForm {
public:
  // page: the step-2 page whose table the dialog works on (not owned).
  Tfrm_text(vcl::TComponent* owner, TFormStep2& page);
  ~Tfrm_text() override;  // keeps the dialog's placement

  // The column lists taken again from the page's grid, the previous choices kept.
  void form_show();
  // Runs the extraction and closes with OK; without a source column it warns and the
  // dialog stays open.
  void btn_ok_click();

  // The source and target display positions of the last run (-1 before one).
  int source_position() const { return source_; }
  int target_position() const { return target_; }

  vcl::TLabel* label_src = nullptr;
  vcl::TComboBox* combo_src = nullptr;
  vcl::TLabel* label_dst = nullptr;
  vcl::TComboBox* combo_dst = nullptr;
  vcl::TLabel* label_prefix = nullptr;
  vcl::TEdit* edit_prefix = nullptr;
  vcl::TLabel* label_czytaj_do = nullptr;
  vcl::TComboBox* combo_czytaj_do = nullptr;
  vcl::TCheckBox* check_delete = nullptr;
  vcl::TCheckBox* check_include_prefix = nullptr;
  vcl::TCheckBox* check_tylko_zaznaczone = nullptr;
  vcl::TButton* btn_ok = nullptr;
  vcl::TButton* btn_cancel = nullptr;

private:
  // The column type whose caption the combo shows; -1 for none or the empty entry.
  int chosen_type(const vcl::TComboBox& combo) const;
  // The first grid column of type, as a display position; -1 when none.
  int position_of_type(int type) const;

  TFormStep2& page_;                   // not owned
  std::vector<std::string> captions_;  // the 18 column types' captions, by type
  int source_ = -1;
  int target_ = -1;
};
