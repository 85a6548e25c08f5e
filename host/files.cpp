#include "host/files.h"

#include "dos/posix/ending_signals.h"
#include "dos/posix/replace_file.h"
#include "formats/game/dump_file_name.h"
#include "host/dos_errors.h"
#include "host/fatal_report.h"
#include "host/file_names.h"
#include "host/process_end.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// DOS's twenty handles less the five it opens for every program.
constexpr int maxOpenFiles = 15;
constexpr int noDescriptor = -1;
// New files get ordinary attributes: readable and writable, less the umask.
constexpr mode_t newFileMode = 0666;

constexpr std::array<int, maxOpenFiles> emptyFileTable() {
    std::array<int, maxOpenFiles> table{};
    table.fill(noDescriptor);
    return table;
}

// The host descriptor behind each ByteFile slot, so that endProgram can close
// whatever a failure left open.
std::array<int, maxOpenFiles> openDescriptors = emptyFileTable();

// What each slot's file is on the host, for the reason line of a failure and
// for taking back a file that a full disk cut short.
struct OpenFileFacts {
    std::string hostName;
    bool startedEmpty = false;  // this open made the file or emptied it
};
std::array<OpenFileFacts, maxOpenFiles> openFiles;

const std::string& nameOf(ByteFile file) { return openFiles[file.slot].hostName; }

int descriptorOf(ByteFile file, FileOperation operation) {
    if (file.slot < 0 || file.slot >= maxOpenFiles || openDescriptors[file.slot] == noDescriptor) {
        failWithHostError(EBADF, operation, "handle " + std::to_string(file.slot), "use");
    }
    return openDescriptors[file.slot];
}

// Frees the slot and hands back its descriptor, still open.
int releaseSlot(ByteFile file) {
    const int descriptor = descriptorOf(file, FileOperation::write);
    openDescriptors[file.slot] = noDescriptor;
    return descriptor;
}

int freeSlot(std::string_view name) {
    for (int slot = 0; slot < maxOpenFiles; ++slot) {
        if (openDescriptors[slot] == noDescriptor) {
            return slot;
        }
    }
    reportFatalError(dosMessage(DosError::tooManyFiles),
                     {std::string(name), "open", std::to_string(maxOpenFiles) + " files are open already"});
}

ByteFile takeSlot(int slot, int descriptor, std::string hostName, bool startedEmpty) {
    addCleanUp(closeAllFiles, InSignalHandler::safe);
    openDescriptors[slot] = descriptor;
    openFiles[slot] = {std::move(hostName), startedEmpty};
    return ByteFile{slot};
}

// Every write comes after this: a signal then closes what is open, and a
// file size limit is a full disk to DOS (the write it stops fails with EFBIG)
// rather than the end of the program.
void prepareForWriting() { addCleanUp(closeAllFiles, InSignalHandler::safe); }

// Refusals that a narrower access may get round: permission bits, a
// read-only file system, an immutable file, a program that is running.
bool isAccessRefusal(int osError) {
    return osError == EACCES || osError == EPERM || osError == EROFS || osError == ETXTBSY;
}

