// libFuzzer entry: arbitrary bytes into the names file's reader. It refuses
// the text with a FormatError or reads it, and what it reads keeps its
// promises: a sprite's own name stands for it, and the text written back
// reads as the same names and tags.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "formats/format_error.h"
#include "formats/names_file.h"

namespace {

constexpr int lastSprite = 459;

[[noreturn]] void brokenPromise(const char* what, int sprite) {
    std::fprintf(stderr, "broken promise: %s (sprite %d)\n", what, sprite);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpriteNames names;
    try {
        names = readNamesText({reinterpret_cast<const char*>(data), size}, lastSprite);
    } catch (const FormatError&) {
        return 0;
    }
    const SpriteNames again = readNamesText(namesText(names), lastSprite);
    for (int sprite = 0; sprite <= lastSprite; ++sprite) {
        const std::string name = spriteName(names, sprite);
        if (!name.empty() && spritesCalled(names, name) != std::vector<int>{sprite}) {
            brokenPromise("a sprite's own name stands for another", sprite);
        }
        if (spriteName(again, sprite) != name || spriteTags(again, sprite) != spriteTags(names, sprite)) {
            brokenPromise("the text written back reads otherwise", sprite);
        }
    }
    return 0;
}
