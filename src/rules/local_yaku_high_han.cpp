// Local yaku of three to six han (local-yaku entries 49-70). Every check first asks the seat's
// local-yaku gate for its entry and returns 0 when the seat may not count it; otherwise it
// returns the han it awards.

#include "rules/hand_shape.h"
#include "rules/player.h"
#include "rules/table_state.h"
#include "rules/yaku_tables.h"

namespace {

// Stored numbers start at 0, so a one is number 0 and an odd tile has its lowest number bit clear.
// The two helpers look swapped but follow from that.
bool IsOddNumber(TileCode t) { return IsSuited(t) && (TileNumber(t) & 1) == 0; }
bool IsEvenNumber(TileCode t) { return IsSuited(t) && (TileNumber(t) & 1) != 0; }

// No honour anywhere. The fourteen tiles must be there: a hand admitted without groups has
// nothing to total.
bool NoHonour(const HandShape& s) {
    TileCode tiles[14];
    const int n = s.AllTiles(tiles);
    for (int i = 0; i < n; ++i)
        if (!IsSuited(tiles[i])) return false;
    // AllTiles leaves out a meld's fourth word, so it is tested here; it blocks the hand only when
    // it is an honour.
    for (int i = 0; i < s.meldCount; ++i)
        if (IsHonour(s.melds[i].tiles[3])) return false;
    return true;
}

// Seven pairs whose fourteen tiles all pass `test`.
template <class Test>
bool SevenPairsOf(const HandShape& s, Test test) {
    // The layout test comes first because it rules out melds and empty group words, so the loop
    // below sees fourteen real tiles.
    if (!s.IsSevenPairsLayout()) return false;
    TileCode tiles[14];
    const int n = s.AllTiles(tiles);
    for (int i = 0; i < n; ++i)
        if (!test(tiles[i])) return false;
    return true;
}

// Seven pairs holding every identity from first to last.
bool SevenPairsWithAll(const HandShape& s, TileCode first, TileCode last) {
    if (!s.IsSevenPairsLayout()) return false;
    TileCode tiles[14];
    const int n = s.AllTiles(tiles);
    // Stepping by one works because the callers pass ranges of consecutive identities. One copy is
    // enough proof of a pair, as the layout is already known to be pairs.
    for (TileCode t = first; t <= last; ++t)
        if (CountTile(tiles, n, t) == 0) return false;
    return true;
}

// The fourteen tiles are of one suit.
bool AllOneSuit(const TileCode* tiles, int n) {
    // Suits are compared with the first tile, so an honour in any position fails; an empty list is
    // refused at the end.
    for (int i = 0; i < n; ++i)
        if (!IsSuited(tiles[i]) || TileKind(tiles[i]) != TileKind(tiles[0])) return false;
    return n > 0;
}

// Every meld (first three tiles) and hand group holds a tile with `number`, and so does the pair.
bool EverySetHolds(const HandShape& s, bool (*test)(TileCode)) {
    // One pair word is enough, since both hold the same tile in a complete hand.
    if (!test(s.pair[0])) return false;
    for (int i = 0; i < s.meldCount; ++i)
        if (!test(s.melds[i].tiles[0]) && !test(s.melds[i].tiles[1]) && !test(s.melds[i].tiles[2]))
            return false;
    for (int i = 0; i < s.groupCount; ++i)
        if (!test(s.groups[i].first) && !test(s.groups[i].middle) && !test(s.groups[i].third))
            return false;
    return true;
}

// An empty word also reads as number 0, hence the test against 0.
bool IsNumberedZero(TileCode t) { return t != 0 && TileNumber(t) == 0; }
bool IsNine(TileCode t) { return IsSuited(t) && TileNumber(t) == 8; }

}  // namespace

int Player::CheckLocalYaku049() {
    if (LocalYakuGate(LocalYakuEntryGateCode(49))) return 0;
    if (!SevenPairsWithAll(HandShape::Of(*this), kTileEast, kTileNorth)) return 0;
    // Clearing this word keeps chiitoitsu from standing beside the award. It has to be written
    // before this check runs, or the later write would undo the clearing.
    YakuBlock()[kWordChiitoitsu] = 0;
    return 3;
}

// Three dragon pairs take six tiles; the other four pairs are free.
int Player::CheckLocalYaku050() {
    if (LocalYakuGate(LocalYakuEntryGateCode(50))) return 0;
    if (!SevenPairsWithAll(HandShape::Of(*this), kTileWhite, kTileRed)) return 0;
    YakuBlock()[kWordChiitoitsu] = 0;
    return 3;
}

int Player::CheckLocalYaku051() {
    if (LocalYakuGate(LocalYakuEntryGateCode(51))) return 0;
    if (!SevenPairsOf(HandShape::Of(*this), IsEvenNumber)) return 0;
    YakuBlock()[kWordChiitoitsu] = 0;
    return 3;
}

