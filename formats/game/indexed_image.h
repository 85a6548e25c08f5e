#pragma once
// A picture of colour numbers: one palette index a byte, row by row from the top.

#include <cstdint>
#include <vector>

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// A width x height image of one colour.
IndexedImage blankImage(int width, int height, std::uint8_t colour);

// Every pixel made a factor x factor square.
IndexedImage enlargedImage(const IndexedImage& image, int factor);

// Copies `part` into `image` with its top-left pixel at (left, top); it must fit.
void pasteImage(IndexedImage& image, const IndexedImage& part, int left, int top);
