/*
 * Builds an undo action's list button on first request and shortens the caption it shows.
 */
#include "app/undo_item.h"

#include "cmpt/kv_custom_button.h"

namespace {
constexpr size_t LONG_CAPTION = 30;   // from this length on a caption is shortened
constexpr size_t SHOWN_OF_LONG = 26;  // characters of it shown before "..."
}  // namespace

std::string undo_button_text(std::string_view caption) {
  if (caption.size() < LONG_CAPTION) return std::string(caption);
  // 30 characters become 29: 26 kept plus three dots.
  return std::string(caption.substr(0, SHOWN_OF_LONG)) + "...";
}

// Defined here because unique_ptr needs the complete KV_custom_button to delete it.
UndoItem::UndoItem() = default;
UndoItem::~UndoItem() = default;

KV_custom_button* UndoItem::CreateButton(vcl::TImageList* images) {
  if (button_) return button_.get();
  button_ = std::make_unique<KV_custom_button>(nullptr);
  button_->SetFlat(true);
  button_->SetShowHint(true);
  button_->set_image_list(images);
  button_->SetCaption(undo_button_text(caption));
  button_->SetHint(caption);
  // UndoRedoPdf::GoToButton compares this address with its actions to find the clicked one.
  button_->Tag = reinterpret_cast<intptr_t>(this);
  return button_.get();
}
