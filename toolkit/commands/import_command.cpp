#include "toolkit/commands/import_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "formats/atlas_read.h"
#include "formats/palette_files.h"
#include "formats/sprite_file_name.h"
#include "toolkit/commands/selection.h"
#include "toolkit/commands/worker_pool.h"
#include "toolkit/game_files/game_files_write.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/game_folder_lock.h"
#include "toolkit/game_files/tool_error.h"
#include "toolkit/import/import_apply.h"
#include "toolkit/import/sprite_import.h"

namespace fs = std::filesystem;

namespace {


// Far more than a picture of the largest size the readers take, or an atlas
// of every sprite: a longer file is refused unread.
constexpr std::size_t largestPictureFileBytes = std::size_t{1} << 27;

// The palette asked for, else the one the file or atlas names.
std::optional<int> chosenPalette(const ImportRequest& request, std::optional<int> named) {
    return request.palette ? request.palette : named;
}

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

// The file's picture, or nothing and a problem line: a bad file is one more
// problem to list, not the end of the checking.
std::optional<Picture> readPictureFile(const fs::path& path, const ImageFormat& format, const std::string& label,
                                       std::vector<std::string>& problems) {
    try {
        return format.read(readWholeFile(path, largestPictureFileBytes));
    } catch (const FormatError& error) {
        problems.push_back(label + ": " + error.what());
    } catch (const ToolError& error) {
        problems.push_back(error.what());
    }
    return std::nullopt;
}

// A sheet's picture is read as PNG unless its name says BMP.
const ImageFormat& sheetImageFormat(const std::string& imageLabel) {
    const ImageFormat* format = imageFormatOfFile(imageLabel);
    return format != nullptr ? *format : *imageFormatNamed("png");
}

CheckedSource checkFile(const std::string& file, const ImportRequest& request, const ImportContext& context) {
    // Named as given: a/S042P3.png and b/S042P3.png must be told apart.
    const fs::path path(file);
    const std::string& label = file;
    CheckedSource checked;
    const std::optional<SpriteFileName> name = parseSpriteFileName(path.filename().string());
    if (!name) {
        checked.problems.push_back(label + ": not a sprite's file name (S042P3.png, S042.bmp, as export writes them)");
        return checked;
    }
    const std::optional<int> palette = chosenPalette(request, name->palette);
    if (!palette) {
        checked.problems.push_back(label + ": the name gives no palette (S042P3.png); say which with --palette N");
        return checked;
    }
    if (std::optional<Picture> picture = readPictureFile(path, *name->format, label, checked.problems)) {
        return checkSource({label, name->sprite, *palette, std::move(*picture)}, context);
    }
    return checked;
}

// Reading and matching the pictures is most of an import's work, and each
// file's needs nothing of the others': a few workers share the files, and
// their results join the plan in the order the files were given.
void addFiles(ImportPlan& plan, const ImportRequest& request, const ImportContext& context) {
    std::vector<CheckedSource> checked(request.files.size());
    shareWork(checked.size(), [&](std::size_t i) {
        checked[i] = checkFile(request.files[i], request, context);
        return true;
    });
    for (CheckedSource& one : checked) {
        addToPlan(plan, std::move(one));
    }
}

bool fitsSheet(const SheetFrame& frame, const Picture& sheet) {
    return std::int64_t{frame.x} + frame.width <= sheet.width && std::int64_t{frame.y} + frame.height <= sheet.height;
}

void addSheet(ImportPlan& plan, const ImportRequest& request, const ImportContext& context) {
    const fs::path atlasPath(request.sheet);
    const std::string& atlasLabel = request.sheet;
    const std::vector<std::uint8_t> text = readWholeFile(atlasPath, largestPictureFileBytes);
    AtlasRead atlas = readAtlas({reinterpret_cast<const char*>(text.data()), text.size()}, atlasLabel);
    plan.problems.insert(plan.problems.end(), atlas.problems.begin(), atlas.problems.end());
    if (atlas.atlas.image.empty()) {
        return;
    }
    const std::optional<int> palette = chosenPalette(request, atlas.atlas.palette);
    if (!palette) {
        // A meta.palette that is no palette number has been named already.
        if (atlas.problems.empty()) {
            plan.problems.push_back(atlasLabel + ": the atlas gives no palette; say which with --palette N");
        }
        return;
    }
    const fs::path imagePath = atlasPath.parent_path() / atlas.atlas.image;
    const std::string imageLabel = imagePath.string();
    const std::optional<Picture> sheet = readPictureFile(
        imagePath, sheetImageFormat(imageLabel), imageLabel, plan.problems);
    if (!sheet) {
        return;
    }
    if (const std::optional<AtlasSize> size = atlas.atlas.size;
        size && (size->width != sheet->width || size->height != sheet->height)) {
        plan.problems.push_back(atlasLabel + ": meta.size says " + sizeText(size->width, size->height) + ", but " +
                                imageLabel + " is " + sizeText(sheet->width, sheet->height) +
                                "; the atlas is not this sheet's");
        return;
    }
    for (const AtlasFrame& named : atlas.atlas.frames) {
        const std::string label = imageLabel + " frame " + named.name;
        const SheetFrame& frame = named.place;
        if (!fitsSheet(frame, *sheet)) {
            plan.problems.push_back(label + ": " + sizeText(frame.width, frame.height) + " at " +
                                    std::to_string(frame.x) + ", " + std::to_string(frame.y) + " lies outside the " +
                                    sizeText(sheet->width, sheet->height) + " sheet");
            continue;
        }
        addToPlan(plan, {label, frame.sprite, *palette, cropPicture(*sheet, frame.x, frame.y, frame.width, frame.height)},
                  context);
    }
}

std::string pixelCount(const SpriteChange& change) {
    return plural(std::size_t(change.changedPixels), "pixel", "pixels");
}

void reportDryRun(const std::vector<SpriteChange>& changes) {
    if (changes.empty()) {
        std::printf("nothing would change\n");
        return;
    }
    for (const SpriteChange& change : changes) {
        std::printf("sprite %d (%s): %s\n", change.sprite, change.label.c_str(),
                    changeReport(change, pixelCount(change) + " would change").c_str());
    }
}

void reportWarnings(const std::vector<SpriteChange>& changes) {
    for (const SpriteChange& change : changes) {
        if (!change.warning.empty()) {
            std::fprintf(stderr, "%s\n", change.warning.c_str());
        }
    }
}

}  // namespace

