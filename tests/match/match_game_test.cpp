// The match state machine: the states that wait for the player, the deal, the speech pause, the
// player-info overlay, the end of a hand and of the match, and the lookups.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "match/match_fixture.h"
#include "rules/payments.h"
#include "rules/rules_fixture.h"

namespace {

using match_test::MatchTest;
using G = MatchGame;

class MatchGameTest : public MatchTest {};

// Each waiting state stays put without input and moves on with the listed click.
TEST_F(MatchGameTest, WaitingStatesStayWithoutInputAndMoveOnTheirClick) {
    struct Case {
        const char* name;
        int state;
        int counter;
        int next;
        int clickX = 0;  // where the click lands, for the dialog
        int clickY = 0;
        std::function<void(MatchGame&)> setUp = nullptr;
    };
    const std::vector<Case> cases = {
        {"human draw", G::kStateHumanDraw, 0, G::kStateHumanDiscard},
        {"win shown", G::kStateWinShown, 0, G::kStateWinCount},
        {"win counted", G::kStateWinCount, 45, G::kStateWinSettled},
        {"win settled", G::kStateWinSettled, 45, G::kStateWinScores},
        {"win scores", G::kStateWinScores, 45, G::kStateWinFade},
        {"abortive shown", G::kStateAbortiveShown, 0, G::kStateAbortiveCount},
        {"abortive counted", G::kStateAbortiveCount, 45, G::kStateAbortiveFade},
        {"draw shown", G::kStateDrawShown, 0, G::kStateDrawCount},
        {"draw counted", G::kStateDrawCount, 45, G::kStateDrawScores},
        {"draw scores", G::kStateDrawScores, 45, G::kStateDrawFade},
        {"standings", G::kStateStandings, 0, G::kStateStandingsOut},
        {"profile card", G::kStateInfoCard, 0, G::kStateInfoCardOut},
        {"quit dialog, no", G::kStateQuitDialog, 0, G::kStateActionBar, 472, 300,
         [](MatchGame& m) {
             m.quitDialog.state = 1;
             m.returnState = G::kStateHumanDiscard;
         }},
        {"quit dialog, yes", G::kStateQuitDialog, 0, G::kStateQuitFade, 328, 300,
         [](MatchGame& m) { m.quitDialog.state = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        BeginMatch();
        DealFirstHand();
        if (HasFatalFailure()) return;
        ASSERT_EQ(match->turn % 4, match->Human().seatIndex);
        match->state = c.state;
        match->counter = c.counter;
        match->seatTable[4] = nullptr;
        if (c.setUp) c.setUp(*match);
        const int winRecords = rec.winRecords;
        for (int i = 0; i < 20; ++i) {
            Tick();
            ASSERT_EQ(match->state, c.state) << "tick " << i;
        }
        mouse->logicalX = c.clickX;
        mouse->logicalY = c.clickY;
        Click();
        EXPECT_EQ(match->state, c.next);
        if (c.state == G::kStateWinShown) {
            EXPECT_EQ(rec.winRecords, winRecords + 1);
        }
        if (c.state == G::kStateDrawShown) { EXPECT_EQ(rec.drawRecords, 1); }
        if (c.state == G::kStateHumanDraw) { EXPECT_EQ(match->Human().CountHandTiles(), 14); }
        TearDown();
    }
}

TEST_F(MatchGameTest, TheDiceMustBeClickedAwayBeforeTheDeal) {
    BeginMatch();
    for (int i = 0; i < 60 && match->state != G::kStateDeal; ++i) Tick();
    ASSERT_EQ(match->state, G::kStateDeal);
    const int nextDraw = table->NextDrawIndex;
    for (int i = 0; i < 400 && match->dicePhase != 2; ++i) Tick();
    ASSERT_EQ(match->dicePhase, 2) << "the dice never settled";
    Tick();
    EXPECT_EQ(mouse->cursorKind, kCursorWaitClick);
    for (int i = 0; i < 30; ++i) Tick();
    EXPECT_EQ(match->state, G::kStateDeal);
    EXPECT_EQ(table->NextDrawIndex, nextDraw);
    Click();
    EXPECT_EQ(match->state, G::kStateTurnStart);
    EXPECT_EQ(match->turn, 0);
    EXPECT_EQ(match->dicePhase, 0);
    EXPECT_EQ(DicePair::GetInstance()->dieA.visible, 0);
    EXPECT_EQ(match->wallAnimation.mode, 1);
    // The East seat takes wall words 0, 4, 8 ... whatever the dice showed.
    Player& east = match->PlayerAtSeat(0);
    EXPECT_EQ(east.CountHandTiles(), 13);
    for (const Player& p : match->players) EXPECT_EQ(p.CountHandTiles(), 13);
}

TEST_F(MatchGameTest, DiceSeatFlagsFollowTheSumOnlyWithTheOption) {
    BeginMatch();
    struct Case {
        int sum;
        int seatWind;  // the wind flagged
    };
    const Case cases[] = {{5, 1}, {9, 1}, {6, 2}, {10, 2}, {3, 3}, {7, 3}, {11, 3}, {4, 4}, {8, 4}, {12, 4}};
    for (const Case& c : cases) {
        DicePair::GetInstance()->sum = c.sum;
        SetOptionField(kOptionDiceSeatDouble, 0);
        match->SetDiceSeatFlags();
        for (const Player& p : match->players) EXPECT_EQ(p.diceSeat, 0) << c.sum;
        SetOptionField(kOptionDiceSeatDouble, kOptionDiceSeatDouble);
        match->SetDiceSeatFlags();
        for (const Player& p : match->players) EXPECT_EQ(p.diceSeat, p.seatWind == c.seatWind ? 1 : 0) << c.sum;
    }
}

TEST_F(MatchGameTest, AUsersFirstMatchOpensTheGuidanceBeforeTheFirstTurnOnly) {
    guidanceSeen = 0;
    BeginMatch();
    ASSERT_TRUE(TickUntil(G::kStateGuidanceFirst));
    EXPECT_EQ(match->turn, 0);
    for (int i = 0; i < 20; ++i) Tick();  // a left click elsewhere does not close it
    EXPECT_EQ(match->state, G::kStateGuidanceFirst);
    Tick(false, true);
    for (int i = 0; i < 15 && match->state == G::kStateGuidanceFirst; ++i) Tick(false, false);
    EXPECT_EQ(match->state, G::kStateTurnStart);
    EXPECT_EQ(guidanceSeen, 1);
}

TEST_F(MatchGameTest, AShownLineHoldsTheMatchUntilAClick) {
    speechOn_ = true;
    BeginMatch();
    DealFirstHand();
    speechOn_ = false;
    if (HasFatalFailure()) return;
    // The hand-start lines are showing: nothing moves until the click.
    ASSERT_NE(match->players[1].speechText[0], '\0');
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_EQ(match->state, G::kStateTurnStart);
    EXPECT_EQ(mouse->cursorKind, kCursorWaitClick);
    // The click moves the lines on and the tick goes on, but the click does nothing else: the
    // human's turn starts without a draw.
    Click();
    for (const Player& p : match->players) EXPECT_EQ(p.speechText[0], '\0');
    EXPECT_EQ(match->state, G::kStateHumanDraw);
    EXPECT_EQ(match->Human().CountHandTiles(), 13);
}

TEST_F(MatchGameTest, AMiddleClickCyclesTheScorePanelSettingInAnyState) {
    BeginMatch();
    DealFirstHand();
    const struct {
        const char* name;
        int state;
        std::function<void(MatchGame&)> hold;  // what holds the match in that tick
    } cases[] = {
        {"turn start", G::kStateTurnStart, nullptr},
        {"win settled", G::kStateWinSettled, nullptr},
        {"draw shown", G::kStateDrawShown, nullptr},
        {"action bar open", G::kStateActionBar, [](MatchGame&) { ActionBar::GetInstance()->open = 1; }},
        {"action bar sliding out", G::kStateHumanDiscard,
         [](MatchGame&) {
             ActionBar::GetInstance()->open = 0;
             ActionBar::GetInstance()->slide = 10.0f;
         }},
        {"a line shown", G::kStateHumanDraw,
         [](MatchGame& m) { std::snprintf(m.players[2].speechText, 16, "line"); }},
    };
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        match->state = c.state;
        if (c.hold) c.hold(*match);
        mouse->clickMiddle = 1;
        match->Update();
        mouse->ConsumeEvents();
        expected = (expected + 1) % 3;
        EXPECT_EQ(match->ViewSetting(), expected);
        if (c.hold) { EXPECT_EQ(match->state, c.state) << "the match stays held"; }
        Bar()->Reset();
        for (Player& p : match->players) p.speechText[0] = '\0';
    }
}

// The hover marks of the table buttons and the guidance button follow the mouse in every tick,
// whatever the state: a lit mark goes out once the mouse has left its button, also after the
// human's turn and with the bar open.
TEST_F(MatchGameTest, TableButtonHoverMarksFollowTheMouseInEveryState) {
    BeginMatch();
    DealFirstHand();
    const struct {
        int x, y;
        uint16_t a, b;
    } points[] = {{510, 330, 0x8000, 0}, {540, 330, 0, 0x8000}, {750, 50, 0x0800, 0}, {300, 200, 0, 0}};
    const struct {
        const char* name;
        int state;
        bool barOpen;
    } states[] = {
        {"human draw", G::kStateHumanDraw, false},  {"claims", G::kStateClaims, false},
        {"computer think", G::kStateCpuThink, false}, {"win settled", G::kStateWinSettled, false},
        {"action bar", G::kStateActionBar, true},
    };
    for (const auto& s : states) {
        for (const auto& at : points) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(at.x) + "," + std::to_string(at.y));
            // Every mark was lit by an earlier tick.
            match->viewWord |= 0x8800;
            match->viewWordB |= 0x8000;
            match->state = s.state;
            match->turn = 1;
            Bar()->open = s.barOpen ? 1 : 0;
            mouse->logicalX = at.x;
            mouse->logicalY = at.y;
            match->Update();
            mouse->ConsumeEvents();
            uint16_t a = 0, b = 0;
            match->GetViewToggles(&a, &b);
            EXPECT_EQ(a & 0x8800, at.a);
            EXPECT_EQ(b & 0x8000, at.b);
            Bar()->Reset();
            match->turn = 0;
        }
    }
}

