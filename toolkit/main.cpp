#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "dos/posix/helper_program.h"
#include "dos/rules/exit_status.h"
#include "dos/rules/mok2_version.h"
#include "formats/game/message_text.h"
#include "toolkit/command_line.h"

// Arguments mean the toolkit; none, the viewer, a program of its own that
// this one becomes, in the same process and on the same terminal.
int main(int argc, char** argv) {
    if (argc > 1) {
        return runToolkit(argc, argv);
    }
    const std::filesystem::path viewer = helperProgramPath(viewerProgramName);
    const int reason = viewer.empty() ? ENOENT : replaceProcessWith(viewer, argv);
    std::fprintf(stderr, "%s: cannot start the viewer %s: %s\n", programName.data(),
                 printable(viewer.empty() ? std::string(viewerProgramName) : viewer.string()).c_str(),
                 std::strerror(reason));
    return exitCode(ExitStatus::notFound);
}
