#include "palette/palette_bank.h"

#include <optional>

#include "host/files.h"
#include "pc/ega.h"

namespace {

std::optional<PaletteBank> paletteBankInMemory;

}  // namespace

void usePaletteBankInMemory(const PaletteBank& bank) { paletteBankInMemory = bank; }

void loadPaletteBank(PaletteBank& bank) {
    if (paletteBankInMemory) {
        bank = *paletteBankInMemory;
        return;
    }
    const ByteFile file = openByteFile(paletteBankFileName, ExistingContents::keep);
    bank = paletteBankFromBytes(readNext(file, paletteBankBytes));
    closeFile(file);
}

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
