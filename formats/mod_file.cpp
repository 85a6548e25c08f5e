/*
 * Turns a mod's manifest text into a checked Mod, holds the mod's member names and pictures to it,
 * and writes a Mod back out as members. Reading starts at readModManifest, which parses the text
 * into a JSON tree, checks format and version, then passes each change to a small reader that
 * throws FormatError at the first fault. The Mod it returns decides what refuseMembers expects and
 * what size takeSpritePicture holds a PNG to, so it has to come first. modMembers goes the other
 * way and checks nothing in the Mod it is given.
 */
#include "formats/mod_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "formats/format_error.h"
#include "formats/game/indexed_image.h"
#include "formats/game/message_text.h"
#include "formats/json_outline.h"
#include "formats/png_chunk_codec.h"
#include "formats/read_picture.h"

// Read into a tree of sorted objects, whose members are found by a search
// rather than one by one; written in the manifest's own order.
using json = nlohmann::json;
using orderedJson = nlohmann::ordered_json;

namespace {

// Room for every chunk a PNG writer may add beside the pixels.
constexpr std::size_t pngChunkAllowance = std::size_t{64} << 10;

std::string manifestProblem(const std::string& what) { return std::string(modManifestName) + ": " + what; }

// Callers test a pointer for null, call this, and then use the pointer; that holds only because
// this never returns.
[[noreturn]] void refuse(const std::string& what) { throw FormatError(manifestProblem(what)); }

// The pointer leads into the tree and lasts no longer than the tree does. A key whose value is
// JSON null is found, so it counts as present and fails its reader's type check.
const json* member(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// The range is checked in 64 bits before the cast: 4294967296 narrowed first would become 0 and
// pass for sprite 0. A value written 1.0 is a float to the parser and is refused.
int integerAt(const json& object, const char* key, int lowest, int highest, const std::string& where) {
    const json* value = member(object, key);
    if (value == nullptr) {
        refuse(where + " has no \"" + key + "\"");
    }
    if (!value->is_number_integer() || value->get<std::int64_t>() < lowest || value->get<std::int64_t>() > highest) {
        refuse(where + ": \"" + key + "\" is not a number from " + std::to_string(lowest) + " to " +
               std::to_string(highest));
    }
    return static_cast<int>(value->get<std::int64_t>());
}

// A key left out gives an empty string, while a value of another type is refused rather than read
// as empty. The limit counts bytes, not characters.
std::string textAt(const json& object, const char* key) {
    const json* value = member(object, key);
    if (value == nullptr) {
        return {};
    }
    if (!value->is_string()) {
        refuse(std::string("\"") + key + "\" is not a string");
    }
    const std::string& text = value->get_ref<const std::string&>();
    if (text.size() > largestModTextBytes) {
        refuse(std::string("\"") + key + "\" is longer than " + std::to_string(largestModTextBytes) + " bytes");
    }
    return text;
}

// Capitals are left out so that a hash has one spelling and can be compared as text.
bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Checks the form alone; nothing here compares the hash with a sprite's pixels.
std::string hashAt(const json& object, const std::string& where) {
    const json* value = member(object, "base");
    if (value == nullptr || !value->is_string()) {
        refuse(where + " has no \"base\" hash");
    }
    const std::string& hash = value->get_ref<const std::string&>();
    if (hash.size() != pixelHashDigits || !std::all_of(hash.begin(), hash.end(), isLowerHex)) {
        refuse(where + ": \"base\" is not " + std::to_string(pixelHashDigits) + " lower-case hex digits (SHA-256)");
    }
    return hash;
}

// Takes both cases, unlike isLowerHex, since a colour ends up as numbers and its spelling is lost:
// 'c' and 'C' both give 12. Anything else gives -1, which colourAt tests for.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A missing key, a value that is no string and a malformed string all end in the same refusal.
// "#1A2b3C" gives the digits 1, 10, 2, 11, 3, 12 and so the components 26, 43 and 60.
Colour colourAt(const json& object, const char* key, const std::string& where) {
    const json* value = member(object, key);
    const std::string text = value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
    std::array<int, 6> digits{};
    bool good = text.size() == 7 && text[0] == '#';
    // The length test in `good` comes first, so text[i + 1] stays within the seven characters; the
    // first bad digit ends the loop.
    for (std::size_t i = 0; good && i < digits.size(); ++i) {
        digits[i] = hexDigit(text[i + 1]);
        good = digits[i] >= 0;
    }
    if (!good) {
        refuse(where + ": \"" + key + "\" is not a colour #RRGGBB");
    }
    const auto component = [&digits](std::size_t i) { return std::uint8_t(digits[i] * 16 + digits[i + 1]); };
    return {component(0), component(2), component(4)};
}

// A list left out means no changes of that kind. The shared empty array is static because a
// reference is returned, which a local one would not outlive.
const json& arrayAt(const json& root, const char* key) {
    static const json none = json::array();
    const json* value = member(root, key);
    if (value == nullptr) {
        return none;
    }
    if (!value->is_array()) {
        refuse(std::string("\"") + key + "\" is not a list");
    }
    return *value;
}

json parseManifest(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > largestManifestBytes) {
        refuse("longer than " + std::to_string(largestManifestBytes) + " bytes");
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<RepeatedKey> repeated;
    json root;
    try {
        // Runs before the tree is built, so that text nested too deep is refused without building
        // it. The tree could not show a repeated key afterwards, as it holds one value for each.
        repeated = repeatedJsonKeys(text, maxManifestNesting);
        root = json::parse(text);
    } catch (const json::parse_error& error) {
        refuse("not valid JSON (at byte " + std::to_string(error.byte) + ")");
    } catch (const json::out_of_range&) {
        // A number such as 1e999 is well-formed JSON but overflows a double, which the library
        // reports as out_of_range and not as a parse error.
        refuse("not valid JSON (a number too large to read)");
    } catch (const JsonTooDeep&) {
        refuse("nested more than " + std::to_string(maxManifestNesting) + " levels deep");
    }
    // Which of the two a reader keeps is its own choice: a mod means one thing to every reader.
    if (!repeated.empty()) {
        // Reached only once the parse has succeeded, so broken text is reported as broken even if
        // a key was repeated before the break. The first repeat is named, the rest are not.
        refuse(repeatedKeyText(repeated.front()));
    }
    return root;
}

// The format name is checked before the version, so that some other JSON file is told it is no
// mod. A newer version gets its own message: with modFormatVersion at 1, a 2 is "made for" a later
// format, while a 0 is no version at all.
void readVersion(const json& root) {
    const json* format = member(root, "format");
    if (format == nullptr || *format != modFormatName) {
        refuse("not a mod's manifest (no \"format\": \"" + std::string(modFormatName) + "\")");
    }
    const json* version = member(root, "formatVersion");
    if (version == nullptr || !version->is_number_integer() || version->get<std::int64_t>() < 1) {
        refuse("no \"formatVersion\" that is a whole number from 1");
    }
    if (version->get<std::int64_t>() > modFormatVersion) {
        refuse("made for mod format version " + std::to_string(version->get<std::int64_t>()) +
               "; this program reads version " + std::to_string(modFormatVersion) + " and older");
    }
}

ModSprite readSpriteChange(const json& change, std::span<const SpriteSize> sizes) {
    if (!change.is_object()) {
        refuse("a sprite change is not an object");
    }
    // With no sizes this is -1, and every sprite number is refused.
    const int last = static_cast<int>(sizes.size()) - 1;
    const json* number = member(change, "sprite");
    // Only a whole number out of range is caught here, to say which sprites exist; a missing or
    // non-integer value falls through to integerAt, which words that fault.
    if (number != nullptr && number->is_number_integer() &&
        (number->get<std::int64_t>() < 0 || number->get<std::int64_t>() > last)) {
        refuse("sprite " + std::to_string(number->get<std::int64_t>()) + " does not exist (the game has sprites 0-" +
               std::to_string(last) + ")");
    }
    ModSprite sprite;
    sprite.sprite = integerAt(change, "sprite", 0, last, "a sprite change");
    const std::string where = "sprite " + std::to_string(sprite.sprite);
    // The index is in range only because integerAt has just held it to 0 through last.
    const SpriteSize& size = sizes[static_cast<std::size_t>(sprite.sprite)];
    sprite.width = integerAt(change, "width", 0, 0xffff, where);
    sprite.height = integerAt(change, "height", 0, 0xffff, where);
    // From here on the sprite's width and height are the game's own, which is why the later limits
    // on its PNG can be worked out from them.
    if (sprite.width != size.width || sprite.height != size.height) {
        refuse(where + " is " + sizeText(size.width, size.height) + " in the game, not " +
               sizeText(sprite.width, sprite.height));
    }
    sprite.base = hashAt(change, where);
    return sprite;
}

// Both numbers are read before the colours so that a bad colour can be reported with its palette
// and entry.
ModColour readColourChange(const json& change) {
    if (!change.is_object()) {
        refuse("a palette change is not an object");
    }
    ModColour colour;
    colour.palette = integerAt(change, "palette", 0, paletteCount - 1, "a palette change");
    colour.entry = integerAt(change, "entry", 0, paletteColourCount - 1, "a palette change");
    const std::string where = "palette " + std::to_string(colour.palette) + " entry " + std::to_string(colour.entry);
    colour.base = colourAt(change, "base", where);
    colour.colour = colourAt(change, "colour", where);
    return colour;
}

}  // namespace

// Three digits are a minimum: 7 gives S007.png and 1234 gives S1234.png. The buffer just holds the
// longest non-negative int: S, ten digits, .png and the terminator make 16.
std::string spriteMemberName(int sprite) {
    char name[16];
    std::snprintf(name, sizeof name, "S%03d.png", sprite);
    return std::string(modSpriteFolder) + name;
}

// A 16 x 16 sprite may take 65536 + 2 * 17 * 16 = 66080 bytes.
std::size_t largestSpriteMemberBytes(int width, int height) {
    // Eight bits a pixel and a filter byte a row, stored rather than packed.
    return pngChunkAllowance + 2 * (std::size_t(width) + 1) * std::size_t(height);
}

void refuseMemberName(std::string_view name) {
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, a UTF-8 byte from 0x80 up is negative and would pass for a control
        // byte without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
    // The empty test has to come first, as front() needs a character. Two dots are refused
    // wherever they stand, so "a..b.png" is refused as well.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find("..") != std::string_view::npos || control) {
        throw FormatError("member '" + std::string(name) + "': a name that could lead out of the mod");
    }
}

