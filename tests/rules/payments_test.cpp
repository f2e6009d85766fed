// Payments after a hand, the dealer rotation, the end of the match, the final ranking.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "rules/payments.h"
#include "rules/rules_fixture.h"

namespace {

using rules_test::RulesTest;
using rules_test::SetOptionField;
using rules_test::SetOptionOn;

// Settlement has two stages: SettleWin books amounts in pendingChange and lastChange, and
// StepScoreAnimation later moves the pending part into points. Pending() and Points() read the two
// stages separately, in seat object order, so a test can tell which one moved.
class PaymentsTest : public RulesTest {
protected:
    // The equal scores are written after the base set-up, so every test starts from a total of
    // 100000. Table tests call this again for each row.
    void SetUp() override {
        RulesTest::SetUp();
        for (int i = 0; i < 4; ++i) P(i).points = 25000;
    }
    // Makes seat `winner` the winner of a hand worth `points`: by ron on seat `discarder`'s
    // discard, or by tsumo when discarder is -1.
    void SetWin(int winner, int points, int discarder) {
        Player& w = P(winner);
        w.bestResult.Clear();
        // A result worth nothing or less is the penalty of a ron while furiten.
        w.bestResult[kWordHan] = points <= 0 ? -1 : 3;
        // The sign is kept: a negative value is the penalty the winner pays, and SettleWin turns
        // it into gains for the others.
        w.bestResult[kWordPoints] = points;
        if (points <= 0) w.bestResult[kWordFuritenMark] = 1;
        // Both flags are written, so a second SetWin on the same seat cannot leave ron and tsumo
        // set together.
        w.ronFlag = discarder >= 0 ? 1 : 0;
        w.tsumoFlag = discarder >= 0 ? 0 : 1;
        // A tsumo has no discarder, but the pointer still gets a seat other than the winner: the
        // one before it, such as seat 3 for winner 0.
        table->LastDiscarder = discarder >= 0 ? &P(discarder) : &P((winner + 3) % 4);
    }
    std::array<int, 4> Pending() {
        return {P(0).pendingChange, P(1).pendingChange, P(2).pendingChange, P(3).pendingChange};
    }
    std::array<int, 4> Points() { return {P(0).points, P(1).points, P(2).points, P(3).points}; }
    void SetPoints(std::array<int, 4> points) {
        for (int i = 0; i < 4; ++i) P(i).points = points[i];
    }
};

// ---------------------------------------------------------------------------------------------
// Win settlement

struct WinCase {
    const char* name;
    int winner;
    int points;
    int discarder;  // -1 tsumo
    // Dealer repeats. Each adds 300 to a win, all from the discarder on a ron or 100 from each
    // payer on a tsumo.
    int repeats;
    // Riichi sticks on the table, worth 1000 each to the winner.
    int sticks;
    // Raw value of the option field for a ron while furiten: the rows use 0x1000000 for the table
    // penalty, 0x2000000 for the fixed one and 0x4000000 for none.
    uint32_t penaltyOption;
    bool diceRule;
    int diceSeat;  // -1 none
    // Change per seat object, positive for a gain; pendingChange and lastChange must both match
    // it.
    std::array<int, 4> expected;
    // Whether the hand is a real win, which raises the win counters and takes the sticks. A
    // penalty does neither.
    bool counted;
};

TEST_F(PaymentsTest, SettleWinTable) {
    // First row: the discarder pays 12000 + 2*300 = 12600 and the winner adds the stick for 13600.
    // Second row: the dealer pays 4000 + 100, the others 2000 + 100, and two sticks bring 8300 to
    // 10300. The dice seat doubles the hand value but not repeats or sticks: 2*8000 + 300 + 1000 =
    // 17300 for the ron. On a tsumo only the share of the dice seat doubles, unless it is the
    // winner, when all three do. Penalties ignore repeats.
    const std::vector<WinCase> cases = {
        {"dealer ron with two repeats and a stick", 0, 12000, 2, 2, 1, 0, false, -1,
         {13600, 0, -12600, 0}, true},
        {"non-dealer tsumo 8000 with one repeat", 1, 8000, -1, 1, 2, 0, false, -1,
         {-4100, 10300, -2100, -2100}, true},
        {"dealer tsumo 3900", 0, 3900, -1, 0, 0, 0, false, -1, {3900, -1300, -1300, -1300}, true},
        {"non-dealer tsumo 1000", 3, 1000, -1, 0, 0, 0, false, -1, {-500, -300, -300, 1100}, true},
        {"double yakuman tsumo by a non-dealer", 2, 64000, -1, 0, 0, 0, false, -1,
         {-32000, -16000, 64000, -16000}, true},
        {"ron with the discarder the dice seat", 1, 8000, 3, 1, 1, 0, true, 3,
         {0, 2 * (8000 + 500 + 150), 0, -2 * (8000 + 150)}, true},
        {"ron without the dice seat involved", 1, 8000, 3, 1, 1, 0, true, 2,
         {0, 8000 + 1000 + 300, 0, -8300}, true},
        {"tsumo, the dice seat pays double", 1, 8000, -1, 1, 0, 0, true, 2,
         {-4100, 10300, -4100, -2100}, true},
        {"tsumo by the dice seat", 1, 8000, -1, 0, 0, 0, true, 1, {-8000, 16000, -4000, -4000}, true},
        {"non-dealer furiten ron, table penalty", 2, -8000, 1, 3, 1, 0x1000000, false, -1,
         {4000, 2000, -8000, 2000}, false},
        {"dealer furiten ron, table penalty", 0, -12000, 1, 0, 1, 0x1000000, false, -1,
         {-12000, 4000, 4000, 4000}, false},
        {"non-dealer furiten ron, fixed penalty", 2, -12000, 1, 0, 0, 0x2000000, false, -1,
         {4000, 4000, -12000, 4000}, false},
        {"penalty with the dice seat", 2, -8000, 1, 0, 0, 0x1000000, true, 3,
         {4000, 2000, -10000, 4000}, false},
        {"furiten ron worth nothing by option", 2, 0, 1, 2, 1, 0x4000000, false, -1, {0, 0, 0, 0},
         false},
    };
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the row a fresh table. GoogleTest has already called SetUp once and calls TearDown
        // again after the loop, so both must bear repeated calls.
        SetUp();
        table->DealerRepeats = c.repeats;
        table->RiichiSticks = c.sticks;
        SetOptionField(kOptionFuritenRonPenalty, c.penaltyOption);
        SetOptionField(kOptionDiceSeatDouble, c.diceRule ? 0xF00 : 0);
        if (c.diceSeat >= 0) P(c.diceSeat).diceSeat = 1;
        SetWin(c.winner, c.points, c.discarder);
        P(c.winner).SettleWin();
        EXPECT_EQ(Pending(), c.expected);
        // lastChange outlives the score count as the record of the hand; CheckMatchEnd reads it to
        // decide whether the dealer stays.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(P(i).lastChange, c.expected[i]) << "seat " << i;
        EXPECT_EQ(P(c.winner).wins, c.counted ? 1 : 0);
        EXPECT_EQ(P(c.winner).eastRoundWins, c.counted ? 1 : 0);
        EXPECT_EQ(table->RiichiSticks, c.counted ? 0 : c.sticks) << "sticks stay after a penalty";
        EXPECT_EQ(Points(), (std::array<int, 4>{25000, 25000, 25000, 25000})) << "only pending moves";
        TearDown();
    }
}

