#pragma once
// Target-yaku planning: at each deal a computer seat estimates, for thirteen target yaku,
// the odds of completing a hand with that yaku from its dealt tiles, weights them by the
// character's preferences and aiming scale, and ranks them. The first ranked target is the
// one the seat follows for the whole hand.
//
// The seat's Player operations (Player::PlanTargetYaku and the Player::Estimate* family)
// are thin: they gather the table and the hand and call the functions below.

#include <array>
#include <functional>
#include <map>

#include "ai/completion_estimator.h"
#include "ai/tile_multiset.h"
#include "characters/character_params.h"

struct TargetEstimate {
    double probability = 0.0;  // odds found by the estimator
    double han = 0.0;          // value assigned when the estimate is stored
};

// Estimates by target id.
using TargetEstimateMap = std::map<int, TargetEstimate>;
// Weighted value to target id, highest value first; equal values keep their insertion order.
using RankedTargetMap = std::multimap<double, int, std::greater<double>>;

namespace ai {

// Target ids the computer seats plan for.
enum TargetId {
    kTargetPinfu = 1,
    kTargetTanyao = 2,
    kTargetIipeikou = 3,
    kTargetToitoi = 5,
    kTargetChanta = 6,
    kTargetSanshoku = 7,
    kTargetIttsu = 8,
    kTargetChiitoitsu = 14,
    kTargetHonitsu = 18,
    kTargetChinitsu = 20,
    kTargetKokushi = 21,
    kTargetSuuankou = 22,
    kTargetDaisangen = 23,
};

// Suit base codes of the plan parameters.
constexpr int kCharacters = 0x1000;
constexpr int kCircles = 0x0800;
constexpr int kBamboo = 0x0400;

// The thirteen orphans in their fixed order.
constexpr int kOrphanTiles[13] = {0x1000, 0x1008, 0x0800, 0x0808, 0x0400, 0x0408, 0x0200,
                                  0x0201, 0x0202, 0x0203, 0x0100, 0x0101, 0x0102};
constexpr int kDragonTiles[3] = {0x0100, 0x0101, 0x0102};

// Hand tiles per kind, indexed 0-33 in tile-index order.
using KindCounts = std::array<int, 34>;

// The weight of the first of the five preference pairs naming id; 1 when none does.
int YakuPreference(const CharacterParams& params, int id);
// The han a stored estimate carries: fixed for ids 0-43, else the given value.
double TargetHan(int id, double given);
// Preference times odds, scaled by han for aiming scales 1-4.
double WeightedValue(const CharacterParams& params, int id, double probability, double han);

// Sets the han of the estimate and stores it under id when its odds are above 0.
void StoreTargetEstimate(TargetEstimateMap& estimates, int id, TargetEstimate estimate);

// The estimators. Each computes its score from the kind counts; when the score misses the
// threshold it returns false and changes nothing. Otherwise it sets its plan parameter (where
// it has one), computes the odds from the hand's identities and returns true.
bool EstimateKokushiOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                         double& odds);
bool EstimateSuuankouOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                          double& odds);
bool EstimateDaisangenOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                           double& odds);
// Pinfu and tanyao share one score and one odds computation.
bool EstimatePinfuOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                       double& odds);
bool EstimateIipeikouOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                          int& iipeikouStartTile, double& odds);
bool EstimateToitoiOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                        double& odds);
bool EstimateChantaOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                        double& odds);
bool EstimateSanshokuOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                          int& sanshokuStartTile, double& odds);
bool EstimateIttsuOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                       int& ittsuSuit, double& odds);
bool EstimateChiitoitsuOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                            double& odds);
bool EstimateHonitsuOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                         int& honitsuSuit, double& odds);
bool EstimateChinitsuOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                          int& chinitsuSuit, double& odds);

}  // namespace ai
