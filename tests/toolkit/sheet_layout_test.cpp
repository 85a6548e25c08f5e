// The sheet's shelf layout: number order, wrapping, padding, no overlaps.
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

bool overlap(const SheetFrame& a, const SheetFrame& b, int padding) {
    return a.x < b.x + b.width + padding && b.x < a.x + a.width + padding && a.y < b.y + b.height + padding &&
           b.y < a.y + a.height + padding;
}

TEST(SheetLayout, RowsWrapAtTheWidthAndFramesKeepThePaddingApart) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    std::vector<int> all(spriteCount);
    std::iota(all.begin(), all.end(), 0);
    for (const int width : {104, 333, 512, 2048}) {
        for (const int padding : {0, 1, 5}) {
            const SheetLayout layout = layOutSheet(catalogue, all, width, padding);
            ASSERT_EQ(layout.frames.size(), all.size());
            int bottom = 0;
            for (std::size_t i = 0; i < layout.frames.size(); ++i) {
                const SheetFrame& f = layout.frames[i];
                const SpriteEntry& entry = catalogue[static_cast<std::size_t>(f.sprite)];
                EXPECT_EQ(f.sprite, static_cast<int>(i));
                EXPECT_EQ(f.width, entry.width);
                EXPECT_EQ(f.height, entry.height);
                EXPECT_LE(f.x + f.width, width);
                bottom = std::max(bottom, f.y + f.height);
                if (i > 0) {
                    const SheetFrame& before = layout.frames[i - 1];
                    const bool sameRow = f.y == before.y;
                    // Left to right in a row; a new row only when the sprite would not fit.
                    EXPECT_EQ(f.x, sameRow ? before.x + before.width + padding : 0);
                    if (!sameRow) {
                        EXPECT_GT(before.x + before.width + padding + f.width, width);
                    }
                }
                for (std::size_t j = 0; j < i; ++j) {
                    ASSERT_FALSE(overlap(f, layout.frames[j], padding)) << f.sprite << " and " << j;
                }
            }
            EXPECT_EQ(layout.height, bottom);
            EXPECT_EQ(layout.width, width);
        }
    }
}

TEST(SheetLayout, ASpriteWiderThanTheSheetIsAUsageError) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const auto widest = std::max_element(catalogue.begin(), catalogue.end(),
                                         [](const SpriteEntry& a, const SpriteEntry& b) { return a.width < b.width; });
    const int sprite = static_cast<int>(widest - catalogue.begin());
    EXPECT_THROW(layOutSheet(catalogue, {sprite}, widest->width - 1, 1), UsageError);
    EXPECT_NO_THROW(layOutSheet(catalogue, {sprite}, widest->width, 1));
}

TEST(SheetLayout, AGridPutsEachSpriteInItsOwnEqualCellRowByRow) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    std::vector<int> all(spriteCount);
    std::iota(all.begin(), all.end(), 0);
    const struct {
        std::vector<int> sprites;
        int width;
        int padding;
        std::optional<CellSize> cell;
        CellAlign align;
    } cases[] = {
        {all, 512, 1, std::nullopt, CellAlign::topLeft},
        {all, 512, 0, std::nullopt, CellAlign::centre},
        {{56, 57, 209}, 512, 3, CellSize{17, 12}, CellAlign::centre},
        {{56, 57, 209}, 33, 1, CellSize{16, 11}, CellAlign::topLeft},
        {{42}, 104, 2, std::nullopt, CellAlign::topLeft},
    };
    for (const auto& c : cases) {
        const SheetLayout layout = layOutGrid(catalogue, c.sprites, c.width, c.padding, c.cell, c.align);
        SCOPED_TRACE(::testing::Message()
                     << c.sprites.size() << " sprites, width " << c.width << ", padding " << c.padding);
        ASSERT_EQ(layout.frames.size(), c.sprites.size());
        int widest = 0;
        int tallest = 0;
        for (const int sprite : c.sprites) {
            widest = std::max<int>(widest, catalogue[std::size_t(sprite)].width);
            tallest = std::max<int>(tallest, catalogue[std::size_t(sprite)].height);
        }
        EXPECT_EQ(layout.cellWidth, c.cell ? c.cell->width : widest);
        EXPECT_EQ(layout.cellHeight, c.cell ? c.cell->height : tallest);
        const int step = layout.cellWidth + c.padding;
        // As many columns as fit, no more than there are sprites, and the
        // sheet exactly as wide as its columns, as a tile editor counts them.
        EXPECT_EQ(layout.columns, std::min<int>((c.width + c.padding) / step, int(c.sprites.size())));
        EXPECT_EQ(layout.width, layout.columns * step - c.padding);
        const int rows = (int(c.sprites.size()) + layout.columns - 1) / layout.columns;
        EXPECT_EQ(layout.height, rows * (layout.cellHeight + c.padding) - c.padding);
        for (std::size_t i = 0; i < layout.frames.size(); ++i) {
            const SheetFrame& f = layout.frames[i];
            const SpriteEntry& entry = catalogue[std::size_t(c.sprites[i])];
            const int cellX = int(i) % layout.columns * step;
            const int cellY = int(i) / layout.columns * (layout.cellHeight + c.padding);
            EXPECT_EQ(f.sprite, c.sprites[i]);
            EXPECT_EQ(f.width, entry.width);
            EXPECT_EQ(f.height, entry.height);
            const int inX = c.align == CellAlign::centre ? (layout.cellWidth - entry.width) / 2 : 0;
            const int inY = c.align == CellAlign::centre ? (layout.cellHeight - entry.height) / 2 : 0;
            EXPECT_EQ(f.x, cellX + inX) << "sprite " << f.sprite;
            EXPECT_EQ(f.y, cellY + inY) << "sprite " << f.sprite;
        }
    }
}