// The East round settlement relies on eastRoundWins, so a win under wind 2, South, must raise the
// match total alone.
TEST_F(PaymentsTest, WinsInLaterRoundsAreNotEastRoundWins) {
    table->RoundWind = 2;
    SetWin(1, 2000, 0);
    P(1).SettleWin();
    EXPECT_EQ(P(1).wins, 1);
    EXPECT_EQ(P(1).eastRoundWins, 0);
}

TEST_F(PaymentsTest, ScoreCountMovesTheSettlementIntoPoints) {
    SetWin(1, 12000, 0);
    P(1).SettleWin();
    // The bound turns a count that never finishes into a failed comparison below instead of a
    // hanging test.
    for (int guard = 0; guard < 100; ++guard) {
        bool done = true;
        // The step stands left of &&, so all four seats advance in every pass. With done first,
        // one unfinished seat would stop the later ones from being stepped.
        for (int i = 0; i < 4; ++i) done = P(i).StepScoreAnimation() && done;
        if (done) break;
    }
    EXPECT_EQ(Points(), (std::array<int, 4>{13000, 37000, 25000, 25000}));
}

// Winds are 1 for East, the dealer, to 4 for North. The expected share is signed from the payer's
// side: negative is paid, positive is received from a penalty.
struct ShareCase {
    int winnerWind;
    int payerWind;
    int points;
    int expected;
};

