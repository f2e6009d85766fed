// Whole matches through the match state machine, headless: four seats of stand-in characters,
// the human played by its own computer decisions through the picking seam and the action bar,
// with seeded random passes, menu, overlay and quit-no. After every tick: no tile is lost or
// made, no point is lost or made, hands have the size the state allows, and the bar's enable
// words follow the human's offers. After every hand: one ending path, one statistics record
// unless the hand was aborted, and every live draw made by the seat after the last discarder.
// Every settlement of a hand moves the points of the standard split, worked out here from the
// win's han and fu, its winner and discarder, the repeats and the sticks (or, at an exhaustive
// draw, from the nagashi discards and the tenpai seats). Every match ends within a tick budget.
//
// Furiten is judged here apart from the rules' own test, from the discards seen tick by tick and
// the order they were made in, and from the rons the human was offered and passed. Every ron the
// rules evaluate with a completed hand is checked: a penalty result (offered to the human, taken
// by it, or a computer seat's refused ron) only where a wait of the seat is among its own discards
// or among the other seats' discards let pass since its own last discard (in riichi: since its
// riichi declaration, and a joker it drew and discarded was a win let pass too); a win only where
// the seat passed no ron since its own last discard (in riichi: since its declaration), no wait is
// among its own discards and, outside riichi, none is another seat's last discard made after the
// own last discard, the current discard itself aside (a thirteen-sided thirteen orphans wait counts
// its own discards only). From a passed ron to the human's next live draw or discard (in riichi:
// to the end of the hand) the human is furiten between turns. In one option set the human passes
// half the rons it is offered.
//
// In the patient option sets the human now and then waits without input: a state that waits
// for a click stays, and a computer seat's thinking pause then ends only on its timer; the
// final-standings animations take their time or never end, so the tick cap ends the wait.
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

// A match soak option set: the rules' options, how often the human waits without input, and how
// many steps each final-standings animation takes (-1: it never finishes).
struct MatchSoakSetting {
    SoakSetting rules;
    int idlePercent = 0;
    int animationSteps = 0;
    // Of the rons offered to the human, the percentage it passes (besides the passes of any set).
    int ronPassPercent = 0;
};

// ---------------------------------------------------------------------------------------------
// The standard split of a hand's settlement, worked out from its han and fu

int RoundUpToHundred(int v) { return (v + 99) / 100 * 100; }

// Base points by han and fu, with this game's limits (mangan 5 han, haneman 6-7, baiman 8-9,
// sanbaiman 10-12, yakuman from 13 han; yakuman codes 257-265 and 272 for 1-10 yakuman).
int BasePoints(int han, int fu) {
    if (han >= 258 && han <= 265) return 8000 * (han - 256);
    if (han == 272) return 80000;
    if (han >= 13) return 8000;
    if (han >= 10) return 6000;
    if (han >= 8) return 4000;
    if (han >= 6) return 3000;
    if (han == 5) return 2000;
    if (han >= 1) return std::min(fu << (han + 2), 2000);
    return 0;
}

uint32_t Option(OptionId id) { return Config::GetInstance()->GetOption(id); }

struct Split {
    std::array<int, 4> change{};  // per seat, in object order
    int sticksLeft = 0;           // riichi sticks on the table afterwards
};

