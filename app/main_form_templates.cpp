// The template groups of the ribbon: each group's bulb (show or hide its templates on the
// lists), its drop-down panel of templates with their radio buttons, edit and delete buttons,
// and "Dodaj szablon".
#include <algorithm>

#include "app/main_form.h"
#include "app/ribbon_table.h"
#include "app/undo_history.h"
#include "app/wizard_pages.h"
#include "cmpt/kv_custom_button.h"
#include "cmpt/kv_panel.h"
#include "platform/win/codepage.h"
#include "recognition/pdf_config.h"
#include "recognition/templates.h"

using namespace vcl;

namespace {

using win::cp;

// Picture indexes into ImagesButtons, the list add_flat_button hands to every button it makes, so
// they have to follow that list's order.
constexpr int IMAGE_DELETE = 5, IMAGE_ADD_TEMPLATE = 19, IMAGE_EDIT = 25;

// The bulb button, the drop-down and its container of each template group, in group order.
struct Group_Row {
  const char* bulb;
  const char* menu;
  const char* container;
};
// The row's position is the group number: setup_template_groups uses it for the panel, the
// container and the Tag of the bulb and the menu, and ButtonBulbClick compares that Tag with a
// template's group. Moving a row would tie a ribbon button to another group's templates.
const Group_Row group_rows[TEMPLATE_GROUP_COUNT] = {
    {ribbon_item::ButtonMorvena, ribbon_item::ButtonMorvenaTxt, ribbon_item::ContainerMorvena},
    {ribbon_item::ButtonNorma, ribbon_item::ButtonNormaTxt, ribbon_item::ContainerNorma},
    {ribbon_item::ButtonRodos, ribbon_item::ButtonRodosTxt, ribbon_item::ContainerRodos},
    {ribbon_item::ButtonEdbud, ribbon_item::ButtonEdbudTxt, ribbon_item::ContainerEdbud},
    {ribbon_item::ButtonWinbud, ribbon_item::ButtonWinbudTxt, ribbon_item::ContainerWinbud},
    {ribbon_item::ButtonSeko, ribbon_item::ButtonSekoTxt, ribbon_item::ContainerSeko},
    {ribbon_item::ButtonOther, ribbon_item::ButtonOtherTxt, ribbon_item::ContainerOther},
    {ribbon_item::ButtonUser, ribbon_item::ButtonUserTxt, ribbon_item::ContainerUser},
};

}  // namespace

// The Tag carries the group number to the handlers, which get only the sender. The bulb's click
// handler is not set here, only the two events of the drop-down.
void ButtonsSetup::setup_column(int i, TdxBarButton* bulb, TdxBarSubItem* menu, TMainForm* form) {
  buttons.at(size_t(i)) = bulb;
  menus.at(size_t(i)) = menu;
  bulb->Tag = i;
  menu->Tag = i;
  menu->OnPopup = [form](TObject* s) { form->ButtonMenuPopup(s); };
  menu->OnCloseUp = [form](TObject* s) { form->ButtonMenuCloseup(s); };
}

// Changes the pictures only; the templates' own shown flags stay as they are. A slot that
// setup_column has not filled yet is skipped.
void ButtonsSetup::set_bulbs(const bool flags[8]) {
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i]) buttons[i]->SetImageIndex(flags[i] ? IMAGE_BULB_ON : IMAGE_BULB_OFF);
}

// Needs the ribbon's items to exist, since item_as gives null before that. The panels are appended
// in group order, which is what lets group_panel find one by its group number, so this is to run
// once.
void TMainForm::setup_template_groups() {
  for (int g = GROUP_MORVENA; g < TEMPLATE_GROUP_COUNT; ++g) {
    auto* panel = new KV_Panel(this);
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetColor(clWhite);
    panel->SetBounds(0, 0, 120, 20);
    group_panels_.push_back(panel);
    item_as<TdxBarControlContainerItem>(group_rows[g].container)->Control = panel;
    buttons.setup_column(g, item_as<TdxBarButton>(group_rows[g].bulb), item_as<TdxBarSubItem>(group_rows[g].menu), this);
  }
}

