// Player: fu of the current decomposition, points by han and fu, and the win class.

#include "options/config.h"
#include "rules/player.h"
#include "rules/table_state.h"

namespace {

// Points by fu 20, 30, ... 110 for one and two han.
constexpr int kDealerOneTwoHan[2][10] = {
    {1000, 1500, 2000, 2400, 2900, 3400, 3900, 4400, 4800, 5300},
    {2000, 2900, 3900, 4800, 5800, 6800, 7700, 8700, 9600, 10600},
};
// The row is han - 1 and the column fu / 10 - 2: two han at 40 fu reads row 1, column 2, which is
// 2600.
constexpr int kOtherOneTwoHan[2][10] = {
    {700, 1000, 1300, 1600, 2000, 2300, 2600, 2900, 3200, 3600},
    {1300, 2000, 2600, 3200, 3900, 4500, 5200, 5800, 6400, 7100},
};
// Three han, for 20 to 60 fu in steps of ten.
constexpr int kDealerThreeHan[5] = {3900, 5800, 7700, 9600, 11600};
constexpr int kOtherThreeHan[5] = {2600, 3900, 5200, 6400, 7700};

// fu x 2^(han + 2) x 4 (6 for the dealer), rounded up to 100, at most the mangan value.
int FormulaPoints(int han, int fu, bool dealer) {
    // One han at 120 fu for a non-dealer: 120 << 3 = 960, times 4 = 3840, rounded up to 3900.
    const long long base = static_cast<long long>(fu) << (han + 2);
    long long points = base * (dealer ? 6 : 4);
    points = (points + 99) / 100 * 100;
    const long long cap = dealer ? 12000 : 8000;
    return static_cast<int>(points > cap ? cap : points);
}

}  // namespace

// Needs the pinfu and chiitoitsu words of result set beforehand. Group g has its three tiles at g,
// g + 4 and g + 8 of groupTiles, with 0 for an empty slot. A concealed ron with one terminal
// triplet there and a closed wait gives 30 + 8 + 2 = 40.
int Player::CountFu() {
    const TableState* table = TableState::GetInstance();
    // Seven pairs is 50 fu, also when a local seven-pairs yaku took chiitoitsu's word: the layout
    // holds pairs, not groups, and has no fu parts of its own.
    if (result[kWordChiitoitsu] != 0 || sevenPairsLayout != 0) return 50;
    // A concealed kan is a meld record but does not open the hand.
    bool concealed = true;
    for (const MeldRecord& m : meldsWork) {
        if (m.type != kMeldNone && m.type != kMeldConcealedKan) concealed = false;
    }
    const bool pinfu = result[kWordPinfu] != 0;
    int fu = 20;
    if (ronFlag && concealed) fu = 30;
    // Pinfu won by tsumo therefore stays at 20.
    if (tsumoFlag && !pinfu) fu += 2;
    for (int g = 0; g < 4; ++g) {
        // Equal first and third tiles tell a triplet from a run.
        const TileCode first = groupTiles[g];
        if (first != 0 && first == groupTiles[g + 8]) fu += IsTerminalOrHonour(first) ? 8 : 4;
    }
    const int meldCount = GetMeldCount();
    for (int m = 0; m < meldCount; ++m) {
        const TileCode first = meldsWork[m].tiles[0];
        const bool outer = IsTerminalOrHonour(first);
        switch (meldsWork[m].type) {
            case kMeldPon: fu += outer ? 4 : 2; break;
            case kMeldOpenKan:
            case kMeldAddedKan: fu += outer ? 16 : 8; break;
            case kMeldConcealedKan: fu += outer ? 32 : 16; break;
            default: break;
        }
    }
    const TileCode pair = pairTiles[0];
    // The tests add up, so a pair of a wind that is both round and seat wind earns 4.
    if (pair != 0) {
        if (IsDragon(pair)) fu += 2;
        if (pair == table->GetRoundWindTile()) fu += 2;
        if (pair == GetSeatWindTile()) fu += 2;
    }
    // A pinfu hand takes no wait fu, whatever another group of it could be read as.
    if (!pinfu) {
        const TileCode t = TileIdentity(winningTile);
        bool wait = false;
        if (pair != 0 && pair == t) {
            // A winning tile that also stands in a group is not read as a pair wait; the loop
            // below may still find a wait in that group.
            bool inGroup = false;
            for (TileCode g : groupTiles) {
                if (g == t) inGroup = true;
            }
            wait = !inGroup;
        }
        // However many readings fit, the wait earns 2 fu once. TileNumber counts from 0, so 8 is a
        // nine and 2 a three.
        for (int g = 0; g < 4 && !wait; ++g) {
            const TileCode a = groupTiles[g], b = groupTiles[g + 4], c = groupTiles[g + 8];
            if (a == 0) continue;
            if (b == t && c == a + 2) wait = true;  // closed
            if (a == t && b + 1 == c && TileNumber(c) == 8) wait = true;  // 7 of 7-8-9
            if (c == t && a + 1 == b && TileNumber(c) == 2) wait = true;  // 3 of 1-2-3
        }
        if (wait) fu += 2;
    }
    // Rounds up to the next ten: 32 becomes 40, while 30 stays.
    return (fu + 9) / 10 * 10;
}

