#include "toolkit/commands/import_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "formats/atlas_read.h"
#include "formats/game/message_text.h"
#include "formats/sprite_file_name.h"
#include "formats/tileset_read.h"
#include "toolkit/commands/animation_sources.h"
#include "toolkit/commands/selection.h"
#include "toolkit/commands/worker_pool.h"
#include "toolkit/game_files/game_files_write.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/game_folder_lock.h"
#include "toolkit/import/game_edit.h"
#include "toolkit/import/palette_choice.h"
#include "toolkit/import/sheet_frames.h"
#include "toolkit/import/sprite_import.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

// The palette asked for, else the one the file or atlas names.
std::optional<int> chosenPalette(const ImportRequest& request, std::optional<int> named) {
    return request.palette ? request.palette : named;
}

// The file's picture, or nothing and a problem line: a bad file is one more
// problem to list, not the end of the checking. `format` is the row the
// file's name gives, or nothing when it gives none.
std::optional<Picture> readPictureFile(const fs::path& path, const ImageFormat* format, const std::string& label,
                                       std::vector<std::string>& problems) {
    try {
        return readPictureBytes(path.filename().string(), format, readWholeFile(path, largestInputFileBytes));
    } catch (const FormatError& error) {
        problems.push_back(label + ": " + error.what());
    } catch (const ToolError& error) {
        problems.push_back(error.what());
    }
    return std::nullopt;
}

// One picture file to check, and the palette it is matched in.
struct PictureFile {
    std::string path;            // as given, or the folder given and the name in it
    std::optional<int> palette;  // nothing: the name gives none and none was asked for
    std::optional<SpriteFileName> name;
};

CheckedSource checkFile(const PictureFile& file, const ImportContext& context, const GameNames& names) {
    // Named as given: a/S042P3.png and b/S042P3.png must be told apart.
    const std::string& label = file.path;
    CheckedSource checked;
    if (!file.name) {
        checked.problems.push_back(label + ": not a sprite's file name (S042P3.png, S042.bmp, as export writes them)");
        return checked;
    }
    if (const std::string problem = givenNameProblem(names, file.name->sprite, file.name->name); !problem.empty()) {
        checked.problems.push_back(label + ": " + problem);
        return checked;
    }
    if (!file.palette) {
        checked.problems.push_back(label + ": the name gives no palette (S042P3.png); say which with --palette N");
        return checked;
    }
    if (std::optional<Picture> picture = readPictureFile(file.path, file.name->format, label, checked.problems)) {
        const std::optional<int> named = file.name->palette != file.palette ? file.name->palette : std::optional<int>{};
        return checkSource({label, file.name->sprite, *file.palette, std::move(*picture), named}, context);
    }
    return checked;
}

// A folder named like a picture is a mistake to name, not a folder to read.
bool isPictureFolder(const std::string& given) {
    const fs::path path(given);
    std::error_code failure;
    return fs::is_directory(path, failure) && !parseSpriteFileName(path.filename().string());
}

// The sprite files in the folder, in name order, each in the palette its
// name gives unless --palette chooses; a problem line when the folder holds
// none, or several palettes of one sprite and no choice.
void addFolderFiles(const std::string& given, const ImportRequest& request, const GameNames& spriteNames,
                    std::vector<PictureFile>& files, std::vector<std::string>& problems) {
    const fs::path folder(given);
    std::vector<std::string> names;
    std::error_code failure;
    for (fs::directory_iterator entry(folder, failure), end; !failure && entry != end; entry.increment(failure)) {
        names.push_back(entry->path().filename().string());
    }
    if (failure) {
        problems.push_back(given + ": cannot read the folder: " + failure.message());
        return;
    }
    std::sort(names.begin(), names.end());
    std::vector<PictureFile> found;
    std::vector<PaletteCandidate> candidates;
    std::string otherName;  // why the first file named for another name was passed over
    for (const std::string& name : names) {
        // Pictures written only to look at (a .ppm beside the .png files) are not edits, nor
        // is a copy named after its sprite but for another name (S042P3-old.png).
        const std::optional<SpriteFileName> parsed = parseSpriteFileName(name);
        if (!parsed || !parsed->format->can.read) {
            continue;
        }
        if (const std::string problem = givenNameProblem(spriteNames, parsed->sprite, parsed->name); !problem.empty()) {
            otherName = otherName.empty() ? name + ": " + problem : otherName;
            continue;
        }
        found.push_back({(folder / name).string(), parsed->palette, parsed});
        candidates.push_back({parsed->sprite, parsed->palette});
    }
    if (found.empty()) {
        // Named files exported with another names file than this import reads are the likely mistake.
        problems.push_back(given + ": no sprite files in the folder (S042P3.png, S042.bmp, as export writes them)" +
                           (otherName.empty() ? "" : "; passed over for its name: " + otherName));
        return;
    }
    const PaletteChoice choice = choosePalettes(candidates, request.palette, std::nullopt);
    if (!choice.problem.empty()) {
        problems.push_back(given + ": " + choice.problem);
        return;
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (choice.taken[i]) {
            found[i].palette = choice.palette[i];
            files.push_back(std::move(found[i]));
        }
    }
}

