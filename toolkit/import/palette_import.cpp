/*
 * Turns a palette file into a game palette record and compares two records colour by colour. The
 * file's extension picks the reader, the colour count is brought to exactly one palette, and what
 * was cut off is told in a note. The two comparing functions share sameColour, so they agree on
 * which entries changed.
 */
#include "toolkit/import/palette_import.h"

#include <cstddef>
#include <optional>

#include "formats/format_error.h"
#include "formats/game/colour.h"
#include "formats/game/game_file_names.h"
#include "formats/game/message_text.h"
#include "formats/palette_files.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/tool_error.h"

namespace {

// The reserved value is left out, so entries that differ only there count as the same colour.
bool sameColour(const PaletteEntry& a, const PaletteEntry& b) {
    return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

}  // namespace

// Returns an empty string when there is nothing to tell.
std::string coloursTheGameShowsOtherwise(const PaletteRecord& before, const PaletteRecord& after) {
    std::string list;
    std::size_t count = 0;
    for (std::size_t e = 0; e < std::size_t(paletteColourCount); ++e) {
        const Colour c{after.entries[e].red, after.entries[e].green, after.entries[e].blue};
        const Colour shown{shownComponent(c.red), shownComponent(c.green), shownComponent(c.blue)};
        // Only entries the import changes are listed; a colour that was already in the palette and
        // is shown differently is not news to the user.
        if (shown != c && !sameColour(before.entries[e], after.entries[e])) {
            list += (count++ == 0 ? "" : ", ") + std::string("entry ") + std::to_string(e) + " " + hexColour(c) +
                    " shows as " + hexColour(shown);
        }
    }
    if (count == 0) {
        return {};
    }
    return "the game shows 6 bits a channel, so " + plural(count, "colour looks", "colours look") +
           " different there: " + list;
}

PaletteFromFile readPaletteForImport(const std::filesystem::path& file, const std::string& label) {
    // The format is chosen by the extension alone, before the file is opened, so a misnamed file
    // reaches the wrong reader.
    const PaletteFileFormat* format = paletteFormatNamed(file.extension().string());
    if (format == nullptr) {
        throw ToolError(label + ": not a palette file (" + paletteFileExtensions() + ")");
    }
    // readWholeFile names the file itself; the readers give only the reason.
    const std::vector<std::uint8_t> bytes = readWholeFile(file, largestInputFileBytes);
    std::vector<Colour> colours;
    try {
        colours = format->read(bytes);
    } catch (const FormatError& error) {
        throw ToolError(label + ": " + error.what());
    }
    // Too few colours are refused, not filled up, since the loop below reads one for each entry of
    // the record.
    if (colours.size() < std::size_t(paletteColourCount)) {
        throw ToolError(label + ": " + plural(colours.size(), "colour", "colours") + "; a palette has " +
                        std::to_string(paletteColourCount));
    }
    PaletteFromFile taken;
    if (colours.size() > std::size_t(paletteColourCount)) {
        // The note is written before the resize, which would lose the file's own count.
        taken.notes.push_back(std::to_string(colours.size()) + " colours; only the first " +
                              std::to_string(paletteColourCount) + " are taken");
        colours.resize(std::size_t(paletteColourCount));
    }
    for (std::size_t e = 0; e < std::size_t(paletteColourCount); ++e) {
        taken.record.entries[e] = paletteEntryOf(colours[e]);
    }
    return taken;
}

// Counts changed entries, not channels: one that differs in red and blue adds 1.
int changedColourCount(const PaletteRecord& before, const PaletteRecord& after) {
    int changed = 0;
    for (std::size_t e = 0; e < std::size_t(paletteColourCount); ++e) {
        changed += !sameColour(before.entries[e], after.entries[e]);
    }
    return changed;
}
