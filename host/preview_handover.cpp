#include "host/preview_handover.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dos/rules/exit_status.h"
#include "host/process_end.h"

namespace {

constexpr std::string_view viewerName = "mok2view";

[[noreturn]] void refuse(const std::string& why, ExitStatus status) {
    std::fprintf(stderr, "%s: %s\n", viewerName.data(), why.c_str());
    endProgram(status);
}

std::optional<int> descriptorOf(std::string_view text) {
    int descriptor = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), descriptor);
    if (error != std::errc{} || end != text.data() + text.size() || descriptor < 0) {
        return std::nullopt;
    }
    return descriptor;
}

// The descriptor's bytes from its start, one more than a preview may be at
// most, so that a longer one shows as such; errno's reason when it cannot be read.
std::vector<std::uint8_t> readAll(int descriptor, int& reason) {
    std::vector<std::uint8_t> bytes(largestPreviewBytes() + 1);
    std::size_t have = 0;
    reason = 0;
    while (have < bytes.size()) {
        const ssize_t got = pread(descriptor, bytes.data() + have, bytes.size() - have, off_t(have));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            reason = errno;
        }
        if (got <= 0) {
            break;
        }
        have += std::size_t(got);
    }
    bytes.resize(have);
    return bytes;
}

}  // namespace

std::optional<PreviewData> takePreviewHandover(int argc, char** argv) {
    if (argc <= 1) {
        return std::nullopt;
    }
    const std::optional<int> descriptor =
        argc == 3 && argv[1] == previewDescriptorOption ? descriptorOf(argv[2]) : std::nullopt;
    if (!descriptor) {
        refuse("takes no arguments; run mok2dump, or mok2dump --mod FILE to preview a mod", ExitStatus::usage);
    }
    const std::string named = "descriptor " + std::to_string(*descriptor);
    // The viewer's own streams: the preview is never one of them, and closing
    // one would lose the viewer's words.
    if (*descriptor <= STDERR_FILENO) {
        refuse(named + " is a standard stream, not a preview handed over", ExitStatus::usage);
    }
    int reason = 0;
    std::optional<PreviewData> preview = readPreviewFile(readAll(*descriptor, reason));
    if (reason == EBADF) {
        refuse(named + " is not open; mok2dump --mod hands the viewer its preview", ExitStatus::usage);
    }
    // Nothing the viewer starts (the command interpreter) needs it.
    close(*descriptor);
    if (!preview) {
        refuse("the preview handed over on " + named + " is not whole" +
                   (reason == 0 ? std::string() : std::string(": ") + std::strerror(reason)),
               ExitStatus::failure);
    }
    return preview;
}
