#pragma once
// Where the programs find their helpers (`command`, `diet`): beside
// themselves, as in the build folder, or in the folder an installation gives
// the helpers, found from the programs' own (bin/ -> libexec/mok2dump/).

#include <filesystem>
#include <string_view>

// The helper program `name`: the first of the two places that holds an
// executable file of that name; when neither does, the one beside this
// program, for the caller's message. Empty when the program's own folder
// is unknown.
std::filesystem::path helperProgramPath(std::string_view name);

// Replaces this process with the program at `path`, handing it `argv` as
// given (its first word kept, so that it is still what the user typed).
// Returns only when that fails, with errno's reason.
int replaceProcessWith(const std::filesystem::path& path, char** argv);
