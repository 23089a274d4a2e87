/*
 * Answers file, folder and shell-open requests from a replaceable hook when one is set, and from
 * Qt otherwise. Each hook sits in a function-local static, shared by the whole process, and an
 * empty hook means the real desktop. Execute takes a path from the hook or from run_qt_dialog,
 * completes its extension and stores it in two encodings. The chosen filter must be read back into
 * FilterIndex before that, because the extension is taken from that filter.
 */
#include "platform/vcl/vcl_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <algorithm>

#include "platform/vcl/vcl_text.h"

namespace vcl {

namespace {
File_Dialog_Hook& dialog_hook() {
  static File_Dialog_Hook hook;
  return hook;
}
Check_Box_Hook& check_box_hook() {
  static Check_Box_Hook hook;
  return hook;
}
Shell_Open_Hook& shell_hook() {
  static Shell_Open_Hook hook;
  return hook;
}

// "Desc|*.pdf;*.PDF|All|*.*" as Qt's "Desc (*.pdf *.PDF);;All (*.*)".
QString qt_filter(std::string_view filter) {
  // The parts alternate between description and pattern, and a last description without a pattern
  // is dropped. An empty filter splits into one empty part, so the result is empty too.
  const QStringList parts = to_qstring(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
               QStringLiteral(")");
  return out.join(QStringLiteral(";;"));
}
}  // namespace

File_Dialog_Hook set_file_dialog_hook(File_Dialog_Hook hook) {
  // The old hook is handed back so that a caller can put it in place again when done.
  File_Dialog_Hook previous = std::move(dialog_hook());
  dialog_hook() = std::move(hook);
  return previous;
}

Check_Box_Hook set_check_box_hook(Check_Box_Hook hook) {
  Check_Box_Hook previous = std::move(check_box_hook());
  check_box_hook() = std::move(hook);
  return previous;
}

bool answer_check_box(const TOpenDialog* dialog, bool shown) {
  return check_box_hook() ? check_box_hook()(dialog, shown) : shown;
}

Shell_Open_Hook set_shell_open_hook(Shell_Open_Hook hook) {
  Shell_Open_Hook previous = std::move(shell_hook());
  shell_hook() = std::move(hook);
  return previous;
}

namespace {

// The extension of a filter's first pattern ("*.xls;*.xlsx" gives "xls"); empty for
// "*.*" and other wildcards.
std::string filter_extension(std::string_view filter, int index) {
  const QStringList parts = to_qstring(filter).split(QLatin1Char('|'));
  // Patterns stand at the odd positions: index 2 gives part 3, while 0 and 1 both give part 1.
  const qsizetype at = 2 * qsizetype(std::max(1, index) - 1) + 1;
  if (at >= parts.size()) return {};
  const QString first = parts[at].split(QLatin1Char(';')).first().trimmed();
  if (!first.startsWith(QStringLiteral("*."))) return {};
  const QString ext = first.mid(2);
  if (ext.isEmpty() || ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?'))) return {};
  return to_cp1250(ext);
}

// Only a dot in the last path component counts: "dir.d/file" has no extension, and neither has
// "/a/.profile", where the dot directly follows the slash.
bool has_extension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

}  // namespace

void TOpenDialog::prepare_qt_dialog(QFileDialog& dialog) {
  dialog.setAcceptMode(kind_ == File_Dialog_Kind::save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Only an open dialog with ofFileMustExist insists on an existing file; otherwise a new name may
  // be typed.
  dialog.setFileMode(kind_ == File_Dialog_Kind::open && (Options & ofFileMustExist) ? QFileDialog::ExistingFile
                                                                                     : QFileDialog::AnyFile);
  if (!(Options & ofOverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = qt_filter(Filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1 and Qt's list from 0. An index past the end falls back to the
    // first filter.
    dialog.selectNameFilter(filters.value(std::max(1, FilterIndex) - 1, filters.first()));
  }
}

void TOpenDialog::read_qt_dialog(const QFileDialog& dialog) {
  // Without a match, as when there are no filters, indexOf gives -1 and FilterIndex keeps its
  // value.
  const int chosen = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
  if (chosen >= 0) FilterIndex = chosen + 1;
}

std::optional<std::u16string> TOpenDialog::run_qt_dialog() {
  const QFileInfo start(to_qpath(InitialDir.empty() ? FileName : InitialDir + "/" + FileName));
  // Opened on the folder, the name typed in at once: opened on the file itself, the
  // dialog selects it only once the folder has been read, over what the user typed.
  QFileDialog dialog(nullptr, to_qstring(Title), start.isDir() ? start.filePath() : start.path());
  prepare_qt_dialog(dialog);
  if (!start.isDir() && !FileName.empty()) dialog.selectFile(start.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  read_qt_dialog(dialog);
  return dialog.selectedFiles().first().toStdU16String();
}

bool TOpenDialog::Execute() {
  std::optional<std::u16string> chosen;
  // Remembered for the step after the choice: the Qt path has by then read its controls in
  // run_qt_dialog, the hook path has not.
  const bool hooked = bool(dialog_hook());
  if (hooked) {
    // The tests' answers are Windows-1250, as FileName.
    if (std::optional<std::string> answer = dialog_hook()(kind_, this))
      chosen = to_qstring(*answer).toStdU16String();
  } else {
    chosen = run_qt_dialog();
  }
  if (!chosen) return false;
  if (hooked) read_hook_answers();
  QString name = QString::fromStdU16String(*chosen);
  // With the filter "*.xls;*.xlsx" the name "report" becomes "report.xls". With "*.*" the filter
  // offers nothing and DefaultExt is used; if that is empty too, the name stays bare.
  if (!has_extension(to_cp1250(name))) {
    std::string ext = filter_extension(Filter, FilterIndex);
    if (ext.empty()) ext = DefaultExt;
    if (!ext.empty()) name += QLatin1Char('.') + to_qstring(ext);
  }
  FileNameW = name.toStdU16String();
  FileName = to_cp1250(name);
  return true;
}

bool SelectDirectory(std::string_view caption, std::string_view root, std::string& directory) {
  std::optional<std::string> chosen;
  if (dialog_hook()) {
    // No TOpenDialog exists here, so a hook must expect a null dialog for the folder kind.
    chosen = dialog_hook()(File_Dialog_Kind::folder, nullptr);
  } else {
    // The root serves only as the starting folder when directory is empty. On cancel directory is
    // left untouched.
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
  // fromLocalFile takes the text as a plain path, so a '#' or '?' in a file name stays part of the
  // name.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(to_qpath(path)));
}

bool open_with_default_program(std::u16string_view path) {
  const QString name = QString::fromStdU16String(std::u16string(path));
  if (shell_hook()) return shell_hook()(to_cp1250(name));
  return QDesktopServices::openUrl(QUrl::fromLocalFile(name));
}

}  // namespace vcl

namespace vcl {
bool open_url(std::string_view url) {
  // URLs go through the same hook as files, so one hook sees both kinds of request.
  if (shell_hook()) return shell_hook()(std::string(url));
  return QDesktopServices::openUrl(QUrl(to_qstring(url)));
}
}  // namespace vcl
