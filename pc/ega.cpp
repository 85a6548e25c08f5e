#include "pc/ega.h"

#include <algorithm>

EgaCard ega;

namespace {

// The colour of each attribute value in the 200-line modes: the card drives
// a CGA-type monitor there, so bit 4 of the register number is intensity and
// bits 3 and 5 are ignored, which puts the bright colours in registers 16-23.
Rgb6 cgaColourForRegister(int registerNumber) {
    constexpr std::uint8_t on = 0x2A, brightStep = 0x15;
    const int rgb = registerNumber & 7;
    const bool bright = (registerNumber & 0x10) != 0;
    Rgb6 colour{static_cast<std::uint8_t>((rgb & 4) ? on : 0), static_cast<std::uint8_t>((rgb & 2) ? on : 0),
                static_cast<std::uint8_t>((rgb & 1) ? on : 0)};
    if (rgb == 6 && !bright) {
        colour.green = brightStep;  // the monitor's brown: dark yellow with half the green
    }
    if (bright) {
        colour.red = static_cast<std::uint8_t>(colour.red + brightStep);
        colour.green = static_cast<std::uint8_t>(colour.green + brightStep);
        colour.blue = static_cast<std::uint8_t>(colour.blue + brightStep);
    }
    return colour;
}

// Setting the mode loads the first 64 registers; the rest of the DAC is black.
constexpr int modeLoadedRegisters = 64;

void noteChange() { ++ega.changeCount; }

bool onScreen(int x, int y) { return x >= 0 && x < screenWidthPx && y >= 0 && y < screenHeightPx; }

}  // namespace

void outPort(std::uint16_t port, std::uint8_t value) {
    switch (port) {
    case sequencerIndexPort: ega.sequencer.index = value; break;
    case sequencerDataPort:
        if (ega.sequencer.index == mapMaskRegister) {
            ega.sequencer.mapMask = value & allPlanes;
        }
        break;
    case dacWriteIndexPort:
        ega.dac.writeIndex = value;
        ega.dac.component = 0;
        break;
    case dacDataPort: {
        Rgb6& target = ega.dac.registers[ega.dac.writeIndex];
        const std::uint8_t component = value & 63;
        if (ega.dac.component == 0) {
            target.red = component;
        } else if (ega.dac.component == 1) {
            target.green = component;
        } else {
            target.blue = component;
        }
        if (++ega.dac.component == 3) {
            ega.dac.component = 0;
            ++ega.dac.writeIndex;  // wraps from 255 to 0 as the 8-bit index does
        }
        noteChange();
        break;
    }
    default: break;  // no other port is modelled
    }
}

void storeDisplayByte(std::uint16_t offset, std::uint8_t value) {
    // Display memory past the 8,000 bytes of the visible screen is not kept.
    if (offset >= bytesPerPlane) {
        return;
    }
    for (int plane = 0; plane < planeCount; ++plane) {
        if ((ega.sequencer.mapMask >> plane) & 1) {
            ega.planes[plane][offset] = value;
        }
    }
    noteChange();
}

int colourRegisterFor(int displayColour) {
    const int colour = displayColour & 15;
    return colour < 8 ? colour : colour + 8;
}

std::uint8_t rgb6To8(std::uint8_t value) {
    // Copying the top bits into the new low bits maps 0 to 0 and 63 to 255.
    const unsigned v = value & 63u;
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

void resetEgaCard() {
    for (auto& plane : ega.planes) {
        plane.fill(0);
    }
    ega.sequencer = Sequencer{};
    ega.dac = Dac{};
    for (int r = 0; r < modeLoadedRegisters; ++r) {
        ega.dac.registers[r] = cgaColourForRegister(r);
    }
    noteChange();
}

int planePixel(int x, int y) {
    if (!onScreen(x, y)) {
        return 0;
    }
    const int offset = planarByteOffset(bytesPerPlaneRow, x, y);
    std::array<std::uint8_t, planeCount> bytes{};
    for (int plane = 0; plane < planeCount; ++plane) {
        bytes[plane] = ega.planes[plane][offset];
    }
    return planarColour(bytes, planarBitMask(x));
}

void setPlanePixel(int x, int y, int colour) {
    if (!onScreen(x, y)) {
        return;
    }
    const int offset = planarByteOffset(bytesPerPlaneRow, x, y);
    std::array<std::uint8_t*, planeCount> bytes{};
    for (int plane = 0; plane < planeCount; ++plane) {
        bytes[plane] = &ega.planes[plane][offset];
    }
    setPlanarColour(bytes, planarBitMask(x), colour);
    noteChange();
}

void storeColourByte(int offset, int colour, std::uint8_t pattern) {
    if (offset < 0 || offset >= bytesPerPlane) {
        return;
    }
    for (int plane = 0; plane < planeCount; ++plane) {
        ega.planes[plane][offset] = planeByteFor(colour, plane, pattern);
    }
    noteChange();
}

void scrollPlanesUp(int bytes) {
    const int kept = std::clamp(bytesPerPlane - bytes, 0, bytesPerPlane);
    for (auto& plane : ega.planes) {
        std::copy(plane.end() - kept, plane.end(), plane.begin());
        std::fill(plane.begin() + kept, plane.end(), std::uint8_t{0});
    }
    noteChange();
}

std::uint32_t displayColourRgb(int displayColour) {
    const Rgb6& c = ega.dac.registers[colourRegisterFor(displayColour)];
    return std::uint32_t{rgb6To8(c.red)} << 16 | std::uint32_t{rgb6To8(c.green)} << 8 | rgb6To8(c.blue);
}
