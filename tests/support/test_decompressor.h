#pragma once
// Tests unpack their game folders with shell scripts standing in for the
// native `diet`. The game folder gets a DOS program under the decompressor's
// name, as the command interpreter wants, and the script goes beside a copy
// of the interpreter in a folder of its own. Until the scratch folder is left,
// every program a test runs has COMSPEC naming that copy, unless the run
// sets COMSPEC itself.

#include <filesystem>
#include <string>
#include <string_view>

// Writes the DOS program `dosName` into the current folder and `script` as
// the stand-in that the interpreter copy runs for it.
void writeTestDecompressor(std::string_view script, const std::string& dosName = "Diet.exe");

// A stand-in that "unpacks" by copying, finding its input without regard to
// case as DOS would; it says "unpacking" and logs "ran" to decompressor.log.
inline constexpr const char* copyingDecompressor =
    "#!/bin/sh\n"
    "echo unpacking\n"
    "echo ran >> decompressor.log\n"
    "out=${1#-O}\n"
    "in=$(find . -maxdepth 1 -iname \"$3\" | head -n 1)\n"
    "cp \"$in\" \"$out\"\n";

// A whole game folder in the current folder, under these names: the copying
// decompressor, the pattern sprite data as the archive and the pattern
// palette bank.
void writeTestGameFolder(const std::string& diet = "Diet.exe", const std::string& archive = "Sprites.sqz",
                         const std::string& palettes = "Mok2.pal");

// The bytes written as the DOS program.
const std::string& testDosProgramBytes();

// The interpreter copy of the current scratch folder; empty when there is none.
const std::filesystem::path& testInterpreter();

// Removes the copy and its stand-in (leaving a scratch folder does this).
void forgetTestDecompressor();
