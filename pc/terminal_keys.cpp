/*
 * Turns the bytes a terminal sends into BIOS key words. decodeTerminalBytes puts the bytes left
 * over from the last call in front of the new ones, then passes plain characters to characterWord
 * and escape sequences to decodeSequence. A tail that may still grow waits in decoder.pending. A
 * single Esc byte may be the Esc key or the start of a sequence, so the caller has to call
 * finishTerminalBytes once it expects nothing more; only then does a waiting Esc become a key.
 */
#include "pc/terminal_keys.h"

#include <optional>

#include "pc/key_mapping.h"

namespace {

constexpr char escape = 0x1B;
constexpr char deleteCharacter = 0x7F;  // what most terminals send for Backspace
constexpr std::uint16_t backspaceWord = 0x0E08;

struct SequenceKey {
    PcKey key;
    KeyModifiers modifiers;
};

std::optional<std::uint8_t> functionKeyScanCode(int number) {
    if (number >= 1 && number <= 10) {
        return static_cast<std::uint8_t>(scanCode::f1 + number - 1);
    }
    if (number == 11) return scanCode::f11;
    if (number == 12) return scanCode::f12;
    return std::nullopt;
}

// xterm's "ESC [ n ~" numbers: the editing keys, then F1-F12 with gaps.
std::optional<PcKey> tildeKey(int number) {
    switch (number) {
    case 1:
    case 7: return PcKey{scanCode::home, true};
    case 2: return PcKey{scanCode::insert, true};
    case 3: return PcKey{scanCode::del, true};
    case 4:
    case 8: return PcKey{scanCode::end, true};
    case 5: return PcKey{scanCode::pageUp, true};
    case 6: return PcKey{scanCode::pageDown, true};
    case 11:
    case 12:
    case 13:
    case 14:
    // The numbers skip 16 and 22, hence the three offsets: 15 is F5, 17 is F6, 21 is F10 and 23 is
    // F11. The cases keep the argument within 1 to 12, so the optional always holds a value.
    case 15: return PcKey{*functionKeyScanCode(number - 10), false};
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return PcKey{*functionKeyScanCode(number - 11), false};
    case 23:
    case 24: return PcKey{*functionKeyScanCode(number - 12), false};
    default: return std::nullopt;
    }
}

std::optional<PcKey> finalLetterKey(char final) {
    switch (final) {
    case 'A': return PcKey{scanCode::up, true};
    case 'B': return PcKey{scanCode::down, true};
    case 'C': return PcKey{scanCode::right, true};
    case 'D': return PcKey{scanCode::left, true};
    case 'H': return PcKey{scanCode::home, true};
    case 'F': return PcKey{scanCode::end, true};
    case 'P':
    case 'Q':
    case 'R':
    // P to S are F1 to F4: 'S' gives 0x3B + 3 = 0x3E.
    case 'S': return PcKey{static_cast<std::uint8_t>(scanCode::f1 + final - 'P'), false};
    case 'Z': return PcKey{scanCode::tab, false};  // Shift+Tab
    default: return std::nullopt;
    }
}

// "ESC [ params final" or "ESC O final". The second parameter, when there is
// one, is 1 + a bit set of Shift (1), Alt (2) and Ctrl (4).
std::optional<SequenceKey> sequenceKey(std::string_view params, char final) {
    // The defaults stand for absent parameters: key number 0, which tildeKey does not know, and 1,
    // which means no modifiers.
    int numbers[2] = {0, 1};
    int count = 0;
    for (const char c : params) {
        if (c == ';') {
            // Stops at a second semicolon, before count could index past the two numbers.
            if (++count > 1) break;
            numbers[count] = 0;
        } else if (c >= '0' && c <= '9') {
            numbers[count] = numbers[count] * 10 + (c - '0');
        }
    }
    const std::optional<PcKey> key = final == '~' ? tildeKey(numbers[0]) : finalLetterKey(final);
    if (!key) {
        return std::nullopt;
    }
    // "ESC [ 1 ; 5 C" has 5 here, so bits is 4: Ctrl with the right arrow, which biosKeyWord makes
    // 0x7400.
    const int bits = numbers[1] - 1;
    KeyModifiers modifiers{.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 2) != 0};
    // The letter itself means Shift+Tab and usually comes without parameters, so Shift is set by
    // hand; the word is then 0x0F00 and not Tab's 0x0F09.
    if (final == 'Z') {
        modifiers.shift = true;
    }
    return SequenceKey{*key, modifiers};
}

bool isParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

