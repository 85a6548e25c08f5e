/*
 * Turns requested sprite, palette and restore edits into new file contents, then writes them
 * together with a history step. Planning reads the folder and collects writes in
 * GameEditPlan::update, along with the differences that become the step's summary. Edits made
 * against other contents are only noted in the plan, so a caller can list them; commitGameEdit is
 * what refuses them. The commit stages the game files and the history step first and puts them in
 * place only when both are ready. Both halves work under the caller's FolderLock.
 */
#include "toolkit/import/game_edit.h"

#include <algorithm>

#include "dos/diet/diet_codec.h"
#include "dos/posix/signals_held_while_writing.h"
#include "dos/rules/dos_names.h"
#include "formats/game/sprite_data_file.h"
#include "pc/planar.h"
#include "toolkit/game_files/game_diff.h"
#include "toolkit/import/sprite_import.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* nothingWritten = "; nothing was written";

// The archive packed in the era of the one it replaces, and proved to unpack
// to exactly the new data before anything is written.
std::vector<std::uint8_t> packLike(std::span<const std::uint8_t> oldArchive, std::span<const std::uint8_t> data,
                                   const fs::path& archive) {
    // A sound archive (readGameFolder unpacked it) always has an era.
    const diet::Era era = diet::fileEra(oldArchive).value_or(diet::Era::C);
    // The new archive is unpacked again and compared while it is still only in memory, so a
    // packing fault stops the plan before a file is touched. Errors from diet are reworded to
    // carry the archive's path.
    std::vector<std::uint8_t> packed;
    try {
        packed = diet::compressToFile(data, era);
        if (diet::fileEra(packed) != era ||
            diet::decompressFile(packed) != std::vector<std::uint8_t>(data.begin(), data.end())) {
            throw ToolError(archive.string() + ": the new archive does not unpack to the new data" + nothingWritten);
        }
    } catch (const diet::Error& error) {
        throw ToolError(archive.string() + ": cannot pack the new data: " + error.what());
    }
    return packed;
}

// Another program (an editor, a copy) may have written the folder since the
// plan was made; its change is not overwritten. The file's bytes, read now,
// are compared with those the game was read from: no need to unpack them.
void refuseChangedData(const fs::path& path, const GameFileContent& now, const GameFolder& game, bool archive) {
    // An archive must match byte for byte. An unpacked file is compared only over the length of
    // game.spriteData, so it may be longer: with 90 bytes in hand, a file of 100 is judged by its
    // first 90, while one of 80 fails because the ranges differ in length.
    const bool same =
        archive ? now.bytes == game.spriteArchive
                : std::equal(game.spriteData.begin(), game.spriteData.end(), now.bytes.begin(),
                             now.bytes.begin() + std::ptrdiff_t(std::min(now.bytes.size(), game.spriteData.size())));
    // The path has to match as well: if the game was read from the unpacked file and an archive
    // has appeared since, the planner picks the archive and the edit is refused here.
    if (path != game.spriteSource || !same || (!archive && now.bytes.size() < game.spriteData.size())) {
        throw ToolError(changedSinceRead(game.spriteSource));
    }
}

std::vector<std::uint8_t> blockOf(const GameFolder& game, int sprite) {
    const SpriteEntry& entry = game.catalogue[std::size_t(sprite)];
    return spriteBlockFromData(game.spriteData, entry.offset, spriteByteCount(entry));
}

// An edit from elsewhere (a mod) names a sprite that is, with its planes' size.
void refuseMisshapenEdit(const SpriteCatalogue& catalogue, const SpriteEdit& edit) {
    // The number is checked before it indexes the catalogue, on the lines below and later in
    // blockOf.
    if (edit.sprite < 0 || edit.sprite >= spriteCount) {
        throw ToolError("no sprite " + std::to_string(edit.sprite) + " (sprites are 0 to " +
                        std::to_string(lastSpriteIndex) + ")" + nothingWritten);
    }
    const std::size_t bytes = std::size_t(spriteByteCount(catalogue[std::size_t(edit.sprite)]));
    if (edit.block.size() != bytes || (edit.base && edit.base->size() != bytes)) {
        throw ToolError("sprite " + std::to_string(edit.sprite) + ": planes of " + std::to_string(edit.block.size()) +
                        " bytes, the sprite has " + std::to_string(bytes) + nothingWritten);
    }
}

