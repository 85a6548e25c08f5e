// Preloaded into mok2dump by the toolkit's race tests, so that a race is run
// the same way every time rather than now and then:
//  - MOK2_TEST_FLOCK_ERRNO=N: flock() fails with errno N, as on a file system
//    without such locks (ENOLCK);
//  - MOK2_TEST_PAUSE_OPENING=TEXT with MOK2_TEST_PAUSE_FOLDER=DIR: the first
//    open of a path holding TEXT makes DIR/paused, then waits until DIR/go
//    exists, so that the test acts between the program's check and its write;
//    a temporary made by mkostemp() from a template holding TEXT pauses the same;
//  - MOK2_TEST_PAUSE_NAMING=TEXT with MOK2_TEST_PAUSE_NAMING_FOLDER=DIR: the
//    first link or rename whose new name holds TEXT waits so in DIR/before
//    before it is made, and in DIR/after once it is, so that the test acts on
//    either side of that one step;
//  - MOK2_TEST_FULL_DISK_AT=TEXT: a temporary made by mkostemp() from a
//    template holding TEXT fails with ENOSPC, as on a disk that has just filled.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<bool> paused{false};

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Says so in DIR/paused, then waits until DIR/go exists.
void waitIn(const std::string& folder) {
    using Open = int (*)(const char*, int, ...);
    static const auto realOpen = real<Open>("open");
    const int marker = realOpen((folder + "/paused").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (marker >= 0) {
        ::close(marker);
    }
    const std::string go = folder + "/go";
    while (::access(go.c_str(), F_OK) != 0) {
        ::usleep(1000);
    }
}

void pauseAt(const char* path) {
    const char* text = std::getenv("MOK2_TEST_PAUSE_OPENING");
    const char* folder = std::getenv("MOK2_TEST_PAUSE_FOLDER");
    if (text == nullptr || folder == nullptr || path == nullptr || std::strstr(path, text) == nullptr ||
        paused.exchange(true)) {
        return;
    }
    waitIn(folder);
}

std::atomic<bool> pausedNaming{false};

// The call that gives a file the new name `to`, with the pauses around it.
template <typename Call>
int naming(const char* to, Call call) {
    const char* text = std::getenv("MOK2_TEST_PAUSE_NAMING");
    const char* folder = std::getenv("MOK2_TEST_PAUSE_NAMING_FOLDER");
    const bool pausing = text != nullptr && folder != nullptr && to != nullptr && std::strstr(to, text) != nullptr &&
                         !pausedNaming.exchange(true);
    if (pausing) {
        waitIn(std::string(folder) + "/before");
    }
    const int result = call();
    const int error = errno;
    if (pausing) {
        waitIn(std::string(folder) + "/after");
    }
    errno = error;
    return result;
}

mode_t modeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

// <fcntl.h> has a struct of the same name, which this function does not mean to hide.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
int flock(int fd, int operation) {
    if (const char* error = std::getenv("MOK2_TEST_FLOCK_ERRNO")) {
        errno = std::atoi(error);
        return -1;
    }
    static const auto realFlock = real<int (*)(int, int)>("flock");
    return realFlock(fd, operation);
}
#pragma GCC diagnostic pop

#define MOK2_OPEN_SHIM(name)                                                      \
    int name(const char* path, int flags, ...) {                                  \
        va_list arguments;                                                        \
        va_start(arguments, flags);                                               \
        const mode_t mode = modeOf(flags, arguments);                             \
        va_end(arguments);                                                        \
        pauseAt(path);                                                            \
        static const auto function = real<int (*)(const char*, int, ...)>(#name); \
        return function(path, flags, mode);                                       \
    }
#define MOK2_OPENAT_SHIM(name)                                                         \
    int name(int folder, const char* path, int flags, ...) {                           \
        va_list arguments;                                                             \
        va_start(arguments, flags);                                                    \
        const mode_t mode = modeOf(flags, arguments);                                  \
        va_end(arguments);                                                             \
        pauseAt(path);                                                                 \
        static const auto function = real<int (*)(int, const char*, int, ...)>(#name); \
        return function(folder, path, flags, mode);                                    \
    }

int mkostemp(char* name, int flags) {
    pauseAt(name);
    if (const char* full = std::getenv("MOK2_TEST_FULL_DISK_AT");
        full != nullptr && std::strstr(name, full) != nullptr) {
        errno = ENOSPC;
        return -1;
    }
    static const auto function = real<int (*)(char*, int)>("mkostemp");
    return function(name, flags);
}

MOK2_OPEN_SHIM(open)
MOK2_OPEN_SHIM(open64)
MOK2_OPENAT_SHIM(openat)
MOK2_OPENAT_SHIM(openat64)

int link(const char* from, const char* to) noexcept {
    static const auto function = real<int (*)(const char*, const char*)>("link");
    return naming(to, [&] { return function(from, to); });
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
    static const auto function = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return naming(to, [&] { return function(fromFolder, from, toFolder, to, flags); });
}

int rename(const char* from, const char* to) noexcept {
    static const auto function = real<int (*)(const char*, const char*)>("rename");
    return naming(to, [&] { return function(from, to); });
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    static const auto function = real<int (*)(int, const char*, int, const char*)>("renameat");
    return naming(to, [&] { return function(fromFolder, from, toFolder, to); });
}

}  // extern "C"