int openRetrying(const std::string& hostName, int flags) {
    int descriptor = noDescriptor;
    do {
        descriptor = open(hostName.c_str(), flags, newFileMode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Reads from the position until count bytes or the end of the file; the
// bytes not there stay 0, since a short read is no failure to DOS.
std::vector<std::uint8_t> readFromPosition(ByteFile file, int descriptor, std::int32_t count) {
    std::vector<std::uint8_t> bytes(count > 0 ? static_cast<std::size_t>(count) : 0U, 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(descriptor, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failWithHostError(errno, FileOperation::read, nameOf(file), "read");
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

}  // namespace

ByteFile openByteFile(std::string_view name, ExistingContents contents) {
    const bool replace = contents == ExistingContents::discard;
    const int slot = freeSlot(name);
    const int truncate = replace ? O_TRUNC : 0;
    // Most opens name a file that exists under exactly that spelling: one
    // call, with no look-up, serves them. Root's opens ignore the write
    // permissions that stand for the read-only attribute, so they look first.
    static const bool openRefusesReadOnlyFiles = geteuid() != 0;
    const std::string asGiven(name);
    if (openRefusesReadOnlyFiles) {
        const int existing = openRetrying(asGiven, O_RDWR | O_CLOEXEC | truncate);
        if (existing >= 0) {
            return takeSlot(slot, existing, asGiven, replace);
        }
    }

    const HostName host = hostNameFor(name);
    const std::string& hostName = host.name;
    if (host.readOnly && replace) {
        reportFatalError(dosErrorMessage(EACCES, FileOperation::open), {hostName, "open", "read-only file"});
    }
    const int commonFlags = O_CREAT | O_CLOEXEC | truncate;
    const std::vector<int> accesses =
        host.readOnly ? std::vector<int>{O_RDONLY} : std::vector<int>{O_RDWR, O_WRONLY, O_RDONLY};
    int firstError = 0;
    for (const int access : accesses) {
        const int descriptor = openRetrying(hostName, access | commonFlags);
        if (descriptor >= 0) {
            if (!host.exists) {
                noteFileCreated(hostName);
            }
            return takeSlot(slot, descriptor, hostName, replace || !host.exists);
        }
        // The refusal of reading and writing together is what the user must
        // hear about, not the narrower tries after it.
        if (firstError == 0) {
            firstError = errno;
        }
        if (!isAccessRefusal(errno)) {
            break;
        }
    }
    failWithHostError(firstError, FileOperation::open, hostName, "open");
}

std::int32_t fileLength(ByteFile file) {
    struct stat info {};
    if (fstat(descriptorOf(file, FileOperation::read), &info) != 0) {
        failWithHostError(errno, FileOperation::read, nameOf(file), "length");
    }
    if (info.st_size > std::numeric_limits<std::int32_t>::max()) {
        failWithHostError(EOVERFLOW, FileOperation::read, nameOf(file), "length");
    }
    return static_cast<std::int32_t>(info.st_size);
}

std::vector<std::uint8_t> readAt(ByteFile file, std::int32_t offset, std::int32_t count) {
    // A seek then a read, as on DOS: the position ends after the bytes read.
    const int descriptor = descriptorOf(file, FileOperation::read);
    if (lseek(descriptor, offset, SEEK_SET) < 0) {
        failWithHostError(errno, FileOperation::read, nameOf(file), "seek");
    }
    return readFromPosition(file, descriptor, count);
}

std::vector<std::uint8_t> readNext(ByteFile file, std::int32_t count) {
    return readFromPosition(file, descriptorOf(file, FileOperation::read), count);
}

void writeNext(ByteFile file, std::span<const std::uint8_t> bytes) {
    prepareForWriting();
    const int descriptor = descriptorOf(file, FileOperation::write);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // A write that takes nothing is a full disk, whether or not the
        // host says so.
        const int osError = put == 0 ? ENOSPC : errno;
        const std::string reason = put == 0 ? "the disk took no more bytes" : std::strerror(errno);
        const FailureDetail detail{nameOf(file), "write", reason};
        const DosError error = dosErrorFor(osError, FileOperation::write);
        if (error == DosError::diskFull) {
            // A file this open made or emptied holds nothing of before and only
            // part of what was meant: a cut picture is not left to pass for one.
            const OpenFileFacts facts = openFiles[file.slot];
            struct stat info {};
            const bool regularFile = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
            close(releaseSlot(file));
            if (facts.startedEmpty && regularFile) {
                unlink(facts.hostName.c_str());
            }
        }
        reportFatalError(dosMessage(error), detail);
    }
}

void closeFile(ByteFile file) {
    const int descriptor = releaseSlot(file);
    const std::string& name = nameOf(file);
    // A file system that writes late reports a full disk only now. On Linux
    // the descriptor is gone even when close is interrupted.
    if (close(descriptor) != 0 && errno != EINTR) {
        failWithHostError(errno, FileOperation::write, name, "close");
    }
}

namespace {

bool replaceableByRenaming(const std::string& path, const struct stat& info) {
    // Asked once: an export asks it of every one of its files.
    static const uid_t effectiveUser = geteuid();
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == effectiveUser &&
           access(path.c_str(), W_OK) == 0;
}

// The name to write and what stands there now, by one look at the name as
// given where it names something (each dump of a repeated export), and
// by the case-blind look-up only where it does not (a first export).
struct ReplacedName {
    HostName host;
    struct stat info {};
    bool exists = false;
};

ReplacedName replacedNameFor(std::string_view name) {
    ReplacedName target;
    const std::string asGiven(name);
    if (lstat(asGiven.c_str(), &target.info) == 0) {
        target.host = {asGiven, true};
        target.exists = true;
        return target;
    }
    target.host = hostNameFor(name);
    target.exists = lstat(target.host.name.c_str(), &target.info) == 0;
    return target;
}

[[noreturn]] void failReplacing(const ReplaceOutcome& outcome, const std::string& name) {
    switch (outcome.failedStep) {
    case ReplaceStep::followLink:
    case ReplaceStep::createTemporary: failWithHostError(outcome.error, FileOperation::open, name, "open");
    case ReplaceStep::rename: failWithHostError(outcome.error, FileOperation::write, name, "rename");
    default: failWithHostError(outcome.error, FileOperation::write, name, "write");
    }
}

void rewriteInPlace(std::string_view name, std::span<const std::uint8_t> bytes, bool holdSignals) {
    std::optional<EndingSignalsHeld> held;
    if (holdSignals) {
        held.emplace();
    }
    const ByteFile file = openByteFile(name, ExistingContents::discard);
    writeNext(file, bytes);
    closeFile(file);
}

}  // namespace

void replaceFileWhole(std::string_view name, std::span<const std::uint8_t> bytes) {
    prepareForWriting();
    // What stands at the name itself: a link there is not the file to write
    // but something in the way of it, and is replaced, never written through.
    const ReplacedName target = replacedNameFor(name);
    const HostName& host = target.host;
    const struct stat& info = target.info;
    const bool exists = target.exists;
    const bool link = exists && S_ISLNK(info.st_mode);
    const bool otherNames = exists && S_ISREG(info.st_mode) && info.st_nlink > 1;
    // A device's node in a folder unpacked from elsewhere may be the machine's
    // own disk, its memory, a watchdog or a terminal: it is never written into.
    if (exists && (S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode))) {
        reportFatalError(dosMessage(DosError::accessDenied), {host.name, "open", whyNotAFile(name)});
    }
    if (exists && !link && isReadOnlyMode(info.st_mode)) {
        reportFatalError(dosErrorMessage(EACCES, FileOperation::open), {host.name, "open", "read-only file"});
    }
    if (!exists || link || otherNames || replaceableByRenaming(host.name, info)) {
        const unsigned permissions = exists && !link ? (info.st_mode & 07777u) : newFilePermissions();
        ReplaceOutcome outcome;
        {
            const EndingSignalsHeld held;
            outcome = writeFileReplacing(host.name, bytes, permissions, Durability::unflushed, LinkAtName::replaced);
        }
        if (outcome.succeeded()) {
            if (!host.exists) {
                noteFileCreated(host.name);
            }
            return;
        }
        const bool folderRefused = outcome.failedStep == ReplaceStep::createTemporary && isAccessRefusal(outcome.error);
        // Only a file that is this name's alone may be rewritten in place.
        if (!exists || link || otherNames || !folderRefused) {
            failReplacing(outcome, host.name);
        }
    }
    rewriteInPlace(name, bytes, exists && S_ISREG(info.st_mode));
}

void closeAllFiles() {
    for (int& descriptor : openDescriptors) {
        if (descriptor != noDescriptor) {
            close(descriptor);
            descriptor = noDescriptor;
        }
    }
}

void removeLeftDumpTemporaries() {
    DIR* folder = opendir(".");
    if (folder == nullptr) {
        return;
    }
    // ".NAME" and "." + kind + "-XXXXXX" around the dump's own name.
    const std::size_t around = 1 + 1 + partialTemporaryKind.size() + 7;
    std::vector<std::string> left;
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (!isReplacementTemporary(name, partialTemporaryKind)) {
            continue;
        }
        if (isDumpFileName(name.substr(1, name.size() - around))) {
            left.emplace_back(name);
        }
    }
    closedir(folder);
    for (const std::string& name : left) {
        removeIfLeftBehind(name);
    }
}
