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
