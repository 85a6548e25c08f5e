#pragma once
// Runs a program to its end with given standard input, working folder and
// environment changes, and collects what it printed.

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path workingDir = ".";
    std::string standardInput;  // fed through a pipe, then closed
    std::vector<std::pair<std::string, std::string>> setEnvironment;
    std::vector<std::string> unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "COMSPEC"};
    std::optional<uid_t> user;            // run as this user (and group of the same number)
    std::optional<rlim_t> fileSizeLimit;  // soft limit on the size of files written, in bytes
    bool errorIntoOutput = false;         // standard error is the same pipe as standard output
    bool outputToNull = false;            // standard output goes to /dev/null
    bool inputFromTerminal = false;       // standard input is a pseudo-terminal nobody types on
    int deadlineSeconds = 0;              // when above 0, a program still running then is killed
};

struct ProgramResult {
    int exitStatus = -1;  // -1 when killed by a signal
    std::string standardOutput;
    std::string standardError;
};

ProgramResult runProgram(const ProgramRun& run);

// In a forked child: the environment changes of the run, with COMSPEC naming
// the test decompressor's interpreter if one was written (support/test_decompressor.h).
void applyEnvironment(const ProgramRun& run);

// In a forked child whose standard streams are set: the environment, limits,
// user, folder and program of the run. Never returns.
[[noreturn]] void execInChild(const ProgramRun& run);

// An unprivileged user for cases about refused access, which root would pass.
inline constexpr uid_t ordinaryUserId = 65534;

// The project's own programs, as built for this test run.
std::filesystem::path builtProgram(const std::string& name);

// The viewer, headless, in the folder, with the keys piped in.
ProgramResult runViewerIn(const std::filesystem::path& folder, const std::string& keys,
                          std::vector<std::pair<std::string, std::string>> environment = {});
