#include "app/ribbon_icons.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <iterator>

#include "app/buttons_setup.h"
#include "recognition/row_type.h"

namespace {

struct Icon_Name {
  int index;
  const char* name;
};

// The small list: page arrows, table editing, the application menu's entries, the
// buttons inside the drop-downs (delete, add, edit a user template; undo and redo).
const Icon_Name small_names[] = {
    {0, "document-open"},
    {1, "go-next"},
    {2, "zoom-out"},
    {3, "zoom-in"},
    {4, "view-preview"},
    {5, "edit-delete"},
    {6, "process-stop"},
    {7, "go-previous"},
    {8, "view-filter"},
    {9, "document-close"},
    {10, "go-first"},
    {11, "go-previous"},
    {12, "go-next"},
    {13, "go-last"},
    {14, "arrow-left"},
    {15, "arrow-right"},
    {19, "list-add"},
    {20, "edit-table-insert-row-above"},
    {21, "edit-table-delete-row"},
    {22, "edit-table-insert-column-left"},
    {23, "edit-table-delete-column"},
    {24, "tools-wizard"},
    {25, "document-edit"},
    {26, "tools-wizard"},
    {34, "edit-undo"},
    {35, "edit-redo"},
    {38, "view-hidden"},
    {39, "view-visible"},
    {40, "go-up"},
    {41, "go-down"},
    {42, "expand-all"},
    {43, "collapse-all"},
    {44, "help-contents"},
    {45, "system-software-update"},
    {46, "help-about"},
    {47, "configure"},
    {48, "application-exit"},
};

// The large list: the ribbon's large buttons and the application menu's rows.
const Icon_Name large_names[] = {
    {0, "document-open"},
    {1, "go-next"},
    {2, "zoom-out"},
    {3, "zoom-in"},
    {4, "view-preview"},
    {5, "object-columns"},
    {7, "go-previous"},
    {8, "view-filter"},
    {9, "document-close"},
    {10, "x-office-spreadsheet"},
    {11, "format-list-unordered"},
    {12, "edit-find-replace"},
    {13, "edit-undo"},
    {14, "edit-redo"},
    {15, "configure"},
    {32, "document-save-as"},
    {33, "document-export"},
    {34, "view-list-tree"},
    {35, "help-contents"},
    {36, "system-software-update"},
    {37, "help-about"},
    {38, "view-hidden"},
    {39, "view-visible"},
    {IMAGE_FILTER_ON_LARGE, "edit-clear-all"},
};

const char* const grid_names[] = {"object-columns", "document-export", "view-list-text", "document-print"};

const char* name_of(const Icon_Name* first, const Icon_Name* last, int index) {
  for (const Icon_Name* n = first; n != last; ++n)
    if (n->index == index) return n->name;
  return nullptr;
}

// The theme's icon at exactly size x size, or a null image when the theme has none.
QImage themed(const char* name, int size) {
  if (!name || !QIcon::hasThemeIcon(name)) return {};
  const QPixmap pixmap = QIcon::fromTheme(name).pixmap(size, size);
  if (pixmap.isNull()) return {};
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  if (image.width() != size || image.height() != size)
    image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image;
}

// A bulb for the template groups, a plain tile for the rest (the row kinds).
QImage drawn(int index, int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  if (index == IMAGE_BULB_ON || index == IMAGE_BULB_OFF) {
    const QColor glass = index == IMAGE_BULB_ON ? QColor(255, 214, 40) : QColor(190, 190, 190);
    p.setPen(QPen(QColor(90, 90, 90), size / 16.0));
    p.setBrush(glass);
    p.drawEllipse(QRectF(size * 0.2, size * 0.05, size * 0.6, size * 0.6));
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(QRectF(size * 0.36, size * 0.66, size * 0.28, size * 0.26));
    return image;
  }
  const QColor fill = QColor::fromHsv((index * 47) % 360, 120, 210);
  p.setPen(QPen(fill.darker(150), size / 16.0));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(size * 0.1, size * 0.1, size * 0.8, size * 0.8), size / 6.0, size / 6.0);
  return image;
}