// The files given, and those in the folders given; a file named on its own
// is matched in --palette N when given, else in its name's palette.
// One line, however many files: --palette N chosen over the palettes that
// the names of files given on their own say; empty when none differs.
std::string paletteOverrideNote(const ImportRequest& request) {
    if (!request.palette) {
        return {};
    }
    std::vector<std::string> overridden;
    for (const std::string& given : request.files) {
        const std::optional<SpriteFileName> name = parseSpriteFileName(fs::path(given).filename().string());
        if (name && name->palette && *name->palette != *request.palette && !isPictureFolder(given)) {
            overridden.push_back(given + " (" + std::to_string(*name->palette) + ")");
        }
    }
    if (overridden.empty()) {
        return {};
    }
    constexpr std::size_t named = 3;
    std::string line = "--palette " + std::to_string(*request.palette) + " is taken over the palette" +
                       (overridden.size() == 1 ? " the name gives: " : "s the names give: ");
    for (std::size_t i = 0; i < overridden.size() && i < named; ++i) {
        line += (i == 0 ? "" : ", ") + overridden[i];
    }
    if (overridden.size() > named) {
        line += " and " + std::to_string(overridden.size() - named) + " more";
    }
    return line;
}

std::vector<PictureFile> picturesGiven(const ImportRequest& request, const GameNames& names,
                                       std::vector<std::string>& problems) {
    std::vector<PictureFile> files;
    for (const std::string& given : request.files) {
        if (isPictureFolder(given)) {
            addFolderFiles(given, request, names, files, problems);
            continue;
        }
        const std::optional<SpriteFileName> name = parseSpriteFileName(fs::path(given).filename().string());
        files.push_back({given, name ? chosenPalette(request, name->palette) : std::nullopt, name});
    }
    return files;
}

// Reading and matching the pictures is most of an import's work, and each
// file's needs nothing of the others': a few workers share the files, and
// their results join the plan in the order the files were given.
void addFiles(ImportPlan& plan, const ImportRequest& request, const ImportContext& context, const GameNames& names) {
    const std::vector<PictureFile> files = picturesGiven(request, names, plan.problems);
    std::vector<CheckedSource> checked(files.size());
    shareWork(checked.size(), [&](std::size_t i) {
        checked[i] = checkFile(files[i], context, names);
        return true;
    });
    for (CheckedSource& one : checked) {
        addToPlan(plan, std::move(one));
    }
}

