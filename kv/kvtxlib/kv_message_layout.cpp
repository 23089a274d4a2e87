/*
 * Computes the content and geometry of a message box without drawing anything.
 * kv_make_dialog_buttons comes first and turns a button set and caption lists into placed buttons;
 * kv_layout_message_dialog then takes that result, because the button block sets a lower bound on
 * the dialog width. Text is measured through a callback, so the same code works with any font.
 * kv_dialog_close_answer reads the finished button list to find what closing the box returns.
 */
#include "kv/kvtxlib/kv_message_layout.h"

#include <algorithm>

#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"

namespace {

struct Standard_Button {
  const char* caption;
  int value;
};

// The standard buttons of each set with their built-in captions (Windows-1250).
std::vector<Standard_Button> standard_buttons(unsigned set) {
  switch (set) {
    case kv_mb_ok: return {{"OK", kv_id_ok}};
    case kv_mb_ok_cancel: return {{"OK", kv_id_ok}, {"Anuluj", kv_id_cancel}};
    case kv_mb_abort_retry_ignore:
      return {{"Porzuć"_cp, kv_id_abort}, {"Ponów"_cp, kv_id_retry}, {"Ignoruj", kv_id_ignore}};
    case kv_mb_yes_no_cancel: return {{"Tak", kv_id_yes}, {"Nie", kv_id_no}, {"Anuluj", kv_id_cancel}};
    case kv_mb_yes_no: return {{"Tak", kv_id_yes}, {"Nie", kv_id_no}};
    case kv_mb_retry_cancel: return {{"Ponów"_cp, kv_id_retry}, {"Anuluj", kv_id_cancel}};
    default: return {{"OK", kv_id_ok}};  // an unknown set still gives a way out
  }
}

// Removes one leading marker and tells whether it was there. Only the front character is looked
// at, so the order of the calls fixes the order in which markers can be combined.
bool take_marker(std::string& caption, char marker) {
  if (caption.empty() || caption.front() != marker) return false;
  caption.erase(0, 1);
  return true;
}

}  // namespace

const std::string& kv_dlg_dont_show_caption() {
  static const std::string caption = "Nie pokazuj więcej"_cp;
  return caption;
}

// Splits at "|" and keeps empty items, as position carries meaning: "A||B" gives "A", "" and "B".
// An empty list gives no items, not one empty item.
std::vector<std::string> kv_split_caption_list(std::string_view list) {
  std::vector<std::string> items;
  if (list.empty()) return items;
  size_t start = 0;
  for (;;) {
    const size_t bar = list.find('|', start);
    if (bar == std::string_view::npos) {
      items.emplace_back(list.substr(start));
      return items;
    }
    items.emplace_back(list.substr(start, bar - start));
    start = bar + 1;
  }
}

// Standard buttons come first, then the extras, all numbered from "Btn1". Four buttons form two
// rows of two; any other count fills rows of three.
Kv_Dialog_Buttons kv_make_dialog_buttons(unsigned set, std::string_view extra_captions,
                                         std::string_view captions) {
  const std::vector<Standard_Button> standard = standard_buttons(set & kv_mb_button_mask);
  const std::vector<std::string> extras = kv_split_caption_list(extra_captions);
  const std::vector<std::string> given = kv_split_caption_list(captions);

  Kv_Dialog_Buttons out;
  const int count = static_cast<int>(standard.size() + extras.size());
  const int per_row = count == 4 ? 2 : 3;
  int default_index = -1;
  int cancel_index = -1;

  for (int i = 0; i < count; ++i) {
    Kv_Dialog_Button b;
    b.name = "Btn" + std::to_string(i + 1);
    const bool is_standard = i < static_cast<int>(standard.size());
    if (is_standard) {
      const size_t si = static_cast<size_t>(i);
      // An empty or absent item keeps the built-in caption: with the yes/no set, "|Later" renames
      // only the second button. Items beyond the standard buttons are ignored.
      b.caption = si < given.size() && !given[si].empty() ? given[si] : standard[si].caption;
      b.value = standard[si].value;
    } else {
      const int j = i - static_cast<int>(standard.size());
      b.caption = extras[static_cast<size_t>(j)];
      // Extra buttons answer -1, -2 and so on in list order.
      b.value = -(j + 1);
    }
    // Markers are recognised in the order "#", "$", "~": "#$Save" sets both roles, while "$#Save"
    // sets only the default and shows "#Save". If several buttons carry the same role marker, the
    // last one wins.
    if (take_marker(b.caption, '#')) cancel_index = i;
    if (take_marker(b.caption, '$')) default_index = i;
    if (take_marker(b.caption, '~')) b.shield = true;

    b.left = (i % per_row) * kv_dlg_button_step_x + kv_dlg_button_margin;
    b.top = (i / per_row) * kv_dlg_button_step_y + kv_dlg_button_margin;
    // More than four buttons: centre an incomplete last row under the full ones.
    const int last_row_count = count % per_row;
    // Moves the row by half a step for each missing button: with 5 buttons the last two move half
    // a step, with 7 the last one moves a full step.
    if (count > 4 && last_row_count != 0 && i / per_row == count / per_row)
      b.left += ((3 - last_row_count) * kv_dlg_button_step_x) / 2;

    // Both sizes cover whole button steps, so they include the spacing after the last button.
    out.width = std::max(out.width, b.left + kv_dlg_button_step_x);
    out.panel_height = std::max(out.panel_height, b.top + kv_dlg_button_step_y);
    out.buttons.push_back(std::move(b));
  }
  // Without markers the first button is the default, and the last standard one is the cancel
  // button, for example "Nie" in a yes/no box; extras are not chosen by this fallback.
  out.default_index = default_index >= 0 ? default_index : 0;
  out.cancel_index = cancel_index >= 0 ? cancel_index : static_cast<int>(standard.size()) - 1;
  return out;
}

