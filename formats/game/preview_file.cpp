/*
 * Packs sprite data and a palette bank into one run of bytes and takes it apart again. The order
 * is signature, data length, sprite data, bank; the length is what tells the reader where the bank
 * begins.
 */
#include "formats/game/preview_file.h"

#include <algorithm>

namespace {

constexpr std::string_view previewSignature = "M2PREVIEW1";
// Far more than the game's data file holds; a longer one is no preview.
constexpr std::size_t largestSpriteData = std::size_t{1} << 20;
constexpr std::size_t lengthBytes = 4;

// Lowest byte first: 300 is stored as 44, 1, 0, 0.
void appendLength(std::vector<std::uint8_t>& bytes, std::size_t length) {
    for (std::size_t i = 0; i < lengthBytes; ++i) bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
}

// The caller must have checked that four bytes follow `at`. Each is widened before its shift, so
// the top one cannot reach an int's sign bit.
std::size_t lengthAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < lengthBytes; ++i) length |= std::size_t{bytes[at + i]} << (8 * i);
    return length;
}

}  // namespace

// 10 + 4 + 1048576 + 640 = 1049230 bytes.
std::size_t largestPreviewBytes() {
    return previewSignature.size() + lengthBytes + largestSpriteData + std::size_t(paletteBankBytes);
}

std::vector<std::uint8_t> previewFileBytes(const PreviewData& preview) {
    std::vector<std::uint8_t> bytes(previewSignature.begin(), previewSignature.end());
    appendLength(bytes, preview.spriteData.size());
    bytes.insert(bytes.end(), preview.spriteData.begin(), preview.spriteData.end());
    const std::vector<std::uint8_t> bank = paletteBankFileBytes(preview.palettes);
    bytes.insert(bytes.end(), bank.begin(), bank.end());
    return bytes;
}

std::optional<PreviewData> readPreviewFile(std::span<const std::uint8_t> bytes) {
    const std::size_t head = previewSignature.size() + lengthBytes;
    // The size is tested first, so neither the comparison nor lengthAt reads past the end.
    if (bytes.size() < head || !std::equal(previewSignature.begin(), previewSignature.end(), bytes.begin())) {
        return std::nullopt;
    }
    const std::size_t dataLength = lengthAt(bytes, previewSignature.size());
    // The sizes must match exactly, so a file cut short and one with extra bytes are both refused,
    // and the copies below stay in range.
    if (dataLength > largestSpriteData || bytes.size() != head + dataLength + std::size_t(paletteBankBytes)) {
        return std::nullopt;
    }
    PreviewData preview;
    preview.spriteData.assign(bytes.begin() + std::ptrdiff_t(head), bytes.begin() + std::ptrdiff_t(head + dataLength));
    preview.palettes = paletteBankFromBytes(bytes.subspan(head + dataLength));
    return preview;
}
