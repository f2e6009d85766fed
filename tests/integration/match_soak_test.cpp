// Whole matches through the match state machine, headless: four seats of stand-in characters,
// the human played by its own computer decisions through the picking seam and the action bar,
// with seeded random passes, menu, overlay and quit-no. After every tick: no tile is lost or
// made, no point is lost or made, hands have the size the state allows, and the bar's enable
// words follow the human's offers. After every hand: one ending path, one statistics record
// unless the hand was aborted, and every live draw made by the seat after the last discarder.
// Every match ends within a tick budget.
//
// ZORV_MATCH_SOAK_MATCHES sets the number of matches per option set and ZORV_MATCH_SOAK_SEED
// varies the seeds (a long run).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "match/match_fixture.h"
#include "rules/payments.h"
#include "rules/soak_settings.h"

namespace {

using match_test::MatchTest;
using soak::OptionValue;
using soak::SoakSetting;

constexpr int kTicksPerMatch = 200000;

struct SoakTotals {
    int matches = 0;
    int hands = 0;
    int wins = 0;
    int exhaustive = 0;
    int abortive = 0;
    int humanWins = 0;
    int humanCalls = 0;
    int passes = 0;
    int overlays = 0;
    int violations = 0;
};

class MatchSoakTest : public MatchTest {
protected:
    // --- the human's own computer decisions ---

    int SlotOf(TileCode identity) {
        const Player& h = match->Human();
        for (int i = 0; i < Player::kHandSlots; ++i) {
            if (h.hand[i] != 0 && TileIdentity(h.hand[i]) == TileIdentity(identity)) return i + 1;
        }
        return 0;
    }

    int ChooseBarCode() {
        Player& h = match->Human();
        std::uniform_int_distribution<int> pct(0, 99);
        const int r = pct(rng_);
        if (Bar()->mode == 1) return r < 50 ? 12 : 13;
        if (Bar()->mode == 2) return r < 70 ? 14 : 15;
        const int* e = Bar()->enable;
        if (r < 2) {
            ++totals_.overlays;
            return 7;  // the menu, which closes at once and reopens the bar
        }
        if (r < 4) {
            ++totals_.overlays;
            return 16;  // the player list
        }
        if (r < 5) {
            ++totals_.overlays;
            return 11;  // quit, answered no
        }
        if (r >= 90) {
            ++totals_.passes;
            return 8;
        }
        if (e[7]) return 5;
        if (e[8]) return 6;
        if (e[6]) return 4;
        if (e[5] && r < 50) return 3;
        if (e[3] && h.DecidePon()) return 1;
        if (e[4]) {
            chiChoice_ = h.ChooseChiOption();
            if (chiChoice_ > 0) return 2;
        }
        ++totals_.passes;
        return 8;
    }

    // Mouse input for the tick about to run.
    void Drive(bool& left, bool& right) {
        Player& h = match->Human();
        std::uniform_int_distribution<int> pct(0, 99);
        left = true;
        right = false;
        pick = 0;
        // A line on show waits for a left click, whatever the state.
        for (const Player& p : match->players) {
            if (p.speechText[0] != '\0') return;
        }
        switch (match->state) {
            case MatchGame::kStateHumanDraw:
                if (pct(rng_) < 3) {
                    left = false;
                    right = true;
                }
                break;
            case MatchGame::kStateHumanDiscard:
                if (h.riichi) break;
                // Riichi and the kans of the own hand are declared through the bar, which a
                // right click opens.
                if (refusedTicks_ == 0 && (h.CheckRiichi() || (h.CheckSelfCalls() && pct(rng_) < 30))) {
                    left = false;
                    right = true;
                    break;
                }
                if (refusedTicks_ == 0) {
                    pick = SlotOf(h.ChooseDiscard() & kTileIdentityMask);
                } else {
                    // A tile the rules refused: try the others in turn.
                    pick = 1 + (refusedTicks_ - 1) % std::max(1, h.CountHandTiles());
                }
                break;
            case MatchGame::kStateRiichiDiscard: {
                for (TileCode t : h.riichiDiscards) {
                    if (TileIdentity(t) != 0 && (pick = SlotOf(t)) != 0) break;
                }
                break;
            }
            case MatchGame::kStateChiChoice: {
                const int o = chiChoice_ > 0 ? chiChoice_ - 1 : 0;
                pick = h.chiOptions[o].slotA + 1;
                break;
            }
            case MatchGame::kStateKanChoice: pick = SlotOf(h.kanOptions[0].tile); break;
            case MatchGame::kStateQuitDialog:
                mouse->logicalX = 472;  // "no"
                mouse->logicalY = 300;
                break;
            case MatchGame::kStateGuidanceFirst:
            case MatchGame::kStateGuidance:
                left = false;
                right = true;  // closes the guidance
                break;
            case MatchGame::kStateInfoRows:
                if (pct(rng_) < 50) {
                    mouse->logicalX = 100;
                    mouse->logicalY = 120;  // the first row
                } else {
                    left = false;
                    right = true;
                }
                break;
            default: break;
        }
    }

