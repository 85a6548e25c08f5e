// The mod file: what the writer makes reads back as it was, always as the
// same bytes; and every way a stranger's mod could lie or reach outside
// itself is refused with the reason.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "formats/format_error.h"
#include "formats/mod_file.h"
#include "formats/mod_zip_stored.h"
#include "formats/png_write.h"
#include "toolkit/picture_fixtures.h"

using ::testing::HasSubstr;

namespace {

// A game of three small sprites, the middle one 16 x 2.
const std::vector<SpriteSize> sizes{{8, 1}, {16, 2}, {8, 4}};

// The sprite is number 1 at 16 × 2, which agrees with its row in sizes, so 32 pixels are needed.
// The base hash is taken over 32 zero pixels, not over the new ones, so a reader that mixed up the
// two would be noticed.
Mod smallMod() {
    Mod mod;
    mod.title = "Red hats";
    mod.author = "someone";
    mod.shownIn = 3;
    std::vector<std::uint8_t> pixels(32);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Runs through the colour numbers 0 to 15 twice, so pixel 17 gets 1 and a lost or swapped
        // number shows up in the comparison.
        pixels[i] = std::uint8_t(i % 16);
    }
    mod.sprites.push_back({1, 16, 2, pixelHash(std::vector<std::uint8_t>(32, 0)), pixels});
    mod.colours.push_back({3, 5, {1, 2, 3}, {250, 128, 0}});
    mod.names = readNamesText("1 hat #head\n", 2);
    return mod;
}

PaletteRecord greys() {
    PaletteRecord record;
    for (int i = 0; i < paletteColourCount; ++i) {
        // Steps of 17 spread sixteen levels over the whole byte: entry 0 is 0, entry 1 is 17 and
        // entry 15 is 255, the largest that fits.
        const auto level = std::uint8_t(i * 17);
        record.entries[std::size_t(i)] = {level, level, level, 0};
    }
    return record;
}

// Both arguments are pasted into the JSON unchecked, which lets a case write a broken manifest.
// The sprites text lands inside the array; the extra text follows the closing bracket, so it must
// bring its own leading comma.
std::string manifestText(const std::string& sprites, const std::string& extra = "") {
    return R"({"format": "mok2dump-mod", "formatVersion": 1, "title": "t", "sprites": [)" + sprites + "]" + extra + "}";
}

// The bytes are the string's characters without a closing NUL, so a member's size is exactly the
// text's length.
ModMember textMember(const std::string& name, const std::string& text) { return {name, {text.begin(), text.end()}}; }

// Right in length and in digits, which is as far as a reader here can check it: the readers are
// handed the sprites' sizes, not their pixels.
const std::string goodBase = std::string(pixelHashDigits, 'a');
// Agrees with sprite 1 in sizes, so a case built on it is refused for what the case itself adds.
const std::string spriteOne = R"({"sprite": 1, "width": 16, "height": 2, "base": ")" + goodBase + R"("})";

// Every pixel is colour number 7, which the game's range of 0 to 15 allows, so a picture made here
// can be wrong in its size but not in its colours.
std::vector<std::uint8_t> pngOf(int width, int height) {
    return indexedPngBytes({width, height, std::vector<std::uint8_t>(std::size_t(width * height), 7)}, greys(),
                           std::nullopt);
}

// Writes the lowest byte first and drops whatever lies above count bytes: 0x04034b50 with a count
// of 4 becomes 50 4B 03 04, the "PK" that opens a zip member.
void putLittle(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes.push_back(std::uint8_t(value >> (8 * i)));
    }
}

