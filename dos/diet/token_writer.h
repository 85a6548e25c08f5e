#pragma once
// The codes of the stream, one token at a time, and a whole stream from a
// list of tokens (which is how tests build exact or deliberately odd files).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dos/diet/bit_writer.h"

namespace diet {

enum class TokenType { Literal, Match };

struct Token {
    TokenType type = TokenType::Literal;
    std::uint8_t literal = 0;
    std::size_t length = 0;    // matches: 2..272
    std::size_t distance = 0;  // matches: 1..8192 back (2..2304 for length 2)
};

constexpr Token literalToken(std::uint8_t value) { return Token{TokenType::Literal, value, 0, 0}; }

constexpr Token matchToken(std::size_t length, std::size_t distance) {
    return Token{TokenType::Match, 0, length, distance};
}

// True when the codes can say this match (whether it fits the data is not asked).
bool isEncodableMatch(std::size_t length, std::size_t distance);

// Stream bits a token costs, data bytes included: what the parser weighs.
inline constexpr std::size_t literalCostBits = 9;
// Requires isEncodableMatch(length, distance).
std::size_t matchCostBits(std::size_t length, std::size_t distance);

void putLiteral(BitWriter& writer, std::uint8_t value);
// Requires isEncodableMatch(length, distance).
void putMatch(BitWriter& writer, std::size_t length, std::size_t distance);
void putStopCode(BitWriter& writer);

// The tokens, the stop code and the closing control word. Throws Error for a
// match the codes cannot say; distances are not checked against the position.
std::vector<std::uint8_t> encodeTokens(std::span<const Token> tokens);

}  // namespace diet
