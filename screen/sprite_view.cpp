/*
 * Draws a sprite from the sprite data straight into EGA display memory, with its number and size
 * as text. A full show first blanks the sprite area and the message line, then writes the three
 * fields and the status line, and puts the pixels in last. A redraw does only the blanking of the
 * sprite area and the pixels. Both share the map mask, which the pixel loop narrows to one plane
 * and then opens again.
 */
#include "screen/sprite_view.h"

#include <cstddef>
#include <vector>

#include "host/display.h"
#include "host/status_line.h"
#include "pc/ega.h"
#include "screen/screen_map.h"
#include "sprites/sprite_data.h"

namespace {

// The index port picks the register that the data port then sets, so the two writes must keep this
// order.
void setMapMask(std::uint8_t planes) {
    outPort(sequencerIndexPort, mapMaskRegister);
    outPort(sequencerDataPort, planes);
}

void clearSpriteArea() { fillBox(0, 0, spriteAreaRightPx, spriteAreaBottomPx, backgroundColour); }

void drawSpriteBlock(std::int16_t width, std::int16_t height, std::int32_t offset) {
    // The block's planes are laid out row by row exactly as display memory
    // is, so the bytes go in as read, one plane at a time.
    const std::vector<std::uint8_t> block = readSpriteBlock(width, height, offset);
    std::size_t next = 0;
    for (int plane = 0; plane < planeCount; ++plane) {
        setMapMask(static_cast<std::uint8_t>(1u << plane));
        for (int y = 0; y < height; ++y) {
            // A byte holds one plane's bits for 8 pixels: a 16 x 2 sprite takes 4 bytes a plane,
            // 16 in all.
            for (int x = 0; x < width; x += pixelsPerPlaneByte) {
                storeDisplayByte(static_cast<std::uint16_t>(planarByteOffset(bytesPerPlaneRow, x, y)), block[next++]);
            }
        }
    }
    // Every other drawing assumes all four planes enabled.
    setMapMask(allPlanes);
}

}  // namespace

void showSprite(std::int16_t index, std::int16_t width, std::int16_t height, std::int32_t offset) {
    clearSpriteArea();
    fillBox(0, messageLineTopPx, messageLineRightPx, messageLineBottomPx, backgroundColour);

    setTextColor(textColour);
    setCursor(spriteNumberRow, spriteFieldColumn);
    writeNumberField(index, LineEnd::no);
    setCursor(spriteWidthRow, spriteFieldColumn);
    writeNumberField(width, LineEnd::no);
    setCursor(spriteHeightRow, spriteFieldColumn);
    writeNumberField(height, LineEnd::no);
    statusSpriteShown(index, width, height);

    drawSpriteBlock(width, height, offset);
}

void redrawSpriteEntry(const SpriteEntry& entry) {
    clearSpriteArea();
    drawSpriteBlock(entry.width, entry.height, entry.offset);
}

void showSpriteEntry(std::int16_t index, const SpriteEntry& entry) {
    showSprite(index, entry.width, entry.height, entry.offset);
}
