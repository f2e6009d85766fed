// Local yaku of one and two han (local-yaku entries 0-48). Every check first asks the seat's
// local-yaku gate for its entry and returns 0 when the seat may not count it; otherwise it
// returns the han it awards.

#include "options/config.h"
#include "rules/hand_shape.h"
#include "rules/player.h"
#include "rules/table_state.h"
#include "rules/yaku_tables.h"

namespace {

bool OptionOn(OptionId id) { return Config::GetInstance()->GetOption(id) != 0; }

// The number is the stored one, starting at 0: IsNumber(t, 4) asks for a five.
bool IsNumber(TileCode t, unsigned number) { return IsSuited(t) && TileNumber(t) == number; }

// Two triplets of one suit stepping by `step` from a suited triplet: x, x + step, x + 2 step.
bool HasTripletStep(const TileCode* triplets, int n, unsigned step) {
    for (int i = 0; i < n; ++i) {
        const TileCode x = triplets[i];
        // The upper bound keeps x + 2 * step inside the suit. With step 2 a start at number 4
        // reaches 8 and is tried, while 5 would reach 9 and is skipped.
        if (!IsSuited(x) || TileNumber(x) + 2 * step > 8) continue;
        if (CountTile(triplets, n, x + step) > 0 && CountTile(triplets, n, x + 2 * step) > 0)
            return true;
    }
    return false;
}

// Some three of the ascending values, in that order, have numbers rising by one and kind
// bytes that are all different (differentKinds) or all the same.
bool HasRisingThree(const TileCode* v, int n, bool differentKinds) {
    // Trying all index triples, not just neighbours, lets a repeated value be passed over: numbers
    // 1, 1, 2, 3 in one suit match through places 0, 2 and 3. Fewer than three values give false.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k) {
                if (TileNumber(v[j]) != TileNumber(v[i]) + 1 ||
                    TileNumber(v[k]) != TileNumber(v[j]) + 1)
                    continue;
                const uint32_t a = TileKind(v[i]), b = TileKind(v[j]), c = TileKind(v[k]);
                if (differentKinds ? (a != b && b != c && a != c) : (a == b && b == c)) return true;
            }
    return false;
}

// The same numbers tile by tile and different kind bytes.
bool SameNumbersOtherKind(const TileCode* a, const TileCode* b) {
    // The first tile speaks for the kind of the whole set. Empty sets are refused here, since two
    // of them would otherwise agree in all their numbers.
    if (TileKind(a[0]) == TileKind(b[0]) || a[0] == 0 || b[0] == 0) return false;
    for (int i = 0; i < 3; ++i)
        if (TileNumber(a[i]) != TileNumber(b[i])) return false;
    return true;
}

// The four first tiles of the triplets, ascending: the lowest two share a kind byte, the
// highest two share a kind byte, the first and third have one number, the second and fourth.
bool IsTwoPairsOfTwinTriplets(TileCode* t) {
    // Sorts the caller's array in place, so its order is lost afterwards. All four entries must be
    // filled.
    SortAscending(t, 4);
    return TileKind(t[0]) == TileKind(t[1]) && TileKind(t[2]) == TileKind(t[3]) &&
           TileNumber(t[0]) == TileNumber(t[2]) && TileNumber(t[1]) == TileNumber(t[3]);
}

}  // namespace

// Counts the copies of a tile that lie open on the table: unclaimed discards, melds of all seats
// and the turned dora indicators. Concealed hands, the player's own included, are not read.
int Player::CountVisibleTiles(TileCode identity) const {
    const TableState* table = TableState::GetInstance();
    // Callers may pass a tile with flags; both sides of the comparisons below must be plain
    // identities.
    identity = TileIdentity(identity);
    int n = 0;
    for (const Player* seat : table->Seats) {
        if (seat == nullptr) continue;
        for (TileCode d : seat->discards)
            if ((d & kTileClaimed) == 0 && TileIdentity(d) == identity && d != 0) ++n;
        // A claimed discard was skipped above because the same tile lies in the claimer's meld and
        // would be counted twice.
        for (const MeldRecord& m : seat->melds) {
            if (m.type == kMeldNone) continue;
            for (TileCode t : m.tiles)
                if (t != 0 && TileIdentity(t) == identity) ++n;
        }
    }
    // One indicator is open from the start, and both table counters add to it; the loop also stops
    // at kDoraIndicatorCount.
    const int indicators = table->ExtraIndicators + table->ReplacementDraws + 1;
    for (int i = 0; i < indicators && i < kDoraIndicatorCount; ++i)
        if (TileIdentity(table->Wall[TableState::DoraIndicatorIndex(i)]) == identity) ++n;
    return n;
}

