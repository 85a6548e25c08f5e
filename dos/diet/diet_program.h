#pragma once
// The whole of the `diet` tool but its process: the arguments after the
// program's name in, the exit status out, messages on the standard streams.
// The tool's main() calls it, and so does the web page, which runs the tool
// in-process.

#include <span>
#include <string>

int runDietProgram(std::span<const std::string> arguments);
