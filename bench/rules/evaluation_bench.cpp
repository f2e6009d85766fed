// Speed of the win evaluation and of the complete-hand test over a fixed corpus of complete
// hands: closed and open, ron and tsumo, seven pairs and thirteen orphans among them.
// The corpus comes from a fixed seed, so every run measures the same hands.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "options/config.h"
#include "rules/player.h"
#include "rules/table_state.h"

// Counts every allocation so the benchmarks can report that the evaluation makes none.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Constant-initialised, so it is ready even for allocations made while other globals are being
// constructed. Relaxed order is enough because the value is only a count and orders no other
// memory.
static std::atomic<long> g_allocations{0};
// Replaces the global operator new for the whole program; the default array form forwards here and
// is counted too. A size of 0 becomes 1 because malloc(0) may return null, which would wrongly
// throw.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the replaced operator new comes from malloc, so both delete forms must hand it to
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// On a ron the winning tile is kept out of hand; on a tsumo it is also the last tile in hand. A
// closed hand thus holds 13 or 14 tiles, three fewer for each open meld, and unused slots stay 0.
struct CorpusHand {
    TileCode hand[Player::kHandSlots] = {};
    MeldRecord melds[Player::kMelds];
    TileCode winningTile = 0;
    int ron = 0;
    int riichi = 0;
    int seat = 1;
};

// A small generator of our own so the corpus never depends on the game's shared generator.
struct Lcg {
    uint32_t x;
    uint32_t Next(uint32_t n) {
        x = x * 1103515245u + 12345u;
        // Drops the low eight bits, which repeat with short periods. n must not be 0; the result
        // lies in 0 to n - 1.
        return (x >> 8) % n;
    }
};

constexpr int kCorpusSize = 12000;

// Keeps each kind within its four copies. A refusal leaves counts unchanged: with 2 already taken,
// asking for 3 fails and the count stays 2.
bool Take(int* counts, int kind, int n) {
    if (counts[kind] + n > 4) return false;
    counts[kind] += n;
    return true;
}

// One complete hand: kind 0 closed, 1 open, 2 seven pairs, 3 thirteen orphans.
bool MakeHand(Lcg& rng, int kind, CorpusHand& out) {
    int counts[kTileKinds] = {};
    TileCode tiles[16];
    int n = 0;
    int melds = 0;
    out = CorpusHand{};
    if (kind == 2) {
        int picked = 0;
        while (picked < 7) {
            const int k = static_cast<int>(rng.Next(kTileKinds));
            // A kind already paired is drawn again, so the seven pairs are all different.
            if (counts[k]) continue;
            counts[k] = 2;
            tiles[n++] = TileIndexToCode(k);
            tiles[n++] = TileIndexToCode(k);
            ++picked;
        }
    } else if (kind == 3) {
        const int orphans[13] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};
        for (int k : orphans) tiles[n++] = TileIndexToCode(k);
        tiles[n++] = TileIndexToCode(orphans[rng.Next(13)]);
    } else {
        const int pair = static_cast<int>(rng.Next(kTileKinds));
        // Cannot fail, since counts is still empty here.
        Take(counts, pair, 2);
        tiles[n++] = TileIndexToCode(pair);
        tiles[n++] = TileIndexToCode(pair);
        // An open hand gets one to three open groups, so at least one group stays concealed.
        const int openGroups = kind == 1 ? 1 + static_cast<int>(rng.Next(3)) : 0;
        for (int g = 0; g < 4; ++g) {
            bool placed = false;
            for (int attempt = 0; attempt < 50 && !placed; ++attempt) {
                const bool run = rng.Next(3) != 0;
                const int k = static_cast<int>(rng.Next(run ? 27 : kTileKinds));
                TileCode group[3];
                if (run) {
                    // A run may not cross suits: k = 6 gives 6, 7, 8, but k = 7 would reach 9, the
                    // first tile of the next suit. All three counts are tested before any is
                    // raised, so a rejected attempt changes nothing.
                    if (k % 9 > 6 || counts[k] >= 4 || counts[k + 1] >= 4 || counts[k + 2] >= 4) continue;
                    ++counts[k], ++counts[k + 1], ++counts[k + 2];
                    group[0] = TileIndexToCode(k), group[1] = group[0] + 1, group[2] = group[0] + 2;
                } else {
                    if (!Take(counts, k, 3)) continue;
                    group[0] = group[1] = group[2] = TileIndexToCode(k);
                }
                placed = true;
                // The first openGroups groups become melds and the rest join the concealed tiles.
                // With two open groups, tiles ends with 2 + 6 = 8 entries.
                if (g < openGroups) {
                    MeldRecord& m = out.melds[melds++];
                    m.type = run ? kMeldChi : kMeldPon;
                    for (int i = 0; i < 3; ++i) m.tiles[i] = group[i] | kTileFaceUp;
                } else {
                    for (TileCode t : group) tiles[n++] = t;
                }
            }
            // After 50 failed attempts the hand is given up with out partly filled, so the caller
            // must discard it.
            if (!placed) return false;
        }
    }
    // Sorted concealed tiles; the winning tile is one of them.
    std::sort(tiles, tiles + n, [](TileCode a, TileCode b) { return TileBefore(a, b); });
    const int winSlot = static_cast<int>(rng.Next(n));
    out.winningTile = tiles[winSlot];
    out.ron = rng.Next(2);
    // Riichi needs a hand without open melds. The second draw is skipped when there are melds, so
    // reordering this test would change every later hand of the corpus.
    out.riichi = melds == 0 && rng.Next(2);
    out.seat = static_cast<int>(rng.Next(4));
    int h = 0;
    for (int i = 0; i < n; ++i) {
        // Leaves out one slot, not every equal tile, so other copies of the winning tile stay in
        // the hand.
        if (i != winSlot) out.hand[h++] = tiles[i];
    }
    if (!out.ron) out.hand[h++] = out.winningTile;  // the drawn tile last
    return true;
}

