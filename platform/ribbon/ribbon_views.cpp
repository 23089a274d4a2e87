/*
 * Shows bar item links as widgets in four styles, and stacks such views as rows in drop-down
 * windows. A Link_View reads the caption, state and value from its item when it measures or
 * paints, and itself keeps the hover, press and key marks and the state last announced. A click
 * runs from the mouse release through press to the item, then through on_clicked to the popup,
 * which asks the manager to close. The popup's keys go through walk_key, which moves a mark over
 * the stops or presses the marked one. However a popup closes, finish does its work once and
 * releases the hosted controls before the close handler runs.
 */
#include "platform/ribbon/ribbon_views.h"

#include <QAccessible>
#include <QFocusFrame>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>

#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_buttons.h"
#include "platform/vcl/vcl_mouse.h"
#include "platform/vcl/vcl_radio.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/vcl/vcl_winevents.h"
#include "platform/vcl/vcl_text.h"

namespace vcl {

// The last return serves "Blue" and any other name, so an unknown scheme still gets a full set of
// colours.
Ribbon_Colors Ribbon_Colors::of(std::string_view scheme) {
  if (scheme == "Black")
    return {QColor(0x53, 0x53, 0x53), QColor(0x6a, 0x6a, 0x6a), QColor(0x40, 0x40, 0x40), QColor(0xe0, 0xe0, 0xe0),
            QColor(0xf4, 0xf4, 0xf4), QColor(0xff, 0xd8, 0x6b), QColor(0xfb, 0xa8, 0x3c), QColor(0x8a, 0x8a, 0x8a),
            QColor(0x30, 0x30, 0x30)};
  if (scheme == "Silver")
    return {QColor(0xe7, 0xea, 0xee), QColor(0xf3, 0xf4, 0xf6), QColor(0xb9, 0xbe, 0xc6), QColor(0x4c, 0x53, 0x5c),
            QColor(0x20, 0x20, 0x20), QColor(0xff, 0xe7, 0x9b), QColor(0xfc, 0xc3, 0x6a), QColor(0xff, 0xff, 0xff),
            QColor(0x9a, 0xa0, 0xa8)};
  return {QColor(0xbf, 0xdb, 0xff), QColor(0xdb, 0xe8, 0xf9), QColor(0x8d, 0xb2, 0xe3), QColor(0x15, 0x42, 0x8b),
          QColor(0x15, 0x42, 0x8b), QColor(0xff, 0xe7, 0x9b), QColor(0xfc, 0xc3, 0x6a), QColor(0xff, 0xff, 0xff),
          QColor(0x6f, 0x95, 0xc9)};
}

namespace {

constexpr int SMALL_HEIGHT = 22;
constexpr int LARGE_HEIGHT = 66;
constexpr int MENU_ROW_HEIGHT = 24;
// Holds a 32 pixel picture with 4 pixels above and below.
constexpr int MENU_LARGE_ROW_HEIGHT = 40;
// The width set aside for an arrow; the triangle from draw_arrow is narrower, 6 pixels across.
constexpr int ARROW = 11;

// The view's widget: paints through the view and reports the mouse entering and leaving.
class Link_Widget : public Bridge<QWidget> {
public:
  Link_Widget() : Bridge<QWidget>(nullptr) { setMouseTracking(true); }
  // The cast rests on Link_View's constructor storing itself in control. The event handlers test
  // control for null before they call this.
  Link_View* view() const { return static_cast<Link_View*>(control); }

protected:
  void paintEvent(QPaintEvent*) override {
    if (!control) return;
    QPainter painter(this);
    view()->paint(painter);
    if (view()->key_focused()) {
      painter.setPen(QPen(view()->colors.text, 1, Qt::DotLine));
      painter.setBrush(Qt::NoBrush);
      // drawRect puts its right and bottom lines one pixel past the rectangle's size, so taking 2
      // off there leaves the same one-pixel margin as at the left and top.
      painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
  }
  void enterEvent(QEnterEvent* e) override {
    Bridge<QWidget>::enterEvent(e);
    if (control) view()->entered();
  }
  void leaveEvent(QEvent* e) override {
    Bridge<QWidget>::leaveEvent(e);
    if (control) view()->left();
  }
};

// Looks in the list of the wanted size first and falls back to the other one. Null means no
// picture at all; measure and paint both use that to move a small button's caption into the
// picture's place.
const QImage* image_of(const TdxBarItem& item, bool large) {
  TdxBarManager* m = item.BarManager();
  if (!m) return nullptr;
  if (large && m->LargeImages)
    if (const QImage* i = m->LargeImages->image(item.LargeImageIndex())) return i;
  if (m->Images)
    if (const QImage* i = m->Images->image(item.ImageIndex())) return i;
  // A large picture in a small place is shrunk later by draw_image.
  if (!large && m->LargeImages) return m->LargeImages->image(item.LargeImageIndex());
  return nullptr;
}

// Measuring and painting both take the font from here, so the widths reserved match the text
// drawn.
QFont font_of(const TdxBarItem& item) {
  return item.BarManager() ? item.BarManager()->Font.to_qfont() : TFont().to_qfont();
}

// A large button's caption on one line, or two when it has words (split where the
// longer line is shortest).
std::vector<QString> large_caption_lines(const QString& caption, const QFontMetrics& fm) {
  // Tries a split at each space and keeps the one whose wider line is narrowest. If a caption of
  // 90 splits into 30 and 56 or into 60 and 26, the first wins with 56. On a tie the earlier split
  // stays, and an empty caption still gives one empty line.
  std::vector<QString> lines{caption};
  int best = fm.horizontalAdvance(caption);
  for (int i = caption.indexOf(' '); i > 0; i = caption.indexOf(' ', i + 1)) {
    const QString a = caption.left(i), b = caption.mid(i + 1);
    const int w = std::max(fm.horizontalAdvance(a), fm.horizontalAdvance(b));
    if (w < best) best = w, lines = {a, b};
  }
  return lines;
}

void draw_image(QPainter& p, const QImage* image, QRect box, bool enabled) {
  if (!image) return;
  // Pictures are shrunk but never enlarged. One of 64 x 32 in a 32 x 32 box becomes 32 x 16 and
  // sits 8 pixels down; one of 16 x 16 keeps its size and is centred.
  QSize size = image->size().scaled(box.size(), Qt::KeepAspectRatio);
  if (image->width() <= box.width() && image->height() <= box.height()) size = image->size();
  const QRect target(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                     size.width(), size.height());
  // Save and restore keep the faded opacity from reaching the caption drawn afterwards.
  p.save();
  if (!enabled) p.setOpacity(0.35);
  p.drawImage(target, *image);
  p.restore();
}

void draw_arrow(QPainter& p, int cx, int cy, const QColor& color) {
  QPainterPath path;
  path.moveTo(cx - 3, cy - 1);
  path.lineTo(cx + 3, cy - 1);
  path.lineTo(cx, cy + 2);
  path.closeSubpath();
  p.fillPath(path, color);
}

}  // namespace

// ---- Link_View -----------------------------------------------------------------

Link_View::Link_View(TComponent* owner, TdxBarItemLink& link, Style style)
    : TControl(owner, new Link_Widget()), colors(Ribbon_Colors::of("Blue")), link_(link), style_(style) {
  // Paint and mouse events reach the view through this pointer; while it is null the widget
  // ignores them.
  static_cast<Link_Widget*>(widget_)->control = this;
  // Rows never take Qt's focus. In a drop-down the popup marks the current row itself, through
  // set_key_focused.
  widget_->setFocusPolicy(Qt::NoFocus);
  if (auto* spin_item = dynamic_cast<TdxBarSpinEdit*>(item())) {
    spin_ = new QSpinBox(widget_);
    spin_->setFont(font_of(*spin_item));
    spin_->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(spin_, &QSpinBox::valueChanged, spin_, [this](int v) {
      // refresh writes to the spin box too; without this guard its writes would come back as input
      // from the user.
      if (spin_updating_) return;
      if (auto* s = dynamic_cast<TdxBarSpinEdit*>(item())) s->user_changed(v);
    });
  }
  // Taken before the first refresh, so that opening a view announces nothing as changed.
  announced_ = shown_state();
  refresh();
}

Link_View::~Link_View() = default;

// The link must have an item, as it is used here unchecked. Down counts for checked-style buttons
// alone, and value stays 0 for items that are neither progress bar nor spin.
Link_View::Shown_State Link_View::shown_state() const {
  const TdxBarItem* it = item();
  auto* button = dynamic_cast<const TdxBarButton*>(it);
  int value = 0;
  if (auto* p = dynamic_cast<const TdxBarProgressItem*>(it)) value = p->Position();
  else if (auto* s = dynamic_cast<const TdxBarSpinEdit*>(it)) value = s->Value();
  return {it->Enabled(), button && button->ButtonStyle == TdxBarButtonStyle::bsChecked && button->Down(), value};
}

void Link_View::announce_changes() {
  const Shown_State now = shown_state();
  if (now.enabled != announced_.enabled || now.down != announced_.down) {
    QAccessible::State changed;
    // These flags tell which states changed, not what they are now; a listener reads the new state
    // from the widget.
    changed.disabled = now.enabled != announced_.enabled;
    changed.checked = changed.pressed = now.down != announced_.down;
    QAccessibleStateChangeEvent e(widget_, changed);
    notify_accessibility(e);
  }
  if (now.value != announced_.value) {
    QAccessibleValueChangeEvent e(widget_, now.value);
    notify_accessibility(e);
  }
  announced_ = now;
}

namespace {

// Sub items and drop-down buttons show an arrow, except as rows of a menu.
bool shows_drop_arrow(const TdxBarItem& item, Link_View::Style style) {
  // As a menu row, a sub item gets its arrow from paint's menu_row case, at the right edge.
  if (dynamic_cast<const TdxBarSubItem*>(&item)) return style != Link_View::Style::menu_row;
  auto* b = dynamic_cast<const TdxBarButton*>(&item);
  return b && b->ButtonStyle == TdxBarButtonStyle::bsDropDown && b->DropDownMenu;
}

}  // namespace

bool Link_View::has_drop_arrow() const { return shows_drop_arrow(*item(), style_); }

// Width of the part that opens a menu apart from the rest of the button, 11 + 3 = 14, or 0 when
// there is no such part. A sub item gives 0 although it shows an arrow, since a click anywhere on
// it opens it.
int Link_View::arrow_width() const {
  auto* b = dynamic_cast<const TdxBarButton*>(item());
  return b && b->ButtonStyle == TdxBarButtonStyle::bsDropDown && b->DropDownMenu ? ARROW + 3 : 0;
}

TPoint Link_View::preferred_size() const { return measure(link_, style_); }

// Works from the link alone, so a popup can find its width before any row exists. The sums here
// have to follow the offsets used in paint.
TPoint Link_View::measure(const TdxBarItemLink& link, Style style) {
  const TdxBarItem& item = *link.Item();
  const QFontMetrics fm(font_of(item));
  const QString caption = to_qstring(item.DisplayCaption());
  const int text = caption.isEmpty() ? 0 : fm.horizontalAdvance(caption);
  const bool arrow = shows_drop_arrow(item, style);
  // A caption 40 wide and a spin of 60 give 40 + 6 + 60 + 2 = 108. Spins and progress bars are
  // settled before UserWidth is looked at, so it has no effect on them.
  if (auto* s = dynamic_cast<const TdxBarSpinEdit*>(&item)) return {(text ? text + 6 : 0) + s->Width + 2, SMALL_HEIGHT};
  if (auto* p = dynamic_cast<const TdxBarProgressItem*>(&item)) return {(text ? text + 6 : 0) + p->Width, SMALL_HEIGHT};
  if (link.UserWidth > 0 && style != Style::menu_row)
    return {link.UserWidth, style == Style::large ? LARGE_HEIGHT : SMALL_HEIGHT};
  switch (style) {
    case Style::large: {
      int w = 0;
      for (const QString& l : large_caption_lines(caption, fm)) w = std::max(w, fm.horizontalAdvance(l));
      // A longest line of 50 with an arrow gives 50 + 11 + 10 = 71; short captions are held at 42.
      return {std::max(w + (arrow ? ARROW : 0) + 10, 42), LARGE_HEIGHT};
    }
    // With a picture, a caption of 50 and an arrow the width is 3 + 16 + 4 + 50 + 14 + 4 = 91. The
    // first three make 23, where paint starts the caption.
    case Style::small:
      if (dynamic_cast<const TdxBarStatic*>(&item)) return {text + 6, SMALL_HEIGHT};
      // A link without a picture gives its caption the picture's place too.
      return {(image_of(item, false) ? 3 + 16 + (text ? 4 : 0) : 3) + text + (arrow ? ARROW + 3 : 0) + 4, SMALL_HEIGHT};
    case Style::glyph: return {22, 22};
    case Style::menu_row: {
      const std::string keys = ShortCutToText(item.ShortCut());
      const int shortcut = keys.empty() ? 0 : fm.horizontalAdvance(to_qstring(keys)) + 24;
      const bool large = link.Large();
      // A normal row with a caption of 80 and a shortcut text of 40 comes to 30 + 80 + (40 + 24) +
      // 24 = 198.
      return {(large ? 44 : 30) + text + shortcut + 24, large ? MENU_LARGE_ROW_HEIGHT : MENU_ROW_HEIGHT};
    }
  }
  return {0, 0};
}

void Link_View::refresh() {
  if (auto* s = dynamic_cast<TdxBarSpinEdit*>(item()); s && spin_) {
    // Range and value changes below make the spin box emit valueChanged; the flag lets the handler
    // tell them from typing.
    spin_updating_ = true;
    // Blank: one value, shown as the special text, which is a blank.
    spin_->setSpecialValueText(s->Blank() ? QStringLiteral(" ") : QString());
    // The range goes before the value, because QSpinBox clamps a value to its range. When blank,
    // minimum and maximum are both the value, and Qt shows the special text whenever the value is
    // at the minimum.
    spin_->setRange(s->Blank() ? s->Value() : s->MinValue(), s->Blank() ? s->Value() : s->MaxValue());
    spin_->setValue(s->Value());
    spin_->setSuffix(s->Blank() ? QString() : to_qstring(s->Suffix()));
    spin_->setEnabled(s->Enabled());
    spin_updating_ = false;
    // The item's Width may have changed since the last layout.
    layout_spin();
  }
  widget_->setEnabled(item()->Enabled());
  // Screen readers hear what changed.
  announce_changes();
  Invalidate();
}

// The spin box is placed by hand, so it has to follow each new size of the view.
void Link_View::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  layout_spin();
}

void Link_View::layout_spin() {
  auto* s = dynamic_cast<TdxBarSpinEdit*>(item());
  if (!spin_ || !s) return;
  // The spin sits at the right edge, one pixel in. In a view of 108 x 22 with a Width of 60 it
  // gets x = 108 - 60 - 1 = 47 and a height of 20; a view narrower than Width shrinks it.
  const int w = std::min(s->Width, std::max(Width(), 1));
  spin_->setGeometry(std::max(Width() - w - 1, 0), 1, w, std::max(Height() - 2, 1));
}

// Draws the highlight first, then the content over it. Spins and progress bars look the same in
// every style, so they return before the switch.
void Link_View::paint(QPainter& p) {
  TdxBarItem& it = *item();
  const QRect r(0, 0, Width(), Height());
  p.setFont(font_of(it));
  const bool enabled = it.Enabled();
  auto* button = dynamic_cast<TdxBarButton*>(&it);
  const bool down = button && button->ButtonStyle == TdxBarButtonStyle::bsChecked && button->Down();
  // Captions, spins and progress bars get no highlight, as they are not commands.
  const bool plain = dynamic_cast<TdxBarStatic*>(&it) || dynamic_cast<TdxBarSpinEdit*>(&it) ||
                     dynamic_cast<TdxBarProgressItem*>(&it);
  if (!plain && enabled && (hot_ || pressed_ || down)) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half-pixel inset centres the one-pixel pen on pixels, so the straight sides stay sharp
    // with antialiasing on.
    frame.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    // A press wins over all else. A button that is down shows the pressed colour at rest and turns
    // to the hot colour under the mouse.
    p.fillPath(frame, pressed_ || (down && !hot_) ? colors.pressed : colors.hot);
    p.setPen(colors.pressed.darker(115));
    p.drawPath(frame);
    p.setRenderHint(QPainter::Antialiasing, false);
  }
  const QColor text_color = enabled ? colors.text : QColor(0x8d, 0x8d, 0x8d);
  p.setPen(text_color);
  const QString caption = to_qstring(it.DisplayCaption());
  const QFontMetrics fm(p.font());