// A raw deflate stream, as a zip's deflated member holds it.
std::vector<std::uint8_t> rawDeflated(const std::vector<std::uint8_t>& bytes) {
    // The braces zero the allocator pointers, which zlib takes as a request for its default ones;
    // they must be set before deflateInit2.
    z_stream stream{};
    // The negative window size is what makes the stream raw: zlib then leaves out its own header
    // and checksum, which a zip member must not contain.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Room for the worst case lets the single deflate call below finish the stream. With a smaller
    // buffer it could return before Z_STREAM_END.
    std::vector<std::uint8_t> out(deflateBound(&stream, uLong(bytes.size())));
    // zlib's input pointer may be declared non-const, but deflate does not write through it.
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = uInt(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts the worst-case buffer down to what was produced, since the size of this vector becomes
    // the member's packed size.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A zip of stored (or deflated) members written by the test's own hand, which
// takes names that a careful writer would refuse: a reader must refuse them
// itself. With zip64Local, each local header gives its sizes in a zip64 field
// (as Python's force_zip64 writes them), the directory the small sizes.
std::vector<std::uint8_t> handMadeZip(const std::vector<ModMember>& members, bool deflated = false,
                                      bool zip64Local = false) {
    std::vector<std::uint8_t> zip;
    // The directory is built beside the members and appended after the last of them, because each
    // entry needs the offset at which its member was placed.
    std::vector<std::uint8_t> directory;
    for (const ModMember& m : members) {
        // The checksum and size describe the bytes before compression, for deflated members too;
        // packedSize alone describes what is stored.
        const auto crc = std::uint32_t(crc32(0, m.bytes.data(), uInt(m.bytes.size())));
        const auto size = std::uint32_t(m.bytes.size());
        const std::vector<std::uint8_t> content = deflated ? rawDeflated(m.bytes) : m.bytes;
        const auto packedSize = std::uint32_t(content.size());
        const std::uint32_t method = deflated ? 8 : 0;
        const auto nameBytes = std::uint32_t(m.name.size());
        // Must be taken before the signature is written, as the directory entry has to point at
        // the first byte of the local header.
        const auto offset = std::uint32_t(zip.size());
        putLittle(zip, 0x04034b50, 4);
        const std::uint32_t allOnes = 0xffffffffu;
        // With the signature these fields make a header of 30 bytes, after which the name begins.
        // The date 0x21 is 1 January 1980, the earliest a zip can give. The last field is the
        // length of the zip64 extra, 20 bytes when it is present.
        for (const auto& [value, count] : {std::pair{20u, 2},
                                           {0u, 2},
                                           {method, 2},
                                           {0u, 2},
                                           {0x21u, 2},
                                           {crc, 4},
                                           {zip64Local ? allOnes : packedSize, 4},
                                           {zip64Local ? allOnes : size, 4},
                                           {nameBytes, 2},
                                           {zip64Local ? 20u : 0u, 2}}) {
            putLittle(zip, value, count);
        }
        zip.insert(zip.end(), m.name.begin(), m.name.end());
        // The extra field is 4 bytes of id and length and then 16 of data, which makes the 20
        // announced above. Each size takes 8 bytes, written as a low half and a zero high half,
        // and the unpacked size comes first, the reverse of the order in the header.
        if (zip64Local) {
            for (const auto& [value, count] :
                 {std::pair{1u, 2}, {16u, 2}, {size, 4}, {0u, 4}, {packedSize, 4}, {0u, 4}}) {
                putLittle(zip, value, count);
            }
        }
        zip.insert(zip.end(), content.begin(), content.end());
        // An entry is 46 bytes and then the name. Its sizes are the real ones even with
        // zip64Local, so the reader has to reconcile them with a local header that holds all ones.
        putLittle(directory, 0x02014b50, 4);
        for (const auto& [value, count] : {std::pair{20u, 2},
                                           {20u, 2},
                                           {0u, 2},
                                           {method, 2},
                                           {0u, 2},
                                           {0x21u, 2},
                                           {crc, 4},
                                           {packedSize, 4},
                                           {size, 4},
                                           {nameBytes, 2},
                                           {0u, 2},
                                           {0u, 2},
                                           {0u, 2},
                                           {0u, 2},
                                           {0u, 4},
                                           {offset, 4}}) {
            putLittle(directory, value, count);
        }
        directory.insert(directory.end(), m.name.begin(), m.name.end());
    }
    const auto directoryAt = std::uint32_t(zip.size());
    zip.insert(zip.end(), directory.begin(), directory.end());
    // The end record is 22 bytes, as it carries no comment. The tests below count back from the
    // end of the file by that number. The member count is given twice, for this disk and for the
    // whole archive.
    putLittle(zip, 0x06054b50, 4);
    const auto count = std::uint32_t(members.size());
    for (const auto& [value, bytes] : {std::pair{0u, 2},
                                       {0u, 2},
                                       {count, 2},
                                       {count, 2},
                                       {std::uint32_t(directory.size()), 4},
                                       {directoryAt, 4},
                                       {0u, 2}}) {
        putLittle(zip, value, bytes);
    }
    return zip;
}

using ZipReader = Mod (*)(std::span<const std::uint8_t>, std::span<const SpriteSize>);

// libzip's reader, and the page's own, which must refuse alike.
const struct {
    const char* name;
    ZipReader read;
} zipReaders[] = {{"libzip's", readModZip}, {"the page's own", readStoredModZip}};

// An empty result means the zip was read, so a search for a non-empty reason fails then as well.
// An exception other than FormatError is not caught here and fails the test that called.
std::string refusal(const std::vector<std::uint8_t>& zip, ZipReader read = readModZip) {
    try {
        read(zip, sizes);
    } catch (const FormatError& error) {
        return error.what();
    }
    return "";
}

// Packs the members with handMadeZip rather than the program's own writer, so that bad names and
// repeated members get as far as the reader.
std::string refusal(const std::vector<ModMember>& members, ZipReader read = readModZip) {
    return refusal(handMadeZip(members), read);
}

}  // namespace

TEST(ModFile, WhatIsWrittenReadsBackAsItWasAndIsAlwaysTheSameBytes) {
    const std::vector<ModMember> members = modMembers(smallMod(), greys());
    // One changed sprite gives one picture; the colour change and the names travel inside
    // mod.json, so they add no members.
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].name, "mod.json");
    EXPECT_EQ(members[1].name, "sprites/S001.png");
    // Another tool's plain zip of the same members reads the same.
    EXPECT_EQ(readModZip(handMadeZip(members), sizes).sprites[0].pixels, smallMod().sprites[0].pixels);
    const Mod mod = smallMod();
    const std::vector<std::uint8_t> bytes = modZipBytes(modMembers(mod, greys()));
    // Builds the archive a second time from the same mod. Anything that varied between runs, such
    // as the time of writing, would make the bytes differ.
    EXPECT_EQ(modZipBytes(modMembers(mod, greys())), bytes);
    ASSERT_TRUE(looksLikeZip(bytes));
    const Mod back = readModZip(bytes, sizes);
    EXPECT_EQ(back.title, mod.title);
    EXPECT_EQ(back.author, mod.author);
    EXPECT_EQ(back.shownIn, 3);
    ASSERT_EQ(back.sprites.size(), 1u);
    EXPECT_EQ(back.sprites[0].pixels, mod.sprites[0].pixels);
    EXPECT_EQ(back.sprites[0].base, mod.sprites[0].base);
    ASSERT_EQ(back.colours.size(), 1u);
    EXPECT_EQ(back.colours[0].colour, mod.colours[0].colour);
    EXPECT_EQ(back.colours[0].base, mod.colours[0].base);
    EXPECT_EQ(spriteName(back.names, 1), "hat");
}

