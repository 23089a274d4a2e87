#pragma once
// The crash-report dialog. When something escapes, the crash reporter hands its report
// here (on the GUI thread): the dialog apologises, asks for optional contact data and
// a description, lets the user look at the report and the screenshot, and on "Wyślij
// Raport" saves the report and uploads it when an upload address is configured
// (https only), else offers the user's mail program. The contact data are kept in the
// registry for the next report. Whatever the user chooses, the program then ends with
// exit code 1.
#include <string>
#include <string_view>

#include "platform/crash/crash_reporter.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_stdctrls.h"

class Tfrm_error_report : public vcl::TForm {
public:
  Tfrm_error_report(crash::Crash_Report& report, std::string_view title);
  ~Tfrm_error_report() override;  // stores the contact data

  void set_texts();
  void load_contact();
  void save_contact();
  void add_contact_fields();
  void set_report_field(std::string_view name, std::string_view value);
  // The sender: "name <mail>", the name, the mail, or "user@computer" when both are empty.
  std::string build_report();
  void form_show(vcl::TObject* sender);
  void lbl_show_raport_content_on_click(vcl::TObject* sender);

  vcl::TPanel* pnl_logo;
  vcl::TPanel* pnl_bottom;
  vcl::TPanel* pnl_main;
  vcl::TLabel* lbl_error_bold;
  vcl::TLabel* lbl_apology;
  vcl::TLabel* lbl_benefits;
  vcl::TLabel* lbl_benefit_1;
  vcl::TLabel* lbl_benefit_2;
  vcl::TLabel* lbl_benefit_3;
  vcl::TLabel* lbl_contact;
  vcl::TLabel* lbl_details;
  vcl::TLabel* lbl_details_description;
  vcl::TMemo* memo_details;
  vcl::TCheckBox* check_screenshot;
  vcl::TButton* btn_send;
  vcl::TButton* btn_dont_send;
  vcl::TLabel* lbl_show_raport_content;
  vcl::TLabel* lbl_name;
  vcl::TLabel* lbl_mail;
  vcl::TLabel* lbl_phone;
  vcl::TEdit* edit_mail;
  vcl::TEdit* edit_phone;
  vcl::TEdit* edit_name;

  crash::Crash_Report& report() { return report_; }

private:
  void stack_controls();
  crash::Crash_Report& report_;  // not owned: the reporter's
  std::string title_;
  bool contact_loaded_ = false;
};

class Tfrm_error_report_content : public vcl::TForm {
public:
  explicit Tfrm_error_report_content(const crash::Crash_Report& report);
  void show_page(int index);  // 0 the report, 1 the screenshot

  vcl::TPanel* page;
  vcl::TButton* tab_bug_report;
  vcl::TButton* tab_screenshot;
  vcl::TMemo* memo;
  vcl::TImage* image;
  vcl::TPanel* pnl_bottom;
  vcl::TButton* btn_close;
};

// What happened on "send" (for the caller and the tests).
struct Crash_Send_Outcome {
  std::string report_file;    // saved report (Windows-1250 path), empty when that failed
  bool uploaded = false;
  bool mail_offered = false;
};

// The report routine: shows the dialog and acts on the answer; returns instead of
// ending the process (show_crash_report_and_exit ends it).
Crash_Send_Outcome show_crash_report(crash::Crash_Report& report, std::string_view title, bool* sent = nullptr);
// The crash hook: sets handled, shows the report and ends the process (exit code 1).
[[noreturn]] void on_crash(crash::Crash_Report& report, bool* handled, std::string_view title);
// Installs the crash reporter with this dialog as its handler.
void install_crash_report_dialog(std::string_view title, crash::Crash_Settings settings);
