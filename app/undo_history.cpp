#include "app/undo_history.h"

#include <algorithm>

#include "app/undo_target.h"
#include "cmpt/kv_custom_button.h"
#include "platform/ribbon/ribbon_items.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_mouse.h"
#include "platform/vcl/vcl_scroll.h"

using namespace vcl;

namespace {

std::unique_ptr<TScrollBox> make_list() {
  auto list = std::make_unique<TScrollBox>(nullptr);
  list->SetBounds(0, 0, UndoRedoPdf::LIST_WIDTH, UndoRedoPdf::BUTTON_HEIGHT);
  list->SetColor(clWhite);
  list->HorzScrollBar.SetVisible(false);
  list->SetVisible(false);
  // The wheel over a long list moves it by one button.
  TScrollBox* box = list.get();
  list->OnMouseWheelDown = [box](TObject*, TShiftState, TPoint, bool& handled) {
    box->VertScrollBar.SetPosition(box->VertScrollBar.Position() + UndoRedoPdf::BUTTON_HEIGHT);
    handled = true;
  };
  list->OnMouseWheelUp = [box](TObject*, TShiftState, TPoint, bool& handled) {
    box->VertScrollBar.SetPosition(box->VertScrollBar.Position() - UndoRedoPdf::BUTTON_HEIGHT);
    handled = true;
  };
  return list;
}

}  // namespace

UndoRedoPdf::UndoRedoPdf(TdxBarItem* undo_button, TdxBarItem* redo_button, TWinControl* window, TImageList* images,
                         TdxBarManager* manager)
    : undo_button_(undo_button),
      redo_button_(redo_button),
      window_(window),
      images_(images),
      manager_(manager),
      undo_list_(make_list()),
      redo_list_(make_list()) {
  update_buttons();
}

UndoRedoPdf::~UndoRedoPdf() {
  actions_.clear();
  undo_list_.reset();
  redo_list_.reset();
}

bool UndoRedoPdf::page_shown() const { return page_ && page_->is_page_visible(); }

void UndoRedoPdf::update_buttons() {
  if (undo_button_) undo_button_->SetEnabled(current_ >= 0);
  if (redo_button_) redo_button_->SetEnabled(current_ + 1 < count());
  // Last: the window's rules, which know more than the history (an edit still open), win.
  if (changed) changed();
}

void UndoRedoPdf::PushUndo(std::unique_ptr<UndoItem> action) {
  if (!action) return;
  KV_custom_button* button = action->CreateButton(images_);
  button->OnClick = [this](TObject* sender) { GoToButton(sender); };
  button->OnMouseEnter = [this](TObject* sender) { mark_up_to(dynamic_cast<KV_custom_button*>(sender)); };
  button->OnMouseExit = [this](TObject* sender) { unmark_after_leave(sender); };
  while (count() > current_ + 1) actions_.pop_back();  // the redo tail
  actions_.push_back(std::move(action));
  current_ = count() - 1;
  update_buttons();
  LayoutLists();
}

void UndoRedoPdf::commit_open_edit() {
  if (page_shown()) page_->close_cell_editor();
}

void UndoRedoPdf::UndoStep() {
  commit_open_edit();
  if (current_ < 0 || !page_shown()) return;
  actions_[static_cast<size_t>(current_)]->Undo(true);
  --current_;
  update_buttons();
  LayoutLists();
}

void UndoRedoPdf::RedoStep() {
  commit_open_edit();
  if (current_ + 1 >= count() || !page_shown()) return;
  ++current_;
  actions_[static_cast<size_t>(current_)]->Redo(true);
  update_buttons();
  LayoutLists();
}

void UndoRedoPdf::GoToButton(TObject* sender) {
  if (!is_history_button(sender)) return;
  const auto* clicked = reinterpret_cast<const UndoItem*>(dynamic_cast<const KV_custom_button*>(sender)->Tag);
  if (manager_) manager_->close_popups();
  if (Application) Application->ProcessMessages();
  clear_marks();
  // An edit still open is a step before the clicked one (a redo tail it cuts is gone).
  commit_open_edit();
  // The click may have run anything meanwhile: the action is looked up again.
  int i = -1;
  for (int k = 0; k < count(); ++k)
    if (actions_[static_cast<size_t>(k)].get() == clicked) i = k;
  if (i < 0) return;
  const int steps = current_ - i;
  if (steps < 0) {
    for (int k = 0; k < -steps; ++k) RedoStep();
  } else {
    for (int k = 0; k <= steps; ++k) UndoStep();
  }
}

