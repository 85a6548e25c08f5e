/*
 * Starts the tool through execv, with its path as argv[0] and the typed words after the first as
 * the other arguments.
 */
#include "dos/command/program_launch.h"

#include <unistd.h>

// Replaces this process, so the program's status becomes ours.
int launchProgram(const std::string& program, const std::vector<std::string>& words) {
    std::vector<char*> arguments;
    arguments.push_back(const_cast<char*>(program.c_str()));
    for (std::size_t i = 1; i < words.size(); ++i) {
        arguments.push_back(const_cast<char*>(words[i].c_str()));
    }
    arguments.push_back(nullptr);
    execv(program.c_str(), arguments.data());
    // Reached only when execv fails, since on success it does not return.
    sayBadCommand();
    return exitCode(ExitStatus::notFound);
}
