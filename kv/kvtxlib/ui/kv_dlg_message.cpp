/*
 * Builds a modal message box from a text, icon and button flags, and turns the way it was closed
 * into an integer answer. The constructor makes the fixed panels; execute then sets icon, title
 * and colours, has make_buttons create the button row, passes its width to layout_text and runs
 * the modal loop. That order matters, because the layout reads the icon panel's visibility and the
 * buttons made before it. Button handlers and a close without a button both end in answer_. The
 * accessibility object takes its name from the dialog, which owns it.
 */
#include "kv/kvtxlib/ui/kv_dlg_message.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QStyle>

#include "platform/vcl/vcl_text.h"

using namespace vcl;

namespace {

// The modal result that ends the loop once a button stored its answer.
constexpr TModalResult answered = 100;

// The owner frees the panel and the parent shows it; for nested panels the two differ. Alignment
// is set last, once size and parent are known: an alTop panel keeps only its height h, an alLeft
// one only its width w.
TPanel* make_panel(TComponent* owner, TWinControl* parent, TAlign align, int w, int h, int border) {
  auto* p = new TPanel(owner);
  p->SetBevelOuter(TBevelCut::bvNone);
  p->SetBounds(0, 0, w, h);
  p->SetBorderWidth(border);
  p->SetParent(parent);
  p->SetAlign(align);
  return p;
}

// The default case covers the information icon too; execute calls this only for values from
// kv_mb_icon_error to kv_mb_icon_information.
QStyle::StandardPixmap icon_of(unsigned flags) {
  switch (flags & kv_mb_icon_mask) {
    case kv_mb_icon_error: return QStyle::SP_MessageBoxCritical;
    case kv_mb_icon_question: return QStyle::SP_MessageBoxQuestion;
    case kv_mb_icon_exclamation: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxInformation;
  }
}

}  // namespace

// --- accessibility -------------------------------------------------------------------
std::unique_ptr<KV::Accessible> MessageBoxAccessible::create_clone() const {
  // The clone points at the same dialog, so it must not be used once the dialog is gone.
  return std::make_unique<MessageBoxAccessible>(dialog_);
}

// The child number is ignored, since the object reports no children. The name is empty until
// layout_text has stored the message.
std::string MessageBoxAccessible::get_child_name(int) const { return dialog_->message_text(); }

// --- Tdlg_message --------------------------------------------------------------------
Tdlg_message::Tdlg_message(TComponent* owner) : TSizeForm(owner) {
  Name = "dlg_message";
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(biSystemMenu);
  SetFormStyle(TFormStyle::fsStayOnTop);
  SetPosition(TPosition::poScreenCenter);
  if (Screen) Font()->Assign(Screen->MessageFont);
  Font()->Color = clWindowText;
  FontChanged();

  // The icon panel takes the left edge of pnl_main and the message panel the rest, so hiding the
  // icon panel leaves its room to the text. The heights of pnl_main and pnl_btns are provisional;
  // layout_text and make_buttons replace them.
  pnl_main = make_panel(this, this, TAlign::alTop, 300, 56, 0);
  pnl_main->Name = "pnl_main";
  pnl_icon = make_panel(this, pnl_main, TAlign::alLeft, kv_dlg_icon_panel_width, 56, kv_dlg_border);
  pnl_icon->Name = "pnl_icon";
  image = new TImage(this);
  image->Name = "image";
  image->SetBounds(kv_dlg_border, kv_dlg_border, kv_dlg_image_size, kv_dlg_image_size);
  image->AutoSize = true;
  image->SetParent(pnl_icon);
  pnl_message = make_panel(this, pnl_main, TAlign::alClient, 200, 56, kv_dlg_border);
  pnl_message->Name = "pnl_message";
  pnl_space = make_panel(this, pnl_message, TAlign::alTop, 100, 1, 0);
  pnl_space->Name = "pnl_space";
  pnl_btns = make_panel(this, this, TAlign::alBottom, 300, 41, 0);
  pnl_btns->Name = "pnl_btns";
  pnl_btns->Tag = 2;
  // The separator runs along the top of the button row.
  pnl_line = make_panel(this, pnl_btns, TAlign::alTop, 300, 2, 0);
  pnl_line->Name = "pnl_line";
  pnl_line->SetBevelOuter(TBevelCut::bvLowered);
  check_dont_show = new TCheckBox(this);
  check_dont_show->Name = "check_dont_show";
  check_dont_show->SetBounds(kv_dlg_check_left, 8, 120, kv_dlg_check_height);
  check_dont_show->SetCaption(kv_dlg_dont_show_caption());
  check_dont_show->SetParent(pnl_btns);
  // A caller that wants the box must show it before execute, which positions it only when it is
  // visible.
  check_dont_show->SetVisible(false);

  OnShow = [this](TObject* sender) { FormShow(sender); };
  OnActivate = [this](TObject* sender) { FormActivate(sender); };
}

