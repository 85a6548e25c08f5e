// The status line in the web page: what the terminal's line says, in the same
// words and at the same pace, as text beside the canvas for those who cannot
// see it; and each file an export writes, which tells the page when all are
// there to be handed over as one download.
#include "host/status_line.h"

#include <emscripten.h>

#include <chrono>
#include <string>

#include "host/console.h"
#include "host/status_text.h"

namespace {

using Clock = std::chrono::steady_clock;

struct PageStatus {
    bool active = false;
    StatusRecord record;
    std::string shown;
    Clock::time_point lastShown{};
};
PageStatus status;

EM_JS(void, showPageStatus, (const char* text), { Module.page.status(UTF8ToString(text)); });
EM_JS(void, tellPageExportProgress, (const char* fileName, int written, int total),
      { Module.page.exportProgress(UTF8ToString(fileName), written, total); });

enum class Pace { now, whenDue };

void refresh(Pace pace) {
    if (!status.active || !statusHasText(status.record)) {
        return;
    }
    std::string text = statusText(status.record);
    if (text == status.shown) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (pace == Pace::whenDue && now - status.lastShown < statusProgressInterval) {
        return;
    }
    status.shown = std::move(text);
    status.lastShown = now;
    showPageStatus(status.shown.c_str());
}

Pace paceForChange() { return statusExportRunning(status.record) ? Pace::whenDue : Pace::now; }

}  // namespace

void startStatusLine(bool) {
    status = PageStatus{};
    status.active = true;
}

void stopStatusLine() {
    if (status.active) {
        showPageStatus("");
    }
    status = PageStatus{};
}

void statusSpriteShown(int number, int width, int height) {
    recordSpriteShown(status.record, number, width, height);
    refresh(paceForChange());
}

void statusPaletteApplied(int number) {
    status.record.palette = number;
    refresh(paceForChange());
}

void statusMessage(std::string_view text, std::string_view shortText) {
    status.record.message = text;
    status.record.shortMessage = shortText;
    refresh(paceForChange());
}

void statusExportStarted(int total) { recordExportStarted(status.record, total); }

void statusExportProgress(std::string_view fileName, int written) {
    recordExportProgress(status.record, fileName, written);
    tellPageExportProgress(std::string(fileName).c_str(), written, status.record.exportTotal);
    refresh(exportProgressShownAtOnce(status.record) ? Pace::now : Pace::whenDue);
}

void endStatusLine() {}

void refreshStatusLine() { refresh(Pace::now); }

// The page's line is not in the text: a report has nothing to start below.
void writeBelowStatusLine(std::string_view text) { writeErrorStream(std::string(text).c_str()); }
