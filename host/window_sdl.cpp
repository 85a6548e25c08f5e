// The window back end on SDL2. It scales the screen itself into the window's
// own surface, so what the window shows is exactly the model's picture at any
// window size.
#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "pc/draw_rect.h"
#include "host/host_window.h"
#include "pc/key_mapping.h"
#include "host/keyboard.h"
#include "mok2_version.h"

namespace {

constexpr int windowWidthPx = 960, windowHeightPx = 720;
constexpr std::string_view windowTitle = programName;
constexpr int fallbackRefreshHz = 60;
constexpr Uint32 letterboxColour = 0;   // black in every pixel format
// SDL sleeps in the X connection until an event comes, and whatever else
// an idle viewer waits for wakes it too (wakeHostWait): this long look is only
// a backstop.
constexpr int idleWaitMs = 500;

struct HostWindow {
    SDL_Window* window = nullptr;
    bool needsRedraw = false;
    bool fullScreen = false;
    bool keysWanted = true;
    std::vector<std::uint32_t> frame;   // the scaled picture, when the surface wants converting
};
HostWindow host;

// Whether SDL's event queue takes events from other threads (wakeHostWait):
// from SDL_Init until SDL_Quit.
struct WakeableQueue {
    std::mutex lock;
    bool open = false;   // guarded by lock
    Uint32 wakeEventType = 0;
};
WakeableQueue wakeable;

void setWakeable(bool open) {
    const std::lock_guard<std::mutex> held(wakeable.lock);
    wakeable.open = open;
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
    case SDL_QUIT:
        requestWindowClose();
        break;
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
        case SDL_WINDOWEVENT_MAXIMIZED:
            host.needsRedraw = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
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
    wakeable.wakeEventType = SDL_RegisterEvents(1);
    setWakeable(wakeable.wakeEventType != static_cast<Uint32>(-1));
    host.needsRedraw = true;
    return true;
}

void closeHostWindow() {
    if (host.window == nullptr) {
        return;
    }
    setWakeable(false);
    SDL_DestroyWindow(host.window);
    host = HostWindow{};
    SDL_Quit();
}

bool hostWindowOpen() {
    return host.window != nullptr;
}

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
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, waitMs) != 0) {
        takeEvent(event);
    }
    pumpHostEvents();
}

void setHostKeysWanted(bool wanted) {
    host.keysWanted = wanted;
}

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

bool hostWindowNeedsRedraw() {
    return host.needsRedraw;
}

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
    const std::lock_guard<std::mutex> held(wakeable.lock);
    if (wakeable.open) {
        SDL_Event event{};
        event.type = wakeable.wakeEventType;
        SDL_PushEvent(&event);   // it only ends the wait: takeEvent passes it by
    }
}
