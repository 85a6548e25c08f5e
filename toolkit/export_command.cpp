#include "toolkit/export_command.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "formats/image_formats.h"
#include "formats/sprite_file_name.h"
#include "toolkit/game_folder.h"
#include "toolkit/output_files.h"
#include "toolkit/progress.h"
#include "toolkit/selection.h"
#include "toolkit/tool_error.h"

namespace fs = std::filesystem;

namespace {

constexpr int maxExportWorkers = 8;

struct ExportPlan {
    const ImageFormat* format = nullptr;
    std::vector<int> sprites;
    std::vector<int> palettes;
    std::optional<int> transparentIndex;
    int scale = 1;
    bool keepExisting = false;
};

// Every argument checked before anything is read or written.
ExportPlan planExport(const ExportRequest& request) {
    ExportPlan plan;
    plan.format = request.format;
    plan.sprites = parseSpriteList(request.sprites);
    plan.palettes = request.palettes;
    plan.transparentIndex = request.transparentIndex;
    plan.scale = request.scale;
    plan.keepExisting = request.keepExisting;
    if (plan.format->asTheViewer && (plan.transparentIndex || plan.scale != 1)) {
        throw UsageError("--transparent and --scale are for PNG; BMP files are written as the viewer writes them");
    }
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
    const GameFileGuard& guard;
    const fs::path& folder;
    Progress& progress;
    std::atomic<std::size_t> nextSprite{0};
    std::atomic<bool> stopped{false};
    std::mutex lock{};   // guards the progress bar and the failure
    std::optional<ExportFailure> failure{};
};

void writeExportFile(const ExportRun& run, const fs::path& path, std::span<const std::uint8_t> bytes) {
    if (run.plan.keepExisting) {
        writeNewOutputFile(run.guard, path, bytes);
    } else {
        writeOutputFile(run.guard, path, bytes);
    }
}

void exportSprite(ExportRun& run, int sprite) {
    const ExportPlan& plan = run.plan;
    const SpriteEntry& entry = run.game.catalogue[static_cast<std::size_t>(sprite)];
    IndexedImage image{entry.width, entry.height, spritePixels(run.game, sprite)};
    if (plan.scale != 1) {
        image = enlargedImage(image, plan.scale);
    }
    const ImageFormat& format = *plan.format;
    std::vector<std::uint8_t> file;
    for (const int palette : plan.palettes) {
        const PaletteRecord& colours = run.game.palettes[static_cast<std::size_t>(palette)];
        const fs::path path = run.folder / spriteFileName(format, palette, sprite);
        file = file.empty() || format.repaint == nullptr ? format.write(image, colours, plan.transparentIndex)
                                                         : format.repaint(std::move(file), colours);
        writeExportFile(run, path, file);
        const std::lock_guard hold(run.lock);
        advanceProgress(run.progress);
    }
}

void exportWorker(ExportRun& run) {
    for (std::size_t n = run.nextSprite++; n < run.plan.sprites.size() && !run.stopped; n = run.nextSprite++) {
        try {
            exportSprite(run, run.plan.sprites[n]);
        } catch (const std::exception& error) {
            // Nothing may leave a worker thread: the first failure is reported once all have stopped.
            const std::lock_guard hold(run.lock);
            if (!run.failure || n < run.failure->position) {
                run.failure = ExportFailure{n, error.what()};
            }
            run.stopped = true;
        }
    }
}

// Creating and closing files waits on the file system more than on the
// processor, so a few workers overlap those waits.
int workerCount(std::size_t spriteTotal) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::min({cores, maxExportWorkers, static_cast<int>(spriteTotal)});
}

}  // namespace

void runExport(const ExportRequest& request) {
    const ExportPlan plan = planExport(request);
    const GameFolder game = readGameFolder(request.folder);
    const GameFileGuard guard = guardGameFolder(request.folder);
    const fs::path folder(request.output);
    refuseOutputFolder(guard, folder);
    // Every name checked before the first file is written.
    for (const int sprite : plan.sprites) {
        for (const int palette : plan.palettes) {
            refuseGameFileOutput(guard, folder / spriteFileName(*plan.format, palette, sprite));
        }
    }
    makeOutputFolder(folder);

    Progress progress("export", static_cast<int>(plan.sprites.size() * plan.palettes.size()));
    ExportRun run{.plan = plan, .game = game, .guard = guard, .folder = folder, .progress = progress};
    std::vector<std::thread> helpers;
    for (int t = 1; t < workerCount(plan.sprites.size()); ++t) {
        try {
            helpers.emplace_back(exportWorker, std::ref(run));
        } catch (const std::system_error&) {
            break;   // no more threads to be had: the ones started do the work
        }
    }
    exportWorker(run);
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (run.failure) {
        throw ToolError(run.failure->reason);
    }
}
