// Writes the mod reader's seeds, each a mod file as pack writes them: one of
// a sprite and a colour, and one of several sprites with a mod's every word.
// Usage: mod_make_seeds MOD_DIR

#include <cstdio>
#include <string>

#include "formats/mod_file.h"
#include "fuzz/seed_file.h"
#include "sprites/catalogue.h"

namespace {

ModSprite changed(const SpriteCatalogue& catalogue, int sprite, std::uint8_t colour) {
    const SpriteEntry& entry = catalogue[std::size_t(sprite)];
    const std::vector<std::uint8_t> before(std::size_t(entry.width * entry.height), 0);
    std::vector<std::uint8_t> after = before;
    for (std::size_t i = 0; i < after.size(); i += 3) {
        after[i] = colour;
    }
    return {sprite, entry.width, entry.height, pixelHash(before), after};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: mod_make_seeds MOD_DIR\n", stderr);
        return 2;
    }
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const std::string folder = argv[1];
    Mod small;
    small.title = "one";
    small.sprites.push_back(changed(catalogue, 42, 5));
    small.colours.push_back({3, 5, {1, 2, 3}, {200, 100, 0}});
    Mod several;
    several.title = "several";
    several.author = "someone";
    several.version = "1.0";
    several.description = "a few sprites";
    several.shownIn = 7;
    for (const int sprite : {0, 7, 120, 459}) {
        several.sprites.push_back(changed(catalogue, sprite, std::uint8_t(sprite % 16)));
    }
    const PaletteRecord shownIn{};
    return writeSeed(folder + "/one.m2mod", modZipBytes(modMembers(small, shownIn))) &&
                   writeSeed(folder + "/several.m2mod", modZipBytes(modMembers(several, shownIn)))
               ? 0
               : 1;
}
