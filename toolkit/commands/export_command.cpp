#include "toolkit/commands/export_command.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/image_formats.h"
#include "formats/sprite_file_name.h"
#include "toolkit/commands/progress.h"
#include "toolkit/commands/selection.h"
#include "toolkit/commands/worker_pool.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/output_files.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

struct ExportPlan {
    const ImageFormat* format = nullptr;
    std::vector<int> sprites;
    std::vector<std::string> spriteNames;  // each sprite's in its file's name, or empty
    std::vector<int> palettes;
    std::optional<int> transparentIndex;
    int scale = 1;
    bool keepExisting = false;
};

// Every argument checked before anything is read or written.
ExportPlan planExport(const ExportRequest& request) {
    ExportPlan plan;
    plan.format = request.format;
    const GameNames names = readGameNames(request.folder, request.names);
    if (request.named && names.file.empty()) {
        throw UsageError(std::string("--named: no names file was read (") + std::string(namesFileName) +
                         " in the game folder, or --names FILE)");
    }
    plan.sprites = parseSpriteList(request.sprites, names);
    for (const int sprite : plan.sprites) {
        plan.spriteNames.push_back(request.named ? spriteName(names.names, sprite) : std::string());
    }
    plan.palettes = request.palettes;
    plan.transparentIndex = request.transparentIndex;
    plan.scale = request.scale;
    plan.keepExisting = request.keepExisting;
    refuseUnableFormat(*plan.format, "--transparent", &ImageFormatCan::transparency, plan.transparentIndex.has_value());
    refuseUnableFormat(*plan.format, "--scale", &ImageFormatCan::scale, plan.scale != 1);
    return plan;
}

// The first failure in export order, whichever worker met it.
struct ExportFailure {
    std::size_t position = 0;
    std::string reason;
};

// What the workers share: each takes the next sprite and writes all its files.
struct ExportRun {
    const ExportPlan& plan;
    const GameFolder& game;
    const OutputFolder& output;
    Progress& progress;
    std::mutex lock{};  // guards the progress bar and the failure
    std::optional<ExportFailure> failure{};
};

void writeExportFile(const ExportRun& run, const std::string& name, std::span<const std::uint8_t> bytes) {
    if (run.plan.keepExisting) {
        writeNewOutputFile(run.output, name, bytes);
    } else {
        writeOutputFile(run.output, name, bytes);
    }
}

void exportSprite(ExportRun& run, std::size_t n) {
    const ExportPlan& plan = run.plan;
    const int sprite = plan.sprites[n];
    const SpriteEntry& entry = run.game.catalogue[static_cast<std::size_t>(sprite)];
    IndexedImage image{entry.width, entry.height, spritePixels(run.game, sprite)};
    if (plan.scale != 1) {
        image = enlargedImage(image, plan.scale);
    }
    const ImageFormat& format = *plan.format;
    std::vector<std::uint8_t> file;
    for (const int palette : plan.palettes) {
        const PaletteRecord& colours = run.game.palettes[static_cast<std::size_t>(palette)];
        file = file.empty() || format.repaint == nullptr ? format.write(image, colours, plan.transparentIndex)
                                                         : format.repaint(std::move(file), colours);
        writeExportFile(run, namedSpriteFileName(format, palette, sprite, plan.spriteNames[n]), file);
        const std::lock_guard hold(run.lock);
        advanceProgress(run.progress);
    }
}

// One sprite's files, on a worker: false once a file fails.
bool exportNext(ExportRun& run, std::size_t n) {
    try {
        exportSprite(run, n);
        return true;
    } catch (const std::exception& error) {
        // Nothing may leave a worker thread: the first failure is reported once all have stopped.
        const std::lock_guard hold(run.lock);
        if (!run.failure || n < run.failure->position) {
            run.failure = ExportFailure{n, error.what()};
        }
        return false;
    }
}

}  // namespace

void runExport(const ExportRequest& request) {
    const ExportPlan plan = planExport(request);
    const GameFolder game = readGameFolder(request.folder);
    const GameFileGuard guard = guardGameFolder(request.folder);
    const fs::path folder(request.output);
    const std::string named = request.outputNamed.empty() ? "-o " + request.output : request.outputNamed;
    refuseOutputFolder(guard, folder, named);
    // Every name checked before the first file is written.
    for (std::size_t n = 0; n < plan.sprites.size(); ++n) {
        for (const int palette : plan.palettes) {
            refuseGameFileOutput(
                guard, folder / namedSpriteFileName(*plan.format, palette, plan.sprites[n], plan.spriteNames[n]));
        }
    }
    makeOutputFolder(folder);
    const OutputFolder output(guard, folder, named);

    Progress progress("export", static_cast<int>(plan.sprites.size() * plan.palettes.size()));
    ExportRun run{.plan = plan, .game = game, .output = output, .progress = progress};
    // Creating and closing files waits on the file system more than on the
    // processor, so a few workers overlap those waits.
    shareWork(plan.sprites.size(), [&run](std::size_t n) { return exportNext(run, n); });
    if (run.failure) {
        throw ToolError(run.failure->reason);
    }
}
