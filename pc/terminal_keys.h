#pragma once
// What a terminal sends for keys: characters and escape sequences, turned
// back into the key words a PC keyboard would give. Pure, so that the host's
// terminal only reads the bytes and queues what this makes of them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Bytes a terminal sent that are no whole key yet: an Esc, or the start of an
// escape sequence whose rest is still on its way.
struct TerminalKeyDecoder {
    std::string pending;
};

// The key words of the bytes a terminal sent, after what was pending:
// characters as the keys that type them, and the xterm and Linux console
// sequences of the cursor keys, Home/End, PgUp/PgDn, Ins/Del and F1-F12.
// Only "ESC [" and "ESC O" start a sequence; Esc before anything else is the
// Esc key, then that key. A sequence the bytes end inside is kept pending, so
// no part of it is ever taken as a key. Unknown sequences and non-ASCII bytes
// give nothing.
std::vector<std::uint16_t> decodeTerminalBytes(TerminalKeyDecoder& decoder, std::string_view bytes);
// Whether what is pending is more than an Esc: "ESC [" or "ESC O" and
// perhaps more, a sequence that only its final byte (or a byte that cannot
// be in it) ends.
bool sequenceBegun(const TerminalKeyDecoder& decoder);
// When no more bytes follow: a pending lone Esc is the Esc key; the start of
// a sequence whose rest never came gives nothing.
std::vector<std::uint16_t> finishTerminalBytes(TerminalKeyDecoder& decoder);