ImportOutcome importSprites(const ImportRequest& request) {
    if (request.sheet.empty() == request.files.empty()) {
        throw UsageError(request.sheet.empty() ? "name the pictures, or a sheet with --sheet FILE.json"
                                               : "--sheet takes the place of FILE...; give one or the other");
    }
    refuseMixedColourOptions(request.colours);
    // A dry run writes nothing, so it takes no turn.
    std::optional<FolderLock> lock;
    if (!request.dryRun) {
        lock.emplace(request.folder);
        removeLeftTemporaries(*lock);
    }
    const GameFolder game = readGameFolder(request.folder);
    const ImportContext context{&game.catalogue, &game.palettes, game.spriteData, request.transparentIndex,
                                request.colours};
    ImportPlan plan;
    if (request.sheet.empty()) {
        addFiles(plan, request, context);
    } else {
        addSheet(plan, request, context);
    }
    ImportOutcome outcome;
    if (!plan.problems.empty()) {
        outcome.problemCount = problemCount(plan);
        outcome.problems = std::move(plan.problems);
        outcome.hint = hintLine(plan.hints);
        return outcome;
    }
    outcome.changes = changedSprites(plan);
    if (!request.dryRun && !outcome.changes.empty()) {
        outcome.written = applySpriteChanges(*lock, game, outcome.changes);
    }
    return outcome;
}