TEST_F(MatchGameTest, TheComputersThinkingPauseWaitsASecondOrAClick) {
    BeginMatch();
    DealFirstHand();
    for (int withOption = 0; withOption < 2; ++withOption) {
        SetOptionField(kOptionComputerDiscardWait, withOption ? kOptionComputerDiscardWait : 0);
        match->state = G::kStateCpuThink;
        match->turn = 1;
        Tick();
        if (!withOption) {
            EXPECT_EQ(match->state, G::kStateCpuDiscard);
            continue;
        }
        // 30 ms per tick: 33 ticks pass the second.
        int ticks = 1;
        while (match->state == G::kStateCpuThink && ticks < 100) {
            Tick();
            ++ticks;
        }
        EXPECT_EQ(match->state, G::kStateCpuDiscard);
        EXPECT_GE(ticks, 33);
        EXPECT_LE(ticks, 36);
        match->state = G::kStateCpuThink;
        Tick();
        Click();
        EXPECT_EQ(match->state, G::kStateCpuDiscard);
    }
}

// The player-info overlay fades in and out in exact steps, and the veil never leaves 0..1.
TEST_F(MatchGameTest, PlayerInfoOverlayFadesClampAndACardSlidesInAndOut) {
    BeginMatch();
    DealFirstHand();
    match->returnState = G::kStateHumanDiscard;
    match->state = G::kStateInfoIn;
    match->infoFade = 0.0f;
    int ticks = 0;
    while (match->state == G::kStateInfoIn && ticks < 20) {
        Tick(false, false);
        ++ticks;
        ASSERT_LE(match->infoFade, 1.0f);
    }
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(match->infoFade, 1.0f);
    EXPECT_EQ(match->state, G::kStateInfoRows);
    EXPECT_EQ(match->infoCharacter, -1);
    // A click on the third row shows that player's card.
    int built = -1;
    MatchGame::Hooks().buildProfileCard = [&built](int id) { built = id; };
    mouse->logicalX = 200;
    mouse->logicalY = 340;
    Click();
    EXPECT_EQ(match->infoHoverRow, 3);
    EXPECT_EQ(match->state, G::kStateInfoCardIn);
    EXPECT_EQ(built, match->players[2].characterId);
    EXPECT_EQ(match->infoCharacter, match->players[2].characterId);
    while (match->state == G::kStateInfoCardIn) Tick(false, false);
    EXPECT_EQ(match->infoSlide, 100);
    Tick(false, true);
    while (match->state == G::kStateInfoCardOut) Tick(false, false);
    EXPECT_EQ(match->infoSlide, 280);
    EXPECT_EQ(match->state, G::kStateInfoRows);
    Tick(false, true);
    ticks = 0;
    while (match->state == G::kStateInfoOut && ticks < 20) {
        Tick(false, false);
        ++ticks;
        ASSERT_GE(match->infoFade, 0.0f);
    }
    EXPECT_EQ(match->infoFade, 0.0f);
    EXPECT_EQ(match->state, G::kStateHumanDiscard);
}

