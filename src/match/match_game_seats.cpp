// MatchGame: the seats as the character select sets them up, the player at a seat, the lookups of
// characters by rank and table position for the voice lines, and the top-placed player.

#include <cassert>

#include "match/match_game.h"
#include "platform/random.h"
#include "rules/table_state.h"

void MatchGame::SetCharacters(const int ids[kSeats]) {
    for (int i = 0; i < kSeats; ++i) players[i].SetCharacter(ids[i]);
}

// Moves every player back one seat, n times over, so the players keep their order relative to each
// other. Zero or a negative n changes nothing.
void MatchGame::RotateSeats(int n) {
    for (int k = 0; k < n; ++k) {
        for (Player& p : players) p.RotateSeatBack();
    }
}

// The seat here is a number from 1 to 4 that selects an entry of players, not a seatIndex. Out of
// range, no wind is set.
void MatchGame::SetSeatWind(int seat) {
    if (seat >= 1 && seat <= kSeats) {
        players[seat - 1].SetSeatWind(TableState::GetInstance()->SeatWindTiles[seat - 1]);
    }
    Sound("zrv_wav09.wav");
}

int MatchGame::GetSeatWind(int seat) const {
    if (seat < 1 || seat > kSeats) return 0;
    return static_cast<int>(players[seat - 1].GetSeatWindTile());
}

// Places all players relative to the human's wind, so the winds must be set before this runs.
void MatchGame::UpdateSeatPositions() {
    const int humanWind = players[kHumanPlayer].seatWind;
    for (Player& p : players) p.SetRelativeSeat(humanWind, p.seatWind);
}

// Relies on the four players holding different seatIndex values from 0 to 3; callers reduce a turn
// count modulo kSeats first. With asserts compiled out, an unknown seat yields the human player.
Player& MatchGame::PlayerAtSeat(int seat) {
    for (Player& p : players) {
        if (p.seatIndex == seat) return p;
    }
    assert(false && "no player at the seat");
    return players[kHumanPlayer];
}

// ---------------------------------------------------------------------------------------------
// Lookups

int MatchGame::CharacterAtRank(int rank) const {
    // The placings come from RankPlayers; a rank that nobody holds gives -1.
    for (const Player& p : players) {
        if (p.placing == rank) return p.characterId;
    }
    return -1;
}

namespace {

// The character at table position (p + delta) mod 4 from the player with character id, -1 when
// no player has that character.
int CharacterAtOffset(const Player* players, int id, int delta) {
    const Player* from = nullptr;
    for (int i = 0; i < MatchGame::kSeats; ++i) {
        if (players[i].characterId == id) {
            from = &players[i];
            break;
        }
    }
    if (from == nullptr) return -1;
    // The remainder of a negative number is negative in C++, hence the added 4: position 0 with
    // delta -1 gives -1, then 3.
    const int position = ((from->tablePosition + delta) % 4 + 4) % 4;
    for (int i = 0; i < MatchGame::kSeats; ++i) {
        if (players[i].tablePosition == position) return players[i].characterId;
    }
    return -1;
}

}  // namespace

int MatchGame::CharacterOpposite(int id) const { return CharacterAtOffset(players, id, 2); }
int MatchGame::CharacterPrevSeat(int id) const { return CharacterAtOffset(players, id, -1); }
int MatchGame::CharacterNextSeat(int id) const { return CharacterAtOffset(players, id, 1); }

int MatchGame::CharacterRandomOther(int id) const {
    int from = -1;
    for (int i = 0; i < kSeats; ++i) {
        if (players[i].characterId == id) {
            from = i;
            break;
        }
    }
    // Past this test exactly one player is left out below, so others is filled with three entries
    // and the remainder by 3 stays inside it.
    if (from < 0) return -1;
    int others[3];
    int n = 0;
    for (int i = 0; i < kSeats; ++i) {
        if (i != from) others[n++] = players[i].characterId;
    }
    return others[platform::Rand() % 3];
}

// Looks through the opponents first and falls back to the human, who is therefore also the answer
// when no opponent is placed first. The pointer refers into players.
Player* MatchGame::GetTopPlayer() {
    for (int i = 1; i < kSeats; ++i) {
        if (players[i].placing == 1) return &players[i];
    }
    return &players[kHumanPlayer];
}
