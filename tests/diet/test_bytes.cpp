/*
 * Turns readable text into bytes and back, and builds or repairs DIET data by hand for the tests.
 * The layout builder and the header repair work out word order, bit order and CRC themselves
 * instead of calling the codec, so they can serve as a check on it.
 */
#include "diet/test_bytes.h"

#include <cstdio>
#include <stdexcept>

namespace diet::testing {

Bytes hexBytes(std::string_view hex) {
    Bytes bytes;
    int pending = -1;
    for (const char c : hex) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            continue;
        // Two hex digits make a byte even with other characters between them, since those are
        // skipped.
        if (pending < 0) {
            pending = value;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(pending << 4 | value));
            pending = -1;
        }
    }
    if (pending >= 0) throw std::invalid_argument("odd number of hex digits");
    return bytes;
}

Bytes textBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string hexText(const Bytes& bytes) {
    std::string text;
    for (const std::uint8_t b : bytes) {
        // Two digits, a space and the closing null fill the four chars.
        char two[4];
        std::snprintf(two, sizeof two, "%02x ", unsigned{b});
        text += two;
    }
    if (!text.empty()) text.pop_back();
    return text;
}

Bytes streamFromLayout(std::string_view layout) {
    Bytes out{0, 0};
    std::size_t slot = 0;
    unsigned word = 0;
    int used = 0;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const char c = layout[i];
        if (c == '0' || c == '1') {
            // The first bit goes into bit 0. "0 1 [FD] 1 1" collects 2 + 4 + 8 = 0Eh and gives 0E
            // 00 FD.
            word |= unsigned(c - '0') << used;
            // The next word is reserved as soon as the 16th bit is in, so data bytes that follow
            // land behind it.
            if (++used == 16) {
                out[slot] = static_cast<std::uint8_t>(word);
                out[slot + 1] = static_cast<std::uint8_t>(word >> 8);
                slot = out.size();
                out.push_back(0);
                out.push_back(0);
                word = 0;
                used = 0;
            }
        } else if (c == '[') {
            const Bytes value = hexBytes(layout.substr(i + 1, 2));
            out.push_back(value.at(0));
            i += 3;
        }
    }
    out[slot] = static_cast<std::uint8_t>(word);
    out[slot + 1] = static_cast<std::uint8_t>(word >> 8);
    return out;
}

void fixUpHeader(Bytes& file, std::size_t streamOffset, std::size_t streamBytes) {
    unsigned crc = 0;
    for (std::size_t i = streamOffset; i < streamOffset + streamBytes; ++i) {
        crc ^= file[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    if (streamOffset == 8) {  // era A: the CRC alone, at offset 6
        file[6] = static_cast<std::uint8_t>(crc);
        file[7] = static_cast<std::uint8_t>(crc >> 8);
        return;
    }
    // Era B's stream starts at 13 and era C's at 17, which puts dlz at 2 and 6.
    const std::size_t dlz = streamOffset - 11;
    // The low four bits take length bits 16 to 19 and the upper four keep the flags, so
    // streamBytes must be under 1 MiB. A length of 12345h gives 1, 45h, 23h.
    file[dlz + 3] = static_cast<std::uint8_t>((file[dlz + 3] & 0xF0) | (streamBytes >> 16));
    file[dlz + 4] = static_cast<std::uint8_t>(streamBytes);
    file[dlz + 5] = static_cast<std::uint8_t>(streamBytes >> 8);
    file[dlz + 6] = static_cast<std::uint8_t>(crc);
    file[dlz + 7] = static_cast<std::uint8_t>(crc >> 8);
}

}  // namespace diet::testing
