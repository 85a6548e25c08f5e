#include "formats/aseprite_read.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "formats/aseprite_file.h"
#include "formats/format_error.h"

namespace {

// Groups within groups deeper than any drawing needs: refused, so that a
// hostile file cannot nest without end.
constexpr int maxGroupDepth = 32;
constexpr int opaque = 255;
constexpr std::uint16_t tilemapLayer = 2;
// Every cel drawn and every see-through group laid over, in pixels, over all
// the frames: a linked cel is drawn again in each frame that links it, and a
// group in each frame, so that a small file could ask for minutes of drawing.
// Four times what the cels themselves may decode to.
constexpr std::uint64_t maxDrawnPixels = 16 * maxPicturePixels;

constexpr std::array<std::string_view, 19> blendModeNames = {
    "normal",      "multiply",   "screen",     "overlay",    "darken",    "lighten", "colour dodge",
    "colour burn", "hard light", "soft light", "difference", "exclusion", "hue",     "saturation",
    "colour",      "luminosity", "addition",   "subtract",   "divide"};

std::string blendModeName(std::uint16_t mode) {
    return mode < blendModeNames.size() ? std::string(blendModeNames[mode]) : "mode " + std::to_string(mode);
}

std::string layerName(const AsepriteLayer& layer) { return "layer \"" + layer.name + "\""; }

void refuseBlendMode(const AsepriteLayer& layer) {
    throw FormatError(layerName(layer) + " blends by " + blendModeName(layer.blendMode) +
                      "; only normal is composed here: set it to normal, or merge it down");
}

std::uint8_t scaled(int value, int opacity) { return static_cast<std::uint8_t>((value * opacity + 127) / 255); }

// The editor's "normal": the cel over what lies below, by its alpha.
void blendNormal(Colour& back, const Colour& front, int opacity) {
    const int frontAlpha = scaled(front.alpha, opacity);
    if (frontAlpha == 0) return;
    if (back.alpha == 0 || frontAlpha == opaque) {
        back = {front.red, front.green, front.blue, static_cast<std::uint8_t>(frontAlpha)};
        return;
    }
    const int backWeight = back.alpha * (opaque - frontAlpha);  // in 255ths of 255ths
    const int total = frontAlpha * opaque + backWeight;
    const auto mix = [&](int f, int b) {
        return static_cast<std::uint8_t>((f * frontAlpha * opaque + b * backWeight + total / 2) / total);
    };
    back = {mix(front.red, back.red), mix(front.green, back.green), mix(front.blue, back.blue),
            static_cast<std::uint8_t>((total + opaque / 2) / opaque)};
}

// One frame's canvas: every pixel's colour, and in an indexed file whose
// layers are all opaque, its colour number too.
struct Canvas {
    std::vector<Colour> pixels;
    std::vector<std::uint8_t> indices;  // empty unless kept
};

struct Composer {
    const AsepriteFile& file;
    bool keepIndices = false;
    // A first pass only adds up the pixels the frames would draw.
    bool counting = false;
    std::uint64_t drawnPixels = 0;

    Colour colourOf(const std::uint8_t* pixel, bool background) const {
        switch (file.depth) {
        case AsepriteDepth::indexed: {
            const Colour colour = file.palette[*pixel];
            return *pixel == file.transparentIndex && !background ? Colour{colour.red, colour.green, colour.blue, 0}
                                                                  : colour;
        }
        case AsepriteDepth::greyscale: return {pixel[0], pixel[0], pixel[0], pixel[1]};
        case AsepriteDepth::rgba: return {pixel[0], pixel[1], pixel[2], pixel[3]};
        }
        return {};
    }

    // For each layer, the next one not nested under it: a group's layers are
    // passed over at once, so that a frame costs its layers once whatever the nesting.
    std::vector<int> pastLayer;
    std::vector<const AsepriteCel*> celOfLayer;  // this frame's, links followed

    void drawCel(Canvas& canvas, const AsepriteLayer& layer, const AsepriteCel& cel, int opacity) {
        if (counting) {
            drawnPixels += std::uint64_t(cel.width) * std::uint64_t(cel.height);
            return;
        }
        const bool background = (layer.flags & asepriteLayerBackground) != 0;
        const int bytes = asepritePixelBytes(file.depth);
        for (int row = 0; row < cel.height; ++row) {
            const int y = cel.y + row;
            if (y < 0 || y >= file.height) continue;
            for (int column = 0; column < cel.width; ++column) {
                const int x = cel.x + column;
                if (x < 0 || x >= file.width) continue;
                const std::uint8_t* pixel = &cel.pixels[(std::size_t(row) * cel.width + column) * bytes];
                const std::size_t at = std::size_t(y) * file.width + x;
                if (keepIndices) {
                    if (background || *pixel != file.transparentIndex) {
                        canvas.indices[at] = *pixel;
                        canvas.pixels[at] = colourOf(pixel, background);
                    }
                } else {
                    blendNormal(canvas.pixels[at], colourOf(pixel, background), opacity);
                }
            }
        }
    }

