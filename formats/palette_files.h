#pragma once
// One palette in the file formats that editors load: GIMP's .gpl, the JASC
// .pal, Adobe's .act colour table, a 16 x 1 indexed PNG swatch, Lospec's
// .hex and Paint.NET's .txt. Writers and readers both; the readers take files
// written by other programs too.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/game/colour.h"
#include "formats/game/palette_bank_file.h"

// One row a format, which `palettes`, `import-palette` and `watch` all take.
// A new format is its reader and writer and a row in palette_files.cpp.
struct PaletteFileFormat {
    std::string_view name;  // as --format takes it, and the file's extension without its dot: gpl
    // The whole file for palette number `paletteNumber` of the bank.
    std::vector<std::uint8_t> (*write)(const PaletteRecord& palette, int paletteNumber) = nullptr;
    // Every colour the file lists, in its order. Throws FormatError with the
    // reason (the caller adds the file's name) when the bytes are not such a file.
    std::vector<Colour> (*read)(std::span<const std::uint8_t> bytes) = nullptr;
};

// In the order --format lists them and `palettes` writes them.
std::span<const PaletteFileFormat> paletteFileFormats();

// The format of a name or extension ("pal", ".PAL"), matched without regard to case.
const PaletteFileFormat* paletteFormatNamed(std::string_view name);

// ".gpl, .pal, .act, .png, .hex or .txt", for messages.
std::string paletteFileExtensions();

// "palette3.gpl": the name `palettes` gives palette N's file of a format.
std::string paletteFileName(int paletteNumber, const PaletteFileFormat& format);

struct PaletteFileName {
    int palette = 0;
    const PaletteFileFormat* format = nullptr;
};
// The palette and format such a name stands for, in any case; nothing for
// any other name.
std::optional<PaletteFileName> parsePaletteFileName(std::string_view fileName);

// The 16 colours of a palette record, in order.
std::vector<Colour> paletteColours(const PaletteRecord& palette);
