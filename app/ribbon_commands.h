#pragma once
// What each ribbon item does and when it may be pressed, beside the rows that make the
// items (ribbon_table.h): one row per item, its handler and its enabled rule. The main
// window binds every handler once and, after every command, sets every item's enabled
// state from its rule; no page enables or disables a ribbon item itself.
#include <span>

struct Wizard_Document;
class TMainForm;
namespace vcl {
class TObject;
}

// The facts the rules read besides the document's own: what the window holds.
struct Ribbon_Facts {
  bool file = false;          // a file is open
  bool pdf = false;           // and its pages are loaded
  bool marker_lines = false;  // "Ustaw kolumny" is down
  bool user_templates = false;  // the user has templates of his own
  // A step-2 cell editor holds a text its cell does not have: a change the history gets
  // first thing when anything acts (it can be undone, and cuts what could be redone).
  bool open_edit = false;
};

struct Ribbon_Command {
  const char* item;  // ribbon_item::...
  // Runs the command (sender: the item). A spin's change, a button's click. Null: the
  // item does nothing of its own.
  void (*run)(TMainForm& window, vcl::TObject* sender);
  // Whether the item may be pressed now. Null: it stays as it was made (enabled).
  bool (*enabled)(const Wizard_Document& document, const Ribbon_Facts& facts);
};

std::span<const Ribbon_Command> ribbon_commands();
