#pragma once
// The demo folder's Diet.exe: a DOS program of this maker's own, so that the
// command interpreter stand-in runs the native `diet` in its place, as it
// does for the real tool from a game disc. Run by DOS itself, it says so and
// ends with status 1.

#include <cstdint>
#include <vector>

namespace demo {

// A complete DOS executable (MZ header, no relocations, code and message).
std::vector<std::uint8_t> dosStandInProgram();

}  // namespace demo