GameFileContent writableGameFile(const fs::path& path) {
    refuseReadOnly(path);
    return readGameFile(path);
}

// The new sprite data into the archive (packed in the era of the old one) and
// into an unpacked data file beside it or in its place.
void planSprites(GameEditPlan& plan, GameDifference& difference, const FolderLock& lock, const GameFolder& game,
                 const std::vector<SpriteEdit>& edits) {
    // Holds only the edits that differ from the folder's planes. An edit equal to them is dropped,
    // yet it can still be listed in spritesNotAtBase, since the two tests are independent.
    std::vector<SpriteChange> changing;
    for (const SpriteEdit& edit : edits) {
        refuseMisshapenEdit(game.catalogue, edit);
        const std::vector<std::uint8_t> now = blockOf(game, edit.sprite);
        if (edit.base && *edit.base != now) {
            plan.spritesNotAtBase.push_back(edit.sprite);
        }
        if (edit.block != now) {
            changing.push_back({edit.sprite, {}, edit.block, 0, {}, {}});
        }
    }
    // With no real change, neither file is looked for, checked or packed, and the plan gains no
    // write.
    if (changing.empty()) {
        return;
    }
    const std::optional<fs::path> archive = findInFolder(lock.folder, spriteArchiveFileName);
    const std::optional<fs::path> unpacked = findInFolder(lock.folder, spriteDataFileName);
    // Both files are checked before the costly packing, because both are rewritten when both are
    // there.
    for (const auto& file : {archive, unpacked}) {
        if (file) {
            refuseReadOnly(*file);
        }
    }
    if (!archive && !unpacked) {
        throw ToolError(changedSinceRead(game.spriteSource));
    }
    // Read (and stamped) before the check, so that a change after the check
    // is still seen when the files are put in place.
    const GameFileContent old = readGameFile(archive ? *archive : *unpacked);
    refuseChangedData(archive ? *archive : *unpacked, old, game, archive.has_value());
    const std::vector<std::uint8_t> data = withChanges(game.spriteData, changing, game.catalogue);
    if (archive) {
        addReplacement(plan.update, *archive, old, packLike(old.bytes, data, *archive));
        if (unpacked) {
            // Made again from the archive: the history need not keep its old bytes.
            addRewrite(plan.update, *unpacked, GameFileContent{{}, stampOf(*unpacked)}, data);
        }
    } else {
        // Starts from the file's own bytes rather than game.spriteData: the file may run on past
        // what was compared, and that tail has to stay in what is written.
        addReplacement(plan.update, *unpacked, old, withChanges(old.bytes, changing, game.catalogue));
    }
    difference.sprites = spriteDifferences(game.catalogue, game.spriteData, data);
    difference.dataBytesWas = std::min<std::size_t>(game.spriteData.size(), spriteDataFileBytes);
    difference.dataBytesNow = std::min<std::size_t>(data.size(), spriteDataFileBytes);
}

// The reserved byte is left out of the comparison, since an edit does not replace it and a base
// differing only there still fits.
bool sameColours(const PaletteRecord& a, const PaletteRecord& b) {
    return std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), [](const auto& x, const auto& y) {
        return x.blue == y.blue && x.green == y.green && x.red == y.red;
    });
}

// What one palette edit changes over the colours before it.
PaletteChange paletteChangeOf(const PaletteRecord& before, const PaletteEdit& edit) {
    return {edit.palette, changedColourCount(before, edit.record), coloursTheGameShowsOtherwise(before, edit.record)};
}

