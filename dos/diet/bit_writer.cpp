/*
 * Completes a stream by storing the pending control word in its reserved slot, low byte first.
 */
#include "dos/diet/bit_writer.h"

namespace diet {

std::vector<std::uint8_t> finishStream(BitWriter&& writer) {
    writer.bytes[writer.wordSlot] = static_cast<std::uint8_t>(writer.word & 0xFF);
    writer.bytes[writer.wordSlot + 1] = static_cast<std::uint8_t>(writer.word >> 8);
    return std::move(writer.bytes);
}

}  // namespace diet
