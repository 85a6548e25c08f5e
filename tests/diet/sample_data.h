#pragma once
// Reproducible inputs for the codec's tests and benchmarks, all made here:
// sprite-like bit-plane data, noise, text, and the token list of the format
// note's every-code-path example.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dos/diet/token_writer.h"

namespace diet::testing {

// The size of the game's unpacked sprite data.
inline constexpr std::size_t spriteDataBytes = 156984;

// Small outlined, shaded 16-colour figures and tiles on colour 0, each stored
// as four bit planes of rows of width / 8 bytes, back to back.
std::vector<std::uint8_t> spriteLikeData(std::size_t byteCount, std::uint32_t seed);

std::vector<std::uint8_t> randomBytes(std::size_t byteCount, std::uint32_t seed);

// The encoder's unlucky inputs, where every position has thousands of equal
// short prefixes in the window: random bytes from the alphabet {'a', 'b'},
// and zeros with a random byte at every 8th position.
std::vector<std::uint8_t> twoSymbolBytes(std::size_t byteCount, std::uint32_t seed);
std::vector<std::uint8_t> sparseBytes(std::size_t byteCount, std::uint32_t seed);

// 64 KiB parts in turn: mostly sprite-like, some noise, text and tables,
// compressible enough to stay within the stream's 1 MiB limit at 4 MB.
std::vector<std::uint8_t> mixedData(std::size_t byteCount, std::uint32_t seed);

// 8200 literals, then sixteen matches spanning every length and distance
// code, each followed by the literal 5Ah.
std::vector<Token> everyCodePathTokens();

}  // namespace diet::testing
