// The standard yakuman checks. Each returns 0, 1 (yakuman) or 2 (double yakuman); the yakuman
// pass of the evaluation writes them into their slots and lets the double forms replace the
// single ones. Several are switched by the yaku options of option word 4, where a set bit often
// means off.

#include "options/config.h"
#include "rules/hand_shape.h"
#include "rules/player.h"
#include "rules/table_state.h"

namespace {

// Any non-zero value counts as on, so an id ending in Off or NoDouble makes its check return 0
// when set.
bool OptionOn(OptionId id) { return Config::GetInstance()->GetOption(id) != 0; }

// The two ends of the three suits (numbers 0 and 8) followed by the four winds and the three
// dragons, as plain identities to pass to CountTile.
constexpr TileCode kTerminalsAndHonours[13] = {0x1000, 0x1008, 0x0800, 0x0808, 0x0400,
                                                0x0408, 0x0200, 0x0201, 0x0202, 0x0203,
                                                0x0100, 0x0101, 0x0102};

// Thirteen orphans on the sorted winning hand: a terminal or honour pair among neighbours and
// all thirteen terminal and honour identities present.
bool IsThirteenOrphansHand(const TileCode* w) {
    // Comparing neighbours finds a pair just because the caller passes a sorted hand; the test for
    // 0 keeps two empty slots from counting as one.
    bool pair = false;
    for (int i = 0; i + 1 < Player::kHandSlots; ++i)
        if (w[i] != 0 && w[i] == w[i + 1] && IsTerminalOrHonour(w[i])) pair = true;
    if (!pair) return false;
    // Thirteen identities plus the second copy found above fill the whole winning hand, so
    // presence is enough and no upper count is needed.
    for (TileCode t : kTerminalsAndHonours)
        if (CountTile(w, Player::kHandSlots, t) == 0) return false;
    return true;
}

// The winning hand is exactly two of each of the seven identities first..first+6.
bool IsTwoEachOfRun(const TileCode* w, TileCode first) {
    // Seven identities twice make fourteen tiles, so a match leaves no room for another tile.
    for (int i = 0; i < 7; ++i)
        if (CountTile(w, Player::kHandSlots, first + i) != 2) return false;
    return true;
}

bool IsGreen(TileCode t) {
    // Numbers start at 0, so 0x0401 is the two of its suit; the cases are 2, 3, 4, 6 and 8 and the
    // green dragon. An empty slot, 0, falls to the default.
    switch (t) {
        case kTileGreen:
        case 0x0401:
        case 0x0402:
        case 0x0403:
        case 0x0405:
        case 0x0407:
            return true;
        default:
            return false;
    }
}

// The winds (or dragons) shown by the middle tiles of the melds and hand groups, as bits.
unsigned MiddleTileBits(const HandShape& s, uint32_t kind) {
    // Honours form no sequences, so the middle tile stands for its whole set. All four winds give
    // 0xF and all three dragons 0x7.
    unsigned bits = 0;
    auto add = [&](TileCode t) {
        if (TileKind(t) == kind) bits |= 1u << TileNumber(t);
    };
    for (int i = 0; i < s.meldCount; ++i) add(s.melds[i].tiles[1]);
    for (int i = 0; i < s.groupCount; ++i) add(s.groups[i].middle);
    return bits;
}

// Four values, none an honour, sorted, form consecutive identities.
bool FourConsecutive(TileCode* v, int n) {
    // The array is sorted in place, and CheckFourTripletRunWithPair relies on that. A run can't
    // cross suits: 0x0808 + 1 is 0x0809, which starts no other suit.
    if (n != 4) return false;
    for (int i = 0; i < n; ++i)
        if (!IsSuited(v[i])) return false;
    SortAscending(v, n);
    for (int i = 0; i + 1 < n; ++i)
        if (v[i + 1] != v[i] + 1) return false;
    return true;
}

}  // namespace

int Player::CheckKokushi() {
    CopyHandForEval();
    return IsThirteenOrphansHand(work) ? 1 : 0;
}

int Player::CheckKokushiThirteenWait() {
    if (OptionOn(kOptionThirteenWaitNoDouble)) return 0;
    CopyHandForEval();
    if (!IsThirteenOrphansHand(work)) return 0;
    // Two copies of the winning tile mean it completed the pair, so the hand before it held
    // thirteen different tiles and waited on all of them.
    return CountTile(work, kHandSlots, TileIdentity(winningTile)) == 2 ? 2 : 0;
}