// The folder's palette bank, as the viewer reads it, with each palette replaced in order.
void planPalettes(GameEditPlan& plan, GameDifference& difference, const FolderLock& lock,
                  const std::vector<PaletteEdit>& edits) {
    const std::optional<fs::path> file = findInFolder(lock.folder, paletteBankFileName);
    if (!file) {
        throw ToolError((lock.folder / paletteBankFileName).string() + ": no palette file in the folder");
    }
    // Every number is checked before the bank is read, so the loop below can index by it freely.
    for (const PaletteEdit& edit : edits) {
        if (edit.palette < 0 || edit.palette >= paletteCount) {
            throw ToolError("no palette " + std::to_string(edit.palette) + " (palettes are 0 to " +
                            std::to_string(paletteCount - 1) + ")" + nothingWritten);
        }
    }
    const GameFileContent read = writableGameFile(*file);
    std::vector<std::uint8_t> bytes = read.bytes;
    // Each edit works on the bytes the one before it left. With two edits of palette 5, the
    // second's base and its reported change are measured against the first's result, not against
    // the file.
    for (const PaletteEdit& edit : edits) {
        // A short bank reads as zeros past its end, as the viewer reads it.
        const PaletteRecord before = paletteBankFromBytes(bytes)[std::size_t(edit.palette)];
        if (edit.base && !sameColours(*edit.base, before)) {
            plan.palettesNotAtBase.push_back(edit.palette);
        }
        plan.palettes.push_back(paletteChangeOf(before, edit));
        bytes = withPaletteRecord(bytes, edit.palette, edit.record);
    }
    // Compares the end result with the file, so edits that cancel each other out write nothing,
    // although plan.palettes still has an entry for each of them.
    if (bytes != read.bytes) {
        addReplacement(plan.update, *file, read, bytes);
        difference.palettes = paletteDifferences(paletteBankFromBytes(read.bytes), paletteBankFromBytes(bytes));
    }
}

// What the history's summary says of a restore: both states of the data
// unpacked, as only an undo needs.
void summariseRestore(GameDifference& difference, const std::vector<std::uint8_t>* archiveWas,
                      const std::vector<std::uint8_t>* dataNow, const std::vector<std::uint8_t>* bankWas,
                      const std::vector<std::uint8_t>* bankNow) {
    // A null pointer on either side means that file is not part of the restore, and its half of
    // the difference stays empty. Unpacking the old archive may throw diet::Error, which
    // planRestore catches.
    if (archiveWas != nullptr && dataNow != nullptr) {
        const std::vector<std::uint8_t> dataWas = diet::decompressFile(*archiveWas);
        difference.sprites = spriteDifferences(builtCatalogue(), dataWas, *dataNow);
        difference.dataBytesWas = std::min<std::size_t>(dataWas.size(), spriteDataFileBytes);
        difference.dataBytesNow = std::min<std::size_t>(dataNow->size(), spriteDataFileBytes);
    }
    if (bankWas != nullptr && bankNow != nullptr) {
        difference.palettes = paletteDifferences(paletteBankFromBytes(*bankWas), paletteBankFromBytes(*bankNow));
    }
}

// Each restored file that differs from the folder's; a data file beside the
// archive (a viewer is running) follows the archive, as on import.
// The sprites a difference holds, in number order, as the history records them.
std::vector<int> spritesOf(const GameDifference& difference) {
    std::vector<int> sprites;
    for (const SpriteDifference& sprite : difference.sprites) {
        sprites.push_back(sprite.sprite);
    }
    return sprites;
}