// The split of the win of `winner` settled with `repeats` dealer repeats and `sticks` riichi
// sticks on the table.
Split StandardWinSplit(const Player* const seats[4], const Player& winner, const Player* discarder, int repeats,
                       int sticks) {
    Split split;
    std::array<int, 4>& change = split.change;
    int w = -1, d = -1;
    for (int i = 0; i < 4; ++i) {
        if (seats[i] == &winner) w = i;
        if (seats[i] == discarder) d = i;
    }
    const YakuResult& r = winner.bestResult;
    const bool mirror = r[kWordMirrorDiscard] != 0;
    const bool dealerWins = winner.seatWind == 1;
    const uint32_t penaltyOption = Option(kOptionFuritenRonPenalty);
    // A ron while furiten, or a joker tsumo that completes nothing while the option fines it:
    // the winner pays the others a mangan as if it were their tsumo (or 4000 each).
    const bool fined = penaltyOption == 0x1000000 || penaltyOption == 0x2000000;
    const bool penalty = r[kWordHan] == -1 || r[kWordFuritenMark] != 0 || (r[kWordHan] == 0 && !mirror && fined);
    // The mirror-discard win is a mangan the dealer pays.
    const int base = mirror ? 2000 : BasePoints(r[kWordHan], r[kWordFu]);
    const bool diceRule = Option(kOptionDiceSeatDouble) != 0;
    auto doubled = [&](const Player& x) { return diceRule && (winner.diceSeat || x.diceSeat) ? 2 : 1; };

    if (penalty) {
        for (int i = 0; i < 4; ++i) {
            if (i == w) continue;
            int share = 0;
            if (penaltyOption == 0x2000000) share = 4000;
            if (penaltyOption == 0x1000000) share = dealerWins || seats[i]->seatWind == 1 ? 4000 : 2000;
            change[i] = doubled(*seats[i]) * share;
            change[w] -= change[i];
        }
        split.sticksLeft = sticks;
        return split;
    }
    if (winner.ronFlag && base > 0 && d >= 0 && d != w) {
        const int pay = doubled(*seats[d]) * RoundUpToHundred(base * (dealerWins ? 6 : 4));
        change[d] = -(pay + 300 * repeats);
        change[w] = pay + 300 * repeats + 1000 * sticks;
        return split;
    }
    for (int i = 0; i < 4; ++i) {
        if (i == w) continue;
        const int share = RoundUpToHundred(dealerWins || seats[i]->seatWind == 1 ? 2 * base : base);
        change[i] = -(doubled(*seats[i]) * share + 100 * repeats);
        change[w] -= change[i];
    }
    change[w] += 1000 * sticks;
    return split;
}

bool NagashiDiscards(const Player& p) {
    for (TileCode t : p.discards) {
        if (TileIdentity(t) == 0) continue;
        if ((t & kTileClaimed) != 0 || !IsTerminalOrHonour(TileIdentity(t))) return false;
    }
    return true;
}

// Point changes at an exhaustive draw: nagashi for the first qualifying seat from East, else
// 3,000 split between the tenpai and the noten seats when that option is on.
std::array<int, 4> StandardDrawSplit(const Player* const seats[4]) {
    std::array<int, 4> change{};
    if ((Option(kOptionNagashiMangan) & 0x40000) == 0) {
        for (int wind = 1; wind <= 4; ++wind) {
            for (int i = 0; i < 4; ++i) {
                if (seats[i]->seatWind != wind || !NagashiDiscards(*seats[i])) continue;
                for (int k = 0; k < 4; ++k) {
                    if (k == i) continue;
                    change[k] = wind == 1 || seats[k]->seatWind == 1 ? -4000 : -2000;
                    change[i] -= change[k];
                }
                return change;
            }
        }
    }
    if (Option(kOptionNotenPenalty) == 0) return change;
    int tenpai = 0;
    for (int i = 0; i < 4; ++i) tenpai += seats[i]->tenpaiAtDraw ? 1 : 0;
    if (tenpai == 0 || tenpai == 4) return change;
    for (int i = 0; i < 4; ++i) change[i] = seats[i]->tenpaiAtDraw ? 3000 / tenpai : -3000 / (4 - tenpai);
    return change;
}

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
    int splitsChecked = 0;
    int idleTicks = 0;
    int timerPauses = 0;   // thinking pauses ended by the timer
    int cappedWaits = 0;   // final-standings waits ended by the tick cap
    int ronsJudged = 0;    // ron evaluations with a completed hand, judged for furiten
    int furitenPenalties = 0;  // of these, penalty results (offers and refused computer rons)
    int humanPenaltiesPaid = 0;
    int ronsPassed = 0;  // rons offered to the human and passed
    int ronsAfterAPass = 0;  // rons judged of a seat furiten by a ron it passed
    int violations = 0;
};

// ---------------------------------------------------------------------------------------------
// Waits, worked out here from the kind counts of a concealed hand

using KindCounts = std::array<int, kTileKinds>;