void addSheetFrames(ImportPlan& plan, const std::string& atlasFile, const ImportRequest& request,
                    const ImportContext& context, const GameNames& names) {
    const fs::path atlasPath(atlasFile);
    const std::string& atlasLabel = atlasFile;
    std::vector<std::uint8_t> text;
    try {
        text = readWholeFile(atlasPath, largestInputFileBytes);
    } catch (const ToolError& error) {
        // A sheet that cannot be read is one problem among the request's, as a picture is.
        plan.problems.push_back(error.what());
        return;
    }
    const std::string_view atlasText(reinterpret_cast<const char*>(text.data()), text.size());
    AtlasRead atlas =
        looksLikeXml(atlasText) ? readTilesetXml(atlasText, atlasLabel) : readAtlas(atlasText, atlasLabel);
    fitCellsToSprites(atlas.atlas, *context.catalogue);
    plan.problems.insert(plan.problems.end(), atlas.problems.begin(), atlas.problems.end());
    if (atlas.atlas.image.empty() && !atlas.atlas.imageIsAtlasName) {
        return;
    }
    const std::vector<AtlasFrame>& frames = atlas.atlas.frames;
    std::vector<PaletteCandidate> candidates;
    for (const AtlasFrame& frame : frames) {
        candidates.push_back({frame.place.sprite, frame.palette});
    }
    const PaletteChoice choice = choosePalettes(candidates, request.palette, atlas.atlas.palette);
    if (!choice.problem.empty()) {
        plan.problems.push_back(atlasLabel + ": " + choice.problem);
        return;
    }
    bool unknownPalette = false;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        unknownPalette = unknownPalette || (choice.taken[i] && !choice.palette[i]);
    }
    if (unknownPalette) {
        // A meta.palette that is no palette number has been named already.
        if (atlas.problems.empty()) {
            plan.problems.push_back(atlasLabel + ": the atlas gives no palette; say which with --palette N");
        }
        return;
    }
    const fs::path imagePath = atlas.atlas.imageIsAtlasName ? fs::path(atlasPath).replace_extension(".png")
                                                            : atlasPath.parent_path() / atlas.atlas.image;
    const std::string imageLabel = imagePath.string();
    // A sheet's name need not be a sprite's: with no format's extension, its bytes say what it is.
    std::optional<Picture> picture =
        readPictureFile(imagePath, imageFormatOfFile(imageLabel), imageLabel, plan.problems);
    if (!picture) {
        return;
    }
    const SheetRead sheet = sheetAtAtlasSize(std::move(*picture), atlas.atlas, atlasLabel, imageLabel);
    if (!sheet.sheet) {
        plan.problems.push_back(sheet.problem);
        return;
    }
    // What `sheet --transparent N` wrote in the atlas holds unless N is given again.
    ImportContext sheetContext = context;
    sheetContext.transparentIndex = request.transparentIndex ? request.transparentIndex : atlas.atlas.transparentIndex;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!choice.taken[i]) {
            continue;
        }
        const std::string label = imageLabel + " frame " + frames[i].name;
        if (const std::string problem = givenNameProblem(names, frames[i].place.sprite, frames[i].spriteName);
            !problem.empty()) {
            plan.problems.push_back(label + ": " + problem);
            continue;
        }
        if (refusedBySizeAlone(frames[i], *context.catalogue)) {
            // Its size alone refuses it, so its whole picture is never built:
            // a picture of that size with no pixels, which the check reads no further.
            Picture sized;
            sized.width = frames[i].source.width;
            sized.height = frames[i].source.height;
            addToPlan(plan, {label, frames[i].place.sprite, *choice.palette[i], std::move(sized)}, sheetContext);
            continue;
        }
        FramePicture cut = framePicture(*sheet.sheet, frames[i], sheetContext.transparentIndex);
        if (!cut.picture) {
            plan.problems.push_back(label + ": " + cut.problem);
            continue;
        }
        addToPlan(plan, {label, frames[i].place.sprite, *choice.palette[i], std::move(*cut.picture)}, sheetContext);
    }
}

// An atlas of 40,000 frames that name no sprite would print 40,000 lines
// (and stall the page's tab): a sheet's problems are listed up to this many,
// and the rest counted in one line, as a picture's colours are.
constexpr std::size_t maxSheetProblemsListed = 8;

void addSheet(ImportPlan& plan, const std::string& atlasFile, const ImportRequest& request,
              const ImportContext& context, const GameNames& names) {
    const std::size_t before = plan.problems.size();
    addSheetFrames(plan, atlasFile, request, context, names);
    const std::size_t added = plan.problems.size() - before;
    if (added <= maxSheetProblemsListed + 1) {
        return;
    }
    const std::size_t more = added - maxSheetProblemsListed;
    plan.problems.resize(before + maxSheetProblemsListed);
    plan.problems.push_back(atlasFile + ": and " + std::to_string(more) + " more problems");
    plan.unlistedProblems += more - 1;
}

