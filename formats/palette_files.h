#pragma once
// One palette in the file formats that editors load: GIMP's .gpl, the JASC
// .pal, Adobe's .act colour table and a 16 x 1 indexed PNG swatch. Writers
// and readers both; the readers take files written by other programs too.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/colour.h"
#include "formats/palette_bank_file.h"

enum class PaletteFileFormat { gpl, jasc, act, png };

inline constexpr PaletteFileFormat allPaletteFileFormats[] = {PaletteFileFormat::gpl, PaletteFileFormat::jasc,
                                                             PaletteFileFormat::act, PaletteFileFormat::png};

// The name the command line uses ("gpl", "pal", "act", "png"), which is also
// the file's extension without the dot.
std::string_view paletteFormatName(PaletteFileFormat format);
// The format of a name or extension ("pal", ".PAL"), matched without regard to case.
std::optional<PaletteFileFormat> paletteFormatNamed(std::string_view name);

// "palette3.gpl": the name `palettes` gives palette N's file of a format.
std::string paletteFileName(int paletteNumber, PaletteFileFormat format);

struct PaletteFileName {
    int palette = 0;
    PaletteFileFormat format = PaletteFileFormat::gpl;
};
// The palette and format such a name stands for, in any case; nothing for
// any other name.
std::optional<PaletteFileName> parsePaletteFileName(std::string_view fileName);

// The 16 colours of a palette record, in order.
std::vector<Colour> paletteColours(const PaletteRecord& palette);

// The whole file for palette number `paletteNumber` of the bank.
std::vector<std::uint8_t> paletteFileBytes(PaletteFileFormat format, const PaletteRecord& palette,
                                           int paletteNumber);

// Every colour the file lists, in its order. Throws FormatError with the reason
// (the caller adds the file's name) when the bytes are not such a file.
std::vector<Colour> readPaletteFile(PaletteFileFormat format, std::span<const std::uint8_t> bytes);
