/*
 * Reads whole files under a size cap and writes results, either by replacing a file or by writing
 * into a pipe or device. Output takes two steps: prepareOutput follows links, refuses targets that
 * must not be replaced, and records path, mode and route in an OutputTarget; writeFileReplacing
 * then acts on that record without choosing again. Failures found on the way are thrown as
 * FileError, with the path at the front of the message.
 */
#include "dos/diet/file_io.h"

#include "dos/posix/replace_file.h"
#include "dos/rules/dos_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace diet {
namespace {

// A folder named where a file belongs, as input or as output.
constexpr const char* folderNotFile = "a folder, not a file";

// The default argument is evaluated at the call, so errno is read as the failed system call left
// it. Nothing that may change errno should come between that call and this one; otherwise pass the
// saved error.
[[noreturn]] void failSystem(const std::string& path, const char* what, int error = errno) {
    throw FileError(path + ": " + what + ": " + std::strerror(error));
}

// Owns the descriptor, so every return and throw closes it. Copying is deleted because two owners
// would close the same number twice, and a failed open's -1 is held but not closed.
struct Descriptor {
    int fd = -1;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // For "/b" the text before the slash is empty and would name no folder, hence the special
    // case.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string dosNameOnDisk(const std::string& path) {
    struct stat status {};
    // lstat does not follow links, so a link whose target is missing still counts as existing and
    // keeps its given name.
    if (::lstat(path.c_str(), &status) == 0) {
        return path;
    }
    const std::string folder = directoryOf(path);
    const std::optional<std::string> found = findNameIgnoringCase(folder, baseNameOf(path));
    if (!found) {
        return path;
    }
    // A path given without a folder stays without one: "game.dat" can become "GAME.DAT", not
    // "./GAME.DAT".
    return path.find('/') == std::string::npos ? *found : folder + "/" + *found;
}

std::vector<std::uint8_t> readWholeFile(const std::string& path, std::size_t maxBytes) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer, before the
    // check below could refuse it; on a regular file the flag changes nothing.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.fd < 0) {
        failSystem(path, "cannot open");
    }
    struct stat status {};
    // The checks question the open descriptor rather than the path, so what is checked is what is
    // read, even if the name is given to another file meanwhile.
    if (::fstat(file.fd, &status) != 0) {
        failSystem(path, "cannot read");
    }
    if (S_ISDIR(status.st_mode)) {
        throw FileError(path + ": " + folderNotFile);
    }
    if (!S_ISREG(status.st_mode)) {
        throw FileError(path + ": not a regular file");
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    // Checked before the vector is allocated, so maxBytes bounds the memory as well.
    if (size > maxBytes) {
        throw FileError(path + ": too large (" + std::to_string(size) + " bytes, at most " + std::to_string(maxBytes) +
                        ")");
    }
    std::vector<std::uint8_t> contents(size);
    std::size_t done = 0;
    // One read may deliver fewer bytes than asked, so `done` advances until the size seen by fstat
    // is reached. An empty file skips the loop and gives an empty vector.
    while (done < size) {
        const ssize_t got = ::read(file.fd, contents.data() + done, size - done);
        if (got < 0) {
            // A signal interrupted the read before it delivered anything; `done` is unchanged and
            // the same read is repeated.
            if (errno == EINTR) {
                continue;
            }
            failSystem(path, "cannot read");
        }
        // End of file before `size` bytes means the file shrank; returning would pass off the
        // vector's remaining zeros as contents.
        if (got == 0) {
            throw FileError(path + ": changed size while being read");
        }
        done += static_cast<std::size_t>(got);
    }
    return contents;
}

