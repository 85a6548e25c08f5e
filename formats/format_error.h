#pragma once
// Bytes that are not the file they should be, or a file that cannot be made;
// the message says why, and the caller adds the file's name.

#include <stdexcept>

struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