// Both pages lay their lists out again from the templates' shown flags, so this has to follow a
// change of a flag and needs both pages to exist.
void TMainForm::rebuild_template_lists() {
  step1_->layout_templates();
  step2_->layout_template_panel();
}

// The bulb's picture is the group's state: it is flipped first and then read back. The result
// overwrites the flag of every template in the group, so single choices are lost: flags 1, 0, 1
// under a lit bulb become 0, 0, 0, and the next click makes them 1, 1, 1.
void TMainForm::ButtonBulbClick(TObject* sender) {
  auto* bulb = dynamic_cast<TdxBarButton*>(sender);
  if (!bulb) return;
  bulb->SetImageIndex(bulb->ImageIndex() == IMAGE_BULB_ON ? IMAGE_BULB_OFF : IMAGE_BULB_ON);
  const bool shown = bulb->ImageIndex() == IMAGE_BULB_ON;
  Template_List& list = pdf_templates();
  for (int i = 0; i < list.count(); ++i)
    if (list.at(i)->group == bulb->Tag) list.at(i)->shown = shown ? 1 : 0;
  rebuild_template_lists();
}

// Takes y as the top of the heading and moves it to where the first row may start. With y = 5 and
// a label 13 high, the line lies at 18 and y becomes 22.
void TMainForm::add_menu_section(KV_Panel* panel, int& y, const std::string& caption) {
  auto* label = new TLabel(panel);
  label->SetParent(panel);
  label->Font()->Name = "Tahoma";
  label->Font()->Style = fsBold;
  label->FontChanged();
  label->SetCaption(caption);
  label->SetBounds(10, y, label->Width(), label->Height());
  auto* line = new KV_Panel(panel);
  // ButtonMenuPopup finds the line by this name and stretches it once the panel's final width is
  // known; the width of 100 given below is provisional.
  line->Name = "section_line";
  line->SetParent(panel);
  line->SetBevelInner(TBevelCut::bvNone);
  line->SetBevelOuter(TBevelCut::bvLowered);
  line->SetBounds(10, label->Top() + label->Height(), 100, 2);
  y = line->Top() + 2 + 2;
}

// The Tag holds the template's index in the list, which RadioMouseUp reads back. The choice hangs
// on the mouse release, so checking the current template's radio here does not apply it again.
TRadioButton* TMainForm::add_template_radio(int index, KV_Panel* panel, bool checked) {
  PdfTemplate* t = pdf_templates().at(index);
  auto* radio = new TRadioButton(panel);
  radio->SetParent(panel);
  radio->SetCaption(t->name);
  radio->Tag = index;
  radio->SetChecked(checked);
  radio->SetTabStop(false);
  radio->OnMouseUp = [this](TObject* s, TMouseButton, TShiftState, int, int) { RadioMouseUp(s); };
  // Leaves 25 pixels beside the text for the circle. The width matters beyond the caption, because
  // add_template_row places the edit and delete buttons and sizes the panel from it.
  radio->SetWidth(std::max(radio->Width(), Canvas()->TextWidth(t->name) + 25));
  return radio;
}

// The tag is the template's index for the row buttons, and 0 for the add button, which has no
// template. A null hint leaves the tip switched off.
KV_custom_button* TMainForm::add_flat_button(KV_Panel* panel, int image, int left, int top, int tag,
                                             const char* hint_utf8) {
  auto* b = new KV_custom_button(panel);
  b->SetParent(panel);
  b->SetFlat(true);
  b->set_image_list(ImagesButtons);
  b->set_image_index(image);
  b->SetBounds(left, top, 20, 20);
  b->Tag = tag;
  if (hint_utf8) {
    b->SetHint(cp(hint_utf8));
    b->SetShowHint(true);
  }
  return b;
}

