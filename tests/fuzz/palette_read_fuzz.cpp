// libFuzzer entry: arbitrary bytes into every palette reader of the formats'
// table (.gpl, JASC .pal, .act, an indexed .png swatch, Lospec .hex,
// Paint.NET .txt). Each refuses the file with a FormatError or lists
// colours; a table never lists more than its 256 places.

#include <cstdio>
#include <cstdlib>

#include "formats/format_error.h"
#include "formats/palette_files.h"

namespace {

constexpr std::size_t mostTableColours = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const PaletteFileFormat& format : paletteFileFormats()) {
        try {
            const std::vector<Colour> colours = format.read({data, size});
            const bool table = format.name == "act" || format.name == "png";
            if (table && colours.size() > mostTableColours) {
                std::fprintf(stderr, "broken promise: a %s lists %zu colours\n", std::string(format.name).c_str(),
                             colours.size());
                std::abort();
            }
        } catch (const FormatError&) {}
    }
    return 0;
}