  if (auto* s = dynamic_cast<TdxBarSpinEdit*>(&it)) {
    if (!caption.isEmpty()) p.drawText(QRect(2, 0, Width() - s->Width - 4, Height()), Qt::AlignVCenter, caption);
    return;
  }
  if (auto* g = dynamic_cast<TdxBarProgressItem*>(&it)) {
    int x = 2;
    if (!caption.isEmpty()) {
      p.drawText(QRect(2, 0, Width(), Height()), Qt::AlignVCenter, caption);
      x += fm.horizontalAdvance(caption) + 4;
    }
    const QRect bar(x, 5, std::max(Width() - x - 2, 4), Height() - 10);
    p.fillRect(bar, Qt::white);
    // At least 1, so equal Min and Max do not divide by zero.
    const int span = std::max(g->Max() - g->Min(), 1);
    // A bar 102 wide with Min 0, Max 200 and Position 50 fills 100 * 50 / 200 = 25 pixels, inside
    // the one-pixel frame.
    const int filled = (bar.width() - 2) * (g->Position() - g->Min()) / span;
    p.fillRect(QRect(bar.x() + 1, bar.y() + 1, filled, bar.height() - 2), QColor(0x3c, 0xb3, 0x4a));
    p.setPen(colors.frame);
    p.drawRect(bar.adjusted(0, 0, -1, -1));
    return;
  }
  switch (style_) {
    case Style::large: {
      draw_image(p, image_of(it, true), QRect(0, 3, Width(), 32), enabled);
      const auto lines = large_caption_lines(caption, fm);
      int y = 38;
      for (size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        // The arrow follows the last line and is centred together with it, so that line's text
        // moves left by half of ARROW.
        const int w = fm.horizontalAdvance(lines[i]) + (last && has_drop_arrow() ? ARROW : 0);
        const int x = (Width() - w) / 2;
        p.drawText(x, y + fm.ascent(), lines[i]);
        if (last && has_drop_arrow()) draw_arrow(p, x + w - ARROW / 2, y + fm.height() / 2, text_color);
        y += fm.height();
      }
      if (lines.size() == 1 && has_drop_arrow() && caption.isEmpty()) draw_arrow(p, Width() / 2, y + 6, text_color);
      break;
    }
    case Style::small: {
      if (dynamic_cast<TdxBarStatic*>(&it)) {
        p.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignVCenter, caption);
        break;
      }
      const QImage* image = image_of(it, false);
      draw_image(p, image, QRect(3, 3, 16, 16), enabled);
      const int text_left = image ? 23 : 3;
      if (!caption.isEmpty()) p.drawText(QRect(text_left, 0, Width() - text_left, Height()), Qt::AlignVCenter, caption);
      if (has_drop_arrow()) {
        // The dividing line stands where qt_mouse_release starts to count a click as one on the
        // arrow.
        if (arrow_width() && (hot_ || pressed_)) {
          p.setPen(colors.pressed.darker(115));
          p.drawLine(Width() - arrow_width(), 2, Width() - arrow_width(), Height() - 3);
        }
        draw_arrow(p, Width() - 8, Height() / 2, text_color);
      }
      break;
    }
    case Style::glyph:
      draw_image(p, image_of(it, false), QRect(0, 0, Width(), Height()), enabled);
      break;
    case Style::menu_row: {
      const bool large = link_.Large();
      const int icon = large ? 32 : 16;
      const int column = menu_picture_column();
      // A checked row shows its tick instead of a folded or own picture.
      if (down) {
        p.fillRect(QRect(2, 2, column - 4, Height() - 4), colors.pressed);
        p.drawText(QRect(2, 2, column - 4, Height() - 4), Qt::AlignCenter, QString(QChar(0x2713)));
      } else if (const TdxBarItem* glyph = folded_glyph()) {
        // The folded picture fades with its own item's state, not with the row's.
        draw_image(p, image_of(*glyph, false), QRect((column - 16) / 2, (Height() - 16) / 2, 16, 16), glyph->Enabled());
      } else {
        draw_image(p, image_of(it, large), QRect((column - icon) / 2, (Height() - icon) / 2, icon, icon), enabled);
      }
      p.drawText(QRect(column + 6, 0, Width() - column - 6, Height()), Qt::AlignVCenter, caption);
      const std::string keys = ShortCutToText(it.ShortCut());
      // The shortcut ends 18 pixels from the right edge, clear of a sub item's arrow.
      if (!keys.empty())
        p.drawText(QRect(0, 0, Width() - 18, Height()), Qt::AlignVCenter | Qt::AlignRight, to_qstring(keys));
      if (dynamic_cast<TdxBarSubItem*>(&it)) draw_arrow(p, Width() - 9, Height() / 2, text_color);
      break;
    }
  }
}

