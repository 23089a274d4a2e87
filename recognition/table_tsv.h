#pragma once
// The recognised table as tab-separated text, for the conversion road and for
// looking at a build without windows: a header line with the column types, then one
// line per data row. Windows-1250 bytes, lines ended by "\n".
#include <string>

class Data_Table;

// First field: the row kind ("Typ" cell, empty before the recognition), then every
// printout column (data column 16 on). A cell's fragments are joined by one blank;
// tabs and line ends inside a text become blanks.
std::string data_table_tsv(const Data_Table& table);
