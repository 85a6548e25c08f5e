// screen_model_render GAME_DIR ITEM...
//
// What the window should show, from the viewer's own code with no window: the
// start-up runs in GAME_DIR (a game or demo folder; the decompressor runs and
// any dump files are written there), then the items are taken in order:
//   HEX        a BIOS key word (scan code high, character low), e.g. 4d00 for
//              Right: typed ahead, then one pass of the command loop;
//   @FILE.ppm  the screen as a 960 x 720 window shows it, written as a PPM;
//   @WxH:FILE.ppm  the same for a window of W x H pixels.
// Esc is refused: it would end the run before the pictures are written.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_loop.h"
#include "app/startup.h"
#include "host/keyboard.h"
#include "host/screen_dump.h"
#include "pc/draw_rect.h"
#include "pc/screen_image.h"

namespace {

constexpr int defaultWindowWidthPx = 960, defaultWindowHeightPx = 720;
constexpr int largestWindowSidePx = 8192;
constexpr std::uint32_t letterboxRgb = 0x000000;
constexpr unsigned escapeCharacter = 0x1B;

enum class ItemKind { keyWord, picture };

struct Item {
    ItemKind kind = ItemKind::keyWord;
    std::uint16_t keyWord = 0;
    std::string picturePath;
    int windowWidthPx = defaultWindowWidthPx;
    int windowHeightPx = defaultWindowHeightPx;
};

[[noreturn]] void failUsage(const std::string& why) {
    std::fprintf(stderr, "screen_model_render: %s\n", why.c_str());
    std::fprintf(stderr, "usage: screen_model_render GAME_DIR {HEXWORD | @[WxH:]FILE.ppm}...\n");
    std::exit(2);
}

// A whole decimal number from 1 to the largest window side, else 0.
int windowSide(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool whole = !text.empty() && error == std::errc{} && end == text.data() + text.size();
    return whole && value >= 1 && value <= largestWindowSidePx ? value : 0;
}

Item parsePicture(std::string_view text) {
    Item item;
    item.kind = ItemKind::picture;
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        const std::string_view size = text.substr(0, colon);
        const std::size_t by = size.find('x');
        item.windowWidthPx = windowSide(size.substr(0, by));
        item.windowHeightPx = by == std::string_view::npos ? 0 : windowSide(size.substr(by + 1));
        if (item.windowWidthPx == 0 || item.windowHeightPx == 0) {
            failUsage("not a window size: " + std::string(size));
        }
        text.remove_prefix(colon + 1);
    }
    item.picturePath = std::string(text);
    if (item.picturePath.empty()) {
        failUsage("a picture needs a file name after @");
    }
    return item;
}

Item parseItem(std::string_view text) {
    if (!text.empty() && text.front() == '@') {
        return parsePicture(text.substr(1));
    }
    Item item;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > 0xFFFF) {
        failUsage("not a hex key word: " + std::string(text));
    }
    if ((value & 0xFF) == escapeCharacter) {
        failUsage("Esc would end the run");
    }
    item.keyWord = static_cast<std::uint16_t>(value);
    return item;
}

// The window's picture: the screen scaled into its draw rectangle, letterbox around it.
ScreenImage windowPicture(int windowWidthPx, int windowHeightPx) {
    const ScreenImage screen = renderScreenImage();
    ScreenImage window{
        windowWidthPx, windowHeightPx,
        std::vector<std::uint32_t>(static_cast<std::size_t>(windowWidthPx) * windowHeightPx, letterboxRgb)};
    const DrawRect r = drawRectFor(windowWidthPx, windowHeightPx);
    scaleScreenImageInto(screen, r.widthPx, r.heightPx,
                         window.pixels.data() + static_cast<std::ptrdiff_t>(r.y) * windowWidthPx + r.x, windowWidthPx);
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        failUsage("no game folder");
    }
    std::vector<Item> items;
    for (int i = 2; i < argc; ++i) {
        items.push_back(parseItem(argv[i]));
    }
    std::error_code failure;
    std::filesystem::current_path(argv[1], failure);
    if (failure) {
        failUsage(std::string("cannot enter ") + argv[1] + ": " + failure.message());
    }
    // Never a window, and no screen dump of a run being compared with.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "MOK2DUMP_SCREEN_DUMP"}) {
        unsetenv(name);
    }

    // Start-up runs the command interpreter, which is built with the programs
    // rather than beside this tool.
    setenv("COMSPEC", MOK2_BIN_DIR "/command", 0);
    // Without initKeyboard the keys come from the type-ahead buffer alone.
    startUp();
    for (const Item& item : items) {
        if (item.kind == ItemKind::picture) {
            if (!writeScreenImagePpm(windowPicture(item.windowWidthPx, item.windowHeightPx), item.picturePath)) {
                std::fprintf(stderr, "screen_model_render: cannot write %s\n", item.picturePath.c_str());
                return 1;
            }
            continue;
        }
        typeAheadClear();
        typeAheadPush(item.keyWord);
        runCommandPass();
    }
    return 0;
}
