#pragma once
// Checking pictures against the catalogue and a palette, and turning those
// that pass into sprite blocks: every picture is checked before anything is
// written, and every problem is kept for the report.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/palette_bank_file.h"
#include "formats/read_picture.h"
#include "sprites/catalogue.h"

// One picture to import: a file, or one frame of a sheet.
struct ImportSource {
    std::string label;   // names it in messages: S042P3.png, sheet.png frame S042
    int sprite = 0;
    int palette = 0;
    Picture picture;
};

struct SpriteChange {
    int sprite = 0;
    std::string label;                  // the first source that gave it
    std::vector<std::uint8_t> block;    // the new planes, as the viewer reads them
    int changedPixels = 0;              // against the sprite data as it was
};

struct ImportContext {
    const SpriteCatalogue* catalogue = nullptr;
    const PaletteBank* palettes = nullptr;
    std::span<const std::uint8_t> spriteData;   // as read: short reads as zeros
    std::optional<int> transparentIndex;
};

struct ImportPlan {
    std::map<int, SpriteChange> bySprite;   // every sprite named, changed or not
    std::vector<std::string> problems;
};

// "32 × 14", as the messages give a size.
std::string sizeText(int width, int height);

// One source checked on its own: its sprite's new block, or its problems.
struct CheckedSource {
    std::optional<SpriteChange> change;
    std::vector<std::string> problems;
};

// Reads nothing but its arguments, so that several sources can be checked at once.
CheckedSource checkSource(const ImportSource& source, const ImportContext& context);

// Adds a checked source's sprite to the plan, or its problems. The same
// sprite may come more than once (exported in several palettes) as long as
// every copy gives the same pixels.
void addToPlan(ImportPlan& plan, CheckedSource&& checked);
void addToPlan(ImportPlan& plan, const ImportSource& source, const ImportContext& context);

// The sprites whose bytes differ from the data's, in sprite order.
std::vector<SpriteChange> changedSprites(const ImportPlan& plan);

// The data with each change's block in place; bytes no change covers are
// kept, past the catalogue's end too, and a short file is first padded with
// zeros as far as a change needs.
std::vector<std::uint8_t> withChanges(std::span<const std::uint8_t> data,
                                      const std::vector<SpriteChange>& changes,
                                      const SpriteCatalogue& catalogue);
