// libFuzzer entry: arbitrary bytes into each of the four palette readers
// (.gpl, JASC .pal, .act, an indexed .png swatch). Each refuses the file with
// a FormatError or lists colours; a table never lists more than its 256 places.

#include <cstdio>
#include <cstdlib>

#include "formats/palette_files.h"
#include "formats/format_error.h"

namespace {

constexpr std::size_t mostTableColours = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const PaletteFileFormat format : allPaletteFileFormats) {
        try {
            const std::vector<Colour> colours = readPaletteFile(format, {data, size});
            const bool table = format == PaletteFileFormat::act || format == PaletteFileFormat::png;
            if (table && colours.size() > mostTableColours) {
                std::fprintf(stderr, "broken promise: a %s lists %zu colours\n",
                             std::string(paletteFormatName(format)).c_str(), colours.size());
                std::abort();
            }
        } catch (const FormatError&) {
        }
    }
    return 0;
}
