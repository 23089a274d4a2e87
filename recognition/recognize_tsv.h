#pragma once
// The recognised view as tab-separated text, to look at a recognition without windows:
// a header line naming the shown data columns, then one line per view row: the row's
// kind code, then the text of every shown data column. Windows-1250 bytes; fragments
// of a cell are joined by " | ", tabs and line ends inside a text become blanks.
#include <string>

class View_Table;

std::string view_table_tsv(const View_Table& view);
