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

#include "dos/posix/ending_signals.h"
#include "dos/posix/lock_file.h"
#include "dos/posix/replace_file.h"
#include "formats/game/message_text.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

// How often a waiting import looks again at a lock file (the kernel wakes a
// waiter on its own lock, but nothing wakes one on a file), or at the lock
// while the ending signals are held back.
constexpr auto lockPollInterval = std::chrono::milliseconds(20);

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

// "game: waiting for mok2view (pid 4321), which has the folder locked": what
// an import waits for, so that a viewer stopped at its report or a lock left
// on another machine can be seen for what it is.
void sayWaiting(const fs::path& folder, const std::string& waiting) {
    std::fprintf(stderr, "%s\n", printable(folder.string() + ": " + waiting).c_str());
}

// Whether this thread holds the ending signals back to take them in a wait
// of its own (watch): then a blocking wait here would never see them.
bool endingSignalsHeldBack() {
    sigset_t blocked;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    return ::sigismember(&blocked, SIGINT) == 1;
}

// Sleeps one poll interval; an ending signal held back meanwhile ends the wait
// and asks the command to end. Where the signals are not held back they end
// the program as always.
void pauseOrEnd() {
    if (!endingSignalsHeldBack()) {
        std::this_thread::sleep_for(lockPollInterval);
        return;
    }
    const sigset_t set = endingSignals();
    const timespec interval{0, std::chrono::nanoseconds(lockPollInterval).count()};
    siginfo_t info{};
    const int signalNumber = ::sigtimedwait(&set, &info, &interval);
    if (signalNumber > 0) {
        throw EndAsked{signalNumber};
    }
}

// The kernel's lock, waiting while another import holds it.
Taken takeFolderLock(int descriptor, const fs::path& folder) {
    Taken taken = lockOrWait(descriptor, LOCK_EX | LOCK_NB);
    if (taken != Taken::busy) {
        return taken;
    }
    sayWaiting(folder, waitingForFolderLock(descriptor));
    if (!endingSignalsHeldBack()) {
        return lockOrWait(descriptor, LOCK_EX);
    }
    while (taken == Taken::busy) {
        pauseOrEnd();
        taken = lockOrWait(descriptor, LOCK_EX | LOCK_NB);
    }
    return taken;
}

// Makes the lock file, waiting while a live import holds it, and naming the
// holder once (again when another takes its place). False, with errno set,
// when the file cannot be made at all.
bool takeLockFile(int folder, const fs::path& folderPath, HeldLockFile& held) {
    std::string saidHolder;
    for (;;) {
        const LockFileTry attempt = tryLockFile(folder, folderPath, held);
        if (attempt.result == LockFileTry::Result::taken) {
            return true;
        }
        if (attempt.result == LockFileTry::Result::failed) {
            errno = attempt.error;
            return false;
        }
        if (attempt.holder != saidHolder) {
            sayWaiting(folderPath, waitingForLockFile(attempt, folderPath / lockFileName));
            saidHolder = attempt.holder;
        }
        pauseOrEnd();
    }
}

}  // namespace

FolderLock::FolderLock(const fs::path& gameFolder) : folder(gameFolder) {
    requireFolder(folder);
    descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        throw ToolError(folder.string() + ": " + std::generic_category().message(errno));
    }
    bool made = false;
    Taken taken = Taken::impossible;
    int lockError = 0;
    int fileError = 0;
    try {
        taken = takeFolderLock(descriptor, folder);
        lockError = errno;
        // The web page cannot take the kernel's lock and takes turns through
        // the lock file alone: the holder of the folder's lock takes it too.
        // Where it cannot be made at all (a folder the user may lock but not
        // write), the kernel's lock is enough.
        made = takeLockFile(descriptor, folder, lockFile);
        fileError = errno;
    } catch (const EndAsked&) {
        ::close(descriptor);
        throw;
    }
    if (taken == Taken::yes) {
        return;
    }
    const std::string noLock = std::generic_category().message(lockError);
    const fs::path lockPath = folder / lockFileName;
    if (!made) {
        const std::string reason = std::generic_category().message(fileError);
        ::close(descriptor);
        throw ToolError(folder.string() + ": the folder cannot be locked (" + noLock + "), nor " + lockPath.string() +
                        " made (" + reason + "); nothing was written");
    }
    std::fprintf(stderr, "%s: the folder cannot be locked (%s); imports take turns through %s instead\n",
                 printable(folder.string()).c_str(), noLock.c_str(), printable(lockPath.string()).c_str());
}

FolderLock::~FolderLock() {
    releaseLockFile(descriptor, lockFile);
    // Closing the folder releases the kernel's lock.
    ::close(descriptor);
}

void removeLeftTemporaries(const FolderLock& lock) {
    std::error_code failure;
    for (fs::directory_iterator entry(lock.folder, failure), end; !failure && entry != end; entry.increment(failure)) {
        const std::string name = entry->path().filename().string();
        if (isReplacementTemporary(name, importTemporaryKind) || isReplacementTemporary(name, lockTemporaryKind)) {
            ::unlink(entry->path().c_str());
        }
    }
}
