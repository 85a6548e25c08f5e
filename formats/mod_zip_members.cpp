/*
 * Words the refusals of a mod's zip and unpacks one member in memory. unpackedMember sets aside
 * the size the header gives, fills it by copying or inflating, and hands it over only if the CRC
 * agrees. The caller must have held that size to a limit beforehand, with memberTooLarge as the
 * refusal.
 */
#include "formats/mod_zip_members.h"

#include <algorithm>

#include "formats/zlib_stream.h"

namespace {

constexpr std::uint16_t methodStored = 0;
constexpr std::uint16_t methodDeflated = 8;

std::string memberText(const std::string& member) { return "member '" + member + "'"; }

}  // namespace

// Returns the error instead of throwing it, so that the `throw` stands in the caller and ends its
// path visibly.
FormatError zipRefusal(ZipFault fault, const std::string& member, std::size_t detail) {
    const std::string named = memberText(member);
    switch (fault) {
    case ZipFault::unreadable: return FormatError("not a readable zip");
    case ZipFault::noEndRecord: return FormatError("not a readable zip: no end of central directory record");
    case ZipFault::severalDisks: return FormatError("not a readable zip: a zip of several disks");
    case ZipFault::recordsDisagree:
        return FormatError("not a readable zip: its central directory and its members disagree");
    case ZipFault::tooManyMembers:
        return FormatError("more members (" + std::to_string(detail) + ") than a mod of every sprite has");
    case ZipFault::memberTwice: return FormatError("not a readable zip: " + named + " twice");
    case ZipFault::encrypted: return FormatError(named + " is encrypted");
    case ZipFault::method:
        return FormatError("not a readable zip: " + named + " is compressed by method " + std::to_string(detail) +
                           " (stored and deflated are read)");
    case ZipFault::doesNotInflate:
        return FormatError("not a readable zip: " + named + " does not inflate to the size its header gives");
    case ZipFault::crc: return FormatError("not a readable zip: " + named + " fails its CRC check");
    case ZipFault::unreadableMember: return FormatError("not a readable zip: " + named + " cannot be read");
    }
    // Reached only by a value outside the enum. The switch has no default, which lets a compiler
    // warn when a new fault has no wording.
    return FormatError("not a readable zip");
}

FormatError memberTooLarge(const std::string& member, std::size_t limit) {
    return FormatError(memberText(member) + " inflates past " + std::to_string(limit) +
                       " bytes, more than it can hold");
}

std::vector<std::uint8_t> unpackedMember(std::span<const std::uint8_t> packed, const PackedMember& member) {
    std::vector<std::uint8_t> content(member.size);
    if (member.method == methodStored) {
        // Compared before the copy, which would otherwise write past `content`: ten packed bytes
        // for a size of eight would overrun by two.
        if (packed.size() != member.size) {
            throw FormatError("not a readable zip: stored member '" + member.name + "' gives two sizes");
        }
        std::copy(packed.begin(), packed.end(), content.begin());
    } else if (member.method == methodDeflated) {
        if (!inflateRawInto(packed, content)) {
            throw zipRefusal(ZipFault::doesNotInflate, member.name);
        }
    } else {
        throw zipRefusal(ZipFault::method, member.name, member.method);
    }
    // Taken over the unpacked bytes, whichever method gave them. A stored member of no bytes
    // passes only with a CRC of 0.
    if (crc32Of(content) != member.crc) {
        throw zipRefusal(ZipFault::crc, member.name);
    }
    return content;
}
