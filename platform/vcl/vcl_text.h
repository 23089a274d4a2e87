#pragma once
// Where product text reaches Qt: Windows-1250 bytes and UTF-16 texts become QString
// here and nowhere else.
#include <QString>
#include <string>
#include <string_view>

namespace vcl {

QString to_qstring(std::string_view cp1250);
QString to_qstring(std::u16string_view utf16);
// Characters without a Windows-1250 form take their best fit.
std::string to_cp1250(const QString& text);
std::u16string to_utf16(const QString& text);
// A product path (Windows-1250, either separator) as a local file path for Qt.
QString to_qpath(std::string_view cp1250_path);

}  // namespace vcl
