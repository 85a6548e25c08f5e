#include "toolkit/output/output_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

#include "dos/posix/ending_signals.h"
#include "dos/posix/replace_file.h"
#include "dos/posix/signals_held_while_writing.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned permissionBits = 07777;

// Told apart by process and count, so that workers and other runs never meet.
std::atomic<unsigned> temporariesMade{0};

std::string temporaryName(const std::string& name) {
    return "." + name + ".output-" + std::to_string(::getpid()) + "-" + std::to_string(temporariesMade++);
}

FileIdentity identityOfOpened(int descriptor) {
    struct stat status {};
    ::fstat(descriptor, &status);
    return {static_cast<std::uintmax_t>(status.st_dev), static_cast<std::uintmax_t>(status.st_ino)};
}

// Whether the opened folder is the game folder or lies inside it, by walking
// up from the folder itself rather than by its name, which may have changed.
bool opensIntoGameFolder(const GameFileGuard& guard, int descriptor) {
    if (!guard.folderIdentity) {
        return false;
    }
    int at = ::dup(descriptor);
    for (;;) {
        const FileIdentity here = identityOfOpened(at);
        const int parent = ::openat(at, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool found = here == *guard.folderIdentity;
        const bool top = parent < 0 || identityOfOpened(parent) == here;
        ::close(at);
        if (found || top) {
            if (parent >= 0) {
                ::close(parent);
            }
            return found;
        }
        at = parent;
    }
}

struct Written {
    int error = 0;      // the errno of the failed step, 0 when the file is in place
    bool kept = false;  // a new file was asked for, and the name was taken
};

enum class Existing { replace, keep };

// The new file under its own name, without replacing what may be there.
#if defined(__EMSCRIPTEN__)
// The page's in-memory files know neither the flag nor hard links, and no
// other program shares them: a look at the name, then the rename.
int placeNew(int folder, const std::string& temporary, const std::string& name) {
    struct stat taken {};
    if (::fstatat(folder, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    return ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
}
#else
int placeNew(int folder, const std::string& temporary, const std::string& name) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
#endif
    // A file system (or a C library, as the web page's) without the flag: a
    // hard link fails the same way on a taken name.
    if (::linkat(folder, temporary.c_str(), folder, name.c_str(), 0) != 0) {
        return errno;
    }
    ::unlinkat(folder, temporary.c_str(), 0);
    return 0;
}
#endif

Written writeWhole(const OutputFolder& folder, const std::string& name, std::span<const std::uint8_t> bytes,
                   Existing existing) {
    const int dir = folder.descriptor;
    struct stat old {};
    const bool oldFile = ::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (existing == Existing::keep && oldFile) {
        return {0, true};
    }
    std::string temporary;
    int fd = -1;
    int noted = -1;
    {
        // Noted for a second Ctrl+C, which ends the program without waiting for the writers.
        const EndingSignalsHeld held;
        do {
            temporary = temporaryName(name);
            fd = ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EEXIST);
        if (fd < 0) {
            return {errno};
        }
        noted = noteTemporary((folder.path / temporary).c_str());
    }
    int error = 0;
    if (!writeAllBytes(fd, bytes)) {
        error = errno;
    }
    if (error == 0 && oldFile && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & permissionBits) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    if (error == 0) {
        if (existing == Existing::keep) {
            error = placeNew(dir, temporary, name);
        } else if (::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) {
            error = errno;
        }
    }
    const bool kept = existing == Existing::keep && error == EEXIST;
    const EndingSignalsHeld held;
    if (error != 0) {
        ::unlinkat(dir, temporary.c_str(), 0);
    }
    forgetTemporary(noted);
    return {kept ? 0 : error, kept};
}

Written writeGuarded(const OutputFolder& folder, const std::string& name, std::span<const std::uint8_t> bytes,
                     Existing existing) {
    Written written{folder.openError};
    if (folder.descriptor >= 0) {
        startWriting();
        written = writeWhole(folder, name, bytes, existing);
        finishWriting();
    }
    if (written.error != 0) {
        throw ToolError((folder.path / name).string() + ": " + std::generic_category().message(written.error));
    }
    return written;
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

OutputFolder::OutputFolder(const GameFileGuard& guard, const fs::path& folder, const std::string& named)
    : path(folder) {
    const fs::path opened = folder.empty() ? fs::path(".") : folder;
    descriptor = ::open(opened.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        openError = errno;
        return;
    }
    if (opensIntoGameFolder(guard, descriptor)) {
        ::close(descriptor);
        // The folder was swapped since it was checked; the check says what it is now.
        refuseOutputFolder(guard, folder, named);
        throw UsageError(named + ": that is inside the game folder");
    }
}

OutputFolder::~OutputFolder() {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

void writeOutputFile(const OutputFolder& folder, const std::string& name, std::span<const std::uint8_t> bytes) {
    writeGuarded(folder, name, bytes, Existing::replace);
}

bool writeNewOutputFile(const OutputFolder& folder, const std::string& name, std::span<const std::uint8_t> bytes) {
    return !writeGuarded(folder, name, bytes, Existing::keep).kept;
}

void removeOutputFile(const OutputFolder& folder, const std::string& name) {
    ::unlinkat(folder.descriptor, name.c_str(), 0);
}
