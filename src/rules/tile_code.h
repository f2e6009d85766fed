#pragma once
// Tile words. Every tile anywhere (wall, hand, discard row, meld) is one 32-bit word: the low
// 16 bits are its identity (kind byte and number from 0), the bits above travel with the
// physical tile (red five, joker, riichi discard) or say how the table shows it. 0 is an empty
// slot everywhere.

#include <cstdint>

using TileCode = uint32_t;

// Kind bytes, shifted into place.
constexpr uint32_t kKindCharacters = 0x1000;
constexpr uint32_t kKindCircles = 0x0800;
constexpr uint32_t kKindBamboo = 0x0400;
constexpr uint32_t kKindWinds = 0x0200;
constexpr uint32_t kKindDragons = 0x0100;

// Identities used by name.
constexpr TileCode kTileEast = 0x0200;
constexpr TileCode kTileSouth = 0x0201;
constexpr TileCode kTileWest = 0x0202;
constexpr TileCode kTileNorth = 0x0203;
constexpr TileCode kTileWhite = 0x0100;
constexpr TileCode kTileGreen = 0x0101;
constexpr TileCode kTileRed = 0x0102;

// Flag bits.
constexpr TileCode kTileClaimed = 0x00040000;
constexpr TileCode kTileHover = 0x00020000;  // draw flag: the tile under the cursor, drawn raised
constexpr TileCode kTileCandidate = 0x00040000;  // draw flag: a call candidate, drawn highlighted
constexpr TileCode kTileFaceUp = 0x00200000;
constexpr TileCode kTileSideways = 0x00400000;
constexpr TileCode kTileFaceDown = 0x00800000;
constexpr TileCode kTileRedFive = 0x10000000;
constexpr TileCode kTileJoker = 0x20000000;
constexpr TileCode kTileRiichiDiscard = 0x80000000;

// Display combinations.
constexpr TileCode kTileSidewaysFaceUp = 0x00600000;  // claimed meld tile, riichi discard
constexpr TileCode kTileLyingFaceDown = 0x00A00000;   // dead wall, outer tiles of a concealed kan
constexpr TileCode kTileRiichiDiscardFlags = 0x80600000;

// Masks applied when a tile changes place.
constexpr TileCode kTileIdentityMask = 0x0000FFFF;
constexpr TileCode kTileClearDisplayMask = 0xFF00FFFF;  // into a hand or a meld
constexpr TileCode kTileCurrentDiscardMask = 0x3000FFFF; // the table's current discard
constexpr TileCode kTileNoRuleFlagsMask = 0x0FFFFFFF;   // identity and display byte

constexpr int kTileKinds = 34;
constexpr int kTileSetSize = 136;

constexpr uint32_t TileIdentity(TileCode t) { return t & kTileIdentityMask; }
constexpr uint32_t TileKind(TileCode t) { return t & 0xFF00; }
constexpr uint32_t TileNumber(TileCode t) { return t & 0xFF; }
constexpr bool IsSuited(TileCode t) { return (t & 0x1C00) != 0; }
constexpr bool IsHonour(TileCode t) { return (t & 0x0300) != 0; }
constexpr bool IsDragon(TileCode t) { return (t & 0xFF00) == kKindDragons; }
constexpr bool IsWind(TileCode t) { return (t & 0xFF00) == kKindWinds; }
// An honour, or a suited 1 or 9.
constexpr bool IsTerminalOrHonour(TileCode t) {
    return IsHonour(t) || (IsSuited(t) && (TileNumber(t) == 0 || TileNumber(t) == 8));
}
constexpr bool IsSuitedTerminal(TileCode t) {
    return IsSuited(t) && (TileNumber(t) == 0 || TileNumber(t) == 8);
}
// A suited 2 to 8.
constexpr bool IsSimple(TileCode t) { return IsSuited(t) && TileNumber(t) >= 1 && TileNumber(t) <= 7; }

// The 34 kinds numbered 0-33: characters 0-8, circles 9-17, bamboo 18-26, winds 27-30,
// dragons 31-33. A word that is no tile (an empty slot included) gives 0.
constexpr int TileCodeToIndex(TileCode code) {
    const uint32_t number = code & 0xFF;
    switch (code & 0xFF00) {
        case kKindCharacters: return number < 9 ? static_cast<int>(number) : 0;
        case kKindCircles: return number < 9 ? 9 + static_cast<int>(number) : 0;
        case kKindBamboo: return number < 9 ? 18 + static_cast<int>(number) : 0;
        case kKindWinds: return number < 4 ? 27 + static_cast<int>(number) : 0;
        case kKindDragons: return number < 3 ? 31 + static_cast<int>(number) : 0;
        default: return 0;
    }
}

// The identity of a kind index, 0 for anything outside 0-33.
constexpr TileCode TileIndexToCode(int index) {
    if (index < 0 || index >= kTileKinds) return 0;
    if (index < 9) return kKindCharacters + index;
    if (index < 18) return kKindCircles + (index - 9);
    if (index < 27) return kKindBamboo + (index - 18);
    if (index < 31) return kKindWinds + (index - 27);
    return kKindDragons + (index - 31);
}

// True when the word is one of the 34 tiles (flags ignored).
constexpr bool IsTile(TileCode code) {
    const uint32_t id = code & kTileIdentityMask;
    return id != 0 && TileIndexToCode(TileCodeToIndex(id)) == id;
}

// Sort key of the one tile order: larger kind byte first (characters, circles, bamboo,
// winds, dragons), then smaller number. Only the identity takes part; an empty slot has kind
// byte 0 and sorts after every tile.
constexpr uint32_t TileOrderKey(TileCode t) { return ((0xFFu - ((t >> 8) & 0xFFu)) << 8) | (t & 0xFFu); }
constexpr bool TileBefore(TileCode a, TileCode b) { return TileOrderKey(a) < TileOrderKey(b); }

// Exchange sort of count 16-bit identities in tile order.
void SortTiles(uint16_t* values, int count);
// Exchange sort of count tile words in tile order; whole words move, flags included.
void SortTileWords(TileCode* words, int count);
