/*
 * Calls one standard yakuman check per table row on a prepared hand and compares the value
 * returned: 0 for refused, 1 for a yakuman, 2 for a double. Run lays out the row on the winning
 * seat, applies its prepare function and then calls the check, so prepare can override options,
 * the discard, the seat wind and the call count. No evaluation runs here, so a double form does
 * not clear its single form. Rows without a prepare function rely on the default options being in
 * force when their test starts.
 */
#include <gtest/gtest.h>

#include "yaku_check_fixture.h"

namespace {

using rules_test::SetOptionOn;
using yaku_test::CheckCase;
using yaku_test::YakuCheckTest;

// The check travels with the row because these yakuman have no entry number to look it up by,
// unlike the local yaku, which index kLocalYakuChecks.
struct YakumanCase {
    // The fields after expected may be left out. A row that gives a concealed hand must still fill
    // prepare, with nullptr if it needs none, because hand comes after it in CheckCase.
    CheckCase c;
    yaku_test::Check check;
};

// The option forbids the double, so false turns it on. What counts is the hand without the winning
// tile: 19m19p19s12345677z won on 7z leaves one of each of the thirteen orphans and gives 2, while
// the same tiles won on 1m leave a 77z pair with no 1m and give 0.
void DoubleThirteenWait(Player&, TableState&) { SetOptionOn(kOptionThirteenWaitNoDouble, false); }
// With the double allowed, the win must complete the pair. For 111m 222p 333s 444z 55z a 5z gives
// 2 even on a ron, and a 4z gives 0 even on a tsumo. The plain suuankou check refuses that 4z on a
// ron, because the discard finishes a triplet.
void DoubleTanki(Player&, TableState&) { SetOptionOn(kOptionSuuankouTankiNoDouble, false); }
// The double needs 1112345678999 in one suit before the win. 11123455678999m won on 5m leaves
// exactly that and gives 2; won on 1m it leaves 11m and 55m and gives 0.
void DoubleNineGates(Player&, TableState&) { SetOptionOn(kOptionPureNineGatesNoDouble, false); }
// Allows the double for four consecutive triplets with a touching pair. Beside 222m to 555m the
// pair may be 11m or 66m for a value of 2; 77m skips the 6 and gives 0.
void DoubleTripletRun(Player&, TableState&) { SetOptionOn(kOptionFourTripletRunNoDouble, false); }
// Changes both options on purpose. The double is allowed and the 66m pair touches the run, so the
// expected 0 has to come from suurenkou being switched off.
void SuurenkouOff(Player&, TableState&) {
    SetOptionOn(kOptionSuurenkouOff, true);
    SetOptionOn(kOptionFourTripletRunNoDouble, false);
}
// Daisuushii counts 1 by default; clearing the single option makes the same hand worth 2.
void DaisuushiiDouble(Player&, TableState&) { SetOptionOn(kOptionDaisuushiiSingle, false); }
// Changes the value and not the conditions, so a row that uses it must arrange the dealer's first
// turn as well.
void TenhouDouble(Player&, TableState&) { SetOptionOn(kOptionTenhouSingle, false); }
// Any suit will do by default, so the circles hand gives 1 without this and 0 with it.
void NineGatesCharactersOnly(Player&, TableState&) { SetOptionOn(kOptionNineGatesAnySuit, false); }
// Refuses a green dragon triplet among the concealed groups. A 66z pair or a 666z pon still gives
// 1 with the option off, so a change to the check must keep the three cases apart.
void GreenDragonSetRefused(Player&, TableState&) { SetOptionOn(kOptionAllGreenDragonSet, false); }
// Undoes the discard and the call that YakuCheckTest::SetUp puts in place to keep first-turn
// yakuman away.
void FirstTurn(Player& p, TableState& t) {
    p.discards[0] = 0;
    t.CallsThisHand = 0;
}
// Seat wind 1 makes the winner the dealer, where the fixture has South. The same first-turn tsumo
// then moves from chiihou to tenhou: chiihou gives 0 and tenhou 1, and with FirstTurn alone it is
// the other way round.
void FirstTurnDealer(Player& p, TableState& t) {
    FirstTurn(p, t);
    p.seatWind = 1;
}
// Only the call count goes back to 1, so a refusal is due to the call and not to a discard.
// FirstTurn must run first, as it would reset the count.
void FirstTurnAfterCall(Player& p, TableState& t) {
    FirstTurn(p, t);
    t.CallsThisHand = 1;
}
// The first-turn conditions are met and the win is a ron, so the expected 0 comes from the option.
void RenhouOff(Player& p, TableState& t) {
    FirstTurn(p, t);
    SetOptionOn(kOptionRenhouYakumanOff, true);
}
// The extra argument keeps this from fitting Prepare, so the wrappers below fix the count. The
// fixture's discard stays, since paarenchan does not need a first turn.
void DealerRepeats(Player& p, TableState& t, int repeats) {
    p.seatWind = 1;
    t.DealerRepeats = repeats;
}
// Eight repeats pay 1; SevenRepeats sits one below the limit and gives 0.
void EightRepeats(Player& p, TableState& t) { DealerRepeats(p, t, 8); }
void SevenRepeats(Player& p, TableState& t) { DealerRepeats(p, t, 7); }
// The count still reaches eight, so the 0 tests the option. This is a positive switch, where false
// disables the yaku, unlike the options whose names end in Off.
void EightRepeatsOptionOff(Player& p, TableState& t) {
    DealerRepeats(p, t, 8);
    SetOptionOn(kOptionPaarenchan, false);
}
// The yaku is off by default and also needs the first turn, so both are arranged.
// 147m147p147s12344z then gives 1: suited tiles lie three apart and the honours hold the one pair.
// 137m puts two tiles only two apart and 11244z has two pairs, so each gives 0.
void ShiisanpuutaaOn(Player& p, TableState& t) {
    FirstTurn(p, t);
    SetOptionOn(kOptionShiisanpuutaaOff, false);
}
// Turns the yaku on but keeps the fixture's discard and call, so the expected 0 comes from the
// lost first turn.
void ShiisanpuutaaAfterDiscard(Player&, TableState&) { SetOptionOn(kOptionShiisanpuutaaOff, false); }
// Enables the wheel made of two each of 2 to 8 in circles. A ron on it counts as well as a tsumo.
void DaisharinOn(Player&, TableState&) { SetOptionOn(kOptionDaisharinOff, false); }
// Enables the wheels at the ends of the suit: two each of 1 to 7 or of 3 to 9 in circles give 1.
// The low shape in bamboo stays at 0 even with the option on.
void ShousharinOn(Player&, TableState&) { SetOptionOn(kOptionShousharinOff, false); }
// Enables a yaku that adds up the tile numbers of a hand in characters and needs at least 100.
// 789m 789m 888m 777m 99m adds up to 24 + 24 + 24 + 21 + 18 = 111 and gives 1; the concealed 789m
// 789m 456m 666m 99m reaches 24 + 24 + 15 + 18 + 18 = 99 and gives 0.
void KagaOn(Player&, TableState&) { SetOptionOn(kOptionKagaHyakumangokuOff, false); }
// Here true switches the yaku off, as it is on by default. Four concealed 123p give 1, but with
// one of them called as a chi the result is 0.
void FourSequencesOff(Player&, TableState&) { SetOptionOn(kOptionFourIdenticalSequencesOff, true); }

// Rows for kokushi, nine gates, the wheels and shiisanpuutaa give a whole hand and no groups, so
// those checks have to work without a decomposition. Ron rows list the winning tile among the hand
// tiles too, because LayOut takes one copy out. Many paying rows have a near miss beside them:
// concealed, open and added kans together make suukantsu, but three kans and a pon give 0, and in
// ryuuiisou the 5 of a 456s spoils the hand.
const YakumanCase kCases[] = {
    // Thirteen orphans, with the thirteen-sided double form off by default.
    {{"kokushi tsumo", "", "", "", "7z", false, 1, nullptr, "19m19p19s12345677z"}, &Player::CheckKokushi},
    {{"kokushi ron in slot 13", "", "", "", "1m", true, 1, nullptr, "119m19p19s1234567z"}, &Player::CheckKokushi},
    {{"kokushi missing an orphan", "", "", "", "7z", false, 0, nullptr, "19m19p29s12345677z"}, &Player::CheckKokushi},
    {{"thirteen-sided, default no double", "", "", "", "7z", false, 0, nullptr, "19m19p19s12345677z"},
     &Player::CheckKokushiThirteenWait},
    {{"thirteen-sided double", "", "", "", "7z", false, 2, DoubleThirteenWait, "19m19p19s12345677z"},
     &Player::CheckKokushiThirteenWait},
    {{"single wait is no thirteen-sided", "", "", "", "1m", false, 0, DoubleThirteenWait, "19m19p19s12345677z"},
     &Player::CheckKokushiThirteenWait},

    // Four concealed triplets.
    {{"suuankou tsumo", "111m 222p 333s 444z", "55z", "", "4z", false, 1}, &Player::CheckSuuankou},
    {{"suuankou shanpon ron refused", "111m 222p 333s 444z", "55z", "", "4z", true, 0}, &Player::CheckSuuankou},
    {{"suuankou ron on the pair", "111m 222p 333s 444z", "55z", "", "5z", true, 1}, &Player::CheckSuuankou},
    {{"suuankou with a concealed kan", "222p 333s 444z", "55z", "k1111m", "4z", false, 1}, &Player::CheckSuuankou},
    {{"suuankou with a pon refused", "222p 333s 444z", "55z", "p111m", "4z", false, 0}, &Player::CheckSuuankou},
    {{"suuankou with a sequence refused", "123m 222p 333s 444z", "55z", "", "4z", false, 0},
     &Player::CheckSuuankou},
    {{"single wait, default no double", "111m 222p 333s 444z", "55z", "", "5z", false, 0},
     &Player::CheckSuuankouTanki},
    {{"single wait double", "111m 222p 333s 444z", "55z", "", "5z", true, 2, DoubleTanki},
     &Player::CheckSuuankouTanki},
    {{"shanpon tsumo is no single wait", "111m 222p 333s 444z", "55z", "", "4z", false, 0, DoubleTanki},
     &Player::CheckSuuankouTanki},

    // Dragons and winds.
    {{"daisangen", "555z 666z 777z 123m", "99p", "", "3m", false, 1}, &Player::CheckDaisangen},
    {{"daisangen with a dragon pon", "555z 666z 123m", "99p", "p777z", "3m", false, 1}, &Player::CheckDaisangen},
    {{"two dragon sets and a dragon pair", "555z 666z 123m 456m", "77z", "", "3m", false, 0},
     &Player::CheckDaisangen},
    {{"shousuushii", "111z 222z 333z 123m", "44z", "", "3m", false, 1}, &Player::CheckShousuushii},
    {{"shousuushii with a wind pon", "111z 222z 123m", "44z", "p333z", "3m", false, 1}, &Player::CheckShousuushii},
    {{"three winds and a dragon pair", "111z 222z 333z 123m", "55z", "", "3m", false, 0},
     &Player::CheckShousuushii},
    {{"daisuushii, default single", "111z 222z 333z 444z", "55z", "", "5z", false, 1}, &Player::CheckDaisuushii},
    {{"daisuushii double", "111z 222z 333z 444z", "55z", "", "5z", false, 2, DaisuushiiDouble},
     &Player::CheckDaisuushii},
    {{"daisuushii is no shousuushii", "111z 222z 333z 444z", "55z", "", "5z", false, 0},
     &Player::CheckShousuushii},

    // Whole-hand colours.
    {{"tsuuiisou", "111z 222z 555z 666z", "77z", "", "7z", false, 1}, &Player::CheckTsuuiisou},
    {{"tsuuiisou with an honour pon", "111z 222z 555z", "77z", "p666z", "7z", false, 1}, &Player::CheckTsuuiisou},
    {{"tsuuiisou with a suited pair", "111z 222z 555z 666z", "11m", "", "1m", false, 0}, &Player::CheckTsuuiisou},
    {{"chinroutou", "111m 999m 111p 999p", "11s", "", "1s", false, 1}, &Player::CheckChinroutou},
    {{"chinroutou with a pon", "111m 999m 111p", "11s", "p999s", "1s", false, 1}, &Player::CheckChinroutou},
    {{"terminals with an honour", "111m 999m 111p 111z", "11s", "", "1s", false, 0}, &Player::CheckChinroutou},
    {{"ryuuiisou", "234s 234s 666s 888s", "66z", "", "8s", false, 1}, &Player::CheckRyuuiisou},
    {{"ryuuiisou with a green pon", "234s 234s 888s", "66s", "p666z", "8s", false, 1, GreenDragonSetRefused},
     &Player::CheckRyuuiisou},
    {{"green set in the hand, allowed", "234s 666z 666s 888s", "22s", "", "8s", false, 1}, &Player::CheckRyuuiisou},
    {{"green set in the hand, refused", "234s 666z 666s 888s", "22s", "", "8s", false, 0, GreenDragonSetRefused},
     &Player::CheckRyuuiisou},
    {{"green pair, set refused", "234s 234s 666s 888s", "66z", "", "8s", false, 1, GreenDragonSetRefused},
     &Player::CheckRyuuiisou},
    {{"a 5 of bamboo is not green", "234s 456s 666s 888s", "66z", "", "8s", false, 0}, &Player::CheckRyuuiisou},

    // Kans.
    {{"suukantsu", "", "55z", "k1111m o2222p a3333s k4444z", "5z", false, 1}, &Player::CheckSuukantsu},
    {{"three kans and a pon", "", "55z", "k1111m o2222p a3333s p444z", "5z", false, 0}, &Player::CheckSuukantsu},

    // Nine gates.
    {{"nine gates", "", "", "", "1m", false, 1, nullptr, "11112345678999m"}, &Player::CheckChuuren},
    {{"nine gates in circles", "", "", "", "1p", false, 1, nullptr, "11112345678999p"}, &Player::CheckChuuren},
    {{"nine gates in circles, characters only", "", "", "", "1p", false, 0, NineGatesCharactersOnly,
      "11112345678999p"},
     &Player::CheckChuuren},
    {{"no second 9", "", "", "", "1m", false, 0, nullptr, "11112345678899m"}, &Player::CheckChuuren},
    {{"pure nine gates, default no double", "", "", "", "5m", false, 0, nullptr, "11123455678999m"},
     &Player::CheckPureChuuren},
    {{"pure nine gates on a 5", "", "", "", "5m", false, 2, DoubleNineGates, "11123455678999m"},
     &Player::CheckPureChuuren},
    {{"pure nine gates on a 9", "", "", "", "9m", true, 2, DoubleNineGates, "11123456789999m"},
     &Player::CheckPureChuuren},
    {{"nine gates won on the 1 of a 1-1 wait", "", "", "", "1m", false, 0, DoubleNineGates, "11123455678999m"},
     &Player::CheckPureChuuren},

    // First-turn wins.
    {{"chiihou", "123m 456m 789m 111z", "22z", "", "2z", false, 1, FirstTurn}, &Player::CheckChiihou},
    {{"chiihou after a call", "123m 456m 789m 111z", "22z", "", "2z", false, 0, FirstTurnAfterCall},
     &Player::CheckChiihou},
    {{"chiihou is no dealer's", "123m 456m 789m 111z", "22z", "", "2z", false, 0, FirstTurnDealer},
     &Player::CheckChiihou},
    {{"chiihou after a discard", "123m 456m 789m 111z", "22z", "", "2z", false, 0}, &Player::CheckChiihou},
    {{"renhou", "123m 456m 789m 111z", "22z", "", "2z", true, 1, FirstTurn}, &Player::CheckRenhou},
    {{"renhou off", "123m 456m 789m 111z", "22z", "", "2z", true, 0, RenhouOff}, &Player::CheckRenhou},
    {{"renhou on a tsumo", "123m 456m 789m 111z", "22z", "", "2z", false, 0, FirstTurn}, &Player::CheckRenhou},
    {{"tenhou, default single", "123m 456m 789m 111z", "22z", "", "2z", false, 1, FirstTurnDealer},
     &Player::CheckTenhou},
    {{"tenhou double", "123m 456m 789m 111z", "22z", "", "2z", false, 2,
      [](Player& p, TableState& t) {
          // A row has room for one prepare function, so this joins two. The lambda captures
          // nothing, which lets it convert to the plain function pointer that Prepare is.
          FirstTurnDealer(p, t);
          TenhouDouble(p, t);
      }},
     &Player::CheckTenhou},
    {{"tenhou is the dealer's", "123m 456m 789m 111z", "22z", "", "2z", false, 0, FirstTurn}, &Player::CheckTenhou},

    // Dealer runs.
    {{"paarenchan", "123m 456m 789m 111z", "22z", "", "2z", false, 1, EightRepeats}, &Player::CheckPaarenchan},
    {{"seven repeats", "123m 456m 789m 111z", "22z", "", "2z", false, 0, SevenRepeats}, &Player::CheckPaarenchan},
    {{"paarenchan off", "123m 456m 789m 111z", "22z", "", "2z", false, 0, EightRepeatsOptionOff},
     &Player::CheckPaarenchan},

    // Thirteen unconnected tiles: off by default.
    {{"shiisanpuutaa off by default", "", "", "", "4z", false, 0, FirstTurn, "147m147p147s12344z"},
     &Player::CheckShiisanpuutaa},
    {{"shiisanpuutaa", "", "", "", "4z", false, 1, ShiisanpuutaaOn, "147m147p147s12344z"},
     &Player::CheckShiisanpuutaa},
    {{"shiisanpuutaa with a 1-3 gap", "", "", "", "4z", false, 0, ShiisanpuutaaOn, "137m147p147s12344z"},
     &Player::CheckShiisanpuutaa},
    {{"shiisanpuutaa with two pairs", "", "", "", "4z", false, 0, ShiisanpuutaaOn, "147m147p147s11244z"},
     &Player::CheckShiisanpuutaa},
    {{"shiisanpuutaa after a discard", "", "", "", "4z", false, 0, ShiisanpuutaaAfterDiscard, "147m147p147s12344z"},
     &Player::CheckShiisanpuutaa},

    // Wheels: off by default.
    {{"daisharin off by default", "", "", "", "8p", false, 0, nullptr, "22334455667788p"}, &Player::CheckDaisharin},
    {{"daisharin", "", "", "", "8p", false, 1, DaisharinOn, "22334455667788p"}, &Player::CheckDaisharin},
    {{"daisharin on a ron", "", "", "", "8p", true, 1, DaisharinOn, "22334455667788p"}, &Player::CheckDaisharin},
    {{"shousharin low", "", "", "", "7p", false, 1, ShousharinOn, "11223344556677p"}, &Player::CheckShousharin},
    {{"shousharin high", "", "", "", "9p", false, 1, ShousharinOn, "33445566778899p"}, &Player::CheckShousharin},
    {{"shousharin off by default", "", "", "", "7p", false, 0, nullptr, "11223344556677p"},
     &Player::CheckShousharin},
    {{"shousharin in bamboo", "", "", "", "7s", false, 0, ShousharinOn, "11223344556677s"},
     &Player::CheckShousharin},

    // Four consecutive triplets.
    {{"suurenkou", "222m 333m 444m 555m", "99p", "", "9p", false, 1}, &Player::CheckSuurenkou},
    {{"suurenkou with a pon", "222m 333m 444m", "99p", "p555m", "9p", false, 1}, &Player::CheckSuurenkou},
    {{"suurenkou with a gap", "222m 333m 444m 666m", "99p", "", "9p", false, 0}, &Player::CheckSuurenkou},
    {{"suurenkou off", "222m 333m 444m 555m", "99p", "", "9p", false, 0, SuurenkouOff}, &Player::CheckSuurenkou},
    {{"triplet run with the pair above, default no double", "222m 333m 444m 555m", "66m", "", "6m", false, 0},
     &Player::CheckFourTripletRunWithPair},
    {{"triplet run with the pair above", "222m 333m 444m 555m", "66m", "", "6m", false, 2, DoubleTripletRun},
     &Player::CheckFourTripletRunWithPair},
    {{"triplet run with the pair below", "222m 333m 444m 555m", "11m", "", "1m", false, 2, DoubleTripletRun},
     &Player::CheckFourTripletRunWithPair},
    {{"triplet run with the pair apart", "222m 333m 444m 555m", "77m", "", "7m", false, 0, DoubleTripletRun},
     &Player::CheckFourTripletRunWithPair},
    {{"triplet run, suurenkou off", "222m 333m 444m 555m", "66m", "", "6m", false, 0, SuurenkouOff},
     &Player::CheckFourTripletRunWithPair},

    // Four identical sequences.
    {{"four identical sequences", "123p 123p 123p 123p", "99s", "", "9s", false, 1},
     &Player::CheckFourIdenticalSequences},
    {{"four identical sequences off", "123p 123p 123p 123p", "99s", "", "9s", false, 0, FourSequencesOff},
     &Player::CheckFourIdenticalSequences},
    {{"four identical sequences open", "123p 123p 123p", "99s", "c123p", "9s", false, 0},
     &Player::CheckFourIdenticalSequences},
    {{"three identical sequences", "123p 123p 123p 234p", "99s", "", "9s", false, 0},
     &Player::CheckFourIdenticalSequences},

    // Kaga hyakumangoku: off by default.
    {{"kaga off by default", "789m 789m 888m 777m", "99m", "", "9m", false, 0}, &Player::CheckKagaHyakumangoku},
    {{"kaga", "789m 789m 888m 777m", "99m", "", "9m", false, 1, KagaOn}, &Player::CheckKagaHyakumangoku},
    {{"kaga at 100 with a pon's empty word", "789m 789m 456m", "99m", "p666m", "9m", false, 1, KagaOn},
     &Player::CheckKagaHyakumangoku},
    {{"kaga at 99 concealed", "789m 789m 456m 666m", "99m", "", "9m", false, 0, KagaOn},
     &Player::CheckKagaHyakumangoku},
    {{"kaga below 100", "123m 123m 111m 222m", "33m", "", "3m", false, 0, KagaOn}, &Player::CheckKagaHyakumangoku},
    {{"kaga with an honour pair", "789m 789m 888m 777m", "11z", "", "1z", false, 0, KagaOn},
     &Player::CheckKagaHyakumangoku},
};

// GoogleTest finds this overload by the argument's type and shows the row's name in failure
// messages instead of its raw bytes.
void PrintTo(const YakumanCase& c, std::ostream* os) { *os << c.c.name; }

// Each row is a test of its own with its own SetUp, which matters because the prepare functions
// above put nothing back.
class StandardYakumanTest : public YakuCheckTest, public ::testing::WithParamInterface<YakumanCase> {};

// A refused row proves something only when the other conditions are met, so a new near miss should
// differ from a paying row in a single point.
TEST_P(StandardYakumanTest, AwardsItsValue) {
    const YakumanCase& row = GetParam();
    EXPECT_EQ(Run(row.c, row.check), row.c.expected);
}

// GoogleTest needs unique names made of letters, digits and underscores. The leading index makes
// them unique and other characters become underscores, so the second row is
// 1_kokushi_ron_in_slot_13.
std::string CaseName(const ::testing::TestParamInfo<YakumanCase>& info) {
    return yaku_test::CaseName(info.param.c.name, info.index);
}

// The index is the row's position, so inserting a row renames the tests after it. Adding at the
// end keeps existing name filters valid.
INSTANTIATE_TEST_SUITE_P(Cases, StandardYakumanTest, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
