// Player: the win evaluation. Every decomposition of the hand is scored through the yakuman
// pass, the yaku pass, fu and points, and the best one is kept in bestResult.

#include <cstring>

#include "options/config.h"
#include "rules/hand_decomposition.h"
#include "rules/player.h"
#include "rules/table_state.h"

namespace {

using Check = int (Player::*)();

// Scores a winning hand by listing its possible decompositions, running the checks on each and
// keeping the best. EvaluateWin resets the best-so-far state, prepares the melds and calls
// SearchDecompositions, which loads each distinct candidate into groupTiles, pairTiles and
// sevenPairsLayout before ScoreDecomposition. Yakuman checks come first, and once one has counted,
// regular scoring is skipped. The best values build up across calls, so they must be reset before
// the search and not inside it; EvaluateWinJoker depends on this when it repeats the search for
// each tile identity. Step tables pair a result word with its check, in an order that matters.
struct YakuStep {
    int word;
    Check check;
};

// The regular yaku in fill order; some steps clear words written before them (see RunYakuPass).
constexpr YakuStep kSituationalSteps[] = {
    {6, &Player::CheckMenzenTsumo}, {7, &Player::CheckPinfu},   {8, &Player::CheckTanyao},
    {9, &Player::CheckIipeikou},    {10, &Player::CountYakuhai}, {11, &Player::CheckRiichiYaku},
    {12, &Player::CheckIppatsu},    {13, &Player::CheckRinshanKaihou}, {14, &Player::CheckChankan},
};

// Order matters: words 24 and 33 clear word 20, and word 31 clears 9 and 28, so the words to be
// cleared must be filled earlier. Moving word 28 after 31 would let both count.
constexpr YakuStep kStandardSteps[] = {
    {19, &Player::CheckToitoi},        {20, &Player::CheckChanta},  {21, &Player::CheckSanshokuDoujun},
    {22, &Player::CheckIttsu},         {23, &Player::CheckSanshokuDoukou}, {24, &Player::CheckHonroutou},
    {25, &Player::CheckSanankou},      {26, &Player::CheckSankantsu}, {27, &Player::CheckShousangen},
    {28, &Player::CheckChiitoitsu},    {29, &Player::CheckSanrenkou}, {30, &Player::CheckIsshokuSanjun},
    {31, &Player::CheckRyanpeikou},    {32, &Player::CheckHonitsu}, {33, &Player::CheckJunchan},
    {34, &Player::CheckRenhouAsHan},   {36, &Player::CheckChinitsu},
};

// Local-yaku checks by entry.
constexpr Check kLocalYakuChecks[71] = {
    &Player::CheckLocalYaku000, &Player::CheckLocalYaku001, &Player::CheckLocalYaku002, &Player::CheckLocalYaku003,
    &Player::CheckLocalYaku004, &Player::CheckLocalYaku005, &Player::CheckLocalYaku006, &Player::CheckLocalYaku007,
    &Player::CheckLocalYaku008, &Player::CheckLocalYaku009, &Player::CheckLocalYaku010, &Player::CheckLocalYaku011,
    &Player::CheckLocalYaku012, &Player::CheckLocalYaku013, &Player::CheckLocalYaku014, &Player::CheckLocalYaku015,
    &Player::CheckLocalYaku016, &Player::CheckLocalYaku017, &Player::CheckLocalYaku018, &Player::CheckLocalYaku019,
    &Player::CheckLocalYaku020, &Player::CheckLocalYaku021, &Player::CheckLocalYaku022, &Player::CheckLocalYaku023,
    &Player::CheckLocalYaku024, &Player::CheckLocalYaku025, &Player::CheckLocalYaku026, &Player::CheckLocalYaku027,
    &Player::CheckLocalYaku028, &Player::CheckLocalYaku029, &Player::CheckLocalYaku030, &Player::CheckLocalYaku031,
    &Player::CheckLocalYaku032, &Player::CheckLocalYaku033, &Player::CheckLocalYaku034, &Player::CheckLocalYaku035,
    &Player::CheckLocalYaku036, &Player::CheckLocalYaku037, &Player::CheckLocalYaku038, &Player::CheckLocalYaku039,
    &Player::CheckLocalYaku040, &Player::CheckLocalYaku041, &Player::CheckLocalYaku042, &Player::CheckLocalYaku043,
    &Player::CheckLocalYaku044, &Player::CheckLocalYaku045, &Player::CheckLocalYaku046, &Player::CheckLocalYaku047,
    &Player::CheckLocalYaku048, &Player::CheckLocalYaku049, &Player::CheckLocalYaku050, &Player::CheckLocalYaku051,
    &Player::CheckLocalYaku052, &Player::CheckLocalYaku053, &Player::CheckLocalYaku054, &Player::CheckLocalYaku055,
    &Player::CheckLocalYaku056, &Player::CheckLocalYaku057, &Player::CheckLocalYaku058, &Player::CheckLocalYaku059,
    &Player::CheckLocalYaku060, &Player::CheckLocalYaku061, &Player::CheckLocalYaku062, &Player::CheckLocalYaku063,
    &Player::CheckLocalYaku064, &Player::CheckLocalYaku065, &Player::CheckLocalYaku066, &Player::CheckLocalYaku067,
    &Player::CheckLocalYaku068, &Player::CheckLocalYaku069, &Player::CheckLocalYaku070,
};

// The yakuman pass in its order: slot 21, 0, 23, 15, 1-14, 16-20, 22, then the local
// yakuman 24-64 and last 65.
constexpr YakuStep kYakumanSteps[] = {
    {21, &Player::CheckKokushiThirteenWait}, {0, &Player::CheckKokushi},
    {23, &Player::CheckFourTripletRunWithPair}, {15, &Player::CheckSuurenkou},
    {1, &Player::CheckSuuankou}, {2, &Player::CheckDaisangen}, {3, &Player::CheckShousuushii},
    {4, &Player::CheckTsuuiisou}, {5, &Player::CheckChinroutou}, {6, &Player::CheckRyuuiisou},
    {7, &Player::CheckSuukantsu}, {8, &Player::CheckChuuren}, {9, &Player::CheckChiihou},
    {10, &Player::CheckRenhou}, {11, &Player::CheckPaarenchan}, {12, &Player::CheckShiisanpuutaa},
    {13, &Player::CheckDaisharin}, {14, &Player::CheckShousharin},
    {16, &Player::CheckFourIdenticalSequences}, {17, &Player::CheckKagaHyakumangoku},
    {18, &Player::CheckDaisuushii}, {19, &Player::CheckTenhou}, {20, &Player::CheckPureChuuren},
    {22, &Player::CheckSuuankouTanki},
    {24, &Player::CheckLocalYaku071}, {25, &Player::CheckLocalYaku072}, {26, &Player::CheckLocalYaku073},
    {27, &Player::CheckLocalYaku074}, {28, &Player::CheckLocalYaku075}, {29, &Player::CheckLocalYaku076},
    {30, &Player::CheckLocalYaku077}, {31, &Player::CheckLocalYaku078}, {32, &Player::CheckLocalYaku079},
    {33, &Player::CheckLocalYaku080}, {34, &Player::CheckLocalYaku081}, {35, &Player::CheckLocalYaku082},
    {36, &Player::CheckLocalYaku083}, {37, &Player::CheckLocalYaku084}, {38, &Player::CheckLocalYaku085},
    {39, &Player::CheckLocalYaku086}, {40, &Player::CheckLocalYaku087}, {41, &Player::CheckLocalYaku088},
    {42, &Player::CheckLocalYaku089}, {43, &Player::CheckLocalYaku090}, {44, &Player::CheckLocalYaku091},
    {45, &Player::CheckLocalYaku092}, {46, &Player::CheckLocalYaku093}, {47, &Player::CheckLocalYaku094},
    {48, &Player::CheckLocalYaku095}, {49, &Player::CheckLocalYaku096}, {50, &Player::CheckLocalYaku097},
    {51, &Player::CheckLocalYaku098}, {52, &Player::CheckLocalYaku099}, {53, &Player::CheckLocalYaku100},
    {54, &Player::CheckLocalYaku101}, {55, &Player::CheckLocalYaku102}, {56, &Player::CheckLocalYaku103},
    {57, &Player::CheckLocalYaku104}, {58, &Player::CheckLocalYaku105}, {59, &Player::CheckLocalYaku106},
    {60, &Player::CheckLocalYaku107}, {61, &Player::CheckLocalYaku108}, {62, &Player::CheckLocalYaku109},
    {63, &Player::CheckLocalYaku110}, {64, &Player::CheckLocalYaku111}, {65, &Player::CheckLocalYaku112},
};

// Turns a yakuman count into a result code: 1 gives 257, 2 gives 258, 9 gives 265, and 10 or more
// gives 272. Without the add-up option, any positive count is treated as 1.
int YakumanCode(int n) {
    if (n <= 0) return 0;
    if (!Config::GetInstance()->GetOption(kOptionYakumanAddUp)) n = 1;
    return n >= 10 ? 272 : 256 + n;
}

// A decomposition to score: its kind, pair and groups.
enum CandidateKind : uint8_t { kStandard, kSevenPairs, kThirteenOrphans, kNoGroups };

struct Candidate {
    uint8_t kind;
    uint8_t pair;        // TileIndex of the pair (standard)
    uint8_t groupCount;  // hand groups
    GroupPick groups[4];
    // Lets two listings of the same groups compare equal whatever order they were found in.
    uint16_t key[4];     // the groups as a sorted multiset, filled when listed
};

// Packs each group as kind * 2 + triplet, so a run from kind 3 is 6 and a triplet of kind 3 is 7,
// then sorts the four keys. Unused slots get 0xFFFF, which sorts last and cannot equal a real
// group.
void FillKey(Candidate& c) {
    for (int i = 0; i < 4; ++i) {
        c.key[i] = i < c.groupCount ? static_cast<uint16_t>(c.groups[i].kind << 1 | c.groups[i].triplet) : 0xFFFF;
    }
    for (int i = 1; i < 4; ++i) {
        for (int j = i; j > 0 && c.key[j] < c.key[j - 1]; --j) std::swap(c.key[j], c.key[j - 1]);
    }
}

// Two standard candidates are the same when pair and groups match as a multiset.
bool SameCandidate(const Candidate& a, const Candidate& b) {
    if (a.kind != b.kind) return false;
    // Irregular candidates carry no groups that could differ, so one entry per kind is enough.
    if (a.kind != kStandard) return true;
    return a.pair == b.pair && a.groupCount == b.groupCount && a.key[0] == b.key[0] && a.key[1] == b.key[1] &&
           a.key[2] == b.key[2] && a.key[3] == b.key[3];
}

constexpr int kMaxCandidates = 64;
// Limit on the rows listed for one pair kind; ListArrangements stops there.
constexpr int kMaxArrangements = 16;

struct CandidateList {
    Candidate items[kMaxCandidates];  // left uninitialised: only the first count are used
    int count = 0;

