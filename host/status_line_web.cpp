// The status line in the web page: what the screen says, as text beside the
// canvas for those who cannot see it, and the export's progress, which tells
// the page when all 4,600 files are there to be handed over as one download.
#include "host/status_line.h"

#include <emscripten.h>

#include <string>

#include "host/console.h"

namespace {

struct PageStatus {
    bool active = false;
    bool spriteShown = false;   // nothing is said before the first sprite is on show
    int exportTotal = 0;
    int sprite = 0, width = 0, height = 0, palette = 0;
    std::string message;
    std::string shown;
};
PageStatus status;

EM_JS(void, showPageStatus, (const char* text), { Module.page.status(UTF8ToString(text)); });
EM_JS(void, tellPageExportProgress, (const char* fileName, int written, int total),
      { Module.page.exportProgress(UTF8ToString(fileName), written, total); });

// In the words of the terminal's status line.
void refresh() {
    if (!status.active || !status.spriteShown) {
        return;
    }
    std::string text = "Sprite " + std::to_string(status.sprite) + "  " + std::to_string(status.width) + "x" +
                       std::to_string(status.height) + "  Palette " + std::to_string(status.palette);
    if (!status.message.empty()) {
        text += "  " + status.message;
    }
    if (text != status.shown) {
        status.shown = text;
        showPageStatus(text.c_str());
    }
}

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
    status.spriteShown = true;
    status.sprite = number;
    status.width = width;
    status.height = height;
    status.message.clear();
    refresh();
}

void statusPaletteApplied(int number) {
    status.palette = number;
    refresh();
}

void statusMessage(std::string_view text) {
    status.message = text;
    refresh();
}

void statusExportStarted(int total) { status.exportTotal = total; }

void statusExportProgress(std::string_view fileName, int written) {
    tellPageExportProgress(std::string(fileName).c_str(), written, status.exportTotal);
}

void endStatusLine() {}

void refreshStatusLine() {}

// The page's line is not in the text: a report has nothing to start below.
void writeBelowStatusLine(std::string_view text) { writeErrorStream(std::string(text).c_str()); }