// One file's frames, one a sprite of --sprites.
void addAnimation(ImportPlan& plan, const ImportRequest& request, const ImportContext& context,
                  const GameNames& names) {
    AnimationSources taken = readAnimationSources(request.files.front(), parseSpriteSequence(request.sprites, names),
                                                  request.palette, *context.catalogue, request.align);
    plan.problems.insert(plan.problems.end(), taken.problems.begin(), taken.problems.end());
    for (const ImportSource& source : taken.sources) {
        addToPlan(plan, source, context);
    }
}

std::string pixelCount(const SpriteChange& change) {
    return plural(std::size_t(change.changedPixels), "pixel", "pixels");
}

// A line for each palette file: "palette 2 (palette2.gpl): 3 colours changed",
// or "would change" on a dry run; what the game shows otherwise on standard error.
void reportPalettes(const std::vector<PaletteChange>& palettes, const ImportRequest& request, const char* changed) {
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        const PaletteChange& change = palettes[i];
        const std::string& file = request.paletteFiles[i].file;
        if (!change.note.empty()) {
            std::fprintf(stderr, "%s: %s\n", printable(file).c_str(), change.note.c_str());
        }
        const std::string count =
            change.changedColours == 0 ? "nothing" : plural(std::size_t(change.changedColours), "colour", "colours");
        std::printf("palette %d (%s): %s %s\n", change.palette, printable(file).c_str(), count.c_str(), changed);
    }
}

void reportDryRun(const ImportOutcome& outcome, const ImportRequest& request) {
    const std::vector<SpriteChange>& changes = outcome.changes;
    reportPalettes(outcome.palettes, request, "would change");
    const bool anyPaletteChange = std::any_of(outcome.palettes.begin(), outcome.palettes.end(),
                                              [](const PaletteChange& change) { return change.changedColours > 0; });
    if (changes.empty() && !anyPaletteChange) {
        std::printf("nothing would change\n");
        return;
    }
    const GameNames& names = outcome.names;
    for (const SpriteChange& change : changes) {
        std::printf("sprite %s (%s): %s\n", spriteLabel(names, change.sprite).c_str(), printable(change.label).c_str(),
                    changeReport(change, pixelCount(change) + " would change").c_str());
    }
}

void reportWarnings(const std::vector<SpriteChange>& changes) {
    for (const SpriteChange& change : changes) {
        if (!change.warning.empty()) {
            std::fprintf(stderr, "%s\n", printable(change.warning).c_str());
        }
    }
}

}  // namespace

