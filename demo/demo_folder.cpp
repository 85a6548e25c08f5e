#include "demo/demo_folder.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "demo/dos_program.h"
#include "demo/palettes.h"
#include "demo/sprite_art.h"
#include "dos/diet/diet_codec.h"
#include "dos/posix/ending_signals.h"
#include "dos/posix/replace_file.h"
#include "dos/rules/dos_names.h"

namespace demo {

namespace {

// One of the three files of a game folder, as this maker writes it.
struct GameFile {
    std::string_view name;
    std::vector<std::uint8_t> bytes;
};

bool holdsExactly(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    // A link is never its own, whatever it leads to.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)) ||
        std::filesystem::file_size(path, error) != bytes.size()) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> held{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return !in.bad() && held == bytes;
}

// Every spelling of every game file in the folder must hold this maker's own
// bytes, or nothing is written.
void refuseOtherFiles(const std::filesystem::path& folder, const std::vector<std::string>& entries,
                      const std::vector<GameFile>& files) {
    std::string others;
    for (const GameFile& file : files) {
        for (const std::string& spelling : spellingsOf(entries, file.name)) {
            if (!holdsExactly(folder / spelling, file.bytes)) {
                others += others.empty() ? "" : ", ";
                others += spelling;
            }
        }
    }
    if (!others.empty()) {
        throw FolderHoldsOtherFiles(folder.string() + " holds " + others + " that mok2demo did not make; " +
                                    "nothing was changed (--force replaces what is there)");
    }
}

}  // namespace

void writeFilesTogether(const std::vector<FileToWrite>& files) {
    std::vector<PreparedReplacement> prepared;
    const auto fail = [&prepared](const std::filesystem::path& path, int error) {
        for (const PreparedReplacement& made : prepared) {
            discardReplacement(made);
        }
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(error) +
                                 "; nothing was changed");
    };
    // Every name is looked at before anything is made: a folder at one would
    // refuse its rename after the others had been put in place.
    for (const FileToWrite& file : files) {
        std::error_code error;
        if (std::filesystem::is_directory(std::filesystem::symlink_status(file.path, error))) {
            fail(file.path, EISDIR);
        }
    }
    for (const FileToWrite& file : files) {
        // A file replaced keeps its mode (one copied read-only from a disc
        // stays so); a new one gets the ordinary mode. Only regular files of
        // its own are written: a link or a FIFO at the name is replaced, and
        // what a link led to is left as it was.
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(file.path, error);
        const unsigned permissions = std::filesystem::is_regular_file(status)
                                         ? static_cast<unsigned>(status.permissions()) & 07777u
                                         : newFilePermissions();
        PreparedReplacement made;
        const ReplaceOutcome outcome = prepareReplacement(file.path, file.bytes, permissions, partialTemporaryKind,
                                                          made, Durability::flushed, LinkAtName::replaced);
        if (!outcome.succeeded()) {
            fail(file.path, outcome.error);
        }
        prepared.push_back(made);
    }
    // The renames are not cut short by Ctrl+C, which ends the program after them.
    const EndingSignalsHeld held;
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        const ReplaceOutcome outcome = completeReplacement(prepared[i]);
        if (!outcome.succeeded()) {
            for (std::size_t left = i; left < prepared.size(); ++left) {
                discardReplacement(prepared[left]);
            }
            throw std::runtime_error("cannot write " + files[i].path.string() + ": " + std::strerror(outcome.error));
        }
    }
}

DemoFolderSizes makeDemoFolder(const std::filesystem::path& folder, const SpriteCatalogue& catalogue,
                               OtherFiles others) {
    const std::vector<std::uint8_t> spriteData = buildSpriteData(catalogue);
    const std::vector<GameFile> files = {
        {spriteArchiveFileName, diet::compressToFile(spriteData)},
        {paletteBankFileName, demoPaletteBankBytes(demoPalettes())},
        {decompressorFileName, dosStandInProgram()},
    };

    const std::vector<std::string> entries = folderEntries(folder.string());
    if (others == OtherFiles::refuse) {
        refuseOtherFiles(folder, entries, files);
    }
    std::error_code error;
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
        throw std::runtime_error(folder.string() + ": a file, not a folder");
    }
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw std::runtime_error("cannot make the folder " + folder.string() + ": " + error.message());
    }
    std::vector<FileToWrite> written;
    for (const GameFile& file : files) {
        const std::vector<std::string> spellings = spellingsOf(entries, file.name);
        const std::string name = spellings.empty() ? std::string(file.name) : spellings.front();
        written.push_back({folder / name, file.bytes});
    }
    writeFilesTogether(written);
    return {spriteData.size(), files[0].bytes.size(), files[1].bytes.size(), files[2].bytes.size()};
}

}  // namespace demo