    int layerOpacity(const AsepriteLayer& layer) const { return file.layerOpacityValid ? layer.opacity : opaque; }

    // The layers under `parent` (-1 for the top), bottom first, onto the canvas.
    void compose(Canvas& canvas, int parent, int depth) {
        if (depth > maxGroupDepth) throw FormatError("groups nested deeper than " + std::to_string(maxGroupDepth));
        const int level = depth;
        for (int index = parent + 1, next = 0; index < static_cast<int>(file.layers.size()); index = next) {
            const AsepriteLayer& layer = file.layers[index];
            next = pastLayer[index];
            if (layer.childLevel < level) break;  // the parent's group ends here
            if (layer.childLevel > level) continue;
            if (!(layer.flags & asepriteLayerVisible) || (layer.flags & asepriteLayerReference)) continue;
            if (layer.type == asepriteGroupLayer) {
                composeGroup(canvas, index, depth);
            } else if (layer.type == tilemapLayer) {
                throw FormatError(layerName(layer) + " is a tilemap; convert it to a normal layer");
            } else if (const AsepriteCel* cel = celOfLayer[index]) {
                if (layer.blendMode != asepriteBlendNormal) refuseBlendMode(layer);
                if (cel->tilemap) throw FormatError(layerName(layer) + " holds a tilemap cel");
                drawCel(canvas, layer, *cel, scaled(cel->opacity, layerOpacity(layer)));
            }
        }
    }

