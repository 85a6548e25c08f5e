/*
 * Cuts one sprite's block out of the data file's bytes, always at the full size its catalogue
 * entry calls for.
 */
#include "formats/sprite_data_file.h"

#include <algorithm>

std::vector<std::uint8_t> spriteBlockFromData(std::span<const std::uint8_t> data, const SpriteEntry& entry) {
    std::vector<std::uint8_t> block(static_cast<std::size_t>(spriteByteCount(entry)), 0);
    const auto offset = static_cast<std::size_t>(std::max<std::int32_t>(entry.offset, 0));
    if (offset < data.size()) {
        // With 30 bytes left for a 64-byte block, 30 are copied and 34 stay 0.
        const std::size_t available = std::min(block.size(), data.size() - offset);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), available, block.begin());
    }
    return block;
}
