#include "dos/rules/printable_text.h"

#include <cstdio>

namespace {

constexpr unsigned char firstPrintable = 0x20;
constexpr unsigned char deleteByte = 0x7F;
constexpr unsigned char firstNonAscii = 0x80;

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at `at` (no overlong form, no
// surrogate, nothing past U+10FFFF) and its code point; 0 when there is none.
std::size_t utf8Sequence(std::string_view text, std::size_t at, char32_t& point) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, least = 0x80, point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800, point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000, point = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!continuation(byte)) {
            return 0;
        }
        point = point << 6 | (byte & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Characters a terminal acts on rather than shows: the C1 controls (0x9B
// starts an escape sequence as ESC [ does), the line and paragraph
// separators, and the marks that turn the direction of the text around it.
bool actsOnTheTerminal(char32_t point) {
    return (point >= 0x80 && point <= 0x9F) || point == 0x061C || point == 0x200E || point == 0x200F ||
           (point >= 0x2028 && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

void escapeByte(std::string& out, unsigned char byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    out += text;
}

}  // namespace

std::string printable(std::string_view text, LineEnds lineEnds) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < firstNonAscii) {
            if ((byte < firstPrintable && !(byte == '\n' && lineEnds == LineEnds::kept)) || byte == deleteByte) {
                escapeByte(out, byte);
            } else {
                out += static_cast<char>(byte);
            }
            ++at;
            continue;
        }
        char32_t point = 0;
        const std::size_t length = utf8Sequence(text, at, point);
        if (length == 0) {
            escapeByte(out, byte);
            ++at;
            continue;
        }
        for (std::size_t i = 0; i < length; ++i) {
            if (actsOnTheTerminal(point)) {
                escapeByte(out, static_cast<unsigned char>(text[at + i]));
            } else {
                out += text[at + i];
            }
        }
        at += length;
    }
    return out;
}
