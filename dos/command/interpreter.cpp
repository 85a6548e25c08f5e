/*
 * Turns a `/C` command line into an exit status. The arguments are joined and split into words,
 * the first word is looked up as a program, and the kind of file found decides whether a tool is
 * launched or a message goes to stderr.
 */
#include "dos/command/interpreter.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "dos/command/program_launch.h"
#include "dos/command/program_search.h"

namespace {

bool isBlank(char each) { return each == ' ' || each == '\t' || each == '\r' || each == '\n'; }

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (const char each : line) {
        if (!isBlank(each)) {
            word += each;
        } else if (!word.empty()) {
            // The moved-from string has an unspecified value, so it is cleared before the next
            // word.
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
    return exitCode(ExitStatus::notFound);
}

}  // namespace

void sayBadCommand() { std::fputs("Bad command or file name\n", stderr); }

int runCommandSwitch(std::span<const std::string> arguments) {
    const std::string runSwitch = arguments.empty() ? "" : arguments[0];
    if (runSwitch != "/C" && runSwitch != "/c") {
        std::fputs("Usage: command /C <command line>\n", stderr);
        return exitCode(ExitStatus::usage);
    }
    // The line may come as one argument or as several.
    std::string line;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        // Arguments are joined and split again, so "diet a.txt" as one argument gives the same
        // words as "diet" and "a.txt".
        line += arguments[i];
        line += ' ';
    }
    const std::vector<std::string> words = wordsOf(line);
    if (words.empty()) {
        return exitCode(ExitStatus::success);
    }
    const std::optional<FoundProgram> found = findProgram(words[0]);
    if (!found) {
        return badCommand();
    }
    switch (found->kind) {
    case ProgramKind::notDos:
        std::fprintf(stderr, "%s: not a DOS program; not run\n", std::filesystem::path(found->path).filename().c_str());
        return exitCode(ExitStatus::notRun);
    case ProgramKind::dosProgram: {
        // The file found is not started itself; it only selects the tool, and having no such tool
        // counts as a bad command.
        const std::string tool = nativeToolFor(*found);
        if (tool.empty()) {
            return badCommand();
        }
        return launchProgram(tool, words);
    }
    case ProgramKind::batch:
        std::fprintf(stderr, "Batch files cannot be run by this command interpreter: %s\n", found->path.c_str());
        return exitCode(ExitStatus::failure);
    }
    // Each case above returns, so this is reached only if kind holds some other value.
    return exitCode(ExitStatus::notFound);
}
