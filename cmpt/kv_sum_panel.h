#pragma once
// A panel that shows one text on the selection gradient and sizes its width to it.
#include <string>
#include <string_view>

#include "cmpt/cmpt_common.h"
#include "platform/vcl/vcl_stdctrls.h"

class KV_sum_panel : public vcl::TPanel {
public:
  explicit KV_sum_panel(vcl::TComponent* owner);

  const std::string& get_text() const { return Caption(); }
  // Stores the text (Windows-1250), then fits the width.
  void set_text(std::string_view text);
  vcl::TFont* get_font() { return Font(); }
  // Takes the font, then fits the width.
  void set_font(const vcl::TFont* font);
  KV_Colors* Colors() { return &colors_; }
  void set_colors(const KV_Colors& colors) { colors_.Assign(&colors); }
  bool HilightBackground = true;  // read by the look rule only
  int MinWidth = 0;
  int UpdateCount() const { return update_count_; }

  // Width := the text followed by two blanks + 2 x BorderWidth, at least MinWidth.
  void update_width();
  // Between BeginUpdate and the matching EndUpdate the panel is not painted.
  void BeginUpdate() { ++update_count_; }
  void EndUpdate();
  // The height in pixels the caption needs at the present width.
  int GetPanelTextSize();

protected:
  void Paint() override;

private:
  unsigned text_flags() const;
  KV_Colors colors_;
  int update_count_ = 0;
};