// The counts split into triplets and runs (kinds 0-26 are three suits of nine).
bool AllGroups(KindCounts& c) {
    int k = 0;
    while (k < kTileKinds && c[k] == 0) ++k;
    if (k == kTileKinds) return true;
    bool ok = false;
    if (c[k] >= 3) {
        c[k] -= 3;
        ok = AllGroups(c);
        c[k] += 3;
    }
    if (!ok && k < 27 && k % 9 <= 6 && c[k + 1] > 0 && c[k + 2] > 0) {
        --c[k], --c[k + 1], --c[k + 2];
        ok = AllGroups(c);
        ++c[k], ++c[k + 1], ++c[k + 2];
    }
    return ok;
}

bool IsTerminalOrHonourKind(int k) { return k >= 27 || k % 9 == 0 || k % 9 == 8; }

bool CompleteCounts(KindCounts c, bool concealed14) {
    for (int p = 0; p < kTileKinds; ++p) {
        if (c[p] < 2) continue;
        c[p] -= 2;
        const bool ok = AllGroups(c);
        c[p] += 2;
        if (ok) return true;
    }
    if (!concealed14) return false;
    int pairs = 0, others = 0;
    for (int k = 0; k < kTileKinds; ++k) {
        if (c[k] == 2) ++pairs;
        else if (c[k] != 0) ++others;
    }
    if (pairs == 7 && others == 0) return true;
    int orphans = 0, orphanPairs = 0, total = 0;
    for (int k = 0; k < kTileKinds; ++k) {
        total += c[k];
        if (!IsTerminalOrHonourKind(k)) {
            if (c[k] != 0) return false;
            continue;
        }
        if (c[k] > 2) return false;
        if (c[k] >= 1) ++orphans;
        if (c[k] == 2) ++orphanPairs;
    }
    return orphans == 13 && orphanPairs == 1 && total == 14;
}

// The kinds that complete the seat's hand of 13 (counting each meld as three).
std::vector<int> Waits(const Player& p) {
    KindCounts c{};
    int tiles = 0;
    for (TileCode t : p.hand) {
        if (TileIdentity(t) == 0) continue;
        c[TileCodeToIndex(TileIdentity(t))] += 1;
        ++tiles;
    }
    std::vector<int> waits;
    if (tiles % 3 != 1) return waits;
    for (int k = 0; k < kTileKinds; ++k) {
        c[k] += 1;
        if (CompleteCounts(c, p.GetMeldCount() == 0 && tiles == 13)) waits.push_back(k);
        c[k] -= 1;
    }
    return waits;
}

