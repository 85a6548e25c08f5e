#include "demo/demo_folder.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "demo/palettes.h"
#include "demo/sprite_art.h"
#include "dos/diet/diet_codec.h"
#include "dos/rules/dos_names.h"
#include "dos/rules/helper_program.h"
#include "dos/rules/replace_file.h"

namespace demo {

namespace {

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return bytes;
}

// One of the three files of a game folder, as this maker writes it.
struct GameFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool executable;
};

bool holdsExactly(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) != bytes.size()) {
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

std::filesystem::path nativeDecompressorPath() {
    const std::filesystem::path found = helperProgramPath(nativeDecompressorName);
    if (found.empty()) {
        throw std::runtime_error("cannot find where this program lives");
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(found, error)) {
        throw std::runtime_error("the native decompressor is missing: " + found.string());
    }
    return found;
}

void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, bool executable) {
    constexpr unsigned executablePermissions = 0755;
    const ReplaceOutcome outcome =
        writeFileReplacing(path, bytes, executable ? executablePermissions : newFilePermissions());
    if (!outcome.succeeded()) {
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(outcome.error));
    }
}

DemoFolderSizes makeDemoFolder(const std::filesystem::path& folder, const SpriteCatalogue& catalogue,
                               const std::filesystem::path& decompressor, OtherFiles others) {
    const std::vector<std::uint8_t> decompressorBytes = readWholeFile(decompressor);
    const std::vector<std::uint8_t> spriteData = buildSpriteData(catalogue);
    const std::vector<GameFile> files = {
        {spriteArchiveName, diet::compressToFile(spriteData), false},
        {paletteBankName, paletteBankBytes(demoPalettes()), false},
        {decompressorName, decompressorBytes, true},
    };

    const std::vector<std::string> entries = folderEntries(folder.string());
    if (others == OtherFiles::refuse) {
        refuseOtherFiles(folder, entries, files);
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
        throw std::runtime_error("cannot make the folder " + folder.string());
    }
    for (const GameFile& file : files) {
        const std::vector<std::string> spellings = spellingsOf(entries, file.name);
        const std::string name = spellings.empty() ? std::string(file.name) : spellings.front();
        writeFileAtomically(folder / name, file.bytes, file.executable);
    }
    return {spriteData.size(), files[0].bytes.size(), files[1].bytes.size(), decompressorBytes.size()};
}

}  // namespace demo
