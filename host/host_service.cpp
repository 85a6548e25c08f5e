#include "host/host_service.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "host/host_window.h"
#include "host/screen_dump.h"
#include "pc/ega.h"
#include "pc/screen_image.h"

namespace {

using Clock = std::chrono::steady_clock;

// While a command runs, events are taken in this often, and frames shown
// this often: enough to watch an export of all sprites progress, and rare
// enough that presenting costs it well under 1%.
constexpr auto busyPumpInterval = std::chrono::milliseconds(16);
constexpr auto busyFrameInterval = std::chrono::milliseconds(100);

// Names a file that receives the model's own picture of the screen (a PPM of
// 320 x 200) whenever a frame is shown, for comparing with screenshots.
constexpr const char* screenDumpVariable = "MOK2DUMP_SCREEN_DUMP";

struct Pacing {
    bool active = false;
    bool windowOpen = false;
    std::string dumpPath;
    Clock::duration framePeriod = std::chrono::microseconds(16'667);
    Clock::time_point nextPumpDue{};
    Clock::time_point lastFrameAt{};
    std::uint64_t shownChangeCount = 0;
    bool shownOnce = false;
};
Pacing pacing;

void writeScreenDump(const ScreenImage& image) { writeScreenImagePpm(image, pacing.dumpPath); }

bool frameWanted() {
    return !pacing.shownOnce || ega.changeCount != pacing.shownChangeCount ||
           (pacing.windowOpen && hostWindowNeedsRedraw());
}

void showFrame(Clock::time_point now) {
    const ScreenImage image = renderScreenImage();
    if (pacing.windowOpen) {
        presentHostFrame(image);
    }
    if (!pacing.dumpPath.empty()) {
        writeScreenDump(image);
    }
    pacing.shownChangeCount = ega.changeCount;
    pacing.shownOnce = true;
    pacing.lastFrameAt = now;
}

void showFrameIfDue(Clock::time_point now, Clock::duration interval) {
    if (frameWanted() && (!pacing.shownOnce || now - pacing.lastFrameAt >= interval)) {
        showFrame(now);
    }
}

}  // namespace

void startHostService(bool windowOpen) {
    pacing = Pacing{};
    pacing.windowOpen = windowOpen;
    if (const char* path = std::getenv(screenDumpVariable); path != nullptr && *path != '\0') {
        pacing.dumpPath = path;
    }
    pacing.active = windowOpen || !pacing.dumpPath.empty();
    if (windowOpen) {
        pacing.framePeriod = std::chrono::microseconds(hostRefreshPeriodUs());
    }
}

void stopHostService() {
    // The last picture is kept even when it came too soon after the one before.
    if (pacing.active && !pacing.dumpPath.empty() && frameWanted()) {
        writeScreenDump(renderScreenImage());
    }
    pacing = Pacing{};
}

void serviceHost() {
    if (!pacing.active) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now < pacing.nextPumpDue) {
        return;
    }
    pacing.nextPumpDue = now + busyPumpInterval;
    if (pacing.windowOpen) {
        pumpHostEvents();
    }
    showFrameIfDue(now, std::max<Clock::duration>(busyFrameInterval, pacing.framePeriod));
}

void pollHost() {
    if (!pacing.active) {
        return;
    }
    if (pacing.windowOpen) {
        pumpHostEvents();
    }
    showFrameIfDue(Clock::now(), pacing.framePeriod);
}

void idleHost(int mostWaitMs) {
    if (!pacing.windowOpen) {
        return;
    }
    const int idleWaitMs = std::min(mostWaitMs, hostIdleWaitMs());
    int waitMs = idleWaitMs;
    if (frameWanted()) {
        const auto untilDue = std::chrono::duration_cast<std::chrono::milliseconds>(pacing.lastFrameAt +
                                                                                    pacing.framePeriod - Clock::now());
        waitMs = static_cast<int>(std::clamp<long long>(untilDue.count(), 0, idleWaitMs));
    }
    waitForHostEvent(waitMs);
    showFrameIfDue(Clock::now(), pacing.framePeriod);
}
