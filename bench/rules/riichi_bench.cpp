// Speed of the riichi check (Player::CheckRiichi) on concealed 14-tile hands one tile from
// complete, and of the furiten test (Player::IsFuriten) on waiting 13-tile hands. Before timing,
// every riichi table is checked against the plain search. Also a ron with the every-wait rule.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "options/config.h"
#include "rules/riichi_reference.h"
#include "rules/player.h"
#include "rules/table_state.h"

namespace {

struct Table {
    Table() {
        table = TableState::GetInstance();
        table->InitTileSet();
        table->LiveTilesLeft = 40;
        for (int i = 0; i < 4; ++i) {
            seats[i] = std::make_unique<Player>();
            seats[i]->SetSeatWind(kTileEast + i);
        }
        table->SetSeatPlayers(seats[0].get(), seats[1].get(), seats[2].get(), seats[3].get());
        for (auto& s : seats) {
            s->ResetForNewGame();
            s->points = 25000;
        }
        for (int i = 0; i < 4; ++i) seats[i]->SetSeatWind(kTileEast + i);
        seats[0]->isCpu = 0;  // the human: the check fills the tables without declaring
    }
    ~Table() {
        seats[0].reset();
        TableState::DestroyInstance();
        Config::DestroyInstance();
    }
    void Load(Player& p, const std::vector<TileCode>& hand) {
        for (TileCode& t : p.hand) t = 0;
        for (size_t i = 0; i < hand.size() && i < Player::kHandSlots; ++i) p.hand[i] = hand[i];
    }
    TableState* table = nullptr;
    std::unique_ptr<Player> seats[4];
};

const std::vector<std::vector<TileCode>>& Corpus() {
    static const std::vector<std::vector<TileCode>> corpus = rules_test::OneAwayHands(256, 2024);
    return corpus;
}

void BM_CheckRiichi(benchmark::State& state) {
    Table t;
    Player& p = *t.seats[0];
    const auto& corpus = Corpus();
    for (const auto& hand : corpus) {
        t.Load(p, hand);
        p.CheckRiichi();
        if (rules_test::RecordedRiichiTable(p) != rules_test::ReferenceRiichiTable(p)) {
            state.SkipWithError("riichi table differs from the plain search");
            return;
        }
    }
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        t.Load(p, corpus[i++ % corpus.size()]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(p.CheckRiichi());
    }
}
BENCHMARK(BM_CheckRiichi)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The plain search, for comparison.
void BM_PlainRiichiSearch(benchmark::State& state) {
    Table t;
    Player& p = *t.seats[0];
    const auto& corpus = Corpus();
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        t.Load(p, corpus[i++ % corpus.size()]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(rules_test::ReferenceRiichiTable(p).size());
    }
}
BENCHMARK(BM_PlainRiichiSearch)->Unit(benchmark::kMicrosecond);

void BM_IsFuriten(benchmark::State& state) {
    Table t;
    Player& p = *t.seats[1];
    // The 13 tiles left after each hand's first recorded riichi discard: waiting hands.
    std::vector<std::vector<TileCode>> waiting;
    for (const auto& hand : Corpus()) {
        t.Load(p, hand);
        p.isCpu = 0;
        if (!p.CheckRiichi()) continue;
        std::vector<TileCode> rest = hand;
        for (size_t k = 0; k < rest.size(); ++k) {
            if (rest[k] == p.riichiDiscards[0]) {
                rest.erase(rest.begin() + static_cast<long>(k));
                break;
            }
        }
        waiting.push_back(rest);
    }
    if (waiting.empty()) {
        state.SkipWithError("no waiting hands");
        return;
    }
    t.table->CurrentDiscard = kTileWhite;
    t.table->LastDiscarder = t.seats[0].get();
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        t.Load(p, waiting[i++ % waiting.size()]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(p.IsFuriten());
    }
}
BENCHMARK(BM_IsFuriten)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A ron outside riichi with the every-wait rule on: an open hand waiting on two tiles.
void BM_CanRonEveryWait(benchmark::State& state) {
    Table t;
    Config::GetInstance()->SetOption(kOptionYakuForEveryWaitWaived, 0);
    Player& p = *t.seats[2];
    const std::vector<TileCode> hand = {0x1001, 0x1002, 0x1003, 0x0804, 0x0805, 0x0806, 0x0402, 0x0403, 0x0407, 0x0407};
    p.melds[0].type = kMeldPon;
    for (int k = 0; k < 3; ++k) p.melds[0].tiles[k] = kTileWhite | kTileFaceUp;
    t.table->LastDiscarder = t.seats[1].get();
    // A few discards each, so that no first-turn yakuman applies.
    for (auto& seat : t.seats) {
        seat->discards[0] = kTileNorth | kTileFaceUp;
        seat->discards[1] = 0x1008 | kTileFaceUp;
    }
    t.Load(p, hand);
    t.table->CurrentDiscard = 0x0404;
    if (p.CanRon(0) != 1) {
        state.SkipWithError("the ron is not offered");
        return;
    }
    for (auto _ : state) {
        t.Load(p, hand);
        t.table->CurrentDiscard = 0x0404;
        benchmark::DoNotOptimize(p.CanRon(0));
    }
}
BENCHMARK(BM_CanRonEveryWait)->Unit(benchmark::kMicrosecond);

}  // namespace
