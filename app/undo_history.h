#pragma once
// The undo history of the step-2 table, bound to the ribbon's "Cofnij" and "Przywróć"
// and to their drop-down lists, which show one button per action: clicking one undoes
// or redoes everything up to it. Actions 0 .. current are done; current + 1 .. last can
// be redone. Nothing of it is stored.
#include <functional>
#include <memory>
#include <vector>

#include "app/undo_item.h"

class KV_custom_button;
class Step2_Undo_Target;
namespace vcl {
class TdxBarItem;
class TdxBarManager;
class TImageList;
class TObject;
class TScrollBox;
class TWinControl;
}  // namespace vcl

class UndoRedoPdf {
public:
  static constexpr int BUTTON_HEIGHT = 30;  // pixels
  static constexpr int LIST_WIDTH = 200;
  static constexpr int LIST_MAX_HEIGHT = 600;
  static constexpr int UNDO_IMAGE = 34;  // of the main window's small images
  static constexpr int REDO_IMAGE = 35;

  // Both buttons disabled; the two lists (scroll boxes) made, for the main window to
  // hand to its drop-downs. The buttons, the window and the images are not owned;
  // window is the lists' parent while they show and the buttons' images come from
  // images. manager (may be NULL) closes the ribbon's pop-ups before a list click acts.
  UndoRedoPdf(vcl::TdxBarItem* undo_button, vcl::TdxBarItem* redo_button, vcl::TWinControl* window,
              vcl::TImageList* images, vcl::TdxBarManager* manager);
  ~UndoRedoPdf();  // the actions first (their buttons lie in the lists), then the lists
  UndoRedoPdf(const UndoRedoPdf&) = delete;
  UndoRedoPdf& operator=(const UndoRedoPdf&) = delete;

  // Called at every change of the history (a push, an undo, a redo, a clear).
  std::function<void()> changed;
  // The page undo and redo act on (not owned); they do nothing while it is not shown.
  void set_page(Step2_Undo_Target* page) { page_ = page; }

  // Takes the action, done just before: whatever could still be redone is deleted.
  void PushUndo(std::unique_ptr<UndoItem> action);
  // Every move of the history first keeps and closes an open cell editor.
  void UndoStep();
  void RedoStep();
  // The click of a list button: undoes down to and including its action, or redoes up
  // to and including it.
  void GoToButton(vcl::TObject* sender);
  void ClearAll();
  // A drop-down opens: its list is put on the window and scrolled to the top.
  void ShowUndoList();
  void ShowRedoList();
  void LayoutLists();

  int current() const { return current_; }
  int count() const { return static_cast<int>(actions_.size()); }
  UndoItem* action(int i) const { return actions_.at(static_cast<size_t>(i)).get(); }
  vcl::TScrollBox* undo_list() const { return undo_list_.get(); }
  vcl::TScrollBox* redo_list() const { return redo_list_.get(); }

private:
  bool page_shown() const;
  void commit_open_edit();
  void update_buttons();
  void show_list(vcl::TScrollBox& list);
  void mark_up_to(KV_custom_button* hovered);
  void unmark_after_leave(vcl::TObject* sender);
  void clear_marks();
  bool is_history_button(const vcl::TObject* object) const;

  int current_ = -1;
  vcl::TdxBarItem* undo_button_;  // not owned
  vcl::TdxBarItem* redo_button_;  // not owned
  vcl::TWinControl* window_;      // not owned
  vcl::TImageList* images_;       // not owned
  vcl::TdxBarManager* manager_;   // not owned
  Step2_Undo_Target* page_ = nullptr;  // not owned
  std::vector<std::unique_ptr<UndoItem>> actions_;  // oldest first
  std::unique_ptr<vcl::TScrollBox> undo_list_;
  std::unique_ptr<vcl::TScrollBox> redo_list_;
};
