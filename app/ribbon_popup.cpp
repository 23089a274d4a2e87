/*
 * Ties a control's context menu to a ribbon pop-up: the constructor registers the object with the
 * control, and Popup later opens the ribbon menu at the point it is given.
 */
#include "app/ribbon_popup.h"

#include "cmpt/kv_std_grid.h"
#include "platform/ribbon/ribbon_items.h"
#include "platform/vcl/vcl_forms.h"

using namespace vcl;

namespace {

// The form that holds the control, else the control's owner.
TComponent* owning_form(TControl* control) {
  if (TCustomForm* form = GetParentForm(control)) return form;
  return control->GetOwner();
}

}  // namespace

TdxPopup::TdxPopup(TControl* control, TdxBarCustomPopupMenu* menu) : TPopupMenu(owning_form(control)), menu_(menu) {
  if (auto* grid = dynamic_cast<KV_std_grid*>(control)) {
    grid->set_popup_menu(1, this);
    grid->set_popup_menu(0, this);
    return;
  }
  control->SetPopupMenu(this);
}

void TdxPopup::Popup(int x, int y) {
  // The handler runs first, so it can still prepare the ribbon menu before that opens.
  if (OnPopup) OnPopup(this);
  if (menu_) menu_->Popup(x, y);
}
