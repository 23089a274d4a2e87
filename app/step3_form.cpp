#include "app/step3_form.h"

using namespace vcl;

TFormStep3* FormStep3 = nullptr;

TFormStep3::TFormStep3(TComponent* owner) : TTabForm(owner) {
  Name = "FormStep3";
  SetColor(clWindow);
}