// Built on the first call and then shared. The benchmarks call it before their timed loops, which
// keeps generation out of the results.
const std::vector<CorpusHand>& Corpus() {
    static const std::vector<CorpusHand> corpus = [] {
        std::vector<CorpusHand> hands;
        hands.reserve(kCorpusSize);
        Lcg rng{20261218};
        while (static_cast<int>(hands.size()) < kCorpusSize) {
            const uint32_t r = rng.Next(100);
            // Draws are split 55% closed, 30% open, 10% seven pairs and 5% thirteen orphans; r =
            // 90, for example, gives seven pairs. A failed hand is replaced by a fresh draw.
            const int kind = r < 55 ? 0 : r < 85 ? 1 : r < 95 ? 2 : 3;
            CorpusHand h;
            if (MakeHand(rng, kind, h)) hands.push_back(h);
        }
        return hands;
    }();
    return corpus;
}

struct Table {
    Player seats[4];
    TableState* table;
    Table() {
        // Dropping both shared instances first keeps settings and table state of an earlier
        // benchmark from carrying over.
        Config::DestroyInstance();
        TableState::DestroyInstance();
        table = TableState::GetInstance();
        table->InitTileSet();
        table->SetSeatPlayers(&seats[0], &seats[1], &seats[2], &seats[3]);
        for (int i = 0; i < 4; ++i) {
            seats[i].ResetForNewGame();
            seats[i].SetSeatWind(kTileEast + i);
        }
        table->LiveTilesLeft = 30;
        table->CallsThisHand = 1;  // past the first go-around
        table->Wall[130] = 0x0803;
        table->Wall[131] = 0x0405;
    }
    // Puts a corpus hand into its seat, copying whole arrays so that no tile of the previous hand
    // remains. Any further field that differs between hands must be set here too, or it keeps its
    // old value.
    Player& LayOut(const CorpusHand& h) {
        Player& p = seats[h.seat];
        std::memcpy(p.hand, h.hand, sizeof(p.hand));
        std::memcpy(p.melds, h.melds, sizeof(p.melds));
        p.winningTile = h.winningTile;
        p.ronFlag = h.ron;
        p.tsumoFlag = !h.ron;
        p.riichi = h.riichi;
        p.furiten = 0;
        table->CurrentDiscard = h.ron ? h.winningTile : 0;
        // The seat before the winner, wrapping from seat 0 to seat 3, so a player never wins on
        // their own discard.
        table->LastDiscarder = &seats[(h.seat + 3) % 4];
        return p;
    }
};