// Closing the box counts as pressing its cancel button. An index outside the list, as with no
// buttons at all, gives kv_id_cancel.
int kv_dialog_close_answer(const Kv_Dialog_Buttons& buttons) {
  if (buttons.cancel_index < 0 || buttons.cancel_index >= static_cast<int>(buttons.buttons.size()))
    return kv_id_cancel;
  return buttons.buttons[static_cast<size_t>(buttons.cancel_index)].value;
}

// Greedy wrapping: each word joins the current line while the measured width allows. At one unit
// per character and width 5, "ab cdef" gives "ab" and "cdef", and "abcdefg" gives "abcde" and
// "fg". An empty input still gives one empty line, so a blank line in a message keeps its height.
std::vector<std::string> kv_wrap_text_line(std::string_view line, int width,
                                           const std::function<int(std::string_view)>& text_width) {
  std::vector<std::string> lines;
  std::string current;
  size_t pos = 0;
  while (pos < line.size()) {
    // The next word with the blanks before it.
    size_t end = pos;
    while (end < line.size() && line[end] == ' ') ++end;
    while (end < line.size() && line[end] != ' ') ++end;
    std::string_view piece = line.substr(pos, end - pos);
    pos = end;

    // The blanks travel with the word after them, so indentation and inner spacing survive; they
    // are dropped only where a line breaks.
    std::string candidate = current + std::string(piece);
    if (text_width(candidate) <= width) {
      current = std::move(candidate);
      continue;
    }
    if (!current.empty()) {
      lines.push_back(std::move(current));
      current.clear();
      while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    }
    // A word that alone is too wide is broken between characters.
    for (char c : piece) {
      std::string longer = current + c;
      // A line takes at least one character even when that alone is too wide, so no empty lines
      // arise at a very small width.
      if (!current.empty() && text_width(longer) > width) {
        lines.push_back(std::move(current));
        current.assign(1, c);
        continue;
      }
      current = std::move(longer);
    }
  }
  if (!current.empty() || lines.empty()) lines.push_back(std::move(current));
  return lines;
}

// Settles the width first, then wraps the text to it, and derives all heights from the wrapped
// lines.
Kv_Dialog_Layout kv_layout_message_dialog(std::string_view text, const Kv_Dialog_Buttons& buttons,
                                          const Kv_Dialog_Metrics& metrics) {
  Kv_Dialog_Layout out;

  // Lines of the text, without the empty ones at the end.
  std::vector<std::string> lines;
  {
    size_t start = 0;
    for (;;) {
      const size_t lf = text.find('\n', start);
      lines.emplace_back(text.substr(start, lf == std::string_view::npos ? lf : lf - start));
      if (lf == std::string_view::npos) break;
      start = lf + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
  }

  // Measured before wrapping: the dialog is as wide as its longest line wants, within the limits
  // that follow.
  for (const std::string& line : lines) out.text_width = std::max(out.text_width, metrics.text_width(line));

  const int icon_width = metrics.has_icon ? kv_dlg_icon_panel_width : 0;
  int width = out.text_width + icon_width + 2 * kv_dlg_border;
  // The order of the limits matters: the buttons may push the dialog beyond half the screen, but
  // nothing pushes it beyond kv_dlg_max_width.
  width = std::min(width, metrics.virtual_screen_width / 2);
  width = std::max(width, buttons.width);
  width = std::min(width, kv_dlg_max_width);
  out.client_width = width;

  // The labels wrap at what is left beside the icon, and stack 1 pixel apart below the spacer.
  const int label_width = std::max(1, width - icon_width - 2 * kv_dlg_border);
  const int line_height = std::max(1, metrics.line_height);
  int block_height = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    Kv_Dialog_Label label;
    label.name = "Txt" + std::to_string(i + 1);
    label.text = lines[i];
    label.wrapped = kv_wrap_text_line(lines[i], label_width, metrics.text_width);
    label.left = kv_dlg_border;
    label.width = label_width;
    label.height = static_cast<int>(label.wrapped.size()) * line_height;
    // Counts the 1-pixel gap before every label but the first, matching the stacking further down.
    block_height += label.height + (i ? 1 : 0);
    out.labels.push_back(std::move(label));
  }

  // Text lower than the icon is centred beside it; taller text makes the panel grow.
  out.space_height = 1;
  if (metrics.has_icon && block_height < kv_dlg_image_size)
    out.space_height = std::max(1, (kv_dlg_image_size - block_height) / 2 - 1);
  // The extra pixel here balances the -1 in the spacer height. With an image 32 high and text 16
  // high, the spacer is 7 and the text starts 8 below the border, leaving 8 under it.
  int top = kv_dlg_border + out.space_height + 1;
  for (Kv_Dialog_Label& label : out.labels) {
    label.top = top;
    top += label.height + 1;
  }
  // With no labels, as for an empty text, the panel shrinks to its borders, or to the icon's
  // height when there is one.
  const int text_bottom = out.labels.empty() ? kv_dlg_border : out.labels.back().top + out.labels.back().height;
  out.main_height = text_bottom + kv_dlg_border;
  if (metrics.has_icon) out.main_height = std::max(out.main_height, kv_dlg_image_size + 2 * kv_dlg_border);

  // Buttons narrower than the dialog end at its right margin.
  if (buttons.width < out.client_width) out.button_shift = out.client_width - buttons.width;
  // Centres the check box vertically in the button panel.
  out.check_top = (buttons.panel_height - kv_dlg_check_height) / 2;
  out.client_height = out.main_height + buttons.panel_height;
  return out;
}
