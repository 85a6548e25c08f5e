#pragma once
// A seed corpus file, as every seed maker writes one.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Writes the bytes to `path`; false, with the reason on standard error, when
// that fails.
inline bool writeSeed(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if ((file && std::fclose(file) != 0) || !written) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}
