#pragma once
// Fixed numbers of the DIET data-file format, named once for the reader, the
// writer and the tests.

#include <cstddef>
#include <cstdint>

namespace diet {

inline constexpr std::size_t windowBytes = 8192;
inline constexpr std::size_t maxMatchLength = 272;
inline constexpr std::size_t minMatchLength = 2;
// A 2-byte match can only reach this far back; longer matches use the whole window.
inline constexpr std::size_t maxShortMatchDistance = 2304;

// The header keeps 20 bits of stream length and 22 bits of original length.
inline constexpr std::size_t maxStreamBytes = 0xFFFFF;
inline constexpr std::size_t maxOriginalBytes = 0x3FFFFF;

// The header flag that announces a further block; its layout is unknown, so
// such files are refused.
inline constexpr std::uint8_t anotherBlockFlag = 0x80;

}  // namespace diet
