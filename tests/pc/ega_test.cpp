/*
 * Drives the emulated EGA card through its ports and display memory, then checks the planes,
 * colour registers and pixels that result. Port writes select a register by index and then fill
 * it; the map mask set that way decides which planes storeDisplayByte reaches, and planePixel
 * joins one bit of each plane into a colour. The card is one global, ega, so the fixture resets it
 * before each of its tests, and loops that need a fresh card per case reset it themselves. The
 * attribute tests use plain functions and need no reset.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "pc/ega.h"

namespace {

// Tests that touch the global card use this fixture, so that nothing a previous test left in
// planes or registers shows through.
class Ega : public ::testing::Test {
protected:
    void SetUp() override { resetEgaCard(); }
};

// The index must go first, since the data port writes to whichever sequencer register was selected
// last. The map mask register is still selected afterwards.
void setMapMask(std::uint8_t mask) {
    outPort(sequencerIndexPort, mapMaskRegister);
    outPort(sequencerDataPort, mask);
}

// Each case replays port writes, stores one byte and compares all four planes. Bit p of the mask
// stands for plane p, so 05h lets the store reach planes 0 and 2, and F3h counts as 03h because
// four bits are kept.
TEST_F(Ega, MapMaskDecidesWhichPlanesAStoreReplaces) {
    struct Case {
        const char* what;
        // The writes in order, as port and value. The list's backing array lives as long as the
        // array of cases that it initializes.
        std::initializer_list<std::pair<std::uint16_t, std::uint8_t>> ports;
        std::uint8_t expectedMask;
        std::array<std::uint8_t, planeCount> planesAfterStore;  // byte 7 of each plane after storing AAh there
    };
    const Case cases[] = {
        {"all planes", {{0x3C4, 2}, {0x3C5, 0x0F}}, 0x0F, {0xAA, 0xAA, 0xAA, 0xAA}},
        {"planes 0 and 2", {{0x3C4, 2}, {0x3C5, 0x05}}, 0x05, {0xAA, 0x11, 0xAA, 0x11}},
        {"plane 3 alone", {{0x3C4, 2}, {0x3C5, 0x08}}, 0x08, {0x11, 0x11, 0x11, 0xAA}},
        {"no plane", {{0x3C4, 2}, {0x3C5, 0x00}}, 0x00, {0x11, 0x11, 0x11, 0x11}},
        {"upper bits ignored", {{0x3C4, 2}, {0x3C5, 0xF3}}, 0x03, {0xAA, 0xAA, 0x11, 0x11}},
        {"data for another sequencer register",
         {{0x3C4, 2}, {0x3C5, 0x02}, {0x3C4, 4}, {0x3C5, 0x0F}},
         0x02,
         {0x11, 0xAA, 0x11, 0x11}},
        {"index stays selected", {{0x3C4, 2}, {0x3C5, 0x01}, {0x3C5, 0x04}}, 0x04, {0x11, 0x11, 0xAA, 0x11}},
    };
    for (const Case& c : cases) {
        // SetUp runs once per test, not per case, so the mask and index of the previous case must
        // be cleared here.
        resetEgaCard();
        // Filled directly, past the map mask, with a value that is neither the stored AAh nor the
        // 0 of a reset, so a plane left alone can be told from one that was written.
        for (auto& plane : ega.planes) {
            plane[7] = 0x11;
        }
        for (const auto& [port, value] : c.ports) {
            outPort(port, value);
        }
        EXPECT_EQ(ega.sequencer.mapMask, c.expectedMask) << c.what;
        storeDisplayByte(7, 0xAA);
        for (int p = 0; p < planeCount; ++p) {
            EXPECT_EQ(ega.planes[p][7], c.planesAfterStore[p]) << c.what << ", plane " << p;
            EXPECT_EQ(ega.planes[p][6], 0) << c.what << ": the neighbour byte is untouched";
        }
    }
}

// Offsets run from 0 to bytesPerPlane - 1. That last byte holds pixels 312 to 319 of row 199, and
// after a reset a store reaches all four planes, so FFh there gives pixel (319, 199) colour 15.
TEST_F(Ega, StoresBeyondTheVisibleScreenAreDropped) {
    storeDisplayByte(bytesPerPlane - 1, 0xFF);
    storeDisplayByte(bytesPerPlane, 0xFF);
    storeDisplayByte(0xFFFF, 0xFF);
    for (const auto& plane : ega.planes) {
        EXPECT_EQ(plane[bytesPerPlane - 1], 0xFF);
    }
    EXPECT_EQ(planePixel(319, 199), 15);
}

TEST_F(Ega, ColourRegistersTakeRedGreenBlueThenAdvance) {
    outPort(dacWriteIndexPort, 5);
    // Six writes fill two registers: the index moves from 5 to 6 after the third value and to 7
    // after the sixth. FFh is cut to its low six bits, 63.
    for (const int v : {1, 2, 3, 4, 5, 0xFF}) {
        outPort(dacDataPort, static_cast<std::uint8_t>(v));
    }
    EXPECT_EQ(ega.dac.registers[5].red, 1);
    EXPECT_EQ(ega.dac.registers[5].green, 2);
    EXPECT_EQ(ega.dac.registers[5].blue, 3);
    EXPECT_EQ(ega.dac.registers[6].red, 4);
    EXPECT_EQ(ega.dac.registers[6].green, 5);
    EXPECT_EQ(ega.dac.registers[6].blue, 63) << "only 6 bits are kept";
    EXPECT_EQ(ega.dac.writeIndex, 7);

    // A new index starts again at red, even in the middle of a register.
    outPort(dacDataPort, 9);
    // The 9 has just gone to red of register 7, with green due next. Setting the index drops that
    // position, so the 10 lands in red of register 20, not in green.
    outPort(dacWriteIndexPort, 20);
    outPort(dacDataPort, 10);
    EXPECT_EQ(ega.dac.registers[7].red, 9);
    EXPECT_EQ(ega.dac.registers[20].red, 10);
    EXPECT_EQ(ega.dac.registers[20].green, 0x15) << "register 20's default green is left";

    // The index is 8 bits wide: after register 255 comes register 0.
    outPort(dacWriteIndexPort, 255);
    // The first three values complete register 255; the index then wraps, and 33 becomes red of
    // register 0.
    for (const int v : {30, 31, 32, 33}) {
        outPort(dacDataPort, static_cast<std::uint8_t>(v));
    }
    EXPECT_EQ(ega.dac.registers[255].blue, 32);
    EXPECT_EQ(ega.dac.registers[0].red, 33);
}

// Each colour is checked twice: as the six-bit components of its register and as the widened
// 24-bit value, where 15h becomes 55h, 2Ah becomes AAh and 3Fh becomes FFh.
TEST_F(Ega, ModeDefaultsShowTheSixteenClassicColours) {
    struct Case {
        int colour;
        Rgb6 rgb;
        std::uint32_t rgb8;
    };
    const Case cases[] = {
        {0, {0x00, 0x00, 0x00}, 0x000000},  {1, {0x00, 0x00, 0x2A}, 0x0000AA},  {2, {0x00, 0x2A, 0x00}, 0x00AA00},
        {3, {0x00, 0x2A, 0x2A}, 0x00AAAA},  {4, {0x2A, 0x00, 0x00}, 0xAA0000},  {5, {0x2A, 0x00, 0x2A}, 0xAA00AA},
        {6, {0x2A, 0x15, 0x00}, 0xAA5500},  {7, {0x2A, 0x2A, 0x2A}, 0xAAAAAA},  {8, {0x15, 0x15, 0x15}, 0x555555},
        {9, {0x15, 0x15, 0x3F}, 0x5555FF},  {10, {0x15, 0x3F, 0x15}, 0x55FF55}, {11, {0x15, 0x3F, 0x3F}, 0x55FFFF},
        {12, {0x3F, 0x15, 0x15}, 0xFF5555}, {13, {0x3F, 0x15, 0x3F}, 0xFF55FF}, {14, {0x3F, 0x3F, 0x15}, 0xFFFF55},
        {15, {0x3F, 0x3F, 0x3F}, 0xFFFFFF},
    };
    // Disturbs a colour register, the map mask and a plane first, so the checks below show that
    // the reset restores them rather than that they were never changed. Register 3 belongs to
    // colour 3, whose red would otherwise read 1.
    outPort(dacWriteIndexPort, 3);
    outPort(dacDataPort, 1);
    setMapMask(0x01);
    storeDisplayByte(100, 0xFF);
    resetEgaCard();
    EXPECT_EQ(ega.sequencer.mapMask, allPlanes);
    for (const auto& plane : ega.planes) {
        EXPECT_EQ(plane[100], 0) << "every pixel colour 0";
    }
    for (const Case& c : cases) {
        // Looked up through colourRegisterFor, because colours 8 to 15 do not sit in the registers
        // of the same number.
        const Rgb6& r = ega.dac.registers[colourRegisterFor(c.colour)];
        EXPECT_EQ(r.red, c.rgb.red) << "colour " << c.colour;
        EXPECT_EQ(r.green, c.rgb.green) << "colour " << c.colour;
        EXPECT_EQ(r.blue, c.rgb.blue) << "colour " << c.colour;
        EXPECT_EQ(displayColourRgb(c.colour), c.rgb8) << "colour " << c.colour;
    }
}

TEST(EgaAttributes, ColoursEightToFifteenUseRegistersSixteenOn) {
    const std::pair<int, int> cases[] = {{0, 0}, {6, 6}, {7, 7}, {8, 16}, {9, 17}, {15, 23}};
    for (const auto& [colour, reg] : cases) {
        EXPECT_EQ(colourRegisterFor(colour), reg) << "colour " << colour;
    }
}

TEST(EgaAttributes, SixBitsWidenToEightForEveryValue) {
    for (int v = 0; v < 64; ++v) {
        const int wide = rgb6To8(static_cast<std::uint8_t>(v));
        EXPECT_EQ(wide >> 2, v) << "the top six bits keep the value, for " << v;
        // The exact value is v * 255 / 63; multiplying by 63 keeps the comparison in whole
        // numbers, so a difference of 63 is one step. For v = 1 the exact value is about 4.05, and
        // 4 gives |252 - 255| = 3.
        EXPECT_LE(std::abs(wide * 63 - v * 255), 63) << "within one step of the exact scale, for " << v;
        if (v > 0) {
            EXPECT_GT(wide, rgb6To8(static_cast<std::uint8_t>(v - 1))) << v;
        }
    }
    EXPECT_EQ(rgb6To8(0), 0);
    EXPECT_EQ(rgb6To8(63), 255);
}

// Planes are written directly here, so reading is tested apart from the map mask and the store.
// Pixel (8, 3) is bit 7 of byte 121; set in planes 0 and 2 it gives 1 + 4 = 5. Positions off the
// screen read as colour 0.
TEST_F(Ega, PixelsAreBitsOfTheFourPlanes) {
    // Byte 40y + x/8 of each plane, bit 7 the leftmost pixel.
    ega.planes[0][40 * 3 + 1] = 0x80;     // (8, 3): bit 0
    ega.planes[2][40 * 3 + 1] = 0x80;     // (8, 3): bit 2
    ega.planes[3][40 * 199 + 39] = 0x01;  // (319, 199): bit 3
    EXPECT_EQ(planePixel(8, 3), 5);
    EXPECT_EQ(planePixel(9, 3), 0);
    EXPECT_EQ(planePixel(7, 3), 0);
    EXPECT_EQ(planePixel(319, 199), 8);
    EXPECT_EQ(planePixel(-1, 0), 0);
    EXPECT_EQ(planePixel(320, 0), 0);
    EXPECT_EQ(planePixel(0, 200), 0);

    for (int colour = 0; colour < 16; ++colour) {
        // Each colour gets its own row, so its neighbours must still be 0, and sixteen columns in
        // a row cover each bit position of a byte twice.
        const int x = 100 + colour, y = 50 + colour;
        setPlanePixel(x, y, colour);
        EXPECT_EQ(planePixel(x, y), colour);
        EXPECT_EQ(planePixel(x + 1, y), 0);
        EXPECT_EQ(planePixel(x - 1, y), 0);
    }
    setPlanePixel(-1, 5, 15);  // off screen: ignored
    setPlanePixel(320, 5, 15);
    EXPECT_EQ(planePixel(0, 5), 0);
}

// The count is compared for being different, not for how far it moved. Cases share one card
// without a reset between them, so each takes its own starting count.
TEST_F(Ega, EveryStoreAndRegisterWriteCountsAsAChange) {
    struct Case {
        const char* what;
        void (*act)();
        bool counts;
    };
    const Case cases[] = {
        {"store", [] { storeDisplayByte(0, 0x12); }, true},
        {"store of the byte already there", [] { storeDisplayByte(1, 0); }, true},
        {"colour register component", [] { outPort(dacDataPort, 7); }, true},
        {"map mask", [] { setMapMask(0x03); }, false},
        {"DAC write index", [] { outPort(dacWriteIndexPort, 9); }, false},
        {"pixel", [] { setPlanePixel(3, 3, 9); }, true},
        {"reading", [] { (void)planePixel(3, 3); }, false},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = ega.changeCount;
        c.act();
        EXPECT_EQ(ega.changeCount != before, c.counts) << c.what;
    }
}

}  // namespace