    // Keeps the first of equal candidates and drops new ones once the list is full. Insertion
    // order matters later, because scoring replaces the best only on a strictly better result.
    void Add(const Candidate& candidate) {
        Candidate c = candidate;
        if (c.kind == kStandard) FillKey(c);
        for (int i = 0; i < count; ++i) {
            if (SameCandidate(items[i], c)) return;
        }
        if (count < kMaxCandidates) items[count++] = c;
    }
};

// The two greedy orders on counts: runs of each kind before triplets, or triplets before runs.
bool Greedy(const uint8_t* source, int groups, bool sequencesFirst, Candidate& out) {
    // Returns true when the chosen order uses up every tile in exactly the wanted number of
    // groups; on false, out may be partly filled. For 222345, runs first takes 234 and strands 2,
    // 2, 5, while triplets first gives 222 and 345. The pair must already be removed from source,
    // and the caller sets out.pair.
    out = Candidate{};
    uint8_t c[kTileKinds];
    std::memcpy(c, source, sizeof(c));
    int g = 0;
    auto runs = [&] {
        for (int k = 0; k < 27; ++k) {
            if (k % 9 > 6) continue;
            // Repeats at the same kind because identical runs can start there, as in 223344.
            while (c[k] > 0 && c[k + 1] > 0 && c[k + 2] > 0 && g < 4) {
                --c[k], --c[k + 1], --c[k + 2];
                out.groups[g++] = GroupPick{static_cast<uint8_t>(k), 0};
            }
        }
    };
    auto triplets = [&] {
        for (int k = 0; k < kTileKinds; ++k) {
            if (c[k] >= 3 && g < 4) {
                c[k] -= 3;
                out.groups[g++] = GroupPick{static_cast<uint8_t>(k), 1};
            }
        }
    };
    if (sequencesFirst) {
        runs();
        triplets();
    } else {
        triplets();
        runs();
    }
    for (uint8_t v : c) {
        if (v != 0) return false;
    }
    out.kind = kStandard;
    out.groupCount = static_cast<uint8_t>(g);
    return g == groups;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Yaku and yakuman passes

void Player::RunYakuPass(YakuResult& block, bool writeMirrorWord) {
    // Points at the block being filled for the length of the pass and is reset at the end, so it
    // must not be relied on outside it.
    yakuBlock_ = &block;
    for (const YakuStep& s : kSituationalSteps) block[s.word] = (this->*s.check)();
    block[15] = 0;
    block[16] = CheckHaitei();
    // Word 103 is not computed until later in the pass, so the same exclusion is repeated once it
    // is known.
    if (block[13] != 0 || block[103] != 0) block[16] = 0;
    block[17] = CheckHoutei();
    block[18] = CountDora();
    block[67] = CountLocalDoraPinSou();
    block[66] = CountLocalDoraPinMan();
    for (const YakuStep& s : kStandardSteps) {
        block[s.word] = (this->*s.check)();
        // Each exclusion is applied as soon as the stronger word is filled, so the checks that
        // follow run against a block already corrected.
        if (s.word == 24 && block[24] != 0) block[20] = 0;
        if (s.word == 31 && block[31] != 0) block[9] = block[28] = 0;
        if (s.word == 33 && block[33] != 0) block[20] = 0;
    }
    // FillYakuTable passes false because it carries this word over from before the pass.
    if (writeMirrorWord) block[68] = 0;
    // The local entries run in two parts, with word 103 computed between them; entries 63 to 70
    // therefore run after it is known.
    for (int e = 0; e <= 62; ++e) {
        const Check check = kLocalYakuChecks[e];
        const int value = (this->*check)();
        block[LocalYakuWord(e)] = value;
    }
    block[103] = CheckMultiKanRinshan();
    if (block[103] != 0) block[16] = 0;
    for (int e = 63; e <= 70; ++e) {
        const Check check = kLocalYakuChecks[e];
        const int value = (this->*check)();
        block[LocalYakuWord(e)] = value;
    }
    yakuBlock_ = nullptr;
}

// Rebuilds the whole block except word 68, which is saved across the clear.
void Player::FillYakuTable(YakuResult& block) {
    const int32_t mirror = block[68];
    block.Clear();
    block[68] = mirror;
    RunYakuPass(block, false);
}

// Returns the sum of the slot values, so a check that returns 2 counts double. The slots are
// filled in table order first and pruned afterwards.
int Player::FillYakumanTable() {
    for (int& s : yakumanSlots) s = 0;
    for (const YakuStep& s : kYakumanSteps) yakumanSlots[s.word] = (this->*s.check)();
    // A stronger form replaces the weaker one it contains: if slots 20 and 8 are both 1, slot 8 is
    // zeroed and the pair adds 1 to the total, not 2.
    if (yakumanSlots[20]) yakumanSlots[8] = 0;
    if (yakumanSlots[21]) yakumanSlots[0] = 0;
    if (yakumanSlots[22]) yakumanSlots[1] = 0;
    if (yakumanSlots[23]) yakumanSlots[15] = 0;
    // Comes last and also removes slot 21, which may itself have just removed slot 0.
    if (yakumanSlots[65]) yakumanSlots[0] = yakumanSlots[9] = yakumanSlots[19] = yakumanSlots[21] = 0;
    int n = 0;
    for (int s : yakumanSlots) n += s;
    return n;
}

namespace {
int SumHan(const YakuResult& block, bool withLocalDora) {
    int sum = 0;
    // Starts at word 6 so that the total stored in word 0 is not added to itself.
    for (int w = 6; w < YakuResult::kWords; ++w) {
        if (w == kWordMirrorDiscard) continue;
        if (!withLocalDora && (w == 66 || w == 67)) continue;
        sum += block[w];
    }
    return sum;
}
}  // namespace

// Dora alone does not make a win. With word 18 at 2 and word 66 at 1 and nothing else, the sum of
// 3 equals the dora and the result is cleared; one more han from a yaku gives 4 and is kept.
void Player::SumResultHan() {
    const int sum = SumHan(result, true);
    if (sum == result[18] + result[66] + result[67]) {
        result.Clear();
        return;
    }
    result[0] = sum;
}

// The local dora words are left out of this sum, so the dora-only test compares with word 18
// alone.
void Player::SumYakuTable(YakuResult& block) {
    const int sum = SumHan(block, false);
    if (sum == block[18]) {
        block.Clear();
        return;
    }
    block[0] = sum;
}

// Shapes that are worth scoring without a pair and groups. SearchDecompositions calls this after
// clearing groupTiles and pairTiles, and a hit lets it add a candidate with no groups.
int Player::HasShapeTrigger() {
    return CheckShiisanpuutaa() || CheckLocalYaku021() || CheckLocalYaku022() || CheckLocalYaku084() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Scoring

void Player::ScoreDecomposition() {
    const int n = FillYakumanTable();
    if (n > 0) {
        // Strictly greater, so the first candidate listed wins a tie. The slots, groups and pair
        // are saved because the next candidate overwrites them.
        if (n > bestYakumanCount_) {
            bestYakumanCount_ = n;
            std::memcpy(bestYakumanSlots_, yakumanSlots, sizeof(yakumanSlots));
            std::memcpy(bestYakumanGroups_, groupTiles, sizeof(groupTiles));
            std::memcpy(bestYakumanPair_, pairTiles, sizeof(pairTiles));
        }
        return;
    }
    if (bestYakumanCount_ > 0) return;  // nothing regular beats a yakuman
    result.Clear();
    RunYakuPass(result, true);
    // The han total has to be in the result before fu and points are worked out.
    SumResultHan();
    result[kWordFu] = CountFu();
    result[kWordPoints] = PointsFor(result[kWordFu]);
    // Points decide, not han. A result worth 0 points cannot replace the cleared bestResult.
    if (result[kWordPoints] > bestResult[kWordPoints]) {
        bestResult = result;
        std::memcpy(bestGroupTiles, groupTiles, sizeof(groupTiles));
        bestFu = result[kWordFu];
        ClassifyWin();
    }
}

// Collects distinct candidates first and scores them afterwards. The tile t is the one to add, or
// 0 when the hand already holds it. Candidates are listed in the order of a slot-by-slot search,
// runs-first and then triplets-first, followed by the remaining arrangements, so that ties resolve
// in that order.
void Player::SearchDecompositions(TileCode t) {
    PrepareWork(t, false);
    TileCode base[kHandSlots];
    std::memcpy(base, work, sizeof(base));
    const int slots = decompositionSlots_;

    uint8_t counts[kTileKinds] = {};
    int tiles = 0;
    for (int i = 0; i < slots; ++i) {
        if (base[i] == 0) continue;
        counts[TileCodeToIndex(base[i])] += 1;
        ++tiles;
    }
    const int groups = 4 - GetMeldCount();
    // Fourteen tiles outside the melds are required, so a hand with a concealed kan does not reach
    // the irregular shapes.
    const bool concealedShape = AllMeldsConcealedKans() && tiles == 14;
    const bool sevenPairs = concealedShape && IsSevenPairsCounts(counts);
    const bool orphans = concealedShape && IsThirteenOrphansCounts(counts);
    for (TileCode& g : groupTiles) g = 0;
    pairTiles[0] = pairTiles[1] = 0;
    // Must follow the clearing above, so the checks do not see groups left from an earlier hand.
    const bool trigger = HasShapeTrigger() != 0;

    // Per pair kind: the two greedy orders and every arrangement.
    struct PairResult {
        uint32_t stamp = 0;
        bool sequencesFirst = false, tripletsFirst = false;
        Candidate seq, trip;
        int arrangements = 0;
        GroupPick list[kMaxArrangements][4];
    };
    // Kept between calls to avoid building the large table each time, and per thread so that
    // parallel evaluations do not share it. A stamp that differs from generation marks an entry as
    // stale; generation starts at 1 because unused entries hold stamp 0.
    static thread_local PairResult pairs[kTileKinds];
    static thread_local uint32_t generation = 0;
    ++generation;
    auto pairResult = [&](int kind) -> PairResult& {
        PairResult& r = pairs[kind];
        if (r.stamp == generation) return r;
        r.stamp = generation;
        r.arrangements = 0;
        r.sequencesFirst = r.tripletsFirst = false;
        // A hand of the wrong size keeps zero arrangements; with two melds, for example, 8 tiles
        // are needed.
        if (groups < 0 || tiles != 3 * groups + 2) return r;
        // Callers must make sure that two copies are held, or the unsigned count would wrap. The
        // pair is put back below, since counts is shared by the later pair kinds.
        counts[kind] -= 2;
        // The greedy orders can only succeed where some arrangement exists.
        r.arrangements = ListArrangements(counts, groups, r.list, kMaxArrangements);
        if (r.arrangements > 0) {
            r.sequencesFirst = Greedy(counts, groups, true, r.seq);
            r.tripletsFirst = Greedy(counts, groups, false, r.trip);
            r.seq.pair = r.trip.pair = static_cast<uint8_t>(kind);
        }
        counts[kind] += 2;
        return r;
    };
    // Reads the cached list, so pairResult must have run for this kind in the current search.
    auto arrangement = [&](int kind, int i) {
        Candidate c{};
        c.kind = kStandard;
        c.pair = static_cast<uint8_t>(kind);
        c.groupCount = static_cast<uint8_t>(groups);
        for (int g = 0; g < groups && g < 4; ++g) c.groups[g] = pairs[kind].list[i][g];
        return c;
    };

    CandidateList list;
    Candidate irregular{};
    irregular.kind = sevenPairs ? kSevenPairs : orphans ? kThirteenOrphans : kNoGroups;
    // Pass 0 prefers the runs-first result and pass 1 starts with triplets-first; both fall back
    // on the first listed arrangement. Repeats are dropped by Add.
    for (int search = 0; search < 2; ++search) {
        for (int p = 0; p < kHandSlots; ++p) {
            // Equal tiles are adjacent in the sorted base. A kind held three times matches at two
            // slots, which yields the same candidate again.
            const bool pairHere = p + 1 < kHandSlots && base[p] != 0 && base[p] == base[p + 1];
            if (pairHere) {
                PairResult& r = pairResult(TileCodeToIndex(base[p]));
                if (search == 0 && r.sequencesFirst) {
                    list.Add(r.seq);
                    continue;
                }
                if (r.tripletsFirst) {
                    list.Add(r.trip);
                    continue;
                }
                if (r.arrangements > 0) {
                    list.Add(arrangement(TileCodeToIndex(base[p]), 0));
                    continue;
                }
            }
            if (search == 1) {
                if (trigger) list.Add(Candidate{kNoGroups, 0, 0, {}, {}});
                continue;
            }
            // The irregular shapes: seven pairs at any position; thirteen orphans as the hand
            // stands, or with the ron tile in the empty last slot.
            if (sevenPairs || (orphans && (t == 0 || p == kHandSlots - 1))) {
                list.Add(irregular);
            } else if (trigger) {
                list.Add(Candidate{kNoGroups, 0, 0, {}, {}});
            }
        }
    }
    // Every other arrangement, pair kinds in tile order.
    for (int i = 0; i < slots; ++i) {
        // Visits each kind once, at its first slot; the count test below then guards the
        // subtraction in pairResult.
        if (base[i] == 0 || (i > 0 && base[i] == base[i - 1])) continue;
        const int kind = TileCodeToIndex(base[i]);
        if (counts[kind] < 2) continue;
        PairResult& r = pairResult(kind);
        for (int a = 0; a < r.arrangements; ++a) list.Add(arrangement(kind, a));
    }

    for (int i = 0; i < list.count; ++i) {
        const Candidate& c = list.items[i];
        // Everything the checks read about the decomposition is reset per candidate; otherwise a
        // seven-pairs layout would leak into the next one. Thirteen orphans and group-less
        // candidates are scored with these fields left at zero.
        for (TileCode& g : groupTiles) g = 0;
        pairTiles[0] = pairTiles[1] = 0;
        sevenPairsLayout = 0;
        if (c.kind == kStandard) {
            pairTiles[0] = pairTiles[1] = TileIndexToCode(c.pair);
            for (int g = 0; g < c.groupCount && g < 4; ++g) SetGroup(g, c.groups[g].kind, c.groups[g].triplet != 0);
        } else if (c.kind == kSevenPairs) {
            // Uses base, the sorted and masked copy taken before any scoring.
            LayOutSevenPairs(base);
        }
        ScoreDecomposition();
    }
}

// Brings back the slots, groups and pair of the best yakuman, because candidates scored after it
// have overwritten them. Both results are cleared first, so no regular yaku words remain beside
// the yakuman code.
int Player::FinishYakumanResult() {
    std::memcpy(yakumanSlots, bestYakumanSlots_, sizeof(yakumanSlots));
    std::memcpy(groupTiles, bestYakumanGroups_, sizeof(groupTiles));
    std::memcpy(pairTiles, bestYakumanPair_, sizeof(pairTiles));
    const int code = YakumanCode(bestYakumanCount_);
    result.Clear();
    bestResult.Clear();
    result[kWordHan] = code;
    result[kWordWinClass] = code;
    result[kWordPoints] = PointsFor(13);
    bestResult = result;
    std::memcpy(bestGroupTiles, groupTiles, sizeof(groupTiles));
    return code;
}

// ---------------------------------------------------------------------------------------------
// Evaluation

int Player::EvaluateWin() {
    TableState* table = TableState::GetInstance();
    // The joker path does its own resets, so it can branch off before the ones below.
    if (winningTile == (kTileJoker | kTileWhite) && riichi && tsumoFlag && ippatsu) return EvaluateWinJoker();
    result.Clear();
    bestResult.Clear();
    for (int& slot : yakumanSlots) slot = 0;
    bestFu = 0;
    bestYakumanCount_ = 0;

    // This win rests on the discards, not on the hand, so it is settled before any decomposition
    // and skips the furiten and minimum-han tests.
    if (CheckMirrorDiscardWin()) {
        bestResult[kWordMirrorDiscard] = 1;
        for (int i = 0; i < 12; ++i) bestGroupTiles[i] = discards[i];
        bestResult[kWordPoints] = 8000;
        ClassifyWin();
        ronFlag = 1;
        return 1;
    }

    // A hand size of 2 mod 3 (14, 11, 8, ...) already includes the winning tile, so nothing is
    // added. With 13 or 10 tiles the current discard completes it.
    const TileCode t = CountHandTiles() % 3 == 2 ? 0 : TileIdentity(table->CurrentDiscard);
    PrepareMeldsWork();
    SearchDecompositions(t);
    if (bestYakumanCount_ > 0) FinishYakumanResult();

    // A ron while furiten becomes the penalty result, yakuman included.
    if (bestResult[kWordHan] > 0 && !tsumoFlag) {
        // IsFuriten runs only when the flag is not yet set, and its answer is stored in the flag.
        if (furiten || (furiten = IsFuriten()) != 0) {
            bestResult.Clear();
            yakumanSlots[0] = 0;
            bestFu = 0;
            bestResult[kWordFuritenMark] = 1;
            // The han of -1 is also the return value, which lets a caller tell the penalty from a
            // plain 0.
            bestResult[kWordHan] = -1;
            result[kWordHan] = -1;
            bestResult[kWordPoints] = PointsFor(0);
            ClassifyWin();
            return -1;
        }
    }
    // From five repeats on, fewer than two han returns 0, although bestResult keeps what was
    // scored. Yakuman codes start at 257 and pass.
    if (Config::GetInstance()->GetOption(kOptionTwoHanAtFiveRepeats) && table->DealerRepeats >= 5 &&
        bestResult[kWordHan] < 2) {
        return 0;
    }
    return bestResult[kWordHan];
}

// Evaluates the hand as if its last tile were each kind in turn. The best state is reset once
// before the loop, so one search competes with the others. Furiten is not tested, as the path is
// entered only on tsumo.
int Player::EvaluateWinJoker() {
    TableState* table = TableState::GetInstance();
    result.Clear();
    bestResult.Clear();
    for (int& slot : yakumanSlots) slot = 0;
    bestFu = 0;
    bestYakumanCount_ = 0;
    const int last = CountHandTiles() - 1;
    if (last < 0) return 0;
    const TileCode joker = hand[last];
    const TileCode jokerWinningTile = winningTile;
    PrepareMeldsWork();
    // Every identity is tried: as across decompositions, the one with the most yakuman is kept.
    for (int k = 0; k < kTileKinds; ++k) {
        // A nonzero KindTable entry takes precedence over the plain code of the kind.
        hand[last] = table->KindTable[k] != 0 ? table->KindTable[k] : TileIndexToCode(k);
        winningTile = hand[last];
        // The substitute already sits in the hand, so no tile is added.
        SearchDecompositions(0);
    }
    // The real joker must be back in hand and in winningTile before any of the returns below.
    hand[last] = joker;
    winningTile = jokerWinningTile;
    if (bestYakumanCount_ > 0) return FinishYakumanResult();
    // No identity scored, so the result is marked as a joker without a win and given the points
    // for 0.
    if (bestResult[kWordPoints] <= 0) {
        bestResult[kWordJokerNoWin] = 1;
        bestResult[kWordPoints] = PointsFor(0);
    }
    if (Config::GetInstance()->GetOption(kOptionTwoHanAtFiveRepeats) && table->DealerRepeats >= 5 &&
        bestResult[kWordHan] < 2) {
        return 0;
    }
    return bestResult[kWordHan];
}
