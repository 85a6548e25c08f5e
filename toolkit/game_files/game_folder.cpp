/*
 * Finds and reads a game folder's files into memory. readGameFolder takes the sprites from
 * readGameSprites and adds the palettes; spritePixels then decodes single sprites from the result
 * without going back to the disk. Names are looked up through findInFolder, which ignores case,
 * and all file content comes through readRegularFile, which bounds how much is read. Failures are
 * thrown as ToolError with the path in front.
 */
#include "toolkit/game_files/game_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "dos/diet/diet_codec.h"
#include "dos/rules/dos_names.h"
#include "formats/game/sprite_data_file.h"
#include "pc/planar.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuseFile(const fs::path& path, const std::string& reason) {
    throw ToolError(path.string() + ": " + reason);
}

// What a file is, for one that is not a regular file.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return std::generic_category().message(EISDIR);
    }
    if (S_ISFIFO(mode)) {
        return "not a regular file but a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "not a regular file but a device";
    }
    return "not a regular file";
}

// Closes the descriptor on every way out of readRegularFile, including the refusals that throw.
struct OpenFile {
    int descriptor = -1;
    ~OpenFile() {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
};

// What to do with a file longer than the limit: with a limit of 4, a file of 10 bytes gives its
// first 4 under readStart and an error under refuse.
enum class Longer { readStart, refuse };

// Opened without waiting (a FIFO with no writer would block the open), then
// only a regular file is read: a folder, a FIFO or a device such as
// /dev/zero is refused before a byte is taken.
std::vector<std::uint8_t> readRegularFile(const fs::path& path, std::size_t limit, Longer longer) {
    OpenFile file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.descriptor < 0) {
        refuseFile(path, std::generic_category().message(errno));
    }
    struct stat status {};
    // Asked of the open descriptor and not of the path, so the kind and size are those of the very
    // file read below, even if the name is given to another file meanwhile.
    if (::fstat(file.descriptor, &status) != 0) {
        refuseFile(path, std::generic_category().message(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        refuseFile(path, kindOf(status.st_mode));
    }
    if (longer == Longer::refuse && std::uintmax_t(status.st_size) > limit) {
        throw ToolError(tooLongToRead(path.string(), std::uintmax_t(status.st_size), limit));
    }
    // The size is taken once: bytes added to the file after this are not read, and an empty file
    // skips the loop.
    std::vector<std::uint8_t> bytes(
        static_cast<std::size_t>(std::min<std::uintmax_t>(std::uintmax_t(status.st_size), limit)));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.descriptor, bytes.data() + filled, bytes.size() - filled);
        // A signal handler that ran before any byte arrived is no failure, so the read is tried
        // again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            refuseFile(path, std::generic_category().message(errno));
        }
        // The file has become shorter since its size was taken; the resize below drops the part
        // that was never filled.
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::string tooLongToRead(const std::string& label, std::uintmax_t bytes, std::size_t limit) {
    return label + ": " + std::to_string(bytes) + " bytes, more than the " + std::to_string(limit) +
           " the toolkit reads of such a file";
}

std::vector<std::uint8_t> readFileStart(const fs::path& path, std::size_t limit) {
    return readRegularFile(path, limit, Longer::readStart);
}

std::vector<std::uint8_t> readWholeFile(const fs::path& path, std::size_t limit) {
    return readRegularFile(path, limit, Longer::refuse);
}

std::optional<fs::path> findInFolder(const fs::path& folder, std::string_view name) {
    const std::optional<std::string> entry = findNameIgnoringCase(folder.string(), name);
    if (!entry) {
        return std::nullopt;
    }
    // Joins the name the search gave back, not the one asked for, so the path matches the entry's
    // own spelling on a file system that tells capitals apart.
    return folder / *entry;
}

void requireFolder(const fs::path& folder) {
    std::error_code failure;
    if (!fs::is_directory(folder, failure)) {
        throw ToolError(folder.string() + ": " + (fs::exists(folder, failure) ? "not a folder" : "no such folder"));
    }
    // A folder that cannot be listed would read as one without the game's
    // files; the reason is the one to give.
    const fs::directory_iterator listing(folder, failure);
    if (failure) {
        throw ToolError(folder.string() + ": " + failure.message());
    }
}

const SpriteCatalogue& builtCatalogue() {
    // Built on the first call and kept until the program ends, so the reference stays valid. The
    // language lets one thread build it while others wait.
    static const SpriteCatalogue catalogue = [] {
        SpriteCatalogue built;
        buildCatalogue(built);
        return built;
    }();
    return catalogue;
}

std::vector<std::uint8_t> unpackedArchive(const fs::path& path, std::span<const std::uint8_t> packed) {
    try {
        // The codec knows nothing of files, so its error is turned into a ToolError that names the
        // archive.
        return diet::decompressFile(packed);
    } catch (const diet::Error& error) {
        throw ToolError(path.string() + ": damaged archive: " + error.what());
    }
}

// The limit applies to what is on the disk: the unpacked size for plain data, the packed size for
// an archive. Longer files are cut there, not refused.
std::vector<std::uint8_t> readSpriteData(const fs::path& path, SpriteFileKind kind) {
    if (kind == SpriteFileKind::data) {
        return readFileStart(path, spriteDataFileBytes);
    }
    return unpackedArchive(path, readFileStart(path, largestArchiveBytes));
}

GameFolder readGameSprites(const fs::path& folder) {
    requireFolder(folder);
    GameFolder game;
    game.catalogue = builtCatalogue();

    // The archive wins when the folder holds both files. A damaged one throws and does not fall
    // back to the unpacked data.
    if (const auto archive = findInFolder(folder, spriteArchiveFileName)) {
        game.spriteSource = *archive;
        // The packed bytes are kept beside the unpacked ones; this field is filled only when the
        // sprites came from an archive.
        game.spriteArchive = readFileStart(*archive, largestArchiveBytes);
        game.spriteData = unpackedArchive(*archive, game.spriteArchive);
    } else if (const auto unpacked = findInFolder(folder, spriteDataFileName)) {
        game.spriteSource = *unpacked;
        game.spriteData = readSpriteData(*unpacked, SpriteFileKind::data);
    } else {
        throw ToolError((folder / spriteArchiveFileName).string() + ": no sprite archive (nor " +
                        std::string(spriteDataFileName) + ") in the folder");
    }
    return game;
}

GameFolder readGameFolder(const fs::path& folder) {
    GameFolder game = readGameSprites(folder);
    const auto palettes = findInFolder(folder, paletteBankFileName);
    if (!palettes) {
        throw ToolError((folder / paletteBankFileName).string() + ": no palette file in the folder");
    }
    game.paletteSource = *palettes;
    // Only the bank's own length is read, so anything after it in the file is ignored.
    game.palettes = paletteBankFromBytes(readFileStart(*palettes, paletteBankBytes));
    return game;
}

std::vector<std::uint8_t> spritePixels(const GameFolder& game, int sprite) {
    // `sprite` must be an index of the catalogue. Its entry gives the offset and size that cut the
    // block out of spriteData, and then the width and height to decode it with.
    const SpriteEntry& entry = game.catalogue[static_cast<std::size_t>(sprite)];
    return decodeSpriteBlock(spriteBlockFromData(game.spriteData, entry.offset, spriteByteCount(entry)), entry.width,
                             entry.height);
}
