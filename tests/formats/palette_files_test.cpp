// The palette files: each written and read back, the readers on files as
// other programs write them, and the faults they refuse.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "formats/format_error.h"
#include "formats/palette_files.h"
#include "support/test_data.h"

namespace {

// Checks the palette formats in both directions: what the writers produce, byte for byte where the
// layout is fixed, and what the readers make of files from other programs. Formats are fetched
// from the shared table by name, and palettes to write come from a test pattern bank. A reader
// either returns the list of colours or throws FormatError, so the refusal cases need nothing but
// the throw. The tests share no state and can run in any order.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Dereferences the lookup at once. An unknown name gives a null pointer, as the last test here
// shows with "xcf", so pass only names that are in the table.
const PaletteFileFormat& named(std::string_view name) { return *paletteFormatNamed(name); }

// Decodes the whole pattern bank on each call and returns one record by value, so the result
// outlives the temporary bank. number has to be an index into that bank.
PaletteRecord patternPalette(int number) {
    return paletteBankFromBytes(patternPaletteFile())[static_cast<std::size_t>(number)];
}

TEST(PaletteFiles, EveryFormatReadsBackAsTheSixteenColoursInOrder) {
    for (const PaletteFileFormat& format : paletteFileFormats()) {
        for (const int number : {0, 7}) {
            const PaletteRecord palette = patternPalette(number);
            const std::vector<Colour> colours = format.read(format.write(palette, number));
            // Taken straight from the record, not from the file. A mistake that a writer and its
            // reader share, such as both swapping red and blue, would still pass here; only fixed
            // bytes can show it.
            const std::vector<Colour> expected = paletteColours(palette);
            if (format.name == "act") {
                // The table always has 256 places; the count says 16 are used.
                ASSERT_EQ(colours.size(), 16u);
            }
            EXPECT_EQ(colours, expected) << format.name << " palette " << number;
        }
    }
}

TEST(PaletteFiles, TheColourTableIs772BytesWithCountSixteenAndNoTransparentIndex) {
    const std::vector<std::uint8_t> act = named("act").write(patternPalette(2), 2);
    // 256 colours of 3 bytes are 768, plus 4 bytes for the count and the transparent index.
    ASSERT_EQ(act.size(), 772u);
    // Two 16-bit numbers, high byte first: 0x0010 is the count of 16, and 0xFFFF says that no
    // index is transparent.
    EXPECT_EQ(std::vector<std::uint8_t>(act.end() - 4, act.end()), (std::vector<std::uint8_t>{0x00, 0x10, 0xFF, 0xFF}));
    // The 16 colours fill 48 bytes; the unused places, 772 - 48 - 4 = 720 bytes, must be zero.
    EXPECT_EQ(std::vector<std::uint8_t>(act.begin() + 48, act.end() - 4), std::vector<std::uint8_t>(720, 0));
}

TEST(PaletteFiles, TextFormatsOpenWithTheirSignatures) {
    const std::vector<std::uint8_t> gpl = named("gpl").write(patternPalette(3), 3);
    EXPECT_EQ(std::string(gpl.begin(), gpl.begin() + 13), "GIMP Palette\n");
    const std::vector<std::uint8_t> pal = named("pal").write(patternPalette(3), 3);
    // The two lines are 10 and 6 bytes with their CR LF, so the count line starts at byte 16.
    EXPECT_EQ(std::string(pal.begin(), pal.begin() + 16), "JASC-PAL\r\n0100\r\n");
    EXPECT_EQ(std::string(pal.begin() + 16, pal.begin() + 20), "16\r\n");
}

TEST(PaletteFiles, ReadersTakeFilesAsOtherProgramsWriteThem) {
    const std::string gimp =
        "GIMP Palette\r\nName: Dungeon\r\nColumns: 4\r\n# made elsewhere\r\n"
        "  0   0   0\tBlack\r\n255 128\t 7   Orange glow\r\n\r\n 12  34  56\r\n";
    EXPECT_EQ(named("gpl").read(bytesOf(gimp)), (std::vector<Colour>{{0, 0, 0}, {255, 128, 7}, {12, 34, 56}}));

    const std::string jascLf = "JASC-PAL\n0100\n2\n1 2 3\n250 251 252\n";
    EXPECT_EQ(named("pal").read(bytesOf(jascLf)), (std::vector<Colour>{{1, 2, 3}, {250, 251, 252}}));

    // Without the count, a table lists all 256 colours.
    std::vector<std::uint8_t> bareTable(768, 0);
    bareTable[0] = 9;
    bareTable[767] = 200;
    const std::vector<Colour> all = named("act").read(bareTable);
    ASSERT_EQ(all.size(), 256u);
    EXPECT_EQ(all.front(), (Colour{9, 0, 0}));
    EXPECT_EQ(all.back(), (Colour{0, 0, 200}));

    // Lospec's downloads are lower case; a colour copied from a picker keeps its #.
    const std::string lospec = "0d2b45\r\n#FFEC D6\n";
    EXPECT_THROW(named("hex").read(bytesOf(lospec)), FormatError);
    EXPECT_EQ(named("hex").read(bytesOf("0d2b45\r\n#FFECD6\n\n203c56")),
              (std::vector<Colour>{{0x0D, 0x2B, 0x45}, {0xFF, 0xEC, 0xD6}, {0x20, 0x3C, 0x56}}));

    // As Paint.NET saves one: its comment header, alpha first, the alpha not kept.
    const std::string paintDotNet =
        "; paint.net Palette File\r\n; Lines that start with a semicolon are comments\r\n"
        "; Colors are written as 8-digit hexadecimal numbers: aarrggbb\r\n"
        "FF000000\r\nff4080c0\r\n80FFFFFF\r\n";
    EXPECT_EQ(named("txt").read(bytesOf(paintDotNet)),
              (std::vector<Colour>{{0, 0, 0}, {0x40, 0x80, 0xC0}, {0xFF, 0xFF, 0xFF}}));
}

TEST(PaletteFiles, TheHexadecimalFormatsAreWrittenAsTheirProgramsWriteThem) {
    const PaletteRecord palette = patternPalette(4);
    const std::vector<Colour> colours = paletteColours(palette);
    const std::vector<std::uint8_t> lospec = named("hex").write(palette, 4);
    const std::vector<std::uint8_t> paint = named("txt").write(palette, 4);
    char first[16];
    // The expected line is built from the record's first colour, in lower case here and in upper
    // case with FF in front for the other format. The longer one has 10 characters and its
    // terminating zero, which fits the 16 bytes.
    std::snprintf(first, sizeof first, "%02x%02x%02x\n", colours[0].red, colours[0].green, colours[0].blue);
    EXPECT_EQ(std::string(lospec.begin(), lospec.begin() + 7), first);
    // 16 lines of six digits and one LF, with no header.
    EXPECT_EQ(lospec.size(), 16u * 7);
    std::snprintf(first, sizeof first, "FF%02X%02X%02X\r\n", colours[0].red, colours[0].green, colours[0].blue);
    const std::string text(paint.begin(), paint.end());
    EXPECT_TRUE(text.starts_with("; paint.net Palette File\r\n")) << text;
    // The search includes the CR LF before the colour, so the colour must start a line, while the
    // number of comment lines above it is left open.
    EXPECT_NE(text.find(std::string("\r\n") + first), std::string::npos) << text;
}

struct BadFile {
    const char* format;
    std::vector<std::uint8_t> bytes;
    const char* why;
};

TEST(PaletteFiles, ReadersRefuseWhatIsNotSuchAFile) {
    std::vector<std::uint8_t> countZero(772, 0);
    std::vector<std::uint8_t> countTooBig(772, 0);
    countTooBig[768] = 0x01;
    countTooBig[769] = 0x01;
    std::vector<std::uint8_t> notIndexed = named("png").write(patternPalette(1), 1);
    notIndexed[25] = 0;  // IHDR's colour type: grey, with the chunk's checksum made good
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), &notIndexed[12], 17);
    for (int i = 0; i < 4; ++i) {
        notIndexed[29 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    const BadFile cases[] = {
        {"gpl", bytesOf("JASC-PAL\n0100\n0\n"), "another format"},
        {"gpl", bytesOf("GIMP Palette\n1 2\n"), "two numbers"},
        {"gpl", bytesOf("GIMP Palette\n1 2 256\n"), "a component over 255"},
        {"gpl", bytesOf("GIMP Palette\n1 -2 3\n"), "a negative component"},
        {"pal", bytesOf("JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n"), "fewer colours than the count"},
        {"pal", bytesOf("JASC-PAL\n0200\n1\n1 2 3\n"), "another version"},
        {"pal", bytesOf("JASC-PAL\n0100\n1\n1 2 3 4\n"), "four numbers"},
        {"pal", bytesOf("JASC-PAL\n0100\nmany\n"), "no count"},
        {"act", std::vector<std::uint8_t>(48, 0), "a short table"},
        {"act", countZero, "a count of 0"},
        {"act", countTooBig, "a count over 256"},
        {"png", bytesOf("GIMP Palette\n"), "not a PNG"},
        {"png", notIndexed, "a PNG without a palette"},
        {"hex", bytesOf("GIMP Palette\n"), "another format"},
        {"hex", bytesOf("0d2b4\n"), "five digits"},
        {"hex", bytesOf("0d2b45ff\n"), "eight digits"},
        {"hex", bytesOf("0g2b45\n"), "not a hexadecimal digit"},
        {"txt", bytesOf("; comment\n0d2b45\n"), "six digits"},
        {"txt", bytesOf("FF0d2b45 ; inline\n"), "more after the colour"},
    };
    for (const BadFile& c : cases) {
        EXPECT_THROW(named(c.format).read(c.bytes), FormatError) << c.why;
    }
}

TEST(PaletteFiles, FormatNamesAndExtensions) {
    // The lookup ignores a leading dot and letter case, so a file's extension can be passed as it
    // is.
    EXPECT_EQ(paletteFormatNamed(".ACT"), paletteFormatNamed("act"));
    EXPECT_EQ(paletteFormatNamed("Gpl"), paletteFormatNamed("gpl"));
    EXPECT_EQ(paletteFormatNamed("xcf"), nullptr);
    for (const PaletteFileFormat& format : paletteFileFormats()) {
        EXPECT_EQ(paletteFormatNamed(format.name), &format);
    }
    // Spells out the whole table in its order, so adding or moving a format changes this line too.
    EXPECT_EQ(paletteFileExtensions(), ".gpl, .pal, .act, .png, .hex or .txt");
}

}  // namespace
