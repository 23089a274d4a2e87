#pragma once
// KV_save_dialog: the save dialog of the grids' export and of the program's own saving,
// with one check box under the standard controls, "Otwórz w domyślnym programie". The
// box shows OpenAfterwards when the dialog opens and the flag follows every change of the
// box, so the user's last choice holds for the next showing.
#include "platform/vcl/vcl_dialogs.h"

class KV_save_dialog : public vcl::TSaveDialog {
public:
  explicit KV_save_dialog(vcl::TComponent* owner) : vcl::TSaveDialog(owner) {}
  bool OpenAfterwards = true;
  static const char* const CheckBoxCaption;  // Windows-1250

protected:
  void prepare_qt_dialog(QFileDialog& dialog) override;
  void read_hook_answers() override { OpenAfterwards = vcl::answer_check_box(this, OpenAfterwards); }
};
