// Player: life cycle, hand, winds, flags, score count, draw flags, speech and statistics.

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "options/config.h"
#include "rules/player.h"
#include "rules/table_state.h"

namespace {
// Keeps a seat's own state: its character, hand, melds, wind, offers, score count and speech.
// ResetForNewGame and ResetForHand prepare the fields that draws, discards and settlements then
// change. The hand is stored as tile words with 0 for an empty slot, and evaluation works on the
// separate copy in work, so sorting or masking there leaves the real hand alone. Settlements only
// book into pendingChange, and StepScoreAnimation moves that into points step by step. Character
// data, speech and statistics go through shared hooks, which are tested before each call.
constexpr int kLocalYakuPerMaskWord = 28;
}

Player::Player() = default;
Player::~Player() = default;

// One set of hooks serves all players. The function-local static is built on first use, so it does
// not depend on the initialization order of other globals.
PlayerHooks& Player::Hooks() {
    static PlayerHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void Player::SetCharacter(int id) {
    characterId = id;
    characterName[0] = '\0';
    params = CharacterParams{};
    if (Hooks().lookupCharacter) {
        char name[kTextBytes] = {};
        CharacterParams record;
        if (Hooks().lookupCharacter(id, name, &record)) {
            // The hook writes into a plain buffer, so the last byte is forced to zero before the
            // name is copied. If the lookup fails, the name stays empty and no local yaku are
            // switched on.
            name[kTextBytes - 1] = '\0';
            std::memcpy(characterName, name, sizeof(characterName));
            params = record;
        }
    }
    // EnableLocalYaku only adds bits, so the previous character's masks must be cleared first.
    for (int& m : localYakuMasks) m = 0;
    if (characterName[0] != '\0') EnableLocalYaku();
}

// Each of the three parameters names one bit, 28 to a mask word: 30 gives word 30 / 28 = 1 and bit
// 30 % 28 = 2. Negative entries and those past the last word are skipped.
void Player::EnableLocalYaku() {
    for (int i = 0; i < 3; ++i) {
        const int d = params[CharacterParams::kLocalYaku0 + i];
        if (d < 0) continue;
        const int word = d / kLocalYakuPerMaskWord;
        if (word >= kLocalYakuMaskWords) continue;
        localYakuMasks[word] |= 1 << (d % kLocalYakuPerMaskWord);
    }
}

void Player::ResetForNewGame() {
    TableState* table = TableState::GetInstance();
    table->WindRoundCounter = 1;
    table->RoundWind = 1;
    table->HandNumber = 0;
    table->DealerRepeats = 0;
    table->RiichiSticks = 0;
    table->ChankanInProgress = 0;

    furiten = tenpaiAtDraw = riichi = ippatsu = justCalled = lastDiscardOrder = 0;
    ponOffer = chiOffer = openKanOffer = closedKanOffer = addedKanOffer = 0;
    ronFlag = tsumoFlag = riichiOffer = firstKanFlag = 0;
    ResetCallOptions();
    chiOptionCount = chiOptionTotal = kanOptionCount = 0;
    for (int& f : forbiddenDiscards) f = 0;
    placing = kansMade = diceSeat = wins = eastRoundWins = replacementCount = 0;
    for (TileCode& t : hand) t = 0;
    for (TileCode& t : work) t = 0;
    for (TileCode& t : discards) t = 0;
    for (MeldRecord& m : melds) m = MeldRecord{};
    for (TileCode& t : pairTiles) t = 0;
    for (TileCode& t : groupTiles) t = 0;
    speechText[0] = '\0';
    speechQueue.clear();
    speechAnimation = -1;
    seatWind = 0;
    // A value not listed here leaves points as they were.
    switch (Config::GetInstance()->GetOption(kOptionStartingPoints)) {
        case 0x00: points = 25000; break;
        case 0x10: points = 26000; break;
        case 0x20: points = 28000; break;
        case 0x40: points = 29000; break;
        case 0x80: points = 30000; break;
        default: break;
    }
}

// Clears what belongs to one hand; points, wins, eastRoundWins and the seat wind carry over.
// pendingChange is dropped as well, so the score count must have run down to 0 before this, or the
// rest of a booked amount never reaches points.
void Player::ResetForHand() {
    tenpaiAtDraw = riichi = ippatsu = furiten = firstKanFlag = lastDiscardOrder = 0;
    ponOffer = chiOffer = openKanOffer = closedKanOffer = addedKanOffer = 0;
    ronFlag = tsumoFlag = 0;
    // A hand can end with a riichi offer not taken or with the discards of a call still barred;
    // the dealer's first discard of the new hand comes before any draw that would clear them.
    riichiOffer = 0;
    for (int& f : forbiddenDiscards) f = 0;
    TableState::GetInstance()->ChankanInProgress = 0;
    kansMade = lastChange = pendingChange = 0;
    // A hand can end between a replacement draw or a call and the seat's next discard (a win on
    // the replacement tile, an abortive draw); the new hand starts without either.
    replacementCount = justCalled = 0;
    for (TileCode& t : pairTiles) t = 0;
    for (TileCode& t : groupTiles) t = 0;
    for (TileCode& t : hand) t = 0;
    for (TileCode& t : work) t = 0;
    for (TileCode& t : discards) t = 0;
    for (MeldRecord& m : melds) m = MeldRecord{};
    ResetCallOptions();
    chiOptionCount = chiOptionTotal = kanOptionCount = 0;
    result.Clear();
    bestResult.Clear();
    // Runs last so that the hook sees the cleared hand and can fill in what it needs.
    if (Hooks().prepareHand) Hooks().prepareHand(*this);
}

void Player::ClearTiles() {
    for (TileCode& t : hand) t = 0;
    for (TileCode& t : discards) t = 0;
    for (MeldRecord& m : melds) m = MeldRecord{};
    riichi = lastDiscardOrder = 0;
}

// ---------------------------------------------------------------------------------------------
// Hand

void Player::TakeTilesFromWall(int seat, int count) {
    const TableState* table = TableState::GetInstance();
    if (count > kHandSlots) count = kHandSlots;
    for (int i = 0; i < count; ++i) {
        // Deals every fourth wall tile to a seat: seat 1 gets 1, 5, 9 and so on. NextDrawIndex is
        // not moved here, so the caller has to account for the dealt tiles.
        const int index = seat + 4 * i;
        assert(index >= 0 && index < kTileSetSize);
        if (index < 0 || index >= kTileSetSize) break;
        hand[i] = table->Wall[index] & kTileClearDisplayMask;
    }
}

// Returns the last occupied slot plus one, not a true count: tiles in slots 0, 1 and 3 give 4. The
// draws write to hand[count] and the riichi discards take hand[count - 1], so both rely on a hand
// without gaps.
int Player::CountHandTiles() const {
    for (int i = kHandSlots - 1; i >= 0; --i) {
        if (hand[i] != 0) return i + 1;
    }
    return 0;
}

int Player::CountDiscards() const {
    int n = 0;
    for (TileCode t : discards) {
        if (TileIdentity(t) != 0) ++n;
    }
    return n;
}

int Player::GetMeldCount() const {
    for (int i = kMelds - 1; i >= 0; --i) {
        if (melds[i].type != kMeldNone) return i + 1;
    }
    return 0;
}

TileCode Player::LastDiscardWord() const {
    const int n = CountDiscards();
    return n > 0 ? discards[n - 1] : 0;
}

// Also true for a seat without melds.
bool Player::AllMeldsConcealedKans() const {
    for (const MeldRecord& m : melds) {
        if (m.type != kMeldNone && m.type != kMeldConcealedKan) return false;
    }
    return true;
}

// On a self-drawn win the tile is taken from the last occupied slot, where the draws put it, so
// this must run before the hand is sorted again.
void Player::SetWinningTile() {
    if (ronFlag) {
        winningTile = TableState::GetInstance()->CurrentDiscard;
    } else {
        const int n = CountHandTiles();
        winningTile = n > 0 ? hand[n - 1] : 0;
    }
}

void Player::RevealHand() {
    for (TileCode& t : hand) {
        if (t != 0) t |= kTileFaceUp;
    }
}

void Player::CopyHandForEval() {
    for (int i = 0; i < kHandSlots; ++i) work[i] = hand[i];
    if (ronFlag) work[13] = TileIdentity(TableState::GetInstance()->CurrentDiscard);
    // Flags are stripped before sorting so that only the tile identity decides the order.
    for (TileCode& t : work) t &= kTileIdentityMask;
    SortWorkHand();
}

void Player::CopyHandWithMelds() {
    for (TileCode& t : work) t = 0;
    int n = 0;
    for (int i = 0; i < kHandSlots && hand[i] != 0; ++i) work[n++] = hand[i];
    const int meldCount = GetMeldCount();
    for (int m = 0; m < meldCount; ++m) {
        // A kan gives only three of its four tiles, so every meld fills three places: 10 hand
        // tiles and one kan make 13, which leaves slot 13 for the tile won by ron.
        for (int k = 0; k < 3 && n < kHandSlots; ++k) work[n++] = melds[m].tiles[k];
    }
    if (ronFlag) work[13] = TileIdentity(TableState::GetInstance()->CurrentDiscard);
    for (TileCode& t : work) t &= kTileIdentityMask;
    SortWorkHand();
}

void Player::SortHand() { SortTileWords(hand, kHandSlots); }
void Player::SortWorkHand() { SortTileWords(work, kHandSlots); }

// A single pass from the end carries the last tile forward to its place. The tiles before it must
// already be in order; this does not sort an arbitrary hand.
void Player::InsertSortLast() {
    for (int k = kHandSlots - 2; k >= 0; --k) {
        if (TileBefore(work[k + 1], work[k])) {
            const TileCode t = work[k];
            work[k] = work[k + 1];
            work[k + 1] = t;
        }
    }
}

void Player::SortMeldSlots() {
    for (MeldRecord& m : meldsWork) {
        for (int i = 0; i < 3; ++i) {
            for (int j = i + 1; j < 4; ++j) {
                // Empty slots are passed over and stay where they are: 5, 3, 0, 4 becomes 3, 4, 0,
                // 5.
                if (m.tiles[i] != 0 && m.tiles[j] != 0 && m.tiles[j] < m.tiles[i]) {
                    const TileCode t = m.tiles[i];
                    m.tiles[i] = m.tiles[j];
                    m.tiles[j] = t;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Winds and positions

void Player::SetSeatWind(TileCode windTile) {
    if (windTile < kTileEast || windTile > kTileNorth) return;
    seatWind = static_cast<int>(windTile - kTileEast) + 1;
    seatIndex = seatWind - 1;
}

TileCode Player::GetSeatWindTile() const {
    return seatWind >= 1 && seatWind <= 4 ? kTileEast + (seatWind - 1) : 0;
}

void Player::RotateSeatBack() {
    if (seatWind < 1 || seatWind > 4) return;
    // Each seat moves one wind back, so South (2) becomes East (1) and the old East becomes North
    // (4).
    seatWind = seatWind == 1 ? 4 : seatWind - 1;
    seatIndex = seatWind - 1;
}

void Player::SetRelativeSeat(int humanWind, int ownWind) {
    // C++ keeps the sign of a remainder, hence the added 4: human wind 3 and own wind 1 give -2,
    // then 2. The human's own seat gets 0, which GetTileDrawFlags tests for.
    tablePosition = ((ownWind - humanWind) % 4 + 4) % 4;
}

// ---------------------------------------------------------------------------------------------
// Flags and state

void Player::SetPassedRonFuriten() {
    // Must run while ronFlag is still set; the seat's next draw or discard clears it.
    if (ronFlag) furiten = 1;
}

void Player::ResetCallOptions() {
    for (ChiOption& c : chiOptions) c = ChiOption{};
    ponTile = 0;
    for (KanOption& k : kanOptions) k = KanOption{};
}

void Player::GetActionState(int record[12]) {
    record[0] = record[1] = record[2] = 1;
    record[3] = ponOffer;
    record[4] = chiOffer;
    record[5] = openKanOffer | closedKanOffer | addedKanOffer;
    record[6] = riichiOffer;
    record[7] = tsumoFlag;
    record[8] = ronFlag;
    record[9] = 1;
    record[10] = record[11] = IsNineTerminals();
}

// Returns 1 only when nothing is left to count, so the call that makes the last step still returns
// 0. For 12000 the steps are 1300 twice (to 9400), 700 seven times (to 4500), then 100 at a time.
int Player::StepScoreAnimation() {
    const int a = pendingChange;
    if (a == 0) return 1;
    const int size = std::abs(a);
    int step = size >= 10001 ? 1300 : size >= 5001 ? 700 : 100;
    // The last step shrinks to what is left, so 150 goes as 100 and 50 and never passes zero.
    if (step > size) step = size;
    if (a > 0) {
        points += step;
        pendingChange -= step;
    } else {
        points -= step;
        pendingChange += step;
    }
    return 0;
}

void Player::ClearDrawFlags() {
    for (int& f : drawFlags) f = 0;
}

// Flags are added to drawFlags and stay until ClearDrawFlags. A hovered slot can also raise a
// later one, so ask for the slots in ascending order to see both in the same pass.
int Player::GetTileDrawFlags(int slot, int pickedSlot) {
    if (slot < 0 || slot >= kHandSlots) return 0;
    if (Config::GetInstance()->GetOption(kOptionShowAllHands)) drawFlags[slot] |= kTileFaceUp;
    if (tablePosition != 0) return drawFlags[slot];
    const bool underMouse = pickedSlot == slot + 1;
    const TileCode tile = hand[slot];
    if (chiOptionCount == 0 && underMouse) drawFlags[slot] |= kTileHover;
    if (ponTile != 0 && static_cast<int>(TileIdentity(tile)) == ponTile) drawFlags[slot] |= kTileCandidate;
    const int listed = chiOptionCount < kChiOptions ? chiOptionCount : kChiOptions;
    for (int o = 0; o < listed; ++o) {
        const ChiOption& c = chiOptions[o];
        if (underMouse && (tile & kTileNoRuleFlagsMask) == c.tileA) {
            drawFlags[slot] |= kTileHover;
            // The first later slot holding the option's second tile is raised with it.
            for (int j = slot + 1; j < kHandSlots; ++j) {
                if ((hand[j] & kTileNoRuleFlagsMask) == c.tileB) {
                    drawFlags[j] |= kTileHover;
                    break;
                }
            }
        }
        const TileCode plain = tile & kTileNoRuleFlagsMask;
        // Comparing with the slot to the left marks only the first of equal neighbours: in 3, 3, 4
        // the second 3 is not marked.
        const TileCode before = slot > 0 ? (hand[slot - 1] & kTileNoRuleFlagsMask) : 0;
        if (tile != 0 && (plain == c.tileA || plain == c.tileB) && plain != before) {
            drawFlags[slot] |= kTileCandidate;
        }
    }
    return drawFlags[slot];
}

void Player::Say(int speechEvent) {
    // While a line is still in speechText, new events wait in the queue and do not replace it.
    if (speechText[0] != '\0') {
        speechQueue.push_back(speechEvent);
        return;
    }
    if (Hooks().sayLine) Hooks().sayLine(*this, speechEvent);
}

void Player::RecordStatsToUser(Player* winner) {
    if (!Hooks().recordWin) return;
    const TableState* table = TableState::GetInstance();
    // The winner decides whose win it was: a ron or tsumo flag left from an offer this seat
    // passed must not count the hand as its own.
    if (winner == this) {
        Hooks().recordWin(*this, this, 1, 0);
    } else {
        // Dealing in needs a winner without tsumoFlag and this seat as the last discarder, so call
        // this before the flags are reset for the next hand. A null winner gives 0.
        const int dealtIn = winner && !winner->tsumoFlag && table->LastDiscarder == this ? 1 : 0;
        Hooks().recordWin(*this, winner, 0, dealtIn);
    }
}