TEST_F(PaymentsTest, TsumoPaymentTable) {
    // A dealer's win is split in three and a non-dealer's into half from the dealer and a quarter
    // from the others, rounded up to the next hundred: 2000/3 gives 700, 7700/2 gives 3900. Values
    // that are no regular score for that winner, such as 1000 for a dealer, 1500 for a non-dealer
    // or 100000, give 0 rather than a rounded share.
    const std::vector<ShareCase> cases = {
        {1, 2, 1500, -500},    {1, 3, 2000, -700},      {1, 4, 11600, -3900},   {1, 2, 12000, -4000},
        {1, 2, 48000, -16000}, {1, 2, 96000, -32000},   {1, 2, 480000, -160000}, {1, 2, 1000, 0},
        {1, 2, -12000, 4000},  {2, 3, 1000, -300},      {2, 3, 1600, -400},     {2, 4, 8000, -2000},
        {2, 3, 32000, -8000},  {2, 3, 320000, -80000},  {2, 3, -8000, 2000},    {2, 1, 1000, -500},
        {3, 1, 7700, -3900},   {3, 1, 64000, -32000},   {4, 1, 320000, -160000}, {2, 1, -8000, 4000},
        {2, 1, 1500, 0},       {2, 3, 1500, 0},         {2, 3, 100000, 0},      {1, 2, 100000, 0},
    };
    for (const ShareCase& c : cases) {
        Player payer;
        payer.seatWind = c.payerWind;
        EXPECT_EQ(payer.GetTsumoPayment(c.winnerWind, c.points), c.expected)
            << "winner " << c.winnerWind << " payer " << c.payerWind << " p " << c.points;
    }
}

// ---------------------------------------------------------------------------------------------
// Dealer rotation and the end of the match

TEST_F(PaymentsTest, DealerKeepsTheDealWhenTenpaiOrAfterGaining) {
    // Tenpai at the draw is enough to keep the deal, with no points moving at all.
    P(0).tenpaiAtDraw = 1;
    EXPECT_EQ(CheckMatchEnd(), 0);
    EXPECT_EQ(table->DealerRepeats, 1);
    EXPECT_EQ(P(0).seatWind, 1);
    // Clearing tenpai leaves the gain as the sole reason to stay. The repeat count goes on from 1
    // to 2, and the hand number stands still.
    P(0).tenpaiAtDraw = 0;
    P(0).lastChange = 1500;
    EXPECT_EQ(CheckMatchEnd(), 0);
    EXPECT_EQ(table->DealerRepeats, 2);
    EXPECT_EQ(table->HandNumber, 0);
    EXPECT_EQ(P(0).seatWind, 1);
}

TEST_F(PaymentsTest, DealPassesAndTheSeatsRotate) {
    // Starts above zero to show that the repeats are dropped when the deal passes, not merely left
    // alone.
    table->DealerRepeats = 3;
    P(1).lastChange = 8000;
    P(0).lastChange = -8000;
    EXPECT_EQ(CheckMatchEnd(), 0);
    EXPECT_EQ(table->DealerRepeats, 0);
    EXPECT_EQ(table->HandNumber, 1);
    // The seat objects stay where they are and only their winds and indices turn: East becomes
    // North for seat 0 while seat 1 moves from South to East with index 0.
    EXPECT_EQ(P(0).seatWind, 4);
    EXPECT_EQ(P(1).seatWind, 1);
    EXPECT_EQ(P(1).seatIndex, 0);
    EXPECT_EQ(P(2).seatWind, 2);
}

TEST_F(PaymentsTest, HandWithoutPointMovementPassesInEastStaysLater) {
    // East round: an abortive draw passes the deal.
    EXPECT_EQ(CheckMatchEnd(), 0);
    EXPECT_EQ(table->HandNumber, 1);
    EXPECT_EQ(P(1).seatWind, 1);
    // South round: the same hand keeps it with the dealer.
    table->RoundWind = 2;
    // The counter numbers the wind rounds played and has to agree with RoundWind here, since the
    // match length is measured on it.
    table->WindRoundCounter = 2;
    SetOptionField(kOptionMatchLength, 2);
    EXPECT_EQ(CheckMatchEnd(), 0);
    // Still 1 from the East half of the test: the deal did not pass, so seat 1 remains East.
    EXPECT_EQ(table->HandNumber, 1);
    EXPECT_EQ(table->DealerRepeats, 1);
    EXPECT_EQ(P(1).seatWind, 1);
}

