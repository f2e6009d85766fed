#pragma once
// Money and counters after a hand, for the whole table: nagashi and tenpai payments at an
// exhaustive draw, the end-of-match test with the dealer rotation, the final ranking and the
// settlements of hands won. The winner's own settlement and the tsumo shares are Player
// operations (player_payments.cpp).
//
// A settlement writes each seat's amount into pendingChange (moved into points by the score
// count) and lastChange; the settlements of hands won and the placement bonus change points
// at once.

// Pays the first seat (by seat wind, East first) whose discards qualify for nagashi; then sets
// every seat's tenpaiAtDraw. Returns 1 when a nagashi was paid.
int SettleNagashiMangan();
// Tests every seat for tenpai (each says its tenpai or noten line) and, by option, pays the
// tenpai seats.
void SettleTenpaiPayments();
// After every hand: the dealer rotation, the wind round and the end of the match. Returns 1
// when the match is over (and has been ranked).
int CheckMatchEnd();
// Final settlement, placings, placement bonus, the first and last seat's lines and the human's
// match statistics.
void RankFinalStandings();
// The settlement of hands won in the East round (counter eastRoundWins), when it ends.
void SettleFlaggedSeats();
// The settlement of hands won in the match (counter wins), when it ends.
void SettleRoundOption();