// The fade-in and the quit fade stop at their ends: the counter never leaves 0..100.
TEST_F(MatchGameTest, FadeInAndQuitFadeStayWithinTheirRange) {
    BeginMatch();
    int ticks = 0;
    while (match->state == G::kStateFadeIn && ticks < 100) {
        Tick();
        ++ticks;
        ASSERT_GE(match->counter, 0);
    }
    EXPECT_EQ(ticks, 50);
    EXPECT_EQ(match->state, G::kStateDeal);
    match->state = G::kStateQuitFade;
    match->counter = 51;
    int result = 0;
    for (ticks = 0; ticks < 100 && result == 0; ++ticks) {
        result = Tick();
        ASSERT_LE(match->counter, 100);
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ticks, 25);
}

// The character select's seat set-up: winds from the shuffled table, turned back n times.
TEST_F(MatchGameTest, SeatWindsFromTheTableAndRotatedBack) {
    match->Begin();
    table->SeatWindTiles[0] = kTileWest;
    table->SeatWindTiles[1] = kTileEast;
    table->SeatWindTiles[2] = kTileNorth;
    table->SeatWindTiles[3] = kTileSouth;
    for (int seat = 1; seat <= 4; ++seat) match->SetSeatWind(seat);
    EXPECT_EQ(CountSounds("zrv_wav09.wav"), 4);
    EXPECT_EQ(match->GetSeatWind(1), static_cast<int>(kTileWest));
    EXPECT_EQ(match->GetSeatWind(2), static_cast<int>(kTileEast));
    match->RotateSeats(2);
    // West -> South -> East; East -> North -> West.
    EXPECT_EQ(match->players[0].seatWind, 1);
    EXPECT_EQ(match->players[1].seatWind, 3);
    EXPECT_EQ(match->players[2].seatWind, 2);
    EXPECT_EQ(match->players[3].seatWind, 4);
    match->UpdateSeatPositions();
    EXPECT_EQ(match->players[0].tablePosition, 0);
    EXPECT_EQ(match->players[2].tablePosition, 1);
    EXPECT_EQ(match->players[1].tablePosition, 2);
}