int Player::CheckLocalYaku052() {
    if (LocalYakuGate(LocalYakuEntryGateCode(52))) return 0;
    if (!SevenPairsOf(HandShape::Of(*this), IsOddNumber)) return 0;
    YakuBlock()[kWordChiitoitsu] = 0;
    return 3;
}

int Player::CheckLocalYaku053() {
    if (LocalYakuGate(LocalYakuEntryGateCode(53))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode firsts[4], thirds[4];
    int n = 0;
    // Gathers the ends of chi melds and hand sequences alike; a triplet or kan leaves n below 4,
    // which ends the check.
    for (int i = 0; i < s.meldCount; ++i)
        if (s.melds[i].type == kMeldChi) {
            firsts[n] = s.melds[i].tiles[0];
            thirds[n++] = s.melds[i].tiles[2];
        }
    for (int i = 0; i < s.groupCount; ++i)
        if (s.groups[i].IsSequence()) {
            firsts[n] = s.groups[i].first;
            thirds[n++] = s.groups[i].third;
        }
    if (n != 4) return 0;
    for (int i = 1; i < 4; ++i)
        if (firsts[i] != firsts[0] || thirds[i] != thirds[0]) return 0;
    return s.concealed ? 3 : 2;
}

int Player::CheckLocalYaku054() {
    if (LocalYakuGate(LocalYakuEntryGateCode(54))) return 0;
    const HandShape s = HandShape::Of(*this);
    // NoHonour runs first so that honour numbers never enter the sum. Three triplets of ones, a
    // triplet of twos and a pair of twos give 9 + 6 + 4 = 19, which passes.
    return NoHonour(s) && s.Total() < 20 ? 3 : 0;
}

int Player::CheckLocalYaku055() {
    if (LocalYakuGate(LocalYakuEntryGateCode(55))) return 0;
    const HandShape s = HandShape::Of(*this);
    // Any kan ends the check; pon and chi melds are accepted.
    for (int i = 0; i < s.meldCount; ++i)
        if (s.melds[i].type != kMeldPon && s.melds[i].type != kMeldChi) return 0;
    TileCode tiles[14];
    const int n = s.AllTiles(tiles);
    if (!AllOneSuit(tiles, n)) return 0;
    int numbers[9] = {};
    for (int i = 0; i < n; ++i) {
        // Keeps the index within numbers[9].
        if (TileNumber(tiles[i]) > 8) return 0;
        ++numbers[TileNumber(tiles[i])];
    }
    // Three ones, three nines and one of each number between make 3 + 3 + 7 = 13 tiles, so the
    // fourteenth may be any number of the suit.
    if (numbers[0] < 3 || numbers[8] < 3) return 0;
    for (int k = 1; k < 8; ++k)
        if (numbers[k] < 1) return 0;
    return 3;
}

int Player::CheckLocalYaku056() {
    if (LocalYakuGate(LocalYakuEntryGateCode(56))) return 0;
    // As an example, 789 three times, 123 and a pair of fives total 72 + 6 + 10 = 88.
    return CheckChinitsu() != 0 && HandShape::Of(*this).Total() == 88 ? 3 : 0;
}

int Player::CheckLocalYaku057() {
    if (LocalYakuGate(LocalYakuEntryGateCode(57))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode tiles[14];
    const int n = s.AllTiles(tiles);
    for (int i = 0; i < n; ++i)
        if (!IsOddNumber(tiles[i])) return 0;
    return CheckChinitsu() != 0 ? 3 : 0;
}

int Player::CheckLocalYaku058() {
    if (LocalYakuGate(LocalYakuEntryGateCode(58))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode t[4];
    // Fewer than four triplets would leave part of t unset before the sort.
    if (s.Triplets(t) != 4) return 0;
    SortAscending(t, 4);
    // The kind byte outweighs the number in the sort, so equal kinds end up side by side. Numbers
    // 1 and 5 in two suits sort as 1, 5, 1, 5, and the places 0 and 2, then 1 and 3, must agree.
    return TileKind(t[0]) == TileKind(t[1]) && TileKind(t[2]) == TileKind(t[3]) &&
                   TileNumber(t[0]) == TileNumber(t[2]) && TileNumber(t[1]) == TileNumber(t[3])
               ? 2
               : 0;
}

int Player::CheckLocalYaku059() {
    if (LocalYakuGate(LocalYakuEntryGateCode(59))) return 0;
    const HandShape s = HandShape::Of(*this);
    // Exactly 20, so it never overlaps entry 54, which stops at 19. Triplets of ones in two suits,
    // 123 twice in the third and its pair of ones total 6 + 12 + 2 = 20.
    return NoHonour(s) && s.Total() == 20 ? 4 : 0;
}

int Player::CheckLocalYaku060() {
    if (LocalYakuGate(LocalYakuEntryGateCode(60))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode tiles[14];
    const int n = s.PairAndFirstTiles(tiles, false);
    for (int i = 0; i < n; ++i) {
        const TileCode t = tiles[i];
        // Stored numbers 2, 4 and 6 are threes, fives and sevens. First tiles are enough because
        // CheckToitoi is also required below.
        if (!IsSuited(t) || (TileNumber(t) != 2 && TileNumber(t) != 4 && TileNumber(t) != 6)) return 0;
    }
    return CheckToitoi() != 0 ? 4 : 0;
}

int Player::CheckLocalYaku061() {
    if (LocalYakuGate(LocalYakuEntryGateCode(61))) return 0;
    if (!AllMeldsConcealedKans()) return 0;
    // Works on the raw hand instead of HandShape, because seven single honours do not split into
    // groups and a pair.
    TileCode tiles[kHandSlots] = {};
    int n = CountHandTiles();
    for (int i = 0; i < n; ++i) tiles[i] = TileIdentity(hand[i]);
    // A hand one tile short is completed with the current discard; one that is still short after
    // that fails the next test.
    if (n < kHandSlots) tiles[n++] = TileIdentity(TableState::GetInstance()->CurrentDiscard);
    if (n != kHandSlots) return 0;
    for (TileCode t = kTileEast; t <= kTileNorth; ++t)
        if (CountTile(tiles, n, t) != 1) return 0;
    for (TileCode t = kTileWhite; t <= kTileRed; ++t)
        if (CountTile(tiles, n, t) != 1) return 0;
    // The other seven: one suit, seven consecutive numbers.
    TileCode suited[7];
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (!IsHonour(tiles[i])) {
            // Guards suited[7] against an eighth suited tile.
            if (k == 7) return 0;
            suited[k++] = tiles[i];
        }
    if (k != 7 || !AllOneSuit(suited, 7)) return 0;
    SortAscending(suited, 7);
    // With one suit established, sorted identities must climb by exactly one, so a duplicate or a
    // gap fails.
    for (int i = 1; i < 7; ++i)
        if (suited[i] != suited[0] + static_cast<TileCode>(i)) return 0;
    return 4;
}

int Player::CheckLocalYaku062() {
    if (LocalYakuGate(LocalYakuEntryGateCode(62))) return 0;
    // Tsumo and ron both qualify; only the empty live wall and the winning tile's identity matter.
    return TableState::GetInstance()->LiveTilesLeft == 0 && TileIdentity(winningTile) == 0x0800 ? 4 : 0;
}

int Player::CheckLocalYaku063() {
    if (LocalYakuGate(LocalYakuEntryGateCode(63))) return 0;
    // Never awarded: the yaku names no condition that a hand can be tested for.
    return 0;
}

int Player::CheckLocalYaku064() {
    if (LocalYakuGate(LocalYakuEntryGateCode(64))) return 0;
    return TileIdentity(winningTile) == kTileNorth ? 4 : 0;
}

int Player::CheckLocalYaku065() {
    if (LocalYakuGate(LocalYakuEntryGateCode(65))) return 0;
    // Never awarded: the yaku names no condition that a hand can be tested for.
    return 0;
}

int Player::CheckLocalYaku066() {
    if (LocalYakuGate(LocalYakuEntryGateCode(66))) return 0;
    // Any nonzero result from CheckRyanpeikou gives the same 2 han; its own value is not passed
    // on.
    return CheckRyanpeikou() != 0 ? 2 : 0;
}

int Player::CheckLocalYaku067() {
    if (LocalYakuGate(LocalYakuEntryGateCode(67))) return 0;
    // Never awarded.
    return 0;
}

int Player::CheckLocalYaku068() {
    if (LocalYakuGate(LocalYakuEntryGateCode(68))) return 0;
    // Seven pairs are turned away first, because their group words hold pieces of pairs and
    // EverySetHolds expects whole sets.
    if (YakuBlock()[kWordChiitoitsu] != 0) return 0;
    const HandShape s = HandShape::Of(*this);
    if (!EverySetHolds(s, IsNumberedZero)) return 0;
    // An open meld costs one han; concealed kans do not.
    return s.concealed ? 6 : 5;
}

int Player::CheckLocalYaku069() {
    if (LocalYakuGate(LocalYakuEntryGateCode(69))) return 0;
    if (YakuBlock()[kWordChiitoitsu] != 0) return 0;
    const HandShape s = HandShape::Of(*this);
    if (!EverySetHolds(s, IsNine)) return 0;
    return s.concealed ? 6 : 5;
}

int Player::CheckLocalYaku070() {
    if (LocalYakuGate(LocalYakuEntryGateCode(70))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode tiles[14];
    const int n = s.PairAndFirstTiles(tiles, true);
    // A meld is judged by its first tile and a hand group by all three, while Total still adds up
    // the whole hand. The same 88-point shape as in entry 56 fits.
    return AllOneSuit(tiles, n) && s.Total() == 88 ? 1 : 0;
}
