#pragma once
// What both readers of a mod's zip (libzip's natively, the folder's own on
// the page) do alike, so that a mod is read or refused alike wherever it is
// read: a member's bytes unpacked and held to its headers, and every refusal
// in one wording, no library's own text the message.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/format_error.h"

enum class ZipFault {
    unreadable,        // not a zip this reader can read, for no reason of its own
    noEndRecord,       // no end of central directory record
    severalDisks,      // a zip of several disks
    recordsDisagree,   // its central directory and its members disagree
    tooManyMembers,    // more members than a mod of every sprite has (detail: the count)
    memberTwice,       // a name twice
    encrypted,         // a member is encrypted
    method,            // a member compressed by another method (detail: the method)
    doesNotInflate,    // a member's compressed bytes are damaged, or not its size
    crc,               // a member fails its CRC check
    unreadableMember,  // a member that cannot be read for another reason
};

// "not a readable zip: member 'mod.json' fails its CRC check"; `member` the
// name where the fault is a member's, `detail` a count or a method.
FormatError zipRefusal(ZipFault fault, const std::string& member = {}, std::size_t detail = 0);

// A member holding more than `limit` bytes once inflated, whatever its header says.
FormatError memberTooLarge(const std::string& member, std::size_t limit);

// A member as its headers give it.
struct PackedMember {
    std::string name;
    std::uint16_t method = 0;  // stored (0) or deflated (8); any other is refused
    std::uint32_t crc = 0;
    std::size_t size = 0;  // once unpacked, already held to the member's limit
};

// The member's bytes from those the zip holds for it: stored as they are, or
// inflated to exactly its size, and matching its CRC. Throws FormatError.
std::vector<std::uint8_t> unpackedMember(std::span<const std::uint8_t> packed, const PackedMember& member);
