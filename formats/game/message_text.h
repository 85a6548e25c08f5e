#pragma once
// Text for messages that the programs print: lists in words, counts and
// sizes, and the one rule by which bytes from files (names, keys, a chunk's
// type) are quoted so that none of them can speak to the terminal.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Items for a message: "a", "a or b", "a, b or c".
std::string listInWords(const std::vector<std::string>& items);

// A count with its noun: "1 pixel", "3 pixels".
std::string plural(std::size_t count, std::string_view one, std::string_view many);

// "32 × 14", as the messages give a size.
std::string sizeText(int width, int height);

enum class LineEnds { escaped, kept };

// The text as it may reach a terminal: printable ASCII and well-formed UTF-8
// as they are; every control byte (ESC, a NUL, a line end, DEL), a C1
// control, a Unicode control of line or direction, and every byte of
// malformed UTF-8 as \xNN. What it returns it returns again unchanged, so a
// message that quotes quoted text is not quoted twice. A message of several
// lines keeps its line ends (LineEnds::kept): a line end acts on no terminal.
std::string printable(std::string_view text, LineEnds lineEnds = LineEnds::escaped);
