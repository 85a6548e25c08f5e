#include "toolkit/commands/sheet_command.h"

#include <filesystem>
#include <vector>

#include "formats/atlas_write.h"
#include "formats/png_write.h"
#include "formats/sprite_file_name.h"
#include "toolkit/commands/selection.h"
#include "toolkit/commands/sheet_layout.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/output_files.h"
#include "toolkit/game_files/tool_error.h"

namespace fs = std::filesystem;

namespace {

constexpr int atlasIndent = 1;

std::vector<std::uint8_t> textBytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

void runSheet(const SheetRequest& request) {
    const int paletteNumber = request.palette;
    const std::vector<int> sprites = parseSpriteList(request.sprites);
    const std::optional<int>& transparentIndex = request.transparentIndex;
    const fs::path sheetPath(request.output);
    if (imageFormatOfFile(sheetPath.filename().string()) != imageFormatNamed("png")) {
        throw UsageError("-o " + request.output + ": a sheet is a PNG file; name it FILE.png");
    }
    fs::path atlasPath = sheetPath;
    atlasPath.replace_extension(".json");
    const SheetLayout layout = layOutSheet(spriteCatalogue(), sprites, request.width, request.padding);

    const GameFolder game = readGameFolder(request.folder);
    const GameFileGuard guard = guardGameFolder(request.folder);
    refuseOutputFolder(guard, sheetPath.parent_path());
    refuseGameFileOutput(guard, sheetPath);
    refuseGameFileOutput(guard, atlasPath);
    const PaletteRecord& palette = game.palettes[static_cast<std::size_t>(paletteNumber)];
    // The gaps take the padding colour: 0, or the transparent index.
    IndexedImage sheet =
        blankImage(layout.width, layout.height, static_cast<std::uint8_t>(transparentIndex.value_or(0)));
    for (const SheetFrame& frame : layout.frames) {
        pasteImage(sheet, IndexedImage{frame.width, frame.height, spritePixels(game, frame.sprite)}, frame.x,
                   frame.y);
    }
    const AtlasMeta meta{sheetPath.filename().string(), paletteNumber, transparentIndex};
    const std::string atlas = atlasJson(layout.frames, {layout.width, layout.height}, meta).dump(atlasIndent) + "\n";

    writeOutputFile(guard, sheetPath, indexedPngBytes(sheet, palette, transparentIndex));
    try {
        writeOutputFile(guard, atlasPath, textBytes(atlas));
    } catch (const ToolError&) {
        // A sheet without its atlas is half a result.
        removeOutputFile(sheetPath);
        throw;
    }
}
