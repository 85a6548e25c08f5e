#include "dos/posix/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dos/posix/ending_signals.h"

namespace {

ReplaceOutcome failedAt(ReplaceStep step) { return {step, errno}; }

// As many links as the kernel follows in one path before it says ELOOP.
constexpr int maxLinksFollowed = 40;

// The rename is only lasting once the folder's own entry list is on disk. A
// folder that cannot be opened for it (no read permission) is left as it is.
ReplaceOutcome flushFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return {};
    }
    // Some file systems cannot flush a folder and say EINVAL: nothing to do there.
    const bool flushed = ::fsync(descriptor) == 0 || errno == EINVAL;
    const ReplaceOutcome outcome = flushed ? ReplaceOutcome{} : failedAt(ReplaceStep::flush);
    ::close(descriptor);
    return outcome;
}

// The steps between making the temporary and closing it.
ReplaceOutcome fill(int descriptor, std::span<const std::uint8_t> bytes, unsigned permissions, Durability durability) {
    if (!writeAllBytes(descriptor, bytes)) {
        return failedAt(ReplaceStep::write);
    }
    if (::fchmod(descriptor, static_cast<mode_t>(permissions)) != 0) {
        return failedAt(ReplaceStep::setMode);
    }
    // On disk before it takes the name, so that a crash cannot leave it short.
    if (durability == Durability::flushed && ::fsync(descriptor) != 0) {
        return failedAt(ReplaceStep::flush);
    }
    return {};
}

// A temporary's lock is taken on a descriptor of its own, so that closing
// the one it was written through (which reports a late write's failure)
// leaves it held until the rename. -1 when a clean-up removed the file
// before the lock was had; noLock where the file system takes no such lock,
// which leaves the temporary unlocked.
constexpr int noLock = -2;

