/*
 * Drives a UserManager through hands and match ends and checks what reaches the selected user's
 * record. Per-hand counts gather in hand counters first and reach the record only when a result is
 * recorded, so each test counts, records, then reads through Rec(). The seat tests enter one step
 * earlier: Player::RecordStatsToUser calls the static hooks, which pass the win on to the same
 * record. The manager, config, table and hooks are process-wide, so the fixture rebuilds them
 * before a test and drops them after it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "characters/user_manager.h"
#include "characters/user_statistics_hooks.h"
#include "platform/files.h"
#include "rules/player.h"
#include "rules/table_state.h"

namespace {

class UserStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X's in place, so the pattern has to be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/zorv-stats-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Set before the singletons are made anew, so that anything they look up from the
        // executable directory starts from an empty folder.
        platform::SetExecutableDir(dir_);
        UserManager::DiscardInstance();
        Config::DestroyInstance();
        Config::GetInstance()->LoadSystemOptions(nullptr);
        users = UserManager::GetInstance();
        ASSERT_TRUE(users->CreateUser("player"));
        users->SelectAt(0);
        users->ClearHandCounters();
    }
    void TearDown() override {
        UserManager::DiscardInstance();
        Config::DestroyInstance();
        TableState::DestroyInstance();
        // The hooks are static and would otherwise still point at the user functions when a later
        // test runs.
        Player::Hooks() = PlayerHooks{};
        platform::SetExecutableDir("");
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    // Needs a selected user, since it dereferences CurrentUser(). It returns the live record, not
    // a copy: a test that wants a "before" value must copy it first.
    const UserRecord& Rec() const { return *users->CurrentUser(); }
    std::string dir_;
    UserManager* users = nullptr;
};

// Counters cleared without a commit are lost: the two pons never show up, and the draw recorded
// afterwards adds one hand with a pon count of 0.
TEST_F(UserStatisticsTest, AbortiveDrawCommitsNothingAndTheNextHandStartsClear) {
    users->CountPon();
    users->CountPon();
    users->ClearHandCounters();  // the next hand begins without a commit
    EXPECT_EQ(Rec().handsPlayed, 0);
    EXPECT_EQ(Rec().ponCount, 0);
    users->RecordExhaustiveDraw(0);
    EXPECT_EQ(Rec().handsPlayed, 1);
    EXPECT_EQ(Rec().ponCount, 0);
    EXPECT_EQ(Rec().exhaustiveDraws, 1);
    EXPECT_EQ(Rec().drawsNoten, 1);
}

// Below 257 han, each nonzero evaluation word adds one to the counter of the same index; from 257
// on, the yakuman flags are counted instead. A word counts once whatever its size: riichi word 2
// adds 1 to counter 11, not 2, and also one double riichi win.
TEST_F(UserStatisticsTest, OwnWinCountsWordsOrYakumanFlags) {
    struct Case {
        const char* what;
        int tsumo;
        int32_t han, points, riichiWord;
        int yakumanFlag;  // -1: none
    };
    const Case cases[] = {
        {"riichi tsumo", 1, 3, 3900, 1, -1},
        {"double riichi ron", 0, 4, 7700, 2, -1},
        {"negative value", 0, 2, -1000, 0, -1},
        {"yakuman", 1, 257, 32000, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        users->ClearHandCounters();
        users->CommitHandCounters();
        // A copy, taken after the counters are cleared and committed, so the differences below
        // come only from this row's riichi and win. The record itself keeps growing from row to
        // row.
        UserRecord before = Rec();
        users->CountRiichi();
        int32_t eval[112] = {};
        eval[0] = c.han;
        eval[5] = c.points;
        eval[11] = c.riichiWord;
        int flags[66] = {};
        if (c.yakumanFlag >= 0) flags[c.yakumanFlag] = 1;
        users->RecordOwnWin(c.tsumo, eval, flags);
        const UserRecord& after = Rec();
        EXPECT_EQ(after.handsPlayed, before.handsPlayed + 1);
        EXPECT_EQ(after.riichiCount, before.riichiCount + 1);
        EXPECT_EQ(after.tsumoWins - before.tsumoWins, c.tsumo);
        EXPECT_EQ(after.ronWins - before.ronWins, 1 - c.tsumo);
        const bool yakuman = c.han >= 257;
        EXPECT_EQ(after.evaluationCounters[0] - before.evaluationCounters[0], yakuman ? 0 : 1);
        EXPECT_EQ(after.evaluationCounters[11] - before.evaluationCounters[11], !yakuman && c.riichiWord ? 1 : 0);
        EXPECT_EQ(after.evaluationCounters[1] - before.evaluationCounters[1], 0);  // word 1 was zero
        if (yakuman) { EXPECT_EQ(after.yakumanCounters[c.yakumanFlag] - before.yakumanCounters[c.yakumanFlag], 1); }
        EXPECT_EQ(after.negativeWins - before.negativeWins, c.points < 0 ? 1 : 0);
        EXPECT_EQ(after.doubleRiichiWins - before.doubleRiichiWins, c.riichiWord == 2 ? 1 : 0);
        EXPECT_EQ(after.winPointsSum - before.winPointsSum, c.points);
        // The best value never falls: the -1000 row lowers the points sum but leaves the best
        // where the 7700 row put it.
        EXPECT_EQ(after.bestWinPoints, std::max<int64_t>(before.bestWinPoints, c.points));
    }
}

// The first match sets both extremes, so -5000 is the best as well as the worst until 30000
// replaces the best. Placing 9 lies outside 1 to 4 and adds to no placing, yet its match and
// points still count: -5000 + 30000 + 100 = 25100.
TEST_F(UserStatisticsTest, MatchEndsCountPlacingsLengthsAndExtremes) {
    Config::GetInstance()->SetOption(kOptionMatchLength, 0);
    Config::GetInstance()->SetOption(kOptionMatchLengthEastNorth, 1);
    users->RecordGameEnd(3, -5000);
    EXPECT_EQ(Rec().bestFinalPoints, -5000);
    EXPECT_EQ(Rec().worstFinalPoints, -5000);
    EXPECT_EQ(Rec().matchesByLength[2], 1);  // setting 4
    users->RecordGameEnd(1, 30000);
    EXPECT_EQ(Rec().bestFinalPoints, 30000);
    EXPECT_EQ(Rec().worstFinalPoints, -5000);
    users->RecordGameEnd(9, 100);  // no placing counted
    EXPECT_EQ(Rec().placings[0] + Rec().placings[1] + Rec().placings[2] + Rec().placings[3], 2);
    EXPECT_EQ(Rec().matchesFinished, 3);
    EXPECT_EQ(Rec().totalFinalPoints, 25100);
    EXPECT_EQ(users->BestTotalScore(), 25100);
}

TEST_F(UserStatisticsTest, NobodyLoggedInCountsNothing) {
    users->Logout();
    users->CountChi();
    users->RecordExhaustiveDraw(1);
    users->RecordGameEnd(1, 1000);
    EXPECT_EQ(users->HandCounters().chiCount, 0);  // committed (and cleared) all the same
    // The user has to be selected again before Rec() can be read; the record then shows that
    // nothing done while logged out was added to it.
    users->SelectAt(0);
    EXPECT_EQ(Rec().handsPlayed, 0);
    EXPECT_EQ(Rec().matchesFinished, 0);
}

// The rules report wins through their hooks; the winner seat decides whose win it was.
class SeatStatisticsTest : public UserStatisticsTest {
protected:
    // The base SetUp comes first because it makes the user that the hooks write to. Only seat 0 is
    // human; the others are marked as CPU players.
    void SetUp() override {
        UserStatisticsTest::SetUp();
        TableState::DestroyInstance();
        table = TableState::GetInstance();
        for (int i = 0; i < 4; ++i) {
            seats[i] = std::make_unique<Player>();
            seats[i]->isCpu = i != 0;
            table->Seats[i] = seats[i].get();
        }
        Player::Hooks().recordWin = RecordWinToUser;
        Player::Hooks().recordMatchEnd = RecordMatchEndToUser;
    }
    TableState* table = nullptr;
    // The fixture owns the players and the table holds bare pointers to them. TearDown destroys
    // the table before these members go, so it never outlives its seats.
    std::unique_ptr<Player> seats[4];
};

// The argument names the winner. The human's own ron flag is stale here and must not turn seat 2's
// tsumo into a win for the human.
TEST_F(SeatStatisticsTest, APassedRonThenAnotherSeatsTsumoIsNotTheHumansWin) {
    Player& human = *seats[0];
    human.ronFlag = 1;  // left from the ron the human passed
    seats[2]->tsumoFlag = 1;
    table->LastDiscarder = &human;
    human.RecordStatsToUser(seats[2].get());
    EXPECT_EQ(Rec().ronWins, 0);
    EXPECT_EQ(Rec().otherWins, 1);
    EXPECT_EQ(Rec().dealtIn, 0);  // a tsumo is nobody's deal-in
}

// Both rons count as another player's win, but only the first, on the human's discard, adds a
// deal-in. After seat 3 discards, the deal-in count stays at 1.
TEST_F(SeatStatisticsTest, RonOnTheHumansDiscardIsADealIn) {
    seats[1]->ronFlag = 1;
    table->LastDiscarder = seats[0].get();
    seats[0]->RecordStatsToUser(seats[1].get());
    EXPECT_EQ(Rec().dealtIn, 1);
    table->LastDiscarder = seats[3].get();
    seats[0]->RecordStatsToUser(seats[1].get());
    EXPECT_EQ(Rec().otherWins, 2);
    EXPECT_EQ(Rec().dealtIn, 1);
}

TEST_F(SeatStatisticsTest, OwnWinIsCountedFromTheBestResult) {
    Player& human = *seats[0];
    human.tsumoFlag = 1;
    human.result.Clear();  // a mirror-discard win leaves the plain result empty
    human.bestResult.Clear();
    human.bestResult[0] = 2;
    human.bestResult[5] = 2000;
    human.bestResult[8] = 1;
    human.RecordStatsToUser(&human);
    EXPECT_EQ(Rec().tsumoWins, 1);
    EXPECT_EQ(Rec().evaluationCounters[8], 1);
    EXPECT_EQ(Rec().winPointsSum, 2000);
}

// Placings are numbered from 1 and stored from 0, so placing 2 lands in placings[1].
TEST_F(SeatStatisticsTest, MatchEndRecordsThePlacingAndPoints) {
    seats[0]->placing = 2;
    seats[0]->points = 31000;
    RecordMatchEndToUser(*seats[0]);
    EXPECT_EQ(Rec().placings[1], 1);
    EXPECT_EQ(Rec().totalFinalPoints, 31000);
}

}  // namespace
