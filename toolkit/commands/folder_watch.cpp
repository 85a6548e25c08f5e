/*
 * Turns the kernel's folder events and the ending signals into one FolderWake per wait.
 * startFolderWatch opens a descriptor for each of the two sources and must come before
 * waitForFolderChanges, which polls both and drains whichever is ready. Events pass from
 * readEvents to takeEvent, which finds their folder by its watch number. The FolderWatch owns both
 * descriptors, so a start that throws half-way leaves them to its destructor.
 */
#include "toolkit/commands/folder_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "dos/posix/ending_signals.h"
#include "toolkit/output/tool_error.h"

namespace {

// IN_ONLYDIR is no event: it makes adding the watch fail for a path that is not a folder.
constexpr std::uint32_t fileEventMask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM |
                                        IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Room for many events a read; an event is its header and a name of up to NAME_MAX bytes.
constexpr std::size_t eventBufferBytes = 64 * 1024;

[[noreturn]] void failWith(const std::string& what, int error) {
    throw ToolError(what + ": " + std::generic_category().message(error));
}

// The first match wins. A rename inside a folder comes as two events, the old name removed and the
// new one moved in.
std::optional<FileEvent> fileEventOf(std::uint32_t mask) {
    if (mask & IN_MOVED_TO) return FileEvent::movedIn;
    if (mask & (IN_DELETE | IN_MOVED_FROM)) return FileEvent::removed;
    if (mask & IN_CLOSE_WRITE) return FileEvent::closedAfterWriting;
    if (mask & IN_MODIFY) return FileEvent::modified;
    if (mask & IN_CREATE) return FileEvent::created;
    return std::nullopt;
}

void takeEvent(const FolderWatch& watch, const inotify_event& event, const char* name, FolderWake& wake) {
    // Must come before the search: an overflow event has watch number -1, which belongs to no
    // folder and would be dropped.
    if (event.mask & IN_Q_OVERFLOW) {
        wake.eventsLost = true;
        return;
    }
    const auto found = std::find(watch.watches.begin(), watch.watches.end(), event.wd);
    if (found == watch.watches.end()) {
        return;
    }
    const auto folder = static_cast<std::size_t>(found - watch.watches.begin());
    // The kernel sends IN_IGNORED after a deleted folder's own event, so one folder can be listed
    // twice in foldersGone.
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
        wake.foldersGone.push_back(folder);
        return;
    }
    // An event without a name is about the folder itself, and subfolders are not followed.
    if (event.len == 0 || (event.mask & IN_ISDIR)) {
        return;
    }
    if (const std::optional<FileEvent> kind = fileEventOf(event.mask)) {
        wake.changes.push_back({folder, *kind, std::string(name)});
    }
}

// The buffer is static and shared by all calls, so only one thread may read at a time.
void readEvents(const FolderWatch& watch, FolderWake& wake) {
    alignas(inotify_event) static char buffer[eventBufferBytes];
    for (;;) {
        const ssize_t got = ::read(watch.eventsFd, buffer, sizeof buffer);
        if (got <= 0) {
            return;  // EAGAIN: all taken
        }
        for (ssize_t at = 0; at < got;) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            // The name is padded with NULs to its length.
            takeEvent(watch, event, buffer + at + sizeof event, wake);
            // With a 16-byte header and a name padded to 16, the next event starts 32 bytes on.
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

}  // namespace

FolderWatch::~FolderWatch() {
    if (eventsFd >= 0) {
        ::close(eventsFd);
    }
    // The signal mask belongs to a thread, so the watch must end on the thread that started it.
    if (signalFd >= 0) {
        ::close(signalFd);
        const sigset_t set = endingSignals();
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

void startFolderWatch(FolderWatch& watch, const std::vector<std::filesystem::path>& folders) {
    watch.eventsFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch.eventsFd < 0) {
        failWith("cannot watch folders", errno);
    }
    for (const std::filesystem::path& folder : folders) {
        const int wd = ::inotify_add_watch(watch.eventsFd, folder.c_str(), fileEventMask);
        if (wd < 0) {
            failWith(folder.string() + ": cannot watch the folder", errno);
        }
        watch.watches.push_back(wd);
    }
    // Blocked before any import starts a thread, so that every thread leaves
    // the signals to the wait.
    const sigset_t set = endingSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    watch.signalFd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (watch.signalFd < 0) {
        failWith("cannot wait for signals", errno);
    }
}

FolderWake waitForFolderChanges(FolderWatch& watch, int waitMs) {
    std::array<pollfd, 2> fds{{{watch.eventsFd, POLLIN, 0}, {watch.signalFd, POLLIN, 0}}};
    FolderWake wake;
    // A wait cut short by another signal is no failure; like a timeout, it gives an empty wake.
    if (::poll(fds.data(), fds.size(), waitMs) < 0 && errno != EINTR) {
        failWith("cannot wait for changes", errno);
    }
    if (fds[1].revents & POLLIN) {
        signalfd_siginfo info{};
        // Reads until none is left, so several signals make one request to end. Folder events are
        // still taken below, in the same wake.
        while (::read(watch.signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            wake.endAsked = true;
        }
    }
    if (fds[0].revents & POLLIN) {
        readEvents(watch, wake);
    }
    return wake;
}
