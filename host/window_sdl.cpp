// The window back end on SDL2. It scales the screen itself into the window's
// own surface, so what the window shows is exactly the model's picture at any
// window size.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "dos/rules/mok2_version.h"
#include "host/host_window.h"
#include "host/keyboard.h"
#include "pc/draw_rect.h"
#include "pc/key_mapping.h"

namespace {

constexpr int windowWidthPx = 960, windowHeightPx = 720;
constexpr std::string_view windowTitle = programName;
constexpr int fallbackRefreshHz = 60;
constexpr Uint32 letterboxColour = 0;  // black in every pixel format
// The idle viewer sleeps in poll() on the X connection and on its wake-up
// counter (wakeHostWait), so this long look is only a backstop. SDL's own
// timed wait is not used: on X11 it posts the window a wake-up through a
// second connection, which the server may take after the window is gone,
// and Xlib then ends the program.
constexpr int idleWaitMs = 500;
// Where the X connection cannot be waited on (another video driver), the
// viewer looks this often instead.
constexpr int uncertainWaitMs = 10;

struct HostWindow {
    SDL_Window* window = nullptr;
    bool needsRedraw = false;
    bool fullScreen = false;
    bool keysWanted = true;
    std::vector<std::uint32_t> frame;  // the scaled picture, when the surface wants converting
};
HostWindow host;

// What the idle wait sleeps on: the X connection, and a counter that
// wakeHostWait (called from other threads) adds to. Open while the window is.
struct IdleWait {
    std::mutex lock;
    int wakeFd = -1;        // guarded by lock
    int connectionFd = -1;  // the X connection; -1 under another driver
};
IdleWait idleWait;

int xConnectionOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return -1;
    }
    return ConnectionNumber(info.info.x11.display);
}

void openIdleWait(SDL_Window* window) {
    const std::lock_guard<std::mutex> held(idleWait.lock);
    idleWait.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    idleWait.connectionFd = xConnectionOf(window);
}

void closeIdleWait() {
    const std::lock_guard<std::mutex> held(idleWait.lock);
    if (idleWait.wakeFd >= 0) {
        ::close(idleWait.wakeFd);
    }
    idleWait.wakeFd = -1;
    idleWait.connectionFd = -1;
}

// Sleeps until the X connection has something to read, a wake-up comes or
// waitMs pass. Only the main thread closes the counter, so it may use it unlocked.
void sleepUntilWoken(int waitMs) {
    pollfd watched[2] = {{idleWait.wakeFd, POLLIN, 0}, {idleWait.connectionFd, POLLIN, 0}};
    const bool connectionWatched = idleWait.connectionFd >= 0;
    const int count = connectionWatched ? 2 : 1;
    ::poll(watched, count, connectionWatched ? waitMs : std::min(waitMs, uncertainWaitMs));
    std::uint64_t wakeUps = 0;
    if (idleWait.wakeFd >= 0 && ::read(idleWait.wakeFd, &wakeUps, sizeof wakeUps) < 0) {
        wakeUps = 0;  // none was waiting
    }
}

bool namedInEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

HostKey hostKeyOf(const SDL_Keysym& keysym) {
    HostKey key;
    key.usage = static_cast<std::uint16_t>(keysym.scancode);
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) {
        key.layoutLetter = static_cast<char>(keysym.sym);
    }
    const Uint16 mod = keysym.mod;
    key.modifiers.shift = (mod & KMOD_SHIFT) != 0;
    key.modifiers.ctrl = (mod & KMOD_CTRL) != 0;
    key.modifiers.alt = (mod & KMOD_ALT) != 0;
    // SDL reports the keypad keys alike whatever Num Lock says: its state decides.
    key.modifiers.numLock = (mod & KMOD_NUM) != 0;
    key.modifiers.capsLock = (mod & KMOD_CAPS) != 0;
    return key;
}

void toggleFullScreen() {
    host.fullScreen = !host.fullScreen;
    SDL_SetWindowFullscreen(host.window, host.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    host.needsRedraw = true;
}

void takeEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: requestWindowClose(); break;
    case SDL_KEYDOWN: {
        const HostKey key = hostKeyOf(event.key.keysym);
        if (togglesFullScreen(key)) {
            if (event.key.repeat == 0) {
                toggleFullScreen();
            }
        } else if (host.keysWanted) {
            // Auto-repeat comes in as further presses, as the keyboard's typematic does.
            const std::uint16_t word = keyWordFor(key);
            if (word != noKeyWord) {
                typeAheadPush(word);
            }
        }
        break;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: host.needsRedraw = true; break;
        default: break;
        }
        break;
    default: break;
    }
}

