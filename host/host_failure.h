#pragma once
// The fatal report for an error number the host gave: the DOS message from
// the one table, and the host's own reason on the line after it.

#include <source_location>
#include <string_view>

#include "host/dos_errors.h"

// `action` names the step ("open", "write", "delete", ...); `operation` is
// the kind of step the table reads the error number for.
[[noreturn]] void failWithHostError(int osError, FileOperation operation, std::string_view subject,
                                    std::string_view action,
                                    std::source_location where = std::source_location::current());
