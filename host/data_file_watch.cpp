#include "host/data_file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "dos/rules/dos_names.h"

namespace {

// The names as the viewer opens them; DOS matches them in any case.
constexpr std::string_view spriteDataName = "Sprites.m2";
constexpr std::string_view paletteBankName = "Mok2.pal";

constexpr std::uint32_t watchedEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR;

struct DataFileWatch {
    int eventsFd = -1;
    // Made or written since the file's last completed change.
    bool spriteDataTouched = false;
    bool paletteBankTouched = false;
    DataFileChanges pending{};
};
DataFileWatch dataWatch;

void noteEvent(std::uint32_t mask, bool& touched, bool& changed) {
    if (mask & (IN_CREATE | IN_MODIFY)) {
        touched = true;
    }
    if ((mask & IN_MOVED_TO) || ((mask & IN_CLOSE_WRITE) && touched)) {
        touched = false;
        changed = true;
    }
}

void takeEvent(const inotify_event& event, std::string_view name) {
    if (sameNameIgnoringCase(name, spriteDataName)) {
        noteEvent(event.mask, dataWatch.spriteDataTouched, dataWatch.pending.spriteData);
    } else if (sameNameIgnoringCase(name, paletteBankName)) {
        noteEvent(event.mask, dataWatch.paletteBankTouched, dataWatch.pending.paletteBank);
    }
}

}  // namespace

void startDataFileWatch() {
    if (dataWatch.eventsFd >= 0) {
        return;
    }
    dataWatch = DataFileWatch{};
    dataWatch.eventsFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (dataWatch.eventsFd >= 0 && ::inotify_add_watch(dataWatch.eventsFd, ".", watchedEvents) < 0) {
        ::close(dataWatch.eventsFd);
        dataWatch.eventsFd = -1;
    }
}

DataFileChanges takeDataFileChanges() {
    if (dataWatch.eventsFd < 0) {
        return {};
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
            if (event.mask & IN_Q_OVERFLOW) {
                // Events were lost: both files may have changed.
                dataWatch.pending = {true, true};
            } else if (event.len != 0) {
                takeEvent(event, std::string_view(name, ::strnlen(name, event.len)));
            }
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    const DataFileChanges changes = dataWatch.pending;
    dataWatch.pending = {};
    return changes;
}
