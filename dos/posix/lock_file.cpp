#include "dos/posix/lock_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "dos/posix/ending_signals.h"
#include "dos/posix/replace_file.h"

namespace fs = std::filesystem;

namespace {

const std::string takeoverName = std::string(lockFileName) + ".takeover";
// Longer than any holder's line; more is not a lock this rule made.
constexpr std::size_t longestLockText = 512;
// A lock file is written in well under this; one that does not hold a
// holder's line for longer was left half-made.
constexpr long secondsToWriteALock = 2;
constexpr int triesPerLook = 3;
// The web page holds the file only for the moments of a write and cannot say
// whether it still runs: one of its lines this much older was left by a
// closed tab.
constexpr long secondsOfAPagesWrite = 60;

std::string firstLineOf(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string bootId() {
    const std::string id = firstLineOf("/proc/sys/kernel/random/boot_id");
    return id.empty() || id.find(' ') != std::string::npos ? "-" : id;
}

std::string hostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    std::string host = name;
    for (char& c : host) {
        if (c == ' ' || c == '\n') c = '_';
    }
    return host.empty() ? "-" : host;
}

// The process's start time in clock ticks after boot; 0 where it cannot be read.
unsigned long long startTimeOf(pid_t pid) {
    const std::string stat = firstLineOf(("/proc/" + std::to_string(pid) + "/stat").c_str());
    // The command's name is in parentheses and may hold any byte.
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return 0;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    // The start time is the 22nd field; the first after the name is the 3rd.
    for (int index = 3; index < 22 && fields >> field;) {
        ++index;
    }
    unsigned long long start = 0;
    fields >> start;
    return fields ? start : 0;
}

bool isRunning(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

std::string programName(pid_t pid) {
    const std::string name = firstLineOf(("/proc/" + std::to_string(pid) + "/comm").c_str());
    return (name.empty() ? "a program" : name) + " (pid " + std::to_string(pid) + ")";
}

struct Holder {
    pid_t pid = 0;  // 0 for the web page's
    std::string host;
    std::string boot;
    unsigned long long start = 0;
};

std::string holderLine() {
    const pid_t self = ::getpid();
    return std::to_string(self) + " " + hostName() + " " + bootId() + " " + std::to_string(startTimeOf(self)) + "\n";
}

bool allDigits(const std::string& text, std::size_t most) {
    return !text.empty() && text.size() <= most && text.find_first_not_of("0123456789") == std::string::npos;
}

// "PID HOST BOOT START\n", or the web page's "0 page-TOKEN\n", and nothing else.
std::optional<Holder> parseHolder(const std::string& text) {
    if (text.empty() || text.back() != '\n' || text.find('\n') != text.size() - 1) return std::nullopt;
    std::vector<std::string> fields(1);
    for (const char c : std::string_view(text).substr(0, text.size() - 1)) {
        if (c == ' ') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    if (fields.size() == 2 && fields[0] == "0" && fields[1].starts_with("page-")) {
        return Holder{0, fields[1], {}, 0};
    }
    if (fields.size() != 4 || !allDigits(fields[0], 9) || !allDigits(fields[3], 20) || fields[1].empty() ||
        fields[2].empty()) {
        return std::nullopt;
    }
    Holder holder{pid_t(std::stol(fields[0])), fields[1], fields[2], std::stoull(fields[3])};
    if (holder.pid <= 0) return std::nullopt;
    return holder;
}

// What is at a name in the folder, links not followed.
struct Found {
    bool exists = false;
    struct stat status {};
    std::string text;  // a regular file's first bytes
};

Found look(int folder, const std::string& name) {
    Found found;
    if (::fstatat(folder, name.c_str(), &found.status, AT_SYMLINK_NOFOLLOW) != 0) return found;
    found.exists = true;
    if (!S_ISREG(found.status.st_mode)) return found;
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat opened {};
    if (fd < 0 || ::fstat(fd, &opened) != 0 || opened.st_ino != found.status.st_ino) {
        if (fd >= 0) ::close(fd);
        return found;
    }
    found.text.resize(longestLockText + 1);
    const ssize_t got = ::read(fd, found.text.data(), found.text.size());
    found.text.resize(got > 0 ? std::size_t(got) : 0);
    ::close(fd);
    return found;
}

bool sameFile(const Found& one, const Found& other) {
    return one.exists && other.exists && one.status.st_dev == other.status.st_dev &&
           one.status.st_ino == other.status.st_ino && one.text == other.text;
}

enum class Verdict { live, stale, otherMachine, page, beingWritten };

// `now` is the modification time of a file just written in the folder: the
// folder's own clock, whichever machine keeps it.
Verdict judge(const Found& found, const timespec& now) {
    const std::optional<Holder> holder = S_ISREG(found.status.st_mode) ? parseHolder(found.text) : std::nullopt;
    if (!holder) {
        return found.status.st_mtim.tv_sec + secondsToWriteALock <= now.tv_sec ? Verdict::stale : Verdict::beingWritten;
    }
    if (holder->pid == 0) {
        return found.status.st_mtim.tv_sec + secondsOfAPagesWrite <= now.tv_sec ? Verdict::stale : Verdict::page;
    }
    if (holder->host != hostName()) return Verdict::otherMachine;
    if (holder->boot != bootId()) return Verdict::stale;
    if (!isRunning(holder->pid)) return Verdict::stale;
    const unsigned long long start = startTimeOf(holder->pid);
    return start != 0 && holder->start != 0 && start != holder->start ? Verdict::stale : Verdict::live;
}

std::string describe(const Found& found, Verdict verdict) {
    const std::optional<Holder> holder = parseHolder(found.text);
    if (verdict == Verdict::beingWritten || !holder) return "a lock file being written";
    if (verdict == Verdict::page) return "the web page";
    if (verdict == Verdict::otherMachine) return "pid " + std::to_string(holder->pid) + " on " + holder->host;
    return programName(holder->pid);
}

// Removes whatever is at the name (a link itself, never what it leads to; a
// folder only when empty); 0 or the errno.
int removeEntry(int folder, const std::string& name, const Found& found) {
    const int flags = S_ISDIR(found.status.st_mode) ? AT_REMOVEDIR : 0;
    if (::unlinkat(folder, name.c_str(), flags) != 0 && errno != ENOENT) return errno;
    return 0;
}

// The holder's line, written under a temporary name beside the lock.
struct Temporary {
    std::string name;
    int notedSlot = -1;
    timespec written{};
    int error = 0;
};

Temporary writeTemporary(int folder, const fs::path& folderPath) {
    Temporary temporary;
    std::string path =
        (folderPath / (std::string(lockFileName) + "." + std::string(lockTemporaryKind) + "-XXXXXX")).string();
    const EndingSignalsHeld held;
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        temporary.error = errno;
        return temporary;
    }
    temporary.name = fs::path(path).filename().string();
    temporary.notedSlot = noteTemporary(path.c_str());
    const std::string line = holderLine();
    struct stat status {};
    const bool written = writeAllBytes(fd, {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()}) &&
                         ::fchmod(fd, 0644) == 0 && ::fstat(fd, &status) == 0;
    temporary.error = written ? 0 : errno;
    temporary.written = status.st_mtim;
    ::close(fd);
    if (!written) {
        ::unlinkat(folder, temporary.name.c_str(), 0);
        forgetTemporary(temporary.notedSlot);
        temporary.name.clear();
    }
    return temporary;
}

void removeTemporary(int folder, Temporary& temporary) {
    if (temporary.name.empty()) return;
    const EndingSignalsHeld held;
    ::unlinkat(folder, temporary.name.c_str(), 0);
    forgetTemporary(temporary.notedSlot);
    temporary.name.clear();
}

// Where the file system makes no hard links.
bool noHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK; }

// Puts the holder's line at the name if nothing is there: the temporary
// linked there whole, or where links cannot be made, a file made only if none
// is there and written (half-written for a moment, which the rule allows
// for). 0, with `placed` telling which file it is, or the errno.
int placeAt(int folder, const Temporary& temporary, const std::string& name, Found& placed) {
    if (::linkat(folder, temporary.name.c_str(), folder, name.c_str(), 0) != 0) {
        if (!noHardLinks(errno)) return errno;
        const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return errno;
        const std::string line = holderLine();
        const bool written = writeAllBytes(fd, {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
        const int error = errno;
        ::close(fd);
        if (!written) {
            ::unlinkat(folder, name.c_str(), 0);
            return error;
        }
    }
    placed = look(folder, name);
    return 0;
}

void removeIfStill(int folder, const std::string& name, const Found& ours) {
    if (sameFile(look(folder, name), ours)) ::unlinkat(folder, name.c_str(), 0);
}

// Removes the stale lock `stale` under the takeover file; 0, or the errno
// when the takeover file cannot be made or the stale lock removed.
int takeOver(int folder, const Temporary& temporary, const Found& stale) {
    Found takeover;
    const int made = placeAt(folder, temporary, takeoverName, takeover);
    if (made == EEXIST) {
        // Another program is taking it over, or one that was died doing so.
        const Found other = look(folder, takeoverName);
        if (other.exists && judge(other, temporary.written) == Verdict::stale) {
            removeEntry(folder, takeoverName, other);
        }
        return 0;
    }
    if (made == ENOENT) return 0;
    if (made != 0) return made;
    int error = 0;
    if (sameFile(look(folder, std::string(lockFileName)), stale)) {
        error = removeEntry(folder, std::string(lockFileName), stale);
    }
    removeIfStill(folder, takeoverName, takeover);
    return error;
}

LockFileTry heldBy(const Found& found, Verdict verdict) {
    LockFileTry attempt;
    attempt.result = LockFileTry::Result::held;
    attempt.holder = describe(found, verdict);
    attempt.unjudged = verdict == Verdict::otherMachine ? LockFileTry::Unjudged::otherMachine
                       : verdict == Verdict::page       ? LockFileTry::Unjudged::page
                                                        : LockFileTry::Unjudged::no;
    return attempt;
}

}  // namespace

LockFileTry tryLockFile(int folder, const fs::path& folderPath, HeldLockFile& held) {
    // A live holder's lock needs no file written to be judged: a waiter
    // looks without writing anything.
    // (The page's is judged by its age, for which a file is written.)
    const Found first = look(folder, std::string(lockFileName));
    const std::optional<Holder> holder =
        first.exists && S_ISREG(first.status.st_mode) ? parseHolder(first.text) : std::nullopt;
    if (holder && holder->pid != 0) {
        if (const Verdict verdict = judge(first, {}); verdict != Verdict::stale) return heldBy(first, verdict);
    }
    Temporary temporary = writeTemporary(folder, folderPath);
    if (temporary.error != 0) return {LockFileTry::Result::failed, temporary.error, {}, {}};
    LockFileTry attempt{LockFileTry::Result::held, 0, "a program taking over a stale lock file", {}};
    for (int round = 0; round < triesPerLook; ++round) {
        Found placed;
        const EndingSignalsHeld signalsHeld;
        const int made = placeAt(folder, temporary, std::string(lockFileName), placed);
        if (made == 0) {
            held = {true, placed.status.st_dev, placed.status.st_ino,
                    noteTemporary((folderPath / lockFileName).c_str())};
            attempt = {LockFileTry::Result::taken, 0, {}, {}};
            break;
        }
        if (made == ENOENT) {
            // The holder removed the temporary as one a killed import left: try again.
            break;
        }
        if (made != EEXIST) {
            attempt = {LockFileTry::Result::failed, made, {}, {}};
            break;
        }
        const Found found = look(folder, std::string(lockFileName));
        if (!found.exists) continue;
        const Verdict verdict = judge(found, temporary.written);
        if (verdict != Verdict::stale) {
            attempt = heldBy(found, verdict);
            break;
        }
        if (const int error = takeOver(folder, temporary, found); error != 0) {
            attempt = {LockFileTry::Result::failed, error, {}, {}};
            break;
        }
    }
    removeTemporary(folder, temporary);
    return attempt;
}

void releaseLockFile(int folder, HeldLockFile& held) {
    if (!held.held) return;
    const EndingSignalsHeld signalsHeld;
    const Found now = look(folder, std::string(lockFileName));
    if (now.exists && now.status.st_dev == held.device && now.status.st_ino == held.inode) {
        ::unlinkat(folder, std::string(lockFileName).c_str(), 0);
    }
    forgetTemporary(held.notedSlot);
    held = {};
}

std::string kernelLockHolder(int folder) {
    struct stat status {};
    if (::fstat(folder, &status) != 0) return {};
    char identity[64];
    std::snprintf(identity, sizeof identity, "%02x:%02x:%llu", major(status.st_dev), minor(status.st_dev),
                  static_cast<unsigned long long>(status.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, file;
        long pid = 0;
        fields >> number >> kind;
        // "->" marks a process waiting for the lock, not one holding it.
        if (kind == "->") continue;
        fields >> advisory >> mode >> pid >> file;
        if (fields && kind == "FLOCK" && file == identity && pid > 0 && pid != ::getpid()) {
            return programName(pid_t(pid));
        }
    }
    return {};
}

std::string waitingForFolderLock(int folder) {
    const std::string holder = kernelLockHolder(folder);
    return "waiting for " + (holder.empty() ? "another program" : holder) + ", which has the folder locked";
}

std::string waitingForLockFile(const LockFileTry& attempt, const fs::path& lockFile) {
    const std::string advice = attempt.unjudged == LockFileTry::Unjudged::otherMachine
                                   ? "if nothing of this toolkit runs there"
                               : attempt.unjudged == LockFileTry::Unjudged::page ? "if no page has the folder open"
                                                                                 : "";
    std::string line = "waiting for " + attempt.holder + ", which holds " + lockFile.string();
    if (!advice.empty()) line += "; " + advice + ", remove " + lockFile.string();
    return line;
}
