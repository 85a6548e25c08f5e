// The sheet's layouts, shelves and grid: number order, wrapping, padding, no
// overlaps, and small grids worked out by hand.
// (That each rectangle holds its sprite is checked on real sheets in
// png_interop.py.)

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <tuple>

#include "formats/atlas_read.h"
#include "formats/atlas_write.h"
#include "toolkit/commands/sheet_layout.h"
#include "toolkit/output/tool_error.h"

namespace {

// Two frames count as overlapping when they are closer than the padding on both axes at once;
// being far enough apart on one axis is enough. With a 16 wide frame at x 0 and padding 1, a
// neighbour at x 17 passes, since 17 < 0 + 16 + 1 is false, while one at x 16 fails if their rows
// meet too. With padding 0, touching edges are allowed.
bool overlap(const SheetFrame& a, const SheetFrame& b, int padding) {
    return a.x < b.x + b.width + padding && b.x < a.x + a.width + padding && a.y < b.y + b.height + padding &&
           b.y < a.y + a.height + padding;
}

TEST(SheetLayout, RowsWrapAtTheWidthAndFramesKeepThePaddingApart) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    // Sprites 0, 1, 2 and so on, so a frame's index equals its sprite number; the check of
    // f.sprite against i relies on that.
    std::vector<int> all(spriteCount);
    std::iota(all.begin(), all.end(), 0);
    // Each width has to hold the widest sprite, or layOutSheet throws UsageError instead of
    // returning a layout.
    for (const int width : {104, 333, 512, 2048}) {
        for (const int padding : {0, 1, 5}) {
            const SheetLayout layout = layOutSheet(catalogue, all, width, padding);
            // The loop below runs over the frames returned, so without this check a layout that
            // dropped sprites at the end could still pass.
            ASSERT_EQ(layout.frames.size(), all.size());
            int bottom = 0;
            for (std::size_t i = 0; i < layout.frames.size(); ++i) {
                const SheetFrame& f = layout.frames[i];
                const SpriteEntry& entry = catalogue[static_cast<std::size_t>(f.sprite)];
                EXPECT_EQ(f.sprite, static_cast<int>(i));
                EXPECT_EQ(f.width, entry.width);
                EXPECT_EQ(f.height, entry.height);
                // The right edge may touch the sheet's edge: padding lies between frames, not
                // after the last one in a row.
                EXPECT_LE(f.x + f.width, width);
                // Frames in a row differ in height, so the lowest edge need not belong to the last
                // frame and has to be gathered over all of them.
                bottom = std::max(bottom, f.y + f.height);
                if (i > 0) {
                    const SheetFrame& before = layout.frames[i - 1];
                    // Frames of one row share their top edge, so an equal y is enough to recognise
                    // a row.
                    const bool sameRow = f.y == before.y;
                    // Left to right in a row; a new row only when the sprite would not fit.
                    EXPECT_EQ(f.x, sameRow ? before.x + before.width + padding : 0);
                    if (!sameRow) {
                        // Strictly greater, because an exact fit must stay in the row: at width
                        // 104 without padding, a 40 wide sprite after a right edge of 64 still
                        // belongs there.
                        EXPECT_GT(before.x + before.width + padding + f.width, width);
                    }
                }
                // Comparing with earlier frames only covers each pair once. ASSERT leaves the test
                // at the first overlap instead of reporting a flood of them.
                for (std::size_t j = 0; j < i; ++j) {
                    ASSERT_FALSE(overlap(f, layout.frames[j], padding)) << f.sprite << " and " << j;
                }
            }
            EXPECT_EQ(layout.height, bottom);
            // The sheet keeps the width asked for even if no row fills it, unlike a grid, which
            // shrinks to the columns it uses.
            EXPECT_EQ(layout.width, width);
        }
    }
}