// Adds the writes of a restore to the plan and returns the summary text for the history. It also
// sets plan.sprites when the old and new data can be compared.
std::string planRestore(GameEditPlan& plan, const FolderLock& lock, const std::vector<RestoredFile>& files) {
    GameDifference difference;
    std::optional<std::vector<std::uint8_t>> archiveData;
    std::optional<std::vector<std::uint8_t>> archiveWas;
    std::optional<std::vector<std::uint8_t>> dataWas;
    // These two point into the caller's files, which outlive this call; the other states are
    // copies because the contents they come from are local to a loop pass.
    const std::vector<std::uint8_t>* dataNow = nullptr;
    const std::vector<std::uint8_t>* bankNow = nullptr;
    std::optional<std::vector<std::uint8_t>> bankWas;
    for (const RestoredFile& file : files) {
        const std::optional<fs::path> path = findInFolder(lock.folder, file.name);
        if (!path) {
            throw ToolError((lock.folder / file.name).string() + ": no longer in the folder" + nothingWritten);
        }
        const GameFileContent current = writableGameFile(*path);
        // A file already holding the wanted bytes gets no write, but its contents still go into
        // the comparison below.
        if (current.bytes != file.bytes) {
            addRewrite(plan.update, *path, current, file.bytes);
        }
        if (sameNameIgnoringCase(file.name, spriteArchiveFileName)) {
            try {
                // Unpacked at planning time, so a damaged history copy is refused before any file
                // is replaced. The result also serves for the unpacked data file and the summary.
                archiveData = diet::decompressFile(file.bytes);
            } catch (const diet::Error& error) {
                throw ToolError(path->string() + ": the history's copy does not unpack: " + error.what() +
                                nothingWritten);
            }
            archiveWas = current.bytes;
        } else if (sameNameIgnoringCase(file.name, spriteDataFileName)) {
            dataWas = current.bytes;
            dataNow = &file.bytes;
        } else if (sameNameIgnoringCase(file.name, paletteBankFileName)) {
            bankWas = current.bytes;
            bankNow = &file.bytes;
        }
    }
    const std::optional<fs::path> unpacked = findInFolder(lock.folder, spriteDataFileName);
    // The unpacked file is brought in line only when an archive was restored; without one,
    // archiveData is empty and the data file is left to its own entry in files.
    if (unpacked && archiveData && findInFolder(lock.folder, spriteArchiveFileName)) {
        const GameFileContent current = writableGameFile(*unpacked);
        if (current.bytes != *archiveData) {
            addRewrite(plan.update, *unpacked, current, *archiveData);
        }
    }
    // Only the summary is at stake here. If the folder's present archive does not unpack, the
    // restore still goes ahead under a general description, and plan.sprites keeps what it held on
    // entry.
    try {
        if (archiveData) {
            summariseRestore(difference, archiveWas ? &*archiveWas : nullptr, &*archiveData,
                             bankWas ? &*bankWas : nullptr, bankNow);
        } else {
            // With no archive restored, the data files are already unpacked and are compared
            // directly; summariseRestore is then left with the palettes alone.
            difference.sprites = dataWas && dataNow ? spriteDifferences(builtCatalogue(), *dataWas, *dataNow)
                                                    : std::vector<SpriteDifference>{};
            summariseRestore(difference, nullptr, nullptr, bankWas ? &*bankWas : nullptr, bankNow);
        }
    } catch (const diet::Error&) {
        return "the sprite data";
    }
    plan.sprites = spritesOf(difference);
    return differenceSummary(difference);
}

// The game files the history expects that hold something else, each named.
std::vector<std::string> changedElsewhere(const FolderLock& lock, const std::vector<HistoryFile>& expected) {
    std::vector<std::string> changed;
    for (const HistoryFile& file : expected) {
        const std::optional<fs::path> path = findInFolder(lock.folder, file.name);
        // A file counts as changed when it is gone, when the history holds no sum for it, or when
        // its sum differs. The order matters: path and file.left are tested before they are
        // dereferenced.
        if (!path || !file.left || sumOf(readGameFile(*path).bytes) != *file.left) {
            changed.push_back((path ? *path : lock.folder / file.name).string());
        }
    }
    return changed;
}

}  // namespace

// The sprite number indexes the catalogue unchecked, so it must be valid here already; the
// planner's own range check comes later. The pixels are encoded at the size the catalogue gives.
SpriteEdit spriteEditOfPixels(const SpriteCatalogue& catalogue, int sprite, std::span<const std::uint8_t> pixels,
                              std::optional<std::span<const std::uint8_t>> basePixels) {
    const SpriteEntry& entry = catalogue[std::size_t(sprite)];
    SpriteEdit edit{sprite, encodeSpriteBlock(pixels, entry.width, entry.height), std::nullopt};
    if (basePixels) {
        edit.base = encodeSpriteBlock(*basePixels, entry.width, entry.height);
    }
    return edit;
}

PaletteBank withPaletteEdits(PaletteBank bank, const std::vector<PaletteEdit>& edits) {
    for (const PaletteEdit& edit : edits) {
        PaletteRecord& record = bank[std::size_t(edit.palette)];
        for (std::size_t e = 0; e < record.entries.size(); ++e) {
            // The whole entry is copied from the edit, so the bank's reserved byte is set aside
            // first and put back afterwards.
            const std::uint8_t reserved = record.entries[e].reserved;
            record.entries[e] = edit.record.entries[e];
            record.entries[e].reserved = reserved;
        }
    }
    return bank;
}

