// The toolkit in the web page: `mok2dump COMMAND ...` as natively, run by the
// page on the game folder it holds in this module's in-memory file system.
// The page calls main once for each command; between calls the module lives on.

#include "toolkit/command_line.h"

int main(int argc, char** argv) { return runToolkit(argc, argv); }
