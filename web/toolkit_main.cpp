// The toolkit in the web page: `mok2dump COMMAND ...` as natively, run by the
// page on the game folder it holds in this module's in-memory file system.
// The page calls main once for each command; between calls the module lives on.

#include <emscripten.h>

#include <string>

#include "formats/image_formats.h"
#include "formats/palette_files.h"
#include "toolkit/command_line.h"
#include "toolkit/page_animation.h"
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

// The toolkit's refusal of a dropped mod, or of a member of a dropped mod
// folder, by its size or number (droppedModSizeRefusal), or "": asked before
// the page copies any of it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* modSizeRefusal(const char* mod, const char* member, double bytes,
                                                           int position) {
    static std::string refusal;
    refusal = droppedModSizeRefusal(mod, member, std::uintmax_t(bytes), std::size_t(position));
    return refusal.c_str();
}

// The frames of a run for the page to play, as pageAnimationFrames gives
// them; the answer lasts until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* animationFramesText(const char* folder, const char* sprites, int palette,
                                                                int centred, const char* namesFile) {
    static std::string text;
    text = pageAnimationFrames(folder, sprites, palette, centred != 0, namesFile);
    return text.c_str();
}

// The names file's names and tags, as pageNameWords gives them.
extern "C" EMSCRIPTEN_KEEPALIVE const char* spriteNameWords(const char* folder, const char* namesFile) {
    static std::string text;
    text = pageNameWords(folder, namesFile);
    return text.c_str();
}

// A burst of saves in the watched folder imported as watch imports it
// (pageWatchBurst); the command's status.
extern "C" EMSCRIPTEN_KEEPALIVE int watchBurst(const char* game, const char* edits, const char* saves, int palette,
                                               int transparent, const char* match) {
    return pageWatchBurst(game, edits, saves, palette, transparent, match);
}
