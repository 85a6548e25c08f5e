/*
 * Puts a token kind into message wording and reports a stream that runs out in the middle of a
 * token.
 */
#include "dos/diet/bit_reader.h"

#include "dos/diet/fail.h"

namespace diet {

const char* tokenName(TokenKind kind) {
    switch (kind) {
    case TokenKind::Literal: return "literal";
    case TokenKind::ShortCode: return "2-byte match or special code";
    case TokenKind::SpecialCode: return "special code";
    case TokenKind::LongMatch: return "match of 3 or more bytes";
    }
    return "token";
}

// The offset is where reading stopped, not where the token began.
void failStreamEnd(const BitReader& reader, TokenKind kind) {
    failAt(fileOffsetOf(reader), tokenName(kind), "stream ends before the stop code");
}

}  // namespace diet
