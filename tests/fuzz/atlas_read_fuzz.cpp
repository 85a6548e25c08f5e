// libFuzzer entry: arbitrary text into the atlas reader, or the Tiled
// tileset reader where the text is XML, as import --sheet chooses. It never
// crashes, however deep or odd the JSON or XML; the frames it accepts are
// rectangles in sprite order, each inside its whole picture, and no name it
// gives holds a control character.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "formats/atlas_read.h"
#include "formats/tileset_read.h"

namespace {

const char* brokenPromise(const AtlasRead& read) {
    const std::vector<AtlasFrame>& frames = read.atlas.frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const SheetFrame& place = frames[i].place;
        if (place.x < 0 || place.y < 0 || place.width <= 0 || place.height <= 0) {
            return "a frame with no rectangle was accepted";
        }
        if (i > 0 && frames[i - 1].place.sprite > place.sprite) {
            return "the frames are out of sprite order";
        }
        const AtlasFrame& frame = frames[i];
        const int width = frame.rotated ? place.height : place.width;
        const int height = frame.rotated ? place.width : place.height;
        if (frame.sourceX < 0 || frame.sourceY < 0 || std::int64_t{frame.sourceX} + width > frame.source.width ||
            std::int64_t{frame.sourceY} + height > frame.source.height) {
            return "a frame outside its whole picture was accepted";
        }
        for (const char c : frame.name) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                return "a frame's name holds a control character";
            }
        }
    }
    for (const std::string& problem : read.problems) {
        if (problem.rfind("fuzz.json: ", 0) != 0) {
            return "a problem does not name the file";
        }
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const AtlasRead read = looksLikeXml(text) ? readTilesetXml(text, "fuzz.json") : readAtlas(text, "fuzz.json");
    if (const char* problem = brokenPromise(read)) {
        std::fprintf(stderr, "broken promise: %s\n", problem);
        std::abort();
    }
    return 0;
}
