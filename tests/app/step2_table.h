#pragma once
// A small step-2 table for the tests of step 3: one view column per column type.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "convert/conversion_stages.h"
#include "recognition/col_type.h"
#include "recognition/pdf_table.h"
#include "recognition/view_table.h"

// One view column per column type, in the order of the types: display position t holds
// type t, so a row is written as {type, text} pairs.
using Cells = std::vector<std::pair<int, std::string>>;

struct Step2_Table {
  // Rows whose index is in nested go below the row before them (a view row's children).
  explicit Step2_Table(const std::vector<Cells>& rows, const std::vector<size_t>& nested = {}) {
    data.set_col_count(COL_TYPE_COUNT);
    for (const Cells& cells : rows) {
      auto d = std::make_unique<Data_Row>(COL_TYPE_COUNT);
      for (const auto& [type, text] : cells)
        if (!text.empty()) d->cell_create(type)->add_lines(text.c_str(), type, 0);
      data.append_row(std::move(d));
    }
    view.source = &data;
    view.set_col_count(COL_TYPE_COUNT);
    View_Row* last_root = nullptr;
    size_t i = 0;
    for (Data_Row* d = data.first_row(); d; d = d->next_row(), ++i) {
      const bool below = last_root && std::find(nested.begin(), nested.end(), i) != nested.end();
      View_Row* r = below ? last_root->add_child(std::make_unique<View_Row>(COL_TYPE_COUNT)) : view.add_row();
      if (!below) last_root = r;
      r->add_data_row(d);
      r->rebuild_texts();
    }
  }
  // Every column typed, ticked and shown, except the types in missing.
  Step2_Rows rows(std::vector<int> missing = {}) const {
    Step2_Rows r;
    r.view = &view;
    for (int t = 0; t < COL_TYPE_COUNT; ++t) r.positions[size_t(t)] = t;
    for (int t : missing) r.positions[size_t(t)] = -1;
    return r;
  }
  Data_Table data;
  View_Table view;
};

