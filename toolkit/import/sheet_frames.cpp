/*
 * Rebuilds the pictures a packed sheet was made from, in steps that each hand over either a result
 * or the reason it was refused. The sheet is first brought to the size its atlas states, and
 * tileset cells are narrowed to their sprites. Each frame is then cut out, turned upright and put
 * back inside its trimmed border. Frame positions count pixels at the atlas's size, so an enlarged
 * sheet has to be reduced before anything is cut from it.
 */
#include "toolkit/import/sheet_frames.h"

#include <cstdint>

#include "formats/game/message_text.h"
#include "toolkit/import/enlargement.h"
#include "toolkit/import/sprite_import.h"

namespace {

bool fitsSheet(const SheetFrame& frame, const Picture& sheet) {
    // Adds in 64 bits, so that a huge x or width read from an atlas cannot overflow int and seem
    // to fit.
    return std::int64_t{frame.x} + frame.width <= sheet.width && std::int64_t{frame.y} + frame.height <= sheet.height;
}

// The picture a packer turned 90° clockwise, turned back: its column x,
// read from the bottom up, was row x of the original.
Picture turnedBack(const Picture& turned) {
    Picture picture;
    picture.width = turned.height;
    picture.height = turned.width;
    picture.fileColours = turned.fileColours;
    const bool indexed = !turned.indices.empty();
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Pixel (x, y) comes from row x of the turned picture, counted from its right edge.
            // With a turned picture 3 wide and 2 high, the result is 2 by 3 and its (0, 0) is read
            // from index 0 * 3 + 2, the turned picture's top right corner.
            const std::size_t from = std::size_t(x) * std::size_t(turned.width) + std::size_t(turned.width - 1 - y);
            picture.pixels.push_back(turned.pixels[from]);
            if (indexed) {
                picture.indices.push_back(turned.indices[from]);
            }
        }
    }
    return picture;
}

// The whole picture, transparent round the part the packer kept.
Picture untrimmed(const Picture& part, const AtlasFrame& frame, int transparentIndex) {
    Picture whole;
    whole.width = frame.source.width;
    whole.height = frame.source.height;
    whole.fileColours = part.fileColours;
    const std::size_t count = std::size_t(whole.width) * std::size_t(whole.height);
    whole.pixels.assign(count, Colour{0, 0, 0, 0});
    const bool indexed = !part.indices.empty();
    if (indexed) {
        // An indexed picture carries a colour number for each pixel as well, so the border needs
        // one too; pixels and indices must stay the same length.
        whole.indices.assign(count, static_cast<std::uint8_t>(transparentIndex));
    }
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
            const std::size_t from = std::size_t(y) * std::size_t(part.width) + std::size_t(x);
            // Shifts the kept part to its place in the whole: with a whole 16 wide, sourceX 3 and
            // sourceY 2, the part's first pixel lands at 2 * 16 + 3 = 35.
            const std::size_t to =
                std::size_t(frame.sourceY + y) * std::size_t(whole.width) + std::size_t(frame.sourceX + x);
            whole.pixels[to] = part.pixels[from];
            if (indexed) {
                whole.indices[to] = part.indices[from];
            }
        }
    }
    return whole;
}

}  // namespace

SheetRead sheetAtAtlasSize(Picture picture, const Atlas& atlas, const std::string& atlasLabel,
                           const std::string& imageLabel) {
    const std::optional<AtlasSize>& size = atlas.size;
    // An atlas without a size gives nothing to compare with, so the picture is taken as it is.
    if (!size || (size->width == picture.width && size->height == picture.height)) {
        return {std::move(picture), {}};
    }
    const std::string sizes = atlasLabel + ": " + atlas.sizeField + " says " + sizeText(size->width, size->height) +
                              ", but " + imageLabel + " is " + sizeText(picture.width, picture.height);
    // The factor comes first because the block check and the shrinking both work in blocks of that
    // size; 0 means no whole factor fits.
    const int factor = enlargementOf(picture, size->width, size->height);
    if (factor == 0) {
        return {std::nullopt, sizes + "; the atlas is not this sheet's"};
    }
    if (const auto uneven = unevenPixel(picture, factor)) {
        return {std::nullopt, sizes + ", " + std::to_string(factor) + " times its size, and " +
                                  unevenBlockAdvice(*uneven, factor, size->width, size->height)};
    }
    return {shrunk(picture, factor), {}};
}

