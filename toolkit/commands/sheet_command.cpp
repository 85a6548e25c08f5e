/*
 * Pastes chosen sprites onto one picture and writes it with a JSON atlas and, on request, a .tsx
 * tileset. runSheet reads the names and arguments, computes a layout, checks the output paths and
 * names, and only then makes folders and builds the files. The picture, the atlas and the tileset
 * all draw on the same layout, which is what keeps them in agreement about where each sprite lies.
 * The finished contents are held in memory and written in one call.
 */
#include "toolkit/commands/sheet_command.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/atlas_write.h"
#include "formats/game/message_text.h"
#include "formats/image_formats.h"
#include "formats/sprite_file_name.h"
#include "formats/tileset_write.h"
#include "toolkit/commands/selection.h"
#include "toolkit/commands/sheet_layout.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/output_files.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

constexpr int atlasIndent = 1;

std::vector<std::uint8_t> textBytes(const std::string& text) { return {text.begin(), text.end()}; }

// The wanted extension must be lower case and include its dot, as path::extension gives it.
// "WALK.TSX" matches ".tsx", but a file called just ".tsx" does not, since the library sees that
// as a name without an extension.
bool hasExtension(const fs::path& path, std::string_view lowerCase) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == lowerCase;
}

// The tileset names its picture as a path from its own folder.
std::string imageFromTileset(const fs::path& sheetPath, const fs::path& tilesetPath) {
    // Both paths are made absolute and normal first, because lexically_relative compares them by
    // text alone. A sheet at out/walk.png seen from out/maps/walk.tsx becomes "../walk.png";
    // generic_string keeps the slashes forward on every platform.
    return fs::absolute(sheetPath)
        .lexically_normal()
        .lexically_relative(fs::absolute(tilesetPath).lexically_normal().parent_path())
        .generic_string();
}

// Each frame's sprite's name, or empty.
std::vector<std::string> frameSpriteNames(const SheetLayout& layout, const GameNames& names) {
    std::vector<std::string> spriteNames;
    // Keeps one entry per frame, empty ones included, so that a name's index is its frame's index.
    for (const SheetFrame& frame : layout.frames) {
        spriteNames.push_back(spriteName(names.names, frame.sprite));
    }
    return spriteNames;
}

TilesetMeta tilesetMeta(const SheetLayout& layout, const fs::path& sheetPath, const fs::path& tilesetPath,
                        const SheetRequest& request, const GameNames& names) {
    // The fields are filled by position, so two neighbouring numbers swapped here, such as width
    // and height, would still compile and describe a wrong grid.
    TilesetMeta meta{tilesetPath.stem().string(),
                     imageFromTileset(sheetPath, tilesetPath),
                     layout.width,
                     layout.height,
                     layout.cellWidth,
                     layout.cellHeight,
                     request.padding,
                     layout.columns,
                     {},
                     frameSpriteNames(layout, names)};
    for (const SheetFrame& frame : layout.frames) {
        meta.sprites.push_back(frame.sprite);
    }
    meta.palette = request.palette;
    meta.transparentIndex = request.transparentIndex;
    meta.align = request.align;
    return meta;
}

// A name the atlas or the tileset gives is text their readers take back as
// it is: UTF-8 (which JSON and XML require) without control characters
// (which import refuses in an atlas, as they would reach a terminal).
void refuseUnwritableName(const std::string& text, const std::string& named, const std::string& cannot) {
    // Text is accepted only if printable leaves it unchanged. The error shows the printable form,
    // so the refused characters are not echoed raw.
    if (printable(text) != text) {
        throw UsageError(named + ": " + cannot + " \"" + printable(text) +
                         "\": not UTF-8 text without control characters");
    }
}

// The folder a file goes in: "." for a bare name.
fs::path folderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

}  // namespace

