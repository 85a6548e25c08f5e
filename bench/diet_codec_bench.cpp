// Decoding must never show in the viewer's start-up: at least 200 MB/s of
// output on sprite-like data and on a 4 MB mix with incompressible parts.
// Encoding aims at 20 MB/s or more on every input (not reached yet), the
// unlucky ones (two-symbol noise, sparse bytes in zeros) included; file_bytes
// shows that no input packs worse than before.

#include <benchmark/benchmark.h>

#include "demo/sprite_art.h"
#include "diet/sample_data.h"
#include "dos/diet/diet_codec.h"

using namespace demo;

namespace {

// At 200 million bytes a second, one decode of this much takes 20 ms.
constexpr std::size_t mixedBytes = 4000000;
// At 20 million bytes a second, one encode of this much takes 50 ms.
constexpr std::size_t unluckyBytes = 1000000;

// The static is built on the first call and shared from then on, so the decode and encode runs
// measure the same bytes. Callers pass it as an argument, which is evaluated before the timed loop
// starts, so building it is not measured.
const std::vector<std::uint8_t>& spriteData() {
    static const std::vector<std::uint8_t> bytes = diet::testing::spriteLikeData(diet::testing::spriteDataBytes, 1);
    return bytes;
}

// The sprite data file of the demo folder, exactly as mok2demo packs it.
const std::vector<std::uint8_t>& demoSpriteData() {
    // The lambda keeps the catalogue alive only while the data is built; the static holds just the
    // finished bytes.
    static const std::vector<std::uint8_t> bytes = [] {
        SpriteCatalogue catalogue;
        buildCatalogue(catalogue);
        return buildSpriteData(catalogue);
    }();
    return bytes;
}

const std::vector<std::uint8_t>& mixedInput() {
    static const std::vector<std::uint8_t> bytes = diet::testing::mixedData(mixedBytes, 2);
    return bytes;
}

const std::vector<std::uint8_t>& twoSymbolInput() {
    static const std::vector<std::uint8_t> bytes = diet::testing::twoSymbolBytes(unluckyBytes, 3);
    return bytes;
}

const std::vector<std::uint8_t>& sparseInput() {
    static const std::vector<std::uint8_t> bytes = diet::testing::sparseBytes(unluckyBytes, 4);
    return bytes;
}

void decodeBenchmark(benchmark::State& state, const std::vector<std::uint8_t>& original) {
    // Packed before the loop, so the encoder's time stays out of the decoding figure.
    const std::vector<std::uint8_t> file = diet::compressToFile(original);
    for (auto _ : state) {
        // Local to the loop body, so freeing the output is part of each timed pass.
        std::vector<std::uint8_t> output = diet::decompressFile(file);
        // Makes the result count as used; otherwise the optimizer could drop work whose output is
        // not read.
        benchmark::DoNotOptimize(output.data());
    }
    // Counts unpacked bytes, so the rate is output speed: 10 passes over the mixed input report
    // 40,000,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * original.size()));
    state.counters["original_bytes"] = static_cast<double>(original.size());
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

void encodeBenchmark(benchmark::State& state, const std::vector<std::uint8_t>& original) {
    // Declared outside the loop because each packed file is destroyed at the end of its pass; the
    // size from the last pass is what gets reported.
    std::size_t fileBytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> file = diet::compressToFile(original);
        fileBytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    // Counts input bytes, the same base as in decodeBenchmark, so the two rates can be compared
    // directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * original.size()));
    state.counters["original_bytes"] = static_cast<double>(original.size());
    state.counters["file_bytes"] = static_cast<double>(fileBytes);
}

// A registered function takes only the state, so each pairing of direction and input has its own
// wrapper.
void BM_DietDecodeDemoSprites(benchmark::State& state) { decodeBenchmark(state, demoSpriteData()); }
void BM_DietDecodeSprites(benchmark::State& state) { decodeBenchmark(state, spriteData()); }
void BM_DietDecodeMixed4MB(benchmark::State& state) { decodeBenchmark(state, mixedInput()); }
void BM_DietEncodeDemoSprites(benchmark::State& state) { encodeBenchmark(state, demoSpriteData()); }
void BM_DietEncodeSprites(benchmark::State& state) { encodeBenchmark(state, spriteData()); }
void BM_DietEncodeMixed4MB(benchmark::State& state) { encodeBenchmark(state, mixedInput()); }
void BM_DietEncodeTwoSymbols1MB(benchmark::State& state) { encodeBenchmark(state, twoSymbolInput()); }
void BM_DietEncodeSparse1MB(benchmark::State& state) { encodeBenchmark(state, sparseInput()); }

BENCHMARK(BM_DietDecodeDemoSprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DietDecodeSprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DietDecodeMixed4MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DietEncodeDemoSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DietEncodeSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DietEncodeMixed4MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DietEncodeTwoSymbols1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DietEncodeSparse1MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