int Player::CheckSuuankou() {
    const HandShape s = HandShape::Of(*this);
    if (!s.concealed) return 0;
    // A ron tile that completes a triplet would leave that triplet not fully concealed, so a win
    // by discard counts only when the discard went into the pair.
    if (ronFlag && s.pair[0] != TileIdentity(TableState::GetInstance()->CurrentDiscard)) return 0;
    // Equal first and middle tiles tell a triplet from a sequence; an unfilled group, with first
    // 0, fails too.
    for (int i = 0; i < s.groupCount; ++i)
        if (s.groups[i].first == 0 || s.groups[i].first != s.groups[i].middle) return 0;
    return 1;
}

int Player::CheckSuuankouTanki() {
    if (OptionOn(kOptionSuuankouTankiNoDouble)) return 0;
    if (CheckSuuankou() == 0) return 0;
    // A self-drawn win passes CheckSuuankou whichever set it completed, so this comparison is what
    // singles out the pair wait.
    return TileIdentity(winningTile) == TileIdentity(pairTiles[0]) ? 2 : 0;
}

int Player::CheckDaisangen() {
    const HandShape s = HandShape::Of(*this);
    return MiddleTileBits(s, kKindDragons) == 0x7 ? 1 : 0;
}

int Player::CheckShousuushii() {
    const HandShape s = HandShape::Of(*this);
    // The pair must be a wind before its number is used as a bit, since a tile of another kind
    // would set a false one. With sets of winds 0, 1 and 2 the bits are 0x7, and a pair of wind 3
    // adds 0x8 to reach 0xF.
    if (!IsWind(s.pair[0])) return 0;
    const unsigned bits = MiddleTileBits(s, kKindWinds) | (1u << TileNumber(s.pair[0]));
    return bits == 0xF ? 1 : 0;
}

int Player::CheckTsuuiisou() {
    const HandShape s = HandShape::Of(*this);
    if (s.pair[0] == 0 || !IsHonour(s.pair[0])) return 0;
    // The count comes from the shape but the tiles from the player's own melds, hence TileIdentity
    // on each. Three tiles are enough for a kan, whose fourth is another copy.
    for (int i = 0; i < s.meldCount; ++i) {
        if (melds[i].type == kMeldChi) return 0;
        for (int k = 0; k < 3; ++k)
            if (IsSuited(TileIdentity(melds[i].tiles[k]))) return 0;
    }
    for (int i = 0; i < s.groupCount; ++i) {
        const HandGroup& g = s.groups[i];
        if (!IsHonour(g.first) || !IsHonour(g.middle) || !IsHonour(g.third)) return 0;
        // Honour codes are consecutive numbers too, so being honours is not enough; the first two
        // tiles must also be the same.
        if (g.first != g.middle) return 0;
    }
    return 1;
}

int Player::CheckChinroutou() {
    const HandShape s = HandShape::Of(*this);
    if (!IsSuitedTerminal(s.pair[0])) return 0;
    for (int i = 0; i < s.meldCount; ++i) {
        if (melds[i].type == kMeldChi) return 0;
        // The chi test is followed by a comparison of the second and third tiles, so one terminal
        // identity has to fill both places.
        const TileCode second = TileIdentity(melds[i].tiles[1]);
        if (!IsSuitedTerminal(second) || second != TileIdentity(melds[i].tiles[2])) return 0;
    }
    for (int i = 0; i < s.groupCount; ++i) {
        const HandGroup& g = s.groups[i];
        for (int place = 0; place < 3; ++place)
            if (g.At(place) != 0 && !IsSuitedTerminal(g.At(place))) return 0;
        if (g.first != g.middle) return 0;
    }
    return 1;
}

int Player::CheckRyuuiisou() {
    const HandShape s = HandShape::Of(*this);
    if (!IsGreen(s.pair[0])) return 0;
    for (int i = 0; i < s.meldCount; ++i)
        for (int k = 0; k < 3; ++k)
            if (!IsGreen(TileIdentity(melds[i].tiles[k]))) return 0;
    // The option is consulted for the groups in the hand alone; the pair and the melds have passed
    // IsGreen by now, which accepts the green dragon.
    const bool dragonInHand = OptionOn(kOptionAllGreenDragonSet);
    for (int i = 0; i < s.groupCount; ++i)
        for (int place = 0; place < 3; ++place) {
            const TileCode t = s.groups[i].At(place);
            if (!IsGreen(t) || (t == kTileGreen && !dragonInHand)) return 0;
        }
    return 1;
}

