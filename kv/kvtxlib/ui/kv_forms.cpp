/*
 * Gives forms a shared look, a typing mode, a minimum size and a remembered position. The look
 * hook and its parameters are registered process-wide; a form copies the parameters when
 * constructed and calls the hook when shown or restyled. The INI file name is process-wide too and
 * must be set before the first TIniForm is built. Such a form needs load_position, which fixes the
 * key and section, before save_position writes under them. When windows_config is set, it replaces
 * the INI file for both loading and saving.
 */
#include "kv/kvtxlib/ui/kv_forms.h"

#include <QWidget>
#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/vcl/vcl_inifile.h"
#include "platform/win/codepage.h"

using namespace vcl;

uint8_t form_resizing = 0;

namespace {

Kv_Look_Hook registered_hook = nullptr;
Kv_Look_Params registered_params;
// Empty means not set: the TIniForm constructor then throws, and set_ini_filename accepts a name.
std::string ini_file_name;

// Message of the application window that asks for the typing mode (lParam answers).
constexpr unsigned msg_query_insert_mode = 0x13A4;

// Leading integers of "a, b, c, ..." and what follows them.
std::vector<std::string> split_list(std::string_view text) {
  std::vector<std::string> items;
  size_t start = 0;
  // The <= keeps a final empty item after a trailing comma: "a," gives "a" and "". An empty text
  // gives one empty item.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    items.emplace_back(item);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return items;
}

// True only when the whole text is one number that fits an int. Text that does not start with a
// number leaves out as it was, which lets load_position preset its defaults and ignore the result.
bool parse_int(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

void set_insert_mode_recursive(TWinControl* control, bool mode) {
  if (!control) return;
  for (int i = 0; i < control->ControlCount(); ++i) {
    TControl* c = control->Controls(i);
    // A control can both hold others and take the mode itself, so the two casts are independent.
    // Kv_Insert_Mode_Target is unrelated to TControl, hence the dynamic_cast across the bases.
    if (auto* w = dynamic_cast<TWinControl*>(c)) set_insert_mode_recursive(w, mode);
    if (auto* target = dynamic_cast<Kv_Insert_Mode_Target*>(c)) target->set_insert_mode(mode);
  }
}

// --- TSizeForm -----------------------------------------------------------------------
TSizeForm::TSizeForm(TComponent* owner) : TKVForm(owner), look_(registered_params) {}

// Forms already built keep the parameters they copied but use the new hook from their next restyle
// on, since apply_look reads the hook when called. The copy holds plain pointers, so the tables
// must outlive the forms.
void TSizeForm::set_look_hook(Kv_Look_Hook hook, const Kv_Look_Params& params) {
  registered_hook = hook;
  registered_params = params;
}

Kv_Look_Hook TSizeForm::look_hook() { return registered_hook; }

void TSizeForm::set_min_size(int min_client_width, int min_client_height) {
  min_client_width_ = min_client_width;
  min_client_height_ = min_client_height;
  design_width_ = Width();
  design_height_ = Height();
  // The window system keeps the opposite edge in place while the user drags one.
  widget()->setMinimumSize(std::max(0, min_client_width), std::max(0, min_client_height));
}

void TSizeForm::enforce_min_size() {
  SetBounds(Left(), Top(), std::max(Width(), min_client_width_), std::max(Height(), min_client_height_));
}

void TSizeForm::safe_focus(TWinControl* control) {
  if (!control || !control->CanFocus()) return;
  control->SetFocus();
}

void TSizeForm::update_look() { apply_look(this); }

void TSizeForm::apply_look(TControl* control) {
  if (registered_hook) registered_hook(control, true, look_);
}

void TSizeForm::set_insert_mode(bool insert) { set_insert_mode_recursive(this, insert); }

void TSizeForm::DoShow() {
  // The typing mode is asked once the form's controls exist: the application answers
  // through its OnMessage handler, insert when nobody answers.
  if (!insert_mode_asked_) {
    insert_mode_asked_ = true;
    TMessage m{msg_query_insert_mode, 0, 1, 0};
    bool handled = false;
    if (Application && Application->OnMessage) Application->OnMessage(m, handled);
    set_insert_mode(m.LParam != 0);
  }
  update_look();
  TKVForm::DoShow();
}

bool TSizeForm::get_geometry(Kv_Window_Geometry& out) const {
  out.left = Left();
  out.top = Top();
  out.width = Width();
  out.height = Height();
  switch (WindowState()) {
    case TWindowState::wsNormal: out.state = Kv_Window_State::normal; break;
    case TWindowState::wsMinimized: out.state = Kv_Window_State::minimized; break;
    case TWindowState::wsMaximized: out.state = Kv_Window_State::maximized; break;
  }
  // While a window is minimised or maximised, Qt keeps the bounds it will return to apart from the
  // current ones; those are the ones reported as normal.
  const QRect normal = out.state == Kv_Window_State::normal ? widget()->geometry() : widget()->normalGeometry();
  out.normal_left = out.state == Kv_Window_State::normal ? Left() : normal.x();
  out.normal_top = out.state == Kv_Window_State::normal ? Top() : normal.y();
  out.normal_width = out.state == Kv_Window_State::normal ? Width() : normal.width();
  out.normal_height = out.state == Kv_Window_State::normal ? Height() : normal.height();
  return true;
}

void TSizeForm::set_window_state(Kv_Window_State state) {
  switch (state) {
    case Kv_Window_State::normal: SetWindowState(TWindowState::wsNormal); break;
    case Kv_Window_State::minimized: SetWindowState(TWindowState::wsMinimized); break;
    case Kv_Window_State::maximized: SetWindowState(TWindowState::wsMaximized); break;
  }
}

// --- TTabForm ------------------------------------------------------------------------
TTabForm::TTabForm(TComponent* owner) : TSizeForm(owner) {
  SetBorderIcons(0);
  SetBorderStyle(TBorderStyle::bsNone);
  SetVisible(false);
}

void TTabForm::embed(TWinControl* container, TAlign align, bool visible) {
  // The parent comes first because bounds and alignment count from the container; visibility comes
  // last, so that the page does not appear at an interim place.
  SetParent(container);
  SetEnabled(true);
  SetBounds(0, 0, Width(), Height());
  SetAlign(align);
  SendToBack();
  SetVisible(visible);
}

// --- TIniForm ------------------------------------------------------------------------
KV_windows_config* TIniForm::windows_config = nullptr;

TIniForm::TIniForm(TComponent* owner) : TSizeForm(owner) {
  if (ini_file_name.empty())
    throw std::runtime_error(
        "Klasa TIniForm nie została zainicjalizowana poprawnie\nWywołaj set_ini_filename() na początku programu!"_cp);
  SetPosition(TPosition::poDesigned);
  SetBorderIcons(biSystemMenu | biMaximize);
}

void TIniForm::set_ini_filename(std::string_view name) {
  if (!ini_file_name.empty())
    throw std::runtime_error("Powtórne wywołanie set_ini_filename() w klasie TIniForm"_cp);
  ini_file_name = name;
}

const std::string& TIniForm::ini_filename() { return ini_file_name; }
void TIniForm::reset_ini_filename() { ini_file_name.clear(); }

std::string TIniForm::load_position(std::string_view id, int min_client_width, int min_client_height, int client_width,
                                    int client_height, TWindowState state, std::string_view section_name) {
  Id = id;
  section = section_name.empty() ? std::string("Windows") : std::string(section_name);
  // A requested size is raised to the minimum: 300 with a minimum of 400 gives 400.
  if (client_width) SetClientWidth(std::max(client_width, min_client_width));
  if (client_height) SetClientHeight(std::max(client_height, min_client_height));
  const Kv_Screen_Metrics screen = kv_ui().screen_metrics();
  SetBounds((screen.width - Width()) / 2, (screen.height - Height()) / 2, Width(), Height());
  SetWindowState(state);
  set_min_size(min_client_width, min_client_height);

  if (windows_config) return windows_config->restore(Id, *this);

  const TIniFile ini(ini_file_name);
  const std::string value = ini.ReadString(section, Id, "");
  if (value.empty()) return {};
  const std::vector<std::string> items = split_list(value);
  // The present bounds and the requested state serve as defaults: a missing or non-numeric item
  // leaves its entry untouched, so a shortened line can still be used.
  int numbers[5] = {Left(), Top(), Width(), Height(), int(state)};
  for (size_t i = 0; i < 5 && i < items.size(); ++i) parse_int(items[i], numbers[i]);
  int left = numbers[0], top = numbers[1], width = numbers[2], height = numbers[3];
  // Keep enough of the form on the virtual screen to grab it.
  const int w = screen.virtual_width, h = screen.virtual_height;
  // Example: on a 1920 x 1080 virtual screen with an 800 x 600 form, mx is 96 and my is 20, so
  // left ends within -704..1824 and top within 0..1060. The top never goes negative, which keeps
  // the title bar reachable.
  const int mx = std::min(width, w * 5 / 100), my = std::min(height, 20);
  left = std::max(std::min(left, w - mx), mx - width);
  top = std::max(std::min(top, h - my), 0);
  SetBounds(left, top, std::max(width, min_client_width), std::max(height, min_client_height));
  // Any other number keeps the state set above. save_position writes the number of a
  // Kv_Window_State and it is read here as a TWindowState, so both enumerations must number their
  // states alike.
  if (numbers[4] >= 0 && numbers[4] <= 2) SetWindowState(TWindowState(numbers[4]));
  // The data text is whatever follows the five numbers, commas included.
  std::string data;
  for (size_t i = 5; i < items.size(); ++i) {
    if (i > 5) data += ", ";
    data += items[i];
  }
  return data;
}

Kv_Status TIniForm::save_position(std::string_view data) {
  if (windows_config) {
    windows_config->store(Id, *this, data);
    return {};
  }
  Kv_Window_Geometry g;
  if (!get_geometry(g)) return {};
  // The normal bounds are stored even for a maximised form, so that it has a sensible size to
  // return to after the next load.
  std::string value = std::to_string(g.normal_left) + ", " + std::to_string(g.normal_top) + ", " +
                      std::to_string(g.normal_width) + ", " + std::to_string(g.normal_height) + ", " +
                      std::to_string(int(g.state));
  if (!data.empty()) value += ", " + std::string(data);
  TIniFile ini(ini_file_name);
  if (auto st = ini.EnsureFile(); !st) return st;
  return ini.WriteString(section, Id, value);
}
