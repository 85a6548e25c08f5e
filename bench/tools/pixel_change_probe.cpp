// pixel_change_probe WINDOW_ID X Y FROM TO [SECONDS]
// Renames FROM to TO (an edited picture into a watched folder), then reads
// pixel (X, Y) of the window back from the X server every half millisecond
// until it differs from what it was before the rename. Prints the time from
// the rename to the change in microseconds; status 1 when no change came
// within SECONDS (default 10).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto lookInterval = std::chrono::microseconds(500);

unsigned long pixelAt(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "pixel_change_probe: cannot read the window's pixel\n");
        std::exit(1);
    }
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: pixel_change_probe WINDOW_ID X Y FROM TO [SECONDS]\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    const int seconds = argc == 7 ? std::atoi(argv[6]) : 10;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "pixel_change_probe: cannot open the display\n");
        return 1;
    }
    const unsigned long before = pixelAt(display, window, x, y);
    const Clock::time_point renamedAt = Clock::now();
    if (std::rename(argv[4], argv[5]) != 0) {
        std::perror("pixel_change_probe: rename");
        return 1;
    }
    const Clock::time_point deadline = renamedAt + std::chrono::seconds(seconds);
    while (pixelAt(display, window, x, y) == before) {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "pixel_change_probe: the pixel did not change within %d s\n", seconds);
            return 1;
        }
        std::this_thread::sleep_for(lookInterval);
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - renamedAt);
    std::printf("%lld\n", static_cast<long long>(took.count()));
    XCloseDisplay(display);
    return 0;
}
