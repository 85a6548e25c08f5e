#pragma once
// The one rule by which bytes from files and the command line (names, keys,
// a chunk's type) are quoted in messages, so that none of them can speak to
// the terminal: every program's lines use it, diet's and the demo maker's too.

#include <string>
#include <string_view>

enum class LineEnds { escaped, kept };

// The text as it may reach a terminal: printable ASCII and well-formed UTF-8
// as they are; every control byte (ESC, a NUL, a line end, DEL), a C1
// control, a Unicode control of line or direction, and every byte of
// malformed UTF-8 as \xNN. What it returns it returns again unchanged, so a
// message that quotes quoted text is not quoted twice. A message of several
// lines keeps its line ends (LineEnds::kept): a line end acts on no terminal.
std::string printable(std::string_view text, LineEnds lineEnds = LineEnds::escaped);
