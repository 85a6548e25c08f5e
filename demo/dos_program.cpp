#include "demo/dos_program.h"

#include <string_view>

namespace demo {

namespace {

constexpr std::size_t pageBytes = 512;
constexpr std::size_t paragraphBytes = 16;
constexpr std::uint16_t headerParagraphs = 2;      // the 28-byte header, padded
constexpr std::uint16_t extraParagraphs = 0x1000;  // 64 KiB beyond the image, for the stack
constexpr std::uint16_t stackTop = 0xFFFE;
constexpr std::uint16_t relocationTableAt = 0x1C;

constexpr std::string_view message = "This Diet.exe is mok2demo's: mok2dump runs its own diet in its place.\r\n$";

// push cs; pop ds; mov dx, message; mov ah, 09h; int 21h (print to '$');
// mov ax, 4C01h; int 21h (end with status 1). The message follows the code.
constexpr std::uint8_t codeBytes = 14;
constexpr std::uint8_t code[codeBytes] = {0x0E, 0x1F, 0xBA, codeBytes, 0x00, 0xB4, 0x09,
                                          0xCD, 0x21, 0xB8, 0x01,      0x4C, 0xCD, 0x21};

void putWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

std::vector<std::uint8_t> dosStandInProgram() {
    std::vector<std::uint8_t> bytes(headerParagraphs * paragraphBytes, 0);
    // Appended byte by byte: GCC 12 falsely warns of an overrun for a range insert here.
    for (const std::uint8_t each : code) {
        bytes.push_back(each);
    }
    for (const char each : message) {
        bytes.push_back(static_cast<std::uint8_t>(each));
    }
    const std::size_t size = bytes.size();
    bytes[0] = 'M';
    bytes[1] = 'Z';
    putWord(bytes, 2, size % pageBytes);                    // bytes in the last page
    putWord(bytes, 4, (size + pageBytes - 1) / pageBytes);  // pages, the last one partly used
    putWord(bytes, 6, 0);                                   // relocations
    putWord(bytes, 8, headerParagraphs);
    putWord(bytes, 10, extraParagraphs);  // least memory beyond the image
    putWord(bytes, 12, 0xFFFF);           // most memory: all there is
    putWord(bytes, 14, 0);                // SS, from the image's start
    putWord(bytes, 16, stackTop);         // SP
    putWord(bytes, 20, 0);                // IP
    putWord(bytes, 22, 0);                // CS
    putWord(bytes, 24, relocationTableAt);
    return bytes;
}

}  // namespace demo
