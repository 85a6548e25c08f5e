#include "dos/rules/replace_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

ReplaceOutcome failedAt(ReplaceStep step) { return {step, errno}; }

// As many links as the kernel follows in one path before it says ELOOP.
constexpr int maxLinksFollowed = 40;

// The rename is only lasting once the folder's own entry list is on disk. A
// folder that cannot be opened for it (no read permission) is left as it is.
ReplaceOutcome flushFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return {};
    }
    // Some file systems cannot flush a folder and say EINVAL: nothing to do there.
    const bool flushed = ::fsync(descriptor) == 0 || errno == EINVAL;
    const ReplaceOutcome outcome = flushed ? ReplaceOutcome{} : failedAt(ReplaceStep::flush);
    ::close(descriptor);
    return outcome;
}

// The steps between making the temporary and closing it.
ReplaceOutcome fill(int descriptor, std::span<const std::uint8_t> bytes, unsigned permissions,
                    Durability durability) {
    if (!writeAllBytes(descriptor, bytes)) {
        return failedAt(ReplaceStep::write);
    }
    if (::fchmod(descriptor, static_cast<mode_t>(permissions)) != 0) {
        return failedAt(ReplaceStep::setMode);
    }
    // On disk before it takes the name, so that a crash cannot leave it short.
    if (durability == Durability::flushed && ::fsync(descriptor) != 0) {
        return failedAt(ReplaceStep::flush);
    }
    return {};
}

// The temporary being written, for a signal handler to remove: set and cleared
// with the ending signals blocked, so that the handler never sees half a name.
// Kept only once a program asks for it (diet, which writes one file at a time).
std::atomic<bool> temporariesRemovedOnSignal{false};
std::array<char, PATH_MAX> pendingTemporary{};
volatile sig_atomic_t temporaryPending = 0;

constexpr std::array endingSignals{SIGINT, SIGTERM, SIGHUP};

sigset_t endingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : endingSignals) {
        sigaddset(&set, signalNumber);
    }
    return set;
}

extern "C" void removeTemporaryAndEnd(int signalNumber) {
    if (temporaryPending != 0) {
        ::unlink(pendingTemporary.data());
    }
    // Ends the program by the signal's own action once the handler returns.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// Holds the ending signals while a temporary is made, renamed or removed.
struct EndingSignalsHeld {
    bool holding = temporariesRemovedOnSignal.load();
    sigset_t previous{};
    EndingSignalsHeld() {
        if (holding) {
            const sigset_t set = endingSignalSet();
            ::pthread_sigmask(SIG_BLOCK, &set, &previous);
        }
    }
    ~EndingSignalsHeld() {
        if (holding) {
            ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        }
    }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};

void notePending(const std::string& temporary) {
    if (temporariesRemovedOnSignal.load() && temporary.size() < pendingTemporary.size()) {
        std::memcpy(pendingTemporary.data(), temporary.c_str(), temporary.size() + 1);
        temporaryPending = 1;
    }
}

}  // namespace

void removeTemporariesOnEndingSignals() {
    temporariesRemovedOnSignal.store(true);
    for (const int signalNumber : endingSignals) {
        struct sigaction current {};
        // A signal the program was started ignoring (nohup) stays ignored.
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction removing {};
        removing.sa_handler = removeTemporaryAndEnd;
        removing.sa_flags = SA_RESTART;
        removing.sa_mask = endingSignalSet();
        ::sigaction(signalNumber, &removing, nullptr);
    }
}

bool writeAllBytes(int descriptor, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::filesystem::path fileReplacedAt(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    for (int followed = 0; followed <= maxLinksFollowed; ++followed) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return target;
        }
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error) {
            errno = error.value();
            return {};
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    errno = ELOOP;
    return {};
}

bool isReadOnlyMode(unsigned mode) {
    return S_ISREG(mode) && (mode & 0222) == 0;
}

bool isReadOnlyFile(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && isReadOnlyMode(status.st_mode);
}

ReplaceOutcome prepareReplacement(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                  unsigned permissions, std::string_view kind, PreparedReplacement& prepared,
                                  Durability durability) {
    const std::filesystem::path target = fileReplacedAt(path);
    if (target.empty()) {
        return failedAt(ReplaceStep::followLink);
    }
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // Built in steps: GCC 12 warns falsely about "." + string in Release builds.
    std::string hiddenName = ".";
    hiddenName += target.filename().string();
    hiddenName += '.';
    hiddenName += kind;
    hiddenName += "-XXXXXX";
    std::string temporary = (folder / hiddenName).string();
    int descriptor = -1;
    {
        const EndingSignalsHeld held;
        descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (descriptor < 0) {
            return failedAt(ReplaceStep::createTemporary);
        }
        notePending(temporary);
    }
    ReplaceOutcome outcome = fill(descriptor, bytes, permissions, durability);
    if (::close(descriptor) != 0 && outcome.succeeded() && errno != EINTR) {
        outcome = failedAt(ReplaceStep::flush);
    }
    if (!outcome.succeeded()) {
        const int stepError = errno;
        discardReplacement({temporary, target});
        errno = stepError;
        return outcome;
    }
    prepared = {temporary, target, durability};
    return {};
}

ReplaceOutcome completeReplacement(const PreparedReplacement& prepared) {
    {
        const EndingSignalsHeld held;
        if (::rename(prepared.temporary.c_str(), prepared.target.c_str()) != 0) {
            return failedAt(ReplaceStep::rename);
        }
        temporaryPending = 0;
    }
    if (prepared.durability == Durability::unflushed) {
        return {};
    }
    return flushFolder(prepared.target.has_parent_path() ? prepared.target.parent_path() : std::filesystem::path("."));
}

void discardReplacement(const PreparedReplacement& prepared) {
    const EndingSignalsHeld held;
    ::unlink(prepared.temporary.c_str());
    temporaryPending = 0;
}

bool isReplacementTemporary(std::string_view entry, std::string_view kind) {
    constexpr std::size_t uniqueChars = 6;   // mkostemp's XXXXXX
    const std::size_t suffix = kind.size() + 2 + uniqueChars;   // ".KIND-XXXXXX"
    return entry.size() > suffix + 1 && entry.front() == '.' && entry[entry.size() - suffix] == '.' &&
           entry.substr(entry.size() - suffix + 1, kind.size()) == kind && entry[entry.size() - uniqueChars - 1] == '-';
}

ReplaceOutcome writeFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                  unsigned permissions, Durability durability) {
    PreparedReplacement prepared;
    const ReplaceOutcome made = prepareReplacement(path, bytes, permissions, "partial", prepared, durability);
    if (!made.succeeded()) {
        return made;
    }
    const ReplaceOutcome placed = completeReplacement(prepared);
    if (placed.failedStep == ReplaceStep::rename) {
        discardReplacement(prepared);
    }
    return placed;
}

unsigned newFilePermissions() {
    // The mask can only be read by setting it; it is put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}
