#pragma once
// Runs a program to its end with given standard input, working folder and
// environment changes, and collects what it printed.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path workingDir = ".";
    std::string standardInput;                 // fed through a pipe, then closed
    std::vector<std::pair<std::string, std::string>> setEnvironment;
    std::vector<std::string> unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "COMSPEC"};
};

struct ProgramResult {
    int exitStatus = -1;   // -1 when killed by a signal
    std::string standardOutput;
    std::string standardError;
};

ProgramResult runProgram(const ProgramRun& run);

// The project's own programs, as built for this test run.
std::filesystem::path builtProgram(const std::string& name);

// The viewer, headless, in the folder, with the keys piped in.
ProgramResult runViewerIn(const std::filesystem::path& folder, const std::string& keys,
                          std::vector<std::pair<std::string, std::string>> environment = {});
