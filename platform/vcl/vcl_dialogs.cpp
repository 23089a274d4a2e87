#include "platform/vcl/vcl_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QStringList>
#include <QUrl>

#include "platform/vcl/vcl_text.h"

namespace vcl {

namespace {
File_Dialog_Hook& dialog_hook() {
  static File_Dialog_Hook hook;
  return hook;
}
Shell_Open_Hook& shell_hook() {
  static Shell_Open_Hook hook;
  return hook;
}

// "Desc|*.pdf;*.PDF|All|*.*" as Qt's "Desc (*.pdf *.PDF);;All (*.*)".
QString qt_filter(std::string_view filter) {
  const QStringList parts = to_qstring(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
               QStringLiteral(")");
  return out.join(QStringLiteral(";;"));
}
}  // namespace

File_Dialog_Hook set_file_dialog_hook(File_Dialog_Hook hook) {
  File_Dialog_Hook previous = std::move(dialog_hook());
  dialog_hook() = std::move(hook);
  return previous;
}

Shell_Open_Hook set_shell_open_hook(Shell_Open_Hook hook) {
  Shell_Open_Hook previous = std::move(shell_hook());
  shell_hook() = std::move(hook);
  return previous;
}

bool TOpenDialog::Execute() {
  std::optional<std::string> chosen;
  if (dialog_hook()) {
    chosen = dialog_hook()(kind_, this);
  } else {
    const QString dir = to_qpath(InitialDir.empty() ? FileName : InitialDir + "/" + FileName);
    QFileDialog::Options options;
    if (!(Options & ofOverwritePrompt)) options |= QFileDialog::DontConfirmOverwrite;
    const QString name = kind_ == File_Dialog_Kind::save
                             ? QFileDialog::getSaveFileName(nullptr, to_qstring(Title), dir, qt_filter(Filter), nullptr, options)
                             : QFileDialog::getOpenFileName(nullptr, to_qstring(Title), dir, qt_filter(Filter), nullptr, options);
    if (!name.isEmpty()) chosen = to_cp1250(name);
  }
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

bool SelectDirectory(std::string_view caption, std::string_view root, std::string& directory) {
  std::optional<std::string> chosen;
  if (dialog_hook()) {
    chosen = dialog_hook()(File_Dialog_Kind::folder, nullptr);
  } else {
    const QString dir = QFileDialog::getExistingDirectory(nullptr, to_qstring(caption),
                                                          to_qpath(directory.empty() ? root : directory));
    if (!dir.isEmpty()) chosen = to_cp1250(dir);
  }
  if (!chosen) return false;
  directory = *chosen;
  return true;
}

bool open_with_default_program(std::string_view path) {
  if (shell_hook()) return shell_hook()(std::string(path));
  return QDesktopServices::openUrl(QUrl::fromLocalFile(to_qpath(path)));
}

}  // namespace vcl

namespace vcl {
bool open_url(std::string_view url) {
  if (shell_hook()) return shell_hook()(std::string(url));
  return QDesktopServices::openUrl(QUrl(to_qstring(url)));
}
}  // namespace vcl
