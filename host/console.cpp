#include "host/console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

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

bool keyboardRedirected() { return leadsToFileOrPipe(STDIN_FILENO); }

// Nobody reads a screen that is not a terminal, so no prompt waits on it.
bool screenRedirected() { return isatty(STDOUT_FILENO) == 0; }

bool errorStreamIsScreen() {
    struct stat screen {};
    struct stat error {};
    return fstat(STDOUT_FILENO, &screen) == 0 && fstat(STDERR_FILENO, &error) == 0 && screen.st_dev == error.st_dev &&
           screen.st_ino == error.st_ino;
}

void writeWhole(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t put = write(descriptor, text.data(), text.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return;  // nowhere left to write to
        }
        text.remove_prefix(static_cast<std::size_t>(put));
    }
}

void writeErrorStream(const char* text) { writeWhole(STDERR_FILENO, text); }
