#pragma once
// CRC-16/ARC (reflected polynomial 0xA001, start 0, no final xor), which
// guards the compressed stream of a data file.

#include <cstdint>
#include <span>

namespace diet {

std::uint16_t crc16Arc(std::span<const std::uint8_t> bytes);

}  // namespace diet
