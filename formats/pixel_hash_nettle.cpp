// A mod's bases by nettle's SHA-256, natively.

#include <array>
#include <cstdio>

#include <nettle/sha2.h>

#include "formats/mod_file.h"

std::string pixelHash(std::span<const std::uint8_t> pixels) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, pixels.size(), pixels.data());
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    std::string hex;
    for (const std::uint8_t byte : digest) {
        // Room for two digits and the terminating zero that snprintf writes; the 02 keeps a
        // leading zero, so byte 5 gives 05 and 32 bytes give 64 digits.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    return hex;
}