Mod readModManifest(std::span<const std::uint8_t> bytes, std::span<const SpriteSize> sizes) {
    const json root = parseManifest(bytes);
    if (!root.is_object()) {
        refuse("not a JSON object");
    }
    readVersion(root);
    Mod mod;
    mod.title = textAt(root, "title");
    mod.author = textAt(root, "author");
    mod.version = textAt(root, "version");
    mod.description = textAt(root, "description");
    // Only a palette left out falls back to 0; one that is present but wrong is refused.
    mod.shownIn = member(root, "palette") == nullptr ? 0 : integerAt(root, "palette", 0, paletteCount - 1, "the mod");
    if (const json* names = member(root, "names"); names != nullptr) {
        if (!names->is_string()) {
            refuse("\"names\" is not a string (the text of a names file)");
        }
        // Caught and thrown again so that the message says the fault lies in the manifest's
        // "names".
        try {
            mod.names = readNamesText(names->get_ref<const std::string&>(), static_cast<int>(sizes.size()) - 1);
        } catch (const FormatError& error) {
            refuse(std::string("\"names\": ") + error.what());
        }
    }
    // Two changes to one sprite are separate objects in the list, so the search for repeated keys
    // does not see them.
    std::set<int> sprites;
    for (const json& change : arrayAt(root, "sprites")) {
        ModSprite sprite = readSpriteChange(change, sizes);
        if (!sprites.insert(sprite.sprite).second) {
            refuse("sprite " + std::to_string(sprite.sprite) + " is changed twice");
        }
        mod.sprites.push_back(std::move(sprite));
    }
    std::set<std::pair<int, int>> entries;
    for (const json& change : arrayAt(root, "palettes")) {
        ModColour colour = readColourChange(change);
        if (!entries.insert({colour.palette, colour.entry}).second) {
            refuse("palette " + std::to_string(colour.palette) + " entry " + std::to_string(colour.entry) +
                   " is changed twice");
        }
        mod.colours.push_back(colour);
    }
    // The manifest may list its changes in any order. Numbers are unique by now, so the sorted
    // order does not depend on how the sort treats equals.
    std::sort(mod.sprites.begin(), mod.sprites.end(),
              [](const ModSprite& a, const ModSprite& b) { return a.sprite < b.sprite; });
    std::sort(mod.colours.begin(), mod.colours.end(), [](const ModColour& a, const ModColour& b) {
        return std::pair(a.palette, a.entry) < std::pair(b.palette, b.entry);
    });
    return mod;
}

