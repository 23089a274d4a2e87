// The control library on one form. Without arguments it runs as a window; with
// --grab <folder> it writes controls-demo-unfocused.png, controls-demo-focused.png (the
// first control that takes the focus has it) and controls-demo-open.png (a combo edit's
// list open over the form) there and ends.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "cmpt/kv_choice_look.h"
#include "cmpt/kv_panel_look.h"
#include "demo_registry.h"
#include "kv/kvtxlib/ui/kv_look.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_stdctrls.h"

using namespace vcl;

namespace {

// Every family of controls, in the order of the form.
void demo_sections(Demo_Registry& demo) {
  add_panel_and_button_rows(demo);
  demo.next_column();
  add_edit_and_choice_rows(demo);
}

constexpr int label_width = 170, control_width = 340, margin = 8;

void build_form(TForm& form, const Demo_Registry& demo) {
  form.SetCaption("Vessaro - kontrolki");
  int x = margin, y = margin, bottom = 0;
  for (const Demo_Row& row : demo.rows()) {
    if (!row.make) {
      x += label_width + control_width + 2 * margin;
      y = margin;
      continue;
    }
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetCaption(row.label);
    label->SetBounds(x, y + 2, label_width, 16);
    TControl* control = row.make(&form);
    if (!control->Parent()) control->SetParent(&form);
    control->SetBounds(x + label_width, y, control_width, row.height);
    y += row.height + margin;
    bottom = std::max(bottom, y);
  }
  form.SetClientWidth(x + label_width + control_width + margin);
  form.SetClientHeight(bottom);
}

// The first windowed control of the form, depth first, that can take the focus.
TWinControl* first_focusable(TWinControl* parent) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* w = dynamic_cast<TWinControl*>(parent->Controls(i));
    if (!w) continue;
    if (w->TabStop() && w->CanFocus()) return w;
    if (TWinControl* inner = first_focusable(w)) return inner;
  }
  return nullptr;
}

bool save(const QImage& picture, const std::string& path) {
  const bool saved = picture.save(QString::fromStdString(path));
  if (!saved) std::fprintf(stderr, "Nie można zapisać %s\n", path.c_str());
  return saved;
}

bool grab(TForm& form, const std::string& path) {
  Application->ProcessMessages();
  return save(form.widget()->grab().toImage(), path);
}

// The form with a top-most window over it, as the screen shows them; the picture grows
// where the window reaches past the form.
bool grab_with_window(TForm& form, QWidget* window, const std::string& path) {
  Application->ProcessMessages();
  const QPoint form_at = form.widget()->mapToGlobal(QPoint(0, 0));
  const QRect over = window->geometry().translated(-form_at);
  const QRect all = QRect(QPoint(0, 0), form.widget()->size()).united(over);
  QImage picture(all.size(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.drawPixmap(0, 0, form.widget()->grab());
  p.drawPixmap(over.topLeft(), window->grab());
  p.end();
  return save(picture, path);
}

}  // namespace

int main(int argc, char** argv) {
  const bool grabbing = argc == 3 && std::strcmp(argv[1], "--grab") == 0;
  // Pictures need no display.
  if (grabbing && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  start_application(argc, argv);
  int result = 0;
  {
    Demo_Registry demo;
    demo_sections(demo);
    TForm form(nullptr);
    build_form(form, demo);
    kv_register_panel_look_rules();
    kv_register_choice_look_rules();
    app_look_hook(&form, false, Kv_Look_Params{});
    form.Show();
    for (const auto& step : demo.after_show_steps()) step();
    Application->ProcessMessages();
    if (grabbing) {
      const std::string folder = argv[2];
      if (!grab(form, folder + "/controls-demo-unfocused.png")) result = 1;
      if (TWinControl* first = first_focusable(&form)) first->SetFocus();
      if (!grab(form, folder + "/controls-demo-focused.png")) result = 1;
      if (demo.drop_down())
        if (QWidget* window = demo.drop_down()(); !grab_with_window(form, window, folder + "/controls-demo-open.png"))
          result = 1;
    } else {
      Application->MainForm = &form;
      Application->Run();
    }
  }
  stop_application();
  return result;
}
