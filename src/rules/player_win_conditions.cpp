// Player: the win offers (ron, tsumo) with the every-wait rule, the riichi check and
// declaration, tenpai at an exhaustive draw and nagashi.

#include <cstring>

#include "options/config.h"
#include "rules/player.h"
#include "rules/table_state.h"

namespace {

constexpr int kYakumanTableMark = 257;

TableState* Table() { return TableState::GetInstance(); }
uint32_t Option(OptionId id) { return Config::GetInstance()->GetOption(id); }

TileCode KindAt(const TableState* table, int k) {
    return table->KindTable[k] != 0 ? table->KindTable[k] : TileIndexToCode(k);
}

// Han total of a table the way the every-wait rule totals it: words 6-111 without the mirror
// word and the two local dora words; a table of nothing but dora totals 0.
int TotalWithoutDora(const YakuResult& block) {
    int sum = 0;
    for (int w = kWordMenzenTsumo; w < YakuResult::kWords; ++w) {
        if (w == kWordMirrorDiscard || w == kWordLocalDoraPinMan || w == kWordLocalDoraPinSou) continue;
        sum += block[w];
    }
    return sum == block[kWordDora] ? 0 : sum;
}

// Keeps, word by word, what both tables hold (the kept value is the OR of the two).
void IntersectInto(YakuResult& common, const YakuResult& table) {
    for (int w = 0; w < YakuResult::kWords; ++w) {
        common[w] = common[w] != 0 && table[w] != 0 ? (common[w] | table[w]) : 0;
    }
}

// The common yaku of the completion tables, formed as each one is found. A yakuman completion
// holds a yaku whatever else it holds, so it constrains nothing: the regular completions decide,
// and a hand whose every completion is a yakuman passes.
struct CommonYaku {
    YakuResult common;
    bool haveRegular = false;
    bool haveYakuman = false;

    void Add(const YakuResult& table) {
        if (table[kWordHan] == kYakumanTableMark) {
            haveYakuman = true;
        } else if (!haveRegular) {
            common = table;
            haveRegular = true;
        } else {
            IntersectInto(common, table);
        }
    }
    int Result() const {
        if (haveRegular) return TotalWithoutDora(common) != 0 ? 1 : 0;
        return haveYakuman ? 1 : 0;
    }
};

// ---------------------------------------------------------------------------------------------
// Riichi search on per-kind counts

// True when the counts split into runs and triplets only.
bool FormsGroups(uint8_t* c, int from) {
    int k = from;
    while (k < kTileKinds && c[k] == 0) ++k;
    if (k == kTileKinds) return true;
    if (c[k] >= 3) {
        c[k] -= 3;
        const bool ok = FormsGroups(c, k);
        c[k] += 3;
        if (ok) return true;
    }
    if (k < 27 && k % 9 <= 6 && c[k + 1] > 0 && c[k + 2] > 0) {
        --c[k], --c[k + 1], --c[k + 2];
        const bool ok = FormsGroups(c, k);
        ++c[k], ++c[k + 1], ++c[k + 2];
        if (ok) return true;
    }
    return false;
}

// The number of work positions at which a pair can stand with the rest forming groups: a kind
// held c times offers c - 1 neighbouring equal slots, all of them with the same rest.
int CompletingPairPositions(uint8_t* c, int tiles) {
    if (tiles < 2 || (tiles - 2) % 3 != 0) return 0;
    int positions = 0;
    for (int k = 0; k < kTileKinds; ++k) {
        if (c[k] < 2) continue;
        c[k] -= 2;
        if (FormsGroups(c, 0)) positions += c[k] + 1;
        c[k] += 2;
    }
    return positions;
}

constexpr int kOrphanKinds[13] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};

bool SevenPairsCounts(const uint8_t* c, int tiles) {
    if (tiles != 14) return false;
    for (int k = 0; k < kTileKinds; ++k) {
        if (c[k] != 0 && c[k] != 2) return false;
    }
    return true;
}

bool OrphansCounts(const uint8_t* c, int tiles) {
    if (tiles != 14) return false;
    int total = 0, pairs = 0;
    for (int k : kOrphanKinds) {
        if (c[k] == 0 || c[k] > 2) return false;
        pairs += c[k] == 2 ? 1 : 0;
        total += c[k];
    }
    return pairs == 1 && total == 14;
}

}  // namespace

