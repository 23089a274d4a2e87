#pragma once
// The message dialog: any text, an icon, the standard and extra buttons with their
// "#" (cancel), "$" (default) and "~" (shield) markers, and an optional "Nie pokazuj
// wiecej" check box. The arithmetic is kv_message_layout's; this form places it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kv/kvtxlib/kv_message_layout.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/access/kv_accessible.h"
#include "platform/vcl/vcl_stdctrls.h"

class Tdlg_message;

// The dialog's accessibility: a focusable, focused window named by the message.
class MessageBoxAccessible : public KV::Accessible {
public:
  explicit MessageBoxAccessible(Tdlg_message* dialog) : dialog_(dialog) {}
  std::unique_ptr<KV::Accessible> create_clone() const override;
  int get_child_count() const override { return 0; }
  std::string get_child_name(int child) const override;
  int get_child_role(int) const override { return KV::ROLE_SYSTEM_WINDOW; }
  unsigned get_child_state(int) const override { return KV::STATE_SYSTEM_FOCUSABLE | KV::STATE_SYSTEM_FOCUSED; }
  int get_focus_child() const override { return 0; }

private:
  Tdlg_message* dialog_;  // not owned
};

class Tdlg_message : public TSizeForm {
public:
  // Colour meaning "leave the form's own colours".
  static constexpr vcl::TColor no_colour = 0x1FFFFFFF;

  explicit Tdlg_message(vcl::TComponent* owner);
  ~Tdlg_message() override;

  // Sets everything up, shows the dialog modally and returns the answer: 1 OK,
  // 2 Cancel, 6 Yes, 7 No (3, 4, 5 for abort, retry, ignore), -n the n-th extra button.
  int execute(std::string_view title, std::string_view text, unsigned flags, std::string_view extra_captions,
              std::string_view captions, vcl::TColor colour = no_colour);
  // Builds the buttons; returns the width they need.
  int make_buttons(unsigned set, std::string_view extra_captions, std::string_view captions);
  // Lays out the text; returns the client width.
  int layout_text(std::string_view text, int buttons_width);

  const std::string& message_text() const { return message_text_; }
  int answer() const { return answer_; }
  const std::vector<vcl::TButton*>& buttons() const { return buttons_; }
  const std::vector<vcl::TLabel*>& labels() const { return labels_; }
  vcl::TButton* default_button() const { return default_button_; }
  vcl::TButton* cancel_button() const { return cancel_button_; }
  MessageBoxAccessible* accessible();

  vcl::TPanel* pnl_main;
  vcl::TPanel* pnl_icon;
  vcl::TImage* image;
  vcl::TPanel* pnl_message;
  vcl::TPanel* pnl_space;
  vcl::TPanel* pnl_line;
  vcl::TPanel* pnl_btns;
  vcl::TCheckBox* check_dont_show;

  void FormShow(vcl::TObject* sender);
  void FormActivate(vcl::TObject* sender);

private:
  void paint_all(vcl::TControl* control, vcl::TColor colour);
  Kv_Dialog_Buttons layout_buttons_;
  Kv_Dialog_Layout layout_;
  int answer_ = 0;
  std::vector<vcl::TButton*> buttons_;  // owned by the form (components)
  std::vector<vcl::TLabel*> labels_;    // owned by the form (components)
  vcl::TButton* cancel_button_ = nullptr;   // not owned
  vcl::TButton* default_button_ = nullptr;  // not owned
  int buttons_width_ = 0;
  int text_width_ = 0;
  std::string message_text_;
  std::unique_ptr<MessageBoxAccessible> accessible_;
};

// Shows the message dialog (no owner); with dont_show given, shows the check box and
// stores its state there. Returns the dialog's answer.
int show_message_dialog(std::string_view text, std::string_view title, unsigned flags,
                        std::string_view extra_captions, std::string_view captions, bool* dont_show);