// The hand is the thirteen terminal and honour tiles, one each, with no flag.
bool ThirteenSidedWait(const Player& p) {
    std::array<bool, kTileKinds> seen{};
    int n = 0;
    for (TileCode t : p.hand) {
        if (t == 0) continue;
        if (t != TileIdentity(t) || !IsTerminalOrHonourKind(TileCodeToIndex(t)) || seen[TileCodeToIndex(t)]) return false;
        seen[TileCodeToIndex(t)] = true;
        ++n;
    }
    return n == 13;
}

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
        if (e[8] && pct(rng_) < setting_->ronPassPercent) {
            ++totals_.passes;
            return 8;
        }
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
        // Now and then the human waits a while without input.
        if (idleTicks_ == 0 && setting_->idlePercent > 0 && pct(rng_) < setting_->idlePercent) {
            idleTicks_ = std::uniform_int_distribution<int>(1, 80)(rng_);
        }
        if (idleTicks_ > 0) {
            --idleTicks_;
            left = false;
            return;
        }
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

    // A state that waits for a click stays put on a tick without input.
    void CheckIdleTick(int before, int counterBefore, int after) {
        const bool autoDraw = Option(kOptionAutoDraw) != 0;
        bool waits = false;
        switch (before) {
            case MatchGame::kStateDeal:
            case MatchGame::kStateRiichiDiscard:
            case MatchGame::kStateChiChoice:
            case MatchGame::kStateKanChoice:
            case MatchGame::kStateWinShown:
            case MatchGame::kStateWinSettled:
            case MatchGame::kStateWinScores:
            case MatchGame::kStateStandings:
            case MatchGame::kStateInfoRows:
            case MatchGame::kStateInfoCard:
            case MatchGame::kStateAbortiveShown:
            case MatchGame::kStateDrawShown:
            case MatchGame::kStateDrawScores: waits = true; break;
            case MatchGame::kStateHumanDraw: waits = !autoDraw; break;
            case MatchGame::kStateWinCount:
            case MatchGame::kStateAbortiveCount:
            case MatchGame::kStateDrawCount: waits = counterBefore >= 45; break;
            default: break;
        }
        if (waits && after != before) Violation("moved on without input from state " + std::to_string(before));
    }

    // Point changes of a settlement against the standard split.
    void CheckSplit(const char* what, const std::array<int, 4>& held, const std::array<int, 4>& expected) {
        ++totals_.splitsChecked;
        for (int i = 0; i < 4; ++i) {
            const Player& p = match->players[i];
            const int change = p.points + p.pendingChange - held[i];
            if (change != expected[i]) {
                const Player* w = match->Winner();
                Violation(std::string(what) + ": player " + std::to_string(i) + " changed " + std::to_string(change) +
                          ", the standard split gives " + std::to_string(expected[i]) +
                          (w ? " (han " + std::to_string(w->bestResult[kWordHan]) + ", fu " +
                                   std::to_string(w->bestResult[kWordFu]) + ", points " +
                                   std::to_string(w->bestResult[kWordPoints]) + ")"
                             : std::string()));
            }
        }
    }

    const Player* const* Seats() { return match->seatTable; }

    // --- furiten, judged from the discards seen and their order ---

    struct SeenDiscard {
        int player;  // object index
        int kind;
        int order;   // 1 for the first discard of the hand
        bool joker;
    };

    // Records the discards made in the tick, in the order seen; a new hand empties the rows.
    void TrackDiscards() {
        bool emptied = false;
        for (int i = 0; i < 4; ++i) emptied = emptied || match->players[i].CountDiscards() < rowSeen_[i];
        if (emptied) {
            seen_.clear();
            rowSeen_ = lastOrder_ = riichiOrder_ = passedRonOrder_ = std::array<int, 4>{};
            passedRonOpen_ = false;
        }
        int made = 0;
        for (int i = 0; i < 4; ++i) {
            const Player& p = match->players[i];
            for (const int n = p.CountDiscards(); rowSeen_[i] < n; ++rowSeen_[i]) {
                const int order = static_cast<int>(seen_.size()) + 1;
                const TileCode t = p.discards[rowSeen_[i]];
                seen_.push_back({i, TileCodeToIndex(TileIdentity(t)), order, (t & kTileJoker) != 0});
                lastOrder_[i] = order;
                // The human's discard ends the furiten of a ron it passed, unless it was in riichi
                // before (the declaration's discard ends it too).
                if (i == 0 && riichiOrder_[i] == 0) passedRonOpen_ = false;
                // The riichi declaration's discard is the first made in riichi.
                if (p.riichi && riichiOrder_[i] == 0) riichiOrder_[i] = order;
                ++made;
            }
        }
        // One discard a tick, or the order between seats would be a guess.
        if (made > 1) Violation(std::to_string(made) + " discards in one tick");
    }

    // A seat's furiten as judged here for the current discard.
    struct Judgement {
        std::vector<int> waits;
        bool riichi = false;
        bool wide = false;    // a wait among the own discards or let pass
        bool strict = false;  // a wait among the own discards or the last discards that count
        bool afterPassedRon = false;  // the seat passed a ron since its own last discard or riichi
    };

    int PlayerIndex(const Player& p) const { return static_cast<int>(&p - &match->players[0]); }

    // Seat `i` is furiten for the current discard (the last one seen, by `d`): by a ron it passed
    // since its own last discard (in riichi: since its declaration); with `strict`, by its own
    // discards and the other seats' last discards made after its own last discard; else by every
    // tile let pass since its own last discard, or since its riichi.
    bool JudgedFuriten(int i, int d, bool strict, const std::vector<int>& waits) const {
        const Player& p = match->players[i];
        if (passedRonOrder_[i] > (p.riichi ? riichiOrder_[i] : lastOrder_[i])) return true;
        auto isWait = [&](int k) { return std::find(waits.begin(), waits.end(), k) != waits.end(); };
        const int current = seen_.empty() ? 0 : seen_.back().order;
        const int currentKind = seen_.empty() ? -1 : seen_.back().kind;
        bool own = false, passed = false;
        for (const SeenDiscard& x : seen_) {
            if (x.player == i) {
                own = own || isWait(x.kind);
                // A joker drawn in riichi completes the hand: discarding it may have passed a win.
                passed = passed || (!strict && p.riichi && x.joker && x.order > riichiOrder_[i]);
            } else if (!strict && x.order != current && x.order > (p.riichi ? riichiOrder_[i] : lastOrder_[i])) {
                passed = passed || isWait(x.kind);
            }
        }
        if (!strict) return own || passed;
        if (ThirteenSidedWait(p)) {
            for (const SeenDiscard& x : seen_) {
                if (x.player != i) continue;
                if (Option(kOptionThirteenWaitOwnDiscardsFuriten) ? x.kind == currentKind : IsTerminalOrHonourKind(x.kind))
                    return true;
            }
            return false;
        }
        if (own) return true;
        if (p.riichi) return false;
        for (int j = 0; j < 4; ++j) {
            if (j == i || j == d || lastOrder_[j] <= lastOrder_[i]) continue;
            if (isWait(seen_[static_cast<size_t>(lastOrder_[j] - 1)].kind)) return true;
        }
        return false;
    }

    // The seat's waits and riichi, and the discards seen as "player:kind" in their order.
    std::string Describe(const Judgement& j) const {
        std::string text = "waits";
        for (int k : j.waits) text.append(" ").append(std::to_string(k));
        text += j.riichi ? ", riichi;" : ";";
        for (const SeenDiscard& x : seen_) {
            text.append(" ").append(std::to_string(x.player)).append(":").append(std::to_string(x.kind));
        }
        return text;
    }

    // Judges the ron evaluation the rules left in the seat's result against the judgement made
    // from its hand before the evaluation (a call in the same tick can change the hand).
    void JudgeRon(const Player& p, const Judgement& j, const char* what) {
        const YakuResult& r = p.bestResult;
        if (r[kWordMirrorDiscard] != 0) return;
        const bool penalty = r[kWordFuritenMark] != 0;
        if (!penalty && r[kWordHan] <= 0) return;
        ++totals_.ronsJudged;
        if (j.afterPassedRon) ++totals_.ronsAfterAPass;
        const std::string who = std::string(what) + ": player " + std::to_string(PlayerIndex(p));
        if (penalty) {
            ++totals_.furitenPenalties;
            if (!j.wide) Violation(who + " given a furiten penalty with no wait among its discards or let pass; " + Describe(j));
        } else if (j.strict) {
            Violation(who + " won by ron while furiten; " + Describe(j));
        }
    }

    Judgement Judge(int i, const Player& discarder) const {
        Judgement j;
        j.waits = Waits(match->players[i]);
        j.riichi = match->players[i].riichi != 0;
        j.afterPassedRon = passedRonOrder_[i] > (j.riichi ? riichiOrder_[i] : lastOrder_[i]);
        j.wide = JudgedFuriten(i, PlayerIndex(discarder), false, j.waits);
        j.strict = JudgedFuriten(i, PlayerIndex(discarder), true, j.waits);
        return j;
    }

    // The ron check of a claims tick evaluates the seats after the discarder in turn, up to the
    // first that may win.
    void JudgeRonCheck(const Player& discarder, const std::array<Judgement, 4>& judged) {
        for (int o = 1; o < 4; ++o) {
            const Player* p = nullptr;
            for (const Player& q : match->players) {
                if (q.seatIndex == (discarder.seatIndex + o) % 4) p = &q;
            }
            if (!p) return;
            JudgeRon(*p, judged[static_cast<size_t>(PlayerIndex(*p))], p->isCpu ? "computer ron check" : "ron offer");
            if (p->ronFlag) return;
        }
    }

    // --- one match ---

    void PlayMatch(int m) {
        static const int kLineUps[][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 0, 5}, {2, 4, 6, 8}, {1, 3, 5, 7}};
        const int* chars = kLineUps[m % 5];
        int winds[4] = {1, 2, 3, 4};
        std::shuffle(winds, winds + 4, rng_);
        BeginMatch(chars, winds);
        seen_.clear();
        rowSeen_ = lastOrder_ = riichiOrder_ = passedRonOrder_ = std::array<int, 4>{};
        passedRonOpen_ = false;
        guidanceSeen = m % 7 == 0 ? 0 : 1;
        const int start = PointsOnTable();
        ++totals_.matches;

        int hand = -1;
        int endings = 0;
        int records = 0;
        bool aborted = false;
        int humanSeatDrawn = 0;
        uint32_t thinkSince = 0;
        for (int tick = 0; tick < kTicksPerMatch; ++tick) {
            where_ = std::string(setting_->rules.name) + " match " + std::to_string(m) + " hand " + std::to_string(hand) +
                     " tick " + std::to_string(tick);
            const int before = match->state;
            const bool wasOpen = Bar()->open != 0;
            if (Bar()->open && Bar()->slidIn && pendingCode_ == 0 && idleTicks_ == 0) {
                const int code = ChooseBarCode();
                // A pass while the bar offers a ron lets that ron pass.
                if (code == 8 && Bar()->mode == 0 && Bar()->enable[8] && !seen_.empty()) {
                    passedRonOrder_[0] = seen_.back().order;
                    passedRonOpen_ = true;
                    ++totals_.ronsPassed;
                }
                PressBar(code);
            }
            bool left = false, right = false;
            Drive(left, right);
            // The tick is idle when neither the driver nor a pending bar press gives input.
            const bool idle = !left && !right && pendingCode_ == 0;
            if (idle) ++totals_.idleTicks;
            const int counterBefore = match->counter;
            if (before == MatchGame::kStateCpuThink && thinkSince == 0) thinkSince = clock_->Now();
            std::array<int, 4> held{};
            for (int i = 0; i < 4; ++i) held[i] = match->players[i].points + match->players[i].pendingChange;
            const int repeats = table->DealerRepeats;
            const int sticks = table->RiichiSticks;
            const uint32_t tickTime = clock_->Now();
            std::array<int, 4> handCounts{};
            for (int i = 0; i < 4; ++i) handCounts[i] = match->players[i].CountHandTiles();
            const int drawIndex = table->NextDrawIndex;
            const Player* lastDiscarder = table->LastDiscarder;
            const int recordsBefore = rec.winRecords + rec.drawRecords;
            const int humanHand = handCounts[0];
            const bool ronCheck = before == MatchGame::kStateClaims && !match->ronChecked && lastDiscarder;
            std::array<Judgement, 4> judged;
            if (ronCheck) {
                for (int i = 0; i < 4; ++i) judged[static_cast<size_t>(i)] = Judge(i, *lastDiscarder);
            }

            const int done = Tick(left, right);
            const int s = match->state;
            TrackDiscards();
            if (ronCheck && (match->ronChecked || s != before)) JudgeRonCheck(*lastDiscarder, judged);
            if (before != s && s == MatchGame::kStateWinShown && match->Winner() == &match->Human() &&
                match->Human().ronFlag && table->LastDiscarder && table->LastDiscarder != &match->Human()) {
                JudgeRon(match->Human(), Judge(MatchGame::kHumanPlayer, *table->LastDiscarder), "taken ron");
                if (match->Human().bestResult[kWordFuritenMark] != 0) ++totals_.humanPenaltiesPaid;
            }
            if ((before == MatchGame::kStateStandings || before == MatchGame::kStateStandingsOut) &&
                (done || s != before)) {
                // The animation's last step in this tick decided: it had finished, or the cap.
                const bool capReached = lastStepCount_ >= MatchGame::kResultAnimationTickCap;
                if (!lastStepFinished_ && !capReached) Violation("a final-standings animation was cut short");
                if (!lastStepFinished_) ++totals_.cappedWaits;
            }
            if (done) {
                if (hand >= 0) FinishHand(endings, records, aborted);
                EXPECT_EQ(PointsOnTable(), start) << where_;
                int placings = 0;
                for (const Player& p : match->players) placings |= 1 << p.placing;
                if (placings != 0x1E) Violation("placings");
                return;
            }
            if (idle) CheckIdleTick(before, counterBefore, s);
            if (before == MatchGame::kStateCpuThink && s != before) {
                // Without a click the pause lasts the timer's full second.
                if (!left && Option(kOptionComputerDiscardWait) != 0) {
                    ++totals_.timerPauses;
                    if (tickTime - thinkSince <= 1000) Violation("the thinking pause ended early");
                }
                thinkSince = 0;
            }
            if (before == MatchGame::kStateWinCount && s == MatchGame::kStateWinSettled && match->Winner()) {
                const Split split = StandardWinSplit(Seats(), *match->Winner(), table->LastDiscarder, repeats, sticks);
                CheckSplit("win", held, split.change);
                if (table->RiichiSticks != split.sticksLeft) Violation("riichi sticks after the win");
            }
            if (s == MatchGame::kStateDrawShown && before != s) {
                const std::array<int, 4> none{};
                CheckSplit("draw", held, match->abortKind == 0 ? StandardDrawSplit(Seats()) : none);
                if (table->RiichiSticks != sticks) Violation("riichi sticks moved at a draw");
            }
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
                    // The human's live draw ends the furiten of a ron it passed, but in riichi.
                    if (drawer == 0 && !match->Human().riichi) passedRonOpen_ = false;
                }
            }
            // From the pass (once the bar has handled it) to its end the human is furiten.
            const bool betweenTurns = s == MatchGame::kStateTurnStart || s == MatchGame::kStateClaims ||
                                      s == MatchGame::kStateCpuThink || s == MatchGame::kStateCpuDiscard ||
                                      s == MatchGame::kStateHumanDraw;
            if (passedRonOpen_ && betweenTurns && match->Human().furiten == 0) {
                Violation("the human passed a ron and is not furiten; " + Describe(Judge(0, match->Human())));
                passedRonOpen_ = false;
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

    SoakTotals Run(const MatchSoakSetting& setting) {
        setting_ = &setting;
        totals_ = SoakTotals{};
        idleTicks_ = 0;
        uint32_t seed = setting.rules.seed;
        if (const char* env = std::getenv("ZORV_MATCH_SOAK_SEED")) seed ^= static_cast<uint32_t>(std::strtoul(env, nullptr, 10));
        rng_.seed(seed);
        clock_->Set(seed);
        soak::ApplyOptions(setting.rules);
        // The final-standings animations take the setting's steps from their start.
        MatchHooks& hooks = MatchGame::Hooks();
        hooks.startAnimation = [this](const char*) { animationSteps_ = 0; };
        hooks.stepAnimation = [this](const char*) {
            lastStepCount_ = ++animationSteps_;
            lastStepFinished_ = setting_->animationSteps >= 0 && animationSteps_ >= setting_->animationSteps;
            return lastStepFinished_ ? 1 : 0;
        };
        const int matches = soak::CountFromEnv("ZORV_MATCH_SOAK_MATCHES", setting.rules.matches);
        for (int m = 0; m < matches; ++m) {
            speechOn_ = m % 2 == 0;
            PlayMatch(m);
            if (HasFatalFailure()) break;
        }
        speechOn_ = false;
        return totals_;
    }

    const MatchSoakSetting* setting_ = nullptr;
    SoakTotals totals_;
    int idleTicks_ = 0;
    // Steps of the final-standings animation since it started, and what its last step said.
    int animationSteps_ = 0;
    int lastStepCount_ = 0;
    bool lastStepFinished_ = false;
    std::mt19937 rng_;
    std::string where_;
    int chiChoice_ = 0;
    int refusedTicks_ = 0;
    std::vector<SeenDiscard> seen_;
    std::array<int, 4> rowSeen_{};      // row tiles of each player seen so far
    std::array<int, 4> lastOrder_{};    // order of each player's last discard, 0 before its first
    std::array<int, 4> riichiOrder_{};  // order of each player's riichi declaration discard
    std::array<int, 4> passedRonOrder_{};  // order of the last discard on which a player passed a ron
    bool passedRonOpen_ = false;           // the human passed a ron and has not drawn or discarded since
};

