#pragma once
// What mok2dump hands the viewer for a preview of mods (mok2dump --mod): the
// game's sprite data and palette bank with the mods over them, in one file
// the viewer reads from a descriptor it inherits, so that the viewer's build
// needs no mod, zip or PNG reader and nothing is written in the game folder
// but the viewer's own working copy.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formats/game/palette_bank_file.h"

// The viewer's argument that names the descriptor: mok2view --preview-fd 3.
inline constexpr std::string_view previewDescriptorOption = "--preview-fd";

struct PreviewData {
    std::vector<std::uint8_t> spriteData;  // the whole data file, as the viewer's working copy
    PaletteBank palettes{};
};

// No larger file is a preview: the data file and the bank, and the header.
std::size_t largestPreviewBytes();

std::vector<std::uint8_t> previewFileBytes(const PreviewData& preview);

// Nothing when the bytes are not such a file, whole.
std::optional<PreviewData> readPreviewFile(std::span<const std::uint8_t> bytes);
