/*
 * Puts tiles into the one tile order, either as bare identities or as whole words with their
 * flags.
 */
#include "rules/tile_code.h"

void SortTiles(uint16_t* values, int count) {
    for (int i = 0; i + 1 < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (TileBefore(values[j], values[i])) {
                const uint16_t t = values[i];
                values[i] = values[j];
                values[j] = t;
            }
        }
    }
}

void SortTileWords(TileCode* words, int count) {
    // Words without flags that sort alike are equal, so any sort gives the exchange sort's
    // result; an insertion sort on keys is quicker.
    bool plain = count <= 16;
    for (int i = 0; i < count && plain; ++i) plain = (words[i] & ~kTileIdentityMask) == 0;
    if (plain) {
        uint32_t keys[16];
        // The order key sits above the identity, so comparing integers sorts and the low half
        // restores the tile: 0x1004 becomes 0xEF041004.
        for (int i = 0; i < count; ++i) keys[i] = TileOrderKey(words[i]) << 16 | words[i];
        for (int i = 1; i < count; ++i) {
            const uint32_t k = keys[i];
            int j = i - 1;
            while (j >= 0 && keys[j] > k) {
                keys[j + 1] = keys[j];
                --j;
            }
            keys[j + 1] = k;
        }
        for (int i = 0; i < count; ++i) words[i] = keys[i] & kTileIdentityMask;
        return;
    }
    // A red five and a plain five compare equal here, so their final order depends on this exact
    // swap sequence; another sort could arrange them differently.
    for (int i = 0; i + 1 < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (TileBefore(words[j], words[i])) {
                const TileCode t = words[i];
                words[i] = words[j];
                words[j] = t;
            }
        }
    }
}
