#pragma once
// The framing of a PNG file: its signature, and chunks of a length, a type,
// the data and a checksum of type and data. Shared by every PNG reader and
// writer of this folder.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

inline constexpr std::uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
inline constexpr std::size_t chunkFrameBytes = 12;  // length, type, and the checksum after the data

std::uint32_t pngBigEndian32(const std::uint8_t* at);
void putPngBigEndian32(std::uint8_t* at, std::uint32_t value);

// The checksum of a chunk: over its type and its data.
std::uint32_t pngChunkCrc(std::span<const std::uint8_t> typeAndData);

void appendPngChunk(std::vector<std::uint8_t>& png, std::string_view type, std::span<const std::uint8_t> data);

// The signature checked first, then every chunk's length against the bytes
// left, before any is read: a file that is no PNG or a length that lies is
// named at once (FormatError), and nothing is taken for it.
void checkPngChunkLengths(std::span<const std::uint8_t> bytes);
