/*
 * Draws the listed sprites from two copies of the sprite data, one sprite a row, and saves the
 * picture in the format its file name calls for. The name and the place are checked before a pixel
 * is decoded. Both copies are cut up by the same built-in catalogue, so a sprite has one size and
 * offset on either side.
 */
#include "toolkit/commands/change_sheet.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "formats/game/indexed_image.h"
#include "formats/game/sprite_data_file.h"
#include "formats/image_formats.h"
#include "pc/planar.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/game_file_guard.h"
#include "toolkit/output/output_files.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

constexpr int sheetGap = 1;

IndexedImage spriteImage(std::span<const std::uint8_t> data, int sprite) {
    const SpriteEntry& entry = builtCatalogue()[static_cast<std::size_t>(sprite)];
    return {
        entry.width, entry.height,
        decodeSpriteBlock(spriteBlockFromData(data, entry.offset, spriteByteCount(entry)), entry.width, entry.height)};
}

IndexedImage changedSpritesPicture(const ChangeSheet& sheet) {
    int widest = 0;
    int height = 0;
    for (const int sprite : sheet.sprites) {
        const SpriteEntry& entry = builtCatalogue()[static_cast<std::size_t>(sprite)];
        widest = std::max<int>(widest, entry.width);
        // The gap goes before each row but the first: sprites 16 and 24 high make 16 + 1 + 24 =
        // 41.
        height += entry.height + (height == 0 ? 0 : sheetGap);
    }
    // Both columns are as wide as the widest sprite: for 32 the picture is 65 across and the right
    // column starts at 33. What no sprite covers stays index 0.
    IndexedImage picture = blankImage(2 * widest + sheetGap, height, 0);
    int top = 0;
    for (const int sprite : sheet.sprites) {
        pasteImage(picture, spriteImage(sheet.was, sprite), 0, top);
        pasteImage(picture, spriteImage(sheet.now, sprite), widest + sheetGap, top);
        top += builtCatalogue()[static_cast<std::size_t>(sprite)].height + sheetGap;
    }
    return picture;
}

}  // namespace

void writeChangeSheet(const ChangeSheet& sheet) {
    const fs::path path(sheet.path);
    const ImageFormat* format = imageFormatOfFile(path.filename().string());
    if (format == nullptr) {
        throw UsageError("--sheet " + sheet.path + ": name the picture " + imageFileNames());
    }
    if (sheet.sprites.empty()) {
        return;
    }
    const GameFileGuard guard = guardGameFolder(sheet.gameFolder);
    const std::string named = "--sheet " + sheet.path;
    refuseOutputFolder(guard, path.parent_path(), named);
    refuseGameFileOutput(guard, path);
    // Enlarged after the layout, so the gap grows with the sprites.
    const IndexedImage picture = enlargedImage(changedSpritesPicture(sheet), sheet.scale);
    const OutputFolder folder(guard, path.parent_path(), named);
    writeOutputFile(folder, path.filename().string(), format->write(picture, sheet.palette, std::nullopt));
}
