#include "host/fatal_report.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "dos/posix/ending_signals.h"
#include "dos/rules/mok2_version.h"
#include "formats/game/message_text.h"
#include "host/console.h"
#include "host/display.h"
#include "host/folder_lock.h"
#include "host/key_wait.h"
#include "host/keyboard.h"
#include "host/process_end.h"
#include "host/status_line.h"

namespace {

constexpr std::string_view moduleName = "MOK2DUMP";
constexpr std::string_view keyPrompt = "Hit any key to return to system";
constexpr auto pauseBeforeKeyWait = std::chrono::milliseconds(250);

// The failing code's address as segment:offset. There is no real segment
// here, so one is derived from the source file and the offset is the line.
std::string failureAddress(const std::source_location& where) {
    unsigned segment = 0;
    for (const char* c = where.file_name(); *c != '\0'; ++c) {
        segment = segment * 31 + static_cast<unsigned char>(*c);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", segment & 0xFFFFu, where.line() & 0xFFFFu);
    return text;
}

// The console is written one character at a time, as the report always was.
void writeCharacters(std::string_view text) {
    for (const char c : text) {
        writeText(std::string_view(&c, 1), LineEnd::no);
    }
}

void writeLineEnd() { writeText("", LineEnd::yes); }

}  // namespace

void reportFatalError(std::string_view message, std::source_location where) {
    reportFatalError(message, FailureDetail{}, where);
}

void reportFatalError(std::string_view message, const FailureDetail& detail, std::source_location where) {
    // A signal held for a file being replaced must not wait behind the key.
    releaseEndingSignals();
    // The line is ended for good: nothing of it is drawn under the report.
    stopStatusLine();
    const std::string report =
        std::string(message) + " in module " + std::string(moduleName) + " at address " + failureAddress(where);

    writeLineEnd();
    writeCharacters(report);
    writeLineEnd();
    if (graphicsModeActive()) {
        // The graphics screen goes when the window closes: keep a copy that
        // lasts, and let redirected screen output have the report as it would
        // have had it on the text screen.
        writeErrorStream((report + "\n").c_str());
        if (screenRedirected() && !errorStreamIsScreen()) {
            std::fputs(("\n" + report + "\n").c_str(), stdout);
            std::fflush(stdout);
        }
    }
    if (!detail.subject.empty()) {
        // The subject is a name from the file system, quoted as file content is.
        const std::string line = std::string(programName) + ": " + printable(detail.subject) + ": " +
                                 std::string(detail.action) + ": " + detail.reason + "\n";
        std::fflush(stdout);
        writeErrorStream(line.c_str());
    }

    if (!keyboardRedirected() && !screenRedirected()) {
        // The wait may last: no import waits behind it.
        letGoOfGameFolder();
        writeLineEnd();
        writeCharacters(keyPrompt);
        if (graphicsModeActive()) {
            // Without a window the graphics screen cannot be seen: say it where it can.
            writeErrorStream((std::string(keyPrompt) + "\n").c_str());
        }
        const auto pauseEnd = std::chrono::steady_clock::now() + pauseBeforeKeyWait;
        while (std::chrono::steady_clock::now() < pauseEnd) {
            discardTypedKeys();
        }
        discardTypedKeys();
        waitForAnyKey();
        writeLineEnd();
    }
    endProgram(ExitStatus::failure);
}

void failWithHostError(int osError, FileOperation operation, std::string_view subject, std::string_view action,
                       std::source_location where) {
    const FailureDetail detail{std::string(subject), action, std::strerror(osError)};
    reportFatalError(dosErrorMessage(osError, operation), detail, where);
}
