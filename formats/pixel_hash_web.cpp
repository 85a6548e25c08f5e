// A mod's bases in the page: the SHA-256 that the toolkit's module carries
// from npm (js-sha256), as the page's build has no nettle.

#include <emscripten.h>

#include "formats/mod_file.h"

namespace {

// The digest's hex digits written into `hex`, which holds pixelHashDigits.
EM_JS(void, sha256HexInto, (const std::uint8_t* bytes, std::size_t size, char* hex), {
    const digits = globalThis.sha256.hex(HEAPU8.subarray(bytes, bytes + size));
    for (let i = 0; i < digits.length; ++i) {
        HEAPU8[hex + i] = digits.charCodeAt(i);
    }
});

}  // namespace

std::string pixelHash(std::span<const std::uint8_t> pixels) {
    std::string hex(pixelHashDigits, '0');
    sha256HexInto(pixels.data(), pixels.size(), hex.data());
    return hex;
}
