#pragma once
// Comma lists in one text ("12, 7, 3"), as the settings keep small tables. The list
// is a Windows-1250 std::string (the product's AnsiString).
#include <string>

#include "kv/kvtxlib/kv_ui.h"

// For a non-empty list: the text before the first sep (trimmed) is returned, and the
// list keeps what follows the first character of sep. Without sep the whole list
// (trimmed) is returned and the list becomes empty. "" for an empty list.
std::string cut_list_item(std::string& list, const char* sep = ",");
// def for an empty list; otherwise the integer at the start of the list (leading
// blanks skipped, stops at the first non-digit, 0 when there is none; clamped to int),
// and the list keeps what follows the first ',' (empty when there is none).
int cut_list_int(std::string& list, int def);
// An empty item adds nothing; otherwise sep and one blank when the list is not empty,
// then the item.
void add_list_item(std::string& list, const char* item, const char* sep = ",");
void add_list_int(std::string& list, int i);

// A font style set as an integer of four bits: bold, italic, underline, strike-out in
// bits 0 to 3 (kv_font_bold ... of kv_ui.h).
unsigned cut_list_font_style(std::string& list);
void add_list_font_style(std::string& list, unsigned styles);