std::vector<PaletteChange> paletteChanges(PaletteBank bank, const std::vector<PaletteEdit>& edits) {
    std::vector<PaletteChange> changes;
    for (const PaletteEdit& edit : edits) {
        changes.push_back(paletteChangeOf(bank[std::size_t(edit.palette)], edit));
        // Applied after it is measured, so that the next edit is compared with this one's result,
        // in step with planPalettes.
        bank = withPaletteEdits(bank, {edit});
    }
    return changes;
}

GameEditPlan planGameEdit(const FolderLock& lock, const GameEdit& edit, const GameFolder* game) {
    GameEditPlan plan;
    plan.command = edit.command;
    plan.undo = edit.undo;
    // Only recorded: planning carries on, and commitGameEdit refuses the plan if this is not
    // empty.
    plan.changedElsewhere = changedElsewhere(lock, edit.expected);
    GameDifference difference;
    if (!edit.palettes.empty()) {
        planPalettes(plan, difference, lock, edit.palettes);
    }
    if (!edit.sprites.empty()) {
        // A missing folder is a mistake in the calling code and not in the user's files, hence
        // logic_error rather than ToolError.
        if (game == nullptr) {
            throw std::logic_error("a sprite edit is planned against the folder it was made from");
        }
        planSprites(plan, difference, lock, *game, edit.sprites);
    }
    plan.changed = differenceSummary(difference);
    plan.sprites = spritesOf(difference);
    if (!edit.restored.empty()) {
        // Replaces the summary made from the sprite and palette edits above, so for an edit with
        // restored files the history's text describes the restore.
        plan.changed = planRestore(plan, lock, edit.restored);
    }
    return plan;
}

std::vector<std::string> commitGameEdit(const FolderLock& lock, const GameEditPlan& plan) {
    if (!plan.changedElsewhere.empty()) {
        throw ToolError(plan.changedElsewhere.front() + ": not as the history's last step left it" + nothingWritten);
    }
    if (!plan.spritesNotAtBase.empty() || !plan.palettesNotAtBase.empty()) {
        throw ToolError(lock.folder.string() + ": not what the edit was made against" + nothingWritten);
    }
    const GameFilesUpdate& update = plan.update;
    // No files to write means no history step either, and an empty report.
    if (update.files.empty()) {
        return {};
    }
    NewHistoryStep step{plan.command, plan.changed, plan.sprites, std::nullopt, 0, {}};
    if (plan.undo) {
        step.undoTo = plan.undo->to;
        step.undoPosition = plan.undo->position;
    }
    // The step keeps the old and new bytes of files that existed before. A file the update creates
    // has no earlier contents to go back to and is left out.
    for (const GameFileWrite& file : update.files) {
        if (file.before.exists) {
            step.files.push_back({file.path.filename().string(), file.was, file.bytes});
        }
    }
    refuseLinksToOtherGameFiles(lock, update);
    // From here to finishWriting an ending signal is held back, so failures are gathered in a
    // string instead of thrown: an exception leaving early would skip the release.
    startWriting();
    StagedGameFiles games;
    StagedHistoryStep history;
    std::string failure = stageGameFiles(lock, update, games);
    if (failure.empty()) {
        try {
            // The history step is staged second but before any game file is placed, so a step that
            // cannot be written leaves the game as it was. Exceptions become text here for the
            // same reason.
            failure = stageHistoryStep(lock, step, history);
        } catch (const std::exception& error) {
            failure = std::string(error.what()) + nothingWritten;
        }
        // The last point at which an interruption can still cancel everything. Once placing has
        // begun, a held signal waits for finishWriting.
        if (failure.empty() && endingSignalHeld()) {
            discardHistoryStep(history);
            failure = "interrupted" + std::string(nothingWritten);
        }
        if (!failure.empty()) {
            discardGameFiles(games);
        }
    }
    if (failure.empty()) {
        failure = placeGameFiles(update, games);
        // The step goes in only after the game files are in place; otherwise the history could
        // list an edit that the folder does not hold.
        if (failure.empty()) {
            placeHistoryStep(history);
        } else {
            discardHistoryStep(history);
        }
    }
    // Ends the program here when a signal was held; every temporary is gone.
    finishWriting();
    // Thrown only now, with signals released and the staged files dealt with.
    if (!failure.empty()) {
        throw ToolError(failure);
    }
    return update.report;
}