int Player::CheckLocalYaku000() {
    if (LocalYakuGate(LocalYakuEntryGateCode(0))) return 0;
    // The limit of two covers a hand that holds only its single waiting tile as well as one that
    // already contains the pair.
    return GetMeldCount() == 4 && CountHandTiles() <= 2 ? 1 : 0;
}

int Player::CheckLocalYaku001() {
    if (LocalYakuGate(LocalYakuEntryGateCode(1))) return 0;
    // Entry 0's condition plus tsumo. Entry 0 does not look at the way of winning, so one hand can
    // satisfy both.
    return GetMeldCount() == 4 && CountHandTiles() <= 2 && tsumoFlag ? 1 : 0;
}

int Player::CheckLocalYaku002() {
    if (LocalYakuGate(LocalYakuEntryGateCode(2))) return 0;
    // The ron counterpart of entry 1.
    return GetMeldCount() == 4 && CountHandTiles() <= 2 && ronFlag ? 1 : 0;
}

int Player::CheckLocalYaku003() {
    if (LocalYakuGate(LocalYakuEntryGateCode(3))) return 0;
    // The low byte is the stored number 7, so the winning tile must be an eight of the suit with
    // kind byte 0x10.
    return TileIdentity(winningTile) == 0x1007 ? 1 : 0;
}

int Player::CheckLocalYaku004() {
    if (LocalYakuGate(LocalYakuEntryGateCode(4))) return 0;
    const TileCode w = TileIdentity(winningTile);
    // Number 4 is a five. Testing this first avoids building the shape for other winning tiles.
    if (!IsNumber(w, 4)) return 0;
    const HandShape s = HandShape::Of(*this);
    // Only hand groups are searched, since the winning tile completes the concealed part and not
    // an earlier meld.
    for (int i = 0; i < s.groupCount; ++i)
        if (s.groups[i].middle == w) return 1;
    return 0;
}

