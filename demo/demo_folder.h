#pragma once
// Writing a demo folder: the compressed sprite archive, the palette bank and
// a small DOS program under the decompressor's name, which the command
// interpreter stand-in runs the native `diet` for.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

#include "formats/game/game_file_names.h"
#include "sprites/catalogue.h"

namespace demo {

struct DemoFolderSizes {
    std::size_t spriteDataBytes = 0;
    std::size_t archiveBytes = 0;
    std::size_t paletteBytes = 0;
    std::size_t decompressorBytes = 0;
};

// What to do with a game file in the folder that this maker did not make.
// A file is its own when its bytes are exactly what it would write now:
// replacing such a file loses nothing, whatever made it.
enum class OtherFiles { refuse, replace };

// A folder that holds a game file of someone else's (names are compared
// without regard to case); nothing has been changed.
struct FolderHoldsOtherFiles : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Makes `folder` if missing and writes the three files into it, all three or
// none (writeFilesTogether), under the spelling already there, if any. Throws
// FolderHoldsOtherFiles, before it changes anything, when the folder holds a
// game file it did not make and `others` is refuse; std::runtime_error naming
// what failed otherwise.
DemoFolderSizes makeDemoFolder(const std::filesystem::path& folder, const SpriteCatalogue& catalogue,
                               OtherFiles others = OtherFiles::refuse);

struct FileToWrite {
    std::filesystem::path path;
    std::span<const std::uint8_t> bytes;
};

// The files appear together, each whole, or none does: each is written
// beside itself, and only when all are ready are they renamed into place.
// One that is replaced keeps its mode; a new one gets the ordinary mode. A
// link at a name is replaced, never written through; a folder at one is
// refused before anything is made.
void writeFilesTogether(const std::vector<FileToWrite>& files);

}  // namespace demo
