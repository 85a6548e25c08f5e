// The native stand-in for DIET: restores and writes DIET data files, with the
// command line and the plain one-line messages of the DOS tool.

#include <csignal>
#include <string>
#include <vector>

#include "dos/diet/diet_program.h"
#include "dos/rules/replace_file.h"

int main(int argc, char** argv) {
    // Past a file-size limit (ulimit -f) a write then fails with EFBIG, which is
    // reported, instead of the signal ending the program with its temporary left.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ctrl+C, a hang-up or a kill while the result is written leaves no temporary.
    removeTemporariesOnEndingSignals();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return runDietProgram(arguments);
}