void fillLetterbox(SDL_Surface* surface, const DrawRect& r) {
    const SDL_Rect bars[4] = {
        {0, 0, surface->w, r.y},
        {0, r.y + r.heightPx, surface->w, surface->h - r.y - r.heightPx},
        {0, r.y, r.x, r.heightPx},
        {r.x + r.widthPx, r.y, surface->w - r.x - r.widthPx, r.heightPx},
    };
    SDL_FillRects(surface, bars, 4, letterboxColour);
}

}  // namespace

bool openHostWindow(std::string& reason) {
    if (host.window != nullptr) {
        return true;
    }
    // SDL would otherwise fall back silently to an invisible window.
    if (!namedInEnvironment("DISPLAY") && !namedInEnvironment("WAYLAND_DISPLAY") &&
        !namedInEnvironment("SDL_VIDEODRIVER")) {
        reason = "no display named in DISPLAY or WAYLAND_DISPLAY";
        return false;
    }
    // Only the display that is named is tried, so a missing one cannot end
    // in another driver's probe messages or in an invisible window.
    if (!namedInEnvironment("SDL_VIDEODRIVER")) {
        if (!namedInEnvironment("WAYLAND_DISPLAY")) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        } else if (!namedInEnvironment("DISPLAY")) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
        }
    }
    // Ctrl+C in the terminal keeps ending the program, as it does before the window opens.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    if (!namedInEnvironment("SDL_VIDEODRIVER") && (driver == "offscreen" || driver == "dummy")) {
        reason = "no display could be opened";
        SDL_Quit();
        return false;
    }
    // On X11 the window's own surface is shared memory: no GL for one small
    // picture. Wayland has no such surface, so SDL's default path stays there.
    if (driver == "x11") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    host = HostWindow{};
    host.window = SDL_CreateWindow(windowTitle.data(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidthPx,
                                   windowHeightPx, SDL_WINDOW_RESIZABLE);
    if (host.window == nullptr) {
        reason = SDL_GetError();
        SDL_Quit();
        return false;
    }
    // Keys are taken as key presses; no text input method is wanted.
    SDL_StopTextInput();
    openIdleWait(host.window);
    host.needsRedraw = true;
    return true;
}

void closeHostWindow() {
    if (host.window == nullptr) {
        return;
    }
    closeIdleWait();
    SDL_DestroyWindow(host.window);
    host = HostWindow{};
    SDL_Quit();
}

bool hostWindowOpen() { return host.window != nullptr; }

void pumpHostEvents() {
    SDL_Event event;
    while (host.window != nullptr && SDL_PollEvent(&event) != 0) {
        takeEvent(event);
    }
}

void waitForHostEvent(int waitMs) {
    if (host.window == nullptr) {
        return;
    }
    // A look first: it also empties what Xlib has already read, which a
    // sleep on the connection alone would not see.
    SDL_Event event;
    if (SDL_PollEvent(&event) != 0) {
        takeEvent(event);
    } else {
        sleepUntilWoken(waitMs);
    }
    pumpHostEvents();
}

void setHostKeysWanted(bool wanted) { host.keysWanted = wanted; }

void presentHostFrame(const ScreenImage& image) {
    if (host.window == nullptr) {
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(host.window);
    if (surface == nullptr) {
        return;
    }
    const DrawRect r = drawRectFor(surface->w, surface->h);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return;
    }
    fillLetterbox(surface, r);
    if (r.widthPx > 0 && r.heightPx > 0) {
        const int bytesPerPixel = surface->format->BytesPerPixel;
        auto* at = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(r.x) * bytesPerPixel;
        if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
            // The model's own 0x00RRGGBB: scaled straight into the window.
            scaleScreenImageInto(image, r.widthPx, r.heightPx, reinterpret_cast<std::uint32_t*>(at),
                                 surface->pitch / 4);
        } else {
            host.frame.resize(static_cast<std::size_t>(r.widthPx) * r.heightPx);
            scaleScreenImageInto(image, r.widthPx, r.heightPx, host.frame.data(), r.widthPx);
            SDL_ConvertPixels(r.widthPx, r.heightPx, SDL_PIXELFORMAT_RGB888, host.frame.data(), r.widthPx * 4,
                              surface->format->format, at, surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    SDL_UpdateWindowSurface(host.window);
    host.needsRedraw = false;
}

bool hostWindowNeedsRedraw() { return host.needsRedraw; }

int hostRefreshPeriodUs() {
    SDL_DisplayMode mode{};
    int hz = fallbackRefreshHz;
    if (host.window != nullptr && SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(host.window), &mode) == 0 &&
        mode.refresh_rate > 0) {
        hz = mode.refresh_rate;
    }
    return 1'000'000 / hz;
}

int hostIdleWaitMs() { return idleWaitMs; }

void wakeHostWait() {
    const std::lock_guard<std::mutex> held(idleWait.lock);
    if (idleWait.wakeFd >= 0) {
        const std::uint64_t one = 1;
        if (::write(idleWait.wakeFd, &one, sizeof one) < 0) {
            return;  // the counter is full: a wake-up is waiting anyway
        }
    }
}
