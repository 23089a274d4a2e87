// Draws the program's own pictures into a folder: the About picture (590 x 420) and the
// fourteen 22 x 22 button faces of the colour skin (seven positions, a blue and a silver
// set). The PNGs it writes are kept under app/resources/pictures/; run it again only to change them:
//   QT_QPA_PLATFORM=offscreen build/tools/make-pictures/make-pictures app/pictures
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// The face is filled from top to bottom colour; border draws the outer frame and shine, partly
// transparent, the line just inside it.
struct Face_Colors {
  QColor top, bottom, border, shine;
};

// Which corners of a face are rounded: the outer corners of a group only.
struct Corners {
  bool top_left, top_right, bottom_left, bottom_right;
};

// The image starts transparent, so what lies outside a rounded corner stays see-through on any
// background.
QImage make_face(const Face_Colors& c, Corners corners) {
  constexpr int side = 22;
  QImage img(side, side, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Walks the outline clockwise from the top left. A corner that is not rounded gets radius 0, and
  // its curve shrinks to a point, leaving a right angle. With radius 2 on the outer frame the top
  // edge runs from x 2.5 to 19.5, then curves to (21.5, 2.5).
  auto rounded = [&](QRectF r, qreal radius) {
    QPainterPath path;
    const qreal tl = corners.top_left ? radius : 0, tr = corners.top_right ? radius : 0;
    const qreal bl = corners.bottom_left ? radius : 0, br = corners.bottom_right ? radius : 0;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + tr);
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + tl);
    path.quadTo(r.left(), r.top(), r.left() + tl, r.top());
    return path;
  };
  QLinearGradient fill(0, 0, 0, side);
  fill.setColorAt(0, c.top);
  fill.setColorAt(1, c.bottom);
  p.setPen(QPen(c.border, 1));
  p.setBrush(fill);
  // The half-pixel offset centres the 1-wide pen on whole pixels: the frame from 0.5 to 21.5
  // covers pixels 0 and 21 exactly. On whole coordinates antialiasing would smear it over two
  // pixels.
  p.drawPath(rounded(QRectF(0.5, 0.5, side - 1, side - 1), 2));
  // A light line inside the frame, as on the ribbon's own buttons.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(c.shine, 1));
  // One pixel further in, from 1.5 to 20.5, with the radius also one smaller so that the two
  // curves run side by side.
  p.drawPath(rounded(QRectF(1.5, 1.5, side - 3, side - 3), 1));
  return img;
}

