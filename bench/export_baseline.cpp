// The yardstick for the export: the same 4,600 files, with the same names,
// sizes and write calls, written with plain POSIX calls and nothing else.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "sprites/catalogue.h"

int main() {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    std::vector<unsigned char> header(118, 0);
    std::vector<unsigned char> pixels;
    char name[16];
    for (int sprite = 0; sprite < spriteCount; ++sprite) {
        pixels.assign(static_cast<std::size_t>(spriteByteCount(catalogue[sprite])), 0x5A);
        for (int palette = 0; palette < 10; ++palette) {
            std::snprintf(name, sizeof name, "S%03dP%d.bmp", sprite, palette);
            const int fd = open(name, O_RDWR | O_CREAT | O_TRUNC, 0666);
            if (fd < 0 || write(fd, header.data(), header.size()) != static_cast<ssize_t>(header.size()) ||
                write(fd, pixels.data(), pixels.size()) != static_cast<ssize_t>(pixels.size())) {
                std::perror(name);
                return 1;
            }
            close(fd);
        }
    }
    return 0;
}
