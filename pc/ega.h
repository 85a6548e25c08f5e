#pragma once
// A model of the EGA/VGA card in BIOS mode 0Dh (320 x 200, 16 colours), as
// much of it as the viewer touches: four bit planes behind the sequencer's
// map mask, and the DAC's colour registers behind ports 3C8h/3C9h.
// The planes are the only truth: readPixel and the window read them back.

#include <array>
#include <cstdint>

#include "pc/planar.h"

inline constexpr int screenWidthPx = 320;
inline constexpr int screenHeightPx = 200;
inline constexpr int bytesPerPlaneRow = screenWidthPx / pixelsPerPlaneByte;  // 40
inline constexpr int bytesPerPlane = bytesPerPlaneRow * screenHeightPx;      // 8000

inline constexpr std::uint16_t sequencerIndexPort = 0x3C4;
inline constexpr std::uint16_t sequencerDataPort = 0x3C5;
inline constexpr std::uint16_t dacWriteIndexPort = 0x3C8;
inline constexpr std::uint16_t dacDataPort = 0x3C9;
inline constexpr std::uint8_t mapMaskRegister = 2;
inline constexpr std::uint8_t allPlanes = 0x0F;

inline constexpr int displayColourCount = 16;  // the colours a pixel of mode 0Dh can have
inline constexpr int colourRegisterCount = 256;

struct Rgb6 {
    std::uint8_t red = 0, green = 0, blue = 0;  // 0 to 63 each
};

struct Sequencer {
    std::uint8_t index = 0;
    std::uint8_t mapMask = allPlanes;  // bit p enables plane p for stores
};

struct Dac {
    std::array<Rgb6, colourRegisterCount> registers{};
    std::uint8_t writeIndex = 0;
    int component = 0;  // which of red, green, blue the next data byte sets
};

struct EgaCard {
    std::array<std::array<std::uint8_t, bytesPerPlane>, planeCount> planes{};
    Sequencer sequencer;
    Dac dac;
    // Bumped by every change to the planes or the colour registers, so the
    // window presents only when something changed and tests can see whether
    // a command drew anything. Only the operations below change the card, and
    // each bumps it; nothing else writes the planes.
    std::uint64_t changeCount = 0;
};

extern EgaCard ega;

// Port output, as OUT does on the real card.
void outPort(std::uint16_t port, std::uint8_t value);

// A byte stored at offset o of display memory (segment A000h) replaces byte o
// of every plane that the map mask enables (write mode 0, bit mask FFh).
void storeDisplayByte(std::uint16_t offset, std::uint8_t value);

// Mode 0Dh's attribute mapping: display colours 0-7 show registers 0-7,
// colours 8-15 registers 16-23.
int colourRegisterFor(int displayColour);

// The one rule for widening a 6-bit register value to 8 bits.
std::uint8_t rgb6To8(std::uint8_t value);

// Resets the planes, the map mask and the registers to what setting mode 0Dh
// leaves: every pixel colour 0, the 16 standard colours in the mapped registers.
void resetEgaCard();

// The colour index 0-15 of screen pixel (x, y), from the four planes.
int planePixel(int x, int y);
// Sets pixel (x, y) to colour 0-15 in all four planes, whatever the map mask,
// as the BIOS's own drawing does; off-screen pixels are ignored.
void setPlanePixel(int x, int y, int colour);

// Byte `offset` of every plane, whatever the map mask: the colour under the
// pattern's bits, colour 0 elsewhere. Text cells and whole-byte spans of boxes
// are drawn so.
void storeColourByte(int offset, int colour, std::uint8_t pattern);

// Moves the picture up by `bytes` of each plane and clears what that frees at
// the bottom, as the BIOS scrolls the screen.
void scrollPlanesUp(int bytes);

// 0x00RRGGBB of display colour 0-15 as the registers show it now.
std::uint32_t displayColourRgb(int displayColour);