Tdlg_message::~Tdlg_message() = default;

// Made on the first request and kept, so later calls return the same object. The first call
// announces selection and focus itself.
MessageBoxAccessible* Tdlg_message::accessible() {
  if (!accessible_) {
    accessible_ = std::make_unique<MessageBoxAccessible>(this);
    accessible_->attach_window(this);
    accessible_->notify_selection();
    accessible_->notify_focus();
  }
  return accessible_.get();
}

// Recursion enters child panels only, so buttons, labels, the image and the check box are not
// given the colour here.
void Tdlg_message::paint_all(TControl* control, TColor colour) {
  control->SetColor(colour);
  if (auto* w = dynamic_cast<TWinControl*>(control))
    for (int i = 0; i < w->ControlCount(); ++i)
      if (dynamic_cast<TPanel*>(w->Controls(i))) paint_all(w->Controls(i), colour);
}

int Tdlg_message::execute(std::string_view title, std::string_view text, unsigned flags,
                          std::string_view extra_captions, std::string_view captions, TColor colour) {
  const unsigned icon = flags & kv_mb_icon_mask;
  if (icon >= kv_mb_icon_error && icon <= kv_mb_icon_information) {
    const QIcon qicon = QApplication::style()->standardIcon(icon_of(flags));
    image->Picture()->Assign(qicon.pixmap(kv_dlg_image_size, kv_dlg_image_size).toImage());
    image->PictureChanged();
  } else {
    // The hidden panel also tells layout_text, through has_icon, that no icon takes up room.
    pnl_icon->SetVisible(false);
  }
  SetCaption(title);
  if (colour != no_colour) paint_all(this, colour);

  const int width = make_buttons(flags & kv_mb_button_mask, extra_captions, captions);
  layout_text(text, width);
  if (check_dont_show->Visible())
    check_dont_show->SetTop(layout_.check_top);

  answer_ = 0;
  ShowModal();
  // Closed without a button: the cancel button's answer, as if it had been pressed.
  if (ModalResult() != answered) answer_ = kv_dialog_close_answer(layout_buttons_);
  return answer_;
}

