#pragma once
// The process's arguments as the library splits them from the wide command line, and
// the program's folder derived from the first of them.
#include <string>
#include <string_view>
#include <vector>

// Tokens of a command line: separated by blanks (0x20 only); a token that starts with
// a double quote runs to the next double quote (blanks included, quotes excluded, the
// rest of the line when there is none); a double quote inside an unquoted token is part
// of it.
std::vector<std::u16string> split_command_line(std::u16string_view line);

// argc and argv of the process: argv holds the tokens followed by NULL (NULL itself for
// an empty command line). Built from the process's command line on first use; the
// array lives until the library exits.
int kv_argc();
char16_t** kv_argv();
// Replaces the arguments by those of line (start-up of a host that knows better; tests).
void kv_set_command_line(std::u16string_view line);

// The folder of argv[0] (with its trailing separator) followed by the name and
// extension of file; the folder of the program file when argv[0] names no folder.
std::u16string program_folder_path(std::u16string_view file);
