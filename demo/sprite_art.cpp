#include "demo/sprite_art.h"

#include <algorithm>
#include <array>
#include <utility>

#include "demo/art_choice.h"
#include "demo/art_drawing.h"
#include "demo/letters.h"
#include "demo/planes.h"

namespace demo {

namespace {

bool isGlyphEntry(const SpriteCatalogue& catalogue, int index) {
    return index >= 0 && isGlyphCell(catalogue[index].width, catalogue[index].height);
}

// Where a letter cell stands in its run of letters; a run goes on across one
// odd entry between letters, as a font sheet with a stray picture would.
struct GlyphRun {
    int start = 0;
    int position = 0;
};

GlyphRun glyphRunOf(const SpriteCatalogue& catalogue, int index) {
    GlyphRun run{index, 0};
    int at = index - 1;
    while (isGlyphEntry(catalogue, at) || (isGlyphEntry(catalogue, at - 1) && at - 1 >= 0)) {
        if (isGlyphEntry(catalogue, at)) {
            ++run.position;
            run.start = at;
        }
        --at;
    }
    return run;
}

// The glyphs of one run share a bright material, as the letters of one font would.
Material glyphMaterial(int runStart, int variant) {
    constexpr std::array<Material, 6> bright{Material::Gold,  Material::Cyan,    Material::Red,
                                             Material::Green, Material::Magenta, Material::Bone};
    return bright[static_cast<std::size_t>(runStart / 3 + variant) % bright.size()];
}

}  // namespace

Canvas drawDemoSprite(const SpriteCatalogue& catalogue, int index, int variant) {
    const SpriteEntry& entry = catalogue[index];
    Canvas canvas = makeCanvas(entry.width, entry.height);
    Rng rng = seededRng(static_cast<std::uint64_t>(index) + static_cast<std::uint64_t>(variant) * 100003u);
    const Art art = chooseArt(entry.width, entry.height, rng);
    if (art == Art::Glyph) {
        const GlyphRun run = glyphRunOf(catalogue, index);
        drawGlyphCell(canvas, glyphForCell(run.position, entry.width, entry.height),
                      rampOf(glyphMaterial(run.start, variant)));
    } else {
        drawArt(canvas, art, rng);
    }
    return canvas;
}

bool looksAlike(const Canvas& first, const Canvas& second) {
    if (first.width != second.width || first.height != second.height) {
        return false;
    }
    std::size_t painted = 0;
    std::size_t same = 0;
    for (std::size_t k = 0; k < first.pixels.size(); ++k) {
        if (first.pixels[k] != 0 || second.pixels[k] != 0) {
            ++painted;
            same += first.pixels[k] == second.pixels[k] ? 1 : 0;
        }
    }
    return same * 100 >= painted * lookAlikePercent;
}

std::vector<Canvas> drawDemoSprites(const SpriteCatalogue& catalogue) {
    std::vector<Canvas> sprites;
    sprites.reserve(spriteCount);
    for (int index = 0; index < spriteCount; ++index) {
        // A sprite too like an earlier one of its size is drawn again from
        // another seed, so that no two are near copies.
        Canvas sprite = drawDemoSprite(catalogue, index, 0);
        for (int variant = 1; variant < 64; ++variant) {
            const bool repeated = std::any_of(sprites.begin(), sprites.end(),
                                              [&sprite](const Canvas& earlier) { return looksAlike(sprite, earlier); });
            if (!repeated) {
                break;
            }
            sprite = drawDemoSprite(catalogue, index, variant);
        }
        sprites.push_back(std::move(sprite));
    }
    return sprites;
}

std::vector<std::uint8_t> buildSpriteData(const SpriteCatalogue& catalogue) {
    std::vector<std::uint8_t> data;
    for (const Canvas& sprite : drawDemoSprites(catalogue)) {
        const std::vector<std::uint8_t> block = packPlanes(sprite);
        data.insert(data.end(), block.begin(), block.end());
    }
    return data;
}

}  // namespace demo
