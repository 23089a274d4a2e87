/*
 * Shows the user a crash report, lets them add contact details and remarks, and saves, uploads or
 * mails it according to their choice. install_crash_report_dialog registers a handler that leads
 * through on_crash to show_crash_report, which drives the form: texts first, then stored contact
 * data, then the modal loop. The form works on the caller's report by reference and writes the
 * user's entries into it only after Send. Contact details persist in the registry between runs,
 * read by load_contact and written back by the form's destructor. A second form displays the
 * report text and the screenshot.
 */
#include "kv/kvtxlib/ui/kv_error_report.h"

#include <cstdio>

#include "kv/kvtxlib/kv_locale.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/win/registry.h"

using namespace vcl;

namespace {

#include "kv/kvtxlib/ui/kv_error_report_texts.inc"

// A linear search through the included table; a hit passes the table's text to loc_text along with
// the key. A key that is not in the table comes back as the text itself, so it shows up on screen.
std::string text_of(std::string_view key) {
  for (const Error_Report_Text& t : error_report_texts)
    if (key == t.key) return loc_text(key, t.text);
  return std::string(key);
}

// Path under the current user's registry root. load_contact and save_contact must use the same
// one, or saved details would not be found again.
constexpr const char* contact_key = "Software\\Tarkvel\\Common";

// The height of 13 is only a start value. Automatic sizing is switched on last, after width and
// font are set, and stack_controls relies on the heights it gives.
TLabel* label(TComponent* owner, TWinControl* parent, int left, int top, int width, bool wrap, bool bold) {
  auto* l = new TLabel(owner);
  // Wrapping first, so the size follows the text within the given width.
  l->SetWordWrap(wrap);
  l->SetBounds(left, top, width, 13);
  l->SetParent(parent);
  if (bold) {
    l->Font()->Style = fsBold;
    l->FontChanged();
  }
  l->SetAutoSize(true);
  return l;
}

TEdit* edit(TComponent* owner, TWinControl* parent, int left, int top) {
  auto* e = new TEdit(owner);
  e->SetBounds(left, top, 300, 21);
  e->SetParent(parent);
  return e;
}

}  // namespace

// The report is held by reference and must outlive the form. No captions are set here: set_texts
// has to run before the form is shown, and it also replaces most of the top positions given below.
Tfrm_error_report::Tfrm_error_report(crash::Crash_Report& report, std::string_view title)
    : TForm(nullptr), report_(report), title_(title) {
  Name = "frm_error_report";
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(biSystemMenu);
  SetPosition(TPosition::poScreenCenter);
  Font()->Name = "Tahoma";
  Font()->Size = 8;
  FontChanged();
  SetClientWidth(600);
  SetClientHeight(563);

  pnl_logo = new TPanel(this);
  pnl_logo->SetBevelOuter(TBevelCut::bvNone);
  pnl_logo->SetColor(clWhite);
  pnl_logo->SetBounds(0, 0, 600, 50);
  pnl_logo->SetParent(this);
  pnl_logo->SetAlign(TAlign::alTop);
  pnl_bottom = new TPanel(this);
  pnl_bottom->SetBevelOuter(TBevelCut::bvNone);
  pnl_bottom->SetBounds(0, 0, 600, 42);
  pnl_bottom->SetParent(this);
  pnl_bottom->SetAlign(TAlign::alBottom);
  pnl_main = new TPanel(this);
  pnl_main->SetBevelOuter(TBevelCut::bvNone);
  pnl_main->SetParent(this);
  pnl_main->SetAlign(TAlign::alClient);

  lbl_error_bold = label(this, pnl_logo, 12, 18, 570, true, true);
  lbl_apology = label(this, pnl_main, 12, 8, 576, true, false);
  lbl_benefits = label(this, pnl_main, 12, 50, 576, false, true);
  lbl_benefit_1 = label(this, pnl_main, 20, 68, 568, true, false);
  lbl_benefit_2 = label(this, pnl_main, 20, 86, 568, true, false);
  lbl_benefit_3 = label(this, pnl_main, 20, 116, 568, true, false);
  lbl_contact = label(this, pnl_main, 12, 156, 300, false, true);
  lbl_name = label(this, pnl_main, 12, 180, 110, false, false);
  lbl_mail = label(this, pnl_main, 12, 206, 110, false, false);
  lbl_phone = label(this, pnl_main, 12, 232, 110, false, false);
  // Automatic sizing, which label() switched on, would shrink these to their text and defeat the
  // right alignment. With a fixed width they all end at 12 + 110 = 122, 8 pixels before the edits
  // at 130.
  for (TLabel* l : {lbl_name, lbl_mail, lbl_phone}) {
    l->SetAutoSize(false);
    l->SetBounds(12, l->Top(), 110, 13);
    l->SetAlignment(TAlignment::taRightJustify);
  }
  edit_name = edit(this, pnl_main, 130, 176);
  edit_mail = edit(this, pnl_main, 130, 202);
  edit_phone = edit(this, pnl_main, 130, 228);
  lbl_details = label(this, pnl_main, 12, 262, 300, false, true);
  lbl_details_description = label(this, pnl_main, 12, 280, 576, true, false);
  memo_details = new TMemo(this);
  memo_details->SetBounds(12, 300, 576, 110);
  memo_details->SetScrollBars(TScrollStyle::ssVertical);
  memo_details->SetParent(pnl_main);
  check_screenshot = new TCheckBox(this);
  check_screenshot->SetBounds(12, 416, 400, 20);
  // The screenshot is included unless the user clears the box; add_contact_fields passes the state
  // to the report.
  check_screenshot->SetChecked(true);
  check_screenshot->SetParent(pnl_main);

  lbl_show_raport_content = label(this, pnl_bottom, 12, 14, 250, false, false);
  lbl_show_raport_content->Font()->Color = clBlue;
  lbl_show_raport_content->Font()->Style = fsUnderline;
  lbl_show_raport_content->FontChanged();
  lbl_show_raport_content->SetCursor(TCursor::crHandPoint);
  lbl_show_raport_content->OnClick = [this](TObject* s) { lbl_show_raport_content_on_click(s); };
  btn_send = new TButton(this);
  btn_send->SetBounds(370, 9, 110, 25);
  btn_send->Font()->Style = fsBold;
  btn_send->FontChanged();
  // A modal result on the button ends ShowModal with that value; show_crash_report treats mrOk
  // alone as consent to send.
  btn_send->ModalResult = mrOk;
  btn_send->SetParent(pnl_bottom);
  btn_dont_send = new TButton(this);
  btn_dont_send->SetBounds(486, 9, 100, 25);
  // Escape presses this button, so it counts as not sending.
  btn_dont_send->Cancel = true;
  btn_dont_send->ModalResult = mrCancel;
  btn_dont_send->SetParent(pnl_bottom);

  OnShow = [this](TObject* s) { form_show(s); };
}

