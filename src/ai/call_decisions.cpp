/*
 * Decides whether a computer seat calls a discard, from the target hand it follows. Both functions
 * keep no state: the caller passes in the table figures, they switch on the target, and a target
 * without a case gives 0, no call. A tile is an int with its group in the bits above the low byte
 * and a zero-based number in the low byte.
 */
#include "ai/call_decisions.h"

#include <algorithm>

#include "ai/target_planning.h"

namespace ai {

namespace {

bool IsNumbered(int t) { return (t & 0x1C00) != 0; }
bool IsHonour(int t) { return (t & 0x0300) != 0; }
int NumberOf(int t) { return t & 0xFF; }

}  // namespace

int DecidePonForTarget(const PonContext& c) {
    const int t = c.discard & 0xFFFF;
    switch (c.target) {
        case kTargetTanyao:
            // Numbers 1 to 7 are the tiles 2 to 8, so terminals (0 and 8) and honours are refused.
            return c.openTanyao && IsNumbered(t) && NumberOf(t) >= 1 && NumberOf(t) <= 7 ? 1 : 0;
        case kTargetToitoi:
        case kTargetHonitsu:
        case kTargetChinitsu:
            // Seats that aim higher wait until late in the hand or until the tile has been seen.
            if (c.aimingScale >= 2 && c.aimingScale <= 4) {
                return c.liveTilesLeft <= 40 || c.visibleDiscardCopies >= 1 ? 1 : 0;
            }
            return 1;
        case kTargetChanta:
            // Honours numbered 0 or 8: the East wind and the white dragon.
            return IsHonour(t) && (NumberOf(t) == 0 || NumberOf(t) == 8) ? 1 : 0;
        case kTargetDaisangen:
            return 1;
        default:
            return 0;
    }
}

int ChooseChiOptionForTarget(int target, int discard, std::span<const ChiOptionTiles> options,
                             int sanshokuStartTile, int ittsuSuit) {
    const int t = discard & 0xFFFF;
    const int count = static_cast<int>(options.size());
    // The discard may be the lowest, middle or highest tile of the run, so the start is the
    // minimum of all three.
    auto startNumber = [t](const ChiOptionTiles& o) { return NumberOf(std::min({t, o.tileA & 0xFFFF, o.tileB & 0xFFFF})); };
    switch (target) {
        case kTargetTanyao:
        case kTargetHonitsu:
        case kTargetChinitsu:
            return count > 0 ? 1 : 0;
        case kTargetChanta:
            for (int i = 0; i < count; ++i) {
                const int s = startNumber(options[i]);
                // Only the runs 1-2-3 (start 0) and 7-8-9 (start 6) hold a terminal.
                if (s == 0 || s == 6) return i + 1;
            }
            return 0;
        case kTargetSanshoku:
            for (int i = 0; i < count; ++i) {
                if (startNumber(options[i]) == NumberOf(sanshokuStartTile)) return i + 1;
            }
            return 0;
        case kTargetIttsu:
            if ((t & 0xFF00) != ittsuSuit) return 0;
            for (int i = 0; i < count; ++i) {
                // Starts 0, 3 and 6 are the three parts of a full straight: 1-2-3, 4-5-6 and
                // 7-8-9.
                if (startNumber(options[i]) % 3 == 0) return i + 1;
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace ai