int lockWhileWritten(int descriptor) {
    const int lock = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (lock < 0) {
        return noLock;
    }
    int result = 0;
    do {
        result = ::flock(lock, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    struct stat status {};
    if (result != 0) {
        ::close(lock);
        return noLock;
    }
    if (::fstat(lock, &status) == 0 && status.st_nlink == 0) {
        ::close(lock);
        return -1;
    }
    return lock;
}

void releaseLock(int lock) {
    if (lock >= 0) {
        ::close(lock);
    }
}

}  // namespace

bool writeAllBytes(int descriptor, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::filesystem::path fileReplacedAt(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    for (int followed = 0; followed <= maxLinksFollowed; ++followed) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return target;
        }
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error) {
            errno = error.value();
            return {};
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    errno = ELOOP;
    return {};
}

bool isReadOnlyMode(unsigned mode) { return S_ISREG(mode) && (mode & 0222) == 0; }

bool isReadOnlyFile(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && isReadOnlyMode(status.st_mode);
}

ReplaceOutcome prepareReplacement(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                  unsigned permissions, std::string_view kind, PreparedReplacement& prepared,
                                  Durability durability, LinkAtName links) {
    const std::filesystem::path target = links == LinkAtName::followed ? fileReplacedAt(path) : path;
    if (target.empty()) {
        return failedAt(ReplaceStep::followLink);
    }
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // Built in steps: GCC 12 warns falsely about "." + string in Release builds.
    std::string hiddenName = ".";
    hiddenName += target.filename().string();
    hiddenName += '.';
    hiddenName += kind;
    hiddenName += "-XXXXXX";
    std::string temporary;
    int descriptor = -1;
    int notedSlot = -1;
    int lockDescriptor = -1;
    for (;;) {
        std::string name = (folder / hiddenName).string();
        {
            const EndingSignalsHeld held;
            descriptor = ::mkostemp(name.data(), O_CLOEXEC);
            if (descriptor < 0) {
                return failedAt(ReplaceStep::createTemporary);
            }
            notedSlot = noteTemporary(name.c_str());
        }
        lockDescriptor = lockWhileWritten(descriptor);
        if (lockDescriptor >= 0 || lockDescriptor == noLock) {
            temporary = std::move(name);
            break;
        }
        // Removed by a clean-up between its making and its lock: made again.
        ::close(descriptor);
        forgetTemporary(notedSlot);
    }
    ReplaceOutcome outcome = fill(descriptor, bytes, permissions, durability);
    if (::close(descriptor) != 0 && outcome.succeeded() && errno != EINTR) {
        outcome = failedAt(ReplaceStep::flush);
    }
    if (!outcome.succeeded()) {
        const int stepError = errno;
        discardReplacement({temporary, target, durability, notedSlot, lockDescriptor});
        errno = stepError;
        return outcome;
    }
    prepared = {temporary, target, durability, notedSlot, lockDescriptor};
    return {};
}

ReplaceOutcome renameReplacement(const PreparedReplacement& prepared) {
    {
        const EndingSignalsHeld held;
        if (::rename(prepared.temporary.c_str(), prepared.target.c_str()) != 0) {
            return failedAt(ReplaceStep::rename);
        }
        forgetTemporary(prepared.notedSlot);
    }
    releaseLock(prepared.lockDescriptor);
    return {};
}

ReplaceOutcome flushFolderOf(const std::filesystem::path& file) {
    return flushFolder(file.has_parent_path() ? file.parent_path() : std::filesystem::path("."));
}

ReplaceOutcome completeReplacement(const PreparedReplacement& prepared) {
    const ReplaceOutcome renamed = renameReplacement(prepared);
    if (!renamed.succeeded() || prepared.durability == Durability::unflushed) {
        return renamed;
    }
    return flushFolderOf(prepared.target);
}

ReplaceOutcome flushPreparedReplacement(PreparedReplacement& prepared) {
    const int descriptor = ::open(prepared.temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return failedAt(ReplaceStep::flush);
    }
    const bool flushed = ::fsync(descriptor) == 0;
    const int error = errno;
    ::close(descriptor);
    if (!flushed) {
        errno = error;
        return failedAt(ReplaceStep::flush);
    }
    prepared.durability = Durability::flushed;
    return {};
}

void discardReplacement(const PreparedReplacement& prepared) {
    const EndingSignalsHeld held;
    ::unlink(prepared.temporary.c_str());
    forgetTemporary(prepared.notedSlot);
    releaseLock(prepared.lockDescriptor);
}

bool removeIfLeftBehind(const std::filesystem::path& temporary) {
    const int descriptor = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    struct stat opened {};
    struct stat named {};
    // Locked by nobody, and still the file under that name: its writer is gone.
    const bool leftBehind = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::fstat(descriptor, &opened) == 0 &&
                            S_ISREG(opened.st_mode) && ::lstat(temporary.c_str(), &named) == 0 &&
                            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
                            ::unlink(temporary.c_str()) == 0;
    ::close(descriptor);
    return leftBehind;
}

bool isReplacementTemporary(std::string_view entry, std::string_view kind) {
    constexpr std::size_t uniqueChars = 6;                     // mkostemp's XXXXXX
    const std::size_t suffix = kind.size() + 2 + uniqueChars;  // ".KIND-XXXXXX"
    return entry.size() > suffix + 1 && entry.front() == '.' && entry[entry.size() - suffix] == '.' &&
           entry.substr(entry.size() - suffix + 1, kind.size()) == kind && entry[entry.size() - uniqueChars - 1] == '-';
}

ReplaceOutcome writeFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                  unsigned permissions, Durability durability, LinkAtName links) {
    PreparedReplacement prepared;
    const ReplaceOutcome made =
        prepareReplacement(path, bytes, permissions, partialTemporaryKind, prepared, durability, links);
    if (!made.succeeded()) {
        return made;
    }
    const ReplaceOutcome placed = completeReplacement(prepared);
    if (placed.failedStep == ReplaceStep::rename) {
        discardReplacement(prepared);
    }
    return placed;
}

unsigned newFilePermissions() {
    // The mask can only be read by setting it; it is put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A mask that takes the owner's own reading is no user's choice but a
    // runtime's default (the web page's masks everything): the owner keeps it.
    constexpr unsigned ownerReadWrite = 0600u;
    const unsigned permissions = 0666u & ~static_cast<unsigned>(mask);
    return (permissions & 0400u) != 0 ? permissions : permissions | ownerReadWrite;
}
