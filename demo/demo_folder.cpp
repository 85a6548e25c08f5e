#include "demo/demo_folder.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "demo/palettes.h"
#include "demo/sprite_art.h"
#include "dos/diet/diet_codec.h"
#include "dos/rules/own_folder.h"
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

}  // namespace

std::filesystem::path decompressorBesideThisProgram() {
    const std::filesystem::path folder = ownProgramFolder();
    if (folder.empty()) {
        throw std::runtime_error("cannot find where this program lives");
    }
    const std::filesystem::path beside = folder / nativeDecompressorName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(beside, error)) {
        throw std::runtime_error("the native decompressor is missing: " + beside.string());
    }
    return beside;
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
                               const std::filesystem::path& decompressor) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
        throw std::runtime_error("cannot make the folder " + folder.string());
    }
    const std::vector<std::uint8_t> decompressorBytes = readWholeFile(decompressor);
    const std::vector<std::uint8_t> spriteData = buildSpriteData(catalogue);
    const std::vector<std::uint8_t> archive = diet::compressToFile(spriteData);
    const std::vector<std::uint8_t> palettes = paletteBankBytes(demoPalettes());

    writeFileAtomically(folder / spriteArchiveName, archive, false);
    writeFileAtomically(folder / paletteBankName, palettes, false);
    writeFileAtomically(folder / decompressorName, decompressorBytes, true);
    return {spriteData.size(), archive.size(), palettes.size(), decompressorBytes.size()};
}

}  // namespace demo
