// Player: the regular and situational yaku and the dora counts. Each check reads the current
// decomposition (pairTiles, the hand groups of groupTiles, meldsWork) and returns its han.
//
// The seven-pairs layout puts the twelve tiles of six pairs into the group words; those are no
// runs or triplets, so the checks that look for runs or triplets never match it, while the
// checks that read tiles (tanyao, honroutou, honitsu, chinitsu, dora) read them as they are.

#include "options/config.h"
#include "rules/player.h"
#include "rules/table_state.h"

namespace {

// Config options are words rather than plain booleans (IsNineTerminals compares one with 0x4000),
// so anything nonzero counts as on here.
bool OptionOn(OptionId id) { return Config::GetInstance()->GetOption(id) != 0; }

// One hand group, in the order groupTiles stores it. An empty group is all zeros, and it is
// neither a triplet nor a sequence.
struct Group {
    TileCode a = 0, b = 0, c = 0;  // first, middle, third
    bool Empty() const { return a == 0; }
    bool Triplet() const { return a != 0 && a == c; }
    // Compares just the outer tiles. In the seven-pairs layout a group reads A A B or B C C, which
    // also passes this test, so checks that look for runs must return on sevenPairs first.
    bool Sequence() const { return a != c; }
};

// The current decomposition in a form the checks read quickly.
struct Shape {
    int meldCount = 0;
    // Four less the melds, clamped to 0..4. Entries of groups from this index on are not part of
    // the hand and must not be read as such.
    int handGroups = 0;
    Group groups[4];
    const MeldRecord* melds = nullptr;
    TileCode pair = 0;
    bool concealed = true;
    bool sevenPairs = false;

    // groupTiles is stored by column: words 0-3 are the first tiles, 4-7 the middle ones and 8-11
    // the third ones. Group 1 is therefore words 1, 5 and 9.
    explicit Shape(const Player& p) {
        meldCount = p.GetMeldCount();
        handGroups = 4 - meldCount;
        if (handGroups < 0) handGroups = 0;
        if (handGroups > 4) handGroups = 4;
        for (int g = 0; g < 4; ++g) groups[g] = Group{p.groupTiles[g], p.groupTiles[g + 4], p.groupTiles[g + 8]};
        // A pointer, not a copy, to the working melds. HasYakuForEveryWait swaps one of them for
        // an unrelated chi and scores again, so a check that should notice the swap has to read
        // these and not Player::melds.
        melds = p.meldsWork;
        pair = p.pairTiles[0];
        concealed = p.AllMeldsConcealedKans();
        sevenPairs = p.sevenPairsLayout != 0;
    }
    int Closed(int concealedHan, int openHan) const { return concealed ? concealedHan : openHan; }

