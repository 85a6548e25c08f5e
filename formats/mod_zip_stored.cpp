#include "formats/mod_zip_stored.h"

#include <algorithm>
#include <set>
#include <string>

#include "formats/format_error.h"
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
constexpr std::uint32_t dosDate = (1 << 5) | 1;
constexpr std::uint32_t externalAttributes = 0100666u << 16;
constexpr std::uint16_t methodStored = 0;
constexpr std::uint16_t methodDeflated = 8;
constexpr std::uint16_t flagEncrypted = 1;
// Past this a field holds a zip64 marker, which no mod needs.
constexpr std::uint32_t largestField = 0xffffffffu;

void putLittle(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes.push_back(std::uint8_t(value >> (8 * i)));
    }
}

[[noreturn]] void unreadable(const std::string& why) { throw FormatError("not a readable zip: " + why); }

std::uint32_t little(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
    if (at > bytes.size() || bytes.size() - at < std::size_t(count)) {
        unreadable("a record runs past the end of the file");
    }
    std::uint32_t value = 0;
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

std::size_t endRecordAt(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < endRecordBytes) {
        unreadable("too short for a zip");
    }
    const std::size_t lowest =
        bytes.size() - endRecordBytes - std::min(bytes.size() - endRecordBytes, longestZipComment);
    for (std::size_t at = bytes.size() - endRecordBytes + 1; at-- > lowest;) {
        if (little(bytes, at, 4) == endRecordSignature) {
            return at;
        }
    }
    unreadable("no end of central directory record");
}

// The central directory's entries, no more of them than `mostEntries`.
std::vector<Entry> entries(std::span<const std::uint8_t> bytes, std::size_t mostEntries) {
    const std::size_t end = endRecordAt(bytes);
    const std::uint32_t count = little(bytes, end + 10, 2);
    if (little(bytes, end + 4, 2) != 0 || little(bytes, end + 6, 2) != 0 || little(bytes, end + 8, 2) != count) {
        unreadable("a zip of several disks");
    }
    if (count > mostEntries) {
        throw FormatError("more members (" + std::to_string(count) + ") than a mod of every sprite has");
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
        at = nameAt + nameBytes + extraBytes + commentBytes;
        found.push_back(std::move(entry));
    }
    std::set<std::string> seen;
    for (const Entry& entry : found) {
        if (!seen.insert(entry.name).second) {
            unreadable("member '" + entry.name + "' twice");
        }
    }
    return found;
}

FormatError tooLarge(const std::string& name, std::size_t limit) {
    return FormatError("member '" + name + "' inflates past " + std::to_string(limit) +
                       " bytes, more than it can hold");
}

// At most `limit` bytes of the member, checked against its CRC.
std::vector<std::uint8_t> memberBytes(std::span<const std::uint8_t> bytes, const Entry& entry, std::size_t limit) {
    if (entry.size > limit) {
        throw tooLarge(entry.name, limit);
    }
    if ((entry.flags & flagEncrypted) != 0) {
        throw FormatError("member '" + entry.name + "' is encrypted");
    }
    if (entry.packedSize == largestField || entry.size == largestField) {
        unreadable("member '" + entry.name + "' needs zip64");
    }
    if (little(bytes, entry.localHeaderAt, 4) != localHeaderSignature) {
        unreadable("member '" + entry.name + "' has no local header");
    }
    const std::size_t dataAt = std::size_t(entry.localHeaderAt) + localHeaderBytes +
                               little(bytes, entry.localHeaderAt + 26, 2) + little(bytes, entry.localHeaderAt + 28, 2);
    if (dataAt > bytes.size() || bytes.size() - dataAt < entry.packedSize) {
        unreadable("member '" + entry.name + "' runs past the end of the file");
    }
    const std::span<const std::uint8_t> packed = bytes.subspan(dataAt, entry.packedSize);
    std::vector<std::uint8_t> content(entry.size);
    if (entry.method == methodStored) {
        if (entry.packedSize != entry.size) {
            unreadable("stored member '" + entry.name + "' gives two sizes");
        }
        std::copy(packed.begin(), packed.end(), content.begin());
    } else if (entry.method == methodDeflated) {
        if (!inflateRawInto(packed, content)) {
            unreadable("member '" + entry.name + "' does not inflate to the size its header gives");
        }
    } else {
        unreadable("member '" + entry.name + "' is compressed by method " + std::to_string(entry.method) +
                   " (stored and deflated are read)");
    }
    if (crc32Of(content) != entry.crc) {
        unreadable("member '" + entry.name + "' fails its CRC check");
    }
    return content;
}

}  // namespace

bool looksLikeZip(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && little(bytes, 0, 4) == localHeaderSignature;
}

std::vector<std::uint8_t> storedModZipBytes(const std::vector<ModMember>& members) {
    std::vector<std::uint8_t> zip;
    std::vector<std::uint8_t> directory;
    for (const ModMember& m : members) {
        if (m.bytes.size() >= largestField || m.name.size() > 0xffff || zip.size() >= largestField) {
            throw FormatError("cannot make the zip: member '" + m.name + "' needs zip64");
        }
        const std::uint32_t crc = crc32Of(m.bytes);
        const auto size = std::uint32_t(m.bytes.size());
        const auto nameBytes = std::uint32_t(m.name.size());
        const auto offset = std::uint32_t(zip.size());
        putLittle(zip, localHeaderSignature, 4);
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
            putLittle(zip, value, count);
        }
        zip.insert(zip.end(), m.name.begin(), m.name.end());
        zip.insert(zip.end(), m.bytes.begin(), m.bytes.end());
        putLittle(directory, directoryEntrySignature, 4);
        for (const auto& [value, count] : {std::pair{versionMadeBy, 2},
                                           {versionNeeded, 2},
                                           {0u, 2},
                                           {std::uint32_t{methodStored}, 2},
                                           {dosTime, 2},
                                           {dosDate, 2},
                                           {crc, 4},
                                           {size, 4},
                                           {size, 4},
                                           {nameBytes, 2},
                                           {0u, 2},
                                           {0u, 2},
                                           {0u, 2},
                                           {0u, 2},
                                           {externalAttributes, 4},
                                           {offset, 4}}) {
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
        takeSpritePicture(sprite, memberBytes(bytes, *named(spriteMemberName(sprite.sprite)),
                                              largestSpriteMemberBytes(sprite.width, sprite.height)));
    }
    return mod;
}