    // --- invariants ---

    int PointsOnTable() const {
        int sum = 0;
        for (const Player& p : match->players) sum += p.points + p.pendingChange;
        return sum + 1000 * table->RiichiSticks;
    }

    bool HandInPlay(int s) const {
        return (s >= MatchGame::kStateTurnStart && s <= MatchGame::kStateWinScores) ||
               s == MatchGame::kStateAbortiveShown || s == MatchGame::kStateAbortiveCount ||
               (s >= MatchGame::kStateDrawShown && s <= MatchGame::kStateDrawScores) ||
               (s >= MatchGame::kStateGuidance && s <= MatchGame::kStateInfoCardOut);
    }

    void Violation(const std::string& what) {
        ++totals_.violations;
        if (totals_.violations <= 10) ADD_FAILURE() << where_ << ": " << what << " (state " << match->state << ")";
    }

    void CheckTiles() {
        std::array<int, kTileKinds> counts{};
        int total = 0;
        auto add = [&](TileCode t) {
            const TileCode id = TileIdentity(t);
            if (id == 0) return;
            counts[TileCodeToIndex(id)] += 1;
            ++total;
        };
        for (int i = table->NextDrawIndex; i < kTileSetSize; ++i) add(table->Wall[i]);
        for (const Player& p : match->players) {
            for (TileCode t : p.hand) add(t);
            for (const MeldRecord& m : p.melds) {
                if (m.type == 0) continue;
                for (TileCode t : m.tiles) add(t);
            }
            for (TileCode t : p.discards) {
                if ((t & kTileClaimed) == 0) add(t);
            }
        }
        if (total != kTileSetSize) Violation("tiles " + std::to_string(total));
        for (int k = 0; k < kTileKinds; ++k) {
            if (counts[k] != 4) Violation("kind " + std::to_string(k) + " x" + std::to_string(counts[k]));
        }
    }

    void CheckHandSizes() {
        const int s = match->state;
        if (s < MatchGame::kStateTurnStart || s > MatchGame::kStateMirrorOffer) return;
        int full = 0;
        const Player* fullPlayer = nullptr;
        for (const Player& p : match->players) {
            const int n = p.CountHandTiles() + 3 * p.GetMeldCount();
            if (n == 14) {
                ++full;
                fullPlayer = &p;
            } else if (n != 13) {
                Violation("hand of " + std::to_string(n));
            }
        }
        if (full > 1) Violation("two full hands");
        const bool mustBeFull = s == MatchGame::kStateCpuThink || s == MatchGame::kStateCpuDiscard ||
                                s == MatchGame::kStateHumanDiscard || s == MatchGame::kStateRiichiDiscard ||
                                s == MatchGame::kStateKanChoice;
        const bool mustBeEmpty = s == MatchGame::kStateTurnStart || s == MatchGame::kStateClaims ||
                                 s == MatchGame::kStateHumanDraw || s == MatchGame::kStateMirrorOffer ||
                                 s == MatchGame::kStateChiChoice;
        if (mustBeFull && fullPlayer != &match->AtTurn()) Violation("the seat at turn holds no full hand");
        if (mustBeEmpty && full != 0) Violation("a full hand between turns");
    }

