#pragma once
// The common dialogs (open, save, folder) and the shell's "open with the default
// program". Each has a seam, so tests answer them and nothing reaches the desktop.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/vcl/vcl_classes.h"

class QFileDialog;

namespace vcl {

enum class File_Dialog_Kind { open, save, folder };

enum : unsigned { ofOverwritePrompt = 2, ofFileMustExist = 0x1000, ofPathMustExist = 0x800 };

class TOpenDialog : public TComponent {
public:
  explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
  // True when the user chose a file; FileName holds it (Windows-1250). A name given
  // without extension gets that of the chosen filter ("*.xls"), else DefaultExt.
  virtual bool Execute();
  std::string FileName, InitialDir, DefaultExt, Title;
  // The chosen file as the file system names it: FileName loses the letters that
  // Windows-1250 has not, so a file is opened by this one.
  std::u16string FileNameW;
  std::string Filter;  // "Description|*.pdf|..."
  // The filter shown first, from 1 (0 counts as 1); after Execute the one chosen.
  int FilterIndex = 1;
  unsigned Options = 0;

protected:
  // The dialog on the screen: made ready before it shows, read after a choice.
  virtual void prepare_qt_dialog(QFileDialog& dialog);
  virtual void read_qt_dialog(const QFileDialog& dialog);
  // A test's hook chose a file: the dialog's own controls take the hook's answers too.
  virtual void read_hook_answers() {}
  // Shows the dialog and gives the chosen path.
  std::optional<std::u16string> run_qt_dialog();
  File_Dialog_Kind kind_ = File_Dialog_Kind::open;
};

class TSaveDialog : public TOpenDialog {
public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) { kind_ = File_Dialog_Kind::save; }
};

// Asks for a folder; true with the chosen folder in directory.
bool SelectDirectory(std::string_view caption, std::string_view root, std::string& directory);

// The answer to a file dialog: the chosen path, or nullopt for cancel.
using File_Dialog_Hook = std::function<std::optional<std::string>(File_Dialog_Kind kind, const TOpenDialog* dialog)>;
File_Dialog_Hook set_file_dialog_hook(File_Dialog_Hook hook);
// The answer to a file dialog's check box, asked once the file dialog hook chose a file:
// given the state the box was shown in, the state the user left it in. Without this hook
// the box stays as it was shown.
using Check_Box_Hook = std::function<bool(const TOpenDialog* dialog, bool shown)>;
Check_Box_Hook set_check_box_hook(Check_Box_Hook hook);
bool answer_check_box(const TOpenDialog* dialog, bool shown);

// Opens a file or folder with the desktop's default program (no shell command line is
// built). False when nothing could open it.
bool open_with_default_program(std::string_view cp1250_path);
// The same for a name as the file system has it; the hook sees it in Windows-1250.
bool open_with_default_program(std::u16string_view path);
// Opens a URL (mailto:, https:) with the desktop's handler; the hook sees it too.
bool open_url(std::string_view url);
using Shell_Open_Hook = std::function<bool(const std::string& cp1250_path)>;
Shell_Open_Hook set_shell_open_hook(Shell_Open_Hook hook);

}  // namespace vcl
