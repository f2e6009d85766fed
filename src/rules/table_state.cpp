/*
 * Builds the wall for each deal and tracks which dora indicators are face up, on one lazily
 * created table object. InitTileSet has to run before SetUpWall, which copies that sorted set,
 * marks the option tiles, shuffles and then sets the dead wall's display flags. The
 * extra-indicator and replacement-draw counters together give the number of revealed indicators,
 * and the multiset of visible identities decides when another is earned.
 */
#include "rules/table_state.h"

#include "options/config.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace {
TableState* g_table = nullptr;

constexpr int kShuffleSwaps = 20000;
constexpr int kSeatWindSwaps = 1024;
}  // namespace

TableState* TableState::GetInstance() {
    if (!g_table) g_table = new TableState();
    return g_table;
}

// Seats are not deleted here, and pointers from earlier GetInstance calls dangle afterwards; the
// next GetInstance builds a fresh table.
void TableState::DestroyInstance() {
    delete g_table;
    g_table = nullptr;
}

void TableState::InitTileSet() {
    for (TileCode& w : Wall) w = 0;
    for (int i = 0; i < kTileSetSize; ++i) TileSet[i] = TileIndexToCode(i / 4);
    for (int k = 0; k < kTileKinds; ++k) KindTable[k] = TileIndexToCode(k);
}

void TableState::SetSeatPlayers(Player* p0, Player* p1, Player* p2, Player* p3) {
    Seats[0] = p0;
    Seats[1] = p1;
    Seats[2] = p2;
    Seats[3] = p3;
}

// Fixed positions work only while the wall is in sorted order, four copies per kind, so this must
// precede the shuffle: word 16 is kind 16 / 4 = 4, the five of characters.
void TableState::FillWallFromTileSet() {
    for (int i = 0; i < kTileSetSize; ++i) Wall[i] = TileSet[i];
    const Config* config = Config::GetInstance();
    // Two of the four fives of each suit whose option is on.
    if (config->GetOption(kOptionRedFiveCharacters)) Wall[16] |= kTileRedFive, Wall[17] |= kTileRedFive;
    if (config->GetOption(kOptionRedFiveCircles)) Wall[52] |= kTileRedFive, Wall[53] |= kTileRedFive;
    if (config->GetOption(kOptionRedFiveBamboo)) Wall[88] |= kTileRedFive, Wall[89] |= kTileRedFive;
    // Jokers are the last white dragons of the set: 127, then 126, 125, 124.
    int jokers = 0;
    switch (config->GetOption(kOptionJokers)) {
        case 0x200000: jokers = 1; break;
        case 0x300000: jokers = 2; break;
        case 0x400000: jokers = 3; break;
        case 0x800000: jokers = 4; break;
        default: break;
    }
    for (int i = 0; i < jokers; ++i) Wall[127 - i] |= kTileJoker;
}

void TableState::SetUpWall() {
    NextDrawIndex = kWallDealtTiles;
    LiveTilesLeft = kWallLiveDraws;
    ReplacementDraws = 0;
    ExtraIndicators = 0;
    platform::Srand(platform::TimeGetTime());
    FillWallFromTileSet();
    for (int n = 0; n < kShuffleSwaps; ++n) {
        const int a = platform::Rand() % kTileSetSize;
        const int b = platform::Rand() % kTileSetSize;
        const TileCode t = Wall[a];
        Wall[a] = Wall[b];
        Wall[b] = t;
    }
    // Set after the shuffle because lying face down belongs to the position, not the tile.
    // Clearing kTileFaceDown then turns 0x00A00000 into 0x00200000, which is kTileFaceUp.
    for (int i = kDeadWallFirst; i < kTileSetSize; ++i) Wall[i] |= kTileLyingFaceDown;
    Wall[kFirstDoraIndicator] &= ~kTileFaceDown;
    LastDiscarder = nullptr;
    CallsThisHand = 0;
    DiscardsThisHand = 0;
    VisibleTiles.clear();
    VisibleTiles.insert(static_cast<uint16_t>(TileIdentity(Wall[kFirstDoraIndicator])));
    RevealExtraDora();
}

// Callers raise ExtraIndicators or ReplacementDraws first, since their sum is the indicator to
// turn: a sum of 1 gives k = 0 and word 128. A sum of 0 or above 8 turns nothing.
void TableState::RevealNextDoraIndicator() {
    const int k = ExtraIndicators + ReplacementDraws - 1;
    if (k >= 0 && k + 1 < kDoraIndicatorCount) Wall[DoraIndicatorIndex(k + 1)] &= ~kTileFaceDown;
}

int TableState::RevealedIndicatorCount() const {
    int n = ExtraIndicators + ReplacementDraws + 1;
    if (n < 1) n = 1;
    return n > kDoraIndicatorCount ? kDoraIndicatorCount : n;
}

void TableState::RevealExtraDora() {
    if (!Config::GetInstance()->GetOption(kOptionRevealOnFourVisible)) return;
    const int n = RevealedIndicatorCount();
    int complete = 0;
    for (int i = 0; i < n; ++i) {
        const uint16_t id = static_cast<uint16_t>(TileIdentity(Wall[DoraIndicatorIndex(i)]));
        if (VisibleTiles.count(id) >= 4) ++complete;
    }
    // Comparing with ExtraIndicators stops a completed indicator from paying out twice; one call
    // adds at most one. At least one live draw must remain after the payment.
    if (complete > ExtraIndicators && LiveTilesLeft > 2) {
        LiveTilesLeft -= 2;
        ExtraIndicators += 1;
        RevealNextDoraIndicator();
    }
}

TileCode TableState::GetRoundWindTile() const {
    if (Config::GetInstance()->GetOption(kOptionMatchLength) == 4) {
        if (RoundWind == 1 || RoundWind == 3) return kTileEast;
        if (RoundWind == 2 || RoundWind == 4) return kTileNorth;
        return 0;
    }
    if (RoundWind >= 1 && RoundWind <= 4) return kTileEast + (RoundWind - 1);
    return 0;
}

void TableState::ShuffleSeatWinds() {
    for (int i = 0; i < 4; ++i) SeatWindTiles[i] = kTileEast + i;
    for (int n = 0; n < kSeatWindSwaps; ++n) {
        const int a = platform::Rand() % 4;
        const int b = platform::Rand() % 4;
        const TileCode t = SeatWindTiles[a];
        SeatWindTiles[a] = SeatWindTiles[b];
        SeatWindTiles[b] = t;
    }
}

TileCode DoraFromIndicator(TileCode indicator) {
    const TileCode id = TileIdentity(indicator);
    if (!IsTile(id)) return 0;
    const uint32_t kind = TileKind(id);
    const uint32_t n = TileNumber(id);
    // Numbers start at 0, so 8 is the nine and wraps to 0. Flags are dropped from the result.
    if (IsSuited(id)) return kind | (n == 8 ? 0 : n + 1);
    if (kind == kKindWinds) return kind | ((n + 1) % 4);
    return kind | ((n + 1) % 3);
}
