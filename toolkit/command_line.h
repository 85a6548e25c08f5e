#pragma once

#include <string>
// `mok2dump COMMAND ...`: the modder's toolkit. The viewer runs only when
// there are no arguments.

#include <string>
#include <vector>

// Parses the command line, runs the command and gives the exit status: 0 on
// success, 1 when a file or its data fails, 2 for a command line that makes
// no sense.
int runToolkit(int argc, char** argv);

// The toolkit's two lines of failure on standard error, its name first, the
// text quoted as every message is: a usage error (pointing at --help), and
// a file or its data that failed.
void reportUsageError(const std::string& what);
void reportFailure(const std::string& what);

struct WatchRequest;
// One burst of saves imported as `watch` imports it, its failure reported
// and its status given as a command's: for the web page, which sees the
// saves itself.
int runWatchBurst(const WatchRequest& request, const std::vector<std::string>& saves);
