/*
 * Moves the whole process into a new temporary folder and later back out, deleting it, and writes
 * and reads whole files. Relative paths resolve inside that folder between enterScratchDir and
 * leaveScratchDir.
 */
#include "support/scratch_dir.h"

#include "support/test_decompressor.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

ScratchDir enterScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mok2dump-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    ScratchDir dir{pattern, std::filesystem::current_path()};
    std::filesystem::current_path(dir.path);
    return dir;
}

void leaveScratchDir(ScratchDir& dir) {
    forgetTestDecompressor();
    std::filesystem::current_path(dir.previous);
    std::error_code ignored;
    // Without the owner's permissions on the folder, which a test may have taken away, its entries
    // could not be removed.
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(dir.path, ignored);
}

void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