TEST(ModFile, TheHashIsSha256OfTheColourNumbersOneByteAPixel) {
    // The value every other tool must reach: SHA-256 of the bytes 00 01 02 03.
    EXPECT_EQ(pixelHash(std::vector<std::uint8_t>{0, 1, 2, 3}),
              "054edec1d0211f624fed0cbca9d4f9400b0e491c43742af2c5b0abebf0c990d8");
    // The number is padded with zeros to three digits, and a reader looks for a picture under
    // exactly this name.
    EXPECT_EQ(spriteMemberName(7), "sprites/S007.png");
}

TEST(ModFile, EveryWayAModCouldLieOrReachOutsideItselfIsRefusedWithTheReason) {
    // Lists sprite 1 and nothing else. That makes sprites/S001.png a required member, and
    // sprites/S002.png one that no change accounts for.
    const ModMember manifest = textMember("mod.json", manifestText(spriteOne));
    const ModMember picture{"sprites/S001.png", pngOf(16, 2)};
    // Each row departs from a good mod in one respect. The limits are tested just beyond their
    // edge: the oversized picture is one byte over what a 16 × 2 sprite may take, and the
    // oversized manifest has filler as long as the whole limit, with the rest of its text on top.
    const struct {
        const char* what;
        std::vector<ModMember> members;
        // A fragment of the expected message, so the wording around it may change without breaking
        // the row.
        const char* reason;
    } cases[] = {
        {"a name up and out", {manifest, picture, textMember("../evil", "x")}, "could lead out of the mod"},
        {"a name from the root", {manifest, picture, textMember("/etc/evil", "x")}, "could lead out of the mod"},
        {"a backslash", {manifest, picture, textMember("sprites\\S001.png", "x")}, "could lead out of the mod"},
        {"a byte for the terminal", {manifest, picture, textMember("a\x1b[2Jb", "x")}, "could lead out of the mod"},
        {"a member no change names", {manifest, picture, {"sprites/S002.png", pngOf(8, 4)}}, "not a change"},
        {"a member twice", {manifest, picture, picture}, "not a readable zip"},
        {"no picture for a change", {manifest}, "no member 'sprites/S001.png'"},
        {"no manifest", {picture}, "no mod.json"},
        {"a picture not its sprite's size",
         {manifest, {"sprites/S001.png", pngOf(8, 2)}},
         "8 × 2, but sprite 1 is 16 × 2"},
        {"a picture past any of its size",
         {manifest, {"sprites/S001.png", std::vector<std::uint8_t>(largestSpriteMemberBytes(16, 2) + 1)}},
         "inflates past"},
        {"a manifest past its limit",
         {textMember("mod.json",
                     manifestText(spriteOne, R"(, "x": ")" + std::string(largestManifestBytes, 'x') + "\"")),
          picture},
         "inflates past"},
        {"a sprite that does not exist",
         {textMember("mod.json",
                     manifestText(R"({"sprite": 900, "width": 8, "height": 1, "base": ")" + goodBase + R"("})"))},
         "sprite 900 does not exist (the game has sprites 0-2)"},
        {"a size the sprite does not have",
         {textMember("mod.json",
                     manifestText(R"({"sprite": 1, "width": 8, "height": 2, "base": ")" + goodBase + R"("})")),
          picture},
         "sprite 1 is 16 × 2 in the game, not 8 × 2"},
        {"a hash of the wrong length",
         {textMember("mod.json", manifestText(R"({"sprite": 1, "width": 16, "height": 2, "base": "abc"})")), picture},
         "64 lower-case hex digits"},
        {"a palette number out of range",
         {textMember("mod.json", manifestText("", R"(, "palettes": [{"palette": 10, "entry": 0, "base": "#000000",
           "colour": "#FFFFFF"}])"))},
         "\"palette\" is not a number from 0 to 9"},
        {"a colour that is none",
         {textMember("mod.json", manifestText("", R"(, "palettes": [{"palette": 1, "entry": 15, "base": "#00000",
           "colour": "#FFFFFF"}])"))},
         "\"base\" is not a colour #RRGGBB"},
        {"a newer format",
         {textMember("mod.json", R"({"format": "mok2dump-mod", "formatVersion": 2, "sprites": []})")},
         "made for mod format version 2; this program reads version 1"},
        {"another kind of JSON", {textMember("mod.json", R"({"frames": {}})")}, "not a mod's manifest"},
        {"nesting past the limit",
         {textMember("mod.json", manifestText("", R"(, "x": )" + std::string(100, '[') + std::string(100, ']')))},
         "nested more than"},
        {"names the names reader refuses",
         {textMember("mod.json", manifestText("", R"(, "names": "1 9bad")"))},
         "\"names\": line 1"},
        {"a key given twice, which readers would each settle otherwise",
         {textMember("mod.json", manifestText(R"({"sprite": 1, "width": 16, "height": 2, "base": ")" + goodBase +
                                              R"(", "base": ")" + std::string(pixelHashDigits, 'b') + R"("})")),
          picture},
         "mod.json: \"base\" is given twice in sprites[]"},
        {"a sprite changed twice",
         {textMember("mod.json", manifestText(spriteOne + "," + spriteOne)), picture},
         "sprite 1 is changed twice"},
    };
    // The same table goes through both readers, so a check added to one of them and not to the
    // other fails here under that reader's name.
    for (const auto& reader : zipReaders) {
        for (const auto& c : cases) {
            EXPECT_THAT(refusal(c.members, reader.read), HasSubstr(c.reason)) << c.what << ", " << reader.name;
        }
    }
}