int IntersectYakuTables(const YakuResult* tables, int count) {
    if (!tables || count <= 0) return 0;
    CommonYaku common;
    for (int i = 0; i < count; ++i) common.Add(tables[i]);
    return common.Result();
}

// ---------------------------------------------------------------------------------------------
// Ron and tsumo

int Player::CanRon(int /*ignored*/) {
    TableState* table = Table();
    ronFlag = 0;
    if (!table->LastDiscarder || table->CurrentDiscard == 0 || table->LastDiscarder == this) return 0;
    if (CountHandTiles() % 3 != 1) return 0;
    ronFlag = 1;
    winningTile = table->CurrentDiscard;
    const int r = EvaluateWin();
    if (r == 0 || HasYakuForEveryWait() == 0) {
        winningTile = 0;
        ronFlag = 0;
        return 0;
    }
    if (!isCpu) {
        // Set again when the player takes the win; a taken ron while furiten is a penalty.
        winningTile = 0;
        return 1;
    }
    // A computer seat never takes the furiten penalty.
    if (r > 0) return 1;
    winningTile = 0;
    ronFlag = 0;
    return 0;
}

int Player::CanTsumo() {
    tsumoFlag = 0;
    const int n = CountHandTiles();
    if (n == 0 || (n - 1) % 3 != 1) return 0;
    if (justCalled && replacementCount == 0) return 0;
    winningTile = hand[n - 1];
    tsumoFlag = 1;
    if (winningTile == (kTileJoker | kTileWhite) && riichi && ippatsu) {
        // The joker wins only when one of the tiles it may stand for completes the hand.
        const int r = EvaluateWin();
        if (r != 0 && bestResult[kWordJokerNoWin] == 0 && bestResult[kWordPoints] > 0) return 1;
        tsumoFlag = 0;
        return 0;
    }
    if (EvaluateWin() != 0 && HasYakuForEveryWait() == 1) return 1;
    tsumoFlag = 0;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The every-wait rule

namespace {

// Scores the seat's current decomposition into a completion table: a yakuman gives a table of
// 257 alone (returns 1), otherwise the regular yaku (returns 0, not yet totalled).
int CompletionTable(Player& seat, YakuResult& block) {
    if (seat.FillYakumanTable() != 0) {
        block.Clear();
        block[kWordHan] = kYakumanTableMark;
        return 1;
    }
    seat.FillYakuTable(block);
    return 0;
}

// Puts the best result's pair into pairTiles: the winning hand's tiles less the best result's
// groups. Leaves pairTiles as they are when the rest is no pair.
void UseBestResultPair(Player& seat) {
    uint8_t c[kTileKinds] = {};
    for (TileCode t : seat.hand) {
        if (t != 0) c[TileCodeToIndex(t)] += 1;
    }
    const TileCode discard = Table()->CurrentDiscard;
    if (seat.ronFlag && discard != 0) c[TileCodeToIndex(discard)] += 1;
    for (TileCode t : seat.bestGroupTiles) {
        if (t == 0) continue;
        const int k = TileCodeToIndex(t);
        if (c[k] == 0) return;
        c[k] -= 1;
    }
    int pairKind = -1;
    for (int k = 0; k < kTileKinds; ++k) {
        if (c[k] == 0) continue;
        if (c[k] != 2 || pairKind >= 0) return;
        pairKind = k;
    }
    if (pairKind >= 0) seat.pairTiles[0] = seat.pairTiles[1] = TileIndexToCode(pairKind);
}

}  // namespace

int Player::HasYakuForEveryWait() {
    if (Option(kOptionYakuForEveryWaitWaived) || riichi) return 1;
    TableState* table = Table();

    // The check works in the evaluation's scratch; the evaluated win keeps its own.
    int savedSlots[kYakumanSlots];
    std::memcpy(savedSlots, yakumanSlots, sizeof(savedSlots));
    const YakuResult savedResult = result;
    TileCode savedGroups[12], savedPair[2];
    std::memcpy(savedGroups, groupTiles, sizeof(savedGroups));
    std::memcpy(savedPair, pairTiles, sizeof(savedPair));
    const int savedLayout = sevenPairsLayout;

    for (int& s : yakumanSlots) s = 0;
    PrepareMeldsWork();

    // On a tsumo the candidate takes the drawn tile's place: the drawn tile leaves the hand
    // while the candidate hand is decomposed and comes back before it is scored.
    const int n = CountHandTiles();
    const bool tsumoHand = n > 0 && n % 3 == 2;
    const TileCode drawn = tsumoHand ? hand[n - 1] : 0;

    CommonYaku common;
    YakuResult table1;
    // A completion's regular yaku are those of the win on its own tile q: q is the winning
    // tile, the discard on a ron and the drawn tile on a tsumo (a wait-dependent yaku such as
    // pinfu then holds on each side of a two-sided wait). The yakuman pass reads the real win.
    const TileCode realWinningTile = winningTile;
    const TileCode realDiscard = table->CurrentDiscard;
    auto record = [&](TileCode q) {
        if (FillYakumanTable() != 0) {
            table1.Clear();
            table1[kWordHan] = kYakumanTableMark;
        } else {
            winningTile = q;
            if (tsumoHand) hand[n - 1] = q;
            else table->CurrentDiscard = q;
            FillYakuTable(table1);
            winningTile = realWinningTile;
            if (tsumoHand) hand[n - 1] = drawn;
            else table->CurrentDiscard = realDiscard;
            for (int w : {6, 13, 14, 16, 17, 18, 66, 67}) table1[w] = 0;
            SumYakuTable(table1);
        }
        common.Add(table1);
    };
    for (int k = 0; k < kTileKinds; ++k) {
        const TileCode q = KindAt(table, k);
        for (int j = 0; j < kHandSlots; ++j) {
            if (tsumoHand) hand[n - 1] = 0;
            int holds = DecomposeWithTileLast(j, q);
            if (tsumoHand) hand[n - 1] = drawn;
            if (holds || HasShapeTrigger()) record(q);
            if (tsumoHand) hand[n - 1] = 0;
            holds = DecomposeTripletsFirstTileLast(j, q);
            if (tsumoHand) hand[n - 1] = drawn;
            if (holds || HasShapeTrigger()) record(q);
        }
    }

    int verdict = common.Result();
    if (verdict != 0 && !AllMeldsConcealedKans()) {
        // Each meld must bear on the yaku: scored with the meld replaced by an unrelated chi,
        // the hand must come out differently.
        std::memcpy(groupTiles, bestGroupTiles, sizeof(groupTiles));
        UseBestResultPair(*this);
        const TileCode first = groupTiles[0];
        TileCode stand[3];
        if (TileKind(first) == kKindBamboo) {
            stand[0] = kKindCircles + 6, stand[1] = kKindCircles + 2, stand[2] = kKindCharacters + 3;
        } else if (TileKind(first) == kKindCircles) {
            stand[0] = kKindBamboo + 6, stand[1] = kKindBamboo + 2, stand[2] = kKindCharacters + 3;
        } else {
            stand[0] = kKindCircles + 6, stand[1] = kKindCircles + 2, stand[2] = kKindBamboo + 3;
        }
        const int meldCount = GetMeldCount();
        const int mustBear = meldCount <= 2 ? 1 : meldCount - 1;
        for (int m = 0; m < mustBear && verdict != 0; ++m) {
            PrepareMeldsWork();
            meldsWork[m].type = kMeldChi;
            meldsWork[m].tiles[0] = stand[0];
            meldsWork[m].tiles[1] = stand[1];
            meldsWork[m].tiles[2] = stand[2];
            meldsWork[m].tiles[3] = 0;
            if (CompletionTable(*this, table1) == 0) SumYakuTable(table1);
            bool bears;
            if (bestResult[kWordHan] > kYakumanTableMark) {
                bears = table1[kWordHan] != kYakumanTableMark;
            } else {
                for (int w : {kWordWinClass, kWordFu, kWordPoints, kWordDora}) table1[w] = bestResult[w];
                bears = std::memcmp(table1.words, bestResult.words, sizeof(table1.words)) != 0;
            }
            if (!bears) verdict = 0;
        }
        PrepareMeldsWork();
    }

    std::memcpy(yakumanSlots, savedSlots, sizeof(savedSlots));
    result = savedResult;
    std::memcpy(groupTiles, savedGroups, sizeof(savedGroups));
    std::memcpy(pairTiles, savedPair, sizeof(savedPair));
    sevenPairsLayout = savedLayout;
    return verdict;
}

// ---------------------------------------------------------------------------------------------
// Riichi

namespace {

struct RiichiRecorder {
    Player& seat;
    int count = 0;
    void Add(TileCode discard, TileCode wait, int times) {
        for (int i = 0; i < times && count < Player::kRiichiEntries; ++i, ++count) {
            seat.riichiDiscards[count] = discard;
            seat.riichiWaits[count] = wait;
        }
    }
};

}  // namespace

int Player::CheckRiichi() {
    TableState* table = Table();
    riichiOffer = 0;
    const int n = CountHandTiles();
    if (n % 3 != 2 || table->LiveTilesLeft <= 3 || points < 1000 || riichi) return 0;
    if (Option(kOptionRiichiAfterOnePon) && justCalled) {
        if (GetMeldCount() != 1 || melds[0].type != kMeldPon) return 0;
    } else if (!AllMeldsConcealedKans()) {
        return 0;
    }

    for (TileCode& t : riichiWaits) t = 0;
    for (TileCode& t : riichiDiscards) t = 0;

    // Every (discard slot, wait kind) of the search, worked on per-kind counts: a hand slot
    // replaced by a kind completes at as many pair positions as the counts allow, each of them
    // found by both decomposition orders.
    uint8_t base[kTileKinds] = {};
    int tiles = 0;
    for (TileCode t : hand) {
        if (t == 0) continue;
        base[TileCodeToIndex(t)] += 1;
        ++tiles;
    }
    const bool shapes = AllMeldsConcealedKans();
    // Positions by removed kind (kTileKinds: an empty slot) and wait kind, -1 until computed.
    int positions[kTileKinds + 1][kTileKinds];
    for (auto& row : positions) {
        for (int& v : row) v = -1;
    }
    RiichiRecorder rec{*this};
    for (int p = 0; p < kTileKinds && rec.count < kRiichiEntries; ++p) {
        const TileCode wait = KindAt(table, p);
        for (int q = 0; q < kHandSlots && rec.count < kRiichiEntries; ++q) {
            const TileCode a = hand[q];
            const int removed = a != 0 ? TileCodeToIndex(a) : kTileKinds;
            int& cached = positions[removed][p];
            if (cached < 0) {
                uint8_t c[kTileKinds];
                std::memcpy(c, base, sizeof(c));
                int total = tiles + 1;
                if (removed < kTileKinds) {
                    c[removed] -= 1;
                    total -= 1;
                }
                c[p] += 1;
                cached = CompletingPairPositions(c, total);
            }
            rec.Add(a, wait, 2 * cached);
        }
        if (!shapes) continue;
        for (int s = 0; s < kHandSlots && rec.count < kRiichiEntries; ++s) {
            const TileCode a = hand[s];
            uint8_t c[kTileKinds];
            std::memcpy(c, base, sizeof(c));
            int total = tiles + 1;
            if (a != 0) {
                c[TileCodeToIndex(a)] -= 1;
                total -= 1;
            }
            c[p] += 1;
            if (a != 0 && SevenPairsCounts(c, total)) rec.Add(a, wait, 1);
            if (OrphansCounts(c, total)) rec.Add(a != 0 ? a : static_cast<TileCode>(-1), wait, 1);
        }
    }
    if (rec.count == 0) return 0;
    if (isCpu) DeclareRiichi();
    riichiOffer = 1;
    return 1;
}

void Player::DeclareRiichi() {
    points -= 1000;
    Table()->RiichiSticks += 1;
    riichi = 1;
    Say(kSpeechRiichi);
}

// ---------------------------------------------------------------------------------------------
// Exhaustive draw

int Player::CheckTenpaiAtDraw() {
    const TableState* table = Table();
    bool tenpai = riichi != 0;
    for (int k = 0; k < kTileKinds && !tenpai; ++k) {
        const TileCode q = KindAt(table, k);
        for (int j = 0; j < kHandSlots && !tenpai; ++j) {
            if (DecomposeWith(j, q)) tenpai = true;
        }
    }
    if (!tenpai) {
        tenpaiAtDraw = 0;
        return 0;
    }
    tenpaiAtDraw = 1;
    RevealHand();
    return 1;
}

int Player::CheckNagashiDiscards() const {
    for (TileCode d : discards) {
        if (TileIdentity(d) == 0) continue;
        if ((d & kTileClaimed) != 0 || !IsTerminalOrHonour(TileIdentity(d))) return 0;
    }
    return 1;
}
