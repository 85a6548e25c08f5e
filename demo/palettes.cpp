/*
 * Builds the demo's ten palettes and packs them into the bytes of a palette bank file. Two
 * palettes are fixed tables, one is a lightened copy of the classic colours, and the others come
 * from gradients looked up by brightness. Every palette keeps the classic order of entries, so a
 * sprite's colour numbers keep their role when the palette changes. Data runs one way, from the
 * constant tables through the mixing helpers to the finished arrays, with no state kept between
 * calls.
 */
#include "demo/palettes.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace demo {

namespace {

// The reference for the derived palettes: entry k of each is computed from entry k here, so
// reordering this table changes them too.
constexpr Palette classicColours{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The four-colour cards' black, cyan, magenta and white in two intensities:
// warm hues become magentas, cool ones cyans, each dark colour staying darker
// than its bright partner.
constexpr Palette cgaColours{{
    {0x00, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0x00, 0xAA, 0xAA},
    {0x55, 0xFF, 0xFF},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x00, 0xAA},
    {0xFF, 0x55, 0xFF},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0xFF, 0xFF},
    {0x55, 0xFF, 0xFF},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

// Stops must rise strictly in brightness and begin at 0, since onGradient divides by the distance
// between neighbours.
struct GradientStop {
    int brightness = 0;  // 0 to 255, of the classic colour
    Colour colour;
};

// A palette made by looking up each classic colour's brightness on a
// gradient, then keeping a share of the classic hue so that colours of equal
// brightness stay apart.
struct GradientDesign {
    std::array<GradientStop, 5> stops;
    double hueShare = 0.0;
};

// These stops map each brightness to the grey of the same value, and a hue share of 0 leaves no
// trace of the classic colour.
constexpr GradientDesign greys{{{{0, {0x00, 0x00, 0x00}},
                                 {64, {0x40, 0x40, 0x40}},
                                 {128, {0x80, 0x80, 0x80}},
                                 {192, {0xC0, 0xC0, 0xC0}},
                                 {255, {0xFF, 0xFF, 0xFF}}}},
                               0.0};
constexpr GradientDesign sepia{{{{0, {0x14, 0x0C, 0x06}},
                                 {64, {0x4A, 0x32, 0x1C}},
                                 {128, {0x8C, 0x68, 0x44}},
                                 {192, {0xC8, 0xA4, 0x78}},
                                 {255, {0xF8, 0xEC, 0xD0}}}},
                               0.08};
constexpr GradientDesign fire{{{{0, {0x08, 0x00, 0x00}},
                                {64, {0x80, 0x10, 0x00}},
                                {128, {0xE0, 0x50, 0x00}},
                                {192, {0xFF, 0xB0, 0x20}},
                                {255, {0xFF, 0xFF, 0xC8}}}},
                              0.15};
constexpr GradientDesign ice{{{{0, {0x00, 0x04, 0x10}},
                               {64, {0x10, 0x30, 0x80}},
                               {128, {0x30, 0x80, 0xD0}},
                               {192, {0x90, 0xD8, 0xF8}},
                               {255, {0xF4, 0xFC, 0xFF}}}},
                             0.15};
constexpr GradientDesign night{{{{0, {0x00, 0x00, 0x08}},
                                 {64, {0x10, 0x14, 0x40}},
                                 {128, {0x30, 0x40, 0x78}},
                                 {192, {0x68, 0x80, 0xB0}},
                                 {255, {0xC8, 0xD8, 0xF0}}}},
                               0.3};
constexpr GradientDesign forest{{{{0, {0x06, 0x10, 0x04}},
                                  {64, {0x22, 0x44, 0x14}},
                                  {128, {0x5C, 0x7C, 0x28}},
                                  {192, {0xA8, 0xB8, 0x5C}},
                                  {255, {0xF0, 0xF0, 0xC0}}}},
                                0.2};
constexpr GradientDesign sunset{{{{0, {0x10, 0x04, 0x20}},
                                  {64, {0x60, 0x14, 0x60}},
                                  {128, {0xD0, 0x40, 0x50}},
                                  {192, {0xFF, 0x98, 0x40}},
                                  {255, {0xFF, 0xF0, 0x90}}}},
                                0.2};

// The weights add up to 1000, so the result stays within 0 to 255 and white gives exactly 255. The
// division rounds down: dark red, 0xAA in red alone, gives 50.
int brightnessOf(const Colour& colour) { return (299 * colour.red + 587 * colour.green + 114 * colour.blue) / 1000; }

// Rounds to the nearest whole number before narrowing, and clamps so that an out-of-range value
// cannot wrap round. The bounds are long to match what lround returns.
std::uint8_t channel(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// A share of 0 gives a, 1 gives b. The channel differences are computed as int, so they may be
// negative.
Colour mix(const Colour& a, const Colour& b, double shareOfB) {
    return {channel(a.red + (b.red - a.red) * shareOfB), channel(a.green + (b.green - a.green) * shareOfB),
            channel(a.blue + (b.blue - a.blue) * shareOfB)};
}

Colour onGradient(std::span<const GradientStop> stops, int brightness) {
    for (std::size_t i = 1; i < stops.size(); ++i) {
        // The first stop at or above the brightness ends the segment, so a value equal to a stop
        // gets that stop's exact colour.
        if (brightness <= stops[i].brightness) {
            const double share =
                double(brightness - stops[i - 1].brightness) / double(stops[i].brightness - stops[i - 1].brightness);
            return mix(stops[i - 1].colour, stops[i].colour, share);
        }
    }
    return stops.back().colour;
}

// Dark red in sepia: brightness 50 lies 50/64 of the way from the first stop to the second, giving
// (62, 42, 23). Mixing in 8 percent of the classic (170, 0, 0) then gives (71, 39, 21).
Palette fromGradient(const GradientDesign& design) {
    Palette palette{};
    for (int k = 0; k < paletteColourCount; ++k) {
        const Colour& classic = classicColours[static_cast<std::size_t>(k)];
        const Colour mapped = onGradient(design.stops, brightnessOf(classic));
        palette[static_cast<std::size_t>(k)] = mix(mapped, classic, design.hueShare);
    }
    return palette;
}

// Soft colours: the classic ones half-way to white, on a dark slate
// background so that the light sprites keep their edges.
Palette pastel() {
    Palette palette{};
    for (int k = 0; k < paletteColourCount; ++k) {
        palette[static_cast<std::size_t>(k)] =
            mix(classicColours[static_cast<std::size_t>(k)], {0xFF, 0xF4, 0xF0}, 0.42);
    }
    // Must follow the loop, which would otherwise leave black as the mid grey (107, 102, 101).
    palette[0] = {0x30, 0x2C, 0x40};
    return palette;
}

}  // namespace

// The position here is the palette number that --preview takes: 0 is the classic set, 7 the
// four-colour card's.
std::array<Palette, demoPaletteCount> demoPalettes() {
    return {classicColours,
            fromGradient(greys),
            fromGradient(sepia),
            fromGradient(fire),
            fromGradient(ice),
            fromGradient(night),
            pastel(),
            cgaColours,
            fromGradient(forest),
            fromGradient(sunset)};
}

std::vector<std::uint8_t> demoPaletteBankBytes(const std::array<Palette, demoPaletteCount>& palettes) {
    // Equal counts mean that the loop below fills every palette of the bank and writes none past
    // its end.
    static_assert(demoPaletteCount == paletteCount);
    PaletteBank bank{};
    for (std::size_t p = 0; p < palettes.size(); ++p) {
        for (std::size_t k = 0; k < palettes[p].size(); ++k) {
            bank[p].entries[k] = paletteEntryOf(palettes[p][k]);
        }
    }
    return paletteBankFileBytes(bank);
}

}  // namespace demo
