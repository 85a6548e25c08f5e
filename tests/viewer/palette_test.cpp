/*
 * Loads palette files of different lengths into a bank and compares the bank's raw bytes, then
 * applies one hand-built palette and reads the colour registers back. The two halves share no
 * data: the first goes from file to bank, the second from a palette record to the global ega.dac.
 */
#include <gtest/gtest.h>

#include "host/display.h"
#include "palette/palette_bank.h"
#include "pc/ega.h"
#include "screen/palette_view.h"
#include "support/test_data.h"
#include "support/viewer_fixture.h"

namespace {

class Palettes : public ViewerTest {
protected:
    PaletteBank loadFrom(const std::vector<std::uint8_t>& file) {
        // The loader is handed no path, so the file has to stand under its fixed name before the
        // load.
        writeFileBytes(std::string(paletteBankFileName), file);
        PaletteBank bank{};
        loadPaletteBank(bank);
        return bank;
    }
    static std::vector<std::uint8_t> bytesOf(const PaletteBank& bank) {
        const auto* first = reinterpret_cast<const std::uint8_t*>(bank.data());
        return {first, first + sizeof(PaletteBank)};
    }
};

TEST_F(Palettes, ShortAndLongFiles) {
    const std::vector<std::uint8_t> full = patternPaletteFile();

    // 100 bytes: palette 0 whole, palette 1 from 36 bytes and 28 zeros, the rest zero.
    std::vector<std::uint8_t> expected(640, 0);
    std::copy(full.begin(), full.begin() + 100, expected.begin());
    EXPECT_EQ(bytesOf(loadFrom({full.begin(), full.begin() + 100})), expected);

    // The 360 surplus bytes of 0xEE must not reach the bank, which holds 640.
    std::vector<std::uint8_t> longer = full;
    longer.resize(1000, 0xEE);
    EXPECT_EQ(bytesOf(loadFrom(longer)), full);
}

TEST_F(Palettes, ComponentsGoToTheMappedRegistersDividedByFour) {
    enterGraphicsMode();
    PaletteRecord palette{};
    // The remainders tell truncation from rounding: blue 4k + 3 must come out as k, where rounding
    // to nearest would give k + 1.
    for (int k = 0; k < paletteColourCount; ++k) {
        palette.entries[k] = {static_cast<std::uint8_t>(4 * k + 3), static_cast<std::uint8_t>(4 * k + 1),
                              static_cast<std::uint8_t>(255 - 4 * k), 0xAA};
    }
    palette.entries[9] = {255, 128, 7, 0x5C};  // blue, green, red, reserved
    // Taken after the mode is set, so that any later difference comes from applyPalette alone.
    const Dac before = ega.dac;
    applyPalette(palette, 0);

    const Rgb6 nine = ega.dac.registers[colourRegisterFor(9)];
    EXPECT_EQ(nine.red, 1);
    EXPECT_EQ(nine.green, 32);
    EXPECT_EQ(nine.blue, 63);

    struct Case {
        int colour, reg;
    };
    // These are the ends of both mapped ranges: colours 0 to 7 keep their number, 8 to 15 go to
    // registers 16 to 23.
    for (const Case c : {Case{0, 0}, Case{7, 7}, Case{8, 16}, Case{15, 23}}) {
        const PaletteEntry& e = palette.entries[c.colour];
        const Rgb6 r = ega.dac.registers[c.reg];
        EXPECT_EQ(r.red, e.red / 4) << "colour " << c.colour;
        EXPECT_EQ(r.green, e.green / 4) << "colour " << c.colour;
        EXPECT_EQ(r.blue, e.blue / 4) << "colour " << c.colour;
    }
    // Registers outside the mode's mapping are never written.
    for (int reg = 8; reg < colourRegisterCount; ++reg) {
        if (reg >= 16 && reg <= 23) continue;
        EXPECT_EQ(ega.dac.registers[reg].red, before.registers[reg].red) << "register " << reg;
        EXPECT_EQ(ega.dac.registers[reg].green, before.registers[reg].green) << "register " << reg;
        EXPECT_EQ(ega.dac.registers[reg].blue, before.registers[reg].blue) << "register " << reg;
    }
}

}  // namespace
