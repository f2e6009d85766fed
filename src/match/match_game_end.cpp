// MatchGame: the end of a hand and of the match: reactions to a win, score counts, ranking, the
// end-of-match test and the showcase; with the ticks of the hand-end states and the final
// standings.

#include <algorithm>

#include "match/match_game.h"
#include "rules/payments.h"
#include "rules/table_state.h"

// ---------------------------------------------------------------------------------------------
// End of hand

void MatchGame::SayWinReactions() {
    // Slot 4 of seatTable holds the winner that MakeWinner stored. With no winner there is nobody
    // to react, so the function ends here.
    Player* winner = seatTable[4];
    if (winner == nullptr) return;
    const int p = winner->bestResult[kWordPoints];
    // A penalty is negative, so it is tested before the smallest band.
    const int winnerLine = p < 0 ? 33 : p < 4000 ? 30 : p < 16000 ? 31 : 32;
    // Winner and loser lines use the same bands: 3900 points give 30 and 13, 4000 give 31 and 14,
    // 16000 give 32 and 15, and a negative result gives 33 and 16.
    const int loserLine = p < 0 ? 16 : p < 4000 ? 13 : p < 16000 ? 14 : 15;
    winner->Say(winnerLine);
    Player* discarder = TableState::GetInstance()->LastDiscarder;
    // On a ron only the discarder reacts. A tsumo, a result without a ron, or a penalty concerns
    // the whole table, so the other three all speak.
    const bool everyOther = winner->tsumoFlag || !winner->ronFlag || p < 0;
    if (!everyOther) {
        if (discarder != nullptr && discarder != winner) discarder->Say(loserLine);
        return;
    }
    for (Player& other : players) {
        if (&other != winner) other.Say(loserLine);
    }
}

// Moves each player's score animation on by one step and returns 1 once all have finished, so it
// has to be called every tick while scores are shown.
int MatchGame::ScoresSettled() {
    int done = 1;
    // The step stands before the test of done, so short-circuiting cannot skip it and a player
    // still counting does not hold up those after it.
    for (Player& p : players) done = p.StepScoreAnimation() == 1 && done ? 1 : 0;
    return done;
}

void MatchGame::ClearTables() {
    for (Player& p : players) p.ClearTiles();
}

// Gives out places from last to first by walking the sorted totals. Every player gets a different
// place, and on equal points the lower player index takes the worse one. With 25000, 30000, 25000,
// 20000 the places are 3, 1, 2, 4.
void MatchGame::RankPlayers() {
    int remaining[kSeats];
    for (int i = 0; i < kSeats; ++i) remaining[i] = players[i].points;
    std::sort(remaining, remaining + kSeats);
    int lowest = 0;  // index of the lowest total not yet taken
    int place = kSeats;
    bool placed[kSeats] = {};
    while (place >= 1) {
        // The test on place also ends the pass once the fourth player is placed, when lowest is 4
        // and would index past the end of remaining.
        for (int i = 0; i < kSeats && place >= 1; ++i) {
            if (placed[i] || players[i].points != remaining[lowest]) continue;
            players[i].placing = place--;
            placed[i] = true;
            ++lowest;
        }
    }
}

// Ranks on the points as they now stand, then either opens the standings or deals again. The
// placings written here are what ChooseShowcase later reads.
void MatchGame::EndHand() {
    RankPlayers();
    if (CheckMatchEnd()) {
        if (Hooks().buildStandingsTextures) Hooks().buildStandingsTextures();
        resultTicks = 0;
        state = kStateStandings;
        return;
    }
    // The fade states have already cleared the tiles, but kStateHandEnd comes here directly and
    // relies on this call before the next deal.
    ClearTables();
    state = kStateDeal;
}

