// Preloaded into the viewer by tests/window_test.sh: a ClientMessage that the
// viewer sends on an X connection reaches the server 100 ms late, and what it
// writes on that connection next waits behind it. X keeps requests in order
// only within one connection, and a busy server may read one socket long after
// another; with this a program that counts on more than that fails every time
// rather than now and then.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr unsigned char sendEventOpcode = 25;
constexpr unsigned char clientMessageType = 33;
constexpr std::size_t sendEventBytes = 44;  // the request, with the event at offset 12
constexpr std::size_t eventTypeAt = 12;
constexpr auto lateBy = std::chrono::milliseconds(100);

using WritevFunction = ssize_t (*)(int, const iovec*, int);

std::mutex lock;
std::condition_variable sent;
int lateFd = -1;  // the connection with a message still held back

WritevFunction realWritev() {
    static const auto function = reinterpret_cast<WritevFunction>(dlsym(RTLD_NEXT, "writev"));
    return function;
}

bool isSocket(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

bool startsWithClientMessage(const iovec* parts, int count) {
    if (count < 1 || parts[0].iov_len < sendEventBytes) return false;
    const auto* bytes = static_cast<const unsigned char*>(parts[0].iov_base);
    return bytes[0] == sendEventOpcode && (bytes[eventTypeAt] & 0x7f) == clientMessageType;
}

void sendLate(int fd, std::string bytes) {
    std::this_thread::sleep_for(lateBy);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    const std::lock_guard<std::mutex> held(lock);
    lateFd = -1;
    sent.notify_all();
}

}  // namespace

extern "C" ssize_t writev(int fd, const iovec* parts, int count) {
    std::unique_lock<std::mutex> held(lock);
    sent.wait(held, [fd] { return lateFd != fd; });
    if (lateFd >= 0 || !startsWithClientMessage(parts, count) || !isSocket(fd)) {
        held.unlock();
        return realWritev()(fd, parts, count);
    }
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes.append(static_cast<const char*>(parts[i].iov_base), parts[i].iov_len);
    }
    const auto size = static_cast<ssize_t>(bytes.size());
    lateFd = fd;
    // Never joined: the program may end while a message is still held back.
    std::thread(sendLate, fd, std::move(bytes)).detach();
    return size;
}
