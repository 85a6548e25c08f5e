#pragma once
// Finding the program a command line names, the way DOS looks for it.

#include <optional>
#include <string>
#include <string_view>

enum class ProgramKind {
    native,      // runs on this host: ELF, a #! script, anything executable that is not MZ
    dosProgram,  // needs DOS; stands for the native tool of the same name
    batch,       // a .BAT file
};

struct FoundProgram {
    std::string path;  // as it can be handed to execv
    ProgramKind kind = ProgramKind::native;
};

// Looks in the current directory, then each directory of PATH (only in the
// named folder when the word has one). A name without an extension tries
// .COM, .EXE and .BAT in that order, then the bare name of a host program;
// letter case never matters.
std::optional<FoundProgram> findProgram(std::string_view word);

// The native tool that stands in for a DOS program: its name lowercased and
// without extension, beside this interpreter. Empty when there is none.
std::string nativeToolFor(const FoundProgram& dosProgram);