// A win, an abortive draw or an exhaustive draw shown, counted up, settled and faded out, and
// the ranking after it.
void MatchGame::StepHandEnd() {
    switch (state) {
        case kStateWinShown:
            // Held at zero for as long as the state lasts, so the count in the next state starts
            // from the beginning whenever the click comes.
            counter = 0;
            if (LeftClick()) {
                // The state changes on the same click, so the hand is recorded only once.
                players[kHumanPlayer].RecordStatsToUser(seatTable[4]);
                state = kStateWinCount;
            }
            break;
        case kStateWinCount:
            // Clicks are ignored until the counter reaches 45; only then can one settle the win
            // and move on.
            if (counter < 45) {
                CountUp();
            } else if (LeftClick()) {
                if (seatTable[4] != nullptr) seatTable[4]->SettleWin();
                SayWinReactions();
                state = kStateWinSettled;
            }
            break;
        case kStateWinSettled:
            if (LeftClick()) state = kStateWinScores;
            break;
        case kStateWinScores:
        case kStateDrawScores:
            // ScoresSettled comes first so that the animation advances on ticks without a click.
            if (ScoresSettled() && LeftClick()) {
                // Starting value for the fade below, which takes off 2 a tick: 45 falls to 1 after
                // 22 ticks and to -1 on the 23rd, when the hand ends.
                counter = 45;
                wallAnimation.mode = 2;
                state = state == kStateWinScores ? kStateWinFade : kStateDrawFade;
            }
            break;
        case kStateWinFade:
        case kStateAbortiveFade:
        case kStateDrawFade:
            counter -= 2;
            if (counter < 0) {
                counter = 0;
                ClearTables();
                EndHand();
            }
            break;
        case kStateHandEnd: EndHand(); break;
        case kStateAbortiveShown:
            counter = 0;
            if (LeftClick()) state = kStateAbortiveCount;
            break;
        case kStateAbortiveCount:
            if (counter < 45) {
                CountUp();
            } else if (LeftClick()) {
                // An abortive draw has no scores state: the click after the count goes straight to
                // the fade.
                wallAnimation.mode = 2;
                state = kStateAbortiveFade;
            }
            break;
        case kStateDrawShown:
            counter = 0;
            if (LeftClick()) {
                if (Hooks().recordExhaustiveDraw) Hooks().recordExhaustiveDraw(players[kHumanPlayer].tenpaiAtDraw);
                state = kStateDrawCount;
            }
            break;
        case kStateDrawCount:
            if (counter < 45) {
                CountUp();
            } else if (LeftClick()) {
                state = kStateDrawScores;
            }
            break;
        default: break;
    }
}

// Picks the characters for the showcase by the human's placing. First place gets every opponent
// with pictures, second or third gets one opponent, and fourth gets none. Without the gallery hook
// nobody counts as having pictures.
void MatchGame::ChooseShowcase() {
    const auto hasPictures = [](const Player& p) {
        return Hooks().galleryItemCount && Hooks().galleryItemCount(p.characterId) > 0;
    };
    int list[kSeats - 1];
    int n = 0;
    const int placing = players[kHumanPlayer].placing;
    if (placing == 1) {
        for (int i = 1; i < kSeats; ++i) {
            if (hasPictures(players[i])) list[n++] = players[i].characterId;
        }
    } else if (placing == 2 || placing == 3) {
        // Searches from fourth place up to second and stops at the first opponent with pictures.
        // The human's own place matches nobody, since the inner loop covers opponents only, and
        // the match winner is not considered.
        for (int place = 4; place >= 2 && n == 0; --place) {
            for (int i = 1; i < kSeats; ++i) {
                if (players[i].placing == place && hasPictures(players[i])) {
                    list[n++] = players[i].characterId;
                    break;
                }
            }
        }
    }
    // Leaving the state unchanged is the signal to StepStandings that there is nothing to show and
    // the match screen can finish.
    if (n == 0) return;
    if (Hooks().startShowcase) Hooks().startShowcase(list, n);
    state = kStateShowcase;
}

// The final standings in and out, then the showcase; 1 when the match screen is finished.
int MatchGame::StepStandings() {
    switch (state) {
        case kStateStandings:
            if (Hooks().buildStandingsTextures) Hooks().buildStandingsTextures();
            if (Hooks().stepBackground) Hooks().stepBackground();
            if (FinishedResultAnimation("zrv_result01.pg8") && LeftClick()) {
                resultTicks = 0;
                if (Hooks().startAnimation) Hooks().startAnimation("zrv_result01b.pg8");
                state = kStateStandingsOut;
            }
            break;
        case kStateStandingsOut:
            if (Hooks().stepBackground) Hooks().stepBackground();
            if (FinishedResultAnimation("zrv_result01b.pg8")) {
                ChooseShowcase();
                if (state != kStateShowcase) return 1;
            }
            break;
        case kStateShowcase:
            // Without the hook the showcase counts as finished at once, so the match cannot hang
            // in this state.
            if (!Hooks().updateShowcase || Hooks().updateShowcase() != 0) return 1;
            break;
        default: break;
    }
    return 0;
}