    void composeGroup(Canvas& canvas, int index, int depth) {
        const AsepriteLayer& group = file.layers[index];
        const int opacity = file.groupOpacityValid ? group.opacity : opaque;
        if (file.groupOpacityValid && group.blendMode != asepriteBlendNormal) refuseBlendMode(group);
        if (opacity == opaque) {
            compose(canvas, index, depth + 1);
            return;
        }
        if (counting) {
            drawnPixels += std::uint64_t(file.width) * std::uint64_t(file.height);
            compose(canvas, index, depth + 1);
            return;
        }
        // A see-through group is drawn whole, then laid over what is below.
        Canvas alone{std::vector<Colour>(canvas.pixels.size(), Colour{0, 0, 0, 0}), {}};
        compose(alone, index, depth + 1);
        for (std::size_t at = 0; at < alone.pixels.size(); ++at)
            blendNormal(canvas.pixels[at], alone.pixels[at], opacity);
    }
};

// For each layer, the first after it that is not nested deeper.
std::vector<int> layersPast(const AsepriteFile& file) {
    const int count = static_cast<int>(file.layers.size());
    std::vector<int> past(file.layers.size());
    for (int index = count - 1; index >= 0; --index) {
        int next = index + 1;
        while (next < count && file.layers[next].childLevel > file.layers[index].childLevel) next = past[next];
        past[index] = next;
    }
    return past;
}

// Each frame's cels by layer, a linked cel replaced by the one it links to
// (in an earlier frame, so already followed): the last cel of a layer counts.
using FrameCels = std::vector<std::pair<int, const AsepriteCel*>>;
std::vector<FrameCels> celsByLayer(const AsepriteFile& file) {
    std::vector<FrameCels> frames;
    for (const AsepriteFrame& frame : file.frames) {
        FrameCels cels;
        for (const AsepriteCel& cel : frame.cels) {
            const AsepriteCel* drawn = &cel;
            if (cel.linkedFrame) {
                const FrameCels& earlier = frames[*cel.linkedFrame];
                const auto found = std::lower_bound(earlier.begin(), earlier.end(), std::pair{cel.layer, nullptr},
                                                    [](const auto& a, const auto& b) { return a.first < b.first; });
                drawn = found != earlier.end() && found->first == cel.layer ? found->second : nullptr;
            }
            cels.emplace_back(cel.layer, drawn);
        }
        // Sorted by layer, keeping the file's order among a layer's cels, the last of which counts.
        std::stable_sort(cels.begin(), cels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        FrameCels last;
        for (const auto& cel : cels) {
            if (!last.empty() && last.back().first == cel.first)
                last.back() = cel;
            else
                last.push_back(cel);
        }
        frames.push_back(std::move(last));
    }
    return frames;
}

// An indexed file keeps its colour numbers when nothing drawn is see-through
// in part: every layer, group and cel drawn fully opaque. A see-through number
// past the palette has no colour to keep, so what it leaves bare is read clear.
bool keepsColourNumbers(const AsepriteFile& file) {
    if (file.depth != AsepriteDepth::indexed || file.transparentIndex >= int(file.palette.size())) return false;
    for (const AsepriteLayer& layer : file.layers) {
        const bool counts = layer.type == asepriteGroupLayer ? file.groupOpacityValid : file.layerOpacityValid;
        if ((layer.flags & asepriteLayerVisible) && counts && layer.opacity != opaque) return false;
    }
    for (const AsepriteFrame& frame : file.frames) {
        for (const AsepriteCel& cel : frame.cels) {
            if (cel.opacity != opaque) return false;
        }
    }
    return true;
}

bool hasBackground(const AsepriteFile& file) {
    return std::any_of(file.layers.begin(), file.layers.end(), [](const AsepriteLayer& layer) {
        return (layer.flags & asepriteLayerBackground) && (layer.flags & asepriteLayerVisible);
    });
}

void checkColourNumbers(const AsepriteFile& file) {
    if (file.depth != AsepriteDepth::indexed) return;
    for (const AsepriteFrame& frame : file.frames) {
        for (const AsepriteCel& cel : frame.cels) {
            for (const std::uint8_t number : cel.pixels) {
                if (number >= file.palette.size()) {
                    throw FormatError("colour number " + std::to_string(number) + " beyond its palette of " +
                                      std::to_string(file.palette.size()));
                }
            }
        }
    }
}

}  // namespace

bool looksLikeAseprite(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= asepriteMagicOffset + 2 && bytes[asepriteMagicOffset] == (asepriteMagic & 0xFF) &&
           bytes[asepriteMagicOffset + 1] == (asepriteMagic >> 8);
}

AsepriteFrames readAsepriteFrames(std::span<const std::uint8_t> bytes) {
    const AsepriteFile file = parseAsepriteFile(bytes);
    checkColourNumbers(file);
    const bool keepIndices = keepsColourNumbers(file);
    const std::size_t pixels = std::size_t(file.width) * std::size_t(file.height);
    const Colour clear =
        file.depth == AsepriteDepth::indexed && file.transparentIndex < int(file.palette.size())
            ? Colour{file.palette[file.transparentIndex].red, file.palette[file.transparentIndex].green,
                     file.palette[file.transparentIndex].blue, 0}
            : Colour{0, 0, 0, 0};
    const std::vector<FrameCels> cels = celsByLayer(file);
    Composer composer{file, keepIndices, false, 0, layersPast(file), {}};
    const auto takeCelsOf = [&](int frame) {
        composer.celOfLayer.assign(file.layers.size(), nullptr);
        for (const auto& [layer, cel] : cels[frame]) composer.celOfLayer[layer] = cel;
    };
    // What the frames would draw is added up before a pixel is drawn.
    composer.counting = true;
    for (int frame = 0; frame < static_cast<int>(file.frames.size()); ++frame) {
        takeCelsOf(frame);
        Canvas none;
        composer.compose(none, -1, 0);
    }
    if (composer.drawnPixels > maxDrawnPixels) {
        throw FormatError("frames that draw " + std::to_string(composer.drawnPixels) +
                          " pixels, linked cels and see-through groups counted in every frame: more than any sprite "
                          "sheet needs");
    }
    composer.counting = false;
    AsepriteFrames result;
    for (int frame = 0; frame < static_cast<int>(file.frames.size()); ++frame) {
        takeCelsOf(frame);
        Canvas canvas{std::vector<Colour>(pixels, clear), {}};
        if (keepIndices) canvas.indices.assign(pixels, static_cast<std::uint8_t>(file.transparentIndex));
        composer.compose(canvas, -1, 0);
        Picture picture;
        picture.width = file.width;
        picture.height = file.height;
        picture.pixels = std::move(canvas.pixels);
        if (keepIndices) {
            // Each pixel is its number's colour: the see-through number is
            // clear unless a background layer shows it, as the editor draws it.
            picture.fileColours = file.palette;
            if (!hasBackground(file) && file.transparentIndex < int(picture.fileColours.size())) {
                picture.fileColours[std::size_t(file.transparentIndex)].alpha = 0;
            }
            for (std::size_t at = 0; at < picture.pixels.size(); ++at) {
                picture.pixels[at] = picture.fileColours[canvas.indices[at]];
            }
            picture.indices = std::move(canvas.indices);
        }
        result.frames.push_back(std::move(picture));
        result.durationsMs.push_back(file.frames[frame].durationMs);
    }
    return result;
}

std::vector<Picture> readAsepritePictures(std::span<const std::uint8_t> bytes) {
    return std::move(readAsepriteFrames(bytes).frames);
}

Picture readAseprite(std::span<const std::uint8_t> bytes) {
    AsepriteFrames read = readAsepriteFrames(bytes);
    if (read.frames.size() != 1) {
        throw FormatError("an Aseprite file of " + std::to_string(read.frames.size()) +
                          " frames (an animation); a sprite is one picture: save one frame");
    }
    return std::move(read.frames.front());
}