void runSheet(const SheetRequest& request) {
    const int paletteNumber = request.palette;
    const GameNames names = readGameNames(request.folder, request.names);
    const std::vector<int> sprites = parseSpriteList(request.sprites, names);
    const std::optional<int>& transparentIndex = request.transparentIndex;
    const fs::path sheetPath(request.output);
    // The file name alone decides the picture format; there is no separate format option here, so
    // a name that fits none is refused.
    const ImageFormat* format = imageFormatOfFile(sheetPath.filename().string());
    if (format == nullptr) {
        throw UsageError("-o " + request.output + ": a sheet is a picture file; name it " + imageFileNames());
    }
    refuseUnableFormat(*format, "--transparent", &ImageFormatCan::transparency, transparentIndex.has_value());
    fs::path atlasPath = sheetPath;
    // The atlas goes beside the sheet under the same stem: out/walk.png gives out/walk.json.
    atlasPath.replace_extension(".json");
    const fs::path tilesetPath(request.tileset);
    if (!request.tileset.empty() && !hasExtension(tilesetPath, ".tsx")) {
        throw UsageError("--tileset " + request.tileset + ": a tileset is a .tsx file; name it FILE.tsx");
    }
    // The layout needs only the catalogue and the request, none of the game's pixels. The cell
    // size and alignment matter to the grid alone.
    const SheetLayout layout = request.grid ? layOutGrid(builtCatalogue(), sprites, request.width, request.padding,
                                                         request.cell, request.align)
                                            : layOutSheet(builtCatalogue(), sprites, request.width, request.padding);

    const GameFolder game = readGameFolder(request.folder);
    const GameFileGuard guard = guardGameFolder(request.folder);
    const std::string sheetNamed = "-o " + request.output;
    const std::string tilesetNamed = "--tileset " + request.tileset;
    refuseOutputFolder(guard, sheetPath.parent_path(), sheetNamed);
    refuseGameFileOutput(guard, sheetPath);
    refuseGameFileOutput(guard, atlasPath);
    if (!request.tileset.empty()) {
        refuseOutputFolder(guard, tilesetPath.parent_path(), tilesetNamed);
        refuseGameFileOutput(guard, tilesetPath);
    }
    refuseUnwritableName(sheetPath.filename().string(), sheetNamed, "the atlas cannot name the sheet");
    if (!request.tileset.empty()) {
        refuseUnwritableName(tilesetPath.stem().string(), tilesetNamed, "the tileset cannot be named");
        // The relative path can bring in folder names that neither file name holds, so it is
        // checked as well.
        refuseUnwritableName(imageFromTileset(sheetPath, tilesetPath), tilesetNamed,
                             "the tileset cannot name the sheet");
    }
    // Every name is checked before a folder is made.
    makeOutputFolder(folderOf(sheetPath));
    if (!request.tileset.empty()) {
        makeOutputFolder(folderOf(tilesetPath));
    }
    // Indexed without a check here, so the request must already hold a valid palette number.
    const PaletteRecord& palette = game.palettes[static_cast<std::size_t>(paletteNumber)];
    // The gaps take the padding colour: 0, or the transparent index.
    IndexedImage sheet =
        blankImage(layout.width, layout.height, static_cast<std::uint8_t>(transparentIndex.value_or(0)));
    for (const SheetFrame& frame : layout.frames) {
        // The size is paired with the sprite's own pixels, so the frame must carry the sprite's
        // size and not that of a grid cell around it.
        pasteImage(sheet, IndexedImage{frame.width, frame.height, spritePixels(game, frame.sprite)}, frame.x, frame.y);
    }
    // A bare file name is enough here because the atlas lies in the sheet's folder; the tileset
    // may lie elsewhere and takes a relative path instead.
    const AtlasMeta meta{sheetPath.filename().string(), paletteNumber, transparentIndex,
                         frameSpriteNames(layout, names)};
    const std::string atlas = atlasJson(layout.frames, {layout.width, layout.height}, meta).dump(atlasIndent) + "\n";

    // The sheet, its atlas and its tileset are one result: all three are put in place, or none.
    const OutputFolder sheetFolder(guard, sheetPath.parent_path(), sheetNamed);
    std::vector<OutputFile> files = {
        {&sheetFolder, sheetPath.filename().string(), format->write(sheet, palette, transparentIndex)},
        {&sheetFolder, atlasPath.filename().string(), textBytes(atlas)},
    };
    // Declared outside the branch because files keeps its address: it must live until
    // writeOutputFiles has run.
    std::optional<OutputFolder> tilesetFolder;
    if (!request.tileset.empty()) {
        tilesetFolder.emplace(guard, tilesetPath.parent_path(), tilesetNamed);
        files.push_back({&*tilesetFolder, tilesetPath.filename().string(),
                         textBytes(tilesetXml(tilesetMeta(layout, sheetPath, tilesetPath, request, names)))});
    }
    writeOutputFiles(files);
}
