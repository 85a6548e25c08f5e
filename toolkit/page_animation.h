#pragma once
// What the web page plays as an animation, made by the toolkit's own rules
// (the sprite list, the names file, animate's frames, the viewer's colours)
// so that the page keeps no copy of them.

#include <string>

// The frames animate makes of a --sprites list, in the order given (names
// and tags from `namesFile`, else names.txt in the folder), each on the
// largest sprite's canvas (at its centre when `centred`), in palette
// `palette`'s colours as the viewer shows them. Lines: "WIDTH HEIGHT", the
// 16 colours as RRGGBB, then a frame a line, its colour numbers as
// hexadecimal digits; or "error", then the toolkit's message.
std::string pageAnimationFrames(const std::string& folder, const std::string& sprites, int palette, bool centred,
                                const std::string& namesFile);

// The names and #tags of the names file (`namesFile`, else names.txt in the
// folder), one a line, in the file's order, each once; "" when there is
// none; or "error", then the toolkit's message.
std::string pageNameWords(const std::string& folder, const std::string& namesFile);