void Link_View::qt_mouse_press(QMouseEvent& e) {
  if (e.button() != Qt::LeftButton || !item()->Enabled()) return;
  pressed_ = true;
  Invalidate();
}

// A click needs the press and the release both on the view, with the item enabled at each of them.
void Link_View::qt_mouse_release(QMouseEvent& e) {
  if (e.button() != Qt::LeftButton) return;
  // Read before the flag is cleared, as the test below needs the old value.
  const bool was_pressed = pressed_;
  pressed_ = false;
  Invalidate();
  if (!was_pressed || !item()->Enabled()) return;
  const QPoint at = e.position().toPoint();
  if (!QRect(0, 0, Width(), Height()).contains(at)) return;
  // On a row with a folded item the picture column belongs to that item, and the rest of the row
  // to its own.
  if (folded_glyph() && at.x() < menu_picture_column()) return press_folded_glyph();
  // A split button: the arrow part opens the menu, the rest clicks.
  const bool on_arrow = arrow_width() && (style_ == Style::large ? at.y() >= Height() / 2 : at.x() >= Width() - arrow_width());
  // On a large split button the lower half counts as the arrow, from y = 33 at a height of 66; in
  // the other styles it is the last 14 pixels across.
  press(on_arrow);
}

// Shared by the mouse and the popup's keys. Captions, spins and progress bars do nothing
// themselves but still report to on_clicked.
void Link_View::press(bool on_arrow) {
  TdxBarItem* it = item();
  if (!it->Enabled()) return;
  auto* button = dynamic_cast<TdxBarButton*>(it);
  // on_arrow has no effect on an item without a separate arrow part; such a button is clicked as a
  // whole.
  if (on_arrow && button && arrow_width()) {
    button->DropDown();
  } else if (auto* s = dynamic_cast<TdxBarSubItem*>(it)) {
    s->DropDown();
  } else if (!dynamic_cast<TdxBarStatic*>(it) && !dynamic_cast<TdxBarSpinEdit*>(it) &&
             !dynamic_cast<TdxBarProgressItem*>(it)) {
    it->Click();
  }
  // Comes after the item has acted, so the popup can see whether a new drop-down has taken its
  // place. The view must still exist at this point.
  if (on_clicked) on_clicked(this);
}

