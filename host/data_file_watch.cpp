#include "host/data_file_watch.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "dos/rules/dos_names.h"
#include "host/host_window.h"
#include "host/process_end.h"

namespace {

constexpr std::uint32_t watchedEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR;

struct WatchedFile {
    std::string name;
    bool touched = false;  // made or written since its last completed change
    bool changed = false;
};

struct DataFileWatch {
    int eventsFd = -1;
    std::vector<WatchedFile> files;
};
DataFileWatch dataWatch;

// A thread that sleeps in the kernel until the watch has news, wakes the
// window's wait once, and then waits for the news to be read before it looks
// again: the idle viewer needs no periodic look of its own.
struct WakeThread {
    std::thread thread;
    int stopFd = -1;  // an eventfd: written once to end the thread
    std::mutex lock;
    std::condition_variable newsRead;
    bool newsWaiting = false;  // guarded by lock
    bool stopping = false;     // guarded by lock
};
WakeThread wake;

// Sleeps until the fd has something to read or stopFd is written; false when stopping.
bool sleepUntilNews(int eventsFd, int stopFd) {
    pollfd fds[2] = {{eventsFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) > 0) {
            return (fds[1].revents & POLLIN) == 0;
        }
        if (errno != EINTR) {
            return false;  // the fd went bad: the windowed viewer's own wake-up still looks
        }
    }
}

void wakeOnNews(int eventsFd, int stopFd) {
    while (sleepUntilNews(eventsFd, stopFd)) {
        std::unique_lock<std::mutex> held(wake.lock);
        wake.newsWaiting = true;
        wakeHostWait();
        wake.newsRead.wait(held, [] { return !wake.newsWaiting || wake.stopping; });
        if (wake.stopping) {
            return;
        }
    }
}

void noteNewsRead() {
    {
        const std::lock_guard<std::mutex> held(wake.lock);
        wake.newsWaiting = false;
    }
    wake.newsRead.notify_one();
}

void stopWakeThread() {
    if (!wake.thread.joinable()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> held(wake.lock);
        wake.stopping = true;
    }
    wake.newsRead.notify_one();
    const std::uint64_t one = 1;
    const ssize_t put = ::write(wake.stopFd, &one, sizeof one);
    static_cast<void>(put);  // an eventfd's counter does not fill up from one write
    wake.thread.join();
    ::close(wake.stopFd);
    wake.stopFd = -1;
    wake.stopping = false;
    wake.newsWaiting = false;
}

void startWakeThread(int eventsFd) {
    wake.stopFd = ::eventfd(0, EFD_CLOEXEC);
    if (wake.stopFd < 0) {
        return;  // changes are still seen at the wait's own wake-up
    }
    // Every signal goes to the main thread, whose handlers and holds (a file
    // replaced while the ending signals wait) are per thread.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    wake.thread = std::thread(wakeOnNews, eventsFd, wake.stopFd);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void noteEvent(WatchedFile& file, std::uint32_t mask) {
    if (mask & (IN_CREATE | IN_MODIFY)) {
        file.touched = true;
    }
    if ((mask & IN_MOVED_TO) || ((mask & IN_CLOSE_WRITE) && file.touched)) {
        file.touched = false;
        file.changed = true;
    }
}

void takeEvent(const inotify_event& event, std::string_view name) {
    for (WatchedFile& file : dataWatch.files) {
        if (event.mask & IN_Q_OVERFLOW) {
            file.changed = true;  // events were lost: any file may have changed
        } else if (sameNameIgnoringCase(name, file.name)) {
            noteEvent(file, event.mask);
        }
    }
}

}  // namespace

void startDataFileWatch(std::vector<std::string> names) {
    stopDataFileWatch();
    for (std::string& name : names) {
        dataWatch.files.push_back({std::move(name)});
    }
    dataWatch.eventsFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (dataWatch.eventsFd >= 0 && ::inotify_add_watch(dataWatch.eventsFd, ".", watchedEvents) < 0) {
        ::close(dataWatch.eventsFd);
        dataWatch.eventsFd = -1;
    }
    if (dataWatch.eventsFd >= 0) {
        // Joined at a normal end; a signal's end takes the thread with the process.
        addCleanUp(stopDataFileWatch, InSignalHandler::unsafe);
        startWakeThread(dataWatch.eventsFd);
    }
}

void stopDataFileWatch() {
    stopWakeThread();
    if (dataWatch.eventsFd >= 0) {
        ::close(dataWatch.eventsFd);
    }
    dataWatch = DataFileWatch{};
}

std::vector<bool> takeDataFileChanges() {
    std::vector<bool> changes(dataWatch.files.size(), false);
    if (dataWatch.eventsFd < 0) {
        return changes;
    }
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(dataWatch.eventsFd, buffer, sizeof buffer);
        if (got <= 0) {
            break;  // nothing more waiting
        }
        for (ssize_t at = 0; at < got;) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            takeEvent(event, std::string_view(name, ::strnlen(name, event.len)));
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    noteNewsRead();
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i] = dataWatch.files[i].changed;
        dataWatch.files[i].changed = false;
    }
    return changes;
}