// The pictures of the grids' menu when the theme has none.
QImage drawn_grid(int index) {
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  const QColor ink(60, 60, 60), paper(250, 250, 250), accent(40, 110, 200);
  p.setPen(ink);
  switch (index) {
    case 0:  // columns under a header
      p.setBrush(paper);
      p.drawRect(2, 3, 15, 13);
      p.fillRect(3, 4, 14, 3, accent);
      p.drawLine(7, 4, 7, 15);
      p.drawLine(12, 4, 12, 15);
      break;
    case 1:  // a sheet with an arrow out of it
      p.setBrush(paper);
      p.drawRect(2, 2, 10, 15);
      p.setPen(QPen(accent, 2));
      p.drawLine(8, 10, 17, 10);
      p.drawLine(14, 7, 17, 10);
      p.drawLine(14, 13, 17, 10);
      break;
    case 2:  // rows of one line each
      for (int y : {4, 8, 12, 16}) p.fillRect(3, y, 14, 2, y == 8 ? accent : ink);
      break;
    default:  // a printer
      p.setBrush(paper);
      p.drawRect(5, 2, 9, 6);
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(2, 8, 15, 7);
      p.setBrush(paper);
      p.drawRect(5, 13, 9, 5);
      break;
  }
  return image;
}

// Themes are looked up in the desktop's theme, then in Breeze, which has the table icons;
// without a desktop (no platform theme) Qt searches no system folder by itself.
void use_breeze_after_the_desktops_theme() {
  static const bool once = [] {
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& p :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory))
      if (!paths.contains(p)) paths << p;
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == "hicolor")
      QIcon::setFallbackThemeName("breeze");
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor") QIcon::setThemeName("breeze");
    return true;
  }();
  (void)once;
}

QImage icon(const Icon_Name* first, const Icon_Name* last, int index, int size) {
  use_breeze_after_the_desktops_theme();
  QImage image = themed(name_of(first, last, index), size);
  return image.isNull() ? drawn(index, size) : image;
}

}  // namespace

QImage ribbon_small_icon(int index) { return icon(std::begin(small_names), std::end(small_names), index, 16); }

QImage ribbon_large_icon(int index) {
  if (index >= IMAGE_ROW_KIND_LARGE && index < IMAGE_ROW_KIND_LARGE + ROW_KIND_PICTURES)
    return row_kind_picture(index - IMAGE_ROW_KIND_LARGE, 32);
  return icon(std::begin(large_names), std::end(large_names), index, 32);
}

unsigned row_kind_colour(std::string_view code, bool odd_row) {
  if (code.empty()) return unsigned(-1);
  if (code == "P") return 0xFFDFBF;
  if (code == "E") return 0xC9BFFF;
  if (code == "R") return 0xBFFFCA;
  if (code == "U") return 0xCCF2FF;
  return odd_row ? 0xF6EEE8 : 0xEEE6E0;
}

QImage row_kind_picture(int kind, int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const char* code = row_type_code(kind);
  const unsigned colour = row_kind_colour(code, true);
  // Windows colours keep blue in the high byte.
  const QColor fill = colour == unsigned(-1) ? QColor(255, 255, 255)
                                             : QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int(colour >> 16));
  const QRectF tile(size * 0.06, size * 0.06, size * 0.88, size * 0.88);
  p.setPen(QPen(QColor(110, 110, 110), std::max(1.0, size / 24.0)));
  p.setBrush(fill);
  p.drawRoundedRect(tile, size / 8.0, size / 8.0);
  const QString text = *code ? QString::fromLatin1(code) : QString(QChar(0x2013));
  QFont font("Tahoma");
  font.setBold(true);
  // As large as the tile lets the longest code ("NMR") be.
  font.setPixelSize(std::max(6, int(size * (text.size() <= 1 ? 0.6 : text.size() == 2 ? 0.42 : 0.29))));
  p.setFont(font);
  p.setPen(QColor(0, 0, 0));
  p.drawText(tile, Qt::AlignCenter, text);
  return image;
}

QImage grid_menu_icon(int index) {
  use_breeze_after_the_desktops_theme();
  const int entry = index >= 0 && index < int(std::size(grid_names)) ? index : 3;
  QImage image = themed(grid_names[entry], 20);
  return image.isNull() ? drawn_grid(entry) : image;
}
