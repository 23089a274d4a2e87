/*
 * Computes where a drop-down list opens and shows the window with its list inside.
 */
#include "cmpt/kv_drop_down.h"

#include <algorithm>

using namespace vcl;

Drop_Down_Place drop_down_place(TPoint below, int control_height, const std::vector<int>& item_heights,
                                int drop_down_count, int screen_height) {
  // A negative count shows no item. Two items of 20 give height 43; below 700 on a 720 screen, a
  // 21 high control puts the top at 636.
  const size_t shown = std::min(item_heights.size(), size_t(std::max(0, drop_down_count)));
  int height = 3;
  for (size_t i = 0; i < shown; ++i) height += item_heights[i];
  if (below.y + height <= screen_height) return {below.x, below.y, height};
  return {below.x, below.y - control_height - height, height};
}

KV_drop_down_window::KV_drop_down_window(TComponent* owner, TControl* owner_control)
    : TDropDownWindow(owner, owner_control) {}

void KV_drop_down_window::Show() {
  if (MainControl) {
    MainControl->SetParent(this);
    MainControl->SetAlign(TAlign::alClient);
    MainControl->SetVisible(true);
  }
  SetVisible(true);
}
