/*
 * Counts one page's work against its budget and latches the first reason to stop. start_page()
 * clears the counts but not that reason, so a stopped meter stays stopped for later pages.
 */
#include "pdf/page_work.h"

#include <utility>

Page_Work_Meter::Page_Work_Meter(Page_Work_Budget budget, std::function<bool()> cancel_requested)
    : budget_(budget), cancel_requested_(std::move(cancel_requested)) {}

void Page_Work_Meter::start_page() {
  reading_ = true;
  operations_ = paths_ = path_points_ = core_messages_ = 0;
  last_poll_ = {};  // asked at the page's first work, then every interval
}

// A cancel that follows a budget stop still reports budget; the flag repeats the answer for the
// file stream, which holds only a bool pointer.
void Page_Work_Meter::stop(Page_Stop why) {
  if (stop_ != Page_Stop::none) return;
  stop_ = why;
  stopped_flag_ = true;
}

void Page_Work_Meter::poll_cancel_now() {
  charges_since_poll_ = 0;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_poll_ < cancel_poll_interval) return;
  last_poll_ = now;
  if (cancel_requested_()) stop(Page_Stop::cancelled);
}

void Page_Work_Meter::charge_path(std::uint64_t points) {
  path_points_ += points;
  if (++paths_ > budget_.paths || path_points_ > budget_.path_points) stop(Page_Stop::budget);
  charge_operations(1);
}

// Messages heard outside start_page() and end_page() are not charged.
void Page_Work_Meter::charge_core_message() {
  if (!reading_) return;
  if (++core_messages_ > budget_.core_messages) stop(Page_Stop::budget);
}

bool Page_Work_Meter::abort_check() {
  charge_operations(operators_per_check);
  return stopped();
}
