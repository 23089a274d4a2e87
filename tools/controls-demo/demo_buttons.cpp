// The demo rows of the panels, buttons, group box and splitter, with a plain set of
// button painters (the program's skin brings its own).
#include <QImage>
#include <QPainter>

#include "cmpt/kv_button.h"
#include "cmpt/kv_caption_panel.h"
#include "cmpt/kv_custom_button.h"
#include "cmpt/kv_panel.h"
#include "cmpt/kv_splitter.h"
#include "cmpt/kv_sum_panel.h"
#include "demo_registry.h"
#include "platform/vcl/vcl_buttons.h"
#include "platform/vcl/vcl_text.h"

using namespace vcl;

namespace {

// Gives the controls Windows-1250 bytes from UTF-8 literals. Text with Polish letters has to pass
// through here both when it is set as a caption and when it is compared with one.
std::string pl(const char* utf8) { return to_cp1250(QString::fromUtf8(utf8)); }

// Faces of the flat buttons: nothing at rest, a light face with a frame under the mouse,
// a darker one pressed; a button with a menu shows its drop-down part.
void install_plain_painters() {
  auto face = [](KV_custom_button* b, TCanvas* c, TColor fill, TColor frame) {
    const TRect r = b->ClientRect();
    fill_rect_color(c, r, fill);
    c->Brush.Color = frame;
    c->FrameRect(r);
    if (b->PopupMenu() && !b->WholeBtnDropDown) {
      // The divider stands DropDownWidth pixels in from the right edge, and is left out when the
      // whole button opens the menu, as there is no separate part to mark off.
      const int x = r.right - b->DropDownWidth;
      draw_vert_line(c, x, r.top + 2, r.bottom - 2, frame);
    }
  };
  auto arrow = [](KV_custom_button* b, TCanvas* c) {
    if (!b->PopupMenu()) return;
    const int x = b->Width() - b->DropDownWidth / 2 - 3, y = b->Height() / 2 - 1;
    // Three one-pixel strips, 6, 4 and 2 pixels wide, each a pixel further in and down, make a
    // triangle pointing down. The 3 subtracted from x is half the widest strip, which centres it
    // in the drop-down part.
    for (int i = 0; i < 3; ++i) fill_rect_color(c, {x + i, y + i, x + 6 - i, y + i + 1}, b->Enabled() ? clBlack : clGray);
  };
  // The painters sit in static members and run long after this function has returned, so they hold
  // face and arrow by copy; references to these locals would dangle.
  KV_custom_button::m_draw_normal = [arrow](KV_custom_button* b, TCanvas* c) {
    if (b->Separator()) draw_vert_line(c, b->Width() / 2, 2, b->Height() - 2, 0xC0A080);
    arrow(b, c);
  };
  KV_custom_button::m_draw_hover = [face, arrow](KV_custom_button* b, TCanvas* c) {
    // The fill covers the whole button in both cases; its shade alone tells whether the mouse is
    // over the drop-down part, which gets the lighter one.
    face(b, c, b->over_drop_down() ? 0xFFF4E8 : 0xFFE7D0, 0xE3B28D);
    arrow(b, c);
  };
  KV_custom_button::m_draw_down = [face, arrow](KV_custom_button* b, TCanvas* c) {
    face(b, c, 0xF0C8A0, 0xC08050);
    arrow(b, c);
  };
}

// Round pictures with soft (alpha) edges, one per colour.
TImageList* round_pictures(TComponent* owner, int size, std::initializer_list<QColor> colours) {
  auto* list = new TImageList(owner, size, size);
  for (const QColor& colour : colours) {
    QImage picture(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the antialiased edge blends with what is already
    // there, so the picture must be cleared first.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(140));
    // The inset of 1 leaves room for the outline: at size 12 the ellipse spans 1 to 11 and the pen
    // adds half a pixel on each side, so nothing is cut off.
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    p.end();
    TBitmap bitmap;
    bitmap.Assign(picture);
    list->Add(bitmap);
  }
  return list;
}

// A borderless panel to hold a row of several controls.
TPanel* row_holder(TWinControl* parent) {
  // A row's factory returns one control, and build_form sets bounds on that one alone. The
  // controls inside a holder therefore need their own positions, relative to the holder.
  auto* holder = new TPanel(parent);
  holder->SetParent(parent);
  holder->SetBevelOuter(TBevelCut::bvNone);
  holder->Tag = -1;  // the look gives it its parent's colour
  return holder;
}

}  // namespace

// Only the painters are installed at once. The factories run later, when build_form goes through
// the rows, so the Demo_Registry that some of them capture by reference must still exist then.
void add_panel_and_button_rows(Demo_Registry& demo) {
  install_plain_painters();

  demo.add("KV_Panel", 34, [](TWinControl* p) {
    auto* panel = new KV_Panel(p);
    panel->SetCaption(pl("Panel z gradientem"));
    panel->set_grad(1, 0xFFF8F0);
    panel->set_grad(0, 0xF0D0B0);
    return panel;
  });
  demo.add(pl("KV_Panel (obniżony)"), 34, [](TWinControl* p) {
    auto* panel = new KV_Panel(p);
    panel->SetBevelOuter(TBevelCut::bvLowered);
    panel->SetBevelInner(TBevelCut::bvRaised);
    panel->SetBorderWidth(2);
    panel->SetAlignment(TAlignment::taLeftJustify);
    panel->SetCaption(pl("  Dwa fazowania, ramka 2 px"));
    return panel;
  });
  demo.add("KV_CaptionPanel", 70, [](TWinControl* p) {
    auto* panel = new KV_CaptionPanel(p);
    panel->SetCaption(pl("Szczegóły (kliknij pasek)"));
    auto* body = new TLabel(panel);
    body->SetParent(panel);
    body->SetBounds(8, 30, 300, 16);
    body->SetCaption(pl("Treść panelu; zwinięty zostaje tylko pasek."));
    return panel;
  });
  demo.add(pl("KV_CaptionPanel (zwinięty)"), 40, [&demo](TWinControl* p) {
    auto* panel = new KV_CaptionPanel(p);
    panel->SetCaption(pl("Zwinięty"));
    panel->set_image_list(round_pictures(panel, 12, {QColor(80, 140, 220), QColor(240, 160, 40)}));
    panel->set_images(0, 1);
    panel->set_images(1, 0);
    // Collapsing waits for the steps main runs after Show, by which time build_form has set the
    // panel's bounds and the look has been applied.
    demo.after_show([panel] { panel->set_expanded(false); });
    return panel;
  });
  demo.add("KV_sum_panel", 24, [](TWinControl* p) {
    // build_form stretches the returned control to the full column width; the holder takes that,
    // so the sum panel inside is not stretched with it.
    auto* holder = row_holder(p);
    auto* sum = new KV_sum_panel(holder);
    sum->SetParent(holder);
    sum->SetHeight(24);
    sum->MinWidth = 80;
    sum->set_text(pl("Razem: 12 345,67 zł"));
    return holder;
  });
  demo.add("KV_Button", 64, [](TWinControl* p) {
    auto* holder = row_holder(p);
    TImageList* pictures = round_pictures(holder, 28, {QColor(70, 130, 210), QColor(60, 170, 90), QColor(220, 80, 60)});
    TImageList* marks = round_pictures(holder, 10, {QColor(250, 200, 40)});
    const char* captions[] = {"Morvena", "Norma", "Rodos"};
    for (int i = 0; i < 3; ++i) {
      auto* button = new KV_Button(holder);
      button->SetParent(holder);
      button->SetBounds(i * 86, 0, 80, 64);
      button->Type = bt_RADIO_BUTTON;
      button->ImageAlign = at_BOTTOM;
      button->set_img_list(pictures);
      button->set_icon_list(marks);
      button->set_img_i(i);
      button->set_check_i(0);
      // These captions are plain ASCII, which has the same bytes in Windows-1250, so they do not
      // need pl.
      button->SetCaption(captions[i]);
      button->Colors()->set_color(kci_gradient_hi, 0xFFFBF7);
      button->Colors()->set_color(kci_gradient_lo, 0xF5DEC8);
      // The three buttons show three states: the first checked, the second plain, the third
      // disabled.
      if (i == 0) button->set_checked(true);
      if (i == 2) button->set_enabled(false);
    }
    return holder;
  });
  demo.add("KV_custom_button", 24, [](TWinControl* p) {
    auto* holder = row_holder(p);
    TImageList* pictures = round_pictures(holder, 16, {QColor(70, 130, 210), QColor(60, 170, 90)});
    // This menu gets no entries here; it makes PopupMenu() non-null, which the painters test
    // before drawing the arrow and divider. The two entries hang under history, which the button
    // receives separately.
    auto* menu = new TPopupMenu(holder);
    auto* history = new TMenuItem(holder);
    for (const char* caption : {"Wstaw wiersz", "Usuń wiersz"}) {
      auto* item = new TMenuItem(nullptr);
      item->Caption = pl(caption);
      history->Add(item);
    }
    struct Spec {
      const char* caption;
      int image;
      int width;
    };
    // With a gap of 2 after each button, the widths add up to 50+2+86+2+66+2+8+2+86+2+34 = 340,
    // exactly the column width build_form gives the holder. A wider button would push the last one
    // past its edge.
    const Spec specs[] = {{"Zwykły", -1, 50}, {"Wskazany", 0, 86}, {"Wciśnięty", -1, 66}, {"", -1, 8},
                          {"Wyłączony", 1, 86}, {"", 0, 34}};
    int x = 0;
    for (const Spec& spec : specs) {
      auto* button = new KV_custom_button(holder);
      button->SetParent(holder);
      button->SetBounds(x, 0, spec.width, 24);
      button->SetCaption(pl(spec.caption));
      button->set_image_list(pictures);
      button->set_image_index(spec.image);
      x += spec.width + 2;
      const std::string caption = pl(spec.caption);
      // The caption selects the state to show, so changing one in specs means changing its
      // comparison here as well.
      if (caption == "Wskazany") button->set_selected(true);
      if (caption == pl("Wciśnięty")) {
        button->SetGroupIndex(1);
        button->SetDown(true);
      }
      // Two specs have an empty caption and only the width separates them: 8 is the separator, 34
      // the button with the menu.
      if (caption.empty() && spec.width == 8) button->set_separator(true);
      if (caption == pl("Wyłączony")) button->SetEnabled(false);
      if (caption.empty() && spec.width > 8) {
        button->SetPopupMenu(menu);
        button->set_menu_item(history);
      }
    }
    return holder;
  });
  demo.add("TSpeedButton", 24, [&demo](TWinControl* p) {
    auto* holder = row_holder(p);
    const char* captions[] = {"Zwykły", "Wciśnięty", "Wyłączony"};
    for (int i = 0; i < 3; ++i) {
      auto* button = new TSpeedButton(holder);
      button->SetParent(holder);
      button->SetBounds(i * 90, 0, 84, 24);
      button->SetCaption(pl(captions[i]));
      // The group comes before SetDown because a VCL speed button with group index 0 cannot stay
      // down.
      button->SetGroupIndex(i == 1 ? 1 : 0);
      button->SetDown(i == 1);
      button->SetEnabled(i != 2);
      // The look makes speed buttons flat; these show the themed push button.
      demo.after_show([button] { button->SetFlat(false); });
    }
    return holder;
  });
  demo.add("KV_GroupBox", 60, [](TWinControl* p) {
    auto* box = new KV_GroupBox(p);
    box->SetCaption(pl("Zakres stron"));
    auto* inside = new TLabel(box);
    inside->SetParent(box);
    inside->SetBounds(12, 24, 300, 16);
    inside->SetCaption(pl("Od strony 1 do strony 12"));
    return box;
  });
  demo.add("KV_splitter", 60, [](TWinControl* p) {
    auto* holder = row_holder(p);
    holder->SetBevelOuter(TBevelCut::bvLowered);
    auto* left = new KV_Panel(holder);
    left->SetParent(holder);
    left->SetWidth(120);
    left->SetAlign(TAlign::alLeft);
    left->SetCaption(pl("Lewy"));
    auto* splitter = new KV_splitter(holder);
    splitter->SetParent(holder);
    // Controls aligned left are ordered by their left edge, so starting at 120, the width of the
    // left panel, keeps the splitter on that panel's right. The client-aligned panel then fills
    // the rest.
    splitter->SetBounds(120, 0, 8, 60);
    splitter->SetAlign(TAlign::alLeft);
    auto* right = new KV_Panel(holder);
    right->SetParent(holder);
    right->SetAlign(TAlign::alClient);
    right->SetCaption(pl("Przeciągnij pasek"));
    return holder;
  });
}
