#pragma once
// The common dialogs (open, save, folder) and the shell's "open with the default
// program". Each has a seam, so tests answer them and nothing reaches the desktop.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/vcl/vcl_classes.h"

namespace vcl {

enum class File_Dialog_Kind { open, save, folder };

enum : unsigned { ofOverwritePrompt = 2, ofFileMustExist = 0x1000, ofPathMustExist = 0x800 };

class TOpenDialog : public TComponent {
public:
  explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
  // True when the user chose a file; FileName holds it (Windows-1250).
  virtual bool Execute();
  std::string FileName, InitialDir, DefaultExt, Title;
  std::string Filter;  // "Description|*.pdf|..."
  int FilterIndex = 1;
  unsigned Options = 0;

protected:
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

// Opens a file or folder with the desktop's default program (no shell command line is
// built). False when nothing could open it.
bool open_with_default_program(std::string_view cp1250_path);
// Opens a URL (mailto:, https:) with the desktop's handler; the hook sees it too.
bool open_url(std::string_view url);
using Shell_Open_Hook = std::function<bool(const std::string& cp1250_path)>;
Shell_Open_Hook set_shell_open_hook(Shell_Open_Hook hook);

}  // namespace vcl
