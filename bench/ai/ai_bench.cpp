// Speed of the computer seats' decisions: the plan at the deal, a discard, a call decision.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "ai/call_decisions.h"
#include "ai/discard_selector.h"
#include "ai/target_planning.h"
#include "platform/random.h"

namespace {

int KindIdentity(int index) {
    static const int bases[3] = {0x1000, 0x0800, 0x0400};
    if (index < 27) return bases[index / 9] + index % 9;
    if (index < 31) return 0x0200 + index - 27;
    return 0x0100 + index - 31;
}
int KindIndex(int t) {
    switch (t & 0xFF00) {
        case 0x1000: return t & 0xFF;
        case 0x0800: return 9 + (t & 0xFF);
        case 0x0400: return 18 + (t & 0xFF);
        case 0x0200: return 27 + (t & 0xFF);
        default: return 31 + (t & 0xFF);
    }
}

// A fixed corpus of dealt hands: a seeded shuffle of the 136 tiles, 13 tiles per seat.
std::vector<std::vector<int>> DealtHands(int count, int tilesPerHand) {
    platform::Random random(12345);
    std::vector<std::vector<int>> hands;
    while (static_cast<int>(hands.size()) < count) {
        std::vector<int> wall;
        for (int i = 0; i < 34; ++i) wall.insert(wall.end(), 4, KindIdentity(i));
        for (int i = 0; i < 20000; ++i) std::swap(wall[random.Next() % 136], wall[random.Next() % 136]);
        for (int seat = 0; seat < 4 && static_cast<int>(hands.size()) < count; ++seat) {
            hands.emplace_back(wall.begin() + seat * tilesPerHand, wall.begin() + (seat + 1) * tilesPerHand);
        }
    }
    return hands;
}

void PlanAll(const std::vector<int>& tiles, TargetEstimateMap& estimates, RankedTargetMap& ranked) {
    CompletionEstimator est;
    est.Setup(70, static_cast<int>(tiles.size()), TileMultiset{tiles[0]});
    const TileMultiset hand(tiles.begin(), tiles.end());
    ai::KindCounts counts{};
    for (int t : tiles) ++counts[KindIndex(t)];
    estimates.clear();
    double odds = 0;
    int param = 0;
    if (ai::EstimateKokushiOdds(est, counts, hand, odds)) ai::StoreTargetEstimate(estimates, 21, {odds, 0});
    if (ai::EstimateSuuankouOdds(est, counts, hand, odds)) ai::StoreTargetEstimate(estimates, 22, {odds, 0});
    if (ai::EstimateDaisangenOdds(est, counts, hand, odds)) ai::StoreTargetEstimate(estimates, 23, {odds, 0});
    if (ai::EstimatePinfuOdds(est, counts, hand, odds)) ai::StoreTargetEstimate(estimates, 1, {odds, 0});
    if (ai::EstimatePinfuOdds(est, counts, hand, odds)) ai::StoreTargetEstimate(estimates, 2, {odds, 0});
    if (ai::EstimateIipeikouOdds(est, counts, hand, param, odds)) ai::StoreTargetEstimate(estimates, 3, {odds, 0});
    if (ai::EstimateToitoiOdds(est, counts, hand, odds)) ai::StoreTargetEstimate(estimates, 5, {odds, 0});
    if (ai::EstimateChantaOdds(est, counts, hand, odds)) ai::StoreTargetEstimate(estimates, 6, {odds, 0});
    if (ai::EstimateSanshokuOdds(est, counts, hand, param, odds)) ai::StoreTargetEstimate(estimates, 7, {odds, 0});
    if (ai::EstimateIttsuOdds(est, counts, hand, param, odds)) ai::StoreTargetEstimate(estimates, 8, {odds, 0});
    if (ai::EstimateChiitoitsuOdds(est, counts, hand, odds)) ai::StoreTargetEstimate(estimates, 14, {odds, 0});
    if (ai::EstimateHonitsuOdds(est, counts, hand, param, odds)) ai::StoreTargetEstimate(estimates, 18, {odds, 0});
    if (ai::EstimateChinitsuOdds(est, counts, hand, param, odds)) ai::StoreTargetEstimate(estimates, 20, {odds, 0});
    CharacterParams params;
    params[CharacterParams::kAimingScale] = 2;
    ai::RankTargetEstimates(estimates, params, ranked);
}

void BM_PlanTargets(benchmark::State& state) {
    const auto hands = DealtHands(256, 13);
    TargetEstimateMap estimates;
    RankedTargetMap ranked;
    size_t i = 0;
    for (auto _ : state) {
        PlanAll(hands[i++ % hands.size()], estimates, ranked);
        benchmark::DoNotOptimize(ranked.size());
    }
}
BENCHMARK(BM_PlanTargets)->Repetitions(9)->ReportAggregatesOnly(true);

// The tile order of a sorted hand: larger kind byte first, then the smaller number.
void SortInTileOrder(std::vector<int>& tiles) {
    std::sort(tiles.begin(), tiles.end(), [](int a, int b) {
        return (a >> 8) != (b >> 8) ? (a >> 8) > (b >> 8) : (a & 0xFF) < (b & 0xFF);
    });
}

// One discard per target over 14-tile hands, every chooser in turn.
void BM_ChooseDiscard(benchmark::State& state) {
    auto hands = DealtHands(256, 14);
    for (auto& h : hands) SortInTileOrder(h);
    DiscardSelector selector;
    CharacterParams params;
    params[CharacterParams::kGrade] = 3;
    selector.SetSettings(params);
    selector.SetSafeTiles({0x1004, 0x0203});
    const int targets[] = {0, 1, 2, 3, 5, 6, 7, 8, 14, 18, 20, 21, 22, 23};
    size_t i = 0;
    for (auto _ : state) {
        const std::vector<int>& h = hands[i % hands.size()];
        const int target = targets[i % 14];
        ++i;
        uint16_t work[14];
        for (int s = 0; s < 14; ++s) work[s] = static_cast<uint16_t>(h[s]);
        unsigned choice = 0;
        switch (target) {
            case 1: choice = selector.ChooseForPinfu(work, 14); break;
            case 2: choice = selector.ChooseForTanyao(work, 14); break;
            case 3: choice = selector.PickForIipeikou(work, 14, 0x0802); break;
            case 5: choice = selector.ChooseForToitoi(work, 14); break;
            case 6: choice = selector.ChooseForChanta(work, 14); break;
            case 7: choice = selector.PickForSanshokuDoujun(work, 14, 2); break;
            case 8: choice = selector.PickForIttsu(work, 14, 0x0400); break;
            case 14: choice = selector.ChooseForChiitoitsu(work, 14); break;
            case 18: choice = selector.ChooseForHonitsu(work, 14, 0x1000); break;
            case 20: choice = selector.ChooseForChinitsu(work, 14, 0x0800); break;
            case 21: choice = selector.PickForKokushi(work, 14); break;
            case 22: choice = selector.ChooseForSuuankou(work, 14); break;
            case 23: choice = selector.PickForDaisangen(work, 14); break;
            default: choice = selector.ChooseDefault(work, 14, params); break;
        }
        benchmark::DoNotOptimize(choice);
    }
}
BENCHMARK(BM_ChooseDiscard)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PonChiDecision(benchmark::State& state) {
    const ai::ChiOptionTiles options[] = {{0x1002, 0x1003}, {0x1003, 0x1005}, {0x1005, 0x1006}};
    const int targets[] = {0, 1, 2, 3, 5, 6, 7, 8, 14, 18, 20, 21, 22, 23};
    size_t i = 0;
    for (auto _ : state) {
        const int target = targets[i++ % 14];
        const ai::PonContext context{target, 0x1004, 3, true, 50, 1};
        benchmark::DoNotOptimize(ai::DecidePonForTarget(context));
        benchmark::DoNotOptimize(ai::ChooseChiOptionForTarget(target, 0x1004, options, 0x1003, 0x1000));
    }
}
BENCHMARK(BM_PonChiDecision)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
