// Local yakuman (local-yaku entries 71-112). Every check first asks the seat's local-yaku gate
// for its entry and returns 0 when the seat may not count it; otherwise it returns 0, 1
// (yakuman), 2 (double) or 3 (triple) for its yakuman slot.

#include "rules/hand_shape.h"
#include "rules/player.h"
#include "rules/table_state.h"
#include "rules/yaku_tables.h"

namespace {

bool InList(TileCode t, std::initializer_list<TileCode> list) {
    for (TileCode x : list)
        if (t == x) return true;
    return false;
}

template <class Test>
bool AllPass(const TileCode* tiles, int n, Test test) {
    // With n of 0 the loop never runs and the answer is true, so a caller that also needs a
    // certain tile to be present must count it separately, as entry 88 does for Red.
    for (int i = 0; i < n; ++i)
        if (!test(tiles[i])) return false;
    return true;
}

// Every meld's and hand group's first tile passes `test`.
template <class Test>
bool AllFirstTiles(const HandShape& s, Test test) {
    // The pair is not looked at, so callers that restrict it test s.pair themselves. One tile per
    // set also cannot tell 5-5-5 from 5-6-7, which is why entries 73, 75 and others add
    // CheckToitoi.
    for (int i = 0; i < s.meldCount; ++i)
        if (!test(s.melds[i].tiles[0])) return false;
    for (int i = 0; i < s.groupCount; ++i)
        if (!test(s.groups[i].first)) return false;
    return true;
}

// The winning hand is exactly two each of the seven identities listed.
bool TwoEachOf(const TileCode* w, std::initializer_list<TileCode> list) {
    // Seven identities at two copies each account for all fourteen tiles, so no test for stray
    // tiles is needed. The hand is judged purely by counts, whatever way it might be split into
    // sets.
    for (TileCode t : list)
        if (CountTile(w, Player::kHandSlots, t) != 2) return false;
    return true;
}

// 1-2-3, 4-5-6 and 7-8-9 of one suit among the sequence first tiles.
bool HasStraight(const TileCode* seq, int n) {
    // Tile numbers start at 0, so the three sequences begin at kind + 0, kind + 3 and kind + 6.
    // All three must come from the same suit. A fourth sequence, or a repeat of one of the three,
    // does no harm.
    for (uint32_t kind : {kKindCharacters, kKindCircles, kKindBamboo})
        if (CountTile(seq, n, kind) > 0 && CountTile(seq, n, kind + 3) > 0 &&
            CountTile(seq, n, kind + 6) > 0)
            return true;
    return false;
}

bool HasKanOf(const HandShape& s, TileCode tile) {
    // Accepts whatever IsKanMeld accepts, without asking whether the kan is open or concealed. A
    // check that cares about that has to read the meld type itself, as entry 82 does.
    for (int i = 0; i < s.meldCount; ++i)
        if (IsKanMeld(s.melds[i].type) && s.melds[i].tiles[0] == tile) return true;
    return false;
}

// Entries 73 and 74: all-triplet hands of a number and 9s, with 9s of all three suits and a pair
// of that number.
bool NumberAndNinesTriplets(const HandShape& s, unsigned number) {
    // `number` is zero-based like the tile codes: 4 means the 5s and 7 means the 8s. The callers
    // run CheckToitoi first, because the tests here see only the first tile of a set.
    if (s.HasChi()) return false;
    auto allowed = [number](TileCode t) {
        return IsSuited(t) && (TileNumber(t) == number || TileNumber(t) == 8);
    };
    if (!AllFirstTiles(s, allowed)) return false;
    // Three of the four sets are fixed as the 9s of the three suits. No suit can supply a second
    // set of 9s, so the fourth set has to be of `number`. With 4 this gives 999 in three suits,
    // 555 in one and a pair of 5s in another.
    for (uint32_t kind : {kKindCharacters, kKindCircles, kKindBamboo})
        if (!s.HasSet(kind + 8, kFirstTile, kFirstTile)) return false;
    return IsSuited(s.pair[0]) && TileNumber(s.pair[0]) == number;
}

}  // namespace