void refuseMembers(const std::vector<std::string>& names, const Mod& mod) {
    std::set<std::string> expected{std::string(modManifestName)};
    for (const ModSprite& sprite : mod.sprites) {
        expected.insert(spriteMemberName(sprite.sprite));
    }
    std::set<std::string> seen;
    for (const std::string& name : names) {
        refuseMemberName(name);
        // The folder entry goes into neither set, so it is neither required nor refused.
        if (name == modSpriteFolder) {
            continue;
        }
        if (!expected.contains(name)) {
            throw FormatError("member '" + name + "': not a change that " + std::string(modManifestName) + " names");
        }
        if (!seen.insert(name).second) {
            throw FormatError("member '" + name + "' is in the mod twice");
        }
    }
    for (const std::string& name : expected) {
        if (!seen.contains(name)) {
            throw FormatError("no member '" + name + "', which " + std::string(modManifestName) + " needs");
        }
    }
}

// The sprite must come from readModManifest, whose width and height set the limit. The byte count
// is tested before decoding, and `pixels` is assigned last, so a refused picture leaves the sprite
// as it was.
void takeSpritePicture(ModSprite& sprite, std::span<const std::uint8_t> png) {
    const std::string name = spriteMemberName(sprite.sprite);
    if (png.size() > largestSpriteMemberBytes(sprite.width, sprite.height)) {
        throw FormatError(name + ": larger than any picture of a " + sizeText(sprite.width, sprite.height) + " sprite");
    }
    Picture picture;
    try {
        picture = readPng(png);
    } catch (const FormatError& error) {
        throw FormatError(name + ": " + error.what());
    }
    if (picture.width != sprite.width || picture.height != sprite.height) {
        throw FormatError(name + ": " + sizeText(picture.width, picture.height) + ", but sprite " +
                          std::to_string(sprite.sprite) + " is " + sizeText(sprite.width, sprite.height));
    }
    if (picture.indices.empty()) {
        throw FormatError(name + ": not an indexed PNG; a mod's pictures hold the game's colour numbers");
    }
    // An eight-bit PNG can hold indices up to 255, far past the game's palette.
    if (std::any_of(picture.indices.begin(), picture.indices.end(),
                    [](std::uint8_t index) { return index >= paletteColourCount; })) {
        throw FormatError(name + ": a colour number past " + std::to_string(paletteColourCount - 1));
    }
    sprite.pixels = std::move(picture.indices);
}

