/*
 * Holds waiting key words in one file-wide ring, first in, first out, and separately turns a key
 * word into one or two characters.
 */
#include "pc/type_ahead.h"

#include <array>

namespace {

// The separate count tells full from empty when first and the next free slot coincide, so all 15
// slots can hold keys.
struct TypeAheadBuffer {
    std::array<std::uint16_t, typeAheadCapacity> words{};
    int first = 0;
    int count = 0;
};
TypeAheadBuffer typeAhead;

}  // namespace

bool typeAheadPush(std::uint16_t keyWord) {
    if (typeAhead.count == typeAheadCapacity) {
        return false;
    }
    // The free slot wraps round: first 13 and count 4 give 17 % 15 = 2.
    typeAhead.words[(typeAhead.first + typeAhead.count) % typeAheadCapacity] = keyWord;
    ++typeAhead.count;
    return true;
}

bool typeAheadPop(std::uint16_t& keyWord) {
    if (typeAhead.count == 0) {
        return false;
    }
    keyWord = typeAhead.words[typeAhead.first];
    typeAhead.first = (typeAhead.first + 1) % typeAheadCapacity;
    --typeAhead.count;
    return true;
}

bool typeAheadEmpty() { return typeAhead.count == 0; }

void typeAheadClear() { typeAhead = TypeAheadBuffer{}; }

// The enhanced keyboard marks its grey keys with E0h instead of 0.
std::string keyText(std::uint16_t keyWord) {
    const auto character = static_cast<char>(keyWord & 0xFF);
    const auto scanCode = static_cast<char>(keyWord >> 8);
    // E0h with scan code 0 stays an ordinary character: 00E0h gives one byte, 48E0h gives 0 and
    // 48h.
    const bool extended = (keyWord & 0xFF) == 0 || ((keyWord & 0xFF) == 0xE0 && scanCode != 0);
    if (extended) {
        return std::string(1, '\0') + scanCode;
    }
    return std::string(1, character);
}
