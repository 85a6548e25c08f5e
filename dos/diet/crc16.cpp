/*
 * Computes the checksum one byte at a time from a table built at compile time.
 */
#include "dos/diet/crc16.h"

#include <array>

namespace diet {
namespace {

constexpr std::array<std::uint16_t, 256> makeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        unsigned crc = value;
        for (int bit = 0; bit < 8; ++bit) {
            // Value 0x80 shifts down to 1 in seven steps, and the eighth makes it 0xA001, the
            // table's entry for 0x80.
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        }
        table[value] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> crcTable = makeCrcTable();

}  // namespace

std::uint16_t crc16Arc(std::span<const std::uint8_t> bytes) {
    unsigned crc = 0;
    for (const std::uint8_t byte : bytes) {
        crc = (crc >> 8) ^ crcTable[(crc ^ byte) & 0xFF];
    }
    return static_cast<std::uint16_t>(crc);
}

}  // namespace diet
