// LZSS encode and decode throughput on inputs of different compressibility.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "resources/lzss_decoder.h"
#include "resources/lzss_packer.h"

namespace {

enum Kind { kText, kNoise, kZeros, kImageLike };

// The seed is fixed, so a given kind and size yield the same bytes on every run and timings stay
// comparable.
std::vector<uint8_t> MakeInput(int kind, size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // Only the high half is returned, because the low bits of a generator modulo 2^32 repeat
        // with short periods.
        return seed >> 16;
    };
    static const char* const kWords[] = {"tile ", "pon ", "chi ", "riichi ", "ron ", "tsumo ", "dora ", "\n"};
    size_t i = 0;
    switch (kind) {
        case kText:
            while (i < n) {
                const char* w = kWords[next() % 8];
                // The test on n also stops inside a word, so the last one may be cut to fill
                // exactly n bytes.
                for (size_t k = 0; w[k] != '\0' && i < n; ++k) v[i++] = static_cast<uint8_t>(w[k]);
            }
            break;
        case kNoise:
            for (auto& b : v) b = static_cast<uint8_t>(next());
            break;
        case kZeros:
            break;
        // A block is 64 bytes and the pattern repeats after seven: byte 64 has base value 30, byte
        // 448 is back at 0. The largest value, 6 * 30 + 1 = 181, fits a byte.
        case kImageLike:
            // Rows of flat colour blocks with a little noise, like the stand-in pictures.
            for (; i < n; ++i) v[i] = static_cast<uint8_t>(((i / 64) % 7) * 30 + ((next() & 15) == 0 ? 1 : 0));
            break;
    }
    return v;
}

const char* KindName(int kind) {
    switch (kind) {
        case kText: return "text";
        case kNoise: return "noise";
        case kZeros: return "zeros";
        default: return "image-like";
    }
}

void BM_LzssEncode(benchmark::State& state) {
    auto input = MakeInput(static_cast<int>(state.range(0)), 1 << 20);
    LzssPacker* packer = LzssPacker::GetInstance();
    size_t packed = 0;
    for (auto _ : state) {
        auto out = packer->Encode(input.data(), input.size());
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // Counts unpacked bytes, as the decode benchmark does, so the two rates can be compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
    state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(input.size());
}
// DenseRange includes both ends, so the enumerators must stay consecutive, and a kind added after
// kImageLike would not run.
BENCHMARK(BM_LzssEncode)->DenseRange(kText, kImageLike)->Unit(benchmark::kMillisecond);

void BM_LzssDecode(benchmark::State& state) {
    auto input = MakeInput(static_cast<int>(state.range(0)), 1 << 20);
    // Packed once before the loop, so only decoding is timed.
    auto packed = LzssPacker::GetInstance()->Encode(input.data(), input.size());
    std::vector<uint8_t> out(input.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeLzss(packed.data(), packed.size(), out.data(), out.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LzssDecode)->DenseRange(kText, kImageLike)->Unit(benchmark::kMillisecond);

}  // namespace
