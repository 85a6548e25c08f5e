#include "toolkit/game_files/game_folder_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "dos/posix/ending_signals.h"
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
    std::fprintf(stderr, "%s: another import is writing there; waiting for it to finish\n",
                 printable(folder.string()).c_str());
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
    sayWaiting(folder);
    if (!endingSignalsHeldBack()) {
        return lockOrWait(descriptor, LOCK_EX);
    }
    while (taken == Taken::busy) {
        pauseOrEnd();
        taken = lockOrWait(descriptor, LOCK_EX | LOCK_NB);
    }
    return taken;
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
bool namesHolder(const std::string& holder) { return holder.find(' ') != std::string::npos && holder.back() == '\n'; }

bool leftByEndedImport(const std::string& holder) {
    if (!namesHolder(holder)) {
        return false;
    }
    const std::size_t space = holder.find(' ');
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

// Makes the file and notes it for an ending signal to remove, with the
// signals held in between, so that no signal leaves it made but unnoted.
// The slot it is noted in, -1 when the file was made but could not be noted.
enum class Made { yes, exists, impossible };
Made makeLockFile(int folder, const fs::path& folderPath, const std::string& text, int& slot) {
    const EndingSignalsHeld held;
    const int fd =
        ::openat(folder, std::string(lockFileName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return errno == EEXIST ? Made::exists : Made::impossible;
    }
    slot = noteTemporary((folderPath / lockFileName).c_str());
    const bool written = writeAllBytes(fd, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        ::unlinkat(folder, std::string(lockFileName).c_str(), 0);
        forgetTemporary(slot);
        errno = writeError;
        return Made::impossible;
    }
    return Made::yes;
}

// A file that names no holder may be one the web page has made and is
// about to write its holder into (it cannot make and fill a file in one
// step): it is waited for this long before it counts as left half-made.
constexpr auto holderlessGrace = std::chrono::seconds(2);
// The page holds the file only for the moments of a write, and cannot say
// whether it still runs: one of its files this old was left by a closed tab.
constexpr auto pageHolderGrace = std::chrono::seconds(60);
constexpr std::string_view pageHolderStart = "0 page-";

bool olderThan(int folder, std::chrono::seconds grace) {
    struct stat status {};
    if (::fstatat(folder, std::string(lockFileName).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    const auto changed =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    return std::chrono::system_clock::now() - changed > grace;
}

// Makes the lock file, waiting while a live import holds it. False, with
// errno set, when the file cannot be made at all.
// With the folder's own lock held no other import runs here: a file that
// has named no holder for the grace above was left half-made by a killed
// one, and is taken over too, as is the page's past its grace.
bool takeLockFile(int folder, const fs::path& folderPath, int& slot, bool folderLocked) {
    const std::string text = holderText();
    bool saidWaiting = false;
    for (;;) {
        const Made made = makeLockFile(folder, folderPath, text, slot);
        if (made != Made::exists) {
            return made == Made::yes;
        }
        if (const std::string holder = readAt(folder, std::string(lockFileName));
            leftByEndedImport(holder) || (folderLocked && !namesHolder(holder) && olderThan(folder, holderlessGrace)) ||
            (holder.starts_with(pageHolderStart) && olderThan(folder, pageHolderGrace))) {
            takeOverLockFile(folder, holder);
            continue;
        }
        if (!saidWaiting) {
            sayWaiting(folderPath);
            saidWaiting = true;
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
        if (taken != Taken::yes) {
            made = takeLockFile(descriptor, folder, lockFileSlot, false);
            fileError = errno;
        } else {
            // The web page cannot take the kernel's lock and takes turns through
            // the lock file alone: the holder of the folder's lock makes it too,
            // waiting while the page holds it. Where it cannot be made at all (a
            // folder the user may lock but not write), the kernel's lock is enough.
            holdsLockFile = takeLockFile(descriptor, folder, lockFileSlot, true);
        }
    } catch (const EndAsked&) {
        ::close(descriptor);
        throw;
    }
    if (taken == Taken::yes) {
        return;
    }
    const std::string noLock = std::generic_category().message(lockError);
    const fs::path lockFile = folder / lockFileName;
    if (!made) {
        const std::string reason = std::generic_category().message(fileError);
        ::close(descriptor);
        throw ToolError(folder.string() + ": the folder cannot be locked (" + noLock + "), nor " + lockFile.string() +
                        " made (" + reason + "); nothing was written");
    }
    holdsLockFile = true;
    std::fprintf(stderr, "%s: the folder cannot be locked (%s); imports take turns through %s instead\n",
                 printable(folder.string()).c_str(), noLock.c_str(), printable(lockFile.string()).c_str());
}

FolderLock::~FolderLock() {
    if (holdsLockFile) {
        const EndingSignalsHeld held;
        ::unlinkat(descriptor, std::string(lockFileName).c_str(), 0);
        forgetTemporary(lockFileSlot);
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
