// command: runs one command line given as `/C <line>`, the way the DOS
// command interpreter would, on a host that cannot run DOS programs: a DOS
// program found for the line's first word stands for the native tool of the
// same name beside this interpreter, and nothing else is ever run.
//
// The line is split into words on blanks and never handed to a shell: no
// quoting, redirection or variables, just as the viewer's one line needs.

#include "program_search.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The shell's statuses for a command it could not find, and for one it found
// but would not run.
constexpr int cannotRunStatus = 127;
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

[[noreturn]] void badCommand() {
    std::fputs("Bad command or file name\n", stderr);
    std::exit(cannotRunStatus);
}

// Replaces this process, so the program's status becomes ours.
[[noreturn]] void runNative(const std::string& program, const std::vector<std::string>& words) {
    std::vector<char*> arguments;
    arguments.push_back(const_cast<char*>(program.c_str()));
    for (std::size_t i = 1; i < words.size(); ++i) {
        arguments.push_back(const_cast<char*>(words[i].c_str()));
    }
    arguments.push_back(nullptr);
    execv(program.c_str(), arguments.data());
    badCommand();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string runSwitch = argc > 1 ? argv[1] : "";
    if (runSwitch != "/C" && runSwitch != "/c") {
        std::fputs("Usage: command /C <command line>\n", stderr);
        return usageStatus;
    }
    // The line may come as one argument or as several.
    std::string line;
    for (int i = 2; i < argc; ++i) {
        line += argv[i];
        line += ' ';
    }
    const std::vector<std::string> words = wordsOf(line);
    if (words.empty()) {
        return 0;
    }
    const std::optional<FoundProgram> found = findProgram(words[0]);
    if (!found) {
        badCommand();
    }
    switch (found->kind) {
    case ProgramKind::notDos:
        std::fprintf(stderr, "%s: not a DOS program; not run\n",
                     std::filesystem::path(found->path).filename().c_str());
        return notRunStatus;
    case ProgramKind::dosProgram: {
        const std::string tool = nativeToolFor(*found);
        if (tool.empty()) {
            badCommand();
        }
        runNative(tool, words);
    }
    case ProgramKind::batch:
        std::fprintf(stderr, "Batch files cannot be run by this command interpreter: %s\n", found->path.c_str());
        return batchStatus;
    }
    return cannotRunStatus;
}
