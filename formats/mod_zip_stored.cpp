/*
 * Packs a mod's members into a zip of uncompressed data and reads a zip back into a Mod. Writing
 * lays down each local header, name and data in turn while a central directory grows beside them;
 * the directory and the end record follow once the offsets are known. Reading goes the other way:
 * the end record leads to the directory, the directory to the local headers, and the two are
 * compared before a member is unpacked. Member counts and declared sizes are held to limits first,
 * and input that breaks a rule ends in an exception, not a partial Mod.
 */
#include "formats/mod_zip_stored.h"

#include <algorithm>
#include <set>
#include <string>

#include "formats/format_error.h"
#include "formats/mod_zip_members.h"
#include "formats/zlib_stream.h"

namespace {

constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::uint32_t directoryEntrySignature = 0x02014b50;
constexpr std::uint32_t endRecordSignature = 0x06054b50;
constexpr std::size_t localHeaderBytes = 30;
constexpr std::size_t directoryEntryBytes = 46;
constexpr std::size_t endRecordBytes = 22;
constexpr std::size_t longestZipComment = 0xffff;
constexpr std::uint32_t versionNeeded = 10;
constexpr std::uint32_t versionMadeBy = 0x033f;  // Unix, 6.3
constexpr std::uint32_t dosTime = 0;             // 1980-01-01 00:00
// The day sits in bits 0 to 4, the month in bits 5 to 8 and the years since 1980 above them, so
// this is 33. With a fixed date and no clock read, the same members give the same bytes each time.
constexpr std::uint32_t dosDate = (1 << 5) | 1;
// The high 16 bits carry a Unix mode, here a regular file that owner, group and others may read
// and write. The low 16, the DOS attributes, stay zero.
constexpr std::uint32_t externalAttributes = 0100666u << 16;
constexpr std::uint16_t methodStored = 0;
constexpr std::uint16_t flagEncrypted = 1;
constexpr std::uint16_t flagDataDescriptor = 8;
// Past this a field holds a zip64 marker, which no mod needs.
constexpr std::uint32_t largestField = 0xffffffffu;

// Lowest byte first, whatever the machine's own order: 0x04034b50 in 4 bytes becomes 50 4b 03 04.
// Bits beyond `count` bytes are dropped, so a 2-byte field needs a value of 0xffff or less.
void putLittle(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes.push_back(std::uint8_t(value >> (8 * i)));
    }
}

[[noreturn]] void unreadable(const std::string& why) { throw FormatError("not a readable zip: " + why); }

std::uint32_t little(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
    // Testing `at` first keeps the subtraction from wrapping round, so an offset taken straight
    // from the file may be passed in unchecked.
    if (at > bytes.size() || bytes.size() - at < std::size_t(count)) {
        unreadable("a record runs past the end of the file");
    }
    std::uint32_t value = 0;
    // Runs from the highest byte down, since each step shifts what is already read: 2 bytes 10 01
    // give 0x01, then 0x0110.
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + std::size_t(i)];
    }
    return value;
}

struct Entry {
    std::string name;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t localHeaderAt = 0;
};

// Searches backwards because the end record is the last one in a zip but may be followed by a
// comment of up to 65535 bytes. Looking from the end also finds it before any chance match of the
// signature in member data further forward.
std::size_t endRecordAt(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < endRecordBytes) {
        throw zipRefusal(ZipFault::noEndRecord);
    }
    // The min keeps short files from going below zero: for 100 bytes the search covers 78 down to
    // 0, for 100000 bytes 99978 down to 34443.
    const std::size_t lowest =
        bytes.size() - endRecordBytes - std::min(bytes.size() - endRecordBytes, longestZipComment);
    // Starts one too high because the test decrements `at` before the body runs; this way offset 0
    // can be tried with an unsigned counter.
    for (std::size_t at = bytes.size() - endRecordBytes + 1; at-- > lowest;) {
        if (little(bytes, at, 4) == endRecordSignature) {
            return at;
        }
    }
    throw zipRefusal(ZipFault::noEndRecord);
}

