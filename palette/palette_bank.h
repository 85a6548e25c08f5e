#pragma once
// The ten palettes of the palette-bank file and their loading into the
// display's colour registers. A palette has the byte layout of a 4-bit BMP
// colour table, so the writer copies it unchanged.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr std::string_view paletteBankFileName = "Mok2.pal";
inline constexpr int paletteCount = 10;
inline constexpr int paletteColourCount = 16;

struct PaletteEntry {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;   // not shown; kept and copied with the rest
};

struct PaletteRecord {
    std::array<PaletteEntry, paletteColourCount> entries{};
};

inline constexpr int paletteRecordBytes = 64;
static_assert(sizeof(PaletteRecord) == paletteRecordBytes);

using PaletteBank = std::array<PaletteRecord, paletteCount>;
inline constexpr int paletteBankBytes = paletteCount * paletteRecordBytes;
static_assert(sizeof(PaletteBank) == paletteBankBytes);

// The ten records of a palette-bank file's bytes: a short file pads with zero
// bytes, bytes from offset 640 on are ignored.
PaletteBank paletteBankFromBytes(std::span<const std::uint8_t> bytes);

// Reads the palette-bank file's ten records, as paletteBankFromBytes takes them.
void loadPaletteBank(PaletteBank& bank);

// A component as the screen shows it: the colour register keeps its top 6
// bits, which the display widens back to 8.
std::uint8_t shownComponent(std::uint8_t component);

// Programs the 16 display colours' registers with the palette.
void loadColourRegisters(const PaletteRecord& palette);
