/*
 * Converts a game palette to and from six file formats. The table `formats` ties each extension to
 * a writer, which takes a PaletteRecord and its number, and a reader, which returns the colours in
 * file order; the functions at the end look formats up there and build or parse file names. The
 * text readers share textLines, which keeps blank lines so that an index still leads to the right
 * line number in a message. Readers throw FormatError for input they cannot take, but none
 * compares the number of colours with what a game palette holds, so that is left to their caller.
 */
#include "formats/palette_files.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dos/rules/dos_names.h"
#include "formats/format_error.h"
#include "formats/game/indexed_image.h"
#include "formats/game/message_text.h"
#include "formats/png_write.h"
#include "formats/read_picture.h"

namespace {

constexpr std::string_view paletteFileStem = "palette";

constexpr std::string_view gplSignature = "GIMP Palette";
constexpr std::string_view jascSignature = "JASC-PAL";
constexpr std::string_view jascVersion = "0100";
constexpr std::size_t actTableColours = 256;
constexpr std::size_t actTableBytes = actTableColours * 3;
constexpr std::size_t actCountBytes = 4;  // colour count, then transparent index
constexpr std::uint16_t actNoTransparentIndex = 0xFFFF;
constexpr int maxComponent = 255;

// ---- writers ----

std::string colourLine(const Colour& colour) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%3d %3d %3d", colour.red, colour.green, colour.blue);
    return text.data();
}

std::vector<std::uint8_t> textBytes(const std::string& text) { return {text.begin(), text.end()}; }

// The text after the tab is the colour's name in this format; readGpl allows it and passes over
// it. The index is there for people, as the order of the lines is what counts.
std::vector<std::uint8_t> gplFile(const PaletteRecord& palette, int paletteNumber) {
    const std::vector<Colour> colours = paletteColours(palette);
    std::string text =
        std::string(gplSignature) + "\nName: Mok2 palette " + std::to_string(paletteNumber) + "\nColumns: 16\n#\n";
    for (std::size_t i = 0; i < colours.size(); ++i) {
        text += colourLine(colours[i]) + "\tIndex " + std::to_string(i) + "\n";
    }
    return textBytes(text);
}

// Paint Shop Pro wrote these on DOS and Windows, with CR LF line ends.
std::vector<std::uint8_t> jascFile(const PaletteRecord& palette, int) {
    const std::vector<Colour> colours = paletteColours(palette);
    std::string text = std::string(jascSignature) + "\r\n" + std::string(jascVersion) + "\r\n" +
                       std::to_string(colours.size()) + "\r\n";
    for (const Colour& colour : colours) {
        text += std::to_string(colour.red) + " " + std::to_string(colour.green) + " " + std::to_string(colour.blue) +
                "\r\n";
    }
    return textBytes(text);
}

// Highest byte first, unlike most DOS data: 16 becomes 00 10.
void putBigEndian16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
}

std::vector<std::uint8_t> actFile(const PaletteRecord& palette, int) {
    const std::vector<Colour> colours = paletteColours(palette);
    // The table has a fixed length, so colours that the palette does not have stay zero, which is
    // black. With 16 colours, 48 bytes are filled, 720 stay zero, and the 4 bytes after them make
    // 772. More than 256 colours would not fit.
    std::vector<std::uint8_t> bytes(actTableBytes, 0);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        bytes[3 * i] = colours[i].red;
        bytes[3 * i + 1] = colours[i].green;
        bytes[3 * i + 2] = colours[i].blue;
    }
    // Without the count a reader would take the zero padding for real black colours.
    putBigEndian16(bytes, static_cast<std::uint16_t>(colours.size()));
    putBigEndian16(bytes, actNoTransparentIndex);
    return bytes;
}

