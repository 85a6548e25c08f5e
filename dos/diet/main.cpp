// The native stand-in for DIET: restores and writes DIET data files, with the
// command line and the plain one-line messages of the DOS tool.

#include <string>
#include <vector>

#include "dos/diet/diet_program.h"
#include "dos/posix/ending_signals.h"

int main(int argc, char** argv) {
    // Ctrl+C, Ctrl+\, a hang-up or a kill while the result is written leaves
    // no temporary, and a file-size limit is reported as a full disk.
    handleEndingSignals(endBySignal);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return runDietProgram(arguments);
}
