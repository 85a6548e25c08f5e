/*
 * Builds one animation file from a sequence of sprites. runAnimate settles the output format and
 * the sprite sequence before it reads the game folder, then holds the output path against the
 * guard, and draws only after that. animationFrames lays each sprite on a canvas sized for the
 * largest, so the frames handed to the format's writer all share one size.
 */
#include "toolkit/commands/animate_command.h"

#include <filesystem>
#include <string>
#include <vector>

#include "formats/game/message_text.h"
#include "formats/image_formats.h"
#include "formats/read_picture.h"
#include "toolkit/commands/selection.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/output_files.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

// The row that animates files of the name's extension; refused for any other name.
const ImageFormat& animationFormat(const std::string& output) {
    const ImageFormat* format = imageFormatOfFile(fs::path(output).filename().string());
    if (format != nullptr && format->can.animate) {
        return *format;
    }
    std::vector<std::string> names;
    for (const ImageFormat& row : imageFormats()) {
        if (row.can.animate) {
            names.push_back("FILE" + std::string(row.extension));
        }
    }
    // With no animating format in the table there is nothing to list, so the message says that
    // instead.
    if (names.empty()) {
        throw UsageError("-o " + output + ": this build writes no animation");
    }
    throw UsageError("-o " + output + ": an animation is written as " + listInWords(names));
}

}  // namespace

std::vector<IndexedImage> animationFrames(const GameFolder& game, const std::vector<int>& sprites,
                                          const AnimateRequest& request) {
    const CellSize canvas = largestSprite(game.catalogue, sprites);
    // No larger than the readers take back, import among them.
    const std::uint64_t pixels = std::uint64_t(canvas.width) * std::uint64_t(canvas.height) *
                                 std::uint64_t(request.scale) * std::uint64_t(request.scale) * sprites.size();
    // Checked before any frame is drawn, so a refused request allocates no pictures. The count
    // covers every frame at its enlarged size, in 64 bits: ten frames of 64 by 64 at scale 4 are
    // 64 * 64 * 16 * 10 = 655360 pixels.
    if (pixels > maxPicturePixels) {
        throw UsageError(std::to_string(sprites.size()) + " frames of " +
                         sizeText(canvas.width * request.scale, canvas.height * request.scale) +
                         " are more pixels than an animation may hold (" + std::to_string(maxPicturePixels) + ")");
    }
    // The cast keeps only the low eight bits, so a chosen index has to lie in 0 to 255 already.
    const auto padding = static_cast<std::uint8_t>(request.transparentIndex.value_or(0));
    std::vector<IndexedImage> frames;
    for (const int sprite : sprites) {
        const SpriteEntry& entry = game.catalogue[static_cast<std::size_t>(sprite)];
        IndexedImage frame = blankImage(canvas.width, canvas.height, padding);
        const CellPlace at = placeInCell(canvas, entry.width, entry.height, request.align);
        pasteImage(frame, IndexedImage{entry.width, entry.height, spritePixels(game, sprite)}, at.x, at.y);
        // Enlarging comes after placing, so a sprite's offset grows by the same scale as the
        // sprite itself.
        frames.push_back(request.scale == 1 ? std::move(frame) : enlargedImage(frame, request.scale));
    }
    return frames;
}

void runAnimate(const AnimateRequest& request) {
    const ImageFormat& format = animationFormat(request.output);
    const std::vector<int> sprites = parseSpriteSequence(request.sprites, readGameNames(request.folder, request.names));
    const fs::path path(request.output);
    const GameFolder game = readGameFolder(request.folder);
    const GameFileGuard guard = guardGameFolder(request.folder);
    const std::string named = "-o " + request.output;
    // Both refusals come before makeOutputFolder, so a refused path leaves no new folder behind.
    refuseOutputFolder(guard, path.parent_path(), named);
    refuseGameFileOutput(guard, path);
    // A bare file name has an empty parent path, which stands for the current folder.
    makeOutputFolder(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    const PaletteRecord& palette = game.palettes[static_cast<std::size_t>(request.palette)];
    // The whole file is built in memory first, so an exception while drawing or encoding comes
    // before any output is written.
    const std::vector<std::uint8_t> file =
        format.writeFrames(animationFrames(game, sprites, request), palette, request.transparentIndex, request.delayMs);
    const OutputFolder folder(guard, path.parent_path(), named);
    writeOutputFile(folder, path.filename().string(), file);
}
