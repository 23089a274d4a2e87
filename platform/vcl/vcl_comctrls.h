#pragma once
// TStatusBar: a row of panels along the bottom of a window, each with its text, width,
// alignment, bevel and weight. The last panel takes what is left of the bar.
// TUpDown: the pair of arrow buttons that steps a number, shown in its associated edit.
#include <QPointer>
#include <functional>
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

class TCustomEdit;

enum class TUDBtnType { btNext, btPrev };

class TUpDown : public TWinControl {
public:
  explicit TUpDown(TComponent* owner);
  ~TUpDown() override;

  int Min() const { return min_; }
  void SetMin(int min);
  int Max() const { return max_; }
  void SetMax(int max);
  // Kept within Min .. Max; the associated edit shows it.
  int Position() const { return position_; }
  void SetPosition(int position);
  int Increment = 1;
  // Past an end the position goes round to the other end (else it stops there).
  bool Wrap = false;
  // The Up and Down keys in the associated edit press the buttons.
  bool ArrowKeys = true;

  // The edit whose number the buttons step: the up-down sits at its right edge, as
  // high as it is. Null: none. An edit deleted first ends the association.
  TCustomEdit* Associate() const;
  void SetAssociate(TCustomEdit* edit);

  // What a press of a button does: the number typed into the edit (when it is one)
  // becomes the position, which moves by Increment (btNext up, btPrev down); then
  // OnClick, also at an end, where the position stays.
  void Click(TUDBtnType button);
  std::function<void(TObject* sender, TUDBtnType button)> OnClick;

private:
  class Key_Filter;
  void show_position();
  int min_ = 0, max_ = 100, position_ = 0;
  TCustomEdit* associate_ = nullptr;    // not owned; valid while key_filter_ lives
  QPointer<Key_Filter> key_filter_;     // owned by the edit's widget, gone with it
};

}  // namespace vcl
