// mok2demo [--force] DIR: makes a demo folder that the viewer can open. It
// replaces a game file already there only when that holds its own bytes,
// unless --force is given.
// mok2demo --preview FILE.ppm [PALETTE [FIRST [COUNT [SCALE]]]]: a contact
// sheet of the demo sprites, for looking at the art.

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "demo/demo_folder.h"
#include "demo/palettes.h"
#include "demo/preview.h"
#include "demo/sprite_art.h"
#include "dos/diet/diet_codec.h"

using namespace demo;

namespace {

int argumentOr(int argc, char** argv, int position, int fallback) {
    if (position >= argc) {
        return fallback;
    }
    const std::string_view text(argv[position]);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        throw std::runtime_error("not a number: " + std::string(text));
    }
    return value;
}

int writePreview(int argc, char** argv, const SpriteCatalogue& catalogue) {
    const int paletteNumber = argumentOr(argc, argv, 3, 0);
    if (paletteNumber < 0 || paletteNumber >= demoPaletteCount) {
        std::fprintf(stderr, "mok2demo: palette number must be 0 to 9\n");
        return 2;
    }
    const SheetRange range{argumentOr(argc, argv, 4, 0), argumentOr(argc, argv, 5, spriteCount),
                           argumentOr(argc, argv, 6, 3)};
    const std::vector<std::uint8_t> data = buildSpriteData(catalogue);
    const std::vector<std::uint8_t> sheet =
        contactSheetPpm(data, catalogue, demoPalettes()[static_cast<std::size_t>(paletteNumber)], range);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sheet.data()), static_cast<std::streamsize>(sheet.size()));
    if (!out) {
        std::fprintf(stderr, "mok2demo: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

struct FolderRequest {
    std::string folder;
    OtherFiles others = OtherFiles::refuse;
};

// `DIR` or `--force DIR`, in either order; nothing else.
std::optional<FolderRequest> folderRequest(int argc, char** argv) {
    FolderRequest request;
    bool named = false;
    for (int at = 1; at < argc; ++at) {
        const std::string_view word(argv[at]);
        if (word == "--force" && request.others == OtherFiles::refuse) {
            request.others = OtherFiles::replace;
        } else if (!word.starts_with('-') && !named) {
            request.folder = word;
            named = true;
        } else {
            return std::nullopt;
        }
    }
    return named ? std::optional(request) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    try {
        if (argc >= 3 && std::string_view(argv[1]) == "--preview") {
            return writePreview(argc, argv, catalogue);
        }
        const std::optional<FolderRequest> request = folderRequest(argc, argv);
        if (!request) {
            std::fprintf(stderr, "usage: mok2demo [--force] DIR\n");
            return 2;
        }
        const DemoFolderSizes sizes =
            makeDemoFolder(request->folder, catalogue, nativeDecompressorPath(), request->others);
        std::printf("%s: %zu bytes (%zu unpacked)\n%s: %zu bytes\n%s: %zu bytes\n", spriteArchiveName,
                    sizes.archiveBytes, sizes.spriteDataBytes, paletteBankName, sizes.paletteBytes, decompressorName,
                    sizes.decompressorBytes);
        return 0;
    } catch (const diet::Error& error) {
        std::fprintf(stderr, "mok2demo: cannot compress the sprite data: %s\n", error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mok2demo: %s\n", error.what());
    }
    return 1;
}
