#include "toolkit/import/import_apply.h"

#include <optional>

#include "dos/diet/diet_codec.h"
#include "formats/sprite_data_file.h"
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
            throw ToolError(archive.string() + ": the new archive does not unpack to the new data; nothing was written");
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
        throw ToolError(game.spriteSource.string() +
                        ": changed since the import read it; nothing was written; run the import again");
    }
}

}  // namespace

std::vector<std::string> applySpriteChanges(const FolderLock& lock, const GameFolder& game,
                                            const std::vector<SpriteChange>& changes) {
    const fs::path& folder = lock.folder;
    const std::optional<fs::path> archive = findInFolder(folder, spriteArchiveFileName);
    const std::optional<fs::path> unpacked = findInFolder(folder, spriteDataFileName);
    for (const auto& file : {archive, unpacked}) {
        if (file) {
            refuseReadOnly(*file);
        }
    }
    refuseChangedData(folder, game);
    GameFilesUpdate update;
    if (archive) {
        const std::vector<std::uint8_t> data = withChanges(game.spriteData, changes, game.catalogue);
        const std::vector<std::uint8_t> oldArchive = readGameFile(*archive);
        addReplacement(update, *archive, oldArchive, packLike(oldArchive, data, *archive));
        if (unpacked) {
            addRewrite(update, *unpacked, data);
        }
    } else if (unpacked) {
        const std::vector<std::uint8_t> before = readGameFile(*unpacked);
        addReplacement(update, *unpacked, before, withChanges(before, changes, game.catalogue));
    }
    commitGameFiles(lock, update);
    return update.report;
}
