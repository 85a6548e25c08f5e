#include "toolkit/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "dos/rules/replace_file.h"
#include "toolkit/tool_error.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void failWith(const fs::path& path, int error) {
    throw ToolError(path.string() + ": " + std::generic_category().message(error));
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

void writeOutputFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        failWith(path, errno);
    }
    int error = writeAllBytes(fd, bytes) ? 0 : errno;
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(path.c_str());
        failWith(path, error);
    }
}

void removeOutputFile(const fs::path& path) {
    ::unlink(path.c_str());
}
