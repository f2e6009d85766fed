// Player: call checks on a discard (pon, chi, open kan), kan checks on the seat's own turn,
// and the melds each call builds.

#include <cassert>

#include "options/config.h"
#include "rules/player.h"
#include "rules/table_state.h"

namespace {

// Option value 0 means that calls and kans are refused once the live wall is empty; another value
// lifts that limit in the checks that ask here.
bool CallsNeedLiveTile() {
    return Config::GetInstance()->GetOption(kOptionCallsWithEmptyWall) == 0;
}

// A call or kan by one seat ends ippatsu for the whole table. The caller is cleared on its own as
// well, so its flag goes even if the table's seat list does not hold it, and empty seat entries
// are skipped.
void ClearIppatsuForAllSeats(Player* caller) {
    TableState* table = TableState::GetInstance();
    caller->ippatsu = 0;
    for (Player* seat : table->Seats) {
        if (seat) seat->ippatsu = 0;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Helpers

void Player::RemoveCompleteSetsFromWork() {
    // Sequences first, walking the sorted copy until the honours begin.
    for (int i = 0; i < kHandSlots; ++i) {
        // Each tile takes the first later x + 1 and x + 2, and the three slots become 0, which
        // later steps skip. With 3 4 4 5 the run 3 4 5 goes and one 4 stays, so a computer seat
        // holding these is not offered a pon on another 4. The search only looks forward, so work
        // must be sorted.
        const TileCode x = work[i];
        if (x == 0) continue;
        if (IsHonour(x)) break;
        int j = i + 1;
        while (j < kHandSlots && work[j] != x + 1) ++j;
        if (j >= kHandSlots) continue;
        int k = j + 1;
        while (k < kHandSlots && work[k] != x + 2) ++k;
        if (k >= kHandSlots) continue;
        work[i] = work[j] = work[k] = 0;
    }
    // Then triplets of three neighbouring equal slots.
    for (int i = 0; i + 2 < kHandSlots; ++i) {
        // This sees what the sequence pass left. From 3 3 3 4 5 the run has already taken one 3,
        // so only a pair of 3s remains and no triplet is removed.
        if (work[i] != 0 && work[i + 1] == work[i] && work[i + 2] == work[i]) {
            work[i] = work[i + 1] = work[i + 2] = 0;
        }
    }
}

// The difference of seat indexes wraps round the table: for seat 3 with discarder 0 it is -3,
// which is the next seat, 1; for seat 0 with discarder 3 it is 3, the seat before. The result is 0
// when there is no discarder or the seat itself discarded.
int Player::DiscarderDistance() const {
    const Player* discarder = TableState::GetInstance()->LastDiscarder;
    if (!discarder) return 0;
    const int d = discarder->seatIndex - seatIndex;
    if (d == 1 || d == -3) return 1;
    if (d == 2 || d == -2) return 2;
    if (d == 3 || d == -1) return 3;
    return 0;
}

// The meld count serves as the index of the next free record, so melds must fill the array from
// the front without gaps. The record is still blank when returned; the caller has to set its type
// and tiles. An added kan does not come here, because it rewrites its pon in place.
MeldRecord* Player::NextMeldRecord() {
    const int index = GetMeldCount();
    assert(index < kMelds && "a fifth meld");
    if (index >= kMelds) return nullptr;
    return &melds[index];
}

// The discard stays in the discarder's row and is only marked, so nagashi and visible-tile checks
// can tell it was taken. Calling this changes another seat's state, so callers first make sure
// that the hand tiles and a free meld record exist. Returns 0 when there is no discarder or its
// row is empty.
TileCode Player::TakeClaimedTile() {
    Player* discarder = TableState::GetInstance()->LastDiscarder;
    if (!discarder) return 0;
    const int n = discarder->CountDiscards();
    if (n <= 0) return 0;
    discarder->discards[n - 1] |= kTileClaimed;
    return discarder->discards[n - 1] & kTileClearDisplayMask;
}

// Common end of every call and kan. The meld must be complete and the used hand slots already 0
// when it runs, because it sorts the hand.
void Player::FinishCall(int speechEvent) {
    // A seat that calls has passed any ron it was offered; a later win is judged afresh.
    ronFlag = 0;
    SortHand();
    Say(speechEvent);
    ResetCallOptions();
    // Listed chi options hold slot numbers from before the sort. With the counts at 0, Chi and
    // ChiChosen refuse those entries instead of taking whatever tiles now lie in the slots.
    chiOptionCount = chiOptionTotal = 0;
    kanOptionCount = 0;
    TableState::GetInstance()->RevealExtraDora();
}

// ---------------------------------------------------------------------------------------------
// Checks

int Player::CanPon() {
    const TableState* table = TableState::GetInstance();
    const int count = CountHandTiles();
    if (table->CurrentDiscard == 0 || table->LastDiscarder == nullptr) return 0;
    // A seat waiting on a discard holds 13, 10, 7, 4 or 1 tiles; a remainder of 2 means it is on
    // its own turn and must discard. A single tile cannot supply the two a pon needs.
    if (count % 3 == 2 || table->LiveTilesLeft < 1 || count < 2 || riichi) return 0;
    if (table->LastDiscarder == this) return 0;
    for (int i = 0; i < kHandSlots; ++i) work[i] = hand[i] & kTileIdentityMask;
    // A computer seat counts only tiles outside its finished sets, so it is not offered a pon that
    // would break one. A human seat is judged on the full hand.
    if (isCpu) RemoveCompleteSetsFromWork();
    const TileCode id = TileIdentity(table->CurrentDiscard);
    int same = 0;
    for (int i = 0; i < 13; ++i) {
        if (work[i] == id) ++same;
    }
    if (same < 2) return 0;
    // Pon takes its tile from here and not from the current discard, so this check has to succeed
    // before Pon is called.
    ponTile = static_cast<int>(id);
    return 1;
}

// Fills chiOptions with pairs of hand slots that complete a run with the discard. The count is
// zeroed before the first test, so a refusal leaves no option that Chi would accept.
int Player::ListChiOptions() {
    const TableState* table = TableState::GetInstance();
    chiOptionCount = 0;
    const int count = CountHandTiles();
    if (table->CurrentDiscard == 0 || table->LastDiscarder == nullptr) return 0;
    if (count % 3 == 2 || table->LiveTilesLeft < 1 || count < 2 || riichi) return 0;
    if (table->LastDiscarder == this) return 0;
    const TileCode d = TileIdentity(table->CurrentDiscard);
    if (IsHonour(d)) return 0;
    // Only the seat after the discarder may chi; the remainder makes seat 0 follow seat 3.
    if ((table->LastDiscarder->seatIndex + 1) % 4 != seatIndex) return 0;
    if (CallsNeedLiveTile() && table->LiveTilesLeft == 0) return 0;
    for (int i = 0; i < kHandSlots; ++i) work[i] = hand[i] & kTileIdentityMask;
    if (isCpu) RemoveCompleteSetsFromWork();
    for (ChiOption& c : chiOptions) c = ChiOption{};

    // The two hand tiles for each kind: the discard tops, splits or starts the run.
    const TileCode firstTiles[3] = {d - 2, d - 1, d + 1};
    // For a discard of 5 the pairs are 3 4, 4 6 and 6 7. In each pair the first tile is the lower
    // one, so in the sorted copy the second can be searched for from the next slot on.
    const TileCode secondTiles[3] = {d - 1, d + 1, d + 2};
    for (int kind = 1; kind <= 3; ++kind) {
        const TileCode a = firstTiles[kind - 1];
        const TileCode b = secondTiles[kind - 1];
        for (int i = 0; i < 13; ++i) {
            if (work[i] != a) continue;
            int j = i + 1;
            while (j < 13 && work[j] != b) ++j;
            if (j >= 13) continue;
            // A candidate whose first tile every listed option already has is a repeat.
            bool repeat = chiOptionCount > 0;
            // With hand tiles 3 3 4 4 6 and a discard of 5, the second 3 is a repeat because the
            // only option so far starts with 3. Both 4s are then listed with the 6, since the
            // option starting with 3 is already there. The list can therefore hold the same run
            // more than once, under different slots.
            for (int o = 0; o < chiOptionCount; ++o) {
                if (chiOptions[o].tileA != a) repeat = false;
            }
            if (repeat) continue;
            assert(chiOptionCount < kChiOptions && "chi option list overflow");
            if (chiOptionCount >= kChiOptions) break;
            ChiOption& c = chiOptions[chiOptionCount++];
            c.kind = kind;
            c.slotA = i;
            c.slotB = j;
            c.tileA = a;
            c.tileB = b;
        }
    }
    chiOptionTotal = chiOptionCount;
    return chiOptionCount > 0 ? 1 : 0;
}

// Tests for an open kan and describes it in kanOptions[0] without raising kanOptionCount. The
// entry is blanked first so that a refusal does not leave an older kan there. OpenKan itself works
// from the current discard and not from this entry.
int Player::CheckDiscardCall() {
    const TableState* table = TableState::GetInstance();
    kanOptions[0] = KanOption{};
    const int count = CountHandTiles();
    if (table->CurrentDiscard == 0 || table->LastDiscarder == nullptr || riichi) return 0;
    if (count % 3 != 1 || count <= 3 || table->LastDiscarder == this) return 0;
    if (CallsNeedLiveTile() && table->LiveTilesLeft == 0) return 0;
    const TileCode id = TileIdentity(table->CurrentDiscard);
    int same = 0;
    for (TileCode t : hand) {
        if (t != 0 && TileIdentity(t) == id) ++same;
    }
    if (same < 3) return 0;
    kanOptions[0].kind = kMeldOpenKan;
    kanOptions[0].tile = table->CurrentDiscard;
    return 1;
}

// Lists each hand tile that matches one of the seat's pons. It appends at kanOptionCount, so the
// caller must zero the count first, as CheckSelfCalls does. A seat that has just called is refused
// until justCalled is cleared.
int Player::CheckAddedKan() {
    const TableState* table = TableState::GetInstance();
    if (table->CurrentDiscard != 0 || justCalled || table->LastDiscarder == nullptr || riichi) return 0;
    if (CountHandTiles() % 3 != 2 || table->LastDiscarder == this) return 0;
    if (CallsNeedLiveTile() && table->LiveTilesLeft == 0) return 0;
    int found = 0;
    for (const MeldRecord& m : melds) {
        if (m.type != kMeldPon) continue;
        const TileCode id = TileIdentity(m.tiles[0]);
        for (TileCode t : hand) {
            if (t == 0 || TileIdentity(t) != id) continue;
            assert(kanOptionCount < kKanOptions && "kan option list overflow");
            if (kanOptionCount >= kKanOptions) break;
            kanOptions[kanOptionCount].kind = kMeldAddedKan;
            kanOptions[kanOptionCount].tile = t;
            ++kanOptionCount;
            found = 1;
        }
    }
    return found;
}

// Appends to the same list after the added kans. Riichi does not stop a concealed kan here, unlike
// the other two kinds.
int Player::CheckClosedKan() {
    const TableState* table = TableState::GetInstance();
    if (CountHandTiles() % 3 != 2 || justCalled) return 0;
    if (CallsNeedLiveTile() && table->LiveTilesLeft == 0) return 0;
    CopyHandForEval();
    int found = 0;
    for (int i = 0; i < kHandSlots; ++i) {
        if (work[i] == 0) continue;
        int later = 0;
        for (int j = i + 1; j < kHandSlots; ++j) {
            if (work[j] == work[i]) ++later;
        }
        // Only the first of four equal tiles has three equal ones after it, so a set of four is
        // listed once.
        if (later < 3) continue;
        assert(kanOptionCount < kKanOptions && "kan option list overflow");
        if (kanOptionCount >= kKanOptions) break;
        kanOptions[kanOptionCount].kind = kMeldConcealedKan;
        kanOptions[kanOptionCount].tile = work[i];
        ++kanOptionCount;
        found = 1;
    }
    return found;
}

// The offer flag keeps the true result for both kinds of seat, while the return value is 0 for a
// computer seat.
int Player::CheckOpenKanOffer() {
    kanOptionCount = 0;
    openKanOffer = CheckDiscardCall();
    return isCpu ? 0 : openKanOffer;
}

int Player::CheckSelfCalls() {
    kanOptionCount = 0;
    addedKanOffer = CheckAddedKan();
    closedKanOffer = CheckClosedKan();
    return isCpu ? 0 : (addedKanOffer | closedKanOffer);
}

// The return value depends on the seat: for a human it means that a pon is on offer, for a
// computer seat that the pon has been made.
int Player::TryPon() {
    ponOffer = CanPon();
    if (!isCpu) return ponOffer;
    if (!ponOffer) return 0;
    if (Hooks().decidePon && Hooks().decidePon(*this)) return Pon();
    return 0;
}

int Player::TryChi() {
    chiOffer = ListChiOptions();
    if (!isCpu) return chiOffer;
    if (!chiOffer || !Hooks().chooseChiOption) return 0;
    const int choice = Hooks().chooseChiOption(*this);
    // The hook answers with option number + 1, so 2 takes chiOptions[1]; 0 or a number past the
    // list declines.
    if (choice < 1 || choice > chiOptionCount) return 0;
    return Chi(choice - 1);
}

// ---------------------------------------------------------------------------------------------
// Calls

int Player::Pon() {
    TableState* table = TableState::GetInstance();
    if (!table->LastDiscarder || ponTile == 0) return 0;
    int first = -1, second = -1;
    for (int i = 0; i < kHandSlots; ++i) {
        if (hand[i] == 0 || static_cast<int>(TileIdentity(hand[i])) != ponTile) continue;
        if (first < 0) {
            first = i;
        } else {
            second = i;
            break;
        }
    }
    if (second < 0) return 0;
    // The record is secured before the discard is marked as claimed, so a call that fails here
    // leaves both seats unchanged.
    MeldRecord* meld = NextMeldRecord();
    if (!meld) return 0;
    const int d = DiscarderDistance();
    const TileCode claimed = TakeClaimedTile() | kTileSidewaysFaceUp;
    const TileCode a = hand[first] | kTileFaceUp;
    const TileCode b = hand[second] | kTileFaceUp;
    meld->type = kMeldPon;
    // The sideways tile shows who discarded: first for the next seat, middle for the opposite one,
    // last for the seat before. AddedKan later reads this position to place the fourth tile.
    if (d == 1) {
        meld->tiles[0] = claimed, meld->tiles[1] = b, meld->tiles[2] = a;
    } else if (d == 2) {
        meld->tiles[0] = a, meld->tiles[1] = claimed, meld->tiles[2] = b;
    } else {
        meld->tiles[0] = a, meld->tiles[1] = b, meld->tiles[2] = claimed;
    }
    meld->tiles[3] = 0;
    ClearIppatsuForAllSeats(this);
    table->CallsThisHand += 1;
    justCalled = 1;
    // A pon replaces whatever an earlier chi left in the list.
    for (int& f : forbiddenDiscards) f = 0;
    forbiddenDiscards[0] = ponTile;
    hand[first] = hand[second] = 0;
    FinishCall(kSpeechPon);
    return 1;
}

namespace {

// Forbidden discards after a chi: the three meld identities and, when the claimed tile ends
// the run, the tile that would make the same run one step further.
void SetChiForbiddenDiscards(int forbidden[4], TileCode claimed, TileCode x, TileCode y) {
    // Sorting the identities puts the run in order whichever tile was claimed, so t[0] and t[2]
    // are its ends.
    TileCode t[3] = {TileIdentity(claimed), TileIdentity(x), TileIdentity(y)};
    for (int i = 0; i < 2; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            if (t[j] < t[i]) {
                const TileCode s = t[i];
                t[i] = t[j];
                t[j] = s;
            }
        }
    }
    forbidden[0] = static_cast<int>(t[0]);
    forbidden[1] = static_cast<int>(t[1]);
    forbidden[2] = static_cast<int>(t[2]);
    const TileCode c = TileIdentity(claimed);
    // Claiming 3 with 4 5 also forbids 6, and claiming 5 with 3 4 also forbids 2. Tile numbers run
    // from 0 to 8, so a run that already touches the end of its suit has no such tile, and a claim
    // in the middle adds none.
    if (c == t[0] && TileNumber(t[2]) != 8) forbidden[3] = static_cast<int>(t[2] + 1);
    if (c == t[2] && TileNumber(t[0]) != 0) forbidden[3] = static_cast<int>(t[0] - 1);
}

}  // namespace

// Takes the claimed discard and option c's two hand tiles into a chi meld. A chi picked on the
// hand lies as picked and leaves the current discard; Chi lays it out by table position.
int Player::MakeChi(const ChiOption& c, bool picked) {
    TableState* table = TableState::GetInstance();
    // All tests come before the first change, so a stale or empty slot refuses the chi without
    // marking the discard.
    if (c.slotA < 0 || c.slotA >= kHandSlots || c.slotB < 0 || c.slotB >= kHandSlots) return 0;
    if (hand[c.slotA] == 0 || hand[c.slotB] == 0) return 0;
    MeldRecord* meld = NextMeldRecord();
    if (!meld) return 0;
    const TileCode claimed = TakeClaimedTile() | kTileSidewaysFaceUp;
    const TileCode a = hand[c.slotA] | kTileFaceUp;
    const TileCode b = hand[c.slotB] | kTileFaceUp;
    meld->type = kMeldChi;
    if (picked) {
        meld->tiles[0] = a, meld->tiles[1] = b, meld->tiles[2] = claimed;
    } else if (tablePosition == 1) {
        meld->tiles[0] = b, meld->tiles[1] = a, meld->tiles[2] = claimed;
    } else {
        meld->tiles[0] = claimed, meld->tiles[1] = a, meld->tiles[2] = b;
    }
    meld->tiles[3] = 0;
    ClearIppatsuForAllSeats(this);
    table->CallsThisHand += 1;
    justCalled = 1;
    if (!picked) table->CurrentDiscard = 0;
    SetChiForbiddenDiscards(forbiddenDiscards, claimed, a, b);
    hand[c.slotA] = hand[c.slotB] = 0;
    FinishCall(kSpeechChi);
    return 1;
}

int Player::Chi(int option) {
    TableState* table = TableState::GetInstance();
    if (option < 0 || option >= chiOptionCount || option >= kChiOptions || !table->LastDiscarder) return 0;
    return MakeChi(chiOptions[option], false);
}

int Player::ChiChosen(int pickedSlot) {
    TableState* table = TableState::GetInstance();
    if (!table->LastDiscarder) return 0;
    const int listed = chiOptionCount < kChiOptions ? chiOptionCount : kChiOptions;
    for (int o = 0; o < listed; ++o) {
        // pickedSlot counts from 1 and must point at the option's first tile; a click on its
        // second tile matches only if another option starts there.
        if (chiOptions[o].slotA + 1 == pickedSlot) return MakeChi(chiOptions[o], true);
    }
    return 0;
}

int Player::OpenKan() {
    TableState* table = TableState::GetInstance();
    if (!table->LastDiscarder || table->CurrentDiscard == 0) return 0;
    const TileCode id = TileIdentity(table->CurrentDiscard);
    int slots[3];
    int found = 0;
    for (int i = 0; i < kHandSlots && found < 3; ++i) {
        if (hand[i] != 0 && TileIdentity(hand[i]) == id) slots[found++] = i;
    }
    if (found < 3) return 0;
    MeldRecord* meld = NextMeldRecord();
    if (!meld) return 0;
    const int d = DiscarderDistance();
    const TileCode c = TakeClaimedTile() | kTileSidewaysFaceUp;
    const TileCode t1 = hand[slots[0]] | kTileFaceUp;
    const TileCode t2 = hand[slots[1]] | kTileFaceUp;
    const TileCode t3 = hand[slots[2]] | kTileFaceUp;
    TileCode order[4];
    // The claimed tile goes to index 0, 2 or 3 for distances 1, 2 and 3 at table position 1, and
    // to the mirrored index 3, 1 or 0 at the other positions.
    if (tablePosition == 1) {
        if (d == 1) order[0] = c, order[1] = t2, order[2] = t3, order[3] = t1;
        else if (d == 2) order[0] = t1, order[1] = t2, order[2] = c, order[3] = t3;
        else order[0] = t1, order[1] = t2, order[2] = t3, order[3] = c;
    } else {
        if (d == 1) order[0] = t1, order[1] = t2, order[2] = t3, order[3] = c;
        else if (d == 2) order[0] = t1, order[1] = c, order[2] = t3, order[3] = t2;
        else order[0] = c, order[1] = t2, order[2] = t3, order[3] = t1;
    }
    meld->type = kMeldOpenKan;
    for (int k = 0; k < 4; ++k) meld->tiles[k] = order[k];
    ClearIppatsuForAllSeats(this);
    table->CallsThisHand += 1;
    kansMade += 1;
    table->ChankanInProgress = 0;
    for (TileCode& t : hand) {
        if (t != 0 && TileIdentity(t) == id) t = 0;
    }
    FinishCall(kSpeechKan);
    return 1;
}

// Turns an existing pon into a kan in the same record, so the number of melds stays the same and
// CallsThisHand keeps the count the pon gave it.
int Player::AddedKan(int option) {
    TableState* table = TableState::GetInstance();
    if (option < 0 || option >= kKanOptions || kanOptions[option].kind != kMeldAddedKan) return 0;
    const TileCode id = TileIdentity(kanOptions[option].tile);
    MeldRecord* pon = nullptr;
    for (MeldRecord& m : melds) {
        if (m.type == kMeldPon && TileIdentity(m.tiles[0]) == id) {
            pon = &m;
            break;
        }
    }
    if (!pon) return 0;
    int slot = -1;
    for (int i = 0; i < kHandSlots; ++i) {
        if (hand[i] != 0 && TileIdentity(hand[i]) == id) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return 0;
    const TileCode added = hand[slot] & kTileClearDisplayMask;
    hand[slot] = 0;
    pon->type = kMeldAddedKan;
    // The tile after the pon's sideways tile turns sideways too.
    if (pon->tiles[0] & kTileSideways) {
        pon->tiles[1] |= kTileSidewaysFaceUp;
        pon->tiles[3] = added | kTileFaceUp;
    } else if (pon->tiles[1] & kTileSideways) {
        pon->tiles[2] |= kTileSidewaysFaceUp;
        pon->tiles[3] = added | kTileFaceUp;
    } else if (pon->tiles[2] & kTileSideways) {
        pon->tiles[3] = added | kTileSidewaysFaceUp;
    } else {
        pon->tiles[3] = added | kTileFaceUp;
    }
    ClearIppatsuForAllSeats(this);
    kansMade += 1;
    // This is the one kan here that raises the flag, since its tile can be won on by chankan; open
    // and concealed kans lower it.
    table->ChankanInProgress = 1;
    FinishCall(kSpeechKan);
    return 1;
}

int Player::ConcealedKan(int option) {
    TableState* table = TableState::GetInstance();
    if (option < 0 || option >= kKanOptions || kanOptions[option].kind != kMeldConcealedKan) return 0;
    const TileCode id = TileIdentity(kanOptions[option].tile);
    int slots[4];
    int found = 0;
    for (int i = 0; i < kHandSlots && found < 4; ++i) {
        if (hand[i] != 0 && TileIdentity(hand[i]) == id) slots[found++] = i;
    }
    if (found < 4) return 0;
    MeldRecord* meld = NextMeldRecord();
    if (!meld) return 0;
    meld->type = kMeldConcealedKan;
    meld->tiles[0] = hand[slots[0]] | kTileLyingFaceDown;
    meld->tiles[1] = hand[slots[1]] | kTileFaceUp;
    meld->tiles[2] = hand[slots[2]] | kTileFaceUp;
    meld->tiles[3] = hand[slots[3]] | kTileLyingFaceDown;
    ClearIppatsuForAllSeats(this);
    // The test must precede the increment below, or the first call of the hand could never be
    // recognised.
    if (table->CallsThisHand == 0) firstKanFlag = 1;
    table->CallsThisHand += 1;
    kansMade += 1;
    table->ChankanInProgress = 0;
    for (int s : slots) hand[s] = 0;
    FinishCall(kSpeechKan);
    return 1;
}

int Player::KanChosen(int pickedSlot) {
    justCalled = 0;
    const int slot = pickedSlot - 1;
    if (slot < 0 || slot >= kHandSlots || hand[slot] == 0) return 0;
    const TileCode id = TileIdentity(hand[slot]);
    for (int o = 0; o < kKanOptions; ++o) {
        // Options are matched by identity and not by slot, so any copy of the tile in the hand
        // selects its kan.
        if (kanOptions[o].kind == 0 || TileIdentity(kanOptions[o].tile) != id) continue;
        if (kanOptions[o].kind == kMeldAddedKan) return AddedKan(o);
        if (kanOptions[o].kind == kMeldConcealedKan) return ConcealedKan(o);
    }
    return 0;
}