// Places one template's controls at y and moves y below them, growing the panel as it goes. For y
// = 22 the bulb ends at 42, the panel becomes 44 high and the next row starts at 44.
void TMainForm::add_template_row(int index, KV_Panel* panel, int& y, TRadioButton* radio) {
  PdfTemplate* t = pdf_templates().at(index);
  KV_custom_button* bulb = add_flat_button(panel, t->shown ? IMAGE_BULB_ON : IMAGE_BULB_OFF, 2, y, index, nullptr);
  bulb->OnClick = [this](TObject* s) { ButtonTemplateClick(s); };
  // Named for screen readers only: the bulb shows no tip of its own.
  bulb->SetHint("Pokaż/ukryj szablon "_cp + t->name + "|Pokazuje bądź ukrywa szablon na liście szablonów"_cp);
  radio->SetBounds(bulb->Width() + 6, bulb->Top() + 1, radio->Width(), radio->Height());
  if (t->group == GROUP_USER) {
    KV_custom_button* del = add_flat_button(panel, IMAGE_DELETE, radio->Left() + radio->Width() + 6, bulb->Top(), index,
                                            "Usuń szablon|Usuwa szablon własny");
    del->OnClick = [this](TObject* s) {
      if (step1_) step1_->ButtonDeleteClick(s);
    };
    KV_custom_button* edit = add_flat_button(panel, IMAGE_EDIT, del->Left() + del->Width() + 6, bulb->Top(), index,
                                             "Edytuj szablon|Umożliwia zmianę parametrów szablonu własnego");
    edit->OnClick = [this](TObject* s) {
      if (step1_) step1_->ButtonModifyClick(s);
    };
    panel->SetWidth(edit->Left() + edit->Width() + 5);
  } else {
    // The widest row so far decides. A radio 115 wide starts at 26, so the row needs 26 + 115 + 5
    // = 146, more than the panel's initial 120.
    panel->SetWidth(std::max(radio->Left() + radio->Width() + 5, panel->Width()));
  }
  panel->SetHeight(bulb->Top() + bulb->Height() + 2);
  y = panel->Height();
  // The panel is reused between openings, so the "(brak)" of an earlier empty one has to go once
  // there is a row.
  panel->SetCaption("");
}