int Player::PointsFor(int fu) {
    const int h = result[kWordHan];
    const bool dealer = seatWind == 1;
    // Without han the result is zero or a negative penalty, whose exact amounts ClassifyWin looks
    // for.
    if (h == 0 || h == -1) {
        switch (Config::GetInstance()->GetOption(kOptionFuritenRonPenalty)) {
            case 0x1000000: return dealer ? -12000 : -8000;
            case 0x2000000: return -12000;
            default: return 0;
        }
    }
    if (h == 1 || h == 2) {
        if (fu >= 20 && fu <= 110 && fu % 10 == 0) {
            return dealer ? kDealerOneTwoHan[h - 1][fu / 10 - 2] : kOtherOneTwoHan[h - 1][fu / 10 - 2];
        }
        // Takes over where the table ends at 110 fu; values that fit neither, such as 25, give 0.
        if (fu >= 120) return FormulaPoints(h, fu, dealer);
        return 0;
    }
    if (h == 3) {
        // From 70 fu on, three han pays the fixed amount below.
        if (fu >= 20 && fu <= 60) {
            const int i = (fu - 20) / 10;
            return dealer ? kDealerThreeHan[i] : kOtherThreeHan[i];
        }
        return dealer ? 12000 : 8000;
    }
    if (h == 4) {
        if (fu == 20) return dealer ? 7700 : 5200;
        if (fu == 30) return dealer ? 11600 : 7700;
        return dealer ? 12000 : 8000;
    }
    if (h == 5) return dealer ? 12000 : 8000;
    if (h == 6 || h == 7) return dealer ? 18000 : 12000;
    if (h == 8 || h == 9) return dealer ? 24000 : 16000;
    if (h >= 10 && h <= 12) return dealer ? 36000 : 24000;
    // The multiple is h - 256: 258 pays 96000 to a dealer and 64000 to others. 272 has its own
    // line because it pays ten times, not 16.
    if (h >= 258 && h <= 265) return (dealer ? 48000 : 32000) * (h - 256);
    if (h == 272) return dealer ? 480000 : 320000;
    // Takes every value not matched above, such as 13, at the single amount.
    return dealer ? 48000 : 32000;
}

// Points are matched exactly and by seat, so 12000 is class 1 for a dealer and 2 for others, and
// an unlisted amount gives 0.
void Player::ClassifyWin() {
    const int p = bestResult[kWordPoints];
    const bool dealer = seatWind == 1;
    // Used only for negative points: -2 for a furiten hand without tsumo, otherwise -1.
    const int penalty = (tsumoFlag || !furiten) ? -1 : -2;
    int cls = 0;
    switch (p) {
        case 8000: cls = dealer ? 0 : 1; break;
        case 12000: cls = dealer ? 1 : 2; break;
        case 16000: cls = dealer ? 0 : 3; break;
        case 18000: cls = dealer ? 2 : 0; break;
        case 24000: cls = dealer ? 3 : 4; break;
        case 32000: cls = dealer ? 0 : 5; break;
        case 36000: cls = dealer ? 4 : 0; break;
        case 48000: cls = dealer ? 5 : 0; break;
        // PointsFor gives a dealer -12000 or 0 here, so -8000 has no dealer class.
        case -8000: cls = dealer ? 0 : penalty; break;
        case -12000: cls = penalty; break;
        default: cls = 0; break;
    }
    bestResult[kWordWinClass] = cls;
}
