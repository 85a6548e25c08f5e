#pragma once
// A program left running while the test does other things, typed at through
// a pseudo-terminal (so that arrow keys arrive as a terminal sends them),
// its output kept in files.

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/run_program.h"

struct RunningProgram {
    int pid = -1;
    int terminal = -1;  // the pseudo-terminal's controlling side
    std::filesystem::path outputFile;
    std::filesystem::path errorFile;
};

// Starts the program with a new pseudo-terminal as its standard input and
// controlling terminal; its output goes to files named after `logStem`.
RunningProgram startOnTerminal(const ProgramRun& run, const std::filesystem::path& logStem);

// Types the bytes at it.
void typeAt(RunningProgram& program, const std::string& bytes);

// Waits up to `seconds` for it to end (then kills it), and collects its output.
ProgramResult finishProgram(RunningProgram& program, int seconds);

// Waits up to `seconds` for the file to exist with exactly `bytes` bytes.
bool waitForFileSize(const std::filesystem::path& path, std::uintmax_t bytes, int seconds);