int Player::CheckLocalYaku071() {
    // The gate reads the opposite way to the checks: nonzero means the seat may not count this
    // entry. It is asked before any hand analysis, so a blocked entry costs little and leaves
    // `work` untouched.
    if (LocalYakuGate(LocalYakuEntryGateCode(71))) return 0;
    const HandShape s = HandShape::Of(*this);
    if (s.HasChi()) return 0;
    TileCode tiles[14];
    const int n = s.PairAndFirstTiles(tiles, true);
    return AllPass(tiles, n, [](TileCode t) {
               return InList(t, {kTileWhite, kTileGreen, kTileRed, kTileEast, kTileSouth, 0x0400,
                                 0x0404, 0x0408});
           })
               ? 1
               : 0;
}

int Player::CheckLocalYaku072() {
    if (LocalYakuGate(LocalYakuEntryGateCode(72))) return 0;
    const HandShape s = HandShape::Of(*this);
    if (s.HasChi()) return 0;
    TileCode tiles[14];
    const int n = s.PairAndFirstTiles(tiles, true);
    return AllPass(tiles, n, [](TileCode t) {
               // Zero-based numbers again: beside Green and the winds, the 2, 4 and 8 of the
               // 0x0400 suit are allowed. None of the listed tiles is required to appear.
               return t == kTileGreen || IsWind(t) || InList(t, {0x0801, 0x0803, 0x0807});
           })
               ? 1
               : 0;
}

int Player::CheckLocalYaku073() {
    if (LocalYakuGate(LocalYakuEntryGateCode(73))) return 0;
    return CheckToitoi() != 0 && NumberAndNinesTriplets(HandShape::Of(*this), 4) ? 1 : 0;
}

int Player::CheckLocalYaku074() {
    if (LocalYakuGate(LocalYakuEntryGateCode(74))) return 0;
    return CheckToitoi() != 0 && NumberAndNinesTriplets(HandShape::Of(*this), 7) ? 1 : 0;
}

int Player::CheckLocalYaku075() {
    if (LocalYakuGate(LocalYakuEntryGateCode(75))) return 0;
    const HandShape s = HandShape::Of(*this);
    if (s.HasChi() || s.pair[0] != kTileRed) return 0;
    // Only four identities can pass: East and the three 9s. There are four copies of a tile, so
    // none can form two triplets, and the four sets must therefore be one of each. CheckToitoi
    // below supplies the all-triplets half of that argument.
    if (!AllFirstTiles(s, [](TileCode t) { return t == kTileEast || (IsSuited(t) && TileNumber(t) == 8); }))
        return 0;
    return CheckToitoi() != 0 ? 1 : 0;
}

int Player::CheckLocalYaku076() {
    if (LocalYakuGate(LocalYakuEntryGateCode(76))) return 0;
    // Demands a full concealed hand before the seat's first discard; a meld would take tiles out
    // of the hand and make the count fall short.
    if (CountDiscards() != 0 || CountHandTiles() != kHandSlots) return 0;
    TileCode sorted[kHandSlots];
    for (int i = 0; i < kHandSlots; ++i) sorted[i] = TileIdentity(hand[i]);
    SortTileWords(sorted, kHandSlots);
    // Sorting brings equal and close tiles together, so comparing neighbours is enough. Any pair
    // fails, and so do suited tiles one or two apart: 0x0400 with 0x0402 is refused, 0x0400 with
    // 0x0403 passes. Honours have adjacent codes without being connected, hence the IsSuited test.
    // The comparisons look upward only and need ascending order.
    for (int i = 0; i + 1 < kHandSlots; ++i) {
        const TileCode a = sorted[i], b = sorted[i + 1];
        if (a == b) return 0;
        if (IsSuited(a) && (b == a + 1 || b == a + 2)) return 0;
    }
    return 1;
}