TEST(ModFile, APictureMustHoldTheGamesColourNumbers) {
    const ModMember manifest = textMember("mod.json", manifestText(spriteOne));
    // Three samples a pixel make 16 * 2 * 3 values. The size is the sprite's own, which leaves the
    // kind of PNG as the reason for refusal.
    PngRecipe truecolour{16, 2, 2, 8, false, std::vector<std::uint16_t>(16 * 2 * 3, 9), {}, {}};
    EXPECT_THAT(refusal({manifest, {"sprites/S001.png", makePng(truecolour)}}), HasSubstr("not an indexed PNG"));
    // The palette has 21 colours, so number 20 is valid as far as PNG goes. The refusal must
    // therefore come from the game's own limit of 15.
    PngRecipe past15{16, 2, 3, 8, false, std::vector<std::uint16_t>(16 * 2, 20), std::vector<std::uint8_t>(21 * 3), {}};
    EXPECT_THAT(refusal({manifest, {"sprites/S001.png", makePng(past15)}}), HasSubstr("a colour number past 15"));
    // Three bytes that are no PNG at all: what is checked is that the message starts by naming the
    // member, whatever the picture reader then says.
    EXPECT_THAT(refusal({manifest, {"sprites/S001.png", {1, 2, 3}}}), HasSubstr("sprites/S001.png: "));
    try {
        readModZip(std::vector<std::uint8_t>{'P', 'K', 3, 4, 0}, sizes);
        // Reached when readModZip returns instead of throwing; without it, a reader that accepted
        // these five bytes would pass the test.
        ADD_FAILURE() << "a broken zip was read";
    } catch (const FormatError& error) {
        EXPECT_THAT(error.what(), HasSubstr("not a readable zip"));
    }
}