std::string plural(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string importRefusal(std::size_t problemCount) {
    return "import refused (" + plural(problemCount, "problem", "problems") + "); nothing was written";
}

std::string changeReport(const SpriteChange& change, const std::string& pixels) {
    const std::string moves = movesText(change.moves);
    return moves.empty() ? pixels : pixels + "; " + moves;
}

void refuseMixedColourOptions(const ColourOptions& colours) {
    if (colours.byIndex && colours.match != ColourMatch::exact) {
        throw UsageError("--by-index takes the colour numbers, --match the colours; give one or the other");
    }
}

namespace {

std::vector<int> changedSpriteNumbers(const std::vector<SpriteChange>& changes) {
    std::vector<int> sprites;
    for (const SpriteChange& change : changes) {
        sprites.push_back(change.sprite);
    }
    return sprites;
}

}  // namespace

void runImport(const ImportRequest& request) {
    const ImportOutcome outcome = importSprites(request);
    if (!outcome.problems.empty()) {
        for (const std::string& problem : outcome.problems) {
            std::fprintf(stderr, "%s\n", problem.c_str());
        }
        // The way out comes last, under the count, where the eye lands.
        throw ToolError(importRefusal(outcome.problemCount) + (outcome.hint.empty() ? "" : "\n" + outcome.hint));
    }
    const std::vector<SpriteChange>& changes = outcome.changes;
    reportWarnings(changes);
    if (request.dryRun) {
        reportDryRun(changes);
        return;
    }
    if (changes.empty()) {
        std::printf("nothing changed: every sprite given already has these pixels; nothing was written\n");
        return;
    }
    for (const SpriteChange& change : changes) {
        // Colours taken as others are said sprite by sprite; a plain import is summed up below.
        if (change.moves.colours > 0) {
            std::printf("sprite %d (%s): %s\n", change.sprite, change.label.c_str(),
                        changeReport(change, pixelCount(change) + " changed").c_str());
        }
    }
    for (const std::string& line : outcome.written) {
        std::printf("wrote %s\n", line.c_str());
    }
    std::printf("imported %s: %s\n", plural(changes.size(), "sprite", "sprites").c_str(),
                spriteRanges(changedSpriteNumbers(changes)).c_str());
}

PaletteImportOutcome importPalette(const PaletteImportRequest& request) {
    const fs::path source(request.file);
    const std::string& label = request.file;
    const std::optional<PaletteFileFormat> format = paletteFormatNamed(source.extension().string());
    if (!format) {
        throw ToolError(label + ": not a palette file (.gpl, .pal, .act or .png)");
    }
    // readWholeFile names the file itself; the readers give only the reason.
    const std::vector<std::uint8_t> bytes = readWholeFile(source, largestPictureFileBytes);
    std::vector<Colour> colours;
    try {
        colours = readPaletteFile(*format, bytes);
    } catch (const FormatError& error) {
        throw ToolError(label + ": " + error.what());
    }
    if (colours.size() < std::size_t(paletteColourCount)) {
        throw ToolError(label + ": " + plural(colours.size(), "colour", "colours") + "; a palette has " +
                        std::to_string(paletteColourCount));
    }
    if (colours.size() > std::size_t(paletteColourCount)) {
        std::fprintf(stderr, "%s: %zu colours; only the first %d are taken\n", label.c_str(), colours.size(),
                     paletteColourCount);
        colours.resize(std::size_t(paletteColourCount));
    }
    if (const std::string note = coloursTheGameShowsOtherwise(colours); !note.empty()) {
        std::fprintf(stderr, "%s: %s\n", label.c_str(), note.c_str());
    }
    const fs::path folder(request.folder);
    const FolderLock lock(folder);
    removeLeftTemporaries(lock);
    const std::optional<fs::path> bank = findInFolder(folder, paletteBankFileName);
    if (!bank) {
        throw ToolError((folder / paletteBankFileName).string() + ": no palette file in the folder");
    }
    refuseReadOnly(*bank);
    const GameFileContent read = readGameFile(*bank);
    const std::vector<std::uint8_t>& before = read.bytes;
    PaletteRecord record;
    for (std::size_t e = 0; e < std::size_t(paletteColourCount); ++e) {
        record.entries[e] = PaletteEntry{colours[e].blue, colours[e].green, colours[e].red, 0};
    }
    const std::vector<std::uint8_t> after = withPaletteRecord(before, request.palette, record);
    // A short bank reads as zeros past its end, as the viewer reads it.
    const PaletteRecord shown = paletteBankFromBytes(before)[std::size_t(request.palette)];
    PaletteImportOutcome outcome;
    for (std::size_t e = 0; e < std::size_t(paletteColourCount); ++e) {
        const PaletteEntry& now = record.entries[e];
        const PaletteEntry& was = shown.entries[e];
        outcome.changedColours += now.blue != was.blue || now.green != was.green || now.red != was.red;
    }
    if (after == before) {
        return outcome;
    }
    GameFilesUpdate update;
    addReplacement(update, *bank, read, after);
    commitGameFiles(lock, update);
    outcome.written = update.report.front();
    return outcome;
}

void runPaletteImport(const PaletteImportRequest& request) {
    const PaletteImportOutcome outcome = importPalette(request);
    if (outcome.written.empty()) {
        std::printf("nothing changed: palette %d already has these colours; nothing was written\n", request.palette);
        return;
    }
    std::printf("wrote palette %d into %s\n", request.palette, outcome.written.c_str());
}
