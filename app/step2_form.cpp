#include "app/step2_form.h"

#include "app/main_form.h"

using namespace vcl;

TFormStep2* FormStep2 = nullptr;

TFormStep2::TFormStep2(TComponent* owner) : TTabForm(owner) {
  Name = "FormStep2";
  SetColor(clWindow);
}

void TFormStep2::show_table(View_Table* table) {
  table_ = table;
  record("show_table");
  if (MainForm) MainForm->step = 2;
}
