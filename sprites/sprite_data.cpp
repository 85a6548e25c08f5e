#include "sprites/sprite_data.h"

#include <optional>

#include "host/files.h"
#include "sprites/catalogue.h"

namespace {

std::optional<std::vector<std::uint8_t>> spriteDataInMemory;

}  // namespace

void useSpriteDataInMemory(std::vector<std::uint8_t> data) { spriteDataInMemory = std::move(data); }

std::vector<std::uint8_t> readSpriteBlock(std::int16_t width, std::int16_t height, std::int32_t offset) {
    const std::int32_t byteCount = spriteByteCount(width, height);
    if (spriteDataInMemory) {
        return spriteBlockFromData(*spriteDataInMemory, offset, byteCount);
    }
    // Opening without replace creates the file empty if the decompressor made
    // none, so such sprites simply show in colour 0.
    const ByteFile file = openByteFile(spriteDataFileName, ExistingContents::keep);
    std::vector<std::uint8_t> block = readAt(file, offset, byteCount);
    closeFile(file);
    return block;
}