TEST(SheetLayout, ASpriteWiderThanTheSheetIsAUsageError) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const auto widest = std::max_element(catalogue.begin(), catalogue.end(),
                                         [](const SpriteEntry& a, const SpriteEntry& b) { return a.width < b.width; });
    // A sprite's number is its index in the catalogue, so the distance from the start gives it.
    const int sprite = static_cast<int>(widest - catalogue.begin());
    // The two calls differ by one pixel of width. The second also shows that the padding of 1 is
    // not added to a lone sprite's width.
    EXPECT_THROW(layOutSheet(catalogue, {sprite}, widest->width - 1, 1), UsageError);
    EXPECT_NO_THROW(layOutSheet(catalogue, {sprite}, widest->width, 1));
}

// Small grids worked out by hand from the sprites' sizes (0 is 40 × 36, 42 is
// 32 × 14, 56, 57 and 209 are 16 × 11): the cells, the sheet, every frame.
TEST(SheetLayout, AGridPutsEachSpriteInItsOwnEqualCellRowByRow) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const struct {
        const char* name;
        std::vector<int> sprites;
        int width;
        int padding;
        // Without a value the cell takes the size of the largest sprite in the list, 40 × 36 for
        // sprites 0 and 42.
        std::optional<CellSize> cell;
        // Centring halves the space left over and rounds down: a 16 × 11 sprite in a 19 × 14 cell
        // has 3 spare each way and moves by 1. Sprite 42 in a 40 × 36 cell moves by (40 - 32) / 2
        // = 4 and (36 - 14) / 2 = 11, so in the second column it starts at 40 + 2 + 4 = 46.
        CellAlign align;
        // Filled by position: width, height, frames, cell width, cell height, columns. Two 16 wide
        // cells with padding 1 fill 33 exactly, and two rows give 11 + 1 + 11 = 23. In the 512
        // wide case more columns would fit, but three sprites use three, so the width is 3 × 19 +
        // 2 × 3 = 63.
        SheetLayout expected;
    } cases[] = {
        {"two columns fit, the third sprite on a second row",
         {56, 57, 209},
         33,
         1,
         CellSize{16, 11},
         CellAlign::topLeft,
         {33, 23, {{56, 0, 0, 16, 11}, {57, 17, 0, 16, 11}, {209, 0, 12, 16, 11}}, 16, 11, 2}},
        {"fewer sprites than columns: the sheet as wide as its columns",
         {56, 57, 209},
         512,
         3,
         CellSize{19, 14},
         CellAlign::centre,
         {63, 14, {{56, 1, 1, 16, 11}, {57, 23, 1, 16, 11}, {209, 45, 1, 16, 11}}, 19, 14, 3}},
        {"the cell the largest sprite's, a smaller one centred in it",
         {0, 42},
         104,
         2,
         std::nullopt,
         CellAlign::centre,
         {82, 36, {{0, 0, 0, 40, 36}, {42, 46, 11, 32, 14}}, 40, 36, 2}},
        {"one sprite, one cell",
         {42},
         104,
         2,
         std::nullopt,
         CellAlign::topLeft,
         {32, 14, {{42, 0, 0, 32, 14}}, 32, 14, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetLayout layout = layOutGrid(catalogue, c.sprites, c.width, c.padding, c.cell, c.align);
        EXPECT_EQ(std::tie(layout.width, layout.height, layout.cellWidth, layout.cellHeight, layout.columns),
                  std::tie(c.expected.width, c.expected.height, c.expected.cellWidth, c.expected.cellHeight,
                           c.expected.columns));
        // Must stop here on a mismatch, as the loop uses the same index for the expected frames.
        ASSERT_EQ(layout.frames.size(), c.expected.frames.size());
        for (std::size_t i = 0; i < layout.frames.size(); ++i) {
            const SheetFrame& f = layout.frames[i];
            const SheetFrame& e = c.expected.frames[i];
            EXPECT_EQ(std::tie(f.sprite, f.x, f.y, f.width, f.height), std::tie(e.sprite, e.x, e.y, e.width, e.height))
                << "frame " << i;
        }
    }
}

// Whatever the sheet: every sprite once, in number order row by row, at its
// own size, inside the sheet and its cell, and no two closer than the padding.
TEST(SheetLayout, AGridsFramesLieInTheSheetInOrderAndNeverOverlap) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    std::vector<int> all(spriteCount);
    std::iota(all.begin(), all.end(), 0);
    // A given cell has to be at least as large as every sprite in the catalogue, or layOutGrid
    // throws instead of laying out.
    const struct {
        int width;
        int padding;
        std::optional<CellSize> cell;
        CellAlign align;
    } sheets[] = {
        {512, 1, std::nullopt, CellAlign::topLeft},
        {512, 0, std::nullopt, CellAlign::centre},
        {1000, 7, CellSize{130, 90}, CellAlign::centre},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(::testing::Message() << "width " << sheet.width << ", padding " << sheet.padding);
        const SheetLayout layout = layOutGrid(catalogue, all, sheet.width, sheet.padding, sheet.cell, sheet.align);
        ASSERT_EQ(layout.frames.size(), all.size());
        // Usually less than the width asked for: cells of 130 with padding 7 fit seven times in
        // 1000, which makes 7 × 130 + 6 × 7 = 952.
        EXPECT_LE(layout.width, sheet.width);
        for (std::size_t i = 0; i < layout.frames.size(); ++i) {
            const SheetFrame& f = layout.frames[i];
            const SpriteEntry& entry = catalogue[std::size_t(all[i])];
            EXPECT_EQ(std::tie(f.sprite, f.width, f.height), std::tie(all[i], entry.width, entry.height));
            EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.x + f.width <= layout.width && f.y + f.height <= layout.height)
                << "sprite " << f.sprite << " outside the sheet";
            // Within the cell it is given: the cells are cellWidth + padding apart.
            EXPECT_LE(f.x % (layout.cellWidth + sheet.padding) + f.width, layout.cellWidth) << "sprite " << f.sprite;
            // The remainder is the frame's offset inside its cell. With cells 90 high and padding
            // 7 the rows are 97 apart, so y 107 is offset 10 in the second row and the frame may
            // be at most 80 high. A frame starting in the padding fails too, its offset being 90
            // or more.
            EXPECT_LE(f.y % (layout.cellHeight + sheet.padding) + f.height, layout.cellHeight) << "sprite " << f.sprite;
            // Row by row: each frame's cell after the one before's.
            const auto cellOf = [&](const SheetFrame& frame) {
                // The row comes first because pairs compare by their first member, then by their
                // second. The strict comparison below therefore also rules out two frames in one
                // cell.
                return std::pair(frame.y / (layout.cellHeight + sheet.padding),
                                 frame.x / (layout.cellWidth + sheet.padding));
            };
            if (i > 0) {
                EXPECT_LT(cellOf(layout.frames[i - 1]), cellOf(f)) << "sprite " << f.sprite << " out of order";
            }
            for (std::size_t j = 0; j < i; ++j) {
                ASSERT_FALSE(overlap(f, layout.frames[j], sheet.padding)) << f.sprite << " and " << j;
            }
        }
    }
}