TEST_F(PaymentsTest, EndOfTheEastRoundAdvancesTheWindAndSettlesHandsWon) {
    SetOptionField(kOptionMatchLength, 2);
    SetOptionOn(kOptionEastRoundNoWinPayment, true);
    // Hands count from 0, so 3 is the last of the round. The dealer's loss below passes the deal
    // and thereby closes the round.
    table->HandNumber = 3;
    P(2).eastRoundWins = 2;
    P(0).lastChange = -1000;
    P(2).lastChange = 1000;
    EXPECT_EQ(CheckMatchEnd(), 0);
    EXPECT_EQ(table->RoundWind, 2);
    EXPECT_EQ(table->HandNumber, 0);
    EXPECT_EQ(table->WindRoundCounter, 2);
    // Seats without an East win pay 1000 each, so seat 2 gets 3000. The lastChange values do not
    // show up here; they merely steer the rotation.
    EXPECT_EQ(Points(), (std::array<int, 4>{24000, 24000, 28000, 24000}));
    // After the settlement the field no longer holds a number of wins but the amount the seat
    // gained or paid.
    EXPECT_EQ(P(2).eastRoundWins, 3000);
    EXPECT_EQ(P(0).eastRoundWins, -1000);
}

TEST_F(PaymentsTest, EastRoundSettlementOffClearsTheMarks) {
    SetOptionField(kOptionMatchLength, 2);
    table->HandNumber = 3;
    P(2).eastRoundWins = 2;
    P(2).lastChange = 1000;
    CheckMatchEnd();
    // The count is cleared even though nothing is paid, so it cannot carry over into later rounds.
    EXPECT_EQ(P(2).eastRoundWins, 0);
    EXPECT_EQ(Points(), (std::array<int, 4>{25000, 25000, 25000, 25000}));
}

struct MatchEndCase {
    const char* name;
    // Raw option value: 1 is East only, 2 two rounds, 4 East and North, 8 four rounds. Other
    // values leave the length to the extension count.
    uint32_t length;
    uint32_t extension;
    int roundWind;  // the round being finished
    // Number of the wind round being finished, counted from 1 and not reset when the winds start
    // over.
    int counter;
    std::array<int, 4> points;
    bool bust;
    // Chooses hand 3, which closes the wind round, or hand 1, where a bust is the one thing in
    // these rows that ends the match.
    bool lastHandOfRound;
    bool ends;
};

