#include "host/data_file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "dos/rules/dos_names.h"

namespace {

constexpr std::uint32_t watchedEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR;

struct WatchedFile {
    std::string name;
    bool touched = false;   // made or written since its last completed change
    bool changed = false;
};

struct DataFileWatch {
    int eventsFd = -1;
    std::vector<WatchedFile> files;
};
DataFileWatch dataWatch;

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
            file.changed = true;   // events were lost: any file may have changed
        } else if (sameNameIgnoringCase(name, file.name)) {
            noteEvent(file, event.mask);
        }
    }
}

}  // namespace

void startDataFileWatch(std::vector<std::string> names) {
    if (dataWatch.eventsFd >= 0) {
        ::close(dataWatch.eventsFd);
    }
    dataWatch = DataFileWatch{};
    for (std::string& name : names) {
        dataWatch.files.push_back({std::move(name)});
    }
    dataWatch.eventsFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (dataWatch.eventsFd >= 0 && ::inotify_add_watch(dataWatch.eventsFd, ".", watchedEvents) < 0) {
        ::close(dataWatch.eventsFd);
        dataWatch.eventsFd = -1;
    }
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
            break;   // nothing more waiting
        }
        for (ssize_t at = 0; at < got;) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            takeEvent(event, std::string_view(name, ::strnlen(name, event.len)));
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i] = dataWatch.files[i].changed;
        dataWatch.files[i].changed = false;
    }
    return changes;
}
