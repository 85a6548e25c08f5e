#include "toolkit/game_files/game_folder_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "dos/posix/replace_file.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/tool_error.h"

namespace fs = std::filesystem;

namespace {

// How often a waiting import looks again at a lock file: the kernel wakes a
// waiter on its own lock, but nothing wakes one on a file.
constexpr auto lockFilePollInterval = std::chrono::milliseconds(20);
constexpr std::size_t lockFileTextBytes = 512;

enum class Taken { yes, busy, impossible };

Taken lockOrWait(int descriptor, int how) {
    int result = 0;
    do {
        result = ::flock(descriptor, how);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        return Taken::yes;
    }
    return errno == EWOULDBLOCK ? Taken::busy : Taken::impossible;
}

void sayWaiting(const fs::path& folder) {
    std::fprintf(stderr, "%s: another import is writing there; waiting for it to finish\n", folder.c_str());
}

std::string hostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// "PID HOST": who holds the lock file.
std::string holderText() { return std::to_string(::getpid()) + " " + hostName() + "\n"; }

std::string readAt(int folder, const std::string& name) {
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return {};
    }
    std::string text(lockFileTextBytes, '\0');
    const ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    text.resize(got > 0 ? std::size_t(got) : 0);
    return text;
}

// A holder on this host that no longer runs: a killed import. One on another
// host, or a file that names none yet (being written), is waited for.
bool leftByEndedImport(const std::string& holder) {
    const std::size_t space = holder.find(' ');
    if (space == std::string::npos || holder.back() != '\n') {
        return false;
    }
    const std::string host = holder.substr(space + 1, holder.size() - space - 2);
    const long pid = std::strtol(holder.c_str(), nullptr, 10);
    return pid > 0 && host == hostName() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Moves the dead holder's file aside and removes it. Two imports may find the
// same dead holder: the file moved aside is checked to be the dead one, and
// put back when another import's live lock was moved instead.
void takeOverLockFile(int folder, const std::string& deadHolder) {
    const std::string aside = std::string(lockFileName) + ".ended-" + std::to_string(::getpid());
    if (::renameat(folder, std::string(lockFileName).c_str(), folder, aside.c_str()) != 0) {
        return;
    }
    if (readAt(folder, aside) == deadHolder) {
        ::unlinkat(folder, aside.c_str(), 0);
    } else {
        ::renameat(folder, aside.c_str(), folder, std::string(lockFileName).c_str());
    }
}

// Makes the lock file, waiting while a live import holds it. False, with
// errno set, when the file cannot be made at all.
bool takeLockFile(int folder, const fs::path& folderPath) {
    const std::string text = holderText();
    bool saidWaiting = false;
    for (;;) {
        const int fd = ::openat(folder, std::string(lockFileName).c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const bool written = writeAllBytes(fd, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
            const int writeError = errno;
            ::close(fd);
            if (!written) {
                ::unlinkat(folder, std::string(lockFileName).c_str(), 0);
                errno = writeError;
                return false;
            }
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
        if (const std::string holder = readAt(folder, std::string(lockFileName)); leftByEndedImport(holder)) {
            takeOverLockFile(folder, holder);
            continue;
        }
        if (!saidWaiting) {
            sayWaiting(folderPath);
            saidWaiting = true;
        }
        std::this_thread::sleep_for(lockFilePollInterval);
    }
}

}  // namespace

FolderLock::FolderLock(const fs::path& gameFolder) : folder(gameFolder) {
    requireFolder(folder);
    descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        throw ToolError(folder.string() + ": " + std::generic_category().message(errno));
    }
    Taken taken = lockOrWait(descriptor, LOCK_EX | LOCK_NB);
    if (taken == Taken::busy) {
        sayWaiting(folder);
        taken = lockOrWait(descriptor, LOCK_EX);
    }
    if (taken == Taken::yes) {
        return;
    }
    const std::string noLock = std::generic_category().message(errno);
    const fs::path lockFile = folder / lockFileName;
    if (!takeLockFile(descriptor, folder)) {
        const std::string reason = std::generic_category().message(errno);
        ::close(descriptor);
        throw ToolError(folder.string() + ": the folder cannot be locked (" + noLock + "), nor " + lockFile.string() +
                        " made (" + reason + "); nothing was written");
    }
    holdsLockFile = true;
    std::fprintf(stderr, "%s: the folder cannot be locked (%s); imports take turns through %s instead\n",
                 folder.c_str(), noLock.c_str(), lockFile.c_str());
}

FolderLock::~FolderLock() {
    if (holdsLockFile) {
        ::unlinkat(descriptor, std::string(lockFileName).c_str(), 0);
    }
    // Closing the folder releases the kernel's lock.
    ::close(descriptor);
}

void removeLeftTemporaries(const FolderLock& lock) {
    std::error_code failure;
    for (fs::directory_iterator entry(lock.folder, failure), end; !failure && entry != end; entry.increment(failure)) {
        if (isReplacementTemporary(entry->path().filename().string(), importTemporaryKind)) {
            ::unlink(entry->path().c_str());
        }
    }
}