int Player::CheckLocalYaku077() {
    if (LocalYakuGate(LocalYakuEntryGateCode(77))) return 0;
    if (CountDiscards() != 0 || CountHandTiles() != kHandSlots) return 0;
    TileCode sorted[kHandSlots];
    for (int i = 0; i < kHandSlots; ++i) {
        sorted[i] = TileIdentity(hand[i]);
        if (IsHonour(sorted[i])) return 0;
    }
    SortTileWords(sorted, kHandSlots);
    // Within a suit each tile must be exactly two above the one before, which also rules out
    // duplicates. A suit can then hold at most five tiles, 1-3-5-7-9, so fourteen tiles split
    // five, five and four, for example 1-3-5-7-9 twice and 2-4-6-8 once. The step between two
    // suits is not checked.
    for (int i = 0; i + 1 < kHandSlots; ++i) {
        const TileCode a = sorted[i], b = sorted[i + 1];
        if (TileKind(a) == TileKind(b) && b != a + 2) return 0;
    }
    return 1;
}

int Player::CheckLocalYaku078() {
    if (LocalYakuGate(LocalYakuEntryGateCode(78))) return 0;
    // 0x0406 is the 7 of its suit, since numbers start at 0. TileIdentity is applied so that the
    // comparison is between tile types and not raw tile words.
    return riichi && replacementCount != 0 && TileIdentity(winningTile) == 0x0406 ? 1 : 0;
}

int Player::CheckLocalYaku079() {
    if (LocalYakuGate(LocalYakuEntryGateCode(79))) return 0;
    return riichi && replacementCount != 0 && TileIdentity(winningTile) == 0x0800 ? 1 : 0;
}

int Player::CheckLocalYaku080() {
    if (LocalYakuGate(LocalYakuEntryGateCode(80))) return 0;
    const int round = TableState::GetInstance()->RoundWind;
    // The two wind values may be held either way round, and both cases need the same sets below.
    // The fourth set and the pair are left free.
    if (!((round == 2 && seatWind == 3) || (round == 3 && seatWind == 2))) return 0;
    const HandShape s = HandShape::Of(*this);
    for (TileCode t : {kTileSouth, kTileWest, kTileRed})
        if (!s.HasSet(t, kFirstTile, kFirstTile)) return 0;
    return 1;
}

int Player::CheckLocalYaku081() {
    if (LocalYakuGate(LocalYakuEntryGateCode(81))) return 0;
    // Only the result 2 from CheckRiichiYaku qualifies; any other nonzero result is not enough.
    // Entry 108 makes the same demand but pairs it with CheckHaitei and pays double.
    return CheckRiichiYaku() == 2 && CheckHoutei() != 0 ? 1 : 0;
}

int Player::CheckLocalYaku082() {
    if (LocalYakuGate(LocalYakuEntryGateCode(82))) return 0;
    const HandShape s = HandShape::Of(*this);
    // Four melds would leave no group in the hand to hold the two-sided wait tested at the end.
    if (s.meldCount >= 4) return 0;
    int kans = 0;
    for (int i = 0; i < s.meldCount; ++i) {
        const int type = s.melds[i].type;
        // A pon or an open or added kan ends the check, and a concealed kan is accepted only if it
        // is East. A chi meets neither condition and passes through.
        if (type == kMeldPon || type == kMeldOpenKan || type == kMeldAddedKan) return 0;
        if (type == kMeldConcealedKan) {
            if (s.melds[i].tiles[0] != kTileEast) return 0;
            ++kans;
        }
    }
    if (kans == 0) return 0;
    // Triplets inside the hand are refused too, so the East kan is the only set that is not a
    // sequence.
    for (int i = 0; i < s.groupCount; ++i)
        if (s.groups[i].IsTriplet()) return 0;
    return s.HasTwoSidedWait(TileIdentity(winningTile)) ? 1 : 0;
}

int Player::CheckLocalYaku083() {
    if (LocalYakuGate(LocalYakuEntryGateCode(83))) return 0;
    // With four melds only the pair remains in the hand. Using <= 2 accepts a count of one as well
    // as two.
    return GetMeldCount() == 4 && CountHandTiles() <= 2 && TileIdentity(winningTile) == kTileWhite ? 1 : 0;
}