// Null in every style but menu_row and for a hidden item, so callers can take a result as a
// picture that shows.
const TdxBarItem* Link_View::folded_glyph() const {
  const TdxBarItem* glyph = style_ == Style::menu_row ? link_.FoldedGlyph : nullptr;
  return glyph && glyph->Visible() ? glyph : nullptr;
}

// 32 + 2 * 4 = 40 for a large picture, 16 + 2 * 5 = 26 for a small one. Painting and the click
// test share it, so the area that reacts is the one drawn.
int Link_View::menu_picture_column() const { return link_.Large() ? 40 : 26; }

// Does not pass through press, so on_clicked is not called for it.
void Link_View::press_folded_glyph() {
  // A command like the row's own: the click closes the drop-down.
  if (folded_glyph() && link_.FoldedGlyph->Enabled()) link_.FoldedGlyph->Click();
}

void Link_View::set_key_focused(bool focused) {
  if (focused == key_focused_) return;
  key_focused_ = focused;
  Invalidate();
}

void Link_View::entered() {
  hot_ = true;
  Invalidate();
  if (on_enter) on_enter(this);
}

void Link_View::left() {
  hot_ = false;
  // Leaving drops the press as well, so a release that comes later clicks nothing.
  pressed_ = false;
  Invalidate();
  if (on_leave) on_leave(this);
}

