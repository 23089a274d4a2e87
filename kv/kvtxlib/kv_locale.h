#pragma once
// The localisation table: the captions, titles and short texts that the library and
// the grids show, by index or by key, with built-in Polish texts (Windows-1250). An
// optional process-wide translation hook replaces every text; the program installs none.
#include <optional>
#include <string>
#include <string_view>

enum Kv_Loc_Index : int {
  loc_common_close = 0,
  loc_common_name,
  loc_grid_choose_columns,
  loc_grid_export_into_file,
  loc_grid_one_row_list,
  loc_grid_print,
  loc_grid_selection,
  loc_grid_calc_column,
  loc_grid_calc_columns,
  loc_grid_lock_column,
  loc_grid_lock_columns,
  loc_grid_move_up,
  loc_grid_move_down,
  loc_grid_get_defaults,
  loc_grid_expand_all,
  loc_grid_collapse_all,
  loc_grid_cant_write_file,
  loc_editor_too_high_value,
  loc_editor_too_low_value,
  loc_warning_ok,
  loc_warning_cancel,
  loc_warning_ok_cancel,
  loc_warning_abort_retry_ignore,
  loc_warning_yes_no_cancel,
  loc_warning_yes_no,
  loc_warning_retry_cancel,
  loc_warning_fatal_error,
  loc_warning_error,
  loc_warning_warning,
  loc_warning_message,
  loc_warning_question,
  loc_warning_attention,
  loc_warning_auto_safe,
  loc_progress_please_wait,
  loc_progress_in_progress,
  loc_progress_break,
  loc_table_size  // 36
};

// Maps a key to its text (Windows-1250); installed, it answers every lookup.
using Kv_Translation_Hook = std::string (*)(std::string_view key);

// Installs the hook (nullptr removes it) and returns the previous one.
Kv_Translation_Hook set_translation_hook(Kv_Translation_Hook hook);

// The text of entry index (0 to 35): the hook's answer for its key, else the built-in
// text. An index outside the table is a caller error and gives "".
std::string loc_text_by_index(int index);
// The hook's answer for key, else default_text.
std::string loc_text(std::string_view key, std::string_view default_text);

// The key of entry index ("" outside the table), and the entry of a key.
std::string_view loc_key(int index);
std::optional<int> loc_index_of(std::string_view key);
// The built-in text of any key the library knows: the table above and the texts of
// the crash-report dialog ("ErrorReport.*"); nullopt for an unknown key.
std::optional<std::string> loc_builtin_text(std::string_view key);

// loc_text with the built-in text of key as the default ("" for an unknown key).
std::string loc_text(std::string_view key);