// The central directory's entries, no more of them than `mostEntries`.
std::vector<Entry> entries(std::span<const std::uint8_t> bytes, std::size_t mostEntries) {
    const std::size_t end = endRecordAt(bytes);
    const std::uint32_t count = little(bytes, end + 10, 2);
    // Offsets 4 and 6 are disk numbers, 8 the entries on this disk and 10 the entries in total. An
    // archive in one piece has zeros in the first two and equal counts.
    if (little(bytes, end + 4, 2) != 0 || little(bytes, end + 6, 2) != 0 || little(bytes, end + 8, 2) != count) {
        throw zipRefusal(ZipFault::severalDisks);
    }
    // Checked before the loop, so a large count is refused without building its entries.
    if (count > mostEntries) {
        throw zipRefusal(ZipFault::tooManyMembers, {}, count);
    }
    std::size_t at = little(bytes, end + 16, 4);
    std::vector<Entry> found;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (little(bytes, at, 4) != directoryEntrySignature) {
            unreadable("a central directory entry without its signature");
        }
        Entry entry;
        entry.flags = std::uint16_t(little(bytes, at + 8, 2));
        entry.method = std::uint16_t(little(bytes, at + 10, 2));
        entry.crc = little(bytes, at + 16, 4);
        entry.packedSize = little(bytes, at + 20, 4);
        entry.size = little(bytes, at + 24, 4);
        const std::uint32_t nameBytes = little(bytes, at + 28, 2);
        const std::uint32_t extraBytes = little(bytes, at + 30, 2);
        const std::uint32_t commentBytes = little(bytes, at + 32, 2);
        entry.localHeaderAt = little(bytes, at + 42, 4);
        const std::size_t nameAt = at + directoryEntryBytes;
        if (nameAt > bytes.size() || bytes.size() - nameAt < nameBytes) {
            unreadable("a name runs past the end of the file");
        }
        entry.name.assign(bytes.begin() + std::ptrdiff_t(nameAt), bytes.begin() + std::ptrdiff_t(nameAt + nameBytes));
        // The next entry starts after the name, extra field and comment, whose lengths vary. The
        // sum is not tested here: the signature read at the top of the loop does that, and after
        // the last entry nothing more is read from it.
        at = nameAt + nameBytes + extraBytes + commentBytes;
        found.push_back(std::move(entry));
    }
    // Lookups by name take the first match, so a second member of the same name would be passed
    // over silently if it were let through.
    std::set<std::string> seen;
    for (const Entry& entry : found) {
        if (!seen.insert(entry.name).second) {
            throw zipRefusal(ZipFault::memberTwice, entry.name);
        }
    }
    return found;
}

// The member's local header says what its directory entry does, as libzip
// checks it: a reader that went by the local headers would otherwise take
// another name or other bytes. Where the sizes follow the data (a data
// descriptor), the header's may be zero instead.
void refuseLocalHeaderThatDisagrees(std::span<const std::uint8_t> bytes, const Entry& entry) {
    const std::size_t at = entry.localHeaderAt;
    const std::size_t nameBytes = little(bytes, at + 26, 2);
    const bool sizesFollow = (little(bytes, at + 6, 2) & flagDataDescriptor) != 0;
    // A size of all ones stands for the one in the header's zip64 field,
    // which a writer may use for a small member too; the directory's is read.
    const auto agrees = [&](std::size_t offset, std::uint32_t value, bool aSize) {
        const std::uint32_t local = little(bytes, at + offset, 4);
        return local == value || (sizesFollow && local == 0) || (aSize && local == largestField);
    };
    const bool sameName =
        nameBytes == entry.name.size() && bytes.size() - at - localHeaderBytes >= nameBytes &&
        std::equal(entry.name.begin(), entry.name.end(), bytes.begin() + std::ptrdiff_t(at + localHeaderBytes));
    if (little(bytes, at + 8, 2) != entry.method || !sameName || !agrees(14, entry.crc, false) ||
        !agrees(18, entry.packedSize, true) || !agrees(22, entry.size, true)) {
        throw zipRefusal(ZipFault::recordsDisagree);
    }
}

// At most `limit` bytes of the member, checked against its CRC.
std::vector<std::uint8_t> memberBytes(std::span<const std::uint8_t> bytes, const Entry& entry, std::size_t limit) {
    // The declared size is tested before anything is unpacked. A size of all ones above the limit
    // is thus reported as too large, not as zip64.
    if (entry.size > limit) {
        throw memberTooLarge(entry.name, limit);
    }
    if ((entry.flags & flagEncrypted) != 0) {
        throw zipRefusal(ZipFault::encrypted, entry.name);
    }
    if (entry.packedSize == largestField || entry.size == largestField) {
        unreadable("member '" + entry.name + "' needs zip64");
    }
    if (little(bytes, entry.localHeaderAt, 4) != localHeaderSignature) {
        unreadable("member '" + entry.name + "' has no local header");
    }
    refuseLocalHeaderThatDisagrees(bytes, entry);
    // The name and extra lengths come from the local header, as its extra field may differ in
    // length from the directory's. A header at 0 with a 5-byte name and no extra field puts the
    // data at 35.
    const std::size_t dataAt = std::size_t(entry.localHeaderAt) + localHeaderBytes +
                               little(bytes, entry.localHeaderAt + 26, 2) + little(bytes, entry.localHeaderAt + 28, 2);
    if (dataAt > bytes.size() || bytes.size() - dataAt < entry.packedSize) {
        unreadable("member '" + entry.name + "' runs past the end of the file");
    }
    return unpackedMember(bytes.subspan(dataAt, entry.packedSize), {entry.name, entry.method, entry.crc, entry.size});
}

