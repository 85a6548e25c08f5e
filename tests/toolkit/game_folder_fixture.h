#pragma once
// A scratch folder holding a demo game folder (game/) made by mok2demo, and
// the ways the toolkit's tests run programs in it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_dir.h"

using FolderSnapshot = std::map<std::string, std::vector<std::uint8_t>>;

class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // mok2dump with these arguments, in the scratch folder.
    static ProgramResult toolkit(const std::vector<std::string>& arguments);
    // Debian's own Python (the one with Pillow) running the script.
    static ProgramResult python(const std::string& script);
    // An edit as a paint program makes one to an exported picture: the
    // colour number at (x, y) moved on by `step`, saved by Pillow over the
    // picture, or as `savedAs` (in the format its name says) when given.
    struct PixelEdit {
        int x = 0;
        int y = 0;
        int step = 1;
        std::string savedAs = {};
    };
    static ProgramResult editOnePixel(const std::string& picture, const PixelEdit& edit);
    static ProgramResult editOnePixel(const std::string& picture) { return editOnePixel(picture, PixelEdit{}); }
    // edit/S042P3.png (palette 3) and pal/palette3.gpl, as export and palettes
    // write them, repainted: entry k, the one after pixel (0, 0)'s, gets a
    // colour no entry has, which the picture's pixels of entry k and pixel
    // (0, 0) take; pal/mine.gpl is that palette under a name that gives none.
    // Prints k.
    static ProgramResult recolourTheEntryAfterTheFirstPixel();
    // Every file of the folder and its bytes; no folder.
    static FolderSnapshot snapshot(const std::filesystem::path& folder);
    // The sprite data that game/Sprites.sqz unpacks to, by the project's decoder.
    static std::vector<std::uint8_t> unpackedSpriteData();
    // Pixel (x, y) of a sprite as game/Sprites.sqz holds it now.
    static int archivedPixel(int sprite, int x, int y);

    ScratchDir scratch;
};

inline const std::filesystem::path gameFolder = "game";
inline constexpr const char* debianPython = "/usr/bin/python3";

// Pixel (x, y) of a sprite block, read by the test's own rule: plane p holds
// bit p, rows of width / 8 bytes, the leftmost pixel in bit 7.
int blockPixel(const std::vector<std::uint8_t>& block, int width, int height, int x, int y);

// Pixel (x, y) of a 4-bit BMP as the viewer's D writes it (bottom row first).
int dumpPixel(const std::vector<std::uint8_t>& bmp, int width, int height, int x, int y);
