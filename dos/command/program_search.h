#pragma once
// Finding the program a command line names, the way DOS looks for it.

#include <optional>
#include <string>
#include <string_view>

// Only what DOS itself would run counts: a host program (an ELF file, a #!
// script) named like a DOS program, say in a game folder from elsewhere, is
// never run.
enum class ProgramKind {
    dosProgram,  // an MZ executable; stands for the native tool of the same name
    notDos,      // a .COM or .EXE without the MZ signature: refused
    batch,       // a .BAT file
};

struct FoundProgram {
    std::string path;  // as it can be handed to execv
    ProgramKind kind = ProgramKind::notDos;
};

// Looks in the current directory, then each directory of PATH (only in the
// named folder when the word has one). A name without an extension tries
// .COM, .EXE and .BAT in that order; a name with another extension, or a
// file without one, is no program. Letter case never matters.
std::optional<FoundProgram> findProgram(std::string_view word);

// The native tool that stands in for a DOS program: its name lowercased and
// without extension, beside this interpreter. Empty when there is none.
std::string nativeToolFor(const FoundProgram& dosProgram);