// Buttons are stored in the order of the layout's list, so default_index and cancel_index fit both
// lists. Nothing empties buttons_ or labels_, so a dialog object is good for one execute.
int Tdlg_message::make_buttons(unsigned set, std::string_view extra_captions, std::string_view captions) {
  layout_buttons_ = kv_make_dialog_buttons(set, extra_captions, captions);
  for (size_t i = 0; i < layout_buttons_.buttons.size(); ++i) {
    const Kv_Dialog_Button& spec = layout_buttons_.buttons[i];
    auto* b = new TButton(this);
    b->Name = spec.name;
    b->SetCaption(spec.caption);
    b->SetBounds(spec.left, spec.top, kv_dlg_button_width, kv_dlg_button_height);
    b->SetParent(pnl_btns);
    // The handler runs later, inside the modal loop, so it keeps its own copy of the value. With
    // value 6 a click sets answer_ to 6 and the modal result to 100, and execute returns 6.
    const int value = spec.value;
    b->OnClick = [this, value](TObject*) {
      answer_ = value;
      SetModalResult(answered);
    };
    buttons_.push_back(b);
  }
  // An index outside the list leaves default_button_ null, and FormShow then sets no focus. The
  // sign is tested first because -1 cast to size_t would be a huge number.
  if (layout_buttons_.default_index >= 0 && size_t(layout_buttons_.default_index) < buttons_.size()) {
    default_button_ = buttons_[size_t(layout_buttons_.default_index)];
    default_button_->Default = true;
  }
  if (layout_buttons_.cancel_index >= 0 && size_t(layout_buttons_.cancel_index) < buttons_.size()) {
    cancel_button_ = buttons_[size_t(layout_buttons_.cancel_index)];
    cancel_button_->Cancel = true;
  }
  pnl_btns->SetHeight(layout_buttons_.panel_height);
  buttons_width_ = layout_buttons_.width;
  return buttons_width_;
}

int Tdlg_message::layout_text(std::string_view text, int buttons_width) {
  message_text_ = text;
  const QFontMetrics fm(Font()->to_qfont());
  Kv_Dialog_Metrics metrics;
  // Widths are measured in the dialog's own font, so the font must be final before this point. The
  // lambda refers to the local fm and is valid only during this method.
  metrics.text_width = [&fm](std::string_view line) { return fm.horizontalAdvance(to_qstring(line)); };
  metrics.line_height = fm.height();
  metrics.virtual_screen_width = Screen ? Screen->DesktopWidth() : 1920;
  metrics.has_icon = pnl_icon->Visible();
  layout_buttons_.width = buttons_width;
  layout_ = kv_layout_message_dialog(text, layout_buttons_, metrics);
  text_width_ = layout_.text_width;

  for (const Kv_Dialog_Label& spec : layout_.labels) {
    auto* label = new TLabel(this);
    label->Name = spec.name;
    // Automatic sizing is off so that the computed bounds hold. The lines arrive already wrapped
    // and are joined by line breaks: three lines get two breaks, none at the end.
    label->SetAutoSize(false);
    std::string shown;
    for (size_t i = 0; i < spec.wrapped.size(); ++i) {
      if (i) shown += '\n';
      shown += spec.wrapped[i];
    }
    label->SetCaption(shown);
    label->SetBounds(spec.left, spec.top, spec.width, spec.height);
    label->SetParent(pnl_message);
    labels_.push_back(label);
  }
  pnl_space->SetHeight(layout_.space_height);
  pnl_main->SetHeight(layout_.main_height);
  // One shift for the whole row keeps the gaps: lefts of 10 and 95 with a shift of 30 become 40
  // and 125.
  for (TButton* b : buttons_) b->SetLeft(b->Left() + layout_.button_shift);
  SetClientWidth(layout_.client_width);
  SetClientHeight(layout_.client_height);
  return layout_.client_width;
}

void Tdlg_message::FormShow(TObject*) {
  SetClientWidth(layout_.client_width);
  SetClientHeight(layout_.client_height);
  if (default_button_) safe_focus(default_button_);
  // A screen reader asks for the dialog as soon as it appears.
  accessible();
}

void Tdlg_message::FormActivate(TObject*) {
  accessible()->notify_selection();
  accessible()->notify_focus();
}

int show_message_dialog(std::string_view text, std::string_view title, unsigned flags,
                        std::string_view extra_captions, std::string_view captions, bool* dont_show) {
  Tdlg_message dialog(nullptr);
  if (dont_show) dialog.check_dont_show->SetVisible(true);
  // execute takes the title first, this function the text; both are string views, so a swap would
  // compile unnoticed.
  const int result = dialog.execute(title, text, flags, extra_captions, captions);
  // Read whatever ended the dialog, even a close without a button.
  if (dont_show) *dont_show = dialog.check_dont_show->Checked();
  return result;
}
