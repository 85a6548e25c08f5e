/*
 * Turns the frames of an animation back into one source picture per sprite, undoing the canvas
 * placement that animate applies. readAnimationSources decodes the file and picks the palette,
 * animationSources pairs the frames with the sprites in order, and cutFrame takes each sprite's
 * rectangle out of its canvas. A frame that can't be cut becomes a line in problems, and the other
 * frames are still returned beside it.
 */
#include "toolkit/commands/animation_sources.h"

#include <filesystem>

#include "formats/game/message_text.h"
#include "formats/image_formats.h"
#include "formats/sprite_file_name.h"
#include "toolkit/commands/selection.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

// The first pixel outside the rectangle unlike the canvas's others there, or nothing.
std::optional<std::size_t> paintedOutside(const Picture& frame, int left, int top, int width, int height) {
    // The first pixel met outside the rectangle sets the padding colour, so a canvas filled with
    // any single colour passes, not just colour 0 or the transparent one.
    std::optional<Colour> padding;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (x >= left && x < left + width && y >= top && y < top + height) {
                continue;
            }
            const std::size_t at = std::size_t(y) * std::size_t(frame.width) + std::size_t(x);
            if (!padding) {
                padding = frame.pixels[at];
            } else if (!(frame.pixels[at] == *padding)) {
                return at;
            }
        }
    }
    return std::nullopt;
}

// Either picture is set and problem is empty, or picture is empty and problem says why.
struct FrameCut {
    std::optional<Picture> picture;
    std::string problem;  // after the frame's label
};

// The sprite's part of a frame: the whole frame when it is no larger than
// the sprite's own picture may be (import's size rules judge it), else cut
// out of a canvas of the largest sprite's size, every pixel around it the
// canvas's one padding colour.
FrameCut cutFrame(Picture frame, const SpriteEntry& entry, int sprite, CellSize canvas, CellAlign align) {
    const bool sprites = canvas.width != entry.width || canvas.height != entry.height;
    // Cutting needs one whole factor for both directions. On a 32 by 48 canvas, a 64 by 96 frame
    // gives factor 2, while a 64 by 48 frame gives 2 and 1 and is passed on whole.
    if (!sprites || frame.width % canvas.width != 0 || frame.height % canvas.height != 0 ||
        frame.width / canvas.width != frame.height / canvas.height) {
        return {std::move(frame), {}};
    }
    const int factor = frame.width / canvas.width;
    // The same placement rule as in writing, so align has to match the one the animation was made
    // with. Offsets are in unscaled pixels: a 16 by 24 sprite at 8, 24 becomes 32 by 48 at 16, 48
    // with factor 2.
    const CellPlace at = placeInCell(canvas, entry.width, entry.height, align);
    const int left = at.x * factor;
    const int top = at.y * factor;
    const int width = entry.width * factor;
    const int height = entry.height * factor;
    if (const std::optional<std::size_t> painted = paintedOutside(frame, left, top, width, height)) {
        const std::size_t w = std::size_t(frame.width);
        // The position counts pixels row by row: 130 in a frame 64 wide is x 2, y 2.
        return {std::nullopt, "pixel x " + std::to_string(*painted % w) + ", y " + std::to_string(*painted / w) +
                                  " lies outside sprite " + std::to_string(sprite) + " (" + sizeText(width, height) +
                                  " at " + std::to_string(left) + ", " + std::to_string(top) +
                                  ") and differs from the canvas around it"};
    }
    return {cropPicture(frame, left, top, width, height), {}};
}

}  // namespace

AnimationSources animationSources(const std::string& label, std::vector<Picture> frames,
                                  const std::vector<int>& sprites, int palette, const SpriteCatalogue& catalogue,
                                  CellAlign align) {
    AnimationSources taken;
    // Frames and sprites are matched by position alone, so a differing count refuses the whole
    // file instead of risking pictures under the wrong sprite.
    if (frames.size() != sprites.size()) {
        taken.problems.push_back(label + ": " + plural(frames.size(), "frame", "frames") + " for " +
                                 plural(sprites.size(), "sprite", "sprites") + " (" + spriteRanges(sprites) +
                                 "); give --sprites one sprite a frame, in order");
        return taken;
    }
    // The canvas depends on the whole list, so every sprite of the animation has to be in it for
    // the cuts to fall right.
    const CellSize canvas = largestSprite(catalogue, sprites);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const int sprite = sprites[k];
        const std::string frameLabel = label + " frame " + std::to_string(k + 1);
        FrameCut cut = cutFrame(std::move(frames[k]), catalogue[std::size_t(sprite)], sprite, canvas, align);
        if (!cut.picture) {
            taken.problems.push_back(frameLabel + ": " + cut.problem);
            continue;
        }
        taken.sources.push_back({frameLabel, sprite, palette, std::move(*cut.picture)});
    }
    return taken;
}

AnimationSources readAnimationSources(const std::string& path, const std::vector<int>& sprites,
                                      std::optional<int> palette, const SpriteCatalogue& catalogue, CellAlign align) {
    const std::string name = fs::path(path).filename().string();
    const std::optional<SpriteFileName> spriteName = parseSpriteFileName(name);
    // A palette asked for wins over the one in the file's name, and 0 is used when neither gives
    // one.
    const int chosen = palette.value_or(spriteName && spriteName->palette ? *spriteName->palette : 0);
    try {
        std::vector<Picture> frames =
            readPictureFrames(name, imageFormatOfFile(name), readWholeFile(path, largestInputFileBytes));
        return animationSources(path, std::move(frames), sprites, chosen, catalogue, align);
    } catch (const FormatError& error) {
        // A file that can't be read or decoded yields no sources and a single problem; a
        // FormatError's text gets the path put before it, a ToolError's is kept as it is.
        return {{}, {path + ": " + error.what()}};
    } catch (const ToolError& error) {
        return {{}, {error.what()}};
    }
}