    void CheckBarWords(bool wasOpen) {
        if (!wasOpen || !Bar()->open) return;
        int record[12];
        match->Human().GetActionState(record);
        for (int i = 0; i < 10; ++i) {
            if (Bar()->enable[i] != record[i]) Violation("bar word " + std::to_string(i));
        }
    }

    // --- one match ---

    void PlayMatch(int m) {
        static const int kLineUps[][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 0, 5}, {2, 4, 6, 8}, {1, 3, 5, 7}};
        const int* chars = kLineUps[m % 5];
        int winds[4] = {1, 2, 3, 4};
        std::shuffle(winds, winds + 4, rng_);
        BeginMatch(chars, winds);
        guidanceSeen = m % 7 == 0 ? 0 : 1;
        const int start = PointsOnTable();
        ++totals_.matches;

        int hand = -1;
        int endings = 0;
        int records = 0;
        bool aborted = false;
        int humanSeatDrawn = 0;
        for (int tick = 0; tick < kTicksPerMatch; ++tick) {
            where_ = std::string(setting_->name) + " match " + std::to_string(m) + " hand " + std::to_string(hand) +
                     " tick " + std::to_string(tick);
            const int before = match->state;
            const bool wasOpen = Bar()->open != 0;
            if (Bar()->open && Bar()->slidIn && pendingCode_ == 0) PressBar(ChooseBarCode());
            bool left = false, right = false;
            Drive(left, right);
            std::array<int, 4> handCounts{};
            for (int i = 0; i < 4; ++i) handCounts[i] = match->players[i].CountHandTiles();
            const int drawIndex = table->NextDrawIndex;
            const Player* lastDiscarder = table->LastDiscarder;
            const int recordsBefore = rec.winRecords + rec.drawRecords;
            const int humanHand = handCounts[0];

            const int done = Tick(left, right);
            if (done) {
                if (hand >= 0) FinishHand(endings, records, aborted);
                EXPECT_EQ(PointsOnTable(), start) << where_;
                int placings = 0;
                for (const Player& p : match->players) placings |= 1 << p.placing;
                if (placings != 0x1E) Violation("placings");
                return;
            }
            const int s = match->state;
            if (s != before && before == MatchGame::kStateDeal) {
                // The human plans as the computer seats do, so it plays to win.
                match->Human().PlanTargetYaku();
            }
            if (s != before) {
                if (s == MatchGame::kStateDeal || (before == MatchGame::kStateFadeIn && s == MatchGame::kStateDeal)) {
                    if (hand >= 0) FinishHand(endings, records, aborted);
                    ++hand;
                    endings = records = 0;
                    aborted = false;
                }
                if (s == MatchGame::kStateWinShown) {
                    ++endings;
                    ++totals_.wins;
                    if (match->Winner() == &match->Human()) ++totals_.humanWins;
                }
                if (s == MatchGame::kStateAbortiveShown) {
                    ++endings;
                    aborted = true;
                    ++totals_.abortive;
                }
                if (s == MatchGame::kStateDrawShown) {
                    ++endings;
                    ++totals_.exhaustive;
                }
            }
            records += rec.winRecords + rec.drawRecords - recordsBefore;
            if (before == MatchGame::kStateHumanDiscard && s == MatchGame::kStateHumanDiscard && !match->Human().riichi &&
                left && match->Human().CountHandTiles() == humanHand) {
                ++refusedTicks_;
            } else if (s != MatchGame::kStateHumanDiscard) {
                refusedTicks_ = 0;
            }

            // Every live draw is made by the seat after the last discarder (East first).
            if (table->NextDrawIndex == drawIndex + 1) {
                int drawer = -1;
                for (int i = 0; i < 4; ++i) {
                    if (match->players[i].CountHandTiles() > handCounts[i]) drawer = i;
                }
                if (drawer < 0) {
                    Violation("a live draw into no hand");
                } else {
                    const int seat = match->players[drawer].seatIndex;
                    const int expected = lastDiscarder ? (lastDiscarder->seatIndex + 1) % 4 : 0;
                    if (seat != expected) Violation("drawer seat " + std::to_string(seat));
                    if (drawer == 0) ++humanSeatDrawn;
                }
            }
            if (PointsOnTable() != start) Violation("points " + std::to_string(PointsOnTable() - start));
            if (HandInPlay(s) && s != MatchGame::kStateDeal) CheckTiles();
            CheckHandSizes();
            CheckBarWords(wasOpen);
            if (HasFatalFailure()) return;
        }
        Violation("match ran past the tick budget");
        (void)humanSeatDrawn;
    }

