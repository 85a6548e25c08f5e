#include "toolkit/import/palette_import.h"

#include <cstddef>

#include "formats/colour.h"
#include "formats/format_error.h"
#include "formats/palette_files.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/plural.h"
#include "toolkit/game_files/tool_error.h"

namespace {

// The game's colour registers hold 6 bits a channel, so colours that differ
// only below that look alike on its screen: the entries that will look
// different from the file, each with what the game shows; empty when none.
std::string coloursTheGameShowsOtherwise(const std::vector<Colour>& colours) {
    std::string list;
    std::size_t count = 0;
    for (std::size_t e = 0; e < colours.size(); ++e) {
        const Colour& c = colours[e];
        const Colour shown{shownComponent(c.red), shownComponent(c.green), shownComponent(c.blue)};
        if (shown != c) {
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

}  // namespace

PaletteFromFile readPaletteForImport(const std::filesystem::path& file, const std::string& label) {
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
    if (colours.size() < std::size_t(paletteColourCount)) {
        throw ToolError(label + ": " + plural(colours.size(), "colour", "colours") + "; a palette has " +
                        std::to_string(paletteColourCount));
    }
    PaletteFromFile taken;
    if (colours.size() > std::size_t(paletteColourCount)) {
        taken.notes.push_back(std::to_string(colours.size()) + " colours; only the first " +
                              std::to_string(paletteColourCount) + " are taken");
        colours.resize(std::size_t(paletteColourCount));
    }
    if (std::string note = coloursTheGameShowsOtherwise(colours); !note.empty()) {
        taken.notes.push_back(std::move(note));
    }
    for (std::size_t e = 0; e < std::size_t(paletteColourCount); ++e) {
        taken.record.entries[e] = paletteEntryOf(colours[e]);
    }
    return taken;
}

int changedColourCount(const PaletteRecord& before, const PaletteRecord& after) {
    int changed = 0;
    for (std::size_t e = 0; e < std::size_t(paletteColourCount); ++e) {
        const PaletteEntry& now = after.entries[e];
        const PaletteEntry& was = before.entries[e];
        changed += now.blue != was.blue || now.green != was.green || now.red != was.red;
    }
    return changed;
}
