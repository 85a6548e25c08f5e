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

namespace {

// stb works out its pointers from the output's start, so an empty output is
// given an address of its own; there is no room at it, so nothing is written.
char* outputStart(std::span<std::uint8_t> out, char& none) {
    return out.empty() ? &none : reinterpret_cast<char*>(out.data());
}

std::uint32_t adler32Of(std::span<const std::uint8_t> bytes) {
    constexpr std::uint32_t base = 65521;
    std::uint32_t low = 1;
    std::uint32_t high = 0;
    for (const std::uint8_t byte : bytes) {
        low = (low + byte) % base;
        high = (high + low) % base;
    }
    return (high << 16) | low;
}

}  // namespace

bool inflateZlibInto(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out) {
    constexpr auto largest = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (stream.size() > largest || out.size() > largest) {
        return false;
    }
    char none = 0;
    stbi__zbuf inflater{};
    // stb takes the input as writable, and only reads it.
    inflater.zbuffer = const_cast<stbi_uc*>(stream.data());
    inflater.zbuffer_end = inflater.zbuffer + stream.size();
    if (!stbi__do_zlib(&inflater, outputStart(out, none), static_cast<int>(out.size()), 0, 1) ||
        static_cast<std::size_t>(inflater.zout - inflater.zout_start) != out.size()) {
        return false;
    }
    // stb leaves the stream's Adler-32 unchecked: it follows the last block,
    // past the whole bytes stb had read ahead of the last code.
    const std::size_t trailer =
        static_cast<std::size_t>(inflater.zbuffer - stream.data()) - static_cast<std::size_t>(inflater.num_bits / 8);
    if (trailer + 4 > stream.size()) {
        return false;
    }
    const std::uint32_t written = (std::uint32_t{stream[trailer]} << 24) | (std::uint32_t{stream[trailer + 1]} << 16) |
                                  (std::uint32_t{stream[trailer + 2]} << 8) | std::uint32_t{stream[trailer + 3]};
    return written == adler32Of(out);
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
    char none = 0;
    const int made =
        stbi_zlib_decode_noheader_buffer(outputStart(out, none), static_cast<int>(out.size()),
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
