/*
 * Checks which calls a seat may make on a discard or on its own turn, and what each call leaves in
 * the melds, the hand and the table. A test deals a hand in tile notation, makes or clears a
 * discard, runs the check that fills the options, and then carries out the call, which relies on
 * that check. Checks and offers are tested apart: for a computer seat the offer flags can be set
 * while the check returns 0. Meld tests compare whole tile codes, so the place of a tile and its
 * display flags both count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules_fixture.h"

namespace {

using rules_test::RulesTest;
using rules_test::SetOptionOn;
using rules_test::Tile;
using rules_test::Tiles;

// Records the spoken events in a static member, because the hook lambda captures nothing and can
// still reach it.
class PlayerCallsTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        // Any wall that is not empty would do; at 0 the calls are blocked, which the rows for that
        // case set themselves.
        table->LiveTilesLeft = 40;
        // The list is static and would otherwise keep the lines of the test before.
        said.clear();
        Player::Hooks().sayLine = [](Player&, int event) { said.push_back(event); };
    }
    static inline std::vector<int> said;
};

// ---------------------------------------------------------------------------------------------
// Checks on a discard

struct DiscardCheckCase {
    const char* name;
    int caller;
    int discarder;
    const char* hand;
    const char* discard;
    bool cpu;
    bool riichi;
    int liveTiles;
    bool callsWithEmptyWall;
    int pon;
    // Number of different tile pairs that complete a run with the discard, not the return value,
    // which is just 0 or 1.
    int chiOptions;
    int openKan;
};

TEST_F(PlayerCallsTest, DiscardCallChecks) {
    // A chi needs the seat before the caller: seat 1 may take from seat 0 but not from seat 2.
    // With 3467s and a 5s the pairs 3-4, 4-6 and 6-7 give three options. For 3455p and a 5p the
    // human may pon, while the computer refuses because the pair is tied to its run; with 3466p
    // and a 6p it accepts. On an empty wall the option brings back the open kan but not pon or
    // chi.
    const DiscardCheckCase cases[] = {
        {"human pon", 1, 3, "3455p19m19s12345z", "5p", false, false, 40, false, 1, 0, 0},
        {"cpu keeps its run", 1, 3, "3455p19m19s12345z", "5p", true, false, 40, false, 0, 0, 0},
        {"cpu pon on a pair", 1, 3, "3466p19m19s12345z", "6p", true, false, 40, false, 1, 0, 0},
        {"three chi kinds", 1, 0, "3467s19m19p12345z", "5s", false, false, 40, false, 0, 3, 0},
        {"chi only from the seat before", 1, 2, "3467s19m19p12345z", "5s", false, false, 40, false, 0, 0, 0},
        {"chi at the suit edge", 2, 1, "23m19p19s1234567z", "1m", false, false, 40, false, 0, 1, 0},
        {"no chi across suits", 2, 1, "89m2p19s12345677z", "1p", false, false, 40, false, 0, 0, 0},
        {"no chi on an honour", 1, 0, "55z67z19m19p19s123z", "5z", false, false, 40, false, 1, 0, 0},
        {"open kan", 3, 1, "777m19p19s123456z", "7m", false, false, 40, false, 1, 0, 1},
        {"not on an own discard", 1, 1, "777m19p19s123456z", "7m", false, false, 40, false, 0, 0, 0},
        {"riichi", 3, 2, "777m68m19p19s1234z", "7m", false, true, 40, false, 0, 0, 0},
        {"empty wall", 1, 0, "777m68m19p19s1234z", "7m", false, false, 0, false, 0, 0, 0},
        {"empty wall, kans allowed", 1, 0, "777m68m19p19s1234z", "7m", false, false, 0, true, 0, 0, 1},
    };
    for (const DiscardCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        Player& p = P(c.caller);
        SetHand(p, c.hand);
        p.isCpu = c.cpu ? 1 : 0;
        p.riichi = c.riichi ? 1 : 0;
        table->LiveTilesLeft = c.liveTiles;
        SetOptionOn(kOptionCallsWithEmptyWall, c.callsWithEmptyWall);
        MakeDiscard(c.discarder, c.discard);
        EXPECT_EQ(p.CanPon(), c.pon);
        EXPECT_EQ(p.ListChiOptions(), c.chiOptions > 0 ? 1 : 0);
        EXPECT_EQ(p.chiOptionCount, c.chiOptions);
        EXPECT_EQ(p.CheckDiscardCall(), c.openKan);
        // Seats are reused from row to row, so a check that finds nothing must also leave no kind
        // from an earlier row.
        EXPECT_EQ(p.kanOptions[0].kind, c.openKan ? kMeldOpenKan : 0);
        // Empties all discards by hand, as the loop does not rebuild the table between rows.
        for (auto& s : seats) {
            for (TileCode& t : s->discards) t = 0;
        }
    }
}

TEST_F(PlayerCallsTest, ChiOptionRecords) {
    Player& p = P(1);
    SetHand(p, "3467s19m19p12345z");
    MakeDiscard(0, "5s");
    ASSERT_EQ(p.ListChiOptions(), 1);
    ASSERT_EQ(p.chiOptionTotal, 3);
    const TileCode s3 = Tile("3s"), s4 = Tile("4s"), s6 = Tile("6s"), s7 = Tile("7s");
    // Hands are sorted by suit, m, p, s, then honours, so 1m 9m 1p 9p fill slots 0 to 3 and the
    // bamboo starts at 4.
    const int slot3 = 4, slot4 = 5, slot6 = 6, slot7 = 7;  // after 19m19p
    ASSERT_EQ(p.hand[slot3], s3);
    // Kind tells where the claimed 5s falls in the run: 1 at the top after 3-4, 2 in the middle of
    // 4-6, 3 at the bottom before 6-7. Slots count from 0 here.
    const ChiOption expected[3] = {{1, slot3, slot4, s3, s4}, {2, slot4, slot6, s4, s6}, {3, slot6, slot7, s6, s7}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.chiOptions[i].kind, expected[i].kind) << i;
        EXPECT_EQ(p.chiOptions[i].slotA, expected[i].slotA) << i;
        EXPECT_EQ(p.chiOptions[i].slotB, expected[i].slotB) << i;
        EXPECT_EQ(p.chiOptions[i].tileA, expected[i].tileA) << i;
        EXPECT_EQ(p.chiOptions[i].tileB, expected[i].tileB) << i;
    }
    // A second copy of the first tile is not listed again.
    SetHand(p, "3346s19m19p1234z");
    // Lists again for the same pending discard. The three earlier options must be replaced, not
    // added to, and without a 7s the pair 6-7 is gone.
    ASSERT_EQ(p.ListChiOptions(), 1);
    EXPECT_EQ(p.chiOptionCount, 2);  // 3-4 once, 4-6
}

TEST_F(PlayerCallsTest, PonTryAsksTheComputer) {
    Player& p = P(2);
    SetHand(p, "55z19m19p19s12346z");
    MakeDiscard(1, "5z");
    EXPECT_EQ(p.TryPon(), 0);  // no decision hook: the computer lets it pass
    // The offer flag says that the pon is possible, so it is set even though the computer
    // declined.
    EXPECT_EQ(p.ponOffer, 1);
    Player::Hooks().decidePon = [](Player&) { return 1; };
    // The refusal left the discard in place, so the same pon can be tried again. The first try
    // said nothing, which is why a single line is expected.
    EXPECT_EQ(p.TryPon(), 1);
    EXPECT_EQ(p.GetMeldCount(), 1);
    EXPECT_EQ(said, std::vector<int>{kSpeechPon});
}

// ---------------------------------------------------------------------------------------------
// Checks on the seat's own turn

struct SelfCheckCase {
    const char* name;
    // Concealed tiles only: 14 on the seat's turn, or 11 beside a pon. With 13 no tile has been
    // drawn and no kan is allowed.
    const char* hand;
    bool pon5z;  // a pon of white dragons in the melds
    bool riichi;
    bool justCalled;
    int liveTiles;
    bool pendingDiscard;
    // Expected number of options of this type; the offer flags record just whether there is one.
    int addedKan;
    int closedKan;
};

TEST_F(PlayerCallsTest, OwnTurnKanChecks) {
    const SelfCheckCase cases[] = {
        {"concealed kan", "7777m19p19s123456z", false, false, false, 40, false, 0, 1},
        {"concealed kan in riichi", "7777m19p19s123456z", false, true, false, 40, false, 0, 1},
        {"two concealed kans", "77779999m123456z", false, false, false, 40, false, 0, 2},
        {"not right after a call", "7777m19p19s123456z", false, false, true, 40, false, 0, 0},
        {"not on the empty wall", "7777m19p19s123456z", false, false, false, 0, false, 0, 0},
        {"added kan", "5z19m19p19s1234z", true, false, false, 40, false, 1, 0},
        {"added kan not in riichi", "5z19m19p19s1234z", true, true, false, 40, false, 0, 0},
        {"added kan not with a discard pending", "5z19m19p19s1234z", true, false, false, 40, true, 0, 0},
        {"thirteen tiles: nothing", "7777m19p19s12345z", false, false, false, 40, false, 0, 0},
    };
    for (const SelfCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        Player& p = P(0);
        // All rows use seat 0, so melds and flags of the row before are reset ahead of the new
        // hand.
        p.ResetForHand();
        SetHand(p, c.hand);
        if (c.pon5z) {
            // The pon is written straight into the meld, since a real Pon() would set justCalled,
            // and that blocks kans.
            p.melds[0].type = kMeldPon;
            for (int k = 0; k < 3; ++k) p.melds[0].tiles[k] = kTileWhite | kTileFaceUp;
        }
        p.riichi = c.riichi;
        p.justCalled = c.justCalled;
        table->LiveTilesLeft = c.liveTiles;
        table->LastDiscarder = &P(3);
        // Zero means no discard is waiting. Any waiting tile, whatever it is, rules out an added
        // kan.
        table->CurrentDiscard = c.pendingDiscard ? Tile("1m") : 0;
        p.isCpu = 0;
        EXPECT_EQ(p.CheckSelfCalls(), (c.addedKan || c.closedKan) ? 1 : 0);
        EXPECT_EQ(p.addedKanOffer, c.addedKan ? 1 : 0);
        EXPECT_EQ(p.closedKanOffer, c.closedKan ? 1 : 0);
        EXPECT_EQ(p.kanOptionCount, c.addedKan + c.closedKan);
        // A computer seat gets the same checks but is offered nothing.
        p.isCpu = 1;
        EXPECT_EQ(p.CheckSelfCalls(), 0);
        // The flag keeps the result of the check for the computer seat too; only the return value
        // hides it.
        EXPECT_EQ(p.closedKanOffer, c.closedKan ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Melds

// Word i of the meld expected as a tile of the notation plus display flags.
struct MeldWord {
    const char* tile;
    TileCode flags;
};

// Words left out of the list must be 0, so a tile remaining in the fourth word of a pon or chi is
// caught.
void ExpectMeld(const MeldRecord& m, int type, std::initializer_list<MeldWord> words) {
    EXPECT_EQ(m.type, type);
    int i = 0;
    for (const MeldWord& w : words) {
        EXPECT_EQ(m.tiles[i], Tile(w.tile) | w.flags) << "word " << i;
        ++i;
    }
    for (; i < 4; ++i) EXPECT_EQ(m.tiles[i], 0u) << "word " << i;
}

// Short names keep the layout tables readable. C, the sideways flag, marks the claimed tile and,
// in an added kan, also the word after it. D is expected on the two outer tiles of a concealed
// kan.
constexpr TileCode U = kTileFaceUp;
constexpr TileCode C = kTileSidewaysFaceUp;
constexpr TileCode D = kTileLyingFaceDown;

// The place of the sideways tile shows who discarded it: first word for the next seat, middle for
// the opposite one, third for the seat before.
TEST_F(PlayerCallsTest, PonLayoutByDiscarder) {
    // Seat 0 calls; the discarder is seat 1 (next), 2 (opposite) or 3 (before). The two hand
    // fives differ (one red) so the order is visible.
    const struct {
        int discarder;
        std::vector<MeldWord> words;
    } cases[] = {
        {1, {{"5p", C}, {"5p", U}, {"0p", U}}},
        {2, {{"0p", U}, {"5p", C}, {"5p", U}}},
        {3, {{"0p", U}, {"5p", U}, {"5p", C}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.discarder);
        Player& p = P(0);
        p.ResetForHand();
        SetHand(p, "05p19m19s1234567z");
        // The red five sorts ahead of the plain one. The tables depend on this: with the claimed
        // tile in front, the plain five comes before the red one.
        ASSERT_EQ(p.hand[2], Tile("0p"));
        for (auto& s : seats) s->ippatsu = 1;
        table->CallsThisHand = 0;
        MakeDiscard(c.discarder, "5p");
        // CanPon stores the tile that Pon then uses, so the order matters. After the call ponTile
        // is back to 0.
        ASSERT_EQ(p.CanPon(), 1);
        ASSERT_EQ(p.Pon(), 1);
        const MeldRecord& m = p.melds[0];
        EXPECT_EQ(m.type, kMeldPon);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(m.tiles[i], Tile(c.words[i].tile) | c.words[i].flags) << i;
        EXPECT_EQ(m.tiles[3], 0u);
        EXPECT_TRUE(P(c.discarder).discards[0] & kTileClaimed);
        for (auto& s : seats) EXPECT_EQ(s->ippatsu, 0);
        EXPECT_EQ(table->CallsThisHand, 1);
        EXPECT_EQ(p.justCalled, 1);
        // 0x0804 is the identity of 5p: the seat may not throw the tile it has just claimed.
        EXPECT_EQ(p.forbiddenDiscards[0], 0x0804);
        EXPECT_EQ(p.CountHandTiles(), 11);
        EXPECT_EQ(p.ponTile, 0);
        // Clears the claimed discard, as the check above reads slot 0 of the discarder in every
        // row.
        P(c.discarder).discards[0] = 0;
    }
}

// The claimed tile is the red one this time, so its red mark must travel into the middle word with
// the sideways flag, and both plain fives must survive.
TEST_F(PlayerCallsTest, PonOnARedFiveFromOppositeKeepsAllThree) {
    Player& p = P(0);
    SetHand(p, "55p19m19s123456z");
    MakeDiscard(2, "0p");
    ASSERT_EQ(p.CanPon(), 1);
    ASSERT_EQ(p.Pon(), 1);
    ExpectMeld(p.melds[0], kMeldPon, {{"5p", U}, {"0p", C}, {"5p", U}});
}

TEST_F(PlayerCallsTest, ChiLayoutsAndForbiddenDiscards) {
    // With free discards off, the forbidden list takes effect, which the checks below depend on.
    rules_test::SetOptionOn(kOptionFreeDiscardAfterCall, false);
    // Seat 1 (table position 1) and seat 2 (table position 2) chi from the seat before.
    {
        Player& p = P(1);
        SetHand(p, "45m19p19s1234567z");
        MakeDiscard(0, "3m");
        ASSERT_EQ(p.ListChiOptions(), 1);
        ASSERT_EQ(p.Chi(0), 1);
        // At this table position the run is stored backwards with the claimed tile last. Seat 2
        // below gets the claimed tile first and its own tiles in rising order.
        ExpectMeld(p.melds[0], kMeldChi, {{"5m", U}, {"4m", U}, {"3m", C}});
        EXPECT_EQ(table->CurrentDiscard, 0u);
        // The three tiles of the run, then the one that would extend it at the far end: 6m for 4-5
        // with a 3m. For 3-4 with a 5m it is 2m.
        EXPECT_EQ(std::vector<int>(p.forbiddenDiscards, p.forbiddenDiscards + 4),
                  (std::vector<int>{0x1002, 0x1003, 0x1004, 0x1005}));
        // The human's forbidden check works on the same list.
        p.isCpu = 0;
        // CountHandTiles is also the index of the first free slot, so the tile goes in at the end
        // and the hand is sorted afterwards.
        p.hand[p.CountHandTiles()] = Tile("6m");
        p.SortHand();
        EXPECT_EQ(p.DiscardClicked(1), 0);  // 6m now sits in slot 1
        // The same click passes once free discards are on, so the refusal came from the list and
        // not from the slot.
        rules_test::SetOptionOn(kOptionFreeDiscardAfterCall, true);
        EXPECT_EQ(p.DiscardClicked(1), 1);
        rules_test::SetOptionOn(kOptionFreeDiscardAfterCall, false);
    }
    {
        Player& p = P(2);
        SetHand(p, "34m19p19s1234567z");
        MakeDiscard(1, "5m");
        ASSERT_EQ(p.ListChiOptions(), 1);
        ASSERT_EQ(p.Chi(0), 1);
        ExpectMeld(p.melds[0], kMeldChi, {{"5m", C}, {"3m", U}, {"4m", U}});
        EXPECT_EQ(std::vector<int>(p.forbiddenDiscards, p.forbiddenDiscards + 4),
                  (std::vector<int>{0x1002, 0x1003, 0x1004, 0x1001}));
    }
    {
        // Chosen by clicking its first tile: tileA, tileB, claimed.
        Player& p = P(3);
        SetHand(p, "3467s19m19p12345z");
        MakeDiscard(2, "5s");
        ASSERT_EQ(p.ListChiOptions(), 1);
        EXPECT_EQ(p.ChiChosen(1), 0);  // 1m is no option's first tile
        // Clicks count from 1 and slots from 0, hence the + 1. Option 1 is the pair 4-6.
        ASSERT_EQ(p.ChiChosen(p.chiOptions[1].slotA + 1), 1);
        ExpectMeld(p.melds[0], kMeldChi, {{"4s", U}, {"6s", U}, {"5s", C}});
        // Unlike Chi() in the blocks above, ChiChosen leaves the discard pending.
        EXPECT_EQ(table->CurrentDiscard, Tile("5s"));
        EXPECT_EQ(p.forbiddenDiscards[3], 0);  // claimed tile in the middle: no fourth tile
        EXPECT_EQ(said.back(), kSpeechChi);
    }
}

TEST_F(PlayerCallsTest, OpenKanLayouts) {
    struct Case {
        int caller;
        int discarder;
        std::vector<MeldWord> words;
    };
    // Hand sevens: plain, red-less identical, so distinguish them by a face-down marker below.
    const Case cases[] = {
        // table position 1 (seat 1)
        {1, 2, {{"7m", C}, {"7m", U}, {"7m", U}, {"7m", U}}},
        {1, 3, {{"7m", U}, {"7m", U}, {"7m", C}, {"7m", U}}},
        {1, 0, {{"7m", U}, {"7m", U}, {"7m", U}, {"7m", C}}},
        // other positions (seat 2)
        {2, 3, {{"7m", U}, {"7m", U}, {"7m", U}, {"7m", C}}},
        {2, 0, {{"7m", U}, {"7m", C}, {"7m", U}, {"7m", U}}},
        {2, 1, {{"7m", C}, {"7m", U}, {"7m", U}, {"7m", U}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.caller) + " from " + std::to_string(c.discarder));
        Player& p = P(c.caller);
        // Also brings kansMade back to 0, so the count of 1 below holds in every row although
        // seats repeat.
        p.ResetForHand();
        SetHand(p, "777m19p19s123456z");
        // Tag the three hand sevens so their places are visible (bit 24 travels, unused).
        p.hand[0] |= 0x01000000;
        p.hand[1] |= 0x02000000;
        p.hand[2] |= 0x04000000;
        MakeDiscard(c.discarder, "7m");
        ASSERT_EQ(p.CheckDiscardCall(), 1);
        ASSERT_EQ(p.OpenKan(), 1);
        const MeldRecord& m = p.melds[0];
        EXPECT_EQ(m.type, kMeldOpenKan);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(m.tiles[i] & 0x00FFFFFF, Tile(c.words[i].tile) | c.words[i].flags) << i;
        // Claimed word carries no tag; hand tiles keep their order: 1st, 2nd, 3rd as listed.
        std::vector<uint32_t> tags;
        for (int i = 0; i < 4; ++i) tags.push_back(m.tiles[i] >> 24);
        // Distance from caller to discarder: 1 next, 2 opposite, 3 before. C++ keeps the sign in
        // %, so seat 1 calling from seat 0 gives -1, and the + 4 turns it into 3.
        const int d = ((c.discarder - c.caller) % 4 + 4) % 4;
        std::vector<uint32_t> expectedTags;
        if (p.tablePosition == 1) {
            // Reading {0, 2, 4, 1}: claimed tile, second, third, then first hand tile. At the
            // other positions the same discarder puts the claimed tile last instead.
            expectedTags = d == 1 ? std::vector<uint32_t>{0, 2, 4, 1}
                         : d == 2 ? std::vector<uint32_t>{1, 2, 0, 4}
                                  : std::vector<uint32_t>{1, 2, 4, 0};
        } else {
            expectedTags = d == 1 ? std::vector<uint32_t>{1, 2, 4, 0}
                         : d == 2 ? std::vector<uint32_t>{1, 0, 4, 2}
                                  : std::vector<uint32_t>{0, 2, 4, 1};
        }
        EXPECT_EQ(tags, expectedTags);
        EXPECT_EQ(p.kansMade, 1);
        EXPECT_EQ(p.CountHandTiles(), 10);
        EXPECT_EQ(said.back(), kSpeechKan);
        P(c.discarder).discards[0] = 0;
    }
}

TEST_F(PlayerCallsTest, AddedKanTurnsThePonIntoAKan) {
    // The added tile is stored in the fourth word, but the sideways flag goes to the word after
    // the claimed one. With the claimed tile in word 1 the flags become U, C, C, U.
    const struct {
        int sidewaysWord;
        std::vector<TileCode> flags;  // display flags of the four words after the kan
    } cases[] = {
        {0, {C, C, U, U}},
        {1, {U, C, C, U}},
        {2, {U, U, C, C}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sidewaysWord);
        Player& p = P(0);
        p.ResetForHand();
        SetHand(p, "0p19m19s123456z");
        p.melds[0].type = kMeldPon;
        for (int k = 0; k < 3; ++k) p.melds[0].tiles[k] = Tile("5p") | (k == c.sidewaysWord ? C : U);
        // A waiting discard would block the added kan, so none is left on the table.
        table->CurrentDiscard = 0;
        table->LastDiscarder = &P(2);
        for (auto& s : seats) s->ippatsu = 1;
        ASSERT_EQ(p.CheckAddedKan(), 1);
        ASSERT_EQ(p.kanOptionCount, 1);
        ASSERT_EQ(p.KanChosen(3), 1);  // the red five is in slot 3
        const MeldRecord& m = p.melds[0];
        EXPECT_EQ(m.type, kMeldAddedKan);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(m.tiles[k] & 0x00FF0000, c.flags[k]) << k;
        // The identity leaves out the red mark, which is how a red five can join a pon of plain
        // fives.
        EXPECT_EQ(m.tiles[3] & kTileIdentityMask, 0x0804u);
        EXPECT_TRUE(m.tiles[3] & kTileRedFive);
        // Stays set after the kan, because another seat may still win on the added tile.
        EXPECT_EQ(table->ChankanInProgress, 1);
        for (auto& s : seats) EXPECT_EQ(s->ippatsu, 0);
        EXPECT_EQ(p.CountHandTiles(), 10);
        EXPECT_EQ(said.back(), kSpeechKan);
    }
}

// A concealed kan, like every other kan, ends ippatsu for all four seats; riichi stays.
TEST_F(PlayerCallsTest, ConcealedKanKeepsRiichiAndClearsIppatsuForAllSeats) {
    Player& p = P(0);
    SetHand(p, "7777m19p19s123456z");
    p.riichi = 1;
    for (auto& s : seats) s->ippatsu = 1;
    table->CallsThisHand = 0;
    // Set beforehand to show that a concealed kan takes the flag back, unlike an added one.
    table->ChankanInProgress = 1;
    ASSERT_EQ(p.CheckSelfCalls(), 1);
    EXPECT_EQ(p.KanChosen(5), 0);  // 1p has no kan
    // Clicks 1 to 4 are the four sevens, and any of them may stand for the kan; 5 is the 1p
    // refused above.
    ASSERT_EQ(p.KanChosen(2), 1);
    ExpectMeld(p.melds[0], kMeldConcealedKan, {{"7m", D}, {"7m", U}, {"7m", U}, {"7m", D}});
    for (auto& s : seats) EXPECT_EQ(s->ippatsu, 0);
    EXPECT_EQ(p.riichi, 1);
    // No call had been made in this hand, so the kan counts as the first one.
    EXPECT_EQ(p.firstKanFlag, 1);
    EXPECT_EQ(table->CallsThisHand, 1);
    EXPECT_EQ(table->ChankanInProgress, 0);
    EXPECT_EQ(p.kansMade, 1);
    EXPECT_EQ(p.CountHandTiles(), 10);

    // A second concealed kan after a call is not the first call of the hand.
    SetHand(p, "9999m19p19s123z");
    ASSERT_EQ(p.CheckClosedKan(), 1);
    // Cleared by hand, so the 1 left by the first kan cannot hide whether the second sets it
    // again.
    p.firstKanFlag = 0;
    ASSERT_EQ(p.ConcealedKan(0), 1);
    EXPECT_EQ(p.firstKanFlag, 0);
    EXPECT_EQ(p.GetMeldCount(), 2);
}

TEST_F(PlayerCallsTest, ComputerSeatIsNeverOfferedAKan) {
    Player& p = P(2);
    p.isCpu = 1;
    SetHand(p, "7777m19p19s123456z");
    EXPECT_EQ(p.CheckSelfCalls(), 0);
    SetHand(p, "777m19p19s123456z");
    MakeDiscard(1, "7m");
    EXPECT_EQ(p.CheckOpenKanOffer(), 0);
    // The kan was found and noted, as with the concealed one; returning 0 just keeps the offer
    // from being made.
    EXPECT_EQ(p.openKanOffer, 1);
}

}  // namespace

TEST_F(PlayerCallsTest, ForbiddenDiscardsThatCoverTheHandAllowAnyTileAndAPonReplacesAChiList) {
    rules_test::SetOptionOn(kOptionFreeDiscardAfterCall, false);
    Player& p = P(1);
    p.isCpu = 0;
    // After the chi every tile left in hand is on the list: one of them must still go.
    SetHand(p, "3344556m");
    // The run takes one 4m and one 5m, leaving 33456m. The list is 3m, 4m, 5m and 6m, so it covers
    // the whole hand.
    MakeDiscard(0, "3m");
    ASSERT_EQ(p.ListChiOptions(), 1);
    ASSERT_EQ(p.Chi(0), 1);
    for (int i = 0; i < p.CountHandTiles(); ++i) {
        bool listed = false;
        // Compares identities, since the list holds no display flags or red marks. The loop
        // confirms the starting condition before the click is tried.
        for (int f : p.forbiddenDiscards) listed = listed || f == static_cast<int>(TileIdentity(p.hand[i]));
        ASSERT_TRUE(listed) << i;
    }
    // Refusing every tile would leave the seat without a legal discard, so the list is lifted in
    // this case.
    EXPECT_EQ(p.DiscardClicked(1), 1);
    // With one tile off the list, the listed ones stay forbidden.
    SetHand(p, "3456m9p");
    // The list still stands from the chi, as SetHand changes the tiles alone. The 9p in slot 5 is
    // free, so the 3m is refused again.
    EXPECT_EQ(p.DiscardClicked(1), 0);
    EXPECT_EQ(p.DiscardClicked(5), 1);

    // A pon after that chi forbids only the pon's identity.
    SetHand(p, "99p45m19s");
    MakeDiscard(3, "9p");
    ASSERT_EQ(p.CanPon(), 1);
    ASSERT_EQ(p.Pon(), 1);
    // The pon writes its own identity and zeroes the other three entries. Leftovers from the chi
    // would keep 4m and 5m forbidden.
    EXPECT_EQ(std::vector<int>(p.forbiddenDiscards, p.forbiddenDiscards + 4),
              (std::vector<int>{0x0808, 0, 0, 0}));
    // Puts a forbidden 9p back into the hand, so the list matters while the 4m in slot 1 must
    // pass.
    p.hand[p.CountHandTiles()] = Tile("9p");
    p.SortHand();
    EXPECT_EQ(p.DiscardClicked(1), 1);  // 4m, listed by the chi before
}