TEST_F(PaymentsTest, MatchEndTable) {
    // The limit is the base rounds plus the extensions. With two rounds and one extension, counter
    // 2 plays on while nobody has 30000, and counter 3 ends in any case. Unlimited gives 2 +
    // 10000, so 10001 goes on and 10002 ends. East and North with two extensions stops at 4. A
    // bust needs a score below zero; exactly 0 is not enough.
    const std::vector<MatchEndCase> cases = {
        {"East only, end of East", 1, 0x800000, 1, 1, {25000, 25000, 25000, 25000}, false, true, true},
        {"two rounds, end of East", 2, 0x800000, 1, 1, {25000, 25000, 25000, 25000}, false, true, false},
        {"two rounds, no extension, end of South", 2, 0x800000, 2, 2, {25000, 25000, 25000, 25000}, false, true, true},
        {"two rounds, one extension, nobody at 30000", 2, 0x300000, 2, 2, {25000, 25000, 25000, 25000}, false, true, false},
        {"two rounds, one extension, extension round over", 2, 0x300000, 3, 3, {25000, 25000, 25000, 25000}, false, true, true},
        {"two rounds, one extension, a seat at 30000", 2, 0x300000, 2, 2, {30000, 20000, 25000, 25000}, false, true, true},
        {"two rounds, unlimited, nobody at 30000", 2, 0, 4, 9, {25000, 25000, 25000, 25000}, false, true, false},
        {"two rounds, unlimited, a seat at 30000", 2, 0, 4, 9, {30000, 20000, 25000, 25000}, false, true, true},
        // Unlimited extension counts as 10000 further wind rounds.
        {"two rounds, unlimited, last of 10000 extra rounds", 2, 0, 2, 10001, {25000, 25000, 25000, 25000}, false, true, false},
        {"two rounds, unlimited, 10000 extra rounds over", 2, 0, 2, 10002, {25000, 25000, 25000, 25000}, false, true, true},
        {"other length, unlimited, round 10000", 3, 0, 1, 9999, {25000, 25000, 25000, 25000}, false, true, false},
        {"other length, unlimited, over", 3, 0, 1, 10000, {25000, 25000, 25000, 25000}, false, true, true},
        // Any other length lasts the extension count, whatever the points.
        {"other length, four extension rounds", 0, 0x100000, 1, 3, {25000, 25000, 25000, 25000}, false, true, false},
        {"other length, four extension rounds over", 0, 0x100000, 1, 4, {25000, 25000, 25000, 25000}, false, true, true},
        {"other length, odd extension value counts 1", 0, 0x300000, 1, 1, {25000, 25000, 25000, 25000}, false, true, true},
        {"East and North, two extensions", 4, 0x400000, 3, 3, {25000, 25000, 25000, 25000}, false, true, false},
        {"East and North, two extensions over", 4, 0x400000, 4, 4, {25000, 25000, 25000, 25000}, false, true, true},
        {"four rounds, end of West", 8, 0x800000, 3, 3, {25000, 25000, 25000, 25000}, false, true, false},
        {"four rounds, end of North", 8, 0x800000, 4, 4, {25000, 25000, 25000, 25000}, false, true, true},
        {"bust mid-round", 8, 0x800000, 1, 1, {45000, 25000, 31000, -1000}, true, false, true},
        {"bust option off", 8, 0x800000, 1, 1, {45000, 25000, 31000, -1000}, false, false, false},
        {"zero points is no bust", 8, 0x800000, 1, 1, {45000, 25000, 30000, 0}, true, false, false},
    };
    for (const MatchEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetOptionField(kOptionMatchLength, c.length);
        SetOptionField(kOptionExtension, c.extension);
        SetOptionOn(kOptionBust, c.bust);
        SetPoints(c.points);
        table->RoundWind = c.roundWind;
        table->WindRoundCounter = c.counter;
        // A hand lost by the dealer.
        table->HandNumber = c.lastHandOfRound ? 3 : 1;
        // The two changes pass the deal without touching points, so the points column alone
        // decides the 30000 and bust checks.
        P(0).lastChange = -1000;
        P(1).lastChange = 1000;
        EXPECT_EQ(CheckMatchEnd(), c.ends ? 1 : 0);
        if (c.ends) {
            // Ending the match must also have ranked the seats, as placings start at 1.
            for (int i = 0; i < 4; ++i) EXPECT_GE(P(i).placing, 1);
        }
        TearDown();
    }
}

// With unlimited extension and nobody at 30000 the match outlasts North. The wind returns to 1
// while the counter goes on to 5, which is why the length cannot be read from the wind.
TEST_F(PaymentsTest, RoundWindWrapsAfterNorth) {
    SetOptionField(kOptionMatchLength, 2);
    SetOptionField(kOptionExtension, 0);
    table->RoundWind = 4;
    table->WindRoundCounter = 4;
    table->HandNumber = 3;
    P(1).lastChange = 1000;
    EXPECT_EQ(CheckMatchEnd(), 0);
    EXPECT_EQ(table->RoundWind, 1);
    EXPECT_EQ(table->WindRoundCounter, 5);
}

// ---------------------------------------------------------------------------------------------
// Final ranking, bonus and settlements of hands won

TEST_F(PaymentsTest, EqualPointsRankByObjectOrder) {
    // This value switches off the settlement of hands won, so the points stay exactly as set
    // below.
    SetOptionField(kOptionNoWinSettlement, 0x4000000);
    // Two ties at once: among equals the lower seat goes first, so seat 1 beats seat 3 for first
    // place and seat 0 beats seat 2 for third.
    SetPoints({20000, 30000, 20000, 30000});
    table->RiichiSticks = 2;
    RankFinalStandings();
    EXPECT_EQ(Points(), (std::array<int, 4>{20000, 30000, 20000, 30000})) << "sticks left go to nobody";
    EXPECT_EQ(P(0).placing, 3);
    EXPECT_EQ(P(1).placing, 1);
    EXPECT_EQ(P(2).placing, 4);
    EXPECT_EQ(P(3).placing, 2);
}

struct BonusCase {
    uint32_t option;
    std::array<int, 4> before;
    std::array<int, 4> after;
};

