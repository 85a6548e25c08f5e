#pragma once
// DOS file names on a host whose names are case-sensitive, for the stand-ins
// of the DOS programs.

#include <filesystem>
#include <string_view>

// Equal but for the case of ASCII letters, as DOS compares names.
bool sameNameIgnoringCase(std::string_view left, std::string_view right);

// The folder that the running program's executable lies in; empty when the
// system cannot say.
std::filesystem::path ownProgramFolder();
