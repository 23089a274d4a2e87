#pragma once
// TStatusBar: a row of panels along the bottom of a window, each with its text, width,
// alignment, bevel and weight. The last panel takes what is left of the bar.
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/vcl_controls.h"

namespace vcl {

enum class TStatusPanelBevel { pbNone, pbLowered, pbRaised };

struct TStatusPanel {
  std::string Text;  // Windows-1250
  int Width = 50;    // pixels
  TAlignment Alignment = TAlignment::taLeftJustify;
  TStatusPanelBevel Bevel = TStatusPanelBevel::pbLowered;
  bool Bold = false;
};

class TStatusBar : public TCustomControl {
public:
  explicit TStatusBar(TComponent* owner);
  int PanelCount() const { return int(panels_.size()); }
  // Adds a panel; returns its index.
  int AddPanel(const TStatusPanel& panel);
  const TStatusPanel& Panel(int index) const { return panels_.at(size_t(index)); }
  // Out-of-range indices are ignored.
  void SetPanelText(int index, std::string_view text);
  // The panel's rectangle in client pixels.
  TRect PanelRect(int index) const;

protected:
  void Paint() override;

private:
  std::vector<TStatusPanel> panels_;
};

}  // namespace vcl