ImportOutcome importSprites(const ImportRequest& request) {
    if (request.sheets.empty() && request.files.empty() && request.paletteFiles.empty()) {
        throw UsageError("name the pictures, or a sheet with --sheet FILE.json");
    }
    if (!request.sprites.empty() && (request.files.size() != 1 || !request.sheets.empty())) {
        throw UsageError("--sprites names the sprites of one file's frames; give one FILE and no --sheet");
    }
    refuseMixedColourOptions(request.colours);
    ImportOutcome outcome;
    outcome.names = readGameNames(request.folder, request.names);
    if (const std::string note = paletteOverrideNote(request); !note.empty()) {
        outcome.notes.push_back(note);
    }
    std::vector<std::string> paletteProblems;
    GameEdit edit;
    edit.command = request.command;
    for (const PaletteSave& save : request.paletteFiles) {
        // A file whose name gives no palette goes into the one --palette N matches the pictures in.
        const std::optional<int> palette = save.palette ? save.palette : request.palette;
        if (!palette || *palette < 0 || *palette >= paletteCount) {
            paletteProblems.push_back(save.file +
                                      ": not a palette's file name (palette5.gpl, as palettes writes them); "
                                      "say which with --palette N");
            continue;
        }
        try {
            const PaletteFromFile taken = readPaletteForImport(save.file, save.file);
            for (const std::string& note : taken.notes) {
                outcome.notes.push_back(save.file + ": " + note);
            }
            edit.palettes.push_back({*palette, taken.record, std::nullopt});
        } catch (const ToolError& error) {
            paletteProblems.push_back(error.what());
        }
    }
    // A dry run writes nothing, so it takes no turn.
    std::optional<FolderLock> lock;
    if (!request.dryRun) {
        lock.emplace(request.folder);
        removeLeftTemporaries(*lock);
    }
    GameFolder game = readGameFolder(request.folder);
    const PaletteBank palettesBefore = game.palettes;
    // The palettes first, in memory: the pictures are matched against the new colours.
    if (!edit.palettes.empty()) {
        if (!request.dryRun) {
            refuseReadOnly(game.paletteSource);
        }
        game.palettes = withPaletteEdits(game.palettes, edit.palettes);
    }
    const ImportContext context{&game.catalogue, &game.palettes, game.spriteData, request.transparentIndex,
                                request.colours};
    ImportPlan plan;
    for (const std::string& sheet : request.sheets) {
        addSheet(plan, sheet, request, context, outcome.names);
    }
    if (!request.sprites.empty()) {
        addAnimation(plan, request, context, outcome.names);
    } else if (!request.files.empty()) {
        addFiles(plan, request, context, outcome.names);
    }
    if (!plan.problems.empty() || !paletteProblems.empty()) {
        outcome.problemCount = problemCount(plan) + paletteProblems.size();
        outcome.problems = std::move(paletteProblems);
        outcome.problems.insert(outcome.problems.end(), plan.problems.begin(), plan.problems.end());
        outcome.hint = hintLine(plan.hints);
        return outcome;
    }
    outcome.changes = changedSprites(plan);
    if (request.dryRun) {
        outcome.palettes = paletteChanges(palettesBefore, edit.palettes);
        return outcome;
    }
    for (const SpriteChange& change : outcome.changes) {
        edit.sprites.push_back({change.sprite, change.block, std::nullopt});
    }
    // One commit for the palettes and the sprites: all of it lands or none.
    if (!edit.palettes.empty() || !edit.sprites.empty()) {
        const GameEditPlan planned = planGameEdit(*lock, edit, &game);
        outcome.palettes = planned.palettes;
        outcome.written = commitGameEdit(*lock, planned);
    }
    return outcome;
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
    for (const std::string& note : outcome.notes) {
        std::fprintf(stderr, "%s\n", printable(note).c_str());
    }
    if (!outcome.problems.empty()) {
        for (const std::string& problem : outcome.problems) {
            std::fprintf(stderr, "%s\n", printable(problem).c_str());
        }
        // The way out comes last, under the count, where the eye lands.
        throw ToolError(importRefusal(outcome.problemCount) + (outcome.hint.empty() ? "" : "\n" + outcome.hint));
    }
    const std::vector<SpriteChange>& changes = outcome.changes;
    reportWarnings(changes);
    if (request.dryRun) {
        reportDryRun(outcome, request);
        return;
    }
    reportPalettes(outcome.palettes, request, "changed");
    const bool picturesGiven = !request.files.empty() || !request.sheets.empty();
    if (changes.empty() && (!picturesGiven || !outcome.written.empty())) {
        for (const std::string& line : outcome.written) {
            std::printf("wrote %s\n", printable(line).c_str());
        }
        if (outcome.written.empty()) {
            std::printf("nothing changed: the palettes given already have these colours; nothing was written\n");
        }
        return;
    }
    if (changes.empty()) {
        std::printf("nothing changed: every sprite given already has these pixels; nothing was written\n");
        return;
    }
    for (const SpriteChange& change : changes) {
        // Colours taken as others are said sprite by sprite; a plain import is summed up below.
        if (change.moves.colours > 0) {
            std::printf("sprite %s (%s): %s\n", spriteLabel(outcome.names, change.sprite).c_str(),
                        printable(change.label).c_str(), changeReport(change, pixelCount(change) + " changed").c_str());
        }
    }
    for (const std::string& line : outcome.written) {
        std::printf("wrote %s\n", printable(line).c_str());
    }
    std::printf("imported %s: %s\n", plural(changes.size(), "sprite", "sprites").c_str(),
                namedSpriteRanges(outcome.names, changedSpriteNumbers(changes)).c_str());
}