TEST(SheetLayout, AGridRefusesACellSmallerThanASpriteAndASheetNarrowerThanACell) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const SpriteEntry& entry = catalogue[0];
    const CellSize fits{entry.width, entry.height};
    // The cell is exactly the sprite's size and the sheet exactly one cell wide, so both limits
    // are inclusive. Each call below goes one pixel under a single limit.
    EXPECT_NO_THROW(layOutGrid(catalogue, {0}, entry.width, 1, fits, CellAlign::topLeft));
    EXPECT_THROW(layOutGrid(catalogue, {0}, 512, 1, CellSize{entry.width - 1, entry.height}, CellAlign::topLeft),
                 UsageError);
    EXPECT_THROW(layOutGrid(catalogue, {0}, 512, 1, CellSize{entry.width, entry.height - 1}, CellAlign::topLeft),
                 UsageError);
    // With no cell given, the cell is sprite 0's own size and so one pixel wider than the sheet.
    EXPECT_THROW(layOutGrid(catalogue, {0}, entry.width - 1, 1, std::nullopt, CellAlign::topLeft), UsageError);
}

TEST(SheetLayout, TheAtlasNamesEveryFrameAndTheImage) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const SheetLayout layout = layOutSheet(catalogue, {0, 42, 459}, 512, 1);
    const nlohmann::ordered_json atlas =
        atlasJson(layout.frames, {layout.width, layout.height}, AtlasMeta{"sheet.png", 3, 0, {}});
    ASSERT_EQ(atlas["frames"].size(), 3u);
    // Frames are keyed by name, S and the sprite number padded to three digits. Sprite 42 was
    // second in the list, hence frames[1] below.
    const auto& frame = atlas["frames"]["S042"];
    EXPECT_EQ(frame["frame"]["x"], layout.frames[1].x);
    EXPECT_EQ(frame["frame"]["w"], catalogue[42].width);
    EXPECT_EQ(frame["rotated"], false);
    EXPECT_EQ(frame["trimmed"], false);
    // Sprites are placed whole, so the source rectangle starts at 0, 0 with the full size.
    // ordered_json compares objects in insertion order, so the keys must also be written as x, y,
    // w, h.
    EXPECT_EQ(frame["spriteSourceSize"],
              (nlohmann::ordered_json{{"x", 0}, {"y", 0}, {"w", catalogue[42].width}, {"h", catalogue[42].height}}));
    EXPECT_EQ(frame["sourceSize"]["h"], catalogue[42].height);
    EXPECT_TRUE(atlas["frames"].contains("S459"));
    EXPECT_EQ(atlas["meta"]["app"], "mok2dump");
    EXPECT_EQ(atlas["meta"]["image"], "sheet.png");
    EXPECT_EQ(atlas["meta"]["size"]["h"], layout.height);
    // The scale is a string, while palette and transparentIndex are numbers.
    EXPECT_EQ(atlas["meta"]["scale"], "1");
    EXPECT_EQ(atlas["meta"]["palette"], 3);
    EXPECT_EQ(atlas["meta"]["transparentIndex"], 0);
}

