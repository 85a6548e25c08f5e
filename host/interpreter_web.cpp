// In the web page the command interpreter is the stand-in compiled into the
// page, whatever file stands for it: nothing from a game folder is executed.
#include "host/interpreter_process.h"

#include <cstdio>
#include <string>
#include <vector>

#include "dos/command/interpreter.h"

int runInterpreter(const std::string&, std::string_view commandLine) {
    std::fflush(nullptr);
    const std::vector<std::string> arguments = {"/C", std::string(commandLine)};
    runCommandSwitch(arguments);
    std::fflush(nullptr);
    return 0;
}
