#pragma once
// The screen as a picture: what the window shows, for screenshots and the
// comparisons of window tests. Pixels are 0x00RRGGBB, row by row.

#include <cstdint>
#include <string>
#include <vector>

struct ScreenImage {
    int widthPx = 0;
    int heightPx = 0;
    std::vector<std::uint32_t> pixels;
};

// The 320 x 200 screen from the planes and the colour registers now.
ScreenImage renderScreenImage();

// Nearest-neighbour scaling as the window does it, into caller-owned memory
// of `pitchPx` pixels a row: target pixel (x, y) shows source pixel
// (floor((x + 1/2) * sourceWidth / width), likewise for y).
void scaleScreenImageInto(const ScreenImage& source, int widthPx, int heightPx, std::uint32_t* target, int pitchPx);