    // Calls f(tile) for every tile of the pair, the melds' first three words and the groups.
    template <class F>
    void ForEachTile(F f) const {
        // The pair's first word stands for both tiles. Nothing is filtered here, so an empty pair
        // or group reaches f as 0 and the callback must cope with it.
        f(pair);
        f(pair);
        for (int m = 0; m < meldCount; ++m) {
            // A kan's fourth tile equals the other three, so leaving it out cannot change a check
            // that asks what sort of tiles the hand holds. The dora counts need it and walk the
            // melds themselves.
            for (int k = 0; k < 3; ++k) f(melds[m].tiles[k]);
        }
        for (int g = 0; g < handGroups; ++g) {
            f(groups[g].a);
            f(groups[g].b);
            f(groups[g].c);
        }
    }
    // First tiles of the chi melds and the sequence groups.
    int Runs(TileCode out[4]) const {
        // Melds and hand groups together make at most four entries as long as there are no more
        // than four melds, so out cannot overflow.
        int n = 0;
        for (int m = 0; m < meldCount; ++m) {
            if (melds[m].type == kMeldChi) out[n++] = melds[m].tiles[0];
        }
        for (int g = 0; g < handGroups; ++g) {
            if (!groups[g].Empty() && groups[g].Sequence()) out[n++] = groups[g].a;
        }
        return n;
    }
    // First tiles of the melds other than chi and the triplet groups.
    int Triplets(TileCode out[4]) const {
        int n = 0;
        for (int m = 0; m < meldCount; ++m) {
            // Pons and kans of either sort land here, so a kan serves as a triplet in the checks
            // built on this list.
            if (melds[m].type != kMeldChi) out[n++] = melds[m].tiles[0];
        }
        for (int g = 0; g < handGroups; ++g) {
            if (groups[g].Triplet()) out[n++] = groups[g].a;
        }
        return n;
    }
};

// Compares whole words, so a tile carrying a flag bit would not match its plain code.
bool HasTile(const TileCode* v, int n, TileCode t) {
    for (int i = 0; i < n; ++i) {
        if (v[i] == t) return true;
    }
    return false;
}

// Three of the values have the same number in the three suits.
bool SameNumberInThreeSuits(const TileCode* v, int n) {
    // Each suited value offers its number, which is then looked up in all three suits. Numbers
    // count from 0: first tiles 0x1002, 0x0802 and 0x0402 are the runs 3-4-5 in characters,
    // circles and bamboo. A fourth value that does not fit is ignored.
    for (int i = 0; i < n; ++i) {
        const TileCode x = v[i];
        if (!IsSuited(x)) continue;
        const uint32_t num = TileNumber(x);
        if (HasTile(v, n, kKindCharacters | num) && HasTile(v, n, kKindCircles | num) &&
            HasTile(v, n, kKindBamboo | num)) {
            return true;
        }
    }
    return false;
}

bool ContainsTerminalOrHonour(TileCode a, TileCode b, TileCode c) {
    return IsTerminalOrHonour(a) || IsTerminalOrHonour(b) || IsTerminalOrHonour(c);
}

// Counts for a single indicator. The caller adds up the indicators, so two that point at the same
// tile count it twice. Melds are read as made, with flags stripped, while the group words are
// compared as they stand.
int CountDoraOf(const Player& p, const Shape& s, TileCode dora) {
    if (dora == 0) return 0;  // no tile under the indicator's place
    int n = 0;
    for (const MeldRecord& m : p.melds) {
        if (m.type == kMeldNone) continue;
        for (int k = 0; k < 3; ++k) n += TileIdentity(m.tiles[k]) == dora;
        // The fourth word is filled for a kan, so a kan of the dora tile adds 4.
        if (m.tiles[3] != 0) n += TileIdentity(m.tiles[3]) == dora;
    }
    for (int g = 0; g < s.handGroups; ++g) {
        n += (s.groups[g].a == dora) + (s.groups[g].b == dora) + (s.groups[g].c == dora);
    }
    n += (TileIdentity(p.pairTiles[0]) == dora) + (TileIdentity(p.pairTiles[1]) == dora);
    return n;
}

// Tiles of one identity among all four words of the melds as made, the hand groups and the pair.
int CountLocalDoraTiles(const Player& p, const Shape& s, TileCode id) {
    int n = 0;
    for (const MeldRecord& m : p.melds) {
        if (m.type == kMeldNone) continue;
        for (TileCode t : m.tiles) n += (t != 0 && TileIdentity(t) == id);
    }
    for (int g = 0; g < s.handGroups; ++g) {
        n += (s.groups[g].a == id) + (s.groups[g].b == id) + (s.groups[g].c == id);
    }
    n += (TileIdentity(p.pairTiles[0]) == id) + (TileIdentity(p.pairTiles[1]) == id);
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Situational yaku

int Player::CheckMenzenTsumo() { return AllMeldsConcealedKans() && tsumoFlag ? 1 : 0; }

// Returns 1 when the hand is four runs, the pair is worth nothing and the winning tile finished a
// two-sided wait in at least one of the runs.
int Player::CheckPinfu() {
    const Shape s(*this);
    // Pinfu wants a hand without any meld: a concealed kan brings fu.
    if (s.meldCount != 0 || s.sevenPairs) return 0;
    if (OptionOn(kOptionNoTsumoPinfu) && CheckMenzenTsumo()) return 0;
    for (int g = 0; g < 4; ++g) {
        // Rejects triplets, and empty groups too, since their words are both 0.
        if (s.groups[g].a == s.groups[g].b) return 0;
    }
    const TableState* table = TableState::GetInstance();
    if (s.pair == 0 || IsDragon(s.pair) || s.pair == table->GetRoundWindTile() || s.pair == GetSeatWindTile()) return 0;
    const TileCode t = TileIdentity(winningTile);
    for (int g = 0; g < 4; ++g) {
        const Group& x = s.groups[g];
        // The winning tile is the low end of the run. Number 8 is the nine: 7-8-9 won on the 7 was
        // an edge wait and fails, while 4-5-6 won on the 4 ends in number 5 and passes.
        if (x.a == t && x.b + 1 == x.c && TileNumber(x.c) != 8) return 1;
        // The mirror case at the high end: 1-2-3 won on the 3 ends in number 2 and fails. A win on
        // the middle tile matches neither line, so a closed wait gives no pinfu.
        if (x.c == t && x.a + 1 == x.b && TileNumber(x.c) != 2) return 1;
    }
    return 0;
}

int Player::CheckTanyao() {
    const Shape s(*this);
    if (!s.concealed && !OptionOn(kOptionOpenTanyao)) return 0;
    bool all = true;
    s.ForEachTile([&](TileCode t) { all = all && IsSimple(t); });
    return all ? 1 : 0;
}

// Needs no test for runs, because two equal triplets would take six copies of one tile. It stops
// at the first match, so a hand with two pairs of equal runs also gives 1 here; CheckRyanpeikou
// looks for that hand on its own.
int Player::CheckIipeikou() {
    const Shape s(*this);
    if (!s.concealed || s.sevenPairs) return 0;
    for (int i = 0; i < s.handGroups; ++i) {
        const Group& x = s.groups[i];
        if (x.Empty()) continue;
        for (int j = i + 1; j < s.handGroups; ++j) {
            const Group& y = s.groups[j];
            if (x.a == y.a && x.b == y.b && x.c == y.c) return 1;
        }
    }
    return 0;
}

// The seven-pairs layout must be left out, as a group's first word there belongs to a mere pair.
int Player::CountYakuhai() {
    const Shape s(*this);
    if (s.sevenPairs) return 0;
    const TileCode round = TableState::GetInstance()->GetRoundWindTile();
    const TileCode seat = GetSeatWindTile();
    // The three reasons add up: an east triplet held by the east seat in the east round is worth
    // 2.
    auto value = [&](TileCode t) { return (IsDragon(t) ? 1 : 0) + (t == round ? 1 : 0) + (t == seat ? 1 : 0); };
    int n = 0;
    for (int m = 0; m < s.meldCount; ++m) {
        if (s.melds[m].type != kMeldChi) n += value(s.melds[m].tiles[0]);
    }
    for (int g = 0; g < s.handGroups; ++g) {
        // The first tile is enough: honours form no runs, so a group starting with one is a
        // triplet, and a suited tile is worth 0.
        if (!s.groups[g].Empty()) n += value(s.groups[g].a);
    }
    return n;
}

// The meld condition matches the one CheckRiichi applies: concealed, or exactly one pon when the
// option allows it.
int Player::CheckRiichiYaku() {
    if (!riichi) return 0;
    bool allowed = AllMeldsConcealedKans();
    if (!allowed && OptionOn(kOptionRiichiAfterOnePon)) {
        allowed = GetMeldCount() == 1 && melds[0].type == kMeldPon;
    }
    if (!allowed) return 0;
    // Double riichi is read from the riichi mark on the seat's first discard, so that flag must
    // stay on the discard word.
    if (OptionOn(kOptionDoubleRiichiTwoHan) && (discards[0] & kTileRiichiDiscard)) return 2;
    return 1;
}

// Stricter than CheckRiichiYaku: a riichi declared after a pon earns no ippatsu, because the hand
// is not concealed.
int Player::CheckIppatsu() { return OptionOn(kOptionIppatsu) && AllMeldsConcealedKans() && ippatsu ? 1 : 0; }

// Exactly one replacement draw. Two or more belong to CheckMultiKanRinshan, so the two never score
// the same win.
int Player::CheckRinshanKaihou() { return OptionOn(kOptionRinshanKaihou) && replacementCount == 1 ? 1 : 0; }

int Player::CheckChankan() {
    return OptionOn(kOptionChankan) && TableState::GetInstance()->ChankanInProgress ? 1 : 0;
}

int Player::CheckHaitei() {
    return OptionOn(kOptionHaitei) && TableState::GetInstance()->LiveTilesLeft == 0 && tsumoFlag ? 1 : 0;
}

int Player::CheckHoutei() {
    return OptionOn(kOptionHoutei) && TableState::GetInstance()->LiveTilesLeft == 0 && ronFlag ? 1 : 0;
}

// The han equal the number of replacement draws, so three in a row give 3. No option switches this
// off.
int Player::CheckMultiKanRinshan() { return replacementCount >= 2 ? replacementCount : 0; }

// Seat wind 1 is the dealer, who is excluded. The win must be a ron before the seat's own first
// discard, with no call made by anyone in the hand.
int Player::CheckRenhouAsHan() {
    return OptionOn(kOptionRenhouFourHan) && CountDiscards() == 0 && seatWind != 1 &&
                   TableState::GetInstance()->CallsThisHand == 0 && ronFlag
               ? 4
               : 0;
}

// ---------------------------------------------------------------------------------------------
// Dora

int Player::CountDora() {
    // Adds red fives, revealed dora and ura dora. They are independent, so a red five that is also
    // the dora tile counts twice.
    const TableState* table = TableState::GetInstance();
    const Config* config = Config::GetInstance();
    const Shape s(*this);
    int count = 0;
    // Red fives: in the melds as made, in the hand, and the ron tile.
    const struct {
        OptionId option;
        TileCode five;
    } reds[3] = {{kOptionRedFiveCharacters, 0x1004}, {kOptionRedFiveCircles, 0x0804}, {kOptionRedFiveBamboo, 0x0404}};
    for (const auto& r : reds) {
        if (!config->GetOption(r.option)) continue;
        // Both the flag and the identity must match. The flag sits on the actual tile words, which
        // is why hand and melds are walked here instead of the decomposition.
        auto red = [&](TileCode t) { return (t & kTileRedFive) && TileIdentity(t) == r.five ? 1 : 0; };
        for (const MeldRecord& m : melds) {
            if (m.type == kMeldNone) continue;
            for (TileCode t : m.tiles) count += red(t);
        }
        for (TileCode t : hand) count += red(t);
        // On a ron the winning tile is not in the hand and is added separately. On a tsumo it is
        // already there, and adding it would count it twice.
        if (ronFlag) count += red(winningTile);
    }
    // Every revealed indicator.
    const int revealed = table->RevealedIndicatorCount();
    for (int i = 0; i < revealed; ++i) {
        count += CountDoraOf(*this, s, DoraFromIndicator(table->Wall[TableState::DoraIndicatorIndex(i)]));
    }
    // Ura indicators under them.
    if (s.concealed && riichi && config->GetOption(kOptionUraDora)) {
        // One ura for the first indicator and one more per replacement draw: two draws give 3. The
        // cap keeps the wall index within the indicator places.
        int n = config->GetOption(kOptionSingleUraIndicator) ? 1 : table->ReplacementDraws + 1;
        if (n > kDoraIndicatorCount) n = kDoraIndicatorCount;
        for (int i = 0; i < n; ++i) {
            count += CountDoraOf(*this, s, DoraFromIndicator(table->Wall[TableState::DoraIndicatorIndex(i) + 1]));
        }
    }
    return count;
}

// Counts complete sets of one seven of circles and one nine of characters, so the scarcer tile
// decides: three sevens and one nine give 1.
int Player::CountLocalDoraPinMan() {
    if (!OptionOn(kOptionDoraSevenCirclesNineCharacters)) return 0;
    const Shape s(*this);
    const int a = CountLocalDoraTiles(*this, s, 0x0806), b = CountLocalDoraTiles(*this, s, 0x1008);
    return a < b ? a : b;
}

// The same pairing with the one of bamboo. The sevens of circles are not used up by
// CountLocalDoraPinMan, so one tile can serve both counts.
int Player::CountLocalDoraPinSou() {
    if (!OptionOn(kOptionDoraSevenCirclesOneBamboo)) return 0;
    const Shape s(*this);
    const int a = CountLocalDoraTiles(*this, s, 0x0806), b = CountLocalDoraTiles(*this, s, 0x0400);
    return a < b ? a : b;
}

// ---------------------------------------------------------------------------------------------
// Standard yaku

int Player::CheckToitoi() {
    const Shape s(*this);
    if (s.sevenPairs) return 0;
    for (int m = 0; m < s.meldCount; ++m) {
        // First and third tile differ just in a chi; pons and kans pass.
        if (s.melds[m].tiles[0] != s.melds[m].tiles[2]) return 0;
    }
    for (int g = 0; g < s.handGroups; ++g) {
        if (!s.groups[g].Triplet()) return 0;
    }
    return 2;
}

int Player::CheckChanta() {
    const Shape s(*this);
    if (s.sevenPairs) {
        // Seven pairs: one tile of each pair must be a terminal or honour.
        const TileCode* g = groupTiles;
        // Lists the words in the order the pairs were laid down, across the groups: A A B, B C C,
        // D D E, E F F, then the pair. Tiles i and i + 1 are then one pair for each even i.
        const TileCode tiles[14] = {g[0], g[4], g[8], g[1], g[5], g[9], g[2], g[6], g[10], g[3], g[7], g[11],
                                    pairTiles[0], pairTiles[1]};
        for (int i = 0; i < 14; i += 2) {
            if (!IsTerminalOrHonour(tiles[i]) && !IsTerminalOrHonour(tiles[i + 1])) return 0;
        }
        return s.Closed(2, 1);
    }
    if (!IsTerminalOrHonour(s.pair)) return 0;
    for (int m = 0; m < s.meldCount; ++m) {
        const TileCode* t = s.melds[m].tiles;
        if (!ContainsTerminalOrHonour(t[0], t[1], t[2])) return 0;
    }
    for (int g = 0; g < s.handGroups; ++g) {
        // Neither a run nor a suited tile is required, so hands that satisfy CheckJunchan or
        // CheckHonroutou can pass here as well.
        if (!ContainsTerminalOrHonour(s.groups[g].a, s.groups[g].b, s.groups[g].c)) return 0;
    }
    return s.Closed(2, 1);
}

int Player::CheckSanshokuDoujun() {
    const Shape s(*this);
    if (s.sevenPairs) return 0;
    TileCode runs[4];
    const int n = s.Runs(runs);
    return SameNumberInThreeSuits(runs, n) ? s.Closed(2, 1) : 0;
}

int Player::CheckIttsu() {
    const Shape s(*this);
    if (s.sevenPairs) return 0;
    TileCode runs[4];
    const int n = s.Runs(runs);
    for (uint32_t kind : {kKindCharacters, kKindCircles, kKindBamboo}) {
        // Numbers 0, 3 and 6 start the runs 1-2-3, 4-5-6 and 7-8-9, and all three must be found in
        // the same suit.
        if (HasTile(runs, n, kind | 0) && HasTile(runs, n, kind | 3) && HasTile(runs, n, kind | 6)) return s.Closed(2, 1);
    }
    return 0;
}

int Player::CheckSanshokuDoukou() {
    const Shape s(*this);
    if (s.sevenPairs) return 0;
    TileCode triplets[4];
    const int n = s.Triplets(triplets);
    return SameNumberInThreeSuits(triplets, n) ? 2 : 0;
}

// Applies to seven pairs too, and the han do not drop for an open hand.
int Player::CheckHonroutou() {
    const Shape s(*this);
    bool all = true;
    s.ForEachTile([&](TileCode t) { all = all && IsTerminalOrHonour(t); });
    return all ? 2 : 0;
}

int Player::CheckSanankou() {
    const Shape s(*this);
    if (s.sevenPairs) return 0;
    const TableState* table = TableState::GetInstance();
    const TileCode discard = TileIdentity(table->CurrentDiscard);
    // On a ron the discard completes one group of this reading. When the reading puts it in a
    // run or in the pair, a triplet of the same tile was held whole and stays concealed.
    bool discardElsewhere = s.pair == discard;
    for (int g = 0; g < s.handGroups; ++g) {
        const Group& x = s.groups[g];
        if (!x.Empty() && x.Sequence() && (x.a == discard || x.b == discard || x.c == discard)) {
            discardElsewhere = true;
        }
    }
    int n = 0;
    for (int m = 0; m < s.meldCount; ++m) {
        // Among the melds just a concealed kan counts; pons and open kans were made with another
        // seat's tile.
        if (s.melds[m].type == kMeldConcealedKan) ++n;
    }
    for (int g = 0; g < s.handGroups; ++g) {
        const Group& x = s.groups[g];
        if (x.Empty() || x.a != x.b) continue;
        // On a ron, a triplet of the discard counts only if the discard has another place. Holding
        // 5-5-5-6-7 and winning on a 5 reads as 5-5-5 and 5-6-7: the run takes the discard and the
        // triplet stays concealed. Holding 5-5 and winning on the 5, it does not count.
        if (tsumoFlag || x.a != discard || discardElsewhere) ++n;
    }
    return n >= 3 ? 2 : 0;
}

int Player::CheckSankantsu() {
    const Shape s(*this);
    if (s.sevenPairs) return 0;
    int n = 0;
    for (int m = 0; m < s.meldCount; ++m) n += IsKanMeld(s.melds[m].type) ? 1 : 0;
    return n >= 3 ? 2 : 0;
}

int Player::CheckShousangen() {
    const Shape s(*this);
    if (s.sevenPairs || !IsDragon(s.pair)) return 0;
    int n = 0;
    for (int m = 0; m < s.meldCount; ++m) n += IsDragon(s.melds[m].tiles[0]) ? 1 : 0;
    for (int g = 0; g < s.handGroups; ++g) n += IsDragon(s.groups[g].a) ? 1 : 0;
    // The dragon triplets also score in CountYakuhai, so the usual hand gets 2 here and at least 1
    // for each of the two.
    return n >= 2 ? 2 : 0;
}

int Player::CheckChiitoitsu() { return sevenPairsLayout ? 1 : 0; }

int Player::CheckSanrenkou() {
    if (!OptionOn(kOptionSanrenkou)) return 0;
    const Shape s(*this);
    if (s.sevenPairs) return 0;
    TileCode v[4];
    const int n = s.Triplets(v);
    for (int i = 0; i < n; ++i) {
        // One honour triplet rules the hand out, even when the other three are consecutive.
        if (IsHonour(v[i])) return 0;
    }
    for (int i = 0; i < n; ++i) {
        // Adding 1 or 2 cannot cross into another suit: past the nine, 0x1008 + 1 is no tile's
        // code.
        if (HasTile(v, n, v[i] + 1) && HasTile(v, n, v[i] + 2)) return 2;
    }
    return 0;
}

int Player::CheckIsshokuSanjun() {
    if (!OptionOn(kOptionIsshokuSanjun)) return 0;
    const Shape s(*this);
    if (s.sevenPairs) return 0;
    TileCode runs[4];
    const int n = s.Runs(runs);
    for (int i = 0; i < n; ++i) {
        int same = 0;
        // The run itself is included in the count, so 3 means three equal runs; four also pass.
        for (int j = 0; j < n; ++j) same += runs[j] == runs[i];
        if (same >= 3) return s.Closed(2, 1);
    }
    return 0;
}

int Player::CheckRyanpeikou() {
    const Shape s(*this);
    // A concealed kan leaves the hand concealed but takes up a group, so four hand groups are
    // asked for separately.
    if (!s.concealed || s.sevenPairs || s.handGroups < 4) return 0;
    const Group* g = s.groups;
    auto same = [](const Group& x, const Group& y) { return !x.Empty() && x.a == y.a && x.b == y.b && x.c == y.c; };
    // Compares neighbours 0-1 and 2-3 and no other pairing, so the check relies on equal runs
    // standing side by side in groupTiles.
    if (!same(g[0], g[1]) || !same(g[2], g[3])) return 0;
    if (!OptionOn(kOptionRyanpeikouSameSequence)) {
        // Without the option the two pairs of runs must differ, so four copies of the same run are
        // turned down.
        if (g[0].a == g[2].a || g[0].b == g[2].b || g[0].c == g[2].c) return 0;
    }
    return 3;
}

int Player::CheckHonitsu() {
    const Shape s(*this);
    uint32_t suit = 0;
    bool oneSuit = true, honour = false;
    s.ForEachTile([&](TileCode t) {
        // An empty word is neither honour nor suit and must not set the suit.
        if (t == 0) return;
        if (IsHonour(t)) {
            honour = true;
        } else if (suit == 0) {
            suit = TileKind(t);
        } else if (TileKind(t) != suit) {
            oneSuit = false;
        }
    });
    // An honour is required here and forbidden in CheckChinitsu, so the two never both apply.
    return oneSuit && honour ? s.Closed(3, 2) : 0;
}

int Player::CheckJunchan() {
    const Shape s(*this);
    if (s.sevenPairs || !IsSuitedTerminal(s.pair)) return 0;
    auto pure = [](TileCode a, TileCode b, TileCode c) {
        // A single honour fails the group, which is what separates this from CheckChanta.
        return IsSuited(a) && IsSuited(b) && IsSuited(c) && (IsSuitedTerminal(a) || IsSuitedTerminal(b) || IsSuitedTerminal(c));
    };
    for (int m = 0; m < s.meldCount; ++m) {
        const TileCode* t = s.melds[m].tiles;
        if (!pure(t[0], t[1], t[2])) return 0;
    }
    for (int g = 0; g < s.handGroups; ++g) {
        if (!pure(s.groups[g].a, s.groups[g].b, s.groups[g].c)) return 0;
    }
    return s.Closed(3, 2);
}

// Starts as true and is cleared by the first tile that is not suited or is of a second suit. Seven
// pairs in one suit pass as well.
int Player::CheckChinitsu() {
    const Shape s(*this);
    uint32_t suit = 0;
    bool ok = true;
    s.ForEachTile([&](TileCode t) {
        if (!IsSuited(t)) {
            ok = false;
        } else if (suit == 0) {
            suit = TileKind(t);
        } else if (TileKind(t) != suit) {
            ok = false;
        }
    });
    return ok ? s.Closed(6, 5) : 0;
}
