/*
 * Sets up a decompressor made from a test's script, next to a copy of the command program that
 * serves as its interpreter. The path of that copy is the shared state: writeTestDecompressor sets
 * it, applyEnvironment reads it through testInterpreter, and forgetTestDecompressor clears it.
 */
#include "support/test_decompressor.h"

#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/test_data.h"

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// An empty path means that no decompressor has been written.
fs::path& interpreterCopy() {
    static fs::path copy;
    return copy;
}

}  // namespace

const std::string& testDosProgramBytes() {
    static const std::string bytes = std::string("MZ") + std::string(62, '\0');
    return bytes;
}

void writeTestDecompressor(std::string_view script, const std::string& dosName) {
    fs::path& copy = interpreterCopy();
    // Later calls reuse the folder and replace only the script.
    if (copy.empty()) {
        std::string pattern = (fs::temp_directory_path() / "mok2dump-interpreter-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder for the interpreter");
        }
        const fs::path folder = pattern;
        fs::copy_file(builtProgram("command"), folder / "command");
        copy = folder / "command";
    }
    const fs::path standIn = copy.parent_path() / "diet";
    writeFileBytes(standIn, {script.begin(), script.end()});
    // writeFileBytes creates the file without execute rights, so they are set here.
    fs::permissions(standIn, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    const std::string& program = testDosProgramBytes();
    writeFileBytes(dosName, {program.begin(), program.end()});
}

const fs::path& testInterpreter() { return interpreterCopy(); }

void forgetTestDecompressor() {
    fs::path& copy = interpreterCopy();
    if (!copy.empty()) {
        std::error_code ignored;
        fs::remove_all(copy.parent_path(), ignored);
        // Without this, later runs would get a COMSPEC naming a deleted file, and the next write
        // would go to a missing folder.
        copy.clear();
    }
}

void writeTestGameFolder(const std::string& diet, const std::string& archive, const std::string& palettes) {
    writeTestDecompressor(copyingDecompressor, diet);
    writeFileBytes(archive, patternSpriteData());
    writeFileBytes(palettes, patternPaletteFile());
}