namespace {

// Compares device and inode, so different spellings of one folder, such as "." and its absolute
// path, are equal. If either stat fails the answer is false, which makes prepareOutput refuse the
// link.
bool sameFolder(const std::string& one, const std::string& other) {
    struct stat first {};
    struct stat second {};
    return ::stat(one.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

OutputTarget prepareOutput(const std::string& path, LinksOut linksOut) {
    // A pipe or a device is written as it is, by the name given: the links of
    // /dev/stdout and /dev/fd/N lead to no name that could be followed by hand.
    struct stat status {};
    // stat follows links, so a link ending at a pipe or device is caught here, before
    // fileReplacedAt is asked to resolve it.
    if (::stat(path.c_str(), &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))) {
        struct stat standardOutput {};
        const bool isStandardOutput = ::fstat(STDOUT_FILENO, &standardOutput) == 0 &&
                                      standardOutput.st_dev == status.st_dev && standardOutput.st_ino == status.st_ino;
        // The mode stays 0 because the write-through route does not use it.
        return {path, 0, true, isStandardOutput};
    }
    const std::filesystem::path target = fileReplacedAt(path);
    if (target.empty()) {
        failSystem(path, "cannot follow the link");
    }
    // With "out/a" linking to "b" beside it, both folders are "out" and the link is followed;
    // linking to "../b" is refused. An unlinked path equals its target and needs no folder
    // comparison.
    if (linksOut == LinksOut::refused && target != path && !sameFolder(directoryOf(path), directoryOf(target))) {
        throw FileError(path + ": a link to " + target.string() +
                        ", out of its folder; not followed (--follow-links follows it)");
    }
    OutputTarget output{target.string(), newFilePermissions()};
    // Looks at the resolved target. If this fails, the output keeps the new-file mode set above.
    if (::stat(output.path.c_str(), &status) == 0) {
        if (isReadOnlyMode(status.st_mode)) {
            throw FileError(path + ": read-only file, not replaced");
        }
        if (S_ISREG(status.st_mode)) {
            // The mask drops the file-type bits and keeps the permissions with setuid, setgid and
            // sticky: 0100644 becomes 0644.
            output.permissions = static_cast<unsigned>(status.st_mode) & 07777u;
        } else if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
            output.writtenThrough = true;
        } else if (S_ISDIR(status.st_mode)) {
            throw FileError(path + ": " + folderNotFile);
        } else {
            throw FileError(path + ": not a regular file, not replaced");
        }
    }
    return output;
}

namespace {

// Without O_NONBLOCK the open of a FIFO waits for a reader; with it, a FIFO
// that has none is refused (ENXIO). A node that turned into a regular file
// since it was looked at is refused too: that one would be replaced whole.
void writeThrough(const std::string& path, std::span<const std::uint8_t> bytes) {
    // O_NOCTTY keeps a terminal opened here from becoming the controlling terminal of the process.
    const Descriptor file(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0 && errno == ENXIO) {
        throw FileError(path + ": a FIFO that nothing reads, not written");
    }
    if (file.fd < 0) {
        failSystem(path, "cannot write");
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0 || !(S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))) {
        throw FileError(path + ": changed while being written, not written");
    }
    // O_NONBLOCK was needed only for the open. It is cleared before writing so that a full pipe
    // makes the write wait for its reader instead of failing with EAGAIN.
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !writeAllBytes(file.fd, bytes)) {
        failSystem(path, "cannot write");
    }
}

}  // namespace

void writeFileReplacing(const OutputTarget& target, std::span<const std::uint8_t> bytes) {
    if (target.writtenThrough) {
        writeThrough(target.path, bytes);
        return;
    }
    // The leading :: selects the global function; without it the name would be looked up in this
    // namespace first and found here.
    const ReplaceOutcome outcome = ::writeFileReplacing(target.path, bytes, target.permissions);
    const std::string& path = target.path;
    // The error comes from the outcome, not from errno, which later calls may have changed. The
    // failing cases need no break because failSystem does not return.
    switch (outcome.failedStep) {
    case ReplaceStep::none: return;
    case ReplaceStep::followLink: failSystem(path, "cannot follow the link", outcome.error);
    case ReplaceStep::createTemporary: failSystem(path, "cannot create a temporary file beside it", outcome.error);
    case ReplaceStep::setMode: failSystem(path, "cannot set the mode of the temporary file", outcome.error);
    case ReplaceStep::write:
    case ReplaceStep::flush:
        // The file-size limit (ulimit -f) refuses a write as a full disk does.
        if (outcome.error == ENOSPC || outcome.error == EFBIG || outcome.error == EDQUOT) {
            failSystem(path, "Disk full", outcome.error);
        }
        failSystem(path, "cannot write", outcome.error);
    case ReplaceStep::rename: failSystem(path, "cannot replace", outcome.error);
    }
}

}  // namespace diet
