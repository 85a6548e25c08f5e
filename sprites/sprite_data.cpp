#include "sprites/sprite_data.h"

#include <algorithm>

#include "host/files.h"
#include "sprites/catalogue.h"

std::vector<std::uint8_t> readSpriteBlock(std::int16_t width, std::int16_t height,
                                          std::int32_t offset) {
    const std::int32_t byteCount = spriteByteCount(width, height);
    // Opening without replace creates the file empty if the decompressor made
    // none, so such sprites simply show in colour 0.
    const ByteFile file = openByteFile(spriteDataFileName, ExistingContents::keep);
    std::vector<std::uint8_t> block = readAt(file, offset, byteCount);
    closeFile(file);
    return block;
}

std::vector<std::uint8_t> spriteBlockFromData(std::span<const std::uint8_t> data, const SpriteEntry& entry) {
    std::vector<std::uint8_t> block(static_cast<std::size_t>(spriteByteCount(entry)), 0);
    const auto offset = static_cast<std::size_t>(std::max<std::int32_t>(entry.offset, 0));
    if (offset < data.size()) {
        const std::size_t available = std::min(block.size(), data.size() - offset);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), available, block.begin());
    }
    return block;
}
