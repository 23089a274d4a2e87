#pragma once
// What reading one page may make Poppler do, and the meter that stops a page past it. A
// printout's page draws a few thousand lines, words and the odd form; a page that asks
// for millions of them (forms that draw themselves twice over, ten million fills, a
// content stream of nothing but operands) is hostile or broken, and without a bound it
// holds the program for minutes and gigabytes. The meter is charged where the work
// happens (the output device, Poppler's abort check and its error messages); once it
// stops, the load stops at that page and keeps the pages before it.
#include <chrono>
#include <cstdint>
#include <functional>

struct Page_Work_Budget {
  // Drawing operators and form drawings that reach the device, per page.
  std::uint64_t operations = 2'000'000;
  // Strokes and fills, and the points of their paths: the memory a page's drawing keeps.
  std::uint64_t paths = 250'000;
  std::uint64_t path_points = 4'000'000;
  // Poppler's messages about one page's content: a page that yields this many is garbage.
  std::uint64_t core_messages = 10'000;
};

enum class Page_Stop { none, budget, cancelled };

class Page_Work_Meter {
public:
  // A form drawn costs as much as so many operators: setting up its content is the work,
  // whatever little it draws.
  static constexpr std::uint64_t form_cost = 50;
  // Poppler asks for an abort once per this many operators.
  static constexpr std::uint64_t operators_per_check = 10;
  // The cancel question goes to the user's side at most this often (it lets the windows
  // paint and take a click on "Anuluj").
  static constexpr std::chrono::milliseconds cancel_poll_interval{40};

  // cancel_requested (may be empty) answers whether the user asked to stop.
  explicit Page_Work_Meter(Page_Work_Budget budget, std::function<bool()> cancel_requested = {});

  void start_page();
  void end_page() { reading_ = false; }

  // Charged for nearly every operator: the common case is read here.
  void charge_operations(std::uint64_t n) {
    operations_ += n;
    if (operations_ > budget_.operations) stop(Page_Stop::budget);
    poll_cancel();
  }
  void charge_form() { charge_operations(form_cost); }
  void charge_path(std::uint64_t points);
  void charge_core_message();
  // Poppler's periodic abort check: the operators since the last one. True: stop the page.
  bool abort_check();

  // Stops the page at once, as a cancel does.
  void stop_now() { stop(Page_Stop::cancelled); }
  bool stopped() const { return stop_ != Page_Stop::none; }
  Page_Stop stop_reason() const { return stop_; }
  // Read by the file stream under the document: once set, the file ends for Poppler, so
  // that even a parser that never reaches the device stops at once.
  const bool* stop_flag() const { return &stopped_flag_; }

private:
  void stop(Page_Stop why);
  // Asks the user's side at its interval; the clock is read once per so many charges.
  void poll_cancel() {
    if (!cancel_requested_ || stopped()) return;
    if (++charges_since_poll_ < 64 && last_poll_ != std::chrono::steady_clock::time_point{}) return;
    poll_cancel_now();
  }
  void poll_cancel_now();

  Page_Work_Budget budget_;
  std::function<bool()> cancel_requested_;
  std::chrono::steady_clock::time_point last_poll_{};
  unsigned charges_since_poll_ = 0;  // the clock is read once per so many charges
  bool reading_ = false;  // between start_page and end_page
  std::uint64_t operations_ = 0, paths_ = 0, path_points_ = 0, core_messages_ = 0;
  Page_Stop stop_ = Page_Stop::none;
  bool stopped_flag_ = false;
};
