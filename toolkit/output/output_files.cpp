#include "toolkit/output/output_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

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

// The bytes made whole under a hidden name beside `name`, with the old
// file's permission bits; nothing is left under that name on failure.
struct Staged {
    std::string temporary;
    int noted = -1;
    int error = 0;  // the errno of the failed step, 0 when the temporary is whole
};

Staged stage(const OutputFolder& folder, const std::string& name, std::span<const std::uint8_t> bytes,
             const struct stat* old) {
    const int dir = folder.descriptor;
    Staged staged;
    int fd = -1;
    {
        // Noted for a second Ctrl+C, which ends the program without waiting for the writers.
        const EndingSignalsHeld held;
        do {
            staged.temporary = temporaryName(name);
            fd = ::openat(dir, staged.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EEXIST);
        if (fd < 0) {
            staged.error = errno;
            staged.temporary.clear();
            return staged;
        }
        staged.noted = noteTemporary((folder.path / staged.temporary).c_str());
    }
    if (!writeAllBytes(fd, bytes)) {
        staged.error = errno;
    }
    if (staged.error == 0 && old != nullptr && S_ISREG(old->st_mode) &&
        ::fchmod(fd, old->st_mode & permissionBits) != 0) {
        staged.error = errno;
    }
    if (::close(fd) != 0 && staged.error == 0 && errno != EINTR) {
        staged.error = errno;
    }
    return staged;
}

// The temporary removed (when `remove`) and no longer noted; signals held.
void unstage(const OutputFolder& folder, Staged& staged, bool remove) {
    const EndingSignalsHeld held;
    if (remove && !staged.temporary.empty()) {
        ::unlinkat(folder.descriptor, staged.temporary.c_str(), 0);
    }
    forgetTemporary(staged.noted);
    staged.noted = -1;
}

Written writeWhole(const OutputFolder& folder, const std::string& name, std::span<const std::uint8_t> bytes,
                   Existing existing) {
    const int dir = folder.descriptor;
    struct stat old {};
    const bool oldFile = ::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (existing == Existing::keep && oldFile) {
        return {0, true};
    }
    Staged staged = stage(folder, name, bytes, oldFile ? &old : nullptr);
    int error = staged.error;
    if (error == 0) {
        if (existing == Existing::keep) {
            error = placeNew(dir, staged.temporary, name);
        } else if (::renameat(dir, staged.temporary.c_str(), dir, name.c_str()) != 0) {
            error = errno;
        }
    }
    const bool kept = existing == Existing::keep && error == EEXIST;
    unstage(folder, staged, error != 0);
    return {kept ? 0 : error, kept};
}

[[noreturn]] void throwWriteError(const OutputFolder& folder, const std::string& name, int error) {
    throw ToolError((folder.path / name).string() + ": " + std::generic_category().message(error));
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
        throwWriteError(folder, name, written.error);
    }
    return written;
}

// One file of a result being put in place: its temporary, and the old file
// kept under a second name until every rename is done.
struct Placing {
    const OutputFile* file = nullptr;
    Staged staged;
    bool hadOld = false;
    std::string keptOld;  // a hard link to the old file, when there was one and the file system links
    bool placed = false;
};

// Every staged file renamed over its name, the old ones linked aside first so
// that a rename that fails puts each name back as it was. Returns the failing
// file's index and errno, or nothing.
std::optional<std::pair<std::size_t, int>> placeAll(std::vector<Placing>& placing) {
    const EndingSignalsHeld held;
    for (std::size_t i = 0; i < placing.size(); ++i) {
        Placing& one = placing[i];
        const int dir = one.file->folder->descriptor;
        const std::string& name = one.file->name;
        struct stat old {};
        one.hadOld = ::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
        if (one.hadOld && !S_ISDIR(old.st_mode)) {
            const std::string aside = temporaryName(name);
            if (::linkat(dir, name.c_str(), dir, aside.c_str(), 0) == 0) {
                one.keptOld = aside;
            }
        }
        if (::renameat(dir, one.staged.temporary.c_str(), dir, name.c_str()) != 0) {
            const int error = errno;
            for (std::size_t back = 0; back <= i; ++back) {
                Placing& undo = placing[back];
                const int at = undo.file->folder->descriptor;
                if (!undo.placed) {
                    continue;
                }
                if (!undo.keptOld.empty()) {
                    ::renameat(at, undo.keptOld.c_str(), at, undo.file->name.c_str());
                    undo.keptOld.clear();
                } else if (!undo.hadOld) {
                    ::unlinkat(at, undo.file->name.c_str(), 0);
                }
                // An old file that could not be linked aside is gone: the new one stays, whole.
            }
            return std::pair{i, error};
        }
        one.placed = true;
    }
    return std::nullopt;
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

void writeOutputFiles(const std::vector<OutputFile>& files) {
    std::vector<Placing> placing;
    std::optional<std::pair<std::size_t, int>> failed;
    startWriting();
    for (std::size_t i = 0; i < files.size() && !failed; ++i) {
        const OutputFolder& folder = *files[i].folder;
        if (folder.descriptor < 0) {
            failed = std::pair{i, folder.openError};
            break;
        }
        struct stat old {};
        const bool oldFile = ::fstatat(folder.descriptor, files[i].name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
        Placing& one = placing.emplace_back();
        one.file = &files[i];
        one.staged = stage(folder, files[i].name, files[i].bytes, oldFile ? &old : nullptr);
        if (placing.back().staged.error != 0) {
            failed = std::pair{i, placing.back().staged.error};
        } else if (endingSignalHeld()) {
            break;  // the temporaries go, and finishing ends the program by the signal
        }
    }
    if (!failed && placing.size() == files.size()) {
        failed = placeAll(placing);
    }
    for (Placing& one : placing) {
        unstage(*one.file->folder, one.staged, !one.placed);
        if (!one.keptOld.empty()) {
            ::unlinkat(one.file->folder->descriptor, one.keptOld.c_str(), 0);
        }
    }
    finishWriting();
    if (failed) {
        throwWriteError(*files[failed->first].folder, files[failed->first].name, failed->second);
    }
}