TEST(ModFile, ThePagesOwnZipIsByteForBytePacksAndReadsWhatAnotherToolWrites) {
    Mod several = smallMod();
    // Sprite 2 is 8 × 4, again 32 pixels, so this mod has two pictures and three members in all.
    several.sprites.push_back({2, 8, 4, pixelHash(std::vector<std::uint8_t>(32, 1)), std::vector<std::uint8_t>(32, 9)});
    Mod coloursOnly = smallMod();
    // With no sprites left the archive holds mod.json alone, the smallest case for the writers.
    coloursOnly.sprites.clear();
    for (const Mod& mod : {smallMod(), several, coloursOnly}) {
        const std::vector<ModMember> members = modMembers(mod, greys());
        EXPECT_EQ(storedModZipBytes(members), modZipBytes(members)) << members.size() << " members";
        // Three kinds of archive: stored, deflated, and deflated with zip64 sizes in the local
        // headers. Both readers must get the same mod from each.
        for (const auto& [deflated, zip64Local] : {std::pair{false, false}, {true, false}, {true, true}}) {
            for (const auto& reader : zipReaders) {
                SCOPED_TRACE(std::string(reader.name) + (deflated ? ", deflated" : "") + (zip64Local ? ", zip64" : ""));
                const Mod back = reader.read(handMadeZip(members, deflated, zip64Local), sizes);
                ASSERT_EQ(back.sprites.size(), mod.sprites.size());
                for (std::size_t i = 0; i < mod.sprites.size(); ++i) {
                    EXPECT_EQ(back.sprites[i].pixels, mod.sprites[i].pixels);
                }
                EXPECT_EQ(back.colours.size(), mod.colours.size());
            }
        }
    }
}