// ---- Bar_Popup -------------------------------------------------------------------

namespace {

// A plain row of the application menu's side pane, or its header.
class Pane_Row : public TGraphicControl {
public:
  Pane_Row(TComponent* owner, std::string text, bool header) : TGraphicControl(owner), text_(std::move(text)), header_(header) {}

protected:
  void Paint() override {
    Canvas()->Brush.Color = header_ ? TColor(0xF4E9DD) : clWhite;
    Canvas()->FillRect(ClientRect());
    Canvas()->Brush.Style = TBrushStyle::bsClear;
    Canvas()->Font.Style = header_ ? fsBold : 0u;
    TRect r = Rect(8, 0, Width() - 4, Height());
    // The text is drawn without a prefix character, so an ampersand shows as typed, and a path too
    // long for the row loses its middle instead of its file name.
    Canvas()->DrawText(text_, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    if (header_) {
      Canvas()->Pen.Color = TColor(0xC9956F);
      Canvas()->MoveTo(4, Height() - 1);
      Canvas()->LineTo(Width() - 4, Height() - 1);
    }
  }

private:
  std::string text_;
  bool header_;
};

}  // namespace

// Goes over the links twice: first to find the widest row, then to create the rows, which all get
// that width. The links must outlive the popup, which keeps their address.
Bar_Popup::Bar_Popup(TdxBarManager& manager, const TdxBarItemLinks& links, TNotifyEvent on_close)
    : TForm(nullptr), manager_(manager), links_(&links), on_close_(std::move(on_close)) {
  SetBorderStyle(TBorderStyle::bsNone);
  // A Qt popup window hides by itself on a click outside it; OnHide then leads to finish.
  widget()->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  SetColor(clWhite);
  Font()->Assign(manager.Font);
  // Asks for the arrows, Enter, Escape and Tab, which walk_key lives on, to be delivered to the
  // form.
  WantArrows = WantReturns = WantEscape = WantTabs = true;
  int top = 2, width = 40;
  for (int i = 0; i < links.Count(); ++i) {
    TdxBarItem* item = links[i]->Item();
    if (!item->Visible()) continue;
    if (auto* c = dynamic_cast<TdxBarControlContainerItem*>(item)) {
      // A hosted control keeps its own width and can widen the popup, but is not stretched to it.
      if (c->Control) width = std::max(width, c->Control->Width() + 4);
    } else {
      width = std::max(width, Link_View::measure(*links[i], Link_View::Style::menu_row).x + 4);
    }
  }
  add_links(links, 2, top, width - 4);
  // The height is at least 8, so a menu with no visible items still shows as a small window.
  SetBounds(0, 0, width, std::max(top + 2, 8));
  OnHide = [this](TObject*) { finish(); };
  close_on_escape();
}

Bar_Popup::Bar_Popup(TdxBarManager& manager, TdxBarApplicationMenu& menu) : TForm(nullptr), manager_(manager), menu_(&menu) {
  SetBorderStyle(TBorderStyle::bsNone);
  widget()->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  SetColor(TColor(0xF4E9DD));
  Font()->Assign(manager.Font);
  WantArrows = WantReturns = WantEscape = WantTabs = true;
  // Holds the menu by reference, so the menu must live until the popup has closed.
  on_close_ = [&menu](TObject*) {
    if (menu.OnCloseUp) menu.OnCloseUp(&menu);
  };
  int left_width = 160;
  for (int i = 0; i < menu.ItemLinks.Count(); ++i) {
    // Must come before measure, which reads the link's size. It changes the menu's own link, which
    // stays large after the popup is gone.
    menu.ItemLinks[i]->SetLarge(true);
    left_width = std::max(left_width, Link_View::measure(*menu.ItemLinks[i], Link_View::Style::menu_row).x);
  }
  int top = 24;
  add_links(menu.ItemLinks, 6, top, left_width);
  const int pane_left = 6 + left_width + 6;
  // The pane's width is a share of the left column's, cut to whole pixels: 201 at a ratio of 1.5
  // gives 301.
  const int pane_width = int(left_width * menu.ExtraPane.WidthRatio);
  int pane_top = 24;
  if (!menu.ExtraPane.Header.empty() || !menu.ExtraPane.Items.empty()) {
    auto* header = new Pane_Row(this, menu.ExtraPane.Header, true);
    header->SetParent(this);
    header->SetBounds(pane_left, pane_top, pane_width, 24);
    pane_top += 26;
    for (size_t i = 0; i < menu.ExtraPane.Items.size(); ++i) {
      const auto& entry = menu.ExtraPane.Items[i];
      auto* row = new Pane_Row(this, std::to_string(i + 1) + "  " + entry.DisplayText, false);
      row->SetParent(this);
      row->SetBounds(pane_left, pane_top, pane_width, 22);
      // The row keeps its index and not the entry, so click_pane_row looks the entry up anew and
      // checks the range.
      const int index = int(i);
      row->OnClick = [this, index](TObject*) { click_pane_row(index); };
      pane_rows_.push_back(row);
      pane_top += 22;
    }
  }
  // The buttons go below whichever of the two columns is longer.
  int bottom = std::max(top, pane_top) + 6;
  // The bottom buttons, right-aligned.
  int x = pane_left + pane_width;
  // The menu gives its buttons as items, while a Link_View needs a link. The links made here are
  // kept in the popup so that they last as long as the views.
  bottom_links_.Clear();
  for (TdxBarItem* b : menu.Buttons) bottom_links_.Add(b);
  // Goes from the last button to the first, because x moves left from the pane's right edge; the
  // buttons then read in list order. With the edge at 400 and a last button 60 wide, that one
  // starts at 336.
  for (int i = bottom_links_.Count() - 1; i >= 0; --i) {
    if (!bottom_links_[i]->Item()->Visible()) continue;
    auto* v = new Link_View(this, *bottom_links_[i], Link_View::Style::small);
    v->SetParent(this);
    const TPoint size = v->preferred_size();
    x -= size.x + 4;
    v->SetBounds(x, bottom, size.x, size.y);
    v->on_clicked = [this](Link_View* view) { item_chosen(view); };
    views_.push_back(v);
  }
  SetBounds(0, 0, pane_left + pane_width + 6, bottom + SMALL_HEIGHT + 6);
  OnHide = [this](TObject*) { finish(); };
  close_on_escape();
}

// Sees keys aimed at a control inside the popup. Returning true marks the key as used, so the
// focused control does not act on it as well.
bool Bar_Popup::DialogKey(uint16_t key, TShiftState shift, TWinControl* from) {
  if (key == VK_ESCAPE && shift == 0) {
    manager_.close_popups();
    return true;
  }
  // A hosted control that has the focus leaves the walk to the drop-down.
  if (walk_key(key, shift)) return true;
  return TForm::DialogKey(key, shift, from);
}

Bar_Popup::~Bar_Popup() {
  finished_ = true;  // no handlers from the destructor
  OnHide = nullptr;
  delete key_frame_.data();
  // Hosted controls belong to their items, so they are taken out before the form goes. After
  // finish the list is empty and this does nothing.
  for (TControl* c : hosted_) c->SetParent(nullptr);
}

// top comes in as the first free line and goes out as the line below the last row. Hidden items
// take no space, and neither does a container without a control.
void Bar_Popup::add_links(const TdxBarItemLinks& links, int left, int& top, int width) {
  for (int i = 0; i < links.Count(); ++i) {
    TdxBarItemLink& link = *links[i];
    if (!link.Item()->Visible()) continue;
    // The gap parts a group from the rows above it; a plain drop-down starts at 2, so its first
    // row gets none.
    if (link.BeginGroup && top > 4) top += 5;
    if (auto* c = dynamic_cast<TdxBarControlContainerItem*>(link.Item())) {
      if (c->Control) place_control(c->Control, left, top);
      continue;
    }
    auto* v = new Link_View(this, link, Link_View::Style::menu_row);
    v->SetParent(this);
    v->on_clicked = [this](Link_View* view) { item_chosen(view); };
    const int h = v->preferred_size().y;
    v->SetBounds(left, top, width, h);
    views_.push_back(v);
    top += h;
  }
}

// Runs after the item has acted, by mouse or by key.
void Bar_Popup::item_chosen(Link_View* view) {
  // A command chosen closes the drop-down, unless it opened one of its own in its place;
  // captions, spins and progress bars are no commands.
  TdxBarItem* it = view->item();
  if (dynamic_cast<TdxBarStatic*>(it) || dynamic_cast<TdxBarSpinEdit*>(it) || dynamic_cast<TdxBarProgressItem*>(it))
    return;
  if (manager_.open_popup_window() == this) manager_.close_popups();
}

void Bar_Popup::close_on_escape() {
  KeyPreview = true;
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    if (key != VK_ESCAPE) return;
    // A zero key counts as used; KeyDown tests for it before it tries walk_key.
    key = 0;
    // When the manager has another popup open, or none, this one ends itself and leaves that one
    // alone.
    if (manager_.open_popup_window() == this) manager_.close_popups();
    else finish();
  };
}