const std::vector<MatchSoakSetting>& Settings() {
    static const std::vector<MatchSoakSetting> settings = {
        {{"east-red-fives-kuitan-passed-rons", 1001, 60,
          {{kOptionMatchLength, 0x1},
           {0x20000007, 0x7},
           {kOptionOpenTanyao, kOptionOpenTanyao},
           {kOptionDiceSeatDouble, kOptionDiceSeatDouble},
           {kOptionComputerDiscardWait, 0}}},
         0, 0, 50},
        {{"east-south-mirror-nine-kinds", 2002, 30,
          {{kOptionMatchLength, 0x2},
           {kOptionFiveDealerDiscards, kOptionFiveDealerDiscards},
           {kOptionNineTerminals, 0x2000},
           {kOptionAutoDraw, kOptionAutoDraw},
           {kOptionAutoRiichiDiscard, kOptionAutoRiichiDiscard},
           {kOptionBust, kOptionBust}}}},
        {{"east-north-jokers-penalties", 3003, 30,
          {{kOptionMatchLength, 0x4},
           {kOptionJokers, 0x200000},
           {kOptionExtension, 0x100000},
           {kOptionFuritenRonPenalty, 0x1000000},
           {kOptionNotenPenalty, kOptionNotenPenalty},
           {kOptionNineTerminals, 0x1000},
           {kOptionComputerDiscardWait, kOptionComputerDiscardWait}}}},
        {{"four-rounds", 4004, 6,
          {{kOptionMatchLength, 0x8},
           {kOptionStartingPoints, 0x80},
           {kOptionPlacementBonus, 0x10},
           {kOptionFreeDiscardAfterCall, kOptionFreeDiscardAfterCall}}}},
        {{"patient-think-timer-slow-results", 5005, 8,
          {{kOptionMatchLength, 0x1},
           {kOptionComputerDiscardWait, kOptionComputerDiscardWait},
           {kOptionNotenPenalty, kOptionNotenPenalty},
           {kOptionDiceSeatDouble, kOptionDiceSeatDouble}}},
         4, 90},
        {{"patient-endless-results", 6006, 6,
          {{kOptionMatchLength, 0x2},
           {kOptionComputerDiscardWait, kOptionComputerDiscardWait},
           {kOptionNotenPenalty, kOptionNotenPenalty},
           {kOptionFuritenRonPenalty, 0x2000000}}},
         2, -1},
    };
    return settings;
}

