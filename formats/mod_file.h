#pragma once
// A mod: the sprites and palette colours a modder changed, each with its
// base (what it was before), so that it can be put over any copy of the
// game whose sprites still have that base. Its members are a manifest
// (mod.json) and one indexed PNG a changed sprite; docs/mod-format.md is
// the whole rule. A mod comes from a stranger: every limit is checked
// before the bytes it guards are taken, and every refusal is a FormatError.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/game/colour.h"
#include "formats/game/palette_bank_file.h"
#include "formats/names_file.h"

inline constexpr int modFormatVersion = 1;
inline constexpr std::string_view modFormatName = "mok2dump-mod";
inline constexpr std::string_view modManifestName = "mod.json";
inline constexpr std::string_view modSpriteFolder = "sprites/";
inline constexpr std::string_view modFileExtension = ".m2mod";
inline constexpr std::size_t largestManifestBytes = std::size_t{1} << 20;
inline constexpr std::size_t largestModTextBytes = 4096;  // a title, an author, a description
inline constexpr int maxManifestNesting = 8;
// SHA-256 of a sprite's colour numbers, in lower-case hex.
inline constexpr std::size_t pixelHashDigits = 64;

// A sprite's size as the game's catalogue has it: the reader takes the
// sizes from its caller and nothing else of the game.
struct SpriteSize {
    int width = 0;
    int height = 0;
};

struct ModSprite {
    int sprite = 0;
    int width = 0;
    int height = 0;
    std::string base;                  // pixelHash of the sprite before the change
    std::vector<std::uint8_t> pixels;  // after it: width x height colour numbers, top row first
};

struct ModColour {
    int palette = 0;
    int entry = 0;
    Colour base;  // before the change
    Colour colour;
};

struct Mod {
    std::string title;
    std::string author;
    std::string version;
    std::string description;
    int shownIn = 0;                 // the palette the PNGs are shown in
    std::vector<ModSprite> sprites;  // by sprite number, each once
    std::vector<ModColour> colours;  // by palette, then entry, each once
    SpriteNames names;               // the names file's lines for the sprites it changes
};

struct ModMember {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The hash every base is: SHA-256 of the colour numbers, one byte a pixel.
std::string pixelHash(std::span<const std::uint8_t> pixels);

// "sprites/S042.png": the member that holds a sprite's new pixels.
std::string spriteMemberName(int sprite);

// More than any PNG of a sprite of this size can need, uncompressed and
// with every chunk a writer may add: a member past it is a bomb.
std::size_t largestSpriteMemberBytes(int width, int height);

// Throws FormatError for a member name that could lead anywhere but into
// the mod: "..", a leading "/", "\", control bytes.
void refuseMemberName(std::string_view name);

// The manifest, read and checked against the game's sprite sizes; the
// sprites come without their pixels. Throws FormatError naming what lies.
Mod readModManifest(std::span<const std::uint8_t> bytes, std::span<const SpriteSize> sizes);

// Throws FormatError unless the names are exactly the manifest and one PNG
// a changed sprite (a "sprites/" folder entry aside), each once.
void refuseMembers(const std::vector<std::string>& names, const Mod& mod);

// The sprite's new pixels from its PNG: indexed, of the sprite's size, every
// colour number one of the game's 16. Throws FormatError.
void takeSpritePicture(ModSprite& sprite, std::span<const std::uint8_t> png);

// The mod's members in the order a mod file holds them: the manifest, then
// the sprites by number, each PNG shown in `shownIn`'s colours.
std::vector<ModMember> modMembers(const Mod& mod, const PaletteRecord& shownIn);

// The mod as a zip that a person can open: every member stored as it is, at
// one fixed time, so that the same mod is always the same bytes.
std::vector<std::uint8_t> modZipBytes(const std::vector<ModMember>& members);

// Whether the bytes are a zip (a mod file) rather than anything else.
bool looksLikeZip(std::span<const std::uint8_t> bytes);

// A mod file's bytes read, every member checked as above and none inflated
// past its limit. Throws FormatError.
Mod readModZip(std::span<const std::uint8_t> bytes, std::span<const SpriteSize> sizes);
