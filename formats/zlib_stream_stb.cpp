#include "formats/zlib_stream.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

// Only the zlib parts of the two headers: their picture readers and writers
// are not used, and PNG is this folder's own.
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// stb's own default for PNG: the longest hash chain it follows for a match.
constexpr int deflateQuality = 8;

struct FreeWithFree {
    void operator()(void* memory) const { std::free(memory); }
};

}  // namespace

std::vector<std::uint8_t> zlibCompressed(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::bad_alloc();
    }
    int length = 0;
    // stb takes the input as writable, and only reads it.
    const std::unique_ptr<unsigned char, FreeWithFree> stream(stbi_zlib_compress(
        const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), &length, deflateQuality));
    if (!stream) {
        throw std::bad_alloc();
    }
    return {stream.get(), stream.get() + length};
}

bool inflateZlibInto(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out) {
    constexpr auto largest = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (stream.size() > largest || out.size() > largest) {
        return false;
    }
    const int made =
        stbi_zlib_decode_buffer(reinterpret_cast<char*>(out.data()), static_cast<int>(out.size()),
                                reinterpret_cast<const char*>(stream.data()), static_cast<int>(stream.size()));
    return made >= 0 && static_cast<std::size_t>(made) == out.size();
}

bool inflateRawInto(std::span<const std::uint8_t> deflated, std::span<std::uint8_t> out) {
    // stb reads a little past the last code, which a zlib stream's checksum
    // covers and a raw stream's end does not: zeros after the final block are never taken.
    constexpr std::size_t readAhead = 8;
    constexpr auto largest = static_cast<std::size_t>(std::numeric_limits<int>::max()) - readAhead;
    if (deflated.size() > largest || out.size() > largest) {
        return false;
    }
    std::vector<std::uint8_t> padded(deflated.begin(), deflated.end());
    padded.resize(deflated.size() + readAhead);
    const int made =
        stbi_zlib_decode_noheader_buffer(reinterpret_cast<char*>(out.data()), static_cast<int>(out.size()),
                                         reinterpret_cast<const char*>(padded.data()), static_cast<int>(padded.size()));
    return made >= 0 && static_cast<std::size_t>(made) == out.size();
}

std::uint32_t crc32Of(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::bad_alloc();
    }
    // stb takes the input as writable, and only reads it.
    return stbiw__crc32(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}