// Saves the contact details whichever way the dialog was closed. The edits still exist here,
// because the base class, which frees the owned components, is destroyed after this body.
Tfrm_error_report::~Tfrm_error_report() { save_contact(); }

void Tfrm_error_report::set_texts() {
  SetCaption(text_of("ErrorReport.Title"));
  const std::string format = text_of("ErrorReport.ErrorInProgram");
  std::string bold;
  // Only the first %s is replaced, by plain string work, so other percent signs stay as they are.
  // For "Error in %s!" at is 9: the first 9 characters, the title, then the rest from 11. A text
  // without the mark is shown unchanged, without the title.
  if (const size_t at = format.find("%s"); at != std::string::npos)
    bold = format.substr(0, at) + title_ + format.substr(at + 2);
  else
    bold = format;
  lbl_error_bold->SetCaption(bold);
  lbl_apology->SetCaption(text_of("ErrorReport.Apology"));
  lbl_benefits->SetCaption(text_of("ErrorReport.Benefits"));
  lbl_benefit_1->SetCaption(text_of("ErrorReport.Benefit1"));
  lbl_benefit_2->SetCaption(text_of("ErrorReport.Benefit2"));
  lbl_benefit_3->SetCaption(text_of("ErrorReport.Benefit3"));
  lbl_contact->SetCaption(text_of("ErrorReport.Contact"));
  lbl_name->SetCaption(text_of("ErrorReport.NameSurname"));
  lbl_mail->SetCaption(text_of("ErrorReport.Mail"));
  lbl_phone->SetCaption(text_of("ErrorReport.Phone"));
  lbl_details->SetCaption(text_of("ErrorReport.Details"));
  lbl_details_description->SetCaption(text_of("ErrorReport.DetailsDescription"));
  check_screenshot->SetCaption(text_of("ErrorReport.AppendScreenshot"));
  lbl_show_raport_content->SetCaption(text_of("ErrorReport.ShowReportContent"));
  btn_send->SetCaption(text_of("ErrorReport.Send"));
  btn_dont_send->SetCaption(text_of("ErrorReport.DontSend"));
  // Must follow the captions, since the wrapped labels get their heights from them.
  stack_controls();
}