void Bar_Popup::place_control(TControl* control, int left, int& top) {
  control->SetParent(this);
  control->SetBounds(left, top, control->Width(), control->Height());
  control->Show();
  // Remembered so that finish can hide the control and take it out of the form again.
  hosted_.push_back(control);
  top += control->Height();
}

void Bar_Popup::show_at(TPoint screen) {
  SetBounds(screen.x, screen.y, Width(), Height());
  Show();
}

// Rows are searched by their own item first, so an item with a row of its own is not found as
// another row's folded picture.
Link_View* Bar_Popup::view_of(const TdxBarItem* item) const {
  for (Link_View* v : views_)
    if (v->item() == item) return v;
  for (Link_View* v : views_)
    if (v->folded_glyph() == item) return v;
  return nullptr;
}

// The form's own handling goes first and may zero the key, which keeps it from the walk.
void Bar_Popup::KeyDown(uint16_t& key, TShiftState shift) {
  TForm::KeyDown(key, shift);
  if (key != 0 && walk_key(key, shift)) key = 0;
}

namespace {

// What a click presses among a hosted control's children.
bool pressed_by_click(const TControl& c) {
  return dynamic_cast<const TSpeedButton*>(&c) || dynamic_cast<const TRadioButton*>(&c) ||
         dynamic_cast<const TButton*>(&c) || dynamic_cast<const TCheckBox*>(&c);
}

void add_pressable(const TControl& c, std::vector<TControl*>& out) {
  auto* parent = dynamic_cast<const TWinControl*>(&c);
  for (int i = 0; parent && i < parent->ControlCount(); ++i) {
    TControl* child = parent->Controls(i);
    // A hidden or disabled child is passed over with everything inside it.
    if (!child->Visible() || !child->Enabled() || !child->widget()) continue;
    // The search does not look inside a control that can be pressed, so each one is a single stop.
    if (pressed_by_click(*child)) out.push_back(child);
    else add_pressable(*child, out);
  }
}

// The focus frame round a hosted control, dotted as a row's own. Qt's focus frame
// follows the control it is round and stays out of the accessibility tree.
class Key_Frame : public QFocusFrame {
public:
  using QFocusFrame::QFocusFrame;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

// Built anew for each key, since rows and hosted controls can be enabled, hidden or moved while
// the popup is open.
std::vector<TControl*> Bar_Popup::key_stops() const {
  std::vector<TControl*> stops;
  for (Link_View* v : views_)
    if (v->item()->Enabled() && v->Visible()) stops.push_back(v);
  for (TControl* c : hosted_) add_pressable(*c, stops);
  // In the order they show: rows from the top, left to right within a row (a control
  // whose middle is level with a row's first one stands in that row).
  std::vector<std::pair<QRect, TControl*>> placed;
  // Hosted controls may sit several parents deep, so positions are mapped to the popup before they
  // are compared.
  for (TControl* c : stops) placed.push_back({QRect(c->widget()->mapTo(widget(), QPoint(0, 0)), c->widget()->size()), c});
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first.top() < b.first.top(); });
  // Cuts the list, sorted by top, into rows and sorts each by left edge. With a first control
  // covering y 0 to 21, another whose middle is at 10 joins its row, while one covering 22 to 43,
  // with its middle at 32, starts the next.
  for (size_t first = 0; first < placed.size();) {
    size_t end = first + 1;
    while (end < placed.size() && placed[end].first.center().y() <= placed[first].first.bottom()) ++end;
    std::stable_sort(placed.begin() + long(first), placed.begin() + long(end),
                     [](const auto& a, const auto& b) { return a.first.left() < b.first.left(); });
    first = end;
  }
  stops.clear();
  for (const auto& [r, c] : placed) stops.push_back(c);
  return stops;
}

