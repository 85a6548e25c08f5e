#include "toolkit/export_command.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "export/bmp_header.h"
#include "export/bmp_writer.h"
#include "toolkit/command_options.h"
#include "toolkit/game_folder.h"
#include "toolkit/output_files.h"
#include "toolkit/png_write.h"
#include "toolkit/progress.h"
#include "toolkit/selection.h"
#include "toolkit/tool_error.h"

namespace fs = std::filesystem;

namespace {

constexpr int largestScale = 16;

enum class ImageFormat { png, bmp };

struct ExportPlan {
    ImageFormat format = ImageFormat::png;
    std::vector<int> sprites;
    std::vector<int> palettes;
    std::optional<int> transparentIndex;
    int scale = 1;
};

// Every argument checked before anything is read or written.
ExportPlan planExport(const ExportRequest& request) {
    ExportPlan plan;
    plan.format = request.format == "bmp" ? ImageFormat::bmp : ImageFormat::png;
    plan.sprites = parseSpriteList(request.sprites);
    plan.palettes = parsePaletteChoice(request.palette);
    plan.transparentIndex = chosenTransparentIndex(request.transparentIndex);
    plan.scale = request.scale;
    if (plan.format == ImageFormat::bmp && (plan.transparentIndex || plan.scale != 1)) {
        throw UsageError("--transparent and --scale are for PNG; BMP files are written as the viewer writes them");
    }
    return plan;
}

fs::path exportFileName(ImageFormat format, int palette, int sprite) {
    fs::path name = makeDumpFileName(static_cast<std::int16_t>(palette), static_cast<std::int16_t>(sprite));
    if (format == ImageFormat::png) {
        name.replace_extension(".png");
    }
    return name;
}

}  // namespace

CLI::App* addExportCommand(CLI::App& app, ExportRequest& request) {
    CLI::App* command = app.add_subcommand("export", "one file per sprite and palette, S042P3.png and so on");
    addFolderOption(*command, request.folder);
    addOutputOption(*command, request.output, "OUT", "folder for the files (made if missing)");
    command->add_option("--format", request.format, "png (indexed, the game's colour numbers) or bmp (as the viewer)")
        ->check(CLI::IsMember({"png", "bmp"}))
        ->option_text("png|bmp");
    command->add_option("--palette", request.palette, "palette number 0-9, or all (default)")->option_text("N|all");
    addSpritesOption(*command, request.sprites);
    addTransparentOption(*command, request.transparentIndex);
    command->add_option("--scale", request.scale, "enlarge K times, nearest neighbour (1-16)")
        ->option_text("K")
        ->check(CLI::Range(1, largestScale));
    return command;
}

void runExport(const ExportRequest& request) {
    const ExportPlan plan = planExport(request);
    const GameFolder game = readGameFolder(request.folder);
    const fs::path folder(request.output);
    makeOutputFolder(folder);

    BmpHeader header;
    initBmpHeader(header);
    Progress progress("export", static_cast<int>(plan.sprites.size() * plan.palettes.size()));
    for (const int sprite : plan.sprites) {
        const SpriteEntry& entry = game.catalogue[static_cast<std::size_t>(sprite)];
        IndexedImage image{entry.width, entry.height, spritePixels(game, sprite)};
        if (plan.scale != 1) {
            image = enlargedImage(image, plan.scale);
        }
        for (const int palette : plan.palettes) {
            const PaletteRecord& colours = game.palettes[static_cast<std::size_t>(palette)];
            const std::vector<std::uint8_t> bytes =
                plan.format == ImageFormat::bmp
                    ? bmpFileBytes(header, colours, image.width, image.height, image.pixels)
                    : indexedPngBytes(image, colours, plan.transparentIndex);
            writeOutputFile(folder / exportFileName(plan.format, palette, sprite), bytes);
            advanceProgress(progress);
        }
    }
}
