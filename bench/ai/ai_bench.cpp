// Speed of the computer seats' decisions on a real table: the plan at the deal
// (Player::PlanTargetYaku), a discard (Player::ChooseDiscard) and a pon/chi decision.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ai/cpu_opponents.h"
#include "options/config.h"
#include "platform/random.h"
#include "rules/player.h"
#include "rules/table_state.h"
#include "rules/tile_code.h"

namespace {

// A fixed corpus of dealt hands: seeded shuffles of the tile set, `tilesPerHand` per seat.
std::vector<std::vector<TileCode>> DealtHands(int count, int tilesPerHand) {
    // The seed is fixed, so each run of the program times the same hands and figures from two runs
    // can be compared.
    platform::Random random(12345);
    std::vector<std::vector<TileCode>> hands;
    while (static_cast<int>(hands.size()) < count) {
        std::vector<TileCode> wall;
        // Four copies of each kind go in; the shuffle indexes with % 136, so the wall must hold at
        // least 136 tiles, which 34 kinds give exactly.
        for (int i = 0; i < kTileKinds; ++i) wall.insert(wall.end(), 4, TileIndexToCode(i));
        for (int i = 0; i < 20000; ++i) std::swap(wall[random.Next() % 136], wall[random.Next() % 136]);
        // One shuffle deals four hands from neighbouring slices, so no tile turns up more than
        // four times among them. With 13 tiles a seat, seat 2 takes wall[26] to wall[38]; 256
        // hands need 64 shuffles.
        for (int seat = 0; seat < 4 && static_cast<int>(hands.size()) < count; ++seat) {
            hands.emplace_back(wall.begin() + seat * tilesPerHand, wall.begin() + (seat + 1) * tilesPerHand);
        }
    }
    return hands;
}

// A table at the deal with four seats; seat 3 is in riichi with a few discards.
struct Table {
    Table() {
        InstallCpuOpponents();
        table = TableState::GetInstance();
        table->InitTileSet();
        for (int i = 0; i < 4; ++i) {
            seats[i] = std::make_unique<Player>();
            seats[i]->SetSeatWind(kTileEast + i);
        }
        // The table is lent raw pointers, while `seats` keeps ownership, so a Table must outlive
        // every use of the TableState it set up.
        table->SetSeatPlayers(seats[0].get(), seats[1].get(), seats[2].get(), seats[3].get());
        table->LiveTilesLeft = 70;
        table->VisibleTiles = {static_cast<uint16_t>(kTileNorth)};
        const TileCode riichiDiscards[] = {kTileNorth, 0x1004, 0x0802, 0x0408};
        for (int i = 0; i < 4; ++i) seats[3]->discards[i] = riichiDiscards[i] | kTileFaceUp;
        seats[3]->riichi = 1;
    }
    // The destructor body runs before the members are destroyed, so the table singleton goes
    // first, while the players it was given still exist.
    ~Table() {
        TableState::DestroyInstance();
        Config::DestroyInstance();
    }
    static void SetHand(Player& p, const std::vector<TileCode>& tiles) {
        // Every slot is written and those past the last tile become 0, so nothing of a longer hand
        // set earlier stays behind.
        for (int i = 0; i < Player::kHandSlots; ++i) p.hand[i] = i < static_cast<int>(tiles.size()) ? tiles[i] : 0;
        p.SortHand();
    }
    TableState* table;
    std::unique_ptr<Player> seats[4];
};

// Shared by all three benchmarks, so they measure the same character; entries not set here keep
// what the default constructor gives.
CharacterParams Params() {
    CharacterParams p;
    p[CharacterParams::kGrade] = 3;
    p[CharacterParams::kTanyaoChanta] = 2;
    p[CharacterParams::kAimingScale] = 2;
    return p;
}

void BM_PlanTargetYaku(benchmark::State& state) {
    Table t;
    Player& p = *t.seats[1];
    p.params = Params();
    const auto hands = DealtHands(256, 13);
    // Hands are sorted once, ahead of the timed loop, and stored with all their slots, so an
    // iteration pays for a plain copy and not for SortHand.
    std::vector<std::vector<TileCode>> sorted;
    for (const auto& h : hands) {
        Table::SetHand(p, h);
        sorted.emplace_back(p.hand, p.hand + Player::kHandSlots);
    }
    size_t i = 0;
    for (auto _ : state) {
        const auto& h = sorted[i++ % sorted.size()];
        std::copy(h.begin(), h.end(), p.hand);
        p.PlanTargetYaku();
        benchmark::DoNotOptimize(p.rankedTargets.size());
    }
}
// Nine repetitions are run, but only their mean, median and spread are printed.
BENCHMARK(BM_PlanTargetYaku)->Repetitions(9)->ReportAggregatesOnly(true);

// One discard per iteration over 14-tile hands, every target's chooser in turn.
void BM_ChooseDiscard(benchmark::State& state) {
    // The players timed below are not seated at this table; `t` is kept for the TableState it sets
    // up, and must live until the loop ends.
    Table t;
    const int targets[] = {0, 1, 2, 3, 5, 6, 7, 8, 14, 18, 20, 21, 22, 23};
    std::vector<std::unique_ptr<Player>> players;
    for (int target : targets) {
        auto p = std::make_unique<Player>();
        p->SetSeatWind(kTileSouth);
        p->params = Params();
        p->discardSelector.SetSettings(p->params);
        // Target 0 leaves rankedTargets empty, the case of a player with no plan; any other target
        // becomes the single entry.
        if (target != 0) p->rankedTargets.emplace(1.0, target);
        p->iipeikouStartTile = 0x0802;
        p->sanshokuStartTile = 0x1002;
        p->ittsuSuit = kKindBamboo;
        p->honitsuSuit = kKindCharacters;
        p->chinitsuSuit = kKindCircles;
        players.push_back(std::move(p));
    }
    std::vector<std::vector<TileCode>> sorted;
    for (const auto& h : DealtHands(256, 14)) {
        // The first player serves as scratch space for sorting; the loop overwrites its hand
        // before using it.
        Table::SetHand(*players[0], h);
        sorted.emplace_back(players[0]->hand, players[0]->hand + Player::kHandSlots);
    }
    size_t i = 0;
    for (auto _ : state) {
        // One counter picks both player and hand: iteration 14 is back at the first player but
        // with hand 14. With 14 players and 256 hands the pairs repeat after 1,792 iterations.
        Player& p = *players[i % players.size()];
        const auto& h = sorted[i % sorted.size()];
        ++i;
        std::copy(h.begin(), h.end(), p.hand);
        benchmark::DoNotOptimize(p.ChooseDiscard());
    }
}
BENCHMARK(BM_ChooseDiscard)->Repetitions(9)->ReportAggregatesOnly(true);

// The pon decision and the chi choice of a seat that can make both, every target in turn.
void BM_PonChiDecision(benchmark::State& state) {
    Table t;
    t.table->CurrentDiscard = 0x1004;
    // A chi may only be called on the discard of the seat before, so the East seat discards and
    // the deciding players sit South.
    t.table->LastDiscarder = t.seats[0].get();
    const int targets[] = {0, 1, 2, 3, 5, 6, 7, 8, 14, 18, 20, 21, 22, 23};
    std::vector<std::unique_ptr<Player>> players;
    for (int target : targets) {
        auto p = std::make_unique<Player>();
        p->SetSeatWind(kTileSouth);
        p->params = Params();
        // The hand holds a pair of the discard 0x1004 for the pon, and its neighbours 0x1002,
        // 0x1003, 0x1005 and 0x1006, which allow three different chi runs around it.
        Table::SetHand(*p, {0x1002, 0x1003, 0x1004, 0x1004, 0x1005, 0x1006, 0x0800, 0x0808, 0x0400, 0x0408,
                            kTileEast, kTileWhite, kTileRed});
        // Called once the discard and the hand are in place, and outside the loop, so listing the
        // runs is not part of the measured time.
        p->ListChiOptions();
        if (target != 0) p->rankedTargets.emplace(1.0, target);
        p->sanshokuStartTile = 0x1003;
        p->ittsuSuit = kKindCharacters;
        players.push_back(std::move(p));
    }
    size_t i = 0;
    for (auto _ : state) {
        Player& p = *players[i++ % players.size()];
        // Both decisions are made in every iteration, whatever the first one answers, so the
        // reported time is their sum.
        benchmark::DoNotOptimize(p.DecidePon());
        benchmark::DoNotOptimize(p.ChooseChiOption());
    }
}
BENCHMARK(BM_PonChiDecision)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
