#pragma once
// Pon and chi decisions of a computer seat by its followed target. The seat's Player
// operations (Player::DecidePon, Player::ChooseChiOption) gather the table state and call
// these.

#include <span>

namespace ai {

// Target 0 means the seat follows no target.
struct PonContext {
    int target;
    int discard;             // identity of the current discard
    int aimingScale;         // character parameter 6
    bool openTanyao;         // open tanyao allowed by the rules options
    int liveTilesLeft;
    int visibleDiscardCopies;  // earlier copies of the discard among the visible tiles (the
                               // discard itself not counted)
};

// 1 to pon the discard, 0 to let it pass.
int DecidePonForTarget(const PonContext& context);

// The two hand tiles of a chi option.
struct ChiOptionTiles {
    int tileA;
    int tileB;
};

// The 1-based number of the chi option to call, or 0 for none.
int ChooseChiOptionForTarget(int target, int discard, std::span<const ChiOptionTiles> options,
                             int sanshokuStartTile, int ittsuSuit);

}  // namespace ai
