#pragma once
// A program left running while the test does other things, its standard
// input a pipe the test writes to as it goes, its output kept in files.

#include <filesystem>
#include <string>

#include "support/run_program.h"

struct RunningProgram {
    int pid = -1;
    int input = -1;                       // the write end of its standard input
    std::filesystem::path outputFile;     // standard output, then standard error
    std::filesystem::path errorFile;
};

// Starts the program; its output goes to files named after `logStem`.
RunningProgram startProgram(const ProgramRun& run, const std::filesystem::path& logStem);

// Writes the bytes to its standard input.
void sendInput(RunningProgram& program, const std::string& bytes);

// Closes its standard input and waits for it to end.
ProgramResult finishProgram(RunningProgram& program);

// Waits up to `seconds` for the file to exist with exactly `bytes` bytes.
bool waitForFileSize(const std::filesystem::path& path, std::uintmax_t bytes, int seconds);