bool refusedBySizeAlone(const AtlasFrame& frame, const SpriteCatalogue& catalogue) {
    const int sprite = frame.place.sprite;
    const AtlasSize& whole = frame.source;
    // False here means undecided, not accepted: untrimmed frames, unknown sprites and oversized
    // pictures are left to other checks, and framePicture refuses the oversized ones itself.
    if (!isTrimmed(frame) || sprite < 0 || sprite >= spriteCount ||
        std::uint64_t(whole.width) * std::uint64_t(whole.height) > maxPicturePixels) {
        return false;
    }
    const SpriteEntry& entry = catalogue[std::size_t(sprite)];
    // The tests for zero come first, as they keep the remainders from dividing by zero.
    if (entry.width <= 0 || entry.height <= 0 || whole.width % entry.width != 0 || whole.height % entry.height != 0) {
        return true;
    }
    // Both sides must be enlarged alike: for a 16 by 16 sprite, 32 by 32 gives 2 and 2 and passes,
    // while 32 by 16 gives 2 and 1 and is refused.
    return whole.width / entry.width != whole.height / entry.height;
}

FramePicture framePicture(const Picture& sheet, const AtlasFrame& frame, std::optional<int> transparentIndex) {
    const SheetFrame& place = frame.place;
    if (!fitsSheet(place, sheet)) {
        return {std::nullopt, sizeText(place.width, place.height) + " at " + std::to_string(place.x) + ", " +
                                  std::to_string(place.y) + " lies outside the " + sizeText(sheet.width, sheet.height) +
                                  " sheet"};
    }
    Picture picture = cropPicture(sheet, place.x, place.y, place.width, place.height);
    // The cut uses the frame's size as it lies on the sheet; turning comes before the border is
    // restored, because sourceX and sourceY are applied to the upright picture.
    if (frame.rotated) {
        picture = turnedBack(picture);
    }
    if (!isTrimmed(frame)) {
        return {std::move(picture), {}};
    }
    // The whole picture is made before its size is checked against the sprite's.
    if (std::uint64_t(frame.source.width) * std::uint64_t(frame.source.height) > maxPicturePixels) {
        return {std::nullopt, "sourceSize " + sizeText(frame.source.width, frame.source.height) +
                                  " is larger than any picture import reads"};
    }
    // Asked for even when the sheet has no colour numbers, and only of trimmed frames, since no
    // other frame gets pixels the sheet did not hold.
    if (!transparentIndex) {
        return {std::nullopt, "trimmed to " + sizeText(picture.width, picture.height) + " of " +
                                  sizeText(frame.source.width, frame.source.height) +
                                  ", and the colour of the cut border is not known; say which with --transparent N"};
    }
    return {untrimmed(picture, frame, *transparentIndex), {}};
}

void fitCellsToSprites(Atlas& atlas, const SpriteCatalogue& catalogue) {
    if (!atlas.cellAlign) {
        return;
    }
    for (AtlasFrame& frame : atlas.frames) {
        SheetFrame& place = frame.place;
        if (place.sprite < 0 || place.sprite >= spriteCount) {
            continue;
        }
        const SpriteEntry& entry = catalogue[std::size_t(place.sprite)];
        if (entry.width > place.width || entry.height > place.height) {
            continue;
        }
        // Position and size change together, and the offsets are worked out from the cell's old
        // width and height, so both must be set before the size is overwritten.
        place.x += cellOffset(*atlas.cellAlign, place.width, entry.width);
        place.y += cellOffset(*atlas.cellAlign, place.height, entry.height);
        place.width = entry.width;
        place.height = entry.height;
        // The whole picture is now the sprite's size, not the cell's; the old size would no longer
        // agree with the narrowed frame.
        frame.source = {entry.width, entry.height};
    }
}
