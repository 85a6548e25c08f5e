/*
 * Gives each test a scratch folder with a freshly made demo game in it, and runs the toolkit and
 * small Pillow scripts against that game. Paths such as game/ and edit/ are relative, so the
 * helpers that use them need SetUp to have entered the scratch folder first. The pixel readers
 * work out bit positions for themselves, so a test can check a written sprite or dump without the
 * drawing code.
 */
#include "toolkit/game_folder_fixture.h"

#include "dos/diet/diet_codec.h"
#include "sprites/catalogue.h"

namespace fs = std::filesystem;

namespace {

// Offset of the first pixel row in a 4-bit BMP: 14 bytes of file header, 40 of info header and 16
// palette entries of 4 bytes.
constexpr int dumpHeaderBytes = 118;
constexpr int toolkitDeadlineSeconds = 300;

}  // namespace

void GameFolderTest::SetUp() {
    scratch = enterScratchDir();
    ProgramRun make;
    make.program = builtProgram("mok2demo");
    make.arguments = {(scratch.path / gameFolder).string()};
    const ProgramResult made = runProgram(make);
    // A failed assertion here makes gtest skip the test body, but TearDown still runs.
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
}

void GameFolderTest::TearDown() { leaveScratchDir(scratch); }

ProgramResult GameFolderTest::toolkit(const std::vector<std::string>& arguments) {
    ProgramRun run;
    run.program = builtProgram("mok2dump");
    run.arguments = arguments;
    // A toolkit that waits (on a FIFO, say) fails its test rather than hanging it.
    run.deadlineSeconds = toolkitDeadlineSeconds;
    return runProgram(run);
}

ProgramResult GameFolderTest::python(const std::string& script) {
    ProgramRun run;
    run.program = debianPython;
    run.arguments = {"-c", script};
    return runProgram(run);
}

// Entry k wraps, so a first pixel of 15 gives k = 0. Pixels are matched by RGB value, and the
// palette's entries are counted from the line after the lone '#'.
ProgramResult GameFolderTest::recolourTheEntryAfterTheFirstPixel() {
    return python(R"(from PIL import Image
im = Image.open('edit/S042P3.png')
k = (im.getpixel((0, 0)) + 1) % 16
rgb = im.getpalette()[3 * k:3 * k + 3]
new = (252, 0, 252) if rgb != [252, 0, 252] else (0, 252, 0)
out = im.convert('RGB')
for y in range(out.height):
    for x in range(out.width):
        if list(out.getpixel((x, y))) == rgb or (x, y) == (0, 0):
            out.putpixel((x, y), new)
out.save('edit/S042P3.png')
lines = open('pal/palette3.gpl').read().split('\n')
first = lines.index('#') + 1
lines[first + k] = '%3d %3d %3d\tnew' % new
open('pal/palette3.gpl', 'w').write('\n'.join(lines))
open('pal/mine.gpl', 'w').write('\n'.join(lines))
print(k)
)");
}

ProgramResult GameFolderTest::editOnePixel(const std::string& picture, const PixelEdit& edit) {
    const std::string at = "(" + std::to_string(edit.x) + ", " + std::to_string(edit.y) + ")";
    // Python's % is never negative here, so colour 0 with step -1 becomes 15.
    return python("from PIL import Image\nim = Image.open('" + picture + "')\nim.putpixel(" + at + ", (im.getpixel(" +
                  at + ") + " + std::to_string(edit.step) + ") % 16)\nim.save('" +
                  (edit.savedAs.empty() ? picture : edit.savedAs) + "')\n");
}

FolderSnapshot GameFolderTest::snapshot(const fs::path& folder) {
    FolderSnapshot files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // The imports' history is a folder of its own, checked on its own.
        if (!entry.is_directory()) {
            files[entry.path().filename().string()] = readFileBytes(entry.path());
        }
    }
    return files;
}

std::vector<std::uint8_t> GameFolderTest::unpackedSpriteData() {
    return diet::decompressFile(readFileBytes(gameFolder / "Sprites.sqz"));
}

int GameFolderTest::archivedPixel(int sprite, int x, int y) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const SpriteEntry& entry = catalogue[std::size_t(sprite)];
    const std::vector<std::uint8_t> data = unpackedSpriteData();
    // Cut out so that blockPixel can count its planes from byte 0.
    const std::vector<std::uint8_t> block(data.begin() + entry.offset,
                                          data.begin() + entry.offset + spriteByteCount(entry));
    return blockPixel(block, entry.width, entry.height, x, y);
}

int blockPixel(const std::vector<std::uint8_t>& block, int width, int height, int x, int y) {
    // Width must be a multiple of 8. At 16 by 10 a plane is 20 bytes, and pixel (9, 1) is bit 6 of
    // byte 3 in each.
    const int planeBytes = width / 8 * height;
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        const std::uint8_t byte = block[std::size_t(plane * planeBytes + y * (width / 8) + x / 8)];
        colour |= ((byte >> (7 - x % 8)) & 1) << plane;
    }
    return colour;
}

int dumpPixel(const std::vector<std::uint8_t>& bmp, int width, int height, int x, int y) {
    // BMP rows are padded to 4 bytes: width 20 needs 10 and takes 12.
    const int rowBytes = (width / 2 + 3) / 4 * 4;
    const std::uint8_t byte = bmp[std::size_t(dumpHeaderBytes + (height - 1 - y) * rowBytes + x / 2)];
    return x % 2 == 0 ? byte >> 4 : byte & 0x0F;
}
