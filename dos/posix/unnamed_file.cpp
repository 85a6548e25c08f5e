#include "dos/posix/unnamed_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The first descriptor after standard input, output and error.
constexpr int firstOwnDescriptor = 3;

}  // namespace

int unnamedFileHolding(std::span<const std::uint8_t> bytes) {
    // Kept open across exec on purpose: the next program's only way in.
    int descriptor = memfd_create("mok2dump-preview", 0);
    if (descriptor >= 0 && descriptor < firstOwnDescriptor) {
        // Started with a standard stream closed: the next program takes none
        // of its own streams for the file.
        const int above = fcntl(descriptor, F_DUPFD, firstOwnDescriptor);
        const int reason = errno;
        close(descriptor);
        errno = reason;
        descriptor = above;
    }
    if (descriptor < 0) {
        return -1;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            const int reason = put < 0 ? errno : ENOSPC;
            close(descriptor);
            errno = reason;
            return -1;
        }
        written += std::size_t(put);
    }
    return descriptor;
}