// The sprites must already hold their pixels and be in order, as nothing is sorted here. `shownIn`
// should be the record that mod.shownIn numbers: the manifest gives the number, the PNGs take the
// record's colours, and the two are not compared.
std::vector<ModMember> modMembers(const Mod& mod, const PaletteRecord& shownIn) {
    orderedJson sprites = orderedJson::array();
    for (const ModSprite& s : mod.sprites) {
        // Each inner list is a string and a value, which the library takes as an object's members
        // rather than as an array.
        sprites.push_back({{"sprite", s.sprite}, {"width", s.width}, {"height", s.height}, {"base", s.base}});
    }
    orderedJson colours = orderedJson::array();
    for (const ModColour& c : mod.colours) {
        colours.push_back(
            {{"palette", c.palette}, {"entry", c.entry}, {"base", hexColour(c.base)}, {"colour", hexColour(c.colour)}});
    }
    orderedJson manifest = {
        {"format", modFormatName}, {"formatVersion", modFormatVersion},
        {"title", mod.title},      {"author", mod.author},
        {"version", mod.version},  {"description", mod.description},
        {"palette", mod.shownIn},  {"sprites", sprites},
        {"palettes", colours},
    };
    // Left out when there are no lines, which readModManifest accepts as a mod without names.
    if (!mod.names.lines.empty()) {
        manifest["names"] = namesText(mod.names);
    }
    const std::string text = manifest.dump(1) + "\n";
    std::vector<ModMember> members;
    members.push_back({std::string(modManifestName), {text.begin(), text.end()}});
    // The PNG writer both builds have, so that the page packs the bytes the command line does.
    for (const ModSprite& s : mod.sprites) {
        members.push_back(
            {spriteMemberName(s.sprite), indexedPngByChunks({s.width, s.height, s.pixels}, shownIn, std::nullopt)});
    }
    return members;
}
