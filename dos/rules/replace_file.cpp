#include "dos/rules/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

ReplaceOutcome failedAt(ReplaceStep step) { return {step, errno}; }

bool writeAll(int descriptor, std::span<const std::uint8_t> bytes) {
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

// The steps between making the temporary and closing it.
ReplaceOutcome fill(int descriptor, std::span<const std::uint8_t> bytes, unsigned permissions) {
    if (!writeAll(descriptor, bytes)) {
        return failedAt(ReplaceStep::write);
    }
    if (::fchmod(descriptor, static_cast<mode_t>(permissions)) != 0) {
        return failedAt(ReplaceStep::setMode);
    }
    // On disk before it takes the name, so that a crash cannot leave it short.
    if (::fsync(descriptor) != 0) {
        return failedAt(ReplaceStep::flush);
    }
    return {};
}

}  // namespace

ReplaceOutcome writeFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                  unsigned permissions) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + path.filename().string() + ".partial-XXXXXX")).string();
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return failedAt(ReplaceStep::createTemporary);
    }
    ReplaceOutcome outcome = fill(descriptor, bytes, permissions);
    if (::close(descriptor) != 0 && outcome.succeeded() && errno != EINTR) {
        outcome = failedAt(ReplaceStep::flush);
    }
    if (outcome.succeeded() && ::rename(temporary.c_str(), path.c_str()) != 0) {
        outcome = failedAt(ReplaceStep::rename);
    }
    if (!outcome.succeeded()) {
        const int stepError = errno;
        ::unlink(temporary.c_str());
        errno = stepError;
    }
    return outcome;
}

unsigned newFilePermissions() {
    // The mask can only be read by setting it; it is put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}