void UndoRedoPdf::ClearAll() {
  actions_.clear();
  current_ = -1;
  update_buttons();
  LayoutLists();
}

void UndoRedoPdf::show_list(TScrollBox& list) {
  list.SetVisible(false);
  list.SetParent(window_);
  list.VertScrollBar.SetPosition(0);
}

void UndoRedoPdf::ShowUndoList() {
  // The list shows the open edit among the steps it could take back.
  commit_open_edit();
  show_list(*undo_list_);
  LayoutLists();
}

void UndoRedoPdf::ShowRedoList() {
  commit_open_edit();
  show_list(*redo_list_);
  LayoutLists();
}

void UndoRedoPdf::LayoutLists() {
  for (auto& action : actions_)
    if (KV_custom_button* b = action->button()) b->SetParent(nullptr);

  auto lay_out = [this](TScrollBox& list, const std::vector<UndoItem*>& items, int image) {
    // Taken out, the buttons no longer count into the range: the position is read first.
    const int scrolled = list.VertScrollBar.Position();
    const int n = static_cast<int>(items.size());
    list.SetHeight(std::min(LIST_MAX_HEIGHT, BUTTON_HEIGHT * n));
    for (int k = 0; k < n; ++k) {
      KV_custom_button* b = items[static_cast<size_t>(k)]->button();
      if (b == nullptr) continue;
      b->set_selected(false);
      b->set_image_index(image);
      b->SetBounds(0, BUTTON_HEIGHT * k - scrolled, list.Width(), BUTTON_HEIGHT);
      b->SetParent(&list);
    }
    list.update_bars();
    // A shown bar takes its room from the buttons.
    for (int i = 0; i < list.ControlCount(); ++i) list.Controls(i)->SetWidth(list.ClientWidth());
    // A shorter list cannot stay scrolled past its end.
    list.VertScrollBar.SetPosition(scrolled);
  };

  std::vector<UndoItem*> undo_items;
  for (int i = current_; i >= 0; --i) undo_items.push_back(actions_[static_cast<size_t>(i)].get());
  std::vector<UndoItem*> redo_items;
  for (int i = current_ + 1; i < count(); ++i) redo_items.push_back(actions_[static_cast<size_t>(i)].get());
  lay_out(*undo_list_, undo_items, UNDO_IMAGE);
  lay_out(*redo_list_, redo_items, REDO_IMAGE);
}

bool UndoRedoPdf::is_history_button(const TObject* object) const {
  if (object == nullptr) return false;
  for (const auto& action : actions_)
    if (action->button() == object) return true;
  return false;
}

// The buttons from the top of the hovered one's list down to it show what a click takes
// back or makes again.
void UndoRedoPdf::mark_up_to(KV_custom_button* hovered) {
  if (hovered == nullptr || !is_history_button(hovered)) return;
  TWinControl* list = hovered->Parent();
  if (list == nullptr) return;
  std::vector<KV_custom_button*> buttons;
  for (int i = 0; i < list->ControlCount(); ++i)
    if (auto* b = dynamic_cast<KV_custom_button*>(list->Controls(i))) buttons.push_back(b);
  std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->Top() < b->Top(); });
  bool up_to = true;
  for (KV_custom_button* b : buttons) {
    b->set_selected(up_to);
    if (b == hovered) up_to = false;
  }
}

void UndoRedoPdf::unmark_after_leave(TObject*) {
  if (Mouse && is_history_button(FindDragTarget(Mouse->CursorPos(), true))) return;
  clear_marks();
}

void UndoRedoPdf::clear_marks() {
  for (auto& action : actions_)
    if (KV_custom_button* b = action->button()) b->set_selected(false);
}
