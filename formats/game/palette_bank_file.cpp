/*
 * Moves palettes between file bytes and records, which share one layout, and reduces colour
 * components to what a 6-bit register can hold.
 */
#include "formats/game/palette_bank_file.h"

#include <algorithm>
#include <cstring>

#include "pc/ega.h"

// Drops the low two bits: 255 gives 63, and 4 to 7 all give 1.
std::uint8_t toRegisterComponent(std::uint8_t component) { return component / 4; }

std::uint8_t shownComponent(std::uint8_t component) { return rgb6To8(toRegisterComponent(component)); }

PaletteBank paletteBankFromBytes(std::span<const std::uint8_t> bytes) {
    PaletteBank bank{};
    // An empty span may have a null pointer, which memcpy must not be given even for no bytes.
    if (bytes.empty()) {
        return bank;
    }
    std::memcpy(bank.data(), bytes.data(), std::min<std::size_t>(bytes.size(), paletteBankBytes));
    return bank;
}

std::vector<std::uint8_t> paletteBankFileBytes(const PaletteBank& bank) {
    std::vector<std::uint8_t> bytes(paletteBankBytes);
    std::memcpy(bytes.data(), bank.data(), paletteBankBytes);
    return bytes;
}

std::vector<std::uint8_t> withPaletteRecord(std::span<const std::uint8_t> bytes, int palette,
                                            const PaletteRecord& record) {
    std::vector<std::uint8_t> after(bytes.begin(), bytes.end());
    const std::size_t start = std::size_t(palette) * paletteRecordBytes;
    // This can only lengthen the file: palette 9 starts at byte 576, so a shorter file grows to
    // 640 and a longer one keeps its size.
    after.resize(std::max(after.size(), start + paletteRecordBytes), 0);
    for (std::size_t e = 0; e < std::size_t(paletteColourCount); ++e) {
        const PaletteEntry& entry = record.entries[e];
        std::uint8_t* stored = after.data() + start + sizeof(PaletteEntry) * e;
        stored[0] = entry.blue;
        stored[1] = entry.green;
        stored[2] = entry.red;
    }
    return after;
}
