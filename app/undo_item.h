#pragma once
// The base of every undo action of the step-2 table: it knows how to take its change
// back and how to make it again, and owns the button that stands for it in the history
// lists of the ribbon.
#include <memory>
#include <string>
#include <string_view>

class KV_custom_button;
namespace vcl {
class TComponent;
class TImageList;
}  // namespace vcl

// A caption of 30 or more characters shows its first 26 followed by "...".
std::string undo_button_text(std::string_view caption);

class UndoItem {
public:
  UndoItem();
  virtual ~UndoItem();  // deletes the button
  UndoItem(const UndoItem&) = delete;
  UndoItem& operator=(const UndoItem&) = delete;

  // redraw: the action repaints the grid itself; a group runs its parts without and
  // repaints once.
  virtual void Undo(bool redraw) = 0;
  virtual void Redo(bool redraw) = 0;

  std::string caption;  // Windows-1250; shown in the history lists

  // The flat button of the history lists: the caption (shortened) as its text, the
  // whole caption as its hint, the action in its Tag; owned by the action. A second
  // call returns the same button.
  KV_custom_button* CreateButton(vcl::TImageList* images);
  KV_custom_button* button() const { return button_.get(); }

private:
  std::unique_ptr<KV_custom_button> button_;
};
