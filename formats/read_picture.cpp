/*
 * Copies a rectangle out of a picture row by row, keeping the whole palette so that copied colour
 * numbers still mean the same colours.
 */
#include "formats/read_picture.h"

Picture cropPicture(const Picture& picture, int x, int y, int width, int height) {
    Picture part;
    part.width = width;
    part.height = height;
    part.fileColours = picture.fileColours;
    const bool indexed = !picture.indices.empty();
    for (int row = y; row < y + height; ++row) {
        // Row 2, x 3 of a picture 10 wide starts at 23; indices share this position with pixels.
        const std::size_t from = std::size_t(row) * std::size_t(picture.width) + std::size_t(x);
        part.pixels.insert(part.pixels.end(), picture.pixels.begin() + from, picture.pixels.begin() + from + width);
        if (indexed) {
            part.indices.insert(part.indices.end(), picture.indices.begin() + from,
                                picture.indices.begin() + from + width);
        }
    }
    return part;
}
