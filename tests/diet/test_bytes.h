#pragma once
// Small helpers that the codec's tests share: byte lists from hex text or
// strings, and a stream built from a written-out layout of bits and bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace diet::testing {

using Bytes = std::vector<std::uint8_t>;

// "b4 4c cd" -> {0xB4, 0x4C, 0xCD}; spaces and line breaks are skipped.
Bytes hexBytes(std::string_view hex);
Bytes textBytes(std::string_view text);
std::string hexText(const Bytes& bytes);

// "0 1 [FD] 1 1": bits in the order the reader takes them and data bytes in
// brackets, laid out the way the unpacker reads them (16-bit words, the next
// reserved when one fills up), with the last word closed. Independent of the
// codec's writer so that it can check it.
Bytes streamFromLayout(std::string_view layout);

// Rewrites the stream length and CRC of an era-B/C file (or the CRC of an
// era-A one) to match its stream of `streamBytes` bytes at `streamOffset`.
void fixUpHeader(Bytes& file, std::size_t streamOffset, std::size_t streamBytes);

}  // namespace diet::testing
