#include "demo/demo_folder.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "demo/palettes.h"
#include "demo/sprite_art.h"
#include "dos/diet/diet_codec.h"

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
    std::array<char, 4096> buffer{};
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        throw std::runtime_error("cannot find where this program lives");
    }
    const std::filesystem::path self(std::string(buffer.data(), static_cast<std::size_t>(length)));
    const std::filesystem::path beside = self.parent_path() / nativeDecompressorName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(beside, error)) {
        throw std::runtime_error("the native decompressor is missing: " + beside.string());
    }
    return beside;
}

void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, bool executable) {
    const std::filesystem::path temporary = path.parent_path() / ("." + path.filename().string() + ".partial");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    std::error_code error;
    if (executable) {
        using std::filesystem::perms;
        std::filesystem::permissions(temporary,
                                     perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                                         perms::others_exec,
                                     error);
    }
    if (!error) {
        std::filesystem::rename(temporary, path, error);
    }
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::runtime_error("cannot write " + path.string() + ": " + error.message());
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