// What sheet writes, import reads back: the same rectangles, size and palette.
TEST(SheetLayout, TheAtlasReadsBackAsTheLayout) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    // At width 64 sprites 0 and 42 cannot share a row, as 40 + 2 + 32 is 74, so the round trip
    // also covers a y other than 0.
    const SheetLayout layout = layOutSheet(catalogue, {0, 42, 459}, 64, 2);
    const AtlasSize size{layout.width, layout.height};
    const std::string text = atlasJson(layout.frames, size, AtlasMeta{"sheet.png", 3, std::nullopt, {}}).dump();
    const AtlasRead read = readAtlas(text, "sheet.json");
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(read.problems.empty()) << read.problems.front();
    // Has to come before the size is dereferenced below.
    ASSERT_TRUE(read.atlas.size.has_value());
    EXPECT_EQ(read.atlas.size->width, size.width);
    EXPECT_EQ(read.atlas.size->height, size.height);
    EXPECT_EQ(read.atlas.palette, 3);
    ASSERT_EQ(read.atlas.frames.size(), layout.frames.size());
    for (std::size_t i = 0; i < layout.frames.size(); ++i) {
        const SheetFrame& want = layout.frames[i];
        const SheetFrame& got = read.atlas.frames[i].place;
        EXPECT_EQ(std::tie(got.sprite, got.x, got.y, got.width, got.height),
                  std::tie(want.sprite, want.x, want.y, want.width, want.height));
    }
}

}  // namespace
