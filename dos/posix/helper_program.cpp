#include "dos/posix/helper_program.h"

#include "dos/posix/own_folder.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

// Set by the build from the installed layout: the helpers' folder as seen
// from the folder the programs are installed in.
constexpr std::string_view installedHelpersFolder = MOK2_HELPERS_FROM_PROGRAMS;

bool isExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::filesystem::path helperProgramPath(std::string_view name) {
    const std::filesystem::path folder = ownProgramFolder();
    if (folder.empty()) {
        return {};
    }
    const std::filesystem::path beside = folder / name;
    if (isExecutableFile(beside)) {
        return beside;
    }
    const std::filesystem::path installed = (folder / installedHelpersFolder / name).lexically_normal();
    return isExecutableFile(installed) ? installed : beside;
}

int replaceProcessWith(const std::filesystem::path& path, char** argv) {
    execv(path.c_str(), argv);
    return errno;
}