// Tests the widget and not key_control_, so a marked control whose widget has gone gives null
// instead of a stale pointer.
TControl* Bar_Popup::key_control() const { return key_widget_ ? key_control_ : nullptr; }

// Moves the mark. The old row is cleared before the pointers change; a row draws its own dots, and
// a hosted control gets the frame. Null, or a control without a widget, removes the mark.
void Bar_Popup::set_key_control(TControl* control) {
  if (auto* row = dynamic_cast<Link_View*>(key_control())) row->set_key_focused(false);
  key_control_ = control && control->widget() ? control : nullptr;
  key_widget_ = key_control_ ? key_control_->widget() : nullptr;
  auto* row = dynamic_cast<Link_View*>(key_control_);
  if (row) row->set_key_focused(true);
  if (key_control_ && !row) {
    // Made on first need and used again for later controls.
    if (!key_frame_) key_frame_ = new Key_Frame(widget());
    key_frame_->setWidget(key_widget_);
  } else if (key_frame_) {
    // Detached as well as hidden, so the frame no longer follows the control it was round.
    key_frame_->setWidget(nullptr);
    key_frame_->hide();
  }
  if (key_widget_) {
    // Screen readers follow the keyboard.
    QAccessibleEvent focus(key_widget_.data(), QAccessible::Focus);
    notify_accessibility(focus);
  }
}