int Player::CheckLocalYaku084() {
    if (LocalYakuGate(LocalYakuEntryGateCode(84))) return 0;
    if (AllMeldsConcealedKans()) return 0;
    // Fills the shared `work` buffer that `w` points into. Reading `w` before this call, or after
    // another call that refills `work`, would show a different hand.
    CopyHandWithMelds();
    const TileCode* w = work;
    // The sorted whole hand: eight tiles of one suit, then South and North.
    const uint32_t kind = TileKind(w[0]);
    if (!IsSuited(w[0])) return 0;
    static constexpr unsigned kNumbers[8] = {0, 0, 0, 4, 5, 5, 7, 7};
    for (int i = 0; i < 8; ++i)
        if (w[i] != kind + kNumbers[i]) return 0;
    for (int i = 8; i < 11; ++i)
        if (w[i] != kTileSouth) return 0;
    for (int i = 11; i < 14; ++i)
        if (w[i] != kTileNorth) return 0;
    return 1;
}

int Player::CheckLocalYaku085() {
    if (LocalYakuGate(LocalYakuEntryGateCode(85))) return 0;
    // Never awarded: the third kan the yaku asks for names no tile.
    return 0;
}

int Player::CheckLocalYaku086() {
    if (LocalYakuGate(LocalYakuEntryGateCode(86))) return 0;
    // TwoEachOf reads `work`, so the copy has to come first. The codes 0x0401 to 0x0407 are the
    // numbers 2 to 8, giving 22334455667788 in one suit.
    CopyHandForEval();
    return TwoEachOf(work, {0x0401, 0x0402, 0x0403, 0x0404, 0x0405, 0x0406, 0x0407}) ? 1 : 0;
}

int Player::CheckLocalYaku087() {
    if (LocalYakuGate(LocalYakuEntryGateCode(87))) return 0;
    const HandShape s = HandShape::Of(*this);
    // Guarantees four sets, so the pair and the set tiles fill `items` exactly.
    if (!s.AllTriplets()) return 0;
    if (!InList(s.pair[0], {0x0400, 0x0404, 0x0406, 0x0408})) return 0;
    TileCode items[5];
    int n = 0;
    items[n++] = s.pair[0];
    for (int i = 0; i < s.meldCount; ++i) items[n++] = s.melds[i].tiles[0];
    for (int i = 0; i < s.groupCount; ++i) items[n++] = s.groups[i].first;
    // Five different tiles are required and there are only five items, so each must occur once. As
    // the pair is limited to the 1, 5, 7 or 9, Red is always a triplet or kan, and the remaining
    // three numbers are the other sets. The TileCode braces give the list a single element type,
    // which the loop needs.
    for (TileCode t : {TileCode{0x0400}, TileCode{0x0404}, TileCode{0x0406}, TileCode{0x0408}, kTileRed})
        if (CountTile(items, n, t) == 0) return 0;
    return 1;
}

