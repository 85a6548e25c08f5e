#pragma once
// zlib streams for the build that has no zlib (the web page), and for the
// Aseprite reader in both builds: Debian's stb headers bring the inflater and
// the deflater.

#include <cstdint>
#include <span>
#include <vector>

// The whole stream, header and checksum included.
std::vector<std::uint8_t> zlibCompressed(std::span<const std::uint8_t> bytes);

// True when `stream` inflates to exactly out.size() bytes: a stream that is
// broken, would give more or fewer, or fails its checksum, leaves false (and
// writes no further).
bool inflateZlibInto(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out);

// The same for a raw deflate stream (a zip member's), which has no header
// and no checksum of its own.
bool inflateRawInto(std::span<const std::uint8_t> deflated, std::span<std::uint8_t> out);

// The CRC-32 that zip and PNG check their contents with.
std::uint32_t crc32Of(std::span<const std::uint8_t> bytes);