void BM_EvaluateWin(benchmark::State& state) {
    const std::vector<CorpusHand>& corpus = Corpus();
    Table t;
    size_t i = 0;
    long wins = 0;
    // Read after the corpus and table are built, so their allocations are not counted.
    const long before = g_allocations.load();
    for (auto _ : state) {
        // Laying out the hand is part of the measured time here, unlike in the median variant.
        Player& p = t.LayOut(corpus[i]);
        const int r = p.EvaluateWin();
        wins += r > 0;
        benchmark::DoNotOptimize(r);
        if (++i == corpus.size()) i = 0;
    }
    state.counters["allocations"] = static_cast<double>(g_allocations.load() - before);
    // Averaged over iterations, so it reads as a share: 9000 wins in 12000 iterations show as
    // 0.75. The allocations counter is a plain total.
    state.counters["wins"] = benchmark::Counter(static_cast<double>(wins), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EvaluateWin);

// Median over the hands of each hand's time: every evaluation is timed on its own, and a
// hand's time is its best over the passes, which leaves out interruptions by other work.
template <class Run>
void MedianOverCorpus(benchmark::State& state, Run run) {
    const std::vector<CorpusHand>& corpus = Corpus();
    Table t;
    // The huge start value makes the first measurement replace it.
    std::vector<double> best(corpus.size(), 1e30);
    for (auto _ : state) {
        for (size_t i = 0; i < corpus.size(); ++i) {
            Player& p = t.LayOut(corpus[i]);
            // The clock starts after LayOut, so only the call to run is in a hand's time.
            const auto start = std::chrono::steady_clock::now();
            const int r = run(p, corpus[i]);
            const auto end = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(r);
            best[i] = std::min(best[i], std::chrono::duration<double, std::nano>(end - start).count());
        }
    }
    // Partial sorting is enough to place the median. With 12000 hands it is the value at index
    // 6000, the upper of the two middle ones.
    std::nth_element(best.begin(), best.begin() + best.size() / 2, best.end());
    state.counters["median_ns"] = best[best.size() / 2];
    state.counters["hands"] = static_cast<double>(corpus.size());
}

void BM_EvaluateWinMedian(benchmark::State& state) {
    MedianOverCorpus(state, [](Player& p, const CorpusHand&) { return p.EvaluateWin(); });
}
BENCHMARK(BM_EvaluateWinMedian)->Unit(benchmark::kMillisecond);

void BM_CompleteHandTest(benchmark::State& state) {
    const std::vector<CorpusHand>& corpus = Corpus();
    Table t;
    size_t i = 0;
    for (auto _ : state) {
        const CorpusHand& h = corpus[i];
        Player& p = t.LayOut(h);
        // On a ron the hand lacks the winning tile, so it is passed in; on a tsumo it is already
        // in the hand and 0 is passed.
        const int r = p.IsCompleteHand(h.ron ? h.winningTile : 0);
        benchmark::DoNotOptimize(r);
        if (++i == corpus.size()) i = 0;
    }
}
BENCHMARK(BM_CompleteHandTest);

void BM_CompleteHandTestMedian(benchmark::State& state) {
    MedianOverCorpus(state, [](Player& p, const CorpusHand& h) { return p.IsCompleteHand(h.ron ? h.winningTile : 0); });
}
// One iteration is a pass over the entire corpus, hence milliseconds; the time per hand is in
// median_ns.
BENCHMARK(BM_CompleteHandTestMedian)->Unit(benchmark::kMillisecond);

}  // namespace
