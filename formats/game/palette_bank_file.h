#pragma once
// The palette-bank file: ten palettes of 16 colours, each colour as blue,
// green, red and a reserved byte. A palette has the byte layout of a 4-bit
// BMP colour table, so the BMP writer copies it unchanged.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/game/colour.h"

inline constexpr int paletteCount = 10;
inline constexpr int paletteColourCount = 16;

struct PaletteEntry {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;  // not shown; kept and copied with the rest
};

// A colour as the bank holds it, and back; the reserved byte of a new entry
// is 0.
constexpr PaletteEntry paletteEntryOf(const Colour& colour) { return {colour.blue, colour.green, colour.red, 0}; }
constexpr Colour colourOf(const PaletteEntry& entry) { return {entry.red, entry.green, entry.blue}; }

struct PaletteRecord {
    std::array<PaletteEntry, paletteColourCount> entries{};
};

inline constexpr int paletteRecordBytes = 64;
static_assert(sizeof(PaletteRecord) == paletteRecordBytes);

using PaletteBank = std::array<PaletteRecord, paletteCount>;
inline constexpr int paletteBankBytes = paletteCount * paletteRecordBytes;
static_assert(sizeof(PaletteBank) == paletteBankBytes);

// A colour register holds 6 bits a component; the palette file keeps 8.
std::uint8_t toRegisterComponent(std::uint8_t component);

// A component as the screen shows it: the colour register keeps its top 6
// bits, which the display widens back to 8.
std::uint8_t shownComponent(std::uint8_t component);

// The ten records of a palette-bank file's bytes: a short file pads with zero
// bytes, bytes from offset 640 on are ignored.
PaletteBank paletteBankFromBytes(std::span<const std::uint8_t> bytes);

// The file's 640 bytes.
std::vector<std::uint8_t> paletteBankFileBytes(const PaletteBank& bank);

// The file's bytes with palette `palette` given the colours of `record`; the
// reserved byte of each entry stays as the file has it. A short file is first
// padded with zero bytes as far as the palette needs; bytes past it are kept.
std::vector<std::uint8_t> withPaletteRecord(std::span<const std::uint8_t> bytes, int palette,
                                            const PaletteRecord& record);