int Player::CheckLocalYaku088() {
    if (LocalYakuGate(LocalYakuEntryGateCode(88))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode tiles[14];
    // Looks at whole sets and not just first tiles: 3-4-5 starts on an allowed 3 but ends on a 5,
    // which is not in the list.
    const int n = s.AllTiles(tiles);
    if (!AllPass(tiles, n, [](TileCode t) {
            return InList(t, {0x0401, 0x0402, 0x0403, 0x0405, 0x0407, kTileRed});
        }))
        return 0;
    return CountTile(tiles, n, kTileRed) > 0 ? 1 : 0;
}

int Player::CheckLocalYaku089() {
    if (LocalYakuGate(LocalYakuEntryGateCode(89))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode tiles[14];
    const int n = s.AllTiles(tiles);
    return AllPass(tiles, n, [](TileCode t) {
               // Zero-based, so the 1s and 8s are excluded while 2 to 7 and 9 pass.
               return TileKind(t) == kKindBamboo && TileNumber(t) >= 1 && TileNumber(t) != 7;
           })
               ? 1
               : 0;
}

int Player::CheckLocalYaku090() {
    if (LocalYakuGate(LocalYakuEntryGateCode(90))) return 0;
    const TileCode seat = GetSeatWindTile();
    const HandShape s = HandShape::Of(*this);
    // Four permitted identities for four triplets mean each one appears exactly once, by the same
    // copy-count argument as in entry 75. The pair is not restricted. Entry 91 works alike, with
    // White in place of 0x0400.
    if (!AllFirstTiles(s, [seat](TileCode t) { return InList(t, {0x0400, 0x0800, 0x0804, seat}); }))
        return 0;
    return CheckToitoi() != 0 ? 1 : 0;
}

int Player::CheckLocalYaku091() {
    if (LocalYakuGate(LocalYakuEntryGateCode(91))) return 0;
    const TileCode seat = GetSeatWindTile();
    const HandShape s = HandShape::Of(*this);
    if (!AllFirstTiles(s, [seat](TileCode t) { return InList(t, {kTileWhite, 0x0800, 0x0804, seat}); }))
        return 0;
    return CheckToitoi() != 0 ? 1 : 0;
}

int Player::CheckLocalYaku092() {
    if (LocalYakuGate(LocalYakuEntryGateCode(92))) return 0;
    // Never awarded.
    return 0;
}

int Player::CheckLocalYaku093() {
    if (LocalYakuGate(LocalYakuEntryGateCode(93))) return 0;
    CopyHandForEval();
    // The first three codes have number 0, so they are the 1s of the three suits; with the four
    // winds they make the seven pairs.
    return TwoEachOf(work, {0x1000, 0x0800, 0x0400, kTileEast, kTileSouth, kTileWest, kTileNorth}) ? 1 : 0;
}

int Player::CheckLocalYaku094() {
    if (LocalYakuGate(LocalYakuEntryGateCode(94))) return 0;
    TileCode p[4];
    HandShape::Of(*this).SequencePlaces(p);
    if (!IsSuited(p[0])) return 0;
    // Fixing every later place to p[0] + i settles its suit as well, so only p[0] needs the
    // IsSuited test. 123, 234, 345 and 456 pass. The places are compared in the order
    // SequencePlaces returns them, with no sort here.
    for (int i = 1; i < 4; ++i)
        if (p[i] != p[0] + static_cast<TileCode>(i)) return 0;
    return 1;
}

int Player::CheckLocalYaku095() {
    if (LocalYakuGate(LocalYakuEntryGateCode(95))) return 0;
    const HandShape s = HandShape::Of(*this);
    if (!s.concealed) return 0;
    TileCode triplets[4];
    const int nt = s.Triplets(triplets);
    // Each of the two winds may be a triplet or the pair. The straight below takes three sets, so
    // in a hand that passes, one wind is the triplet and the other the pair.
    for (TileCode wind : {kTileEast, kTileNorth})
        if (CountTile(triplets, nt, wind) == 0 && s.pair[0] != wind) return 0;
    TileCode seq[4];
    const int ns = s.Sequences(seq);
    return HasStraight(seq, ns) ? 1 : 0;
}

int Player::CheckLocalYaku096() {
    if (LocalYakuGate(LocalYakuEntryGateCode(96))) return 0;
    const HandShape s = HandShape::Of(*this);
    // The kan and the pair leave three sets, just enough for the straight that CheckIttsu looks
    // for. The suit of the straight is not restricted.
    if (s.pair[0] != kTileNorth || !HasKanOf(s, kTileGreen)) return 0;
    return CheckIttsu() != 0 ? 1 : 0;
}

int Player::CheckLocalYaku097() {
    if (LocalYakuGate(LocalYakuEntryGateCode(97))) return 0;
    const HandShape s = HandShape::Of(*this);
    if (s.pair[0] != kTileNorth || !HasKanOf(s, kTileGreen)) return 0;
    return CheckIttsu() != 0 ? 1 : 0;
}

int Player::CheckLocalYaku098() {
    if (LocalYakuGate(LocalYakuEntryGateCode(98))) return 0;
    const HandShape s = HandShape::Of(*this);
    bool circlesOne = false, eastKan = false, greenKan = false;
    for (int i = 0; i < s.meldCount; ++i) {
        const MeldRecord& m = s.melds[i];
        if (m.type == kMeldPon && m.tiles[0] == 0x0800) circlesOne = true;
        if ((m.type == kMeldOpenKan || m.type == kMeldAddedKan) && m.tiles[0] == kTileEast) eastKan = true;
        if (m.type == kMeldConcealedKan && m.tiles[0] == kTileGreen) greenKan = true;
    }
    for (int i = 0; i < s.groupCount; ++i)
        if (s.groups[i].IsTriplet() && s.groups[i].first == 0x0800) circlesOne = true;
    if (!circlesOne || !eastKan || !greenKan) return 0;
    return CheckIttsu() != 0 && CheckHonitsu() != 0 ? 1 : 0;
}

int Player::CheckLocalYaku099() {
    if (LocalYakuGate(LocalYakuEntryGateCode(99))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode tiles[14];
    const int n = s.PairAndFirstTiles(tiles, false);
    // A set never spans two suits, so its first tile settles the suit of the whole set. Sequences
    // are allowed.
    return AllPass(tiles, n, [](TileCode t) { return TileKind(t) == kKindCharacters; }) ? 1 : 0;
}

int Player::CheckLocalYaku100() {
    if (LocalYakuGate(LocalYakuEntryGateCode(100))) return 0;
    const HandShape s = HandShape::Of(*this);
    if (!s.concealed) return 0;
    TileCode tiles[14];
    const int n = s.AllTiles(tiles);
    // Starting at index 0 makes the first tile prove that it is suited before the others are
    // matched to its kind.
    for (int i = 0; i < n; ++i)
        if (!IsSuited(tiles[i]) || TileKind(tiles[i]) != TileKind(tiles[0])) return 0;
    return s.Total() == 99 ? 1 : 0;
}

int Player::CheckLocalYaku101() {
    if (LocalYakuGate(LocalYakuEntryGateCode(101))) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode tiles[14];
    const int n = s.PairAndFirstTiles(tiles, false);
    return AllPass(tiles, n, [](TileCode t) { return TileKind(t) == kKindCharacters; }) ? 1 : 0;
}

int Player::CheckLocalYaku102() {
    if (LocalYakuGate(LocalYakuEntryGateCode(102))) return 0;
    // Never awarded.
    return 0;
}

int Player::CheckLocalYaku103() {
    if (LocalYakuGate(LocalYakuEntryGateCode(103))) return 0;
    const HandShape s = HandShape::Of(*this);
    if (s.HasChi()) return 0;
    TileCode t[4];
    if (s.Triplets(t) != 4) return 0;
    for (int i = 0; i < 4; ++i)
        if (!IsSuited(t[i]) || TileKind(t[i]) != TileKind(t[0])) return 0;
    // Triplets are gathered in no assumed order, so they are sorted before the gaps are measured.
    // Starts of 1, 2 or 3 can pass: 1-3-5-7, 2-4-6-8 and 3-5-7-9. The pair may be anything.
    SortAscending(t, 4);
    for (int i = 1; i < 4; ++i)
        if (t[i] != t[i - 1] + 2) return 0;
    return 1;
}

int Player::CheckLocalYaku104() {
    if (LocalYakuGate(LocalYakuEntryGateCode(104))) return 0;
    const HandShape s = HandShape::Of(*this);
    for (int i = 0; i < s.meldCount; ++i)
        if (s.melds[i].type != kMeldChi) return 0;
    for (int i = 0; i < s.groupCount; ++i)
        if (!s.groups[i].IsSequence()) return 0;
    TileCode seq[4];
    if (s.Sequences(seq) != 4) return 0;
    for (int i = 0; i < 4; ++i)
        if (!IsSuited(seq[i]) || TileKind(seq[i]) != TileKind(seq[0])) return 0;
    SortAscending(seq, 4);
    // After sorting, the first tiles must have numbers 0, 2, 4 and 6, so the only hand shape
    // accepted is 123, 345, 567, 789 in one suit with a free pair.
    for (int i = 0; i < 4; ++i)
        if (TileNumber(seq[i]) != static_cast<unsigned>(2 * i)) return 0;
    return 1;
}

int Player::CheckLocalYaku105() {
    if (LocalYakuGate(LocalYakuEntryGateCode(105))) return 0;
    return seatWind == 1 && CountDiscards() == 0 && replacementCount != 0 ? 1 : 0;
}

int Player::CheckLocalYaku106() {
    if (LocalYakuGate(LocalYakuEntryGateCode(106))) return 0;
    if (!AllMeldsConcealedKans() || CheckChinitsu() == 0) return 0;
    int numbers[9] = {};
    // CheckChinitsu has already fixed a single suit, so counting by number alone is enough. Empty
    // slots have identity 0 and are skipped, and the % 9 keeps the index inside the array.
    for (TileCode t : hand)
        if (TileIdentity(t) != 0) ++numbers[TileNumber(t) % 9];
    // Four 4s, four 6s and at least one each of 2, 3, 5, 7 and 8 account for thirteen tiles. The
    // fourteenth is not tested.
    if (numbers[3] < 4 || numbers[5] < 4) return 0;
    for (int k : {1, 2, 4, 6, 7})
        if (numbers[k] < 1) return 0;
    return 1;
}

int Player::CheckLocalYaku107() {
    if (LocalYakuGate(LocalYakuEntryGateCode(107))) return 0;
    if (GetMeldCount() != 4 || TableState::GetInstance()->LiveTilesLeft != 0) return 0;
    // The loop has no count of its own and visits all of meldsWork, so the meld count of four must
    // be settled first.
    for (const MeldRecord& m : meldsWork)
        if (m.type != kMeldConcealedKan) return 0;
    return 1;
}

int Player::CheckLocalYaku108() {
    if (LocalYakuGate(LocalYakuEntryGateCode(108))) return 0;
    return CheckRiichiYaku() == 2 && CheckHaitei() != 0 ? 2 : 0;
}

int Player::CheckLocalYaku109() {
    if (LocalYakuGate(LocalYakuEntryGateCode(109))) return 0;
    const HandShape s = HandShape::Of(*this);
    // The test below reads g[0] to g[3] without consulting groupCount, so it needs all four groups
    // to come from the hand.
    if (s.meldCount != 0) return 0;
    const HandGroup* g = s.groups;
    // Matches seven pairs of honours laid out in order and cut into threes: East East South, South
    // West West, North North White, White Green Green, then the pair Red Red. The places tested
    // pick out each of the seven honours once.
    return g[0].first == kTileEast && g[0].third == kTileSouth && g[1].middle == kTileWest &&
                   g[2].first == kTileNorth && g[2].third == kTileWhite && g[3].middle == kTileGreen &&
                   s.pair[0] == kTileRed
               ? 2
               : 0;
}

int Player::CheckLocalYaku110() {
    if (LocalYakuGate(LocalYakuEntryGateCode(110))) return 0;
    const HandShape s = HandShape::Of(*this);
    // Counts through the dragons by code, which relies on White, Green and Red being consecutive.
    // The fourth set and the pair are free.
    for (TileCode t = kTileWhite; t <= kTileRed; ++t)
        if (!HasKanOf(s, t)) return 0;
    return 2;
}

int Player::CheckLocalYaku111() {
    if (LocalYakuGate(LocalYakuEntryGateCode(111))) return 0;
    const HandShape s = HandShape::Of(*this);
    // Relies on the four wind codes being consecutive. Four kans use up all the sets, leaving only
    // the pair open.
    for (TileCode t = kTileEast; t <= kTileNorth; ++t)
        if (!HasKanOf(s, t)) return 0;
    return 2;
}

int Player::CheckLocalYaku112() {
    if (LocalYakuGate(LocalYakuEntryGateCode(112))) return 0;
    // Reads results that other checks have stored in yakumanSlots, so the Kokushi, Chiihou and
    // Tenhou slots must be filled before this check runs.
    return yakumanSlots[kSlotKokushi] != 0 &&
                   (yakumanSlots[kSlotChiihou] != 0 || yakumanSlots[kSlotTenhou] != 0)
               ? 3
               : 0;
}
