/*
 * Cuts one sprite's block out of the data, at the full length asked for even where the data runs
 * out.
 */
#include "formats/game/sprite_data_file.h"

#include <algorithm>

std::vector<std::uint8_t> spriteBlockFromData(std::span<const std::uint8_t> data, std::int32_t offset,
                                              std::int32_t byteCount) {
    // A negative count gives an empty block; a negative offset is read as 0.
    std::vector<std::uint8_t> block(static_cast<std::size_t>(std::max<std::int32_t>(byteCount, 0)), 0);
    const auto start = static_cast<std::size_t>(std::max<std::int32_t>(offset, 0));
    // Also keeps the subtraction below from wrapping round.
    if (start < data.size()) {
        const std::size_t available = std::min(block.size(), data.size() - start);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(start), available, block.begin());
    }
    return block;
}
