// The toolkit in the web page: `mok2dump COMMAND ...` as natively, run by the
// page on the game folder it holds in this module's in-memory file system.
// The page calls main once for each command; between calls the module lives on.

#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "formats/game/palette_bank_file.h"
#include "formats/image_formats.h"
#include "formats/palette_files.h"
#include "toolkit/command_line.h"
#include "toolkit/commands/animate_command.h"
#include "toolkit/commands/selection.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/page_rules.h"

int main(int argc, char** argv) { return runToolkit(argc, argv); }

// The rows of the picture formats' table this build has, for the page's
// choice of --format: "NAME\tABOUT\tCAN" a line, CAN the letters t (a
// transparent index) and s (a scale).
extern "C" EMSCRIPTEN_KEEPALIVE const char* pictureFormatRows() {
    static const std::string rows = [] {
        std::string text;
        for (const ImageFormat& format : imageFormats()) {
            text += std::string(format.name) + '\t' + std::string(format.about) + '\t' +
                    (format.can.transparency ? "t" : "") + (format.can.scale ? "s" : "") + '\n';
        }
        return text;
    }();
    return rows.c_str();
}

// The palette files' formats of the toolkit's table, by the extensions the
// page knows them by: one a line.
extern "C" EMSCRIPTEN_KEEPALIVE const char* paletteFileNames() {
    static const std::string names = [] {
        std::string text;
        for (const PaletteFileFormat& format : paletteFileFormats()) {
            text += std::string(format.name) + '\n';
        }
        return text;
    }();
    return names.c_str();
}

// The toolkit's names for the game folder's files, as pageFolderNames gives them.
extern "C" EMSCRIPTEN_KEEPALIVE const char* folderNames() {
    static const std::string names = pageFolderNames();
    return names.c_str();
}

// What import takes a dropped file as (droppedFileKind); the answer lasts
// until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* editKind(const char* name) {
    static std::string kind;
    kind = droppedFileKind(name);
    return kind.c_str();
}

// The toolkit's refusal of a dropped file of this size, or "": asked before
// the page copies the file at all.
extern "C" EMSCRIPTEN_KEEPALIVE const char* editSizeRefusal(const char* name, double bytes) {
    static std::string refusal;
    refusal = droppedFileSizeRefusal(name, std::uintmax_t(bytes));
    return refusal.c_str();
}

// An animation for the page to play, as animate makes its frames: the
// sprites of a --sprites list in the order given (names and tags from
// `namesFile`, else names.txt in the folder), each on the largest one's
// canvas, in palette `palette`'s colours as the viewer shows them. Lines:
// "WIDTH HEIGHT", the 16 colours as RRGGBB, then a frame a line, its colour
// numbers as hexadecimal digits; or "error", then the toolkit's message.
extern "C" EMSCRIPTEN_KEEPALIVE const char* animationFramesText(const char* folder, const char* sprites, int palette,
                                                                int centred, const char* namesFile) {
    static std::string text;
    try {
        AnimateRequest request;
        request.folder = folder;
        request.palette = parsePaletteNumber(std::to_string(palette));
        request.align = centred != 0 ? CellAlign::centre : CellAlign::topLeft;
        const std::vector<int> list = parseSpriteSequence(sprites, readGameNames(folder, namesFile));
        const GameFolder game = readGameFolder(folder);
        const std::vector<IndexedImage> frames = animationFrames(game, list, request);
        text = std::to_string(frames.front().width) + ' ' + std::to_string(frames.front().height) + '\n';
        constexpr char hex[] = "0123456789ABCDEF";
        for (const PaletteEntry& entry : game.palettes[static_cast<std::size_t>(palette)].entries) {
            for (const std::uint8_t component : {entry.red, entry.green, entry.blue}) {
                const std::uint8_t shown = shownComponent(component);
                text += hex[shown >> 4];
                text += hex[shown & 15];
            }
        }
        text += '\n';
        for (const IndexedImage& frame : frames) {
            for (const std::uint8_t number : frame.pixels) {
                text += hex[number & 15];
            }
            text += '\n';
        }
    } catch (const std::exception& error) {
        text = std::string("error\n") + error.what();
    }
    return text.c_str();
}

// The names and #tags of the names file (`namesFile`, else names.txt in the
// folder), one a line, in the file's order, each once; empty when there is
// none, or "error" and the message.
extern "C" EMSCRIPTEN_KEEPALIVE const char* spriteNameWords(const char* folder, const char* namesFile) {
    static std::string text;
    try {
        std::vector<std::string> words;
        for (const NamesLine& line : readGameNames(folder, namesFile).names.lines) {
            if (!line.name.empty()) {
                words.push_back(line.name);
            }
            for (const std::string& tag : line.tags) {
                words.push_back("#" + tag);
            }
        }
        text.clear();
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (std::find(words.begin(), words.begin() + std::ptrdiff_t(i), words[i]) ==
                words.begin() + std::ptrdiff_t(i)) {
                text += words[i] + '\n';
            }
        }
    } catch (const std::exception& error) {
        text = std::string("error\n") + error.what();
    }
    return text.c_str();
}