void Tfrm_error_report::stack_controls() {
  // The texts decide their heights; everything below follows them down.
  int top = 8;
  // Places a control at the running top and moves top past it plus the gap. Calls must therefore
  // go from the top of the form downwards.
  auto next = [&top](TControl* c, int gap) {
    c->SetTop(top);
    top += c->Height() + gap;
  };
  next(lbl_apology, 10);
  next(lbl_benefits, 4);
  next(lbl_benefit_1, 2);
  next(lbl_benefit_2, 2);
  next(lbl_benefit_3, 12);
  next(lbl_contact, 8);
  for (auto [l, e] : {std::pair{lbl_name, edit_name}, std::pair{lbl_mail, edit_mail}, std::pair{lbl_phone, edit_phone}}) {
    e->SetTop(top);
    // Centres the label on its edit: heights 21 and 13 put it 4 pixels lower, and the next row
    // starts 26 below this one.
    l->SetTop(top + (e->Height() - l->Height()) / 2);
    top += e->Height() + 5;
  }
  top += 6;
  next(lbl_details, 4);
  next(lbl_details_description, 4);
  // The memo takes what is left above the check box, but at least 40. The 12 is a gap of 6 on
  // either side of the box: in a panel 471 high with top at 300 and a box of 20, the memo gets 139
  // and the box starts at 445, ending 6 above the edge.
  memo_details->SetBounds(memo_details->Left(), top, memo_details->Width(),
                          std::max(40, pnl_main->Height() - top - check_screenshot->Height() - 12));
  top += memo_details->Height() + 6;
  check_screenshot->SetTop(top);
}

// Has to run before the form is shown, because form_show chooses the focus by which edits are
// empty. Values missing from the registry give empty edits; if the key cannot be opened, the edits
// stay untouched.
void Tfrm_error_report::load_contact() {
  win::Registry_Key key;
  if (!key.create(win::Registry_Root::current_user, contact_key).ok()) return;
  // Permits save_contact to write. Without this flag, a failed load would let the destructor
  // overwrite stored details with empty edits.
  contact_loaded_ = true;
  edit_name->SetText(key.read_string("ErrorReport.ContactName").value_or(""));
  edit_mail->SetText(key.read_string("ErrorReport.ContactMail").value_or(""));
  edit_phone->SetText(key.read_string("ErrorReport.ContactPhone").value_or(""));
}

void Tfrm_error_report::save_contact() {
  // A key that could not be opened leaves the registry alone.
  if (!contact_loaded_) return;
  // The key is opened afresh, as the one in load_contact was local. Failures are dropped silently:
  // this runs from the destructor, and losing the details must not disturb closing.
  win::Registry_Key key;
  if (!key.create(win::Registry_Root::current_user, contact_key).ok()) return;
  (void)key.write_string("ErrorReport.ContactName", edit_name->Text());
  (void)key.write_string("ErrorReport.ContactMail", edit_mail->Text());
  (void)key.write_string("ErrorReport.ContactPhone", edit_phone->Text());
}

// Deleting first means an empty value removes the field, where it would otherwise keep an earlier
// value.
void Tfrm_error_report::set_report_field(std::string_view name, std::string_view value) {
  report_.delete_field(name);
  if (!value.empty()) report_.set_field(name, value);
}

// Called only after the user chose to send, and before the report is saved or uploaded, so that
// both carry these entries. The detail field is set even when the memo is empty, unlike the
// contact fields.
void Tfrm_error_report::add_contact_fields() {
  set_report_field("contact name", edit_name->Text());
  set_report_field("contact email", edit_mail->Text());
  set_report_field("contact phone", edit_phone->Text());
  report_.set_field("detail", memo_details->Text());
  report_.attach_screenshot = check_screenshot->Checked();
  report_.set_field("sender", build_report());
}

// Returns the sender line, not a report. Name and mail together give the name followed by the mail
// in angle brackets; one alone is returned as it is. With neither, the report's user name and
// computer name are joined by an at sign.
std::string Tfrm_error_report::build_report() {
  const std::string name = edit_name->Text(), mail = edit_mail->Text();
  if (name.empty() && mail.empty()) return report_.field("user name") + "@" + report_.field("computer name");
  if (mail.empty()) return name;
  if (name.empty()) return mail;
  return name + " <" + mail + ">";
}

// Focus goes to the first empty contact edit, and the return ends the search there. With all three
// filled from the registry it goes to the details memo.
void Tfrm_error_report::form_show(TObject*) {
  for (TEdit* e : {edit_name, edit_mail, edit_phone})
    if (e->Text().empty()) return e->SetFocus();
  memo_details->SetFocus();
}

// Shows the report as it stands at the click; entries typed in this dialog join it only after
// Send.
void Tfrm_error_report::lbl_show_raport_content_on_click(TObject*) {
  Tfrm_error_report_content content(report_);
  content.ShowModal();
}

