// Making the bytes of all 4,600 export files of the demo folder, in memory:
// what PNG costs over BMP before any file is written.

#include <benchmark/benchmark.h>

#include "demo/sprite_art.h"
#include "formats/game/bmp_write.h"
#include "formats/png_write.h"
#include "toolkit/game_files/game_folder.h"

namespace {

// The folder is built on the first call and kept for the rest of the run. Both benchmarks call
// this before their timed loops, so building the catalogue, sprites and palettes is not part of
// either result.
const GameFolder& demoGame() {
    static const GameFolder game = [] {
        GameFolder folder;
        buildCatalogue(folder.catalogue);
        folder.spriteData = demo::buildSpriteData(folder.catalogue);
        std::vector<std::uint8_t> bank(paletteBankBytes);
        for (std::size_t i = 0; i < bank.size(); ++i) {
            // A fixed pattern cut to eight bits, so every run has the same palettes: byte 7 is 7 *
            // 37 + 11 = 270, stored as 14.
            bank[i] = static_cast<std::uint8_t>(i * 37 + 11);
        }
        folder.palettes = paletteBankFromBytes(bank);
        return folder;
    }();
    return game;
}

void everyPng(benchmark::State& state) {
    const GameFolder& game = demoGame();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (int sprite = 0; sprite < spriteCount; ++sprite) {
            const SpriteEntry& entry = game.catalogue[static_cast<std::size_t>(sprite)];
            const IndexedImage image{entry.width, entry.height, spritePixels(game, sprite)};
            // As the export does: one compression, then a palette chunk for each palette.
            std::vector<std::uint8_t> png = indexedPngBytes(image, game.palettes[0], std::nullopt);
            bytes += png.size();
            for (std::size_t p = 1; p < game.palettes.size(); ++p) {
                // The finished file is moved in and its replacement taken back, so each palette
                // after the first starts from the PNG before it and the pixels need no second
                // compression.
                png = withPngPalette(std::move(png), game.palettes[p]);
                bytes += png.size();
            }
        }
        // Uses the total, so the compiler cannot drop the encoding as work without a result.
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * spriteCount * paletteCount);
}
BENCHMARK(everyPng)->Unit(benchmark::kMillisecond);

void everyBmp(benchmark::State& state) {
    const GameFolder& game = demoGame();
    BmpHeader header;
    initBmpHeader(header);
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (int sprite = 0; sprite < spriteCount; ++sprite) {
            const SpriteEntry& entry = game.catalogue[static_cast<std::size_t>(sprite)];
            // Read once for each sprite and shared by its ten palettes, as the PNG side shares its
            // image.
            const std::vector<std::uint8_t> pixels = spritePixels(game, sprite);
            for (const PaletteRecord& palette : game.palettes) {
                bytes += bmpFileBytes(header, palette, entry.width, entry.height, pixels).size();
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * spriteCount * paletteCount);
}
BENCHMARK(everyBmp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
