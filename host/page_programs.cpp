/*
 * Writes a small marked text file for each program, then points the running program's link at the
 * first of them. A folder or file that fails ends the work at once, and what was made before it
 * stays.
 */
#include "host/page_programs.h"

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "dos/rules/in_page_program.h"
#include "dos/rules/mok2_version.h"

namespace {

const std::filesystem::path programFolder = "/mok2dump/bin";
// The page's file system has no /proc of its own: the link that names the
// running program's file is made as a system would have it.
const std::filesystem::path ownProgramLink = "/proc/self/exe";
constexpr mode_t usualFileCreationMask = 022;
// The link is made to the first entry, so the viewer's name must stay at the front.
constexpr std::array<std::string_view, 3> pagePrograms = {programName, "command", "diet"};

bool writeProgramFile(const std::filesystem::path& path, std::string_view name) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << inPageProgramMark << name << '\n';
    // Closing flushes the buffered text, so a write that fails only then still shows in out.good()
    // below.
    out.close();
    std::error_code error;
    std::filesystem::permissions(path, std::filesystem::perms(0755), error);
    return out.good() && !error;
}

}  // namespace

bool installPagePrograms() {
    ::umask(usualFileCreationMask);
    std::error_code error;
    std::filesystem::create_directories(programFolder, error);
    if (error) {
        return false;
    }
    for (const std::string_view name : pagePrograms) {
        if (!writeProgramFile(programFolder / name, name)) {
            return false;
        }
    }
    // A link can't be made over an existing name, so the old one goes first; a missing one is no
    // error here. The next call overwrites the error, so the result tells of the new link alone.
    std::filesystem::remove(ownProgramLink, error);
    std::filesystem::create_symlink(programFolder / pagePrograms[0], ownProgramLink, error);
    return !error;
}