// Takes the same path as a mouse click, so Enter and a click have the same effect and close the
// popup alike.
void Bar_Popup::press_key_control() {
  TControl* c = key_control();
  if (auto* row = dynamic_cast<Link_View*>(c)) return row->press();
  if (c && c->Enabled()) click_like_mouse(*c);
}

// Returns true when the key was used, even if there was nothing to move to, so it does not go on
// to another control.
bool Bar_Popup::walk_key(uint16_t key, TShiftState shift) {
  if (shift & (ssAlt | ssCtrl)) return false;
  const std::vector<TControl*> stops = key_stops();
  // Equals end when nothing is marked, or when the marked control is no longer a stop; the next
  // step then starts from the first or last one.
  const auto at = std::find(stops.begin(), stops.end(), key_control());
  const bool back = key == VK_UP || key == VK_LEFT || (key == VK_TAB && (shift & ssShift));
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
      // A hosted control that moves inside with the arrows keeps them.
      if (TWinControl* focused = ActiveControl(); focused && focused != this && focused->WantArrows) return false;
      [[fallthrough]];
    case VK_DOWN:
    case VK_UP:
    case VK_TAB:
      if (stops.empty()) break;
      if (at == stops.end()) set_key_control(back ? stops.back() : stops.front());
      else if (back) set_key_control(at == stops.begin() ? stops.back() : *(at - 1));
      else set_key_control(at + 1 == stops.end() ? stops.front() : *(at + 1));
      break;
    case VK_HOME:
    case VK_END:
      if (!stops.empty()) set_key_control(key == VK_HOME ? stops.front() : stops.back());
      break;
    case VK_SPACE:
      // A row's folded picture is pressed by Space, the row itself by Enter.
      if (Link_View* row = key_row(); row && row->folded_glyph()) {
        row->press_folded_glyph();
        break;
      }
      [[fallthrough]];
    case VK_RETURN:
      // With nothing marked, Enter and Space are used up without pressing anything.
      if (at != stops.end()) press_key_control();
      break;
    case VK_ESCAPE:
      manager_.close_popups();
      break;
    default: return false;
  }
  return true;
}

void Bar_Popup::click_pane_row(int index) {
  TdxBarApplicationMenu* menu = menu_;
  // The entries may have changed since the rows were made, so the index is checked again.
  if (!menu || index < 0 || index >= int(menu->ExtraPane.Items.size())) return;
  // The handler and the menu are held in locals, because nothing of this popup should be needed
  // once close_popups has run.
  auto handler = menu->ExtraPane.OnItemClick;
  manager_.close_popups();
  if (handler) handler(menu, index);
}

// Every way of closing ends here, by Escape, by a click outside or through the manager, and the
// flag lets one call through.
void Bar_Popup::finish() {
  if (finished_) return;
  finished_ = true;
  // Hide below would otherwise call back into finish through OnHide.
  OnHide = nullptr;
  // The frame lives beside the hosted control it is round, which outlives the drop-down.
  set_key_control(nullptr);
  delete key_frame_.data();
  if (Visible()) Hide();
  // The containers' controls wait hidden, without a parent, for the next opening.
  for (TControl* c : hosted_) {
    c->Hide();
    c->SetParent(nullptr);
  }
  // Emptied so that the destructor does not take a control away from a popup that has since taken
  // it over.
  hosted_.clear();
  // Last of all, so the handler finds the hosted controls already released, and no member is used
  // after it returns.
  if (on_close_) on_close_(this);
}

}  // namespace vcl
