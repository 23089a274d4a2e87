/*
 * Converts text between Windows-1250 bytes, UTF-16 and QString, with UTF-16 as the middle step
 * between the other two. Lengths are passed explicitly, so a view needs no terminator.
 */
#include "platform/vcl/vcl_text.h"

#include "platform/win/codepage.h"

namespace vcl {

QString to_qstring(std::string_view cp1250) {
  const std::u16string wide = win::cp1250_to_utf16(cp1250);
  return QString(reinterpret_cast<const QChar*>(wide.data()), qsizetype(wide.size()));
}

QString to_qstring(std::u16string_view utf16) {
  return QString(reinterpret_cast<const QChar*>(utf16.data()), qsizetype(utf16.size()));
}

std::string to_cp1250(const QString& text) { return win::utf16_to_cp1250(to_utf16(text)); }

std::u16string to_utf16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

QString to_qpath(std::string_view cp1250_path) {
  QString path = to_qstring(cp1250_path);
  // Only the separators change: "C:\dane\a.txt" becomes "C:/dane/a.txt", drive letter kept.
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return path;
}

}  // namespace vcl