// The table buttons and the guidance button in the human's draw: a click they use neither draws
// nor discards.
TEST_F(MatchGameTest, TableButtonsAndTheGuidanceButtonTakeTheirClick) {
    BeginMatch();
    DealFirstHand();
    Player& h = match->Human();
    match->state = G::kStateHumanDraw;
    // Button A: hover bit, a click cycles the setting.
    mouse->logicalX = 510;
    mouse->logicalY = 330;
    Tick();
    uint16_t a = 0, b = 0;
    match->GetViewToggles(&a, &b);
    EXPECT_EQ(a & 0x8000, 0x8000);
    EXPECT_EQ(b, 0);
    Click();
    EXPECT_EQ(match->ViewSetting(), 1);
    EXPECT_EQ(match->state, G::kStateHumanDraw);
    EXPECT_EQ(h.CountHandTiles(), 13);
    // The wheel cycles it both ways.
    mouse->wheel = -1;
    Tick();
    EXPECT_EQ(match->ViewSetting(), 0);
    mouse->wheel = -1;
    Tick();
    EXPECT_EQ(match->ViewSetting(), 2);
    // The guidance button opens the guidance, which returns to the draw.
    mouse->logicalX = 750;
    mouse->logicalY = 50;
    Tick();
    match->GetViewToggles(&a, &b);
    EXPECT_EQ(a & 0x8800, 0x0800);
    Click();
    EXPECT_EQ(match->state, G::kStateGuidance);
    EXPECT_EQ(match->returnState, G::kStateHumanDraw);
    Tick(false, true);
    for (int i = 0; i < 15 && match->state == G::kStateGuidance; ++i) Tick();
    EXPECT_EQ(match->state, G::kStateHumanDraw);
    EXPECT_EQ(h.CountHandTiles(), 13);
    // Button B opens the bar (setting 1 goes back to 0).
    match->viewWord = 1;
    mouse->logicalX = 540;
    mouse->logicalY = 330;
    Click();
    EXPECT_EQ(match->ViewSetting(), 0);
    EXPECT_EQ(match->state, G::kStateActionBar);
    EXPECT_EQ(Bar()->open, 1);
    EXPECT_EQ(h.CountHandTiles(), 13);
}

