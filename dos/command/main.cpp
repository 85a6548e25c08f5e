// command: runs one command line given as `/C <line>`, the way the DOS
// command interpreter would, on a host that cannot run DOS programs: a DOS
// program found for the line's first word stands for the native tool of the
// same name beside this interpreter, and nothing else is ever run.

#include <string>
#include <vector>

#include "dos/command/interpreter.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return runCommandSwitch(arguments);
}