    void FinishHand(int endings, int records, bool aborted) {
        ++totals_.hands;
        if (endings != 1) Violation("hand ended " + std::to_string(endings) + " times");
        const int expected = aborted ? 0 : 1;
        if (records != expected) Violation("statistics records " + std::to_string(records));
    }

    SoakTotals Run(const SoakSetting& setting) {
        setting_ = &setting;
        totals_ = SoakTotals{};
        uint32_t seed = setting.seed;
        if (const char* env = std::getenv("ZORV_MATCH_SOAK_SEED")) seed ^= static_cast<uint32_t>(std::strtoul(env, nullptr, 10));
        rng_.seed(seed);
        clock_->Set(seed);
        soak::ApplyOptions(setting);
        const int matches = soak::CountFromEnv("ZORV_MATCH_SOAK_MATCHES", setting.matches);
        for (int m = 0; m < matches; ++m) {
            speechOn_ = m % 2 == 0;
            PlayMatch(m);
            if (HasFatalFailure()) break;
        }
        speechOn_ = false;
        return totals_;
    }

    const SoakSetting* setting_ = nullptr;
    SoakTotals totals_;
    std::mt19937 rng_;
    std::string where_;
    int chiChoice_ = 0;
    int refusedTicks_ = 0;
};

const std::vector<SoakSetting>& Settings() {
    static const std::vector<SoakSetting> settings = {
        {"east-red-fives-kuitan", 1001, 60,
         {{kOptionMatchLength, 0x1},
          {0x20000007, 0x7},
          {kOptionOpenTanyao, kOptionOpenTanyao},
          {kOptionDiceSeatDouble, kOptionDiceSeatDouble},
          {kOptionComputerDiscardWait, 0}}},
        {"east-south-mirror-nine-kinds", 2002, 30,
         {{kOptionMatchLength, 0x2},
          {kOptionFiveDealerDiscards, kOptionFiveDealerDiscards},
          {kOptionNineTerminals, 0x2000},
          {kOptionAutoDraw, kOptionAutoDraw},
          {kOptionAutoRiichiDiscard, kOptionAutoRiichiDiscard},
          {kOptionBust, kOptionBust}}},
        {"east-north-jokers-penalties", 3003, 30,
         {{kOptionMatchLength, 0x4},
          {kOptionJokers, 0x200000},
          {kOptionExtension, 0x100000},
          {kOptionFuritenRonPenalty, 0x1000000},
          {kOptionNotenPenalty, kOptionNotenPenalty},
          {kOptionNineTerminals, 0x1000},
          {kOptionComputerDiscardWait, kOptionComputerDiscardWait}}},
        {"four-rounds", 4004, 6,
         {{kOptionMatchLength, 0x8},
          {kOptionStartingPoints, 0x80},
          {kOptionPlacementBonus, 0x10},
          {kOptionFreeDiscardAfterCall, kOptionFreeDiscardAfterCall}}},
    };
    return settings;
}

TEST_F(MatchSoakTest, WholeMatchesKeepTheTableWhole) {
    for (const SoakSetting& setting : Settings()) {
        const SoakTotals t = Run(setting);
        if (HasFatalFailure()) return;
        EXPECT_EQ(t.violations, 0) << setting.name;
        EXPECT_GT(t.wins, 0) << setting.name;
        std::printf("%s: %d matches, %d hands: %d wins (%d by the human), %d exhaustive, %d abortive; "
                    "%d passes, %d menus and overlays; %d violations\n",
                    setting.name, t.matches, t.hands, t.wins, t.humanWins, t.exhaustive, t.abortive, t.passes,
                    t.overlays, t.violations);
    }
}

}  // namespace
