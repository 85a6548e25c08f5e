// libFuzzer entry: arbitrary bytes into the mod file's reader, against the
// game's catalogue. It refuses the bytes with a FormatError or reads a mod
// that keeps its promises: every picture is its sprite's size in the game's
// colour numbers, and the mod written back reads as the same mod. A member
// whose header lies about its size must not make it take the memory it
// claims (the run's RSS and malloc limits catch that). The page's own
// reader keeps the same promises, reads what both read as libzip's does, and
// its writer makes libzip's bytes.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "formats/format_error.h"
#include "formats/mod_file.h"
#include "formats/mod_zip_stored.h"
#include "sprites/catalogue.h"

namespace {

[[noreturn]] void brokenPromise(const char* what, int sprite) {
    std::fprintf(stderr, "broken promise: %s (sprite %d)\n", what, sprite);
    std::abort();
}

const std::vector<SpriteSize>& gameSizes() {
    static const std::vector<SpriteSize> sizes = [] {
        SpriteCatalogue catalogue;
        buildCatalogue(catalogue);
        std::vector<SpriteSize> built;
        for (const SpriteEntry& entry : catalogue) {
            built.push_back({entry.width, entry.height});
        }
        return built;
    }();
    return sizes;
}

void checkPictures(const Mod& mod) {
    for (const ModSprite& sprite : mod.sprites) {
        if (sprite.pixels.size() != std::size_t(sprite.width) * std::size_t(sprite.height)) {
            brokenPromise("a picture is not its sprite's size", sprite.sprite);
        }
        for (const std::uint8_t pixel : sprite.pixels) {
            if (pixel >= paletteColourCount) {
                brokenPromise("a colour number past the palette", sprite.sprite);
            }
        }
    }
}

bool sameSprites(const Mod& one, const Mod& other) {
    if (one.sprites.size() != other.sprites.size() || one.colours.size() != other.colours.size()) {
        return false;
    }
    for (std::size_t i = 0; i < one.sprites.size(); ++i) {
        if (one.sprites[i].pixels != other.sprites[i].pixels || one.sprites[i].base != other.sprites[i].base) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<Mod> own;
    try {
        own = readStoredModZip({data, size}, gameSizes());
        checkPictures(*own);
    } catch (const FormatError&) {}
    Mod mod;
    try {
        mod = readModZip({data, size}, gameSizes());
    } catch (const FormatError&) {
        return 0;
    }
    checkPictures(mod);
    if (own && !sameSprites(*own, mod)) {
        brokenPromise("the page's reader reads another mod", -1);
    }
    const std::vector<ModMember> members = modMembers(mod, PaletteRecord{});
    if (storedModZipBytes(members) != modZipBytes(members)) {
        brokenPromise("the page's writer makes other bytes", -1);
    }
    const Mod again = readModZip(modZipBytes(modMembers(mod, PaletteRecord{})), gameSizes());
    if (again.sprites.size() != mod.sprites.size() || again.colours.size() != mod.colours.size() ||
        again.title != mod.title) {
        brokenPromise("the mod written back reads otherwise", -1);
    }
    for (std::size_t i = 0; i < mod.sprites.size(); ++i) {
        if (again.sprites[i].pixels != mod.sprites[i].pixels || again.sprites[i].base != mod.sprites[i].base) {
            brokenPromise("a sprite written back reads otherwise", mod.sprites[i].sprite);
        }
    }
    return 0;
}
