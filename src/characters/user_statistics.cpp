// The human's play statistics, counted into the logged-in user's record.

#include <algorithm>

#include "characters/user_manager.h"

namespace {
constexpr int kResultWords = 112;
constexpr int kYakumanFlags = 66;
constexpr int kFirstYakumanCode = 257;
constexpr int kWordPoints = 5;
constexpr int kWordRiichi = 11;
}  // namespace

// Assigning a fresh record resets every counter, since scratch_ is a whole UserRecord of which
// only the call and riichi counts are gathered.
void UserManager::ClearHandCounters() { scratch_ = UserRecord(); }

// Closes the hand by moving the gathered counts into the logged-in user. The scratch is cleared
// even when nobody is logged in, so one hand's calls cannot leak into the next. The three
// hand-result methods each call this once; a further call would count the hand twice in
// handsPlayed.
void UserManager::CommitHandCounters() {
    if (UserRecord* u = CurrentUser()) {
        ++u->handsPlayed;
        u->riichiCount += scratch_.riichiCount;
        u->ponCount += scratch_.ponCount;
        u->chiCount += scratch_.chiCount;
        u->kanCount += scratch_.kanCount;
    }
    ClearHandCounters();
}

void UserManager::RecordExhaustiveDraw(int tenpai) {
    if (UserRecord* u = CurrentUser()) {
        ++u->exhaustiveDraws;
        ++(tenpai ? u->drawsTenpai : u->drawsNoten);
    }
    CommitHandCounters();
}

void UserManager::RecordOtherWin(int dealtIn) {
    if (UserRecord* u = CurrentUser()) {
        ++u->otherWins;
        if (dealtIn) ++u->dealtIn;
    }
    CommitHandCounters();
}

void UserManager::RecordOwnWin(int tsumo, const int32_t* evaluation, const int* yakumanFlags) {
    // Runs before the early return, so the hand counts as played even without an evaluation.
    CommitHandCounters();
    UserRecord* u = CurrentUser();
    if (!u || !evaluation) return;
    ++(tsumo ? u->tsumoWins : u->ronWins);
    // Word 0 picks one counter set: at 256 each nonzero word adds one at its own index, while at
    // 257 only the set yakuman flags count.
    if (evaluation[0] < kFirstYakumanCode) {
        for (int i = 0; i < kResultWords; ++i) {
            if (evaluation[i] != 0) ++u->evaluationCounters[i];
        }
    } else if (yakumanFlags) {
        for (int i = 0; i < kYakumanFlags; ++i) {
            if (yakumanFlags[i] != 0) ++u->yakumanCounters[i];
        }
    }
    const int64_t points = evaluation[kWordPoints];
    if (points < 0) ++u->negativeWins;
    if (evaluation[kWordRiichi] == 2) ++u->doubleRiichiWins;
    u->winPointsSum += points;
    u->bestWinPoints = std::max(u->bestWinPoints, points);
}

void UserManager::RecordGameEnd(int placing, int64_t finalPoints) {
    UserRecord* u = CurrentUser();
    if (!u) return;
    // Placing 1 lands in slot 0. A placing outside 1..4 is left out here, yet the match still
    // counts below.
    if (placing >= 1 && placing <= 4) ++u->placings[placing - 1];
    ++u->matchesFinished;
    switch (Config::GetInstance()->GetOption(kOptionMatchLength)) {
        case 2: ++u->matchesByLength[1]; break;
        case 4: ++u->matchesByLength[2]; break;
        case 8: ++u->matchesByLength[3]; break;
        default: ++u->matchesByLength[0]; break;
    }
    u->totalFinalPoints += finalPoints;
    // Keeps the highest total any user reached here, so a later loss lowers the user's total but
    // not this.
    if (u->totalFinalPoints > bestTotal_) bestTotal_ = u->totalFinalPoints;
    // The first match sets both extremes. Compared with the initial zeros instead, a first result
    // of 25000 would leave the worst at 0.
    if (u->finishedMatch) {
        u->bestFinalPoints = std::max(u->bestFinalPoints, finalPoints);
        u->worstFinalPoints = std::min(u->worstFinalPoints, finalPoints);
    } else {
        u->bestFinalPoints = u->worstFinalPoints = finalPoints;
    }
    u->finishedMatch = 1;
}