TEST_F(MatchSoakTest, WholeMatchesKeepTheTableWhole) {
    for (const MatchSoakSetting& setting : Settings()) {
        const SoakTotals t = Run(setting);
        const char* name = setting.rules.name;
        if (HasFatalFailure()) return;
        EXPECT_EQ(t.violations, 0) << name;
        EXPECT_GT(t.wins, 0) << name;
        EXPECT_EQ(t.splitsChecked, t.wins + t.exhaustive) << name;
        EXPECT_GT(t.ronsJudged, 0) << name;
        if (setting.idlePercent > 0) {
            EXPECT_GT(t.timerPauses, 0) << name;
        }
        if (setting.ronPassPercent > 0) {
            EXPECT_GT(t.ronsPassed, 0) << name;
        }
        if (setting.animationSteps < 0) {
            EXPECT_EQ(t.cappedWaits, 2 * t.matches) << name;
        }
        std::printf("%s: %d matches, %d hands: %d wins (%d by the human), %d exhaustive, %d abortive; "
                    "%d passes, %d menus and overlays; %d splits checked; %d idle ticks, %d timed pauses, "
                    "%d capped waits; %d rons judged for furiten, %d penalty results, %d paid by the human; "
                    "%d rons passed by the human, %d rons judged after a pass; %d violations\n",
                    name, t.matches, t.hands, t.wins, t.humanWins, t.exhaustive, t.abortive, t.passes, t.overlays,
                    t.splitsChecked, t.idleTicks, t.timerPauses, t.cappedWaits, t.ronsJudged, t.furitenPenalties,
                    t.humanPenaltiesPaid, t.ronsPassed, t.ronsAfterAPass, t.violations);
    }
}

}  // namespace