// What a member's local header and its directory entry both give, in the
// same order: from the version needed to the length of the extra field.
void putSharedFields(std::vector<std::uint8_t>& out, std::uint32_t crc, std::uint32_t size, std::uint32_t nameBytes) {
    for (const auto& [value, count] : {std::pair{versionNeeded, 2},
                                       {0u, 2},
                                       {std::uint32_t{methodStored}, 2},
                                       {dosTime, 2},
                                       {dosDate, 2},
                                       {crc, 4},
                                       {size, 4},
                                       {size, 4},
                                       {nameBytes, 2},
                                       {0u, 2}}) {
        putLittle(out, value, count);
    }
}

}  // namespace

// The length test comes first because little() throws on short input, and this is a question to be
// answered with false. A zip without members starts with its end record and gives false too.
bool looksLikeZip(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && little(bytes, 0, 4) == localHeaderSignature;
}

// One member with a 5-byte name and 10 bytes of data takes 45 bytes, its directory entry 51 and
// the end record 22, 118 in all, with the directory at offset 45.
std::vector<std::uint8_t> storedModZipBytes(const std::vector<ModMember>& members) {
    std::vector<std::uint8_t> zip;
    std::vector<std::uint8_t> directory;
    for (const ModMember& m : members) {
        // All ones in a 4-byte field is the zip64 marker, so a size or offset equal to it is
        // refused as well as a larger one.
        if (m.bytes.size() >= largestField || m.name.size() > 0xffff || zip.size() >= largestField) {
            throw FormatError("cannot make the zip: member '" + m.name + "' needs zip64");
        }
        const std::uint32_t crc = crc32Of(m.bytes);
        const auto size = std::uint32_t(m.bytes.size());
        const auto nameBytes = std::uint32_t(m.name.size());
        // Taken before the header is appended, since the directory entry must point at the
        // header's signature.
        const auto offset = std::uint32_t(zip.size());
        putLittle(zip, localHeaderSignature, 4);
        putSharedFields(zip, crc, size, nameBytes);
        zip.insert(zip.end(), m.name.begin(), m.name.end());
        zip.insert(zip.end(), m.bytes.begin(), m.bytes.end());
        putLittle(directory, directoryEntrySignature, 4);
        putLittle(directory, versionMadeBy, 2);
        putSharedFields(directory, crc, size, nameBytes);
        // Comment length, disk number and internal attributes, then the external attributes and
        // the local header's offset. The name has to come after these fixed fields.
        for (const auto& [value, count] : {std::pair{0u, 2}, {0u, 2}, {0u, 2}, {externalAttributes, 4}, {offset, 4}}) {
            putLittle(directory, value, count);
        }
        directory.insert(directory.end(), m.name.begin(), m.name.end());
    }
    const auto directoryAt = std::uint32_t(zip.size());
    zip.insert(zip.end(), directory.begin(), directory.end());
    const auto count = std::uint32_t(members.size());
    putLittle(zip, endRecordSignature, 4);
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

// The manifest is read before the pictures because it supplies the width and height that limit how
// large each picture's member may be.
Mod readStoredModZip(std::span<const std::uint8_t> bytes, std::span<const SpriteSize> sizes) {
    // The manifest, a folder entry and a picture a sprite, at the most.
    const std::vector<Entry> found = entries(bytes, sizes.size() + 2);
    std::vector<std::string> names;
    for (const Entry& entry : found) {
        refuseMemberName(entry.name);
        names.push_back(entry.name);
    }
    const auto named = [&found](std::string_view name) {
        return std::find_if(found.begin(), found.end(), [name](const Entry& e) { return e.name == name; });
    };
    const auto manifest = named(modManifestName);
    if (manifest == found.end()) {
        throw FormatError("no " + std::string(modManifestName) + ": not a mod");
    }
    Mod mod = readModManifest(memberBytes(bytes, *manifest, largestManifestBytes), sizes);
    refuseMembers(names, mod);
    for (ModSprite& sprite : mod.sprites) {
        // The lookup's result is used without a test for end(), so this step relies on each sprite
        // of the manifest having its picture among the members.
        takeSpritePicture(sprite, memberBytes(bytes, *named(spriteMemberName(sprite.sprite)),
                                              largestSpriteMemberBytes(sprite.width, sprite.height)));
    }
    return mod;
}