// Builds the panel anew at every opening, so that added, deleted, hidden or newly chosen templates
// show correctly without anyone updating the drop-down.
void TMainForm::ButtonMenuPopup(TObject* sender) {
  auto* sub = dynamic_cast<TdxBarSubItem*>(sender);
  if (!sub || sub->ItemLinks.Count() == 0) return;
  // ButtonMenuCloseup undoes this flag and the painter swap below. The swap happens only while a
  // painter is set, so a second opening before a close cannot replace the saved painter with an
  // empty one.
  popup_open = true;
  // The buttons inside the drop-down are drawn plainly, without the skin's face.
  if (KV_custom_button::m_draw_normal) skin_normal_painter_ = std::exchange(KV_custom_button::m_draw_normal, nullptr);
  const int group = int(sub->Tag);
  auto* container = dynamic_cast<TdxBarControlContainerItem*>(sub->ItemLinks[0]->Item());
  auto* panel = container ? dynamic_cast<KV_Panel*>(container->Control) : nullptr;
  if (!panel) return;
  // Hidden while its controls are replaced. They are deleted from the last one back until the
  // parent has none left.
  panel->Hide();
  while (panel->ControlCount() > 0) delete panel->Controls(panel->ControlCount() - 1);
  panel->SetBounds(0, 0, 120, 20);
  int y = 5;
  PdfConfig* config = pdf_config();
  Template_List& list = pdf_templates();
  // Two passes over the whole list: first the templates marked as bills of quantities, then the
  // rest. The heading is made at the first match, so a section without templates leaves no
  // heading.
  for (const bool bill : {true, false}) {
    bool section = false;
    for (int i = 0; i < list.count(); ++i) {
      PdfTemplate* t = list.at(i);
      if (t->group != group || (t->bill_of_quantities != 0) != bill) continue;
      if (!section) add_menu_section(panel, y, bill ? "Przedmiar" : "Kosztorys");
      section = true;
      TRadioButton* radio = add_template_radio(i, panel, i == config->current_template);
      add_template_row(i, panel, y, radio);
    }
  }
  if (group == GROUP_USER) {
    // With no user templates the initial height of 20 would leave a gap above the add button. From
    // height 0 the button sits at 5 and the panel ends at 30; after rows ending at 44 it sits at
    // 49 and the panel ends at 74.
    if (panel->ControlCount() == 0) panel->SetHeight(0);
    KV_custom_button* add = add_flat_button(panel, IMAGE_ADD_TEMPLATE, 2, panel->Height() + 5, 0,
                                            "Dodaj szablon|Umożliwia zdefiniowanie szablonu własnego");
    add->SetCaption("Dodaj szablon");
    add->SetBounds(2, add->Top(), panel->Width() - 4, 22);
    add->OnClick = [this](TObject* s) {
      if (step1_) step1_->ButtonAddTemplateClick(s);
    };
    panel->SetHeight(panel->Height() + 30);
  }
  // The user group does not get here empty, because it has its add button by now.
  if (panel->ControlCount() == 0) {
    panel->SetCaption("(brak)");
    panel->SetBounds(0, 0, 120, 20);
  }
  // Done last, when the rows have settled the width: a panel 146 wide gets lines of 126, with 10
  // left free on either side.
  for (int i = 0; i < panel->ControlCount(); ++i)
    if (panel->Controls(i)->Name == "section_line") panel->Controls(i)->SetWidth(panel->Width() - 20);
  panel->Show();
}

// The exchange empties the saved painter, so a close without a matching opening leaves the
// buttons' painter alone.
void TMainForm::ButtonMenuCloseup(TObject*) {
  popup_open = false;
  if (skin_normal_painter_) KV_custom_button::m_draw_normal = std::exchange(skin_normal_painter_, nullptr);
}

void TMainForm::RadioMouseUp(TObject* sender) {
  // A conversion pumps events: a template chosen meanwhile would change its options.
  if (document_.busy) return;
  // The choice is made: the drop-down goes, and the next click reaches its target.
  if (Manager) Manager->close_popups();
  auto* radio = dynamic_cast<TRadioButton*>(sender);
  PdfConfig* config = pdf_config();
  if (!radio) return;
  PdfTemplate* t = pdf_templates().at(int(radio->Tag));
  if (!t) return;
  config->apply_template(int(radio->Tag), step2_.get());
  // A hidden template that gets chosen becomes visible again, and its group's bulb lights up even
  // if others in the group stay hidden. The lists are rebuilt before the scroll below, so that the
  // page has an entry to scroll to.
  if (!t->shown) {
    t->shown = 1;
    // The clamp keeps a group number outside the known range from making at() throw.
    if (TdxBarButton* bulb = buttons.buttons.at(size_t(std::clamp(t->group, int(GROUP_MORVENA), int(GROUP_USER)))))
      bulb->SetImageIndex(IMAGE_BULB_ON);
    rebuild_template_lists();
  }
  step1_->scroll_to_template(int(radio->Tag));
  if (document_.step != Wizard_Step::none) step2_->apply_template(true);  // the page shows a table of this file
}

// Flips one template, taking the state from its flag and not from the picture. The group's bulb on
// the ribbon is left as it is.
void TMainForm::ButtonTemplateClick(TObject* sender) {
  auto* button = dynamic_cast<KV_custom_button*>(sender);
  if (!button) return;
  PdfTemplate* t = pdf_templates().at(int(button->Tag));
  if (!t) return;
  t->shown = t->shown ? 0 : 1;
  button->set_image_index(t->shown ? IMAGE_BULB_ON : IMAGE_BULB_OFF);
  rebuild_template_lists();
}

