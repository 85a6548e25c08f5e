#pragma once
// Where the running program lies: the DOS stand-ins find their neighbours
// (the command interpreter, the native tools) beside themselves.

#include <filesystem>

// The folder that the running program's executable lies in; empty when the
// system cannot say.
std::filesystem::path ownProgramFolder();