TEST_F(MatchGameTest, HandStartLinesFollowTheMatchLengthRoundAndHand) {
    BeginMatch();
    struct Case {
        uint32_t length;
        int round;
        int hand;
        int event;  // 0: none
    };
    const Case cases[] = {
        {1, 1, 0, 24}, {1, 1, 1, 25}, {1, 1, 2, 26}, {1, 1, 3, 27},
        {2, 1, 0, 24}, {2, 1, 2, 25}, {2, 2, 0, 26}, {2, 2, 3, 27}, {2, 3, 0, 0},
        // The second round of length 4 counts as North, whatever its wind.
        {4, 1, 0, 24}, {4, 1, 3, 25}, {4, 2, 1, 26}, {4, 2, 3, 27}, {4, 4, 3, 27}, {4, 3, 3, 0},
        {8, 1, 0, 24}, {8, 2, 3, 25}, {8, 3, 0, 26}, {8, 4, 2, 26}, {8, 4, 3, 27},
        {0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SetOptionField(kOptionMatchLength, c.length);
        table->RoundWind = c.round;
        table->HandNumber = c.hand;
        for (Player& p : match->players) p.diceSeat = 0;
        match->players[2].diceSeat = 1;
        rec.lines.clear();
        match->SayHandStart();
        std::vector<std::pair<int, int>> expected;
        if (c.event != 0) {
            for (const Player& p : match->players) expected.push_back({p.characterId, c.event});
        }
        expected.push_back({match->players[2].characterId, 39});
        EXPECT_EQ(rec.lines, expected) << c.length << " " << c.round << " " << c.hand;
    }
}

TEST_F(MatchGameTest, RankingGivesTiedPlayersMetFirstTheWorsePlace) {
    BeginMatch();
    struct Case {
        int points[4];
        int placing[4];
    };
    const Case cases[] = {
        {{30000, 20000, 25000, 25000}, {1, 4, 3, 2}},
        {{25000, 25000, 25000, 25000}, {4, 3, 2, 1}},
        {{10000, 40000, 10000, 40000}, {4, 1, 3, 2}},
        {{-500, 0, 50000, 50500}, {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) match->players[i].points = c.points[i];
        match->RankPlayers();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(match->players[i].placing, c.placing[i]) << i;
    }
}

TEST_F(MatchGameTest, WinReactionsByPointBandAndWhoPaid) {
    BeginMatch();
    struct Case {
        int points;
        bool tsumo;
        int winnerLine;
        int loserLine;
    };
    const Case cases[] = {
        {3900, false, 30, 13}, {4000, false, 31, 14}, {15999, true, 31, 14},
        {16000, false, 32, 15}, {-8000, false, 33, 16}, {-1, true, 33, 16},
    };
    for (const Case& c : cases) {
        Player& winner = match->players[1];
        winner.bestResult[kWordPoints] = c.points;
        winner.tsumoFlag = c.tsumo ? 1 : 0;
        winner.ronFlag = c.tsumo ? 0 : 1;
        match->seatTable[4] = &winner;
        table->LastDiscarder = &match->players[3];
        rec.lines.clear();
        match->SayWinReactions();
        std::vector<std::pair<int, int>> expected = {{winner.characterId, c.winnerLine}};
        // A ron is lamented by its discarder alone; a tsumo and a penalty by every other seat.
        if (!c.tsumo && c.points >= 0) {
            expected.push_back({match->players[3].characterId, c.loserLine});
        } else {
            for (int i : {0, 2, 3}) expected.push_back({match->players[i].characterId, c.loserLine});
        }
        EXPECT_EQ(rec.lines, expected) << c.points;
    }
}

TEST_F(MatchGameTest, LookupsByCharacterAndAbsentCharactersGiveMinusOne) {
    const int chars[4] = {0, 1, 2, 3};
    const int winds[4] = {2, 3, 4, 1};  // the human sits South
    BeginMatch(chars, winds);
    // Table positions from the human: 0 human, 1 next seat, 2 opposite, 3 the seat before.
    EXPECT_EQ(match->players[1].tablePosition, 1);
    EXPECT_EQ(match->CharacterOpposite(0), 2);
    EXPECT_EQ(match->CharacterNextSeat(0), 1);
    EXPECT_EQ(match->CharacterPrevSeat(0), 3);
    EXPECT_EQ(match->CharacterNextSeat(3), 0);
    for (int id : {-1, 7, 99}) {
        EXPECT_EQ(match->CharacterOpposite(id), -1);
        EXPECT_EQ(match->CharacterPrevSeat(id), -1);
        EXPECT_EQ(match->CharacterNextSeat(id), -1);
        EXPECT_EQ(match->CharacterRandomOther(id), -1);
    }
    for (int i = 0; i < 20; ++i) {
        const int other = match->CharacterRandomOther(2);
        EXPECT_TRUE(other == 0 || other == 1 || other == 3) << other;
    }
    for (Player& p : match->players) p.placing = 0;
    EXPECT_EQ(match->CharacterAtRank(1), -1);
    EXPECT_EQ(match->GetTopPlayer(), &match->players[0]);
    match->players[2].placing = 1;
    EXPECT_EQ(match->CharacterAtRank(1), 2);
    EXPECT_EQ(match->GetTopPlayer(), &match->players[2]);
    EXPECT_EQ(match->GetSeatWind(1), static_cast<int>(kTileSouth));
    EXPECT_EQ(match->GetSeatWind(0), 0);
    EXPECT_EQ(match->GetSeatWind(5), 0);
}

// The showcase after the last hand: the human's placing picks the characters.
TEST_F(MatchGameTest, ShowcaseChoiceByTheHumansPlacing) {
    struct Case {
        const char* name;
        int placings[4];
        std::vector<int> withPictures;  // character ids
        std::vector<int> shown;         // empty: the screen ends without a showcase
    };
    const std::vector<Case> cases = {
        {"first, all with pictures", {1, 2, 3, 4}, {1, 2, 3}, {1, 2, 3}},
        {"first, none with pictures", {1, 2, 3, 4}, {}, {}},
        {"fourth", {4, 1, 2, 3}, {1, 2, 3}, {}},
        {"third, the fourth without", {3, 1, 4, 2}, {1, 3}, {3}},
        {"third, the fourth with", {3, 1, 4, 2}, {2, 3}, {2}},
        {"second, only the first with", {2, 1, 3, 4}, {1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeginMatch();
        for (int i = 0; i < 4; ++i) match->players[i].placing = c.placings[i];
        std::vector<int> shown;
        bool started = false;
        MatchGame::Hooks().galleryItemCount = [&c](int id) {
            for (int w : c.withPictures) {
                if (w == id) return 2;
            }
            return 0;
        };
        MatchGame::Hooks().startShowcase = [&](const int* ids, int n) {
            started = true;
            shown.assign(ids, ids + n);
        };
        int showcaseSteps = 0;
        MatchGame::Hooks().updateShowcase = [&showcaseSteps] { return ++showcaseSteps >= 3 ? 11 : 0; };
        match->state = G::kStateStandingsOut;
        int result = Tick();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(started, !c.shown.empty());
        if (c.shown.empty()) {
            EXPECT_EQ(result, 1);
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(match->state, G::kStateShowcase);
        EXPECT_EQ(Tick(), 0);
        EXPECT_EQ(Tick(), 0);
        EXPECT_EQ(Tick(), 1);
        MatchGame::Hooks() = MatchHooks{};
    }
}

// The final standings step their animation from Update and never wait on drawing: an
// animation that never reports its end is given up after the tick cap.
TEST_F(MatchGameTest, FinalStandingsEndWithoutDrawing) {
    for (int finishes = 0; finishes < 2; ++finishes) {
        SCOPED_TRACE(finishes);
        std::vector<std::string> started;
        int steps = 0;
        MatchGame::Hooks().startAnimation = [&started](const char* n) { started.push_back(n); };
        MatchGame::Hooks().stepAnimation = [&steps, finishes](const char*) {
            ++steps;
            return finishes && steps >= 5 ? 1 : 0;
        };
        BeginMatch();
        EXPECT_EQ(started, std::vector<std::string>{"zrv_result01.pg8"});
        match->state = G::kStateStandings;
        int ticks = 0;
        int result = 0;
        // A line on show does not hold the standings either.
        std::snprintf(match->players[1].speechText, 16, "line");
        while (result == 0 && ticks < 3 * MatchGame::kResultAnimationTickCap) {
            result = Click();
            ++ticks;
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(started.back(), "zrv_result01b.pg8");
        if (finishes) {
            EXPECT_LT(ticks, 20);
        } else {
            EXPECT_LE(ticks, 2 * MatchGame::kResultAnimationTickCap + 2);
        }
        MatchGame::Hooks() = MatchHooks{};
    }
}

TEST_F(MatchGameTest, EveryStateHasTheFrameItDrawsWith) {
    struct Case {
        int state;
        MatchFrame frame;
    };
    const Case cases[] = {
        {0, MatchFrame::kGuidance},      {25, MatchFrame::kGuidance},     {1, MatchFrame::kHandFade},
        {2, MatchFrame::kTable},         {14, MatchFrame::kTable},        {40, MatchFrame::kTable},
        {15, MatchFrame::kNone},         {16, MatchFrame::kWinResult},    {21, MatchFrame::kWinResult},
        {20, MatchFrame::kWinFade},      {22, MatchFrame::kResultIn},     {23, MatchFrame::kResultOut},
        {24, MatchFrame::kShowcase},     {26, MatchFrame::kMenu},         {27, MatchFrame::kPlayerList},
        {32, MatchFrame::kPlayerList},   {33, MatchFrame::kAbortiveDraw}, {35, MatchFrame::kAbortiveDraw},
        {36, MatchFrame::kExhaustiveDraw}, {39, MatchFrame::kExhaustiveDraw}, {41, MatchFrame::kQuitFade},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchGame::FrameForState(c.state), c.frame) << c.state;
    EXPECT_EQ(MatchGame::WinResultVeil(17), 0.0f);
    EXPECT_EQ(MatchGame::WinResultVeil(18), 0.75f);
    // Without a window nothing draws, and with one the current state's frame is asked for.
    BeginMatch();
    match->Render();
    std::vector<MatchFrame> drawn;
    MatchGame::Hooks().drawFrame = [&drawn](MatchGame&, MatchFrame f) { drawn.push_back(f); };
    match->state = G::kStateDrawShown;
    match->Render();
    EXPECT_EQ(drawn, std::vector<MatchFrame>{MatchFrame::kExhaustiveDraw});
}

// With a window the deal's planning runs while a second thread keeps drawing; it is handed the
// context and gives it back, and its sleeps leave the fake clock alone.
TEST_F(MatchGameTest, TheDrawingThreadRunsOnlyDuringTheDealWithAWindow) {
    std::atomic<int> frames{0};
    std::atomic<int> contextOnThread{0};
    std::vector<std::string> handOver;
    std::mutex m;
    MatchGame::Hooks().drawFrame = [&frames](MatchGame&, MatchFrame) { ++frames; };
    MatchGame::Hooks().acquireContext = [&] {
        std::lock_guard<std::mutex> lock(m);
        handOver.push_back("acquire");
        ++contextOnThread;
    };
    MatchGame::Hooks().releaseContext = [&] {
        std::lock_guard<std::mutex> lock(m);
        handOver.push_back("release");
        --contextOnThread;
    };
    BeginMatch();
    const uint32_t before = clock_->Now();
    DealFirstHand();
    EXPECT_EQ(match->drawThreadRun.load(), 0);
    // Main releases, the thread acquires and releases, main acquires again.
    EXPECT_EQ(handOver, (std::vector<std::string>{"release", "acquire", "release", "acquire"}));
    // Every tick moved the fake clock by 30 ms and nothing else did.
    EXPECT_EQ((clock_->Now() - before) % 30, 0u);
}

// The drawing thread's procedure on a thread of the test: it takes the context, draws the deal's
// table frame and steps the wall while its flag is 1, and gives the context back once it drops.
// The test waits on the frames it checks; its one-minute bound only keeps a thread that never draws
// from hanging the suite.
TEST_F(MatchGameTest, TheDrawingThreadDrawsTheTableAndStepsTheWallWhileItsFlagIsSet) {
    std::mutex m;
    std::condition_variable drawnCv;
    std::vector<MatchFrame> drawn;
    std::vector<float> wall;
    std::vector<std::string> handOver;
    BeginMatch();
    match->state = G::kStateDeal;
    match->wallAnimation.mode = 1;
    const float wallBefore = match->wallAnimation.value;
    MatchGame::Hooks().drawFrame = [&](MatchGame& g, MatchFrame f) {
        std::lock_guard<std::mutex> lock(m);
        drawn.push_back(f);
        wall.push_back(g.wallAnimation.value);
        drawnCv.notify_all();
    };
    MatchGame::Hooks().acquireContext = [&] {
        std::lock_guard<std::mutex> lock(m);
        handOver.push_back("acquire");
    };
    MatchGame::Hooks().releaseContext = [&] {
        std::lock_guard<std::mutex> lock(m);
        handOver.push_back("release");
    };
    match->drawThreadRun.store(1);
    std::thread thread([this] { match->RenderThreadProc(); });
    {
        std::unique_lock<std::mutex> lock(m);
        drawnCv.wait_for(lock, std::chrono::minutes(1), [&] { return drawn.size() >= 3; });
    }
    match->drawThreadRun.store(0);
    thread.join();
    std::lock_guard<std::mutex> lock(m);
    ASSERT_GE(drawn.size(), 3u);
    for (MatchFrame f : drawn) EXPECT_EQ(f, MatchFrame::kTable);
    // Each frame is drawn after a step of the wall, which rises frame by frame.
    EXPECT_GT(wall[0], wallBefore);
    EXPECT_GT(wall[2], wall[0]);
    EXPECT_EQ(handOver, (std::vector<std::string>{"acquire", "release"}));
}

// The whole hand ends and the next one is dealt: the tables are cleared and the dealer rotated.
TEST_F(MatchGameTest, AnAbortiveDrawEndsTheHandWithoutPaymentOrRecord) {
    BeginMatch();
    DealFirstHand();
    const int points = match->players[0].points;
    for (Player& p : match->players) p.riichi = 1;
    Tick();
    ASSERT_EQ(match->state, G::kStateAbortiveShown);
    EXPECT_EQ(match->abortKind, 3);
    ASSERT_TRUE(TickUntil(G::kStateDeal, 200));
    EXPECT_EQ(rec.winRecords + rec.drawRecords, 0);
    EXPECT_EQ(match->players[0].points, points);
    for (const Player& p : match->players) EXPECT_EQ(p.CountHandTiles(), 0);
    EXPECT_EQ(match->wallAnimation.mode, 0);
    EXPECT_EQ(match->wallAnimation.value, -0.5f);
}

}  // namespace
