/*
 * Keeps what a status line knows in a record its caller owns and turns that into words. The record
 * functions change it and the text functions only read it, so a change is recorded before the text
 * is asked for. A non-zero exportTotal switches the wording from the sprite to the export.
 */
#include "host/status_text.h"

#include <vector>

bool statusExportRunning(const StatusRecord& r) { return r.exportTotal != 0; }

bool statusHasText(const StatusRecord& r) { return r.spriteShown && !(statusExportRunning(r) && r.exportWritten == 0); }

std::string statusText(const StatusRecord& r) {
    if (statusExportRunning(r)) {
        return "Exporting " + r.exportFile + " " + std::to_string(r.exportWritten) + "/" +
               std::to_string(r.exportTotal);
    }
    std::string text = "Sprite " + std::to_string(r.sprite) + "  " + std::to_string(r.width) + "x" +
                       std::to_string(r.height) + "  Palette " + std::to_string(r.palette);
    if (!r.message.empty()) {
        text += "  " + r.message;
    }
    return text;
}

std::string statusText(const StatusRecord& r, std::size_t columns) {
    std::vector<std::string> forms{statusText(r)};
    const std::string count = std::to_string(r.exportWritten) + "/" + std::to_string(r.exportTotal);
    const std::string sprite = "Sprite " + std::to_string(r.sprite);
    const std::string palette = "Palette " + std::to_string(r.palette);
    if (statusExportRunning(r)) {
        forms.insert(forms.end(), {r.exportFile + " " + count, "Export " + count, count});
    } else if (!r.message.empty()) {
        forms.insert(forms.end(), {sprite + "  " + palette + "  " + r.message, r.message, r.shortMessage});
    } else {
        forms.insert(forms.end(),
                     {sprite + "  " + palette, "S" + std::to_string(r.sprite) + " " + std::to_string(r.width) + "x" +
                                                   std::to_string(r.height) + " P" + std::to_string(r.palette)});
    }
    // The strict comparison leaves one column free: sprite 5, 32x20, palette 1 takes 26
    // characters, so 20 columns get the 19 of "Sprite 5  Palette 1".
    for (const std::string& form : forms) {
        if (!form.empty() && form.size() < columns) {
            return form;
        }
    }
    // An empty short message would blank the line, so the full text goes back instead.
    return forms.back().empty() ? forms.front() : forms.back();
}

void recordSpriteShown(StatusRecord& r, int number, int width, int height) {
    r.spriteShown = true;
    r.sprite = number;
    r.width = width;
    r.height = height;
    r.message.clear();
    r.shortMessage.clear();
    // With 2 of 3 files written a sprite leaves the export running; at 3 of 3 it ends it.
    if (statusExportRunning(r) && r.exportWritten == r.exportTotal) {
        r.exportTotal = 0;
    }
}

void recordExportStarted(StatusRecord& r, int total) {
    r.exportTotal = total;
    // Back to zero, so statusHasText holds the line until the first file is recorded.
    r.exportWritten = 0;
}

void recordExportProgress(StatusRecord& r, std::string_view fileName, int written) {
    r.exportFile = fileName;
    r.exportWritten = written;
}

bool exportProgressShownAtOnce(const StatusRecord& r) {
    return r.exportWritten == 1 || r.exportWritten == r.exportTotal;
}