std::uint16_t characterWord(char c) {
    if (c == deleteCharacter) {
        return backspaceWord;
    }
    // Bytes from 0x80 up are not ASCII, so each byte of a UTF-8 character beyond it gives nothing.
    if (static_cast<unsigned char>(c) >= 0x80) {
        return noKeyWord;
    }
    const TypedCharacter typed = keyTypingCharacter(c);
    // A character no key types comes back with scan code 0, which has no row, so this gives
    // noKeyWord.
    return biosKeyWord(typed.key, typed.modifiers);
}

struct DecodedSequence {
    std::size_t length = 0;  // 0: cut off, the rest still to come
    std::uint16_t word = noKeyWord;
};

// The escape sequence that bytes start with ("ESC [" or "ESC O" and what
// follows). One broken off by a byte that cannot be in it ends before that
// byte and gives nothing.
DecodedSequence decodeSequence(std::string_view bytes) {
    // The caller has checked that bytes holds at least Esc and '[' or 'O', so bytes[1] can be read
    // and the scan starts after them.
    std::size_t end = 2;
    if (bytes[1] == '[' && end < bytes.size() && bytes[end] == '[') {
        // The Linux console's F1-F5: ESC [ [ A to E.
        ++end;
        if (end == bytes.size()) {
            return {};
        }
        const char letter = bytes[end];
        if (!isFinalByte(letter)) {
            return {end, noKeyWord};
        }
        if (letter < 'A' || letter > 'E') {
            return {end + 1, noKeyWord};
        }
        const PcKey functionKey{static_cast<std::uint8_t>(scanCode::f1 + letter - 'A'), false};
        return {end + 1, biosKeyWord(functionKey, {})};
    }
    while (end < bytes.size() && isParameterByte(bytes[end])) ++end;
    while (end < bytes.size() && isIntermediateByte(bytes[end])) ++end;
    // The final byte has not arrived. Length 0 makes the caller keep everything from Esc on and
    // decode it again with the next bytes.
    if (end == bytes.size()) {
        return {};
    }
    if (!isFinalByte(bytes[end])) {
        // The byte at end is not consumed. If it is an Esc, it can start a sequence of its own on
        // the caller's next turn.
        return {end, noKeyWord};
    }
    const std::optional<SequenceKey> key = sequenceKey(bytes.substr(2, end - 2), bytes[end]);
    return {end + 1, key ? biosKeyWord(key->key, key->modifiers) : noKeyWord};
}

}  // namespace

std::vector<std::uint16_t> decodeTerminalBytes(TerminalKeyDecoder& decoder, std::string_view bytes) {
    // A copy of its own, so that pending can be cleared and set again while the views below still
    // point into buffer.
    const std::string buffer = decoder.pending + std::string(bytes);
    decoder.pending.clear();
    const std::string_view all = buffer;
    std::vector<std::uint16_t> words;
    auto push = [&words](std::uint16_t w) {
        if (w != noKeyWord) words.push_back(w);
    };
    std::size_t i = 0;
    while (i < all.size()) {
        if (all[i] != escape) {
            push(characterWord(all[i]));
            ++i;
            continue;
        }
        // This test must come before the next one, which reads the byte after Esc.
        if (i + 1 == all.size()) {
            decoder.pending = all.substr(i);  // Esc, or the start of a sequence
            break;
        }
        if (all[i + 1] != '[' && all[i + 1] != 'O') {
            // Only those two start a sequence: this is Esc, then a key of its own.
            push(escapeKeyWord);
            // Only Esc is consumed. Terminals commonly send Alt+X as Esc and 'x', which therefore
            // arrives as two key words.
            ++i;
            continue;
        }
        const DecodedSequence sequence = decodeSequence(all.substr(i));
        if (sequence.length == 0) {
            decoder.pending = all.substr(i);
            break;
        }
        push(sequence.word);
        // The length is at least 2 here, so the loop always moves on, even when the sequence gave
        // no word.
        i += sequence.length;
    }
    return words;
}

// Pending text starts with Esc, so more than one byte means that '[' or 'O' has followed and it is
// no longer a possible Esc key.
bool sequenceBegun(const TerminalKeyDecoder& decoder) { return decoder.pending.size() > 1; }

std::vector<std::uint16_t> finishTerminalBytes(TerminalKeyDecoder& decoder) {
    // Compared before pending is cleared. A longer remainder is a sequence that never ended; it is
    // dropped and gives no key.
    const bool loneEscape = decoder.pending == std::string(1, escape);
    decoder.pending.clear();
    if (loneEscape) {
        return {escapeKeyWord};
    }
    return {};
}