QImage make_about() {
  // The new image is not cleared, so the two fills below must cover all of it: 220 and 200 rows
  // make the 420.
  QImage img(590, 420, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // Upper band: the program's name on a deep blue.
  QLinearGradient band(0, 0, 0, 220);
  band.setColorAt(0, QColor(16, 45, 96));
  band.setColorAt(1, QColor(46, 101, 170));
  p.fillRect(0, 0, 590, 220, band);
  // Lower area, where the contact texts stand.
  QLinearGradient lower(0, 220, 0, 420);
  lower.setColorAt(0, QColor(250, 251, 253));
  lower.setColorAt(1, QColor(222, 230, 241));
  p.fillRect(0, 220, 590, 200, lower);
  // Rows 218 to 221, across the seam at 220; it has to come after both fills.
  p.fillRect(0, 218, 590, 4, QColor(240, 168, 48));

  // A sheet with a table, turning into a tree of lines: the printout becoming an estimate.
  p.save();
  // Up to the restore() below, coordinates count from the sheet's top left corner.
  p.translate(40, 38);
  p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
  p.setBrush(QColor(255, 255, 255, 235));
  p.drawRoundedRect(QRectF(0, 0, 96, 128), 4, 4);
  p.setPen(QPen(QColor(46, 101, 170), 1));
  for (int row = 0; row < 7; ++row) p.drawLine(QPointF(10, 22 + row * 14), QPointF(86, 22 + row * 14));
  for (const int x : {10, 30, 66, 86}) p.drawLine(QPointF(x, 22), QPointF(x, 106));
  p.setPen(QPen(QColor(240, 168, 48), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(104, 64), QPointF(128, 64));
  p.drawLine(QPointF(120, 56), QPointF(128, 64));
  p.drawLine(QPointF(120, 72), QPointF(128, 64));
  p.setPen(QPen(QColor(255, 255, 255, 230), 2, Qt::SolidLine, Qt::RoundCap));
  // Left end and middle height of each box; a step of 16 in x is one level deeper.
  const int nodes[][2] = {{140, 20}, {156, 44}, {172, 64}, {172, 84}, {156, 104}, {172, 124}};
  for (const auto& n : nodes) {
    // The stub reaches 8 to the left, where the trunks stand: 140 gives 132 and 156 gives 148, the
    // x of the two vertical lines drawn after the loop.
    p.drawLine(QPointF(n[0] - 8, n[1]), QPointF(n[0], n[1]));
    p.drawRect(QRectF(n[0] + 2, n[1] - 4, 28, 8));
  }
  p.drawLine(QPointF(132, 20), QPointF(132, 104));
  p.drawLine(QPointF(148, 44), QPointF(148, 124));
  p.restore();

  QFont title("DejaVu Sans");
  // Sizes are in pixels, so the texts keep to their rectangles whatever the screen's resolution.
  title.setPixelSize(50);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(272, 52, 310, 70), Qt::AlignLeft | Qt::AlignVCenter, "Vessaro");
  QFont sub("DejaVu Sans");
  sub.setPixelSize(16);
  p.setFont(sub);
  p.setPen(QColor(214, 228, 246));
  p.drawText(QRect(275, 122, 310, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8("Kosztorysy z wydruków PDF"));
  p.drawText(QRect(275, 146, 310, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8("w formacie wymiany danych"));

  // The maker's mark beside the address.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(46, 101, 170));
  p.drawEllipse(QRectF(116, 250, 56, 56));
  QFont mark("DejaVu Sans");
  mark.setPixelSize(34);
  mark.setBold(true);
  p.setFont(mark);
  p.setPen(Qt::white);
  // The same rectangle as the disc, so the letter is centred in it.
  p.drawText(QRectF(116, 250, 56, 56), Qt::AlignCenter, "T");
  p.setPen(QPen(QColor(180, 195, 215), 1));
  p.drawLine(QPointF(400, 256), QPointF(400, 322));
  return img;
}

// Reports a failure and returns false, leaving it to the caller to go on with the other pictures.
bool save(const QImage& img, const QDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  if (img.save(path, "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

// Exit codes: 99 for wrong arguments, 1 when the folder does not exist (it is not created), 2 when
// at least one picture could not be written. The application object is needed for drawing text
// with fonts.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-pictures <folder>\n");
    return 99;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!dir.exists()) {
    std::fprintf(stderr, "no folder %s\n", argv[1]);
    return 1;
  }
  const struct {
    const char* suffix;
    Face_Colors colors;
  } sets[] = {
      {"b", {QColor(236, 244, 255), QColor(196, 220, 250), QColor(141, 178, 227), QColor(255, 255, 255, 150)}},
      {"s", {QColor(250, 251, 252), QColor(216, 221, 229), QColor(154, 156, 156), QColor(255, 255, 255, 170)}},
  };
  // "center" and "middle" have the same corners, so within a set their pictures are equal; both
  // names are still written.
  const struct {
    const char* name;
    Corners corners;
  } positions[] = {
      {"none", {true, true, true, true}},      {"left", {true, false, true, false}},
      {"center", {false, false, false, false}}, {"right", {false, true, false, true}},
      {"top", {true, true, false, false}},      {"middle", {false, false, false, false}},
      {"bottom", {false, false, true, true}},
  };
  bool ok = save(make_about(), dir, "about.png");
  // Two sets by seven positions give the fourteen files, such as btn_left_b.png. save() stands
  // before && ok, so an earlier failure does not stop the remaining ones.
  for (const auto& set : sets)
    for (const auto& pos : positions)
      ok = save(make_face(set.colors, pos.corners), dir,
                QString("btn_%1_%2.png").arg(pos.name, set.suffix)) && ok;
  return ok ? 0 : 2;
}
