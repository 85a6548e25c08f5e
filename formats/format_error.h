#pragma once
// Bytes that are not the file they should be, or a file that cannot be made;
// the message says why, and the caller adds the file's name. A reason that
// quotes the file (a chunk's type, a name in it) is made printable here, so
// no reader has to remember to.

#include <stdexcept>
#include <string>

#include "formats/game/message_text.h"

struct FormatError : std::runtime_error {
    explicit FormatError(const std::string& what) : std::runtime_error(printable(what)) {}
};
