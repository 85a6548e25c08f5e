#pragma once
// The web page cannot execute a file: the programs a command line may start
// there (`command`, `diet`) are compiled into the page, and its file system
// holds for each a small file that names it, where the native programs lie
// side by side. A game folder's own files are never run.

#include <string_view>

// The file's first line: this mark, then the program's name.
inline constexpr std::string_view inPageProgramMark = "#!mok2dump-page ";
