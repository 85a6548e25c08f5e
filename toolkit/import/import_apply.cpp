#include "toolkit/import/import_apply.h"

#include <optional>

#include "dos/diet/diet_codec.h"
#include "formats/game/sprite_data_file.h"
#include "toolkit/game_files/game_files_write.h"
#include "toolkit/game_files/tool_error.h"

namespace fs = std::filesystem;

namespace {

// The archive packed in the era of the one it replaces, and proved to unpack
// to exactly the new data before anything is written.
std::vector<std::uint8_t> packLike(std::span<const std::uint8_t> oldArchive, std::span<const std::uint8_t> data,
                                   const fs::path& archive) {
    // A sound archive (readGameFolder unpacked it) always has an era.
    const diet::Era era = diet::fileEra(oldArchive).value_or(diet::Era::C);
    std::vector<std::uint8_t> packed;
    try {
        packed = diet::compressToFile(data, era);
        if (diet::fileEra(packed) != era ||
            diet::decompressFile(packed) != std::vector<std::uint8_t>(data.begin(), data.end())) {
            throw ToolError(archive.string() +
                            ": the new archive does not unpack to the new data; nothing was written");
        }
    } catch (const diet::Error& error) {
        throw ToolError(archive.string() + ": cannot pack the new data: " + error.what());
    }
    return packed;
}

// Another program (an editor, a copy) may have written the folder since the
// plan was made; its change is not overwritten.
void refuseChangedData(const fs::path& folder, const GameFolder& game) {
    const GameFolder now = readGameSprites(folder);
    if (now.spriteSource != game.spriteSource || now.spriteData != game.spriteData) {
        throw ToolError(changedSinceRead(game.spriteSource));
    }
}

}  // namespace

void addSpriteChanges(GameFilesUpdate& update, const FolderLock& lock, const GameFolder& game,
                      const std::vector<SpriteChange>& changes) {
    const fs::path& folder = lock.folder;
    const std::optional<fs::path> archive = findInFolder(folder, spriteArchiveFileName);
    const std::optional<fs::path> unpacked = findInFolder(folder, spriteDataFileName);
    for (const auto& file : {archive, unpacked}) {
        if (file) {
            refuseReadOnly(*file);
        }
    }
    // Read (and stamped) before the check, so that a change after the check
    // is still seen when the files are put in place.
    std::optional<GameFileContent> old;
    if (archive || unpacked) {
        old = readGameFile(archive ? *archive : *unpacked);
    }
    refuseChangedData(folder, game);
    if (!old) {
        throw ToolError(changedSinceRead(game.spriteSource));
    }
    if (archive) {
        const std::vector<std::uint8_t> data = withChanges(game.spriteData, changes, game.catalogue);
        addReplacement(update, *archive, *old, packLike(old->bytes, data, *archive));
        if (unpacked) {
            addRewrite(update, *unpacked, data);
        }
    } else if (unpacked) {
        addReplacement(update, *unpacked, *old, withChanges(old->bytes, changes, game.catalogue));
    }
}

std::vector<std::string> applySpriteChanges(const FolderLock& lock, const GameFolder& game,
                                            const std::vector<SpriteChange>& changes) {
    GameFilesUpdate update;
    addSpriteChanges(update, lock, game, changes);
    commitGameFiles(lock, update);
    return update.report;
}
