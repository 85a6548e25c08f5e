#include "toolkit/output_files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

#include "dos/rules/replace_file.h"
#include "toolkit/tool_error.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void failWith(const fs::path& path, int error) {
    throw ToolError(path.string() + ": " + std::generic_category().message(error));
}

// Ctrl+C (or another signal that ends the program) must not cut a file
// short: it is held until the files being written are whole, and then ends
// the program as it would have at once. A second one ends it at once.
std::atomic<int> heldSignal{0};
std::atomic<int> filesBeingWritten{0};

constexpr std::array endingSignals{SIGINT, SIGQUIT, SIGHUP, SIGTERM};

// Ends the program by its default action for the signal (where the signal
// is being handled, when the handler returns).
void endBySignal(int signalNumber) {
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

[[noreturn]] void waitForTheEnd() {
    for (;;) {
        ::pause();
    }
}

extern "C" void holdEndingSignal(int signalNumber) {
    if (heldSignal.exchange(signalNumber) != 0 || filesBeingWritten.load() == 0) {
        endBySignal(signalNumber);
    }
}

// A signal the program was started ignoring (nohup) stays ignored.
bool holdEndingSignals() {
    for (const int signalNumber : endingSignals) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction holding {};
        holding.sa_handler = holdEndingSignal;
        holding.sa_flags = SA_RESTART;
        sigemptyset(&holding.sa_mask);
        ::sigaction(signalNumber, &holding, nullptr);
    }
    return true;
}

// The last writer to finish after a signal was held ends the program; the
// others wait for that.
void finishWriting() {
    if (--filesBeingWritten == 0 && heldSignal.load() != 0) {
        endBySignal(heldSignal.load());
    }
    if (heldSignal.load() != 0) {
        waitForTheEnd();
    }
}

// A writer about to start a file; once a signal is held none starts.
void startWriting() {
    static const bool held = holdEndingSignals();
    (void)held;
    ++filesBeingWritten;
    if (heldSignal.load() != 0) {
        finishWriting();
    }
}

// The errno of the failed step, 0 when the whole file is written; a file
// left short is removed.
int writeWholeFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    int error = writeAllBytes(fd, bytes) ? 0 : errno;
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(path.c_str());
    }
    return error;
}

}  // namespace

void refuseGameFolderOutput(const fs::path& outputFolder, const fs::path& gameFolder) {
    std::error_code failure;
    if (fs::equivalent(outputFolder.empty() ? fs::path(".") : outputFolder, gameFolder, failure)) {
        throw UsageError("-o " + outputFolder.string() +
                         ": that is the game folder, which only import and import-palette change");
    }
}

void makeOutputFolder(const fs::path& folder) {
    std::error_code failure;
    fs::create_directories(folder, failure);
    if (failure) {
        throw ToolError(folder.string() + ": cannot make the folder: " + failure.message());
    }
    if (!fs::is_directory(folder, failure)) {
        throw ToolError(folder.string() + ": not a folder");
    }
}

void writeOutputFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    startWriting();
    const int error = writeWholeFile(path, bytes);
    finishWriting();
    if (error != 0) {
        failWith(path, error);
    }
}

void removeOutputFile(const fs::path& path) {
    ::unlink(path.c_str());
}