// One row with a pixel for each colour, where pixel i has index i. That shows the palette from
// left to right in order, and the colour count must fit in a byte.
std::vector<std::uint8_t> pngSwatch(const PaletteRecord& palette, int) {
    IndexedImage swatch = blankImage(paletteColourCount, 1, 0);
    for (int i = 0; i < paletteColourCount; ++i) {
        swatch.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    return indexedPngBytes(swatch, palette, std::nullopt);
}

// ---- readers ----

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Windows editors may open a UTF-8 text file with a byte-order mark.
constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

// The lines are views into `bytes`, so the file's data must outlive them. A newline at the very
// end adds no empty line after it.
std::vector<std::string_view> textLines(std::span<const std::uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with(utf8ByteOrderMark)) {
        text.remove_prefix(utf8ByteOrderMark.size());
    }
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(trimmed(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

[[noreturn]] void badLine(std::size_t index, std::string_view what) {
    throw FormatError("line " + std::to_string(index + 1) + ": " + std::string(what));
}

// Reads a decimal number at the front of `text` after blanks and moves past it.
bool takeNumber(std::string_view& text, int& value) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return false;
    }
    text.remove_prefix(first);
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || (stop != text.data() + text.size() && *stop != ' ' && *stop != '\t')) {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
    return true;
}

// "R G B", optionally followed by a name when `nameAllowed`.
Colour colourFromLine(std::string_view line, std::size_t index, bool nameAllowed) {
    std::array<int, 3> components{};
    for (int& component : components) {
        if (!takeNumber(line, component) || component < 0 || component > maxComponent) {
            badLine(index, "not three numbers 0 to 255 (red, green, blue)");
        }
    }
    if (!nameAllowed && !trimmed(line).empty()) {
        badLine(index, "more than three numbers");
    }
    return Colour{static_cast<std::uint8_t>(components[0]), static_cast<std::uint8_t>(components[1]),
                  static_cast<std::uint8_t>(components[2])};
}

// A text shorter than the prefix gives a shorter substr, which simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::vector<Colour> readGpl(std::span<const std::uint8_t> bytes) {
    const std::vector<std::string_view> lines = textLines(bytes);
    if (lines.empty() || lines[0] != gplSignature) {
        throw FormatError("not a GIMP palette (no \"GIMP Palette\" first line)");
    }
    std::vector<Colour> colours;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // These lines are skipped wherever they stand, not just at the top, so a comment between
        // two colours does no harm. Anything else has to be a colour.
        if (line.empty() || startsWith(line, "#") || startsWith(line, "Name:") || startsWith(line, "Columns:")) {
            continue;
        }
        colours.push_back(colourFromLine(line, i, true));
    }
    return colours;
}

std::vector<Colour> readJasc(std::span<const std::uint8_t> bytes) {
    const std::vector<std::string_view> lines = textLines(bytes);
    // The length is tested before the lines are indexed, and it also keeps `lines.size() - 3`
    // further down from wrapping round.
    if (lines.size() < 3 || lines[0] != jascSignature || lines[1] != jascVersion) {
        throw FormatError("not a JASC palette (no \"JASC-PAL\" and \"0100\" lines)");
    }
    std::string_view countText = lines[2];
    int count = 0;
    if (!takeNumber(countText, count) || !trimmed(countText).empty() || count < 0) {
        // Index 2 is the third line, where the count stands.
        badLine(2, "not a colour count");
    }
    const auto wanted = static_cast<std::size_t>(count);
    // Compared before the loop, so a count that is too high cannot lead past the end of `lines`.
    // Lines beyond the count are ignored, and a count of 0 gives no colours.
    if (lines.size() - 3 < wanted) {
        throw FormatError("the file promises " + std::to_string(count) + " colours but holds " +
                          std::to_string(lines.size() - 3));
    }
    std::vector<Colour> colours;
    for (std::size_t i = 3; i < 3 + wanted; ++i) {
        colours.push_back(colourFromLine(lines[i], i, false));
    }
    return colours;
}