int Player::CheckLocalYaku005() {
    if (LocalYakuGate(LocalYakuEntryGateCode(5))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode tiles[14];
    const int n = s.AllTiles(tiles);
    // Skip the two pair words at the front.
    if (CountTile(tiles + 2, n - 2, kTileWhite) == 0) return 0;
    // The han equals the number of copies of 0x0402 outside the pair, so it may be 0 or more than
    // 1. A White triplet beside two sequences that contain the tile gives 2.
    return CountTile(tiles + 2, n - 2, 0x0402);
}

int Player::CheckLocalYaku006() {
    if (LocalYakuGate(LocalYakuEntryGateCode(6))) return 0;
    const HandShape s = HandShape::Of(*this);
    if (!IsDragon(s.pair[0])) return 0;
    // Dragons form no sequences, so the middle tile identifies a dragon set. Together with the
    // pair, exactly two sets bring in all three dragons.
    return s.CountSets(kMiddleTile, kMiddleTile, IsDragon) == 2 ? 1 : 0;
}

int Player::CheckLocalYaku007() {
    if (LocalYakuGate(LocalYakuEntryGateCode(7))) return 0;
    // The flag alone decides; no tile is examined.
    return firstKanFlag ? 1 : 0;
}

int Player::CheckLocalYaku008() {
    if (LocalYakuGate(LocalYakuEntryGateCode(8))) return 0;
    const HandShape s = HandShape::Of(*this);
    const TileCode w = TileIdentity(winningTile);
    // Number 7 is an eight. The winning tile and the pair must both be eights, and the loop below
    // also wants the winning tile in a triplet, so pair and triplet belong to different suits.
    if (!s.concealed || !IsNumber(w, 7) || !IsNumber(s.pair[0], 7)) return 0;
    bool nines = false, winning = false;
    // Both triplets must be hand groups; a concealed kan keeps the hand concealed but fulfils
    // neither condition.
    for (int i = 0; i < s.groupCount; ++i) {
        if (!s.groups[i].IsTriplet()) continue;
        if (IsNumber(s.groups[i].first, 8)) nines = true;
        if (s.groups[i].first == w) winning = true;
    }
    return nines && winning ? 1 : 0;
}

int Player::CheckLocalYaku009() {
    if (LocalYakuGate(LocalYakuEntryGateCode(9))) return 0;
    // The count is checked first so that records 0 to 2 are known to be in use.
    if (GetMeldCount() != 3 || !ronFlag) return 0;
    const int third = meldsWork[2].type;
    // Record order matters: pon first, chi second, kan third. The same melds stored in another
    // order give 0.
    return meldsWork[0].type == kMeldPon && meldsWork[1].type == kMeldChi &&
                   (third == kMeldOpenKan || third == kMeldConcealedKan)
               ? 1
               : 0;
}

int Player::CheckLocalYaku010() {
    if (LocalYakuGate(LocalYakuEntryGateCode(10))) return 0;
    // Same pattern as entry 62 with White as the last tile; both tsumo and ron qualify.
    return TableState::GetInstance()->LiveTilesLeft == 0 && TileIdentity(winningTile) == kTileWhite
               ? 1
               : 0;
}

int Player::CheckLocalYaku011() {
    if (LocalYakuGate(LocalYakuEntryGateCode(11))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode tiles[14];
    const int n = s.AllTiles(tiles);
    for (int i = 0; i < n; ++i)
        if (TileKind(tiles[i]) == kKindCircles || TileKind(tiles[i]) == kKindBamboo) return 0;
    // One copy of each dragon is enough, and the pair counts as well, because AllTiles includes
    // it.
    return CountTile(tiles, n, kTileWhite) > 0 && CountTile(tiles, n, kTileRed) > 0 ? 1 : 0;
}

int Player::CheckLocalYaku012() {
    if (LocalYakuGate(LocalYakuEntryGateCode(12))) return 0;
    const HandShape s = HandShape::Of(*this);
    // HasSet looks at melds and hand groups but not at the pair, so a pair of either tile does not
    // help.
    return s.HasSet(kTileEast, kMiddleTile, kMiddleTile) &&
                   s.HasSet(kTileGreen, kMiddleTile, kMiddleTile)
               ? 1
               : 0;
}

int Player::CheckLocalYaku013() {
    if (LocalYakuGate(LocalYakuEntryGateCode(13))) return 0;
    const HandShape s = HandShape::Of(*this);
    // Same rule as entry 12 with South and White.
    return s.HasSet(kTileSouth, kMiddleTile, kMiddleTile) &&
                   s.HasSet(kTileWhite, kMiddleTile, kMiddleTile)
               ? 1
               : 0;
}

int Player::CheckLocalYaku014() {
    if (LocalYakuGate(LocalYakuEntryGateCode(14))) return 0;
    const HandShape s = HandShape::Of(*this);
    // For honours the place makes no difference, since the tiles of such a set are identical.
    return s.HasSet(kTileRed, kFirstTile, kMiddleTile) && s.HasSet(kTileWest, kFirstTile, kMiddleTile)
               ? 1
               : 0;
}

int Player::CheckLocalYaku015() {
    if (LocalYakuGate(LocalYakuEntryGateCode(15))) return 0;
    const HandShape s = HandShape::Of(*this);
    return s.HasSet(0x0800, kFirstTile, kMiddleTile) && s.HasSet(kTileWhite, kFirstTile, kMiddleTile)
               ? 1
               : 0;
}

int Player::CheckLocalYaku016() {
    if (LocalYakuGate(LocalYakuEntryGateCode(16))) return 0;
    const HandShape s = HandShape::Of(*this);
    // Accepts a tile only from a concealed kan or a hand group, so a pon or open kan of a dragon
    // does not count. HasSet cannot be used here because it ignores the meld type.
    auto has = [&s](TileCode tile) {
        for (int i = 0; i < s.meldCount; ++i)
            if (s.melds[i].type == kMeldConcealedKan && s.melds[i].tiles[0] == tile) return true;
        for (int i = 0; i < s.groupCount; ++i)
            if (s.groups[i].middle == tile) return true;
        return false;
    };
    return has(kTileGreen) && has(kTileRed) ? 1 : 0;
}

int Player::CheckLocalYaku017() {
    if (LocalYakuGate(LocalYakuEntryGateCode(17))) return 0;
    const HandShape s = HandShape::Of(*this);
    // A set shows only one tile at the tested place, so the four tiles need four different sets
    // and only the pair stays free.
    for (TileCode tile : {TileCode{0x1001}, TileCode{0x0801}, TileCode{0x0401}, kTileRed})
        if (!s.HasSet(tile, kFirstTile, kMiddleTile)) return 0;
    return 1;
}

int Player::CheckLocalYaku018() {
    if (LocalYakuGate(LocalYakuEntryGateCode(18))) return 0;
    // A ron win ends the check at once, and so does a winning tile that is not bamboo.
    if (ronFlag || TileKind(TileIdentity(winningTile)) != kKindBamboo) return 0;
    const HandShape s = HandShape::Of(*this);
    // Red has to be held concealed, either as a concealed kan or as a triplet in the hand.
    for (int i = 0; i < s.meldCount; ++i)
        if (s.melds[i].type == kMeldConcealedKan && s.melds[i].tiles[0] == kTileRed) return 1;
    for (int i = 0; i < s.groupCount; ++i)
        if (s.groups[i].IsTriplet() && s.groups[i].first == kTileRed) return 1;
    return 0;
}

int Player::CheckLocalYaku019() {
    if (LocalYakuGate(LocalYakuEntryGateCode(19))) return 0;
    const TileCode w = TileIdentity(winningTile);
    // Numbers 1 to 7 are twos to eights, so a winning one, nine or honour is refused before the
    // costlier checks run.
    if (!IsSuited(w) || TileNumber(w) < 1 || TileNumber(w) > 7) return 0;
    return CheckHonitsu() != 0 && CheckIttsu() != 0 ? 1 : 0;
}

int Player::CheckLocalYaku020() {
    if (LocalYakuGate(LocalYakuEntryGateCode(20))) return 0;
    const HandShape s = HandShape::Of(*this);
    const TileCode discard = TileIdentity(TableState::GetInstance()->CurrentDiscard);
    int n = 0;
    for (int i = 0; i < s.meldCount; ++i)
        if (s.melds[i].type == kMeldConcealedKan) ++n;
    for (int i = 0; i < s.groupCount; ++i) {
        const HandGroup& g = s.groups[i];
        // A hand triplet of the discarded tile was completed by ron and does not count as
        // concealed. On tsumo the discard is irrelevant, so the comparison is bypassed. The test
        // against 0 keeps empty groups out.
        if (g.first != 0 && g.first == g.middle && (tsumoFlag || g.first != discard)) ++n;
    }
    return n >= 2 ? 1 : 0;
}

int Player::CheckLocalYaku021() {
    if (LocalYakuGate(LocalYakuEntryGateCode(21))) return 0;
    if (!AllMeldsConcealedKans()) return 0;
    // Reads the raw hand, so the honours need not form sets and a pair.
    const int count = CountHandTiles();
    for (int i = 0; i < count; ++i)
        if (!IsHonour(TileIdentity(hand[i]))) return 0;
    if (count < kHandSlots && !IsHonour(TileIdentity(TableState::GetInstance()->CurrentDiscard)))
        return 0;
    return 1;
}

int Player::CheckLocalYaku022() {
    if (LocalYakuGate(LocalYakuEntryGateCode(22))) return 0;
    // Never awarded: the yaku names no condition on the tiles.
    return 0;
}

int Player::CheckLocalYaku023() {
    if (LocalYakuGate(LocalYakuEntryGateCode(23))) return 0;
    const TileCode w = TileIdentity(winningTile);
    // The needed count depends on the wait: exactly two visible copies for a pair wait, exactly
    // three for a sequence wait.
    const int visible = CountVisibleTiles(w);
    const HandShape s = HandShape::Of(*this);
    if (visible == 2 && w == s.pair[0]) return 1;
    if (visible != 3 || !IsSuited(w)) return 0;
    for (int i = 0; i < s.groupCount; ++i) {
        const HandGroup& g = s.groups[i];
        // Triplets are passed over, so what follows accepts only one-sided sequence waits: the
        // middle tile, the three of 1-2-3 and the seven of 7-8-9. These are the cases
        // HasTwoSidedWait turns down.
        if (!g.IsSequence()) continue;
        if (g.middle == w) return 1;
        if (g.third == w && TileNumber(w) == 2) return 1;
        if (g.first == w && TileNumber(w) == 6) return 1;
    }
    return 0;
}

int Player::CheckLocalYaku024() {
    if (LocalYakuGate(LocalYakuEntryGateCode(24))) return 0;
    // The pair is read straight from the player, so no shape has to be built.
    return TileIdentity(winningTile) == TileIdentity(pairTiles[0]) ? 1 : 0;
}

int Player::CheckLocalYaku025() {
    if (LocalYakuGate(LocalYakuEntryGateCode(25))) return 0;
    const HandShape s = HandShape::Of(*this);
    const TileCode round = TableState::GetInstance()->GetRoundWindTile();
    // When round and seat wind are the same tile, a single set satisfies both conditions.
    return s.HasSet(round, kFirstTile, kMiddleTile) &&
                   s.HasSet(GetSeatWindTile(), kFirstTile, kMiddleTile)
               ? 1
               : 0;
}

int Player::CheckLocalYaku026() {
    if (LocalYakuGate(LocalYakuEntryGateCode(26))) return 0;
    const TableState* table = TableState::GetInstance();
    const TileCode w = TileIdentity(winningTile);
    // The red flag has to be read from the raw winningTile, because w has lost it. The number test
    // limits this to fives, which also makes bamboo the only suit left in the last branch.
    if ((winningTile & kTileRedFive) != 0 && IsNumber(w, 4)) {
        const OptionId option = TileKind(w) == kKindCharacters ? kOptionRedFiveCharacters
                                : TileKind(w) == kKindCircles  ? kOptionRedFiveCircles
                                                               : kOptionRedFiveBamboo;
        if (OptionOn(option)) return 1;
    }
    // Without the option only the first indicator counts, however many have been turned.
    int indicators = 1;
    if (OptionOn(kOptionEveryDoraIndicator)) indicators += table->ExtraIndicators + table->ReplacementDraws;
    for (int i = 0; i < indicators && i < kDoraIndicatorCount; ++i)
        if (DoraFromIndicator(TileIdentity(table->Wall[TableState::DoraIndicatorIndex(i)])) == w)
            return 1;
    // The hidden indicators are looked up only after riichi and with their option on.
    if (riichi && OptionOn(kOptionUraDora)) {
        int ura = 1;
        if (OptionOn(kOptionSingleUraIndicator)) ura += table->ReplacementDraws;
        for (int i = 0; i < ura && i < kDoraIndicatorCount; ++i)
            if (DoraFromIndicator(TileIdentity(table->Wall[TableState::DoraIndicatorIndex(i) + 1])) == w)
                return 1;
    }
    return 0;
}

int Player::CheckLocalYaku027() {
    if (LocalYakuGate(LocalYakuEntryGateCode(27))) return 0;
    const HandShape s = HandShape::Of(*this);
    // Kinds are separate bits, so OR-ing them collects the kinds present. An honour or a third
    // suit adds a bit of its own and none of the three equalities below can hold.
    unsigned kinds = TileKind(s.pair[0]);
    for (int i = 0; i < s.meldCount; ++i) kinds |= TileKind(s.melds[i].tiles[0]);
    // One tile per group is enough, since the tiles of a group share their kind.
    for (int i = 0; i < s.groupCount; ++i) kinds |= TileKind(s.groups[i].middle);
    return kinds == (kKindCharacters | kKindCircles) || kinds == (kKindCharacters | kKindBamboo) ||
                   kinds == (kKindCircles | kKindBamboo)
               ? 1
               : 0;
}

int Player::CheckLocalYaku028() {
    if (LocalYakuGate(LocalYakuEntryGateCode(28))) return 0;
    // Bit 4 is set in the stored numbers 4 to 7, so the winning tile must be a five to an eight. A
    // nine is number 8, binary 1000, and fails.
    if ((TileNumber(TileIdentity(winningTile)) & 4) == 0) return 0;
    return CheckIttsu() != 0 && CheckChinitsu() == 0 ? 1 : 0;
}

int Player::CheckLocalYaku029() {
    if (LocalYakuGate(LocalYakuEntryGateCode(29))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode tiles[14];
    const int n = s.PairAndFirstTiles(tiles, true);
    unsigned kinds = 0;
    for (int i = 0; i < n; ++i) kinds |= TileKind(tiles[i]);
    // 0x1F00 has five kind bits set. The pair and four sets make five parts with one kind each, so
    // each part must bring a different kind.
    return kinds == 0x1F00 ? 2 : 0;
}

int Player::CheckLocalYaku030() {
    if (LocalYakuGate(LocalYakuEntryGateCode(30))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode seq[4];
    const int n = s.Sequences(seq);
    // Looks for sequences starting at numbers 0, 3 and 6, meaning 123, 456 and 789, in three
    // different suits. The nested loops accept them in any order among the sets, and fewer than
    // three sequences cannot match.
    for (int a = 0; a < n; ++a) {
        if (!IsNumber(seq[a], 0)) continue;
        for (int b = 0; b < n; ++b) {
            if (!IsNumber(seq[b], 3) || TileKind(seq[b]) == TileKind(seq[a])) continue;
            for (int c = 0; c < n; ++c) {
                if (!IsNumber(seq[c], 6)) continue;
                if (TileKind(seq[c]) != TileKind(seq[a]) && TileKind(seq[c]) != TileKind(seq[b]))
                    return s.concealed ? 2 : 1;
            }
        }
    }
    return 0;
}

int Player::CheckLocalYaku031() {
    if (LocalYakuGate(LocalYakuEntryGateCode(31))) return 0;
    // Only a seat whose own wind is also the round wind can score this.
    if (seatWind != TableState::GetInstance()->RoundWind) return 0;
    const HandShape s = HandShape::Of(*this);
    const TileCode own = GetSeatWindTile();
    // The seat's own wind is left out of the demand; the other three winds must each be a set. A
    // pair of one of them is not enough.
    for (TileCode wind = kTileEast; wind <= kTileNorth; ++wind)
        if (wind != own && !s.HasSet(wind, kFirstTile, kFirstTile)) return 0;
    return s.concealed ? 3 : 2;
}

int Player::CheckLocalYaku032() {
    if (LocalYakuGate(LocalYakuEntryGateCode(32))) return 0;
    const HandShape s = HandShape::Of(*this);
    // Exactly three: a hand with four wind sets gets nothing here.
    return s.CountSets(kFirstTile, kMiddleTile, IsWind) == 3 ? 2 : 0;
}

int Player::CheckLocalYaku033() {
    if (LocalYakuGate(LocalYakuEntryGateCode(33))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode triplets[4];
    const int n = s.Triplets(triplets);
    // Step 2 within one suit, for example triplets of threes, fives and sevens (numbers 2, 4 and
    // 6).
    return HasTripletStep(triplets, n, 2) ? 2 : 0;
}

int Player::CheckLocalYaku034() {
    if (LocalYakuGate(LocalYakuEntryGateCode(34))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode triplets[4];
    const int n = s.Triplets(triplets);
    // Step 3 allows only the starts 0, 1 and 2: ones, fours and sevens, or the same moved up by
    // one or two.
    return HasTripletStep(triplets, n, 3) ? 2 : 0;
}

int Player::CheckLocalYaku035() {
    if (LocalYakuGate(LocalYakuEntryGateCode(35))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode places[4] = {};
    // Sets that are not triplets leave a 0 in their place, which the sort moves to the front.
    for (int i = 0; i < s.meldCount; ++i)
        if (s.melds[i].type != kMeldChi) places[i] = s.melds[i].tiles[0];
    for (int k = 0; k < s.groupCount; ++k)
        if (s.groups[k].IsTriplet()) places[s.meldCount + k] = s.groups[k].first;
    SortAscending(places, 4);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            for (int k = j + 1; k < 4; ++k)
                if (places[i] != 0 && TileNumber(places[i]) == 0 && TileNumber(places[j]) == 4 &&
                    TileNumber(places[k]) == 8)
                    return 2;
    return 0;
}

int Player::CheckLocalYaku036() {
    if (LocalYakuGate(LocalYakuEntryGateCode(36))) return 0;
    const HandShape s = HandShape::Of(*this);
    if (s.HasChi()) return 0;
    // Stored numbers start at 0, so an even tile has an odd stored number: a two is 1, an eight is
    // 7.
    auto even = [](TileCode t) { return IsSuited(t) && (TileNumber(t) & 1) != 0; };
    for (int i = 0; i < s.meldCount; ++i)
        if (!even(s.melds[i].tiles[0])) return 0;
    for (int i = 0; i < s.groupCount; ++i)
        if (!s.groups[i].IsTriplet() || !even(s.groups[i].first)) return 0;
    return 2;
}

int Player::CheckLocalYaku037() {
    if (LocalYakuGate(LocalYakuEntryGateCode(37))) return 0;
    const HandShape s = HandShape::Of(*this);
    if (s.HasChi()) return 0;
    TileCode triplets[4];
    const int n = s.Triplets(triplets);
    for (int i = 0; i < n; ++i)
        if ((TileNumber(triplets[i]) & 1) != 0) return 0;
    return CheckToitoi() != 0 && CheckChinitsu() != 0 ? 2 : 0;
}

int Player::CheckLocalYaku038() {
    if (LocalYakuGate(LocalYakuEntryGateCode(38))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode all[4], t[4];
    const int found = s.Triplets(all);
    int n = 0;
    // Honours are dropped, as their numbers could otherwise pass for a step in the run.
    for (int i = 0; i < found; ++i)
        if (IsSuited(all[i])) t[n++] = all[i];
    // Also keeps the index n - 3 further down from going negative.
    if (n < 3) return 0;
    SortAscending(t, n);
    auto rising = [&t](int a, int b, int c) {
        return TileNumber(t[b]) == TileNumber(t[a]) + 1 && TileNumber(t[c]) == TileNumber(t[b]) + 1;
    };
    // Three that include the lowest, whose suit differs from both others.
    for (int j = 1; j < n; ++j)
        for (int k = j + 1; k < n; ++k)
            if (rising(0, j, k) && TileKind(t[0]) != TileKind(t[j]) && TileKind(t[0]) != TileKind(t[k]))
                return 2;
    // The upper three, whose middle one's suit differs from both others.
    const int a = n - 3;
    if (rising(a, a + 1, a + 2) && TileKind(t[a + 1]) != TileKind(t[a]) &&
        TileKind(t[a + 1]) != TileKind(t[a + 2]))
        return 2;
    return 0;
}

int Player::CheckLocalYaku039() {
    if (LocalYakuGate(LocalYakuEntryGateCode(39))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode p[4];
    // Fixed places are used instead of the packed list from Sequences, so the pairings below can
    // name all four sets even when one is not a sequence.
    s.SequencePlaces(p);
    // A place without a sequence matches nothing.
    auto same = [&p](int a, int b) { return p[a] != 0 && p[a] == p[b]; };
    // Four places split into two couples in just these three ways. Starts x, y, x, y match through
    // 0 with 2 and 1 with 3; four equal starts pass too.
    return (same(0, 1) && same(2, 3)) || (same(0, 2) && same(1, 3)) || (same(0, 3) && same(1, 2))
               ? 2
               : 0;
}

int Player::CheckLocalYaku040() {
    if (LocalYakuGate(LocalYakuEntryGateCode(40))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode seq[4];
    const int n = s.Sequences(seq);
    // HasRisingThree expects ascending input. Only the n filled entries may be sorted, because the
    // rest of seq is unset.
    SortAscending(seq, n);
    return HasRisingThree(seq, n, true) ? 2 : 0;
}

int Player::CheckLocalYaku041() {
    if (LocalYakuGate(LocalYakuEntryGateCode(41))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode seq[4];
    const int n = s.Sequences(seq);
    SortAscending(seq, n);
    // The one-suit counterpart of entry 40: starts at numbers 2, 3 and 4 of one suit, that is 345,
    // 456 and 567, score.
    return HasRisingThree(seq, n, false) ? 2 : 0;
}

int Player::CheckLocalYaku042() {
    if (LocalYakuGate(LocalYakuEntryGateCode(42))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode tiles[14];
    const int n = s.AllTiles(tiles);
    for (int i = 0; i < n; ++i) {
        const TileCode t = tiles[i];
        // The stored numbers stand for the circles one, three, five, six, seven and nine. A single
        // tile outside this list, the pair included, ends the check.
        const bool ok = t == kTileWhite ||
                        (TileKind(t) == kKindCircles && (TileNumber(t) == 0 || TileNumber(t) == 2 ||
                                                         TileNumber(t) == 4 || TileNumber(t) == 5 ||
                                                         TileNumber(t) == 6 || TileNumber(t) == 8));
        if (!ok) return 0;
    }
    return 2;
}

int Player::CheckLocalYaku043() {
    if (LocalYakuGate(LocalYakuEntryGateCode(43))) return 0;
    const HandShape s = HandShape::Of(*this);
    auto allowed = [](TileCode t) {
        if (t == 0) return false;
        // Winds are settled by identity before the number test, which would otherwise judge them
        // by their position among the winds. Numbers 0, 6 and 7 are a one, a seven and an eight.
        if (IsWind(t)) return t == kTileSouth || t == kTileWest;
        return TileNumber(t) == 0 || TileNumber(t) == 6 || TileNumber(t) == 7;
    };
    // Once all sets are known to be triplets, the first tile of each one stands for the whole set
    // in the loops below.
    if (!s.AllTriplets() || !allowed(s.pair[0])) return 0;
    for (int i = 0; i < s.meldCount; ++i)
        if (!allowed(s.melds[i].tiles[0])) return 0;
    for (int i = 0; i < s.groupCount; ++i)
        if (!allowed(s.groups[i].first)) return 0;
    return 2;
}

int Player::CheckLocalYaku044() {
    if (LocalYakuGate(LocalYakuEntryGateCode(44))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode tiles[14];
    const int n = s.AllTiles(tiles);
    for (int i = 0; i < n; ++i) {
        const TileCode t = tiles[i];
        // The three codes with kind byte 0x08 are the two, four and eight of that suit. All
        // fourteen tiles have to be on the list.
        const bool ok = t == kTileGreen || IsWind(t) || t == 0x0801 || t == 0x0803 || t == 0x0807;
        if (!ok) return 0;
    }
    return 2;
}

int Player::CheckLocalYaku045() {
    if (LocalYakuGate(LocalYakuEntryGateCode(45))) return 0;
    const HandShape s = HandShape::Of(*this);
    // North may be a set or the pair. HasSet does not look at the pair, so it is tested
    // separately.
    if (!s.HasSet(kTileNorth, kFirstTile, kFirstTile) && s.pair[0] != kTileNorth) return 0;
    return CheckIttsu() != 0 && CheckHonitsu() != 0 ? 2 : 0;
}

int Player::CheckLocalYaku046() {
    if (LocalYakuGate(LocalYakuEntryGateCode(46))) return 0;
    const HandShape s = HandShape::Of(*this);
    // Ensures no group is empty, so the four first tiles collected next are all real tiles.
    if (!s.AllTriplets()) return 0;
    TileCode firsts[4];
    int n = 0;
    for (int i = 0; i < s.meldCount; ++i) firsts[n++] = s.melds[i].tiles[0];
    for (int i = 0; i < s.groupCount; ++i) firsts[n++] = s.groups[i].first;
    return n == 4 && IsTwoPairsOfTwinTriplets(firsts) ? 2 : 0;
}

int Player::CheckLocalYaku047() {
    if (LocalYakuGate(LocalYakuEntryGateCode(47))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode tiles[14];
    const int n = s.PairAndFirstTiles(tiles, false);
    // First tiles are enough to tell the kind of a set. With characters and bamboo gone, circles
    // and honours remain.
    for (int i = 0; i < n; ++i)
        if (TileKind(tiles[i]) == kKindCharacters || TileKind(tiles[i]) == kKindBamboo) return 0;
    // The list includes the pair, so a pair of Green is enough.
    if (CountTile(tiles, n, kTileGreen) == 0) return 0;
    return CheckIttsu() != 0 ? 2 : 0;
}

int Player::CheckLocalYaku048() {
    if (LocalYakuGate(LocalYakuEntryGateCode(48))) return 0;
    const HandShape s = HandShape::Of(*this);
    // After this test any melds are concealed kans, so the branches below need only their number.
    if (!s.concealed) return 0;
    auto groupTilesOf = [&s](int i, TileCode out[3]) {
        out[0] = s.groups[i].first;
        out[1] = s.groups[i].middle;
        out[2] = s.groups[i].third;
    };
    TileCode a[3], b[3];
    if (s.meldCount == 0) {
        // Compares group 0 with 2 and group 1 with 3, which relies on the groups standing suit by
        // suit: 123 456 in one suit followed by 123 456 in another passes.
        groupTilesOf(0, a);
        groupTilesOf(2, b);
        if (!SameNumbersOtherKind(a, b)) return 0;
        groupTilesOf(1, a);
        groupTilesOf(3, b);
        return SameNumbersOtherKind(a, b) ? 2 : 0;
    }
    // With two kans, the two hand groups must mirror each other and so must the kans. One, three
    // or four kans fall through to 0.
    if (s.meldCount == 2) {
        groupTilesOf(0, a);
        groupTilesOf(1, b);
        if (!SameNumbersOtherKind(a, b)) return 0;
        return SameNumbersOtherKind(s.melds[0].tiles, s.melds[1].tiles) ? 2 : 0;
    }
    return 0;
}
