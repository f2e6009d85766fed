// Player: the computer seat's target-yaku plan at the deal.

#include "ai/target_planning.h"
#include "rules/player.h"
#include "rules/table_state.h"
#include "rules/tile_code.h"

namespace {

// The identities of the hand's tiles.
TileMultiset HandIdentities(const Player& p) {
    // A multiset keeps duplicates, so a pair stays two entries. Slots with identity 0 hold no tile
    // and are skipped, as in the counts of PlanTargetYaku.
    TileMultiset h;
    const int count = p.CountHandTiles();
    for (int i = 0; i < count; ++i) {
        if (TileIdentity(p.hand[i]) != 0) h.insert(static_cast<int>(TileIdentity(p.hand[i])));
    }
    return h;
}

}  // namespace

// Runs in three steps: clear the old estimates and set up the estimator, let each estimator store
// what it finds, then rank. Clearing matters because a target that misses its threshold stores
// nothing and would otherwise keep the entry of an earlier plan.
void Player::PlanTargetYaku() {
    targetEstimates.clear();
    const TableState* table = TableState::GetInstance();
    estimator.Setup(table->LiveTilesLeft, CountHandTiles(), table->VisibleTiles);
    ai::KindCounts counts{};
    const int count = CountHandTiles();
    for (int i = 0; i < count; ++i) {
        if (TileIdentity(hand[i]) != 0) ++counts[TileCodeToIndex(TileIdentity(hand[i]))];
    }
    // The order of these calls does not affect the ranking: targetEstimates is a map, so
    // RankTargets reads it by ascending id.
    EstimateKokushi(counts);
    EstimateSuuankou(counts);
    EstimateDaisangen(counts);
    EstimatePinfu(counts);
    EstimateTanyao(counts);
    EstimateIipeikou(counts);
    EstimateToitoi(counts);
    EstimateChanta(counts);
    EstimateSanshoku(counts);
    EstimateIttsu(counts);
    EstimateChiitoitsu(counts);
    EstimateHonitsu(counts);
    EstimateChinitsu(counts);
    RankTargets();
}

int Player::GetYakuPreference(int id) const { return ai::YakuPreference(params, id); }

// Overwrites the odds with the weighted value, so it must be given a copy of a stored estimate;
// weighting the same one twice would apply preference and han twice.
void Player::WeightEstimate(int id, TargetEstimate& estimate) const {
    estimate.probability = ai::WeightedValue(params, id, estimate.probability, estimate.han);
}

// The han is set here so that the caller's estimate carries it too. ai::StoreTargetEstimate sets
// it again on its own copy, which gives the same value.
void Player::StoreEstimate(int id, TargetEstimate& estimate) {
    estimate.han = ai::TargetHan(id, estimate.han);
    ai::StoreTargetEstimate(targetEstimates, id, estimate);
}

// Ties go to the lower id, since ids arrive in ascending order and the multimap keeps equal keys
// in insertion order. Pinfu and tanyao have the same odds and 1 han each, so with equal
// preferences pinfu (1) ranks ahead of tanyao (2).
void Player::RankTargets() {
    rankedTargets.clear();
    for (const auto& [id, stored] : targetEstimates) {
        TargetEstimate weighted = stored;
        WeightEstimate(id, weighted);
        rankedTargets.emplace(weighted.probability, id);
    }
}

// 0 means no target was stored; ChooseDiscard then takes its default branch.
int Player::FollowedTarget() const { return rankedTargets.empty() ? 0 : rankedTargets.begin()->second; }

namespace {

// Runs one estimator unless the character excludes its target (weight 0), and stores what it
// finds.
template <class Odds>
void Estimate(Player& p, int id, Odds&& odds) {
    // Leaving here keeps the target out of the ranking altogether. If it were stored with weight
    // 0, its value would be 0 and it could still be followed when nothing ranked higher.
    if (p.GetYakuPreference(id) == 0) return;
    TargetEstimate estimate;
    if (!odds(HandIdentities(p), estimate.probability)) return;
    p.StoreEstimate(id, estimate);
}

}  // namespace

