#pragma once
// BIOS key words (scan code high, character low) of the keys the tests type.

#include <cstdint>

namespace key {
inline constexpr std::uint16_t right = 0x4D00, left = 0x4B00, up = 0x4800, down = 0x5000;
inline constexpr std::uint16_t pageUp = 0x4900, pageDown = 0x5100, home = 0x4700, end = 0x4F00;
inline constexpr std::uint16_t insert = 0x5200, del = 0x5300, f7 = 0x4100, f10 = 0x4400;
inline constexpr std::uint16_t enter = 0x1C0D, space = 0x3920, escape = 0x011B;
inline constexpr std::uint16_t lowerD = 0x2064, upperD = 0x2044, lowerA = 0x1E61, upperA = 0x1E41;
inline constexpr std::uint16_t lowerX = 0x2D78;

// The main-row digit keys: scan codes 2 to 10 for 1 to 9, 11 for 0.
constexpr std::uint16_t digit(int d) {
    const int scan = d == 0 ? 11 : d + 1;
    return static_cast<std::uint16_t>(scan << 8 | ('0' + d));
}
}  // namespace key