TEST_F(PaymentsTest, PlacementBonusTable) {
    // 0x10 takes 10000 from each of the other three for the first. 0x20 depends on who reaches
    // 30000: with 40000, 35000, 15000 and 10000 the two seats below it pay 10000 each and the
    // first gains 20000. When all four or none reach it, nothing moves. The other two values pay
    // no bonus.
    const std::vector<BonusCase> cases = {
        {0x10, {40000, 30000, 20000, 10000}, {70000, 20000, 10000, 0}},
        {0x20, {40000, 30000, 20000, 30000}, {50000, 30000, 10000, 30000}},
        {0x20, {40000, 35000, 15000, 10000}, {60000, 35000, 5000, 0}},
        {0x20, {40000, 25000, 20000, 15000}, {70000, 15000, 10000, 5000}},
        {0x20, {30000, 30000, 30000, 30000}, {30000, 30000, 30000, 30000}},
        {0x20, {25000, 25000, 25000, 25000}, {25000, 25000, 25000, 25000}},
        {0x40, {40000, 30000, 20000, 10000}, {40000, 30000, 20000, 10000}},
        {0x00, {40000, 30000, 20000, 10000}, {40000, 30000, 20000, 10000}},
    };
    for (const BonusCase& c : cases) {
        SetUp();
        SetOptionField(kOptionNoWinSettlement, 0x4000000);
        SetOptionField(kOptionPlacementBonus, c.option);
        SetPoints(c.before);
        RankFinalStandings();
        EXPECT_EQ(Points(), c.after) << "option " << c.option;
        TearDown();
    }
}

TEST_F(PaymentsTest, MatchSettlementOfHandsWonAndItsOption) {
    struct Case {
        uint32_t option;
        std::array<int, 4> wins;
        std::array<int, 4> change;
    };
    // Where points move, the seats without a win pay 3000 in total, split evenly, and the winners
    // share it evenly: two payers lose 1500 each, a single payer 3000. How often a seat won makes
    // no difference. If everyone or no one won, nobody pays.
    const std::vector<Case> cases = {
        {0x0000000, {0, 2, 0, 0}, {-1000, 3000, -1000, -1000}},
        {0x1000000, {1, 2, 0, 0}, {1500, 1500, -1500, -1500}},
        {0x2000000, {1, 2, 0, 4}, {1000, 1000, -3000, 1000}},
        {0x0000000, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {0x0000000, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0x4000000, {0, 2, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        SetOptionField(kOptionNoWinSettlement, c.option);
        for (int i = 0; i < 4; ++i) P(i).wins = c.wins[i];
        RankFinalStandings();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(P(i).points, 25000 + c.change[i]) << "option " << c.option << " seat " << i;
            EXPECT_EQ(P(i).pendingChange, 0) << "the settlement is paid at once";
        }
        TearDown();
    }
}

// Seat 0 starts behind but gains 3000 for its win, giving 28000 against 25000 for seat 1, and so
// takes first place and the bonus: 28000 + 30000 = 58000. Ranking first would have put seat 1 on
// top.
TEST_F(PaymentsTest, MatchSettlementComesBeforeThePlacings) {
    SetOptionField(kOptionNoWinSettlement, 0x1000000);
    SetOptionField(kOptionPlacementBonus, 0x10);
    SetPoints({25000, 26000, 25000, 25000});
    P(0).wins = 1;
    RankFinalStandings();
    EXPECT_EQ(P(0).placing, 1);
    EXPECT_EQ(P(1).placing, 2);
    EXPECT_EQ(Points(), (std::array<int, 4>{58000, 15000, 14000, 14000}));
}

struct SpokenLine {
    Player* seat;
    int event;
};
// The hook lambdas capture nothing, so they record through these globals, which keep their
// contents between tests and are cleared at the start of the one using them.
std::vector<SpokenLine> g_lines;
Player* g_recordedHuman = nullptr;

TEST_F(PaymentsTest, FinalLinesAndTheHumansStatistics) {
    g_lines.clear();
    g_recordedHuman = nullptr;
    Player::Hooks().sayLine = [](Player& seat, int event) { g_lines.push_back({&seat, event}); };
    Player::Hooks().recordMatchEnd = [](Player& human) { g_recordedHuman = &human; };
    SetPoints({20000, 40000, 30000, 10000});
    RankFinalStandings();
    // An ASSERT, since the entries are indexed below. Two lines mean that second and third place
    // say nothing.
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0].seat, &P(1));
    EXPECT_EQ(g_lines[0].event, kSpeechMatchFirst);
    EXPECT_EQ(g_lines[1].seat, &P(3));
    EXPECT_EQ(g_lines[1].event, kSpeechMatchFourth);
    // The statistics go to the human seat whatever its placing; here it came third.
    EXPECT_EQ(g_recordedHuman, &P(0));
}

}  // namespace
