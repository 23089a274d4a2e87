#pragma once
// The rows of the demo form. Each family of controls adds its rows in a file of its own
// (demo_<family>.cpp) through one function named in demo_sections(); a row is one call:
//   demo.add("KV_Panel", 40, [](TWinControl* p) { return new KV_Panel(p); });
// The demo parents, places and sizes what make returns (width: the form's, less the
// label; height: as given).
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/vcl_controls.h"

class QWidget;

struct Demo_Row {
  std::string label;  // Windows-1250
  int height;
  std::function<vcl::TControl*(vcl::TWinControl* parent)> make;
};

class Demo_Registry {
public:
  void add(std::string label, int height, std::function<vcl::TControl*(vcl::TWinControl* parent)> make) {
    rows_.push_back({std::move(label), height, std::move(make)});
  }
  // The rows after this one go into a column of their own, right of the others.
  void next_column() { rows_.push_back({std::string(), 0, nullptr}); }
  // Runs once the form is shown and looked after (the painters, a button's state).
  void after_show(std::function<void()> step) { after_show_.push_back(std::move(step)); }
  // Opens a drop-down for the third picture and answers its window.
  void drop_down(std::function<QWidget*()> open) { drop_down_ = std::move(open); }
  const std::function<QWidget*()>& drop_down() const { return drop_down_; }
  const std::vector<Demo_Row>& rows() const { return rows_; }
  const std::vector<std::function<void()>>& after_show_steps() const { return after_show_; }

private:
  std::vector<Demo_Row> rows_;
  std::vector<std::function<void()>> after_show_;
  std::function<QWidget*()> drop_down_;
};

// Panels, buttons, the group box and the splitter.
void add_panel_and_button_rows(Demo_Registry& demo);
// Edits, combos, the date picker, the tree combo, the list box, a grid using them.
void add_edit_and_choice_rows(Demo_Registry& demo);