// --- content viewer ------------------------------------------------------------------
Tfrm_error_report_content::Tfrm_error_report_content(const crash::Crash_Report& report) : TForm(nullptr) {
  // The report is read once, during construction, so later changes to it do not appear in an open
  // viewer.
  Name = "frm_error_report_content";
  SetBorderIcons(biSystemMenu);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(712);
  SetClientHeight(576);
  SetCaption(text_of("ErrorReport.ReportContent"));

  auto* tabs = new TPanel(this);
  tabs->SetBevelOuter(TBevelCut::bvNone);
  tabs->SetBounds(0, 0, 712, 30);
  tabs->SetParent(this);
  tabs->SetAlign(TAlign::alTop);
  tab_bug_report = new TButton(this);
  tab_bug_report->SetBounds(4, 3, 140, 24);
  tab_bug_report->SetCaption(text_of("ErrorReport.ErrorReport"));
  tab_bug_report->SetParent(tabs);
  // Two plain buttons act as tabs: 0 selects the report text, 1 the screenshot.
  tab_bug_report->OnClick = [this](TObject*) { show_page(0); };
  tab_screenshot = new TButton(this);
  tab_screenshot->SetBounds(148, 3, 140, 24);
  tab_screenshot->SetCaption(text_of("ErrorReport.Screenshot"));
  tab_screenshot->SetParent(tabs);
  tab_screenshot->OnClick = [this](TObject*) { show_page(1); };

  pnl_bottom = new TPanel(this);
  pnl_bottom->SetBevelOuter(TBevelCut::bvNone);
  pnl_bottom->SetBounds(0, 0, 712, 40);
  pnl_bottom->SetParent(this);
  pnl_bottom->SetAlign(TAlign::alBottom);
  btn_close = new TButton(this);
  btn_close->SetBounds(620, 8, 84, 25);
  btn_close->SetCaption(loc_text_by_index(loc_common_close));
  // Enter and Escape both close the viewer; its modal result is not used by the caller.
  btn_close->Default = true;
  btn_close->Cancel = true;
  btn_close->ModalResult = mrCancel;
  btn_close->SetParent(pnl_bottom);

  page = new TPanel(this);
  page->SetBevelOuter(TBevelCut::bvNone);
  page->SetParent(this);
  page->SetAlign(TAlign::alClient);
  memo = new TMemo(this);
  memo->Font()->Name = "Courier New";
  memo->Font()->Size = 8;
  memo->Font()->Pitch = TFontPitch::fpFixed;
  memo->FontChanged();
  memo->SetReadOnly(true);
  memo->SetScrollBars(TScrollStyle::ssVertical);
  memo->SetText(report.text());
  memo->SetParent(page);
  memo->SetAlign(TAlign::alClient);
  image = new TImage(this);
  image->Stretch = true;
  // Without a screenshot the picture stays empty, though its page can still be selected.
  if (!report.screenshot.isNull()) image->Picture()->Assign(report.screenshot);
  image->SetParent(page);
  image->SetAlign(TAlign::alClient);
  // The memo and the image both fill the same panel, so one has to be hidden before the form
  // appears.
  show_page(0);
}

// An index other than 0 or 1 would hide both pages.
void Tfrm_error_report_content::show_page(int index) {
  memo->SetVisible(index == 0);
  image->SetVisible(index == 1);
}

// --- the report routine --------------------------------------------------------------
Crash_Send_Outcome show_crash_report(crash::Crash_Report& report, std::string_view title, bool* sent) {
  Crash_Send_Outcome outcome;
  Tfrm_error_report dialog(report, title);
  dialog.set_texts();
  dialog.load_contact();
  // Anything but the Send button, including closing the window, means the report is not sent.
  const bool send = dialog.ShowModal() == mrOk;
  if (sent) *sent = send;
  if (send) dialog.add_contact_fields();
  // The report stays on this machine in any case: sending is the user's choice only.
  std::string path;
  // The path is kept only if saving succeeded; an empty report_file tells the caller that there is
  // no file.
  if (crash::save_report_file(report, path).ok()) outcome.report_file = path;
  if (send) {
    outcome.uploaded = crash::upload(report).ok();
    // Mail is the fallback, offered only when the upload the user agreed to has failed.
    if (!outcome.uploaded) outcome.mail_offered = crash::offer_mail(report);
  }
  return outcome;
}

void on_crash(crash::Crash_Report& report, bool* handled, std::string_view title) {
  // The optional flag is set before the dialog opens, whatever the user then decides.
  if (handled) *handled = true;
  const Crash_Send_Outcome outcome = show_crash_report(report, title);
  if (!outcome.report_file.empty()) std::fprintf(stderr, "crash report: %s\n", outcome.report_file.c_str());
  // By now the dialog has been destroyed with its function's scope, so the contact details are
  // already saved.
  crash::close_application(1);
}

void install_crash_report_dialog(std::string_view title, crash::Crash_Settings settings) {
  settings.program_title = title;
  // The handler runs long after this call returns, when the caller's view may no longer be valid,
  // so it captures its own string.
  const std::string program(title);
  crash::install([program](crash::Crash_Report& report) { on_crash(report, nullptr, program); }, std::move(settings));
}
