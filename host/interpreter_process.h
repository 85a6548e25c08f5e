#pragma once
// Running the command interpreter with `/C line`, and waiting for it: in a
// process of its own natively, in-process in the web page.

#include <string>
#include <string_view>

// 0 once it has run (its status is not read, as DOS hands it back unread
// here); else the host's error number for why it could not be started. A
// terminal of the viewer's is lent to it meanwhile (host/terminal.h).
int runInterpreter(const std::string& path, std::string_view commandLine);