void Player::EstimateKokushi(const ai::KindCounts& c) {
    Estimate(*this, ai::kTargetKokushi,
             [&](const TileMultiset& h, double& odds) { return ai::EstimateKokushiOdds(estimator, c, h, odds); });
}
void Player::EstimateSuuankou(const ai::KindCounts& c) {
    Estimate(*this, ai::kTargetSuuankou,
             [&](const TileMultiset& h, double& odds) { return ai::EstimateSuuankouOdds(estimator, c, h, odds); });
}
void Player::EstimateDaisangen(const ai::KindCounts& c) {
    Estimate(*this, ai::kTargetDaisangen,
             [&](const TileMultiset& h, double& odds) { return ai::EstimateDaisangenOdds(estimator, c, h, odds); });
}
void Player::EstimatePinfu(const ai::KindCounts& c) {
    Estimate(*this, ai::kTargetPinfu,
             [&](const TileMultiset& h, double& odds) { return ai::EstimatePinfuOdds(estimator, c, h, odds); });
}
// Tanyao reads the same score and odds as pinfu.
void Player::EstimateTanyao(const ai::KindCounts& c) {
    Estimate(*this, ai::kTargetTanyao,
             [&](const TileMultiset& h, double& odds) { return ai::EstimatePinfuOdds(estimator, c, h, odds); });
}
// The start tile is passed by reference to the seat's own field, which ChooseDiscard later hands
// to the iipeikou chooser. When the threshold is missed, the field keeps its earlier value.
void Player::EstimateIipeikou(const ai::KindCounts& c) {
    Estimate(*this, ai::kTargetIipeikou, [&](const TileMultiset& h, double& odds) {
        return ai::EstimateIipeikouOdds(estimator, c, h, iipeikouStartTile, odds);
    });
}
void Player::EstimateToitoi(const ai::KindCounts& c) {
    Estimate(*this, ai::kTargetToitoi,
             [&](const TileMultiset& h, double& odds) { return ai::EstimateToitoiOdds(estimator, c, h, odds); });
}
void Player::EstimateChanta(const ai::KindCounts& c) {
    Estimate(*this, ai::kTargetChanta,
             [&](const TileMultiset& h, double& odds) { return ai::EstimateChantaOdds(estimator, c, h, odds); });
}
// Sets sanshokuStartTile on success; both the discard choice and the chi choice read it later.
void Player::EstimateSanshoku(const ai::KindCounts& c) {
    Estimate(*this, ai::kTargetSanshoku, [&](const TileMultiset& h, double& odds) {
        return ai::EstimateSanshokuOdds(estimator, c, h, sanshokuStartTile, odds);
    });
}
void Player::EstimateIttsu(const ai::KindCounts& c) {
    Estimate(*this, ai::kTargetIttsu, [&](const TileMultiset& h, double& odds) {
        return ai::EstimateIttsuOdds(estimator, c, h, ittsuSuit, odds);
    });
}
void Player::EstimateChiitoitsu(const ai::KindCounts& c) {
    Estimate(*this, ai::kTargetChiitoitsu,
             [&](const TileMultiset& h, double& odds) { return ai::EstimateChiitoitsuOdds(estimator, c, h, odds); });
}
// Sets honitsuSuit to a suit base code such as 0x0800, not to a suit number 0-2; the discard
// chooser receives it in that form.
void Player::EstimateHonitsu(const ai::KindCounts& c) {
    Estimate(*this, ai::kTargetHonitsu, [&](const TileMultiset& h, double& odds) {
        return ai::EstimateHonitsuOdds(estimator, c, h, honitsuSuit, odds);
    });
}
void Player::EstimateChinitsu(const ai::KindCounts& c) {
    Estimate(*this, ai::kTargetChinitsu, [&](const TileMultiset& h, double& odds) {
        return ai::EstimateChinitsuOdds(estimator, c, h, chinitsuSuit, odds);
    });
}
