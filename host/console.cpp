#include "host/console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A socket is a pipe too, as far as a program reading keys from it is concerned.
bool leadsToFileOrPipe(int descriptor) {
    struct stat info {};
    if (fstat(descriptor, &info) != 0) {
        return false;
    }
    return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

}  // namespace

bool keyboardRedirected() {
    return leadsToFileOrPipe(STDIN_FILENO);
}

bool screenRedirected() {
    return leadsToFileOrPipe(STDOUT_FILENO);
}

void writeErrorStream(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t put = write(STDERR_FILENO, text, left);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return;  // nowhere left to report to
        }
        text += put;
        left -= static_cast<std::size_t>(put);
    }
}
