#include "interpreter.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "program_launch.h"
#include "program_search.h"

namespace {

// The shell's status for a command it found but would not run.
constexpr int notRunStatus = 126;
constexpr int batchStatus = 1;
constexpr int usageStatus = 2;

bool isBlank(char each) {
    return each == ' ' || each == '\t' || each == '\r' || each == '\n';
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (const char each : line) {
        if (!isBlank(each)) {
            word += each;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

int badCommand() {
    sayBadCommand();
    return cannotRunStatus;
}

}  // namespace

void sayBadCommand() { std::fputs("Bad command or file name\n", stderr); }

int runCommandSwitch(std::span<const std::string> arguments) {
    const std::string runSwitch = arguments.empty() ? "" : arguments[0];
    if (runSwitch != "/C" && runSwitch != "/c") {
        std::fputs("Usage: command /C <command line>\n", stderr);
        return usageStatus;
    }
    // The line may come as one argument or as several.
    std::string line;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        line += arguments[i];
        line += ' ';
    }
    const std::vector<std::string> words = wordsOf(line);
    if (words.empty()) {
        return 0;
    }
    const std::optional<FoundProgram> found = findProgram(words[0]);
    if (!found) {
        return badCommand();
    }
    switch (found->kind) {
    case ProgramKind::notDos:
        std::fprintf(stderr, "%s: not a DOS program; not run\n",
                     std::filesystem::path(found->path).filename().c_str());
        return notRunStatus;
    case ProgramKind::dosProgram: {
        const std::string tool = nativeToolFor(*found);
        if (tool.empty()) {
            return badCommand();
        }
        return launchProgram(tool, words);
    }
    case ProgramKind::batch:
        std::fprintf(stderr, "Batch files cannot be run by this command interpreter: %s\n", found->path.c_str());
        return batchStatus;
    }
    return cannotRunStatus;
}