std::vector<Colour> readAct(std::span<const std::uint8_t> bytes) {
    // The format has no signature, so the length is the one sign of it: 768 bytes for the table
    // alone, 772 with the count and the transparent index.
    if (bytes.size() != actTableBytes && bytes.size() != actTableBytes + actCountBytes) {
        throw FormatError("not an Adobe colour table (" + std::to_string(bytes.size()) + " bytes, not 768 or 772)");
    }
    std::size_t count = actTableColours;
    if (bytes.size() > actTableBytes) {
        // Two bytes, highest first, so 00 10 is 16 colours and the padding after them is left out.
        // The transparent index in the last two bytes is not read.
        count = static_cast<std::size_t>(bytes[actTableBytes] << 8 | bytes[actTableBytes + 1]);
        if (count == 0 || count > actTableColours) {
            throw FormatError("the colour count " + std::to_string(count) + " is not 1 to 256");
        }
    }
    std::vector<Colour> colours;
    for (std::size_t i = 0; i < count; ++i) {
        colours.push_back(Colour{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]});
    }
    return colours;
}

// The palette of an indexed PNG, in its order, through the same reader as
// the pictures that import takes.
std::vector<Colour> readPngSwatch(std::span<const std::uint8_t> bytes) {
    const Picture picture = readPng(bytes);
    // A picture without indices stores its colours in the pixels, and so has no palette order to
    // take over.
    if (picture.indices.empty()) {
        throw FormatError("not an indexed PNG (no palette to take the colours from)");
    }
    std::vector<Colour> colours;
    for (const Colour& colour : picture.fileColours) {
        colours.push_back(Colour{colour.red, colour.green, colour.blue});
    }
    return colours;
}

// ---- Lospec's .hex and Paint.NET's .txt: a colour a line in hexadecimal ----

constexpr std::string_view paintDotNetComment = ";";
// Written before each colour because the game's colours have no transparency.
constexpr std::uint8_t opaqueAlpha = 0xFF;

// The high half comes first, so 0x3f gives "3f". `digits` must hold the 16 digits in order, and
// the caller picks upper or lower case with it.
void putHexByte(std::string& text, std::uint8_t value, const char* digits) {
    text += digits[value >> 4];
    text += digits[value & 0x0F];
}

// Lospec's palette downloads are lower case, one colour a line, no header.
std::vector<std::uint8_t> lospecFile(const PaletteRecord& palette, int) {
    std::string text;
    for (const Colour& colour : paletteColours(palette)) {
        for (const std::uint8_t component : {colour.red, colour.green, colour.blue}) {
            putHexByte(text, component, "0123456789abcdef");
        }
        text += "\n";
    }
    return textBytes(text);
}

// Paint.NET writes its palettes on Windows: comments, then AARRGGBB in upper case.
std::vector<std::uint8_t> paintDotNetFile(const PaletteRecord& palette, int paletteNumber) {
    std::string text = "; paint.net Palette File\r\n; Mok2 palette " + std::to_string(paletteNumber) + "\r\n";
    for (const Colour& colour : paletteColours(palette)) {
        for (const std::uint8_t component : {opaqueAlpha, colour.red, colour.green, colour.blue}) {
            putHexByte(text, component, "0123456789ABCDEF");
        }
        text += "\r\n";
    }
    return textBytes(text);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // A negative result cannot be mistaken for a digit, as those are 0 to 15.
    return -1;
}

// Exactly `count` bytes as hexadecimal digit pairs; nothing for other text.
std::optional<std::vector<std::uint8_t>> hexBytes(std::string_view text, std::size_t count) {
    // With the length exact, and therefore even, `text[i + 1]` below is always inside the text.
    if (text.size() != 2 * count) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "3f" gives 3 and 15, and 3 * 16 + 15 = 63.
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

// RRGGBB a line; a # before it, as colour pickers copy it, is taken too.
std::vector<Colour> readLospec(std::span<const std::uint8_t> bytes) {
    const std::vector<std::string_view> lines = textLines(bytes);
    std::vector<Colour> colours;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty()) {
            continue;
        }
        // Just one # is taken off and six digits must still follow, so a comment line that starts
        // with # is refused.
        if (startsWith(line, "#")) {
            line.remove_prefix(1);
        }
        const std::optional<std::vector<std::uint8_t>> rgb = hexBytes(line, 3);
        if (!rgb) {
            badLine(i, "not a colour RRGGBB (six hexadecimal digits)");
        }
        colours.push_back(Colour{(*rgb)[0], (*rgb)[1], (*rgb)[2]});
    }
    return colours;
}

