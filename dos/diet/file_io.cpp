#include "dos/diet/file_io.h"

#include "dos/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace diet {
namespace {

[[noreturn]] void failSystem(const std::string& path, const char* what) {
    throw FileError(path + ": " + what + ": " + std::strerror(errno));
}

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

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void writeAll(int fd, std::span<const std::uint8_t> bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            failSystem(path, "cannot write");
        }
        done += static_cast<std::size_t>(written);
    }
}


}  // namespace

std::string dosNameOnDisk(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) {
        return path;
    }
    const std::string folder = directoryOf(path);
    const std::string leaf = baseNameOf(path);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return path;
    }
    // Of several spellings, the same one every time.
    std::string chosen;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (sameNameIgnoringCase(name, leaf) && (chosen.empty() || name < chosen)) {
            chosen = name;
        }
    }
    ::closedir(listing);
    if (chosen.empty()) {
        return path;
    }
    return path.find('/') == std::string::npos ? chosen : folder + "/" + chosen;
}

FileContents readWholeFile(const std::string& path, std::size_t maxBytes) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) {
        failSystem(path, "cannot open");
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) {
        failSystem(path, "cannot read");
    }
    if (!S_ISREG(status.st_mode)) {
        throw FileError(path + ": not a regular file");
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size > maxBytes) {
        throw FileError(path + ": too large (" + std::to_string(size) + " bytes)");
    }
    FileContents contents;
    contents.permissions = static_cast<unsigned>(status.st_mode) & 07777u;
    contents.bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(file.fd, contents.bytes.data() + done, size - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            failSystem(path, "cannot read");
        }
        if (got == 0) {
            throw FileError(path + ": changed size while being read");
        }
        done += static_cast<std::size_t>(got);
    }
    return contents;
}

void writeFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                        unsigned permissions) {
    std::string temporary = directoryOf(path) + "/." + baseNameOf(path) + ".diet-XXXXXX";
    const Descriptor file(::mkstemp(temporary.data()));
    if (file.fd < 0) {
        failSystem(path, "cannot create a temporary file beside it");
    }
    try {
        writeAll(file.fd, bytes, path);
        if (::fchmod(file.fd, permissions) != 0) {
            failSystem(path, "cannot set the mode of the temporary file");
        }
        // On disk before it takes the name, so a crash cannot leave it short.
        if (::fsync(file.fd) != 0) {
            failSystem(path, "cannot write");
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            failSystem(path, "cannot replace");
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

}  // namespace diet