TEST(SheetLayout, AGridRefusesACellSmallerThanASpriteAndASheetNarrowerThanACell) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const SpriteEntry& entry = catalogue[0];
    const CellSize fits{entry.width, entry.height};
    EXPECT_NO_THROW(layOutGrid(catalogue, {0}, entry.width, 1, fits, CellAlign::topLeft));
    EXPECT_THROW(layOutGrid(catalogue, {0}, 512, 1, CellSize{entry.width - 1, entry.height}, CellAlign::topLeft),
                 UsageError);
    EXPECT_THROW(layOutGrid(catalogue, {0}, 512, 1, CellSize{entry.width, entry.height - 1}, CellAlign::topLeft),
                 UsageError);
    EXPECT_THROW(layOutGrid(catalogue, {0}, entry.width - 1, 1, std::nullopt, CellAlign::topLeft), UsageError);
}

TEST(SheetLayout, TheAtlasNamesEveryFrameAndTheImage) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const SheetLayout layout = layOutSheet(catalogue, {0, 42, 459}, 512, 1);
    const nlohmann::ordered_json atlas =
        atlasJson(layout.frames, {layout.width, layout.height}, AtlasMeta{"sheet.png", 3, 0, {}});
    ASSERT_EQ(atlas["frames"].size(), 3u);
    const auto& frame = atlas["frames"]["S042"];
    EXPECT_EQ(frame["frame"]["x"], layout.frames[1].x);
    EXPECT_EQ(frame["frame"]["w"], catalogue[42].width);
    EXPECT_EQ(frame["rotated"], false);
    EXPECT_EQ(frame["trimmed"], false);
    EXPECT_EQ(frame["spriteSourceSize"],
              (nlohmann::ordered_json{{"x", 0}, {"y", 0}, {"w", catalogue[42].width}, {"h", catalogue[42].height}}));
    EXPECT_EQ(frame["sourceSize"]["h"], catalogue[42].height);
    EXPECT_TRUE(atlas["frames"].contains("S459"));
    EXPECT_EQ(atlas["meta"]["app"], "mok2dump");
    EXPECT_EQ(atlas["meta"]["image"], "sheet.png");
    EXPECT_EQ(atlas["meta"]["size"]["h"], layout.height);
    EXPECT_EQ(atlas["meta"]["scale"], "1");
    EXPECT_EQ(atlas["meta"]["palette"], 3);
    EXPECT_EQ(atlas["meta"]["transparentIndex"], 0);
}

// What sheet writes, import reads back: the same rectangles, size and palette.
TEST(SheetLayout, TheAtlasReadsBackAsTheLayout) {
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    const SheetLayout layout = layOutSheet(catalogue, {0, 42, 459}, 64, 2);
    const AtlasSize size{layout.width, layout.height};
    const std::string text = atlasJson(layout.frames, size, AtlasMeta{"sheet.png", 3, std::nullopt, {}}).dump();
    const AtlasRead read = readAtlas(text, "sheet.json");
    ASSERT_TRUE(read.problems.empty()) << read.problems.front();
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