// AARRGGBB a line after ; comments. The game's palette has no alpha, so the
// first pair is read and not kept.
std::vector<Colour> readPaintDotNet(std::span<const std::uint8_t> bytes) {
    const std::vector<std::string_view> lines = textLines(bytes);
    std::vector<Colour> colours;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty() || startsWith(line, paintDotNetComment)) {
            continue;
        }
        const std::optional<std::vector<std::uint8_t>> argb = hexBytes(line, 4);
        if (!argb) {
            badLine(i, "not a colour AARRGGBB (eight hexadecimal digits)");
        }
        // Starts at 1 to pass over the alpha: "80FF8000" gives red 255, green 128, blue 0.
        colours.push_back(Colour{(*argb)[1], (*argb)[2], (*argb)[3]});
    }
    return colours;
}

// Each name doubles as the file extension, without its dot. The lookups and the list of extensions
// all run over this table, so a new format needs a row here and its two functions. The order of
// the rows is the order in which the extensions are listed.
constexpr PaletteFileFormat formats[] = {
    {.name = "gpl", .write = gplFile, .read = readGpl},
    {.name = "pal", .write = jascFile, .read = readJasc},
    {.name = "act", .write = actFile, .read = readAct},
    {.name = "png", .write = pngSwatch, .read = readPngSwatch},
    {.name = "hex", .write = lospecFile, .read = readLospec},
    {.name = "txt", .write = paintDotNetFile, .read = readPaintDotNet},
};

}  // namespace

std::span<const PaletteFileFormat> paletteFileFormats() { return formats; }

// Takes "gpl" and ".gpl" alike, in either case. The result points into the static table, so it
// stays valid for the whole run and must not be freed; it is null for an unknown name.
const PaletteFileFormat* paletteFormatNamed(std::string_view name) {
    if (startsWith(name, ".")) {
        name.remove_prefix(1);
    }
    for (const PaletteFileFormat& format : formats) {
        if (sameNameIgnoringCase(format.name, name)) {
            return &format;
        }
    }
    return nullptr;
}

std::string paletteFileExtensions() {
    std::vector<std::string> extensions;
    for (const PaletteFileFormat& format : formats) {
        // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + name.
        std::string extension = ".";
        extension += format.name;
        extensions.push_back(std::move(extension));
    }
    return listInWords(extensions);
}

// Palette 3 as gpl is "palette3.gpl", which parsePaletteFileName takes apart again.
std::string paletteFileName(int paletteNumber, const PaletteFileFormat& format) {
    return std::string(paletteFileStem) + std::to_string(paletteNumber) + "." + std::string(format.name);
}

// Expects a bare file name, as a folder in front would move the dot from its place.
std::optional<PaletteFileName> parsePaletteFileName(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::size_t digit = paletteFileStem.size();
    // The order of the tests matters. Once the dot is known to be right after one character past
    // the stem, at offset 8, `fileName[digit]` exists; a name with no dot, or "palette12.png" with
    // its dot at 9, stops at the first test. One digit is all that is read, so this works for up
    // to 10 palettes.
    if (dot != digit + 1 || !sameNameIgnoringCase(fileName.substr(0, digit), paletteFileStem) ||
        fileName[digit] < '0' || fileName[digit] >= char('0' + paletteCount)) {
        return std::nullopt;
    }
    // The extension is passed with its dot, which paletteFormatNamed takes off.
    const PaletteFileFormat* format = paletteFormatNamed(fileName.substr(dot));
    if (format == nullptr) {
        return std::nullopt;
    }
    return PaletteFileName{fileName[digit] - '0', format};
}

// Colour i of the result is entry i of the palette. The text and ACT writers rely on that order,
// since a colour's index is nothing but its position in those files.
std::vector<Colour> paletteColours(const PaletteRecord& palette) {
    std::vector<Colour> colours;
    for (const PaletteEntry& entry : palette.entries) {
        colours.push_back(colourOf(entry));
    }
    return colours;
}
