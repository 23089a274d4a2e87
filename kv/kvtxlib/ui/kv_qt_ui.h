#pragma once
// The foundation's user interface over the windows: the core's messages appear in the
// message dialog. Without a running application it answers as the headless one does
// (standard error, default buttons).
#include "kv/kvtxlib/kv_ui.h"

class Kv_Qt_Ui : public Kv_Headless_Ui {
public:
  int show_message_dialog(const Kv_Message_Request& request, bool* dont_show) override;
  int message_box(Kv_Box_Kind kind, std::string_view text) override;
  void fatal_box(std::string_view text) override;
  bool insert_mode() override;
  bool request_insert_mode(bool mode) override;
  Kv_Screen_Metrics screen_metrics() override;
  Kv_Font_Metrics font_metrics(const Kv_Font_Request& font) override;
  int message_text_width(std::string_view line) override;
};

// Installs the windows' implementation as the current Kv_Ui (for the life of the process).
void install_qt_ui();
