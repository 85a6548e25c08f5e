#include "toolkit/game_files/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "dos/posix/replace_file.h"
#include "toolkit/game_files/ending_signals.h"
#include "toolkit/game_files/tool_error.h"

namespace fs = std::filesystem;

namespace {

struct WriteResult {
    int error = 0;                          // the errno of the failed step, 0 when the whole file is written
    std::optional<FileIdentity> gameFile;   // refused, untouched: it is this game file
};

enum class Existing { replace, keep };

// The file is opened without emptying it, so that one found to be a game file
// (a link made since the names were checked) is left as it was. Kept, a file
// or link already under the name is not opened at all (EEXIST).
WriteResult writeWholeFile(const GameFileGuard& guard, const fs::path& path, std::span<const std::uint8_t> bytes,
                           Existing existing) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (existing == Existing::keep ? O_EXCL : 0), 0666);
    if (fd < 0) {
        return {errno, std::nullopt};
    }
    struct stat opened {};
    const bool known = ::fstat(fd, &opened) == 0;
    const FileIdentity identity{static_cast<std::uintmax_t>(opened.st_dev), static_cast<std::uintmax_t>(opened.st_ino)};
    if (known && isGameFile(guard, identity)) {
        ::close(fd);
        return {0, identity};
    }
    int error = 0;
    if (S_ISREG(opened.st_mode) && ::ftruncate(fd, 0) != 0) {
        error = errno;
    }
    if (error == 0 && !writeAllBytes(fd, bytes)) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(path.c_str());
    }
    return {error, std::nullopt};
}

}  // namespace

void makeOutputFolder(const fs::path& folder) {
    std::error_code failure;
    fs::create_directories(folder, failure);
    if (failure) {
        throw ToolError(folder.string() + ": cannot make the folder: " + failure.message());
    }
    if (!fs::is_directory(folder, failure)) {
        throw ToolError(folder.string() + ": not a folder");
    }
}

void writeOutputFile(const GameFileGuard& guard, const fs::path& path, std::span<const std::uint8_t> bytes) {
    startWriting();
    const WriteResult result = writeWholeFile(guard, path, bytes, Existing::replace);
    finishWriting();
    if (result.gameFile) {
        refuseOpenedGameFile(guard, path, *result.gameFile);
    }
    if (result.error != 0) {
        throw ToolError(path.string() + ": " + std::generic_category().message(result.error));
    }
}

bool writeNewOutputFile(const GameFileGuard& guard, const fs::path& path, std::span<const std::uint8_t> bytes) {
    startWriting();
    const WriteResult result = writeWholeFile(guard, path, bytes, Existing::keep);
    finishWriting();
    if (result.error == EEXIST) {
        return false;
    }
    if (result.error != 0) {
        throw ToolError(path.string() + ": " + std::generic_category().message(result.error));
    }
    return true;
}

void removeOutputFile(const fs::path& path) {
    ::unlink(path.c_str());
}
