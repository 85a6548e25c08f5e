#pragma once
// Writing a demo folder: the compressed sprite archive, the palette bank and
// a copy of the native decompressor under the name the game folder uses.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>

#include "sprites/catalogue.h"

namespace demo {

inline constexpr const char* spriteArchiveName = "Sprites.sqz";
inline constexpr const char* paletteBankName = "Mok2.pal";
inline constexpr const char* decompressorName = "Diet.exe";
inline constexpr const char* nativeDecompressorName = "diet";

struct DemoFolderSizes {
    std::size_t spriteDataBytes = 0;
    std::size_t archiveBytes = 0;
    std::size_t paletteBytes = 0;
    std::size_t decompressorBytes = 0;
};

// The native `diet`, beside the running program or where an installation puts
// it; throws if it is not there.
std::filesystem::path nativeDecompressorPath();

// What to do with a game file in the folder that this maker did not make.
// A file is its own when its bytes are exactly what it would write now:
// replacing such a file loses nothing, whatever made it.
enum class OtherFiles { refuse, replace };

// A folder that holds a game file of someone else's (names are compared
// without regard to case); nothing has been changed.
struct FolderHoldsOtherFiles : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Makes `folder` if missing and writes the three files into it, each under a
// temporary name first and under the spelling already there, if any. Throws
// FolderHoldsOtherFiles, before it changes anything, when the folder holds a
// game file it did not make and `others` is refuse; std::runtime_error naming
// what failed otherwise.
DemoFolderSizes makeDemoFolder(const std::filesystem::path& folder, const SpriteCatalogue& catalogue,
                               const std::filesystem::path& decompressor, OtherFiles others = OtherFiles::refuse);

// The file appears whole or not at all: written beside itself, then renamed.
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, bool executable);

}  // namespace demo