int Player::CheckSuukantsu() {
    if (GetMeldCount() != 4) return 0;
    for (int i = 0; i < kMelds; ++i)
        if (!IsKanMeld(meldsWork[i].type)) return 0;
    return 1;
}

int Player::CheckChuuren() {
    CopyHandForEval();
    // With the option on, the first tile chooses the suit the others must share; otherwise only
    // characters qualify. An honour there still fails at IsSuited below.
    const uint32_t kind = OptionOn(kOptionNineGatesAnySuit) ? TileKind(work[0]) : kKindCharacters;
    int numbers[9] = {};
    for (int i = 0; i < kHandSlots; ++i) {
        // An empty slot returns 0, so a hand with called tiles fails here. The limit of 8 also
        // keeps the index inside numbers.
        if (work[i] == 0 || TileKind(work[i]) != kind || !IsSuited(work[i]) || TileNumber(work[i]) > 8)
            return 0;
        ++numbers[TileNumber(work[i])];
    }
    // Three of each end and one of each number between make 3 + 7 + 3 = 13 tiles, which leaves the
    // fourteenth free to repeat any number of the suit.
    if (numbers[0] < 3 || numbers[8] < 3) return 0;
    for (int n = 1; n < 8; ++n)
        if (numbers[n] < 1) return 0;
    return 1;
}

int Player::CheckPureChuuren() {
    if (OptionOn(kOptionPureNineGatesNoDouble)) return 0;
    if (CheckChuuren() == 0) return 0;
    const TileCode w = TileIdentity(winningTile);
    // This counts in work as CheckChuuren left it, so the call above must come first. Taking the
    // winning tile away must leave the bare 3-1-1-1-1-1-1-1-3 shape: an end tile then shows four
    // copies and an inner one two. If the extra tile is some other number, the count is one lower
    // and the result is 0.
    const int n = CountTile(work, kHandSlots, w);
    const bool terminal = TileNumber(w) == 0 || TileNumber(w) == 8;
    return (terminal ? n == 4 : n == 2) ? 2 : 0;
}

int Player::CheckChiihou() {
    const TableState* table = TableState::GetInstance();
    // Seat wind 1 is the dealer, whose first-turn win belongs to CheckTenhou. A call by any seat
    // ends the chance.
    return CountDiscards() == 0 && seatWind != 1 && table->CallsThisHand == 0 && tsumoFlag ? 1 : 0;
}

int Player::CheckRenhou() {
    if (OptionOn(kOptionRenhouYakumanOff)) return 0;
    const TableState* table = TableState::GetInstance();
    // The same first-turn conditions as CheckChiihou, but for a win on a discard.
    return CountDiscards() == 0 && seatWind != 1 && table->CallsThisHand == 0 && ronFlag ? 1 : 0;
}

int Player::CheckPaarenchan() {
    // Unlike most switches here, this one enables the yaku when set.
    if (!OptionOn(kOptionPaarenchan)) return 0;
    return seatWind == 1 && TableState::GetInstance()->DealerRepeats >= 8 ? 1 : 0;
}

int Player::CheckShiisanpuutaa() {
    if (OptionOn(kOptionShiisanpuutaaOff)) return 0;
    // No discard yet and a full set of hand tiles restrict this to the first draw with nothing
    // called.
    if (CountDiscards() != 0 || CountHandTiles() != kHandSlots) return 0;
    TileCode sorted[kHandSlots];
    for (int i = 0; i < kHandSlots; ++i) sorted[i] = TileIdentity(hand[i]);
    SortTileWords(sorted, kHandSlots);
    int pairAt = -1;
    for (int i = 0; i + 1 < kHandSlots && pairAt < 0; ++i)
        if (sorted[i] == sorted[i + 1]) pairAt = i;
    // A third copy of the paired tile is refused here. A second pair is left for the loop below,
    // which meets it as two equal tiles.
    if (pairAt < 0 || CountTile(sorted, kHandSlots, sorted[pairAt]) != 2) return 0;
    TileCode rest[kHandSlots - 1];
    for (int i = 0, n = 0; i < kHandSlots; ++i)
        if (i != pairAt) rest[n++] = sorted[i];
    for (int i = 0; i < kHandSlots - 1; ++i) {
        for (int j = 0; j < kHandSlots - 1; ++j) {
            if (i == j) continue;
            if (rest[i] == rest[j]) return 0;
            // Suited tiles one or two apart could grow into a sequence: 0x0800 with 0x0802 fails,
            // 0x0800 with 0x0803 passes. Honours are exempt, so neighbouring winds are no
            // obstacle.
            if (IsSuited(rest[i]) && (rest[j] == rest[i] + 1 || rest[j] == rest[i] + 2) &&
                TileNumber(rest[j]) <= 8)
                return 0;
        }
    }
    return 1;
}