// Every member's header with a field of two bytes changed, in its local header and its directory entry.
std::vector<std::uint8_t> withMemberField(std::vector<std::uint8_t> zip, std::size_t localAt, std::size_t entryAt,
                                          std::uint16_t value) {
    // Looks for a header signature at every offset instead of following the sizes, so local
    // headers and directory entries are found in one pass.
    for (std::size_t at = 0; at + 4 <= zip.size(); ++at) {
        // The top byte is widened to unsigned before the shift; as an int, a byte of 0x80 or more
        // would be shifted into the sign bit.
        const std::uint32_t signature =
            zip[at] | zip[at + 1] << 8 | zip[at + 2] << 16 | std::uint32_t(zip[at + 3]) << 24;
        // Zero stands for "no header here". The offsets passed in must therefore not be zero, or
        // the first local header, at offset 0, would be skipped.
        const std::size_t field = signature == 0x04034b50 ? at + localAt : signature == 0x02014b50 ? at + entryAt : 0;
        if (field != 0) {
            zip[field] = std::uint8_t(value);
            zip[field + 1] = std::uint8_t(value >> 8);
        }
    }
    return zip;
}

TEST(ModFile, BothReadersRefuseAZipThatLiesAboutItsMembersInOneWording) {
    const std::vector<std::uint8_t> good = modZipBytes(modMembers(smallMod(), greys()));
    std::vector<std::uint8_t> badCrc = good;
    // The recorded CRC and sizes stay as they were, so the checksum is what gives the change away.
    badCrc[30 + 8] ^= 1;  // the manifest's first byte after its local header and name
    // Drops the 22 bytes of the end record and leaves the members and the directory whole.
    std::vector<std::uint8_t> noEnd(good.begin(), good.end() - 22);
    // Deflated, so that the unpacked size can be wrong while the packed size still leads to the
    // right bytes.
    std::vector<std::uint8_t> lyingSize = handMadeZip(modMembers(smallMod(), greys()), true);
    // The manifest's size in its directory entry, one byte short of what inflates.
    const std::size_t directoryAt = lyingSize.size() - 22 - 2 * 46 - std::string("mod.jsonsprites/S001.png").size();
    // The unpacked size starts 24 bytes into a directory entry. The manifest's entry comes first,
    // and directoryAt is reached by going back over the end record, two entries of 46 bytes and
    // both names, 24 bytes together.
    lyingSize[directoryAt + 24] -= 1;
    // The same lie in the local header too.
    std::vector<std::uint8_t> lyingTwice = lyingSize;
    // The unpacked size is at byte 22 of a local header, and the manifest's header opens the file.
    // Now that both places agree on the wrong size, the lie comes out only on inflating.
    lyingTwice[22] -= 1;
    // The manifest's local header names another file than its directory entry does.
    std::vector<std::uint8_t> otherName = good;
    // Byte 30 is the first of the name, which becomes "Mod.json". The length is unchanged, so
    // nothing after it moves.
    otherName[30] = 'M';
    // In the last two rows the field lies two bytes further on in the directory entry than in the
    // local header: method at 10 against 8, flags at 8 against 6. Both copies are changed
    // together, so the readers meet the method or the encryption flag and not a disagreement.
    const struct {
        const char* what;
        std::vector<std::uint8_t> zip;
        const char* reason;
    } cases[] = {
        {"a changed byte", badCrc, "fails its CRC check"},
        {"no end record", noEnd, "no end of central directory record"},
        {"a size its local header does not give", lyingSize, "its central directory and its members disagree"},
        {"a size that lies", lyingTwice, "does not inflate to the size its header gives"},
        {"a local header of another name", otherName, "its central directory and its members disagree"},
        {"too short", {'P', 'K', 3, 4, 0}, "not a readable zip: no end of central directory record"},
        // bzip2, which libzip reads and the format (and the page) does not.
        {"another method", withMemberField(good, 8, 10, 12),
         "member 'mod.json' is compressed by method 12 (stored and deflated are read)"},
        {"encrypted", withMemberField(good, 6, 8, 1), "member 'mod.json' is encrypted"},
    };
    for (const auto& reader : zipReaders) {
        for (const auto& c : cases) {
            // Sharing one expected text between the readers is what holds them to the same
            // wording.
            EXPECT_THAT(refusal(c.zip, reader.read), HasSubstr(c.reason)) << c.what << ", " << reader.name;
        }
    }
}
