// The window back end in the web page: the page's canvas is the window. The
// screen is scaled here, exactly as the SDL back end scales it, into the
// canvas's own pixels, so that the canvas shows the model's picture at any size.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_window.h"
#include "host/page_events.h"
#include "pc/draw_rect.h"

namespace {

constexpr int pageRefreshPeriodUs = 16'667;
constexpr std::uint32_t opaque = 0xFF000000;
// The page wakes the viewer itself at each key and each resize: an idle wait
// can be long.
constexpr int pageIdleWaitMs = 1000;

struct PageWindow {
    bool open = false;
    bool keysWanted = true;
    bool needsRedraw = true;
    std::vector<std::uint32_t> frame;  // the canvas's pixels, 0xAABBGGRR as ImageData holds them
};
PageWindow window;

EM_JS(void, showPageCanvas, (bool shown), { Module.page.showCanvas(shown); });
EM_JS(int, pageCanvasWidthPx, (), { return Module.page.canvasWidthPx(); });
EM_JS(int, pageCanvasHeightPx, (), { return Module.page.canvasHeightPx(); });
EM_JS(bool, pageCanvasResized, (), { return Module.page.takeResized(); });
EM_JS(void, drawPageCanvas, (const std::uint32_t* pixels, int widthPx, int heightPx),
      { Module.page.draw(HEAPU8.subarray(pixels, pixels + widthPx * heightPx * 4), widthPx, heightPx); });

// The model's 0x00RRGGBB as the bytes R, G, B, A in memory.
std::uint32_t canvasPixel(std::uint32_t rgb) {
    return opaque | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

}  // namespace

bool openHostWindow(std::string&) {
    if (!window.open) {
        window = PageWindow{};
        window.open = true;
        showPageCanvas(true);
    }
    return true;
}

void closeHostWindow() {
    if (window.open) {
        showPageCanvas(false);
        window = PageWindow{};
    }
}

bool hostWindowOpen() { return window.open; }

void pumpHostEvents() {
    if (window.open) {
        // The browser hands over the keys typed meanwhile only when it has its
        // turn: they reach the type-ahead while a command runs, as the
        // keyboard's do, and its fifteen places drop the rest.
        yieldToPage();
        takePageKeys(window.keysWanted);
    }
}

void waitForHostEvent(int waitMs) {
    if (!window.open) {
        return;
    }
    waitForPageEvent(waitMs);
    takePageKeys(window.keysWanted);
}

void setHostKeysWanted(bool wanted) { window.keysWanted = wanted; }

void presentHostFrame(const ScreenImage& image) {
    if (!window.open) {
        return;
    }
    const int widthPx = pageCanvasWidthPx(), heightPx = pageCanvasHeightPx();
    if (widthPx <= 0 || heightPx <= 0) {
        return;
    }
    const DrawRect r = drawRectFor(widthPx, heightPx);
    window.frame.assign(static_cast<std::size_t>(widthPx) * heightPx, opaque);  // the letterbox: black
    if (r.widthPx > 0 && r.heightPx > 0) {
        std::uint32_t* at = window.frame.data() + static_cast<std::ptrdiff_t>(r.y) * widthPx + r.x;
        scaleScreenImageInto(image, r.widthPx, r.heightPx, at, widthPx);
        for (int y = 0; y < r.heightPx; ++y) {
            for (int x = 0; x < r.widthPx; ++x) {
                at[y * widthPx + x] = canvasPixel(at[y * widthPx + x]);
            }
        }
    }
    drawPageCanvas(window.frame.data(), widthPx, heightPx);
    window.needsRedraw = false;
    // The browser shows the canvas only once the program hands it its turn:
    // a long command (the export) is seen to progress.
    yieldToPage();
}

bool hostWindowNeedsRedraw() {
    if (window.open && pageCanvasResized()) {
        window.needsRedraw = true;
    }
    return window.open && window.needsRedraw;
}

int hostRefreshPeriodUs() { return pageRefreshPeriodUs; }

int hostIdleWaitMs() { return pageIdleWaitMs; }

// Nothing in the page changes the viewer's files behind its back.
void wakeHostWait() {}
