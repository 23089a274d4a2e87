/*
 * Shows the program's messages as dialogs and answers its questions about typing mode, screen and
 * text sizes from the running window application. The methods first test whether windows can be
 * used, and otherwise hand the call to the headless base class or return a fixed answer. Typing
 * mode is not stored here: it is asked for and changed by messages passed to the application's
 * OnMessage handler.
 */
#include "kv/kvtxlib/ui/kv_qt_ui.h"

#include <QFontMetrics>

#include "kv/kvtxlib/ui/kv_dlg_message.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_text.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

// Qt needs its own application object for fonts and windows, so the Application pointer alone is
// not enough.
bool windows_run() { return Application != nullptr && QCoreApplication::instance() != nullptr; }

// Messages of the application window about the typing mode.
constexpr unsigned msg_query_insert_mode = 0x13A4;
constexpr unsigned msg_toggle_insert_mode = 0x13A8;

QFont font_of(const Kv_Font_Request& f) {
  TFont font;
  font.Name = f.name;
  font.Size = f.size_points;
  font.Style = f.styles;
  font.Pitch = f.pitch == Kv_Font_Pitch::fixed ? TFontPitch::fpFixed : TFontPitch::fpDefault;
  font.Charset = f.charset;
  return font.to_qfont();
}

}  // namespace

int Kv_Qt_Ui::show_message_dialog(const Kv_Message_Request& request, bool* dont_show) {
  if (!windows_run()) return Kv_Headless_Ui::show_message_dialog(request, dont_show);
  // The leading :: picks the free function, since the plain name would find this method. The
  // caller's dont_show is passed on only when the request asks for that choice.
  return ::show_message_dialog(request.text, request.title, request.flags, request.extra_captions, request.captions,
                               request.with_dont_show ? dont_show : nullptr);
}

int Kv_Qt_Ui::message_box(Kv_Box_Kind kind, std::string_view text) {
  if (!windows_run()) return Kv_Headless_Ui::message_box(kind, text);
  switch (kind) {
    case Kv_Box_Kind::error:
      return ::show_message_dialog(text, "Błąd"_cp, kv_mb_ok | kv_mb_icon_error, "", "", nullptr);
    case Kv_Box_Kind::question:
      return ::show_message_dialog(text, "Uwaga", kv_mb_ok_cancel | kv_mb_icon_question, "", "", nullptr);
    case Kv_Box_Kind::plain:
      // A message of the program: under its name, with the information picture (an
      // empty title would let the desktop show the executable's name).
      return ::show_message_dialog(text, Application->Title, kv_mb_ok | kv_mb_icon_information, "", "", nullptr);
  }
  // Reached only when kind holds none of the values listed above.
  return kv_id_ok;
}

void Kv_Qt_Ui::fatal_box(std::string_view text) {
  if (!windows_run()) return Kv_Headless_Ui::fatal_box(text);
  ::show_message_dialog(text, "Error Exit", kv_mb_ok | kv_mb_icon_error, "", "", nullptr);
}

bool Kv_Qt_Ui::insert_mode() {
  if (!windows_run() || !Application->OnMessage) return true;
  // LParam starts at 1 and carries the answer back: a handler that leaves it alone means insert
  // mode, the same answer as without a handler.
  TMessage m{msg_query_insert_mode, 0, 1, 0};
  bool handled = false;
  Application->OnMessage(m, handled);
  return m.LParam != 0;
}

bool Kv_Qt_Ui::request_insert_mode(bool mode) {
  if (!windows_run() || !Application->OnMessage) return false;
  // The requested mode in both parameters: hooks read either.
  TMessage m{msg_toggle_insert_mode, mode ? 1 : 0, mode ? 1 : 0, 0};
  bool handled = false;
  Application->OnMessage(m, handled);
  // True tells that a handler took the request, not that the mode has changed.
  return handled;
}

Kv_Screen_Metrics Kv_Qt_Ui::screen_metrics() {
  if (!windows_run() || !Screen) return Kv_Headless_Ui::screen_metrics();
  Kv_Screen_Metrics m;
  m.width = Screen->Width();
  m.height = Screen->Height();
  m.virtual_width = Screen->DesktopWidth();
  m.virtual_height = Screen->DesktopHeight();
  m.pixels_per_inch = Screen->PixelsPerInch;
  return m;
}

Kv_Font_Metrics Kv_Qt_Ui::font_metrics(const Kv_Font_Request& font) {
  if (!windows_run()) return Kv_Headless_Ui::font_metrics(font);
  const QFontMetrics fm(font_of(font));
  return {fm.height(), fm.averageCharWidth()};
}

int Kv_Qt_Ui::message_text_width(std::string_view line) {
  if (!windows_run() || !Screen) return Kv_Headless_Ui::message_text_width(line);
  return QFontMetrics(Screen->MessageFont.to_qfont()).horizontalAdvance(to_qstring(line));
}

void install_qt_ui() {
  // Static because the installed pointer must stay valid after this function returns.
  static Kv_Qt_Ui ui;
  set_kv_ui(&ui);
}