int Player::CheckDaisharin() {
    if (OptionOn(kOptionDaisharinOff)) return 0;
    CopyHandForEval();
    // Starting at number 1, the run covers 0x0801 to 0x0807, the twos to the eights, without
    // either terminal.
    return IsTwoEachOfRun(work, 0x0801) ? 1 : 0;
}

int Player::CheckShousharin() {
    if (OptionOn(kOptionShousharinOff)) return 0;
    CopyHandForEval();
    // The two other places for a run of seven: ones to sevens from 0x0800, or threes to nines from
    // 0x0802.
    return IsTwoEachOfRun(work, 0x0800) || IsTwoEachOfRun(work, 0x0802) ? 1 : 0;
}

int Player::CheckSuurenkou() {
    if (OptionOn(kOptionSuurenkouOff)) return 0;
    const HandShape s = HandShape::Of(*this);
    // With chi and sequences excluded, the first tile can represent its whole set in firsts.
    if (s.HasChi()) return 0;
    for (int i = 0; i < s.groupCount; ++i)
        if (!s.groups[i].IsTriplet()) return 0;
    TileCode firsts[4];
    int n = 0;
    for (int i = 0; i < s.meldCount; ++i) firsts[n++] = s.melds[i].tiles[0];
    for (int i = 0; i < s.groupCount; ++i) firsts[n++] = s.groups[i].first;
    return FourConsecutive(firsts, n) ? 1 : 0;
}

int Player::CheckFourTripletRunWithPair() {
    if (OptionOn(kOptionSuurenkouOff) || OptionOn(kOptionFourTripletRunNoDouble)) return 0;
    const HandShape s = HandShape::Of(*this);
    TileCode triplets[4];
    const int n = s.Triplets(triplets);
    if (!FourConsecutive(triplets, n)) return 0;
    // FourConsecutive has sorted the triplets, so index 0 is the lowest and 3 the highest. For
    // triplets 0x0802 to 0x0805 the pair must be 0x0801 or 0x0806.
    return s.pair[0] + 1 == triplets[0] || s.pair[0] == triplets[3] + 1 ? 2 : 0;
}

int Player::CheckFourIdenticalSequences() {
    if (OptionOn(kOptionFourIdenticalSequencesOff)) return 0;
    const HandShape s = HandShape::Of(*this);
    if (!s.concealed || s.groupCount != 4) return 0;
    // In a sequence the third tile fixes the other two, so matching thirds is enough.
    for (int i = 0; i < 4; ++i)
        if (!s.groups[i].IsSequence() || s.groups[i].third != s.groups[0].third) return 0;
    return 1;
}

int Player::CheckKagaHyakumangoku() {
    if (OptionOn(kOptionKagaHyakumangokuOff)) return 0;
    const HandShape s = HandShape::Of(*this);
    if (!IsSuited(s.pair[0])) return 0;
    for (int i = 0; i < s.meldCount; ++i)
        if (TileKind(s.melds[i].tiles[0]) != kKindCharacters) return 0;
    for (int i = 0; i < s.groupCount; ++i)
        if (TileKind(s.groups[i].first) != kKindCharacters) return 0;
    return s.Total() >= 100 ? 1 : 0;
}

int Player::CheckDaisuushii() {
    const HandShape s = HandShape::Of(*this);
    // The pair is left out on purpose, unlike in CheckShousuushii: all four winds must be sets.
    if (MiddleTileBits(s, kKindWinds) != 0xF) return 0;
    return OptionOn(kOptionDaisuushiiSingle) ? 1 : 2;
}

int Player::CheckTenhou() {
    // The dealer plays first, so with no discard of their own and no calls there is no other
    // seat's tile to win on, and tsumoFlag need not be asked.
    if (CountDiscards() != 0 || seatWind != 1 || TableState::GetInstance()->CallsThisHand != 0)
        return 0;
    return OptionOn(kOptionTenhouSingle) ? 1 : 2;
}
