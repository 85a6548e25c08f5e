/*
 * Answers the page's questions by handing them to the toolkit's own parsers, limits and name
 * constants, and turns the page's plain values into a watch request. The answers about dropped
 * files come from names and sizes alone; no content is opened here. An empty string means no kind
 * or no refusal. Nothing is caught here, so an exception from a call below goes on to the page's
 * caller.
 */
#include "toolkit/page_rules.h"

#include <optional>
#include <sstream>
#include <vector>

#include "dos/rules/dos_names.h"
#include "formats/game/game_file_names.h"
#include "formats/palette_files.h"
#include "formats/sprite_file_name.h"
#include "toolkit/command_line.h"
#include "toolkit/commands/watch_command.h"
#include "toolkit/game_files/game_files_write.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/game_folder_lock.h"
#include "toolkit/game_files/import_history.h"
#include "toolkit/import/mod_source.h"

namespace {

constexpr std::string_view atlasExtension = ".json";
// The page's choice of colours that stands for --by-index beside --match's names.
constexpr std::string_view byIndexChoice = "by-index";

// The length is compared first because the subtraction would wrap for a text shorter than the
// ending, and substr would then throw.
bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && sameNameIgnoringCase(text.substr(text.size() - ending.size()), ending);
}

}  // namespace

std::string pageFolderNames() {
    std::string text;
    for (const auto& [key, value] : {std::pair<std::string_view, std::string_view>{"archive", spriteArchiveFileName},
                                     {"data", spriteDataFileName},
                                     {"bank", paletteBankFileName},
                                     {"kept", keptOriginalSuffix},
                                     {"history", historyFolderName},
                                     {"lock", lockFileName}}) {
        text += std::string(key) + '\t' + std::string(value) + '\n';
    }
    return text;
}

std::string droppedFileKind(std::string_view name) {
    // The order decides: a readable sprite name wins over the later tests, while a sprite name in
    // a format that cannot be read falls through to them.
    if (const std::optional<SpriteFileName> sprite = parseSpriteFileName(name); sprite && sprite->format->can.read) {
        return "picture";
    }
    if (endsWithIgnoringCase(name, atlasExtension)) {
        return "atlas";
    }
    if (const std::optional<PaletteFileName> palette = parsePaletteFileName(name)) {
        return "palette " + std::to_string(palette->palette);
    }
    // The extension is passed with its dot, so "a.b.c" asks for ".c"; a name with no dot has no
    // kind.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && paletteFormatNamed(name.substr(dot)) != nullptr) {
        return "palette";
    }
    return "";
}

std::string droppedFileSizeRefusal(std::string_view name, std::uintmax_t bytes) {
    // A file of exactly the limit is still accepted.
    return bytes > largestInputFileBytes ? tooLongToRead(std::string(name), bytes, largestInputFileBytes) : "";
}

std::string droppedModSizeRefusal(const std::string& mod, const std::string& member, std::uintmax_t bytes,
                                  std::size_t position) {
    return modSizeRefusal(mod, member, bytes, position);
}

int pageWatchBurst(const std::string& game, const std::string& edits, const std::string& saves, int palette,
                   int transparent, std::string_view match) {
    WatchRequest request;
    request.folder = game;
    request.watched = edits;
    // Zero is a real choice, so only a negative number leaves the request's default alone.
    if (palette >= 0) {
        request.palette = palette;
    }
    if (transparent >= 0) {
        request.transparentIndex = transparent;
    }
    // A name that fits no row leaves the default match in place.
    for (const ColourMatchName& row : colourMatchNames) {
        if (match == row.name) {
            request.colours.match = row.match;
        }
    }
    request.colours.byIndex = match == byIndexChoice;
    std::vector<std::string> names;
    std::istringstream lines(saves);
    // Blank lines are dropped, so "a\n\nb\n" gives a and b, and an empty text gives no names.
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            names.push_back(line);
        }
    }
    return runWatchBurst(request, names);
}
