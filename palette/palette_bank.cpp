#include "palette/palette_bank.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/files.h"
#include "pc/ega.h"

PaletteBank paletteBankFromBytes(std::span<const std::uint8_t> bytes) {
    PaletteBank bank{};
    if (bytes.empty()) {
        return bank;
    }
    std::memcpy(bank.data(), bytes.data(), std::min<std::size_t>(bytes.size(), paletteBankBytes));
    return bank;
}

void loadPaletteBank(PaletteBank& bank) {
    const ByteFile file = openByteFile(paletteBankFileName, ExistingContents::keep);
    bank = paletteBankFromBytes(readNext(file, paletteBankBytes));
    closeFile(file);
}

namespace {

// A colour register holds 6 bits a component; the palette file keeps 8.
std::uint8_t toRegisterComponent(std::uint8_t component) { return component / 4; }

}  // namespace

std::uint8_t shownComponent(std::uint8_t component) { return rgb6To8(toRegisterComponent(component)); }

void loadColourRegisters(const PaletteRecord& palette) {
    for (int colour = 0; colour < paletteColourCount; ++colour) {
        const PaletteEntry& entry = palette.entries[colour];
        // A fresh index for every colour: the DAC's own advance would run from
        // register 7 on to 8, but colour 8 shows register 16.
        outPort(dacWriteIndexPort, static_cast<std::uint8_t>(colourRegisterFor(colour)));
        outPort(dacDataPort, toRegisterComponent(entry.red));
        outPort(dacDataPort, toRegisterComponent(entry.green));
        outPort(dacDataPort, toRegisterComponent(entry.blue));
    }
}
