// Turns and claims: ron precedence, the human's offers through the action bar and the codes it
// reports, calls by click, riichi, tsumo after a replacement draw, the mirror-discard win, the
// abortive draws and nine kinds.

#include <string>
#include <vector>

#include "match/match_fixture.h"
#include "rules/rules_fixture.h"

namespace {

using match_test::MatchTest;
using rules_test::Tile;
using rules_test::Tiles;
using G = MatchGame;

// A hand that waits on nothing the tests discard.
constexpr const char* kIdleHand = "147m258p369s1234z";
// Tanyao, waiting on 2p and 5p.
constexpr const char* kWaitsOn5p = "234m345p456s678s5p";

class MatchTurnsTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        StartHand(nullptr);
    }

    void StartHand(const int winds[4]) {
        BeginMatch(nullptr, winds);
        DealFirstHand();
        for (int i = 1; i < 4; ++i) SetHand(match->players[i], kIdleHand);
    }

    static void SetHand(Player& p, const std::string& text) {
        for (TileCode& t : p.hand) t = 0;
        const std::vector<TileCode> tiles = Tiles(text);
        for (size_t i = 0; i < tiles.size() && i < Player::kHandSlots; ++i) p.hand[i] = tiles[i];
        p.SortHand();
    }

    // Player `from` has just discarded `tile`.
    void Discard(int from, const std::string& tile) {
        Player& p = match->players[from];
        const TileCode t = Tile(tile);
        p.discards[p.CountDiscards()] = t | kTileFaceUp;
        table->CurrentDiscard = t & kTileCurrentDiscardMask;
        table->LastDiscarder = &p;
    }

    // The claims on the discard of player `from` run next.
    void StartClaims(int from) {
        match->turn = match->players[from].seatIndex;
        match->state = G::kStateClaims;
        match->claimsOpen = 1;
        match->ronChecked = 0;
    }

    // Presses a code once the bar is in: the state acts on it in the tick of the click, and the
    // bar then slides out.
    void PressAndSettle(int code) {
        ASSERT_TRUE(WaitBarIn());
        PressBar(code);
        Tick();
    }

    int SlotOf(const Player& p, const std::string& tile) {
        for (int i = 0; i < Player::kHandSlots; ++i) {
            if (p.hand[i] != 0 && TileIdentity(p.hand[i]) == TileIdentity(Tile(tile))) return i + 1;
        }
        return 0;
    }
};

TEST_F(MatchTurnsTest, RonGoesToTheNearestSeatAfterTheDiscarder) {
    struct Case {
        int discarder;
        std::vector<int> canRon;
        int winner;
    };
    const Case cases[] = {
        {1, {2, 3}, 2},
        {2, {3, 0}, 3},
        {3, {1, 2}, 1},
        {0, {3, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.discarder);
        StartHand(nullptr);
        SetHand(match->players[0], kIdleHand);
        for (int i : c.canRon) SetHand(match->players[i], kWaitsOn5p);
        Discard(c.discarder, "5p");
        StartClaims(c.discarder);
        rec.lines.clear();
        rec.sounds.clear();
        Tick();
        ASSERT_EQ(match->state, G::kStateWinShown);
        Player& w = match->players[c.winner];
        EXPECT_EQ(match->Winner(), &w);
        EXPECT_EQ(match->turn, w.seatIndex);
        EXPECT_EQ(Bar()->open, 0);
        EXPECT_NE(w.hand[0] & kTileFaceUp, 0u) << "the winner's hand is shown";
        EXPECT_EQ(CountSounds("zrv_wav02.wav"), 1);
        EXPECT_EQ(rec.lines, (std::vector<std::pair<int, int>>{{w.characterId, 7},
                                                               {match->players[c.discarder].characterId, 12}}));
    }
}

// The human offered a ron passes: the next seat draws, and no computer seat is asked for a pon
// or chi on that discard. The passed ron is dropped and makes the human furiten, in riichi or
// not: when the same seat discards the other wait before the human's draw (after a call), the
// ron offered on it is the furiten penalty.
TEST_F(MatchTurnsTest, APassedRonEndsTheClaimsAndIsDropped) {
    for (const int riichi : {1, 0}) {
        SCOPED_TRACE(riichi);
        Bar()->Reset();
        StartHand(nullptr);
        Player& h = match->Human();
        SetHand(h, kWaitsOn5p);
        h.riichi = riichi;
        SetHand(match->players[1], "55p19m19s1234567z");  // could pon
        Discard(3, "5p");
        StartClaims(3);
        Tick();
        ASSERT_EQ(match->state, G::kStateActionBar);
        EXPECT_EQ(match->returnState, G::kStateTurnStart);
        ASSERT_TRUE(WaitBarIn());
        EXPECT_EQ(Bar()->enable[8], 1) << "ron offered";
        EXPECT_GT(h.bestResult[kWordHan], 0);
        PressAndSettle(kBarPass);
        EXPECT_EQ(match->state, G::kStateTurnStart);
        EXPECT_EQ(match->turn % 4, h.seatIndex);
        EXPECT_EQ(h.ronFlag, 0);
        EXPECT_EQ(h.furiten, 1);
        for (const Player& p : match->players) EXPECT_EQ(p.GetMeldCount(), 0);

        Discard(3, "2p");
        StartClaims(3);
        ASSERT_TRUE(TickUntil(G::kStateActionBar, 50, false));  // once the bar has slid out
        ASSERT_TRUE(WaitBarIn());
        EXPECT_EQ(Bar()->enable[8], 1) << "the furiten ron is offered";
        EXPECT_EQ(h.bestResult[kWordHan], -1);
        PressAndSettle(kBarRon);
        ASSERT_EQ(match->state, G::kStateWinShown);
        EXPECT_EQ(match->Winner(), &h);
        EXPECT_EQ(h.bestResult[kWordFuritenMark], 1);
    }
}

// The bar opened before the human's draw offers no call on the discard whose claims are over.
TEST_F(MatchTurnsTest, TheBarBeforeTheDrawOffersNothingOnTheSettledDiscard) {
    Player& h = match->Human();
    SetHand(h, "555p" "234m456s678s5p");  // ron, pon and open kan on 5p, and a chi shape
    Discard(3, "5p");
    match->state = G::kStateHumanDraw;
    match->turn = h.seatIndex;
    Tick(false, true);
    ASSERT_EQ(match->state, G::kStateActionBar);
    ASSERT_TRUE(WaitBarIn());
    for (int word : {3, 4, 5, 8}) EXPECT_EQ(Bar()->enable[word], 0) << word;
    EXPECT_EQ(h.ronFlag, 0);
    PressAndSettle(kBarPass);
    EXPECT_EQ(match->state, G::kStateHumanDraw);
    EXPECT_EQ(match->turn % 4, h.seatIndex);
    EXPECT_EQ(h.CountHandTiles(), 13);
}

TEST_F(MatchTurnsTest, HandleActionBarCodeTable) {
    struct Case {
        int code;
        int returnState;
        int turnSeat;
        int next;
        int turnAfter;
    };
    const Case cases[] = {
        {kBarMenu, G::kStateTurnStart, 2, G::kStateMenu, 2},
        {kBarPass, G::kStateTurnStart, 2, G::kStateTurnStart, 3},
        {kBarPass, G::kStateHumanDiscard, 0, G::kStateHumanDiscard, 0},
        {kBarPass, G::kStateHumanDraw, 0, G::kStateHumanDraw, 0},
        {kBarQuit, G::kStateHumanDiscard, 0, G::kStateQuitDialog, 0},
        {kBarNineKindsDraw, G::kStateHumanDiscard, 0, G::kStateDrawShown, 0},
        {kBarNineKindsPlayOn, G::kStateHumanDiscard, 0, G::kStateHumanDiscard, 0},
        {kBarPlayerInfo, G::kStateTurnStart, 2, G::kStateInfoIn, 2},
        {kBarMirrorAccept, G::kStateTurnStart, 2, G::kStateActionBar, 2},
        {9, G::kStateTurnStart, 2, G::kStateActionBar, 2},
        {kBarNone, G::kStateTurnStart, 2, G::kStateActionBar, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Bar()->open = 0;
        Bar()->mode = 1;
        match->returnState = c.returnState;
        match->turn = c.turnSeat;
        match->abortKind = 0;
        match->infoFade = 0.5f;
        match->quitDialog.state = 0;
        EXPECT_EQ(match->HandleActionBar(c.code), c.next);
        EXPECT_EQ(match->turn, c.turnAfter);
        if (c.code == kBarQuit) { EXPECT_NE(match->quitDialog.state, 0); }
        if (c.code == kBarNineKindsDraw) { EXPECT_EQ(match->abortKind, 1); }
        if (c.code == kBarNineKindsDraw || c.code == kBarNineKindsPlayOn || c.code == kBarPass) {
            EXPECT_EQ(Bar()->mode, 0);
        }
        if (c.code == kBarPlayerInfo) { EXPECT_EQ(match->infoFade, 0.0f); }
    }
    // While the bar is open nothing is decided.
    Bar()->open = 1;
    EXPECT_EQ(match->HandleActionBar(kBarMenu), G::kStateActionBar);
}

TEST_F(MatchTurnsTest, PonChiAndKanThroughTheBar) {
    Player& h = match->Human();
    struct Case {
        const char* name;
        const char* hand;
        int discarder;
        const char* tile;
        int code;
        int meldType;
        const char* sound;
    };
    const Case cases[] = {
        {"pon", "55p19m19s1234567z", 2, "5p", kBarPon, kMeldPon, "zrv_wav04.wav"},
        {"chi", "45m19p19s1234567z", 3, "3m", kBarChi, kMeldChi, "zrv_wav05.wav"},
        {"open kan", "555p19m19s123456z", 1, "5p", kBarKan, kMeldOpenKan, "zrv_wav06.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartHand(nullptr);
        rec.sounds.clear();
        rec.calls.clear();
        SetHand(h, c.hand);
        Discard(c.discarder, c.tile);
        StartClaims(c.discarder);
        Tick();
        ASSERT_EQ(match->state, G::kStateActionBar);
        PressAndSettle(c.code);
        EXPECT_EQ(match->state, G::kStateHumanDiscard);
        EXPECT_EQ(match->turn, h.seatIndex);
        EXPECT_EQ(h.melds[0].type, c.meldType);
        EXPECT_EQ(h.CountHandTiles() + 3 * h.GetMeldCount(), 14);
        EXPECT_EQ(CountSounds(c.sound), 1);
        EXPECT_EQ(rec.calls, std::vector<int>{c.code});
        EXPECT_EQ(match->claimsOpen, 0);
        if (c.code == kBarKan) { EXPECT_EQ(table->ReplacementDraws, 1); }
    }
}

TEST_F(MatchTurnsTest, AChiWithTwoOptionsIsChosenByClickOrCancelled) {
    Player& h = match->Human();
    for (int cancel = 0; cancel < 2; ++cancel) {
        SCOPED_TRACE(cancel);
        StartHand(nullptr);
        SetHand(h, "2456m19p19s12345z");
        Discard(3, "3m");
        StartClaims(3);
        Tick();
        rec.calls.clear();
        PressAndSettle(kBarChi);
        ASSERT_EQ(match->state, G::kStateChiChoice);
        EXPECT_TRUE(rec.calls.empty());  // a chi counts once it is made
        ASSERT_EQ(h.chiOptionCount, 2);
        for (int i = 0; i < 10; ++i) Tick();  // a click on no option does nothing
        EXPECT_EQ(match->state, G::kStateChiChoice);
        if (cancel) {
            Tick(false, true);
            EXPECT_EQ(match->state, G::kStateTurnStart);
            EXPECT_EQ(match->turn, 4);
            EXPECT_EQ(h.GetMeldCount(), 0);
            EXPECT_TRUE(rec.calls.empty());
            continue;
        }
        pick = h.chiOptions[1].slotA + 1;
        Click();
        EXPECT_EQ(match->state, G::kStateHumanDiscard);
        EXPECT_EQ(h.melds[0].type, kMeldChi);
        EXPECT_EQ(match->turn, h.seatIndex);
        EXPECT_EQ(rec.calls, std::vector<int>{kBarChi});
        pick = 0;
    }
}

TEST_F(MatchTurnsTest, RiichiThroughTheBarThenAClickOnAnAllowedTile) {
    Player& h = match->Human();
    SetHand(h, "234m345p456s678s59p");
    match->state = G::kStateHumanDiscard;
    match->turn = h.seatIndex;
    match->humanTsumo = 0;
    const int sticks = table->RiichiSticks;
    Tick(false, true);
    ASSERT_EQ(match->state, G::kStateActionBar);
    ASSERT_TRUE(WaitBarIn());
    EXPECT_EQ(Bar()->enable[6], 1);
    PressAndSettle(kBarRiichi);
    ASSERT_EQ(match->state, G::kStateRiichiDiscard);
    WaitBarOut();
    EXPECT_EQ(h.riichi, 1);
    EXPECT_EQ(table->RiichiSticks, sticks + 1);
    // A click that picks no tile, or a tile that breaks the wait, does nothing.
    pick = 0;
    Click();
    EXPECT_EQ(match->state, G::kStateRiichiDiscard);
    pick = SlotOf(h, "2m");
    Click();
    EXPECT_EQ(match->state, G::kStateRiichiDiscard);
    pick = SlotOf(h, "9p");
    Click();
    EXPECT_EQ(match->state, G::kStateClaims);
    EXPECT_NE(h.discards[0] & kTileRiichiDiscard, 0u);
}

// Every replacement draw offers the win on it, even in riichi with the automatic discard on.
TEST_F(MatchTurnsTest, TsumoIsOfferedAfterAReplacementDrawInRiichiWithTheAutomaticDiscard) {
    Player& h = match->Human();
    SetOptionField(kOptionAutoRiichiDiscard, kOptionAutoRiichiDiscard);
    SetHand(h, "1111m78m234p567s99s");
    h.riichi = 1;
    table->Wall[kReplacementDrawIndex[0]] = Tile("9m");
    match->state = G::kStateHumanDiscard;
    match->turn = h.seatIndex;
    match->humanTsumo = 0;
    Tick(false, true);
    ASSERT_EQ(match->state, G::kStateActionBar);
    PressAndSettle(kBarKan);
    ASSERT_EQ(match->state, G::kStateHumanDiscard);
    EXPECT_EQ(h.melds[0].type, kMeldConcealedKan);
    EXPECT_EQ(match->humanTsumo, 1);
    const int discards = h.CountDiscards();
    WaitBarOut();
    ASSERT_EQ(match->state, G::kStateActionBar);
    ASSERT_TRUE(WaitBarIn());
    EXPECT_EQ(Bar()->enable[7], 1) << "tsumo offered";
    EXPECT_EQ(h.CountDiscards(), discards) << "the drawn tile is still in hand";
    PressAndSettle(kBarTsumo);
    EXPECT_EQ(match->state, G::kStateWinShown);
    EXPECT_EQ(match->Winner(), &h);
    EXPECT_EQ(CountSounds("zrv_wav01.wav"), 1);
}

TEST_F(MatchTurnsTest, TsumoOnTheHumansDrawAndRonOnADiscard) {
    Player& h = match->Human();
    // Tsumo: the next live tile completes the hand.
    SetHand(h, kWaitsOn5p);
    table->Wall[table->NextDrawIndex] = Tile("2p");
    match->state = G::kStateHumanDraw;
    match->turn = h.seatIndex;
    Click();
    ASSERT_EQ(match->state, G::kStateHumanDiscard);
    EXPECT_EQ(match->humanTsumo, 1);
    Tick();
    PressAndSettle(kBarTsumo);
    EXPECT_EQ(match->state, G::kStateWinShown);
    EXPECT_EQ(match->Winner(), &h);
    EXPECT_GT(h.bestResult[kWordPoints], 0);

    // Ron: offered on a computer seat's discard and taken.
    StartHand(nullptr);
    SetHand(h, kWaitsOn5p);
    Discard(2, "5p");
    StartClaims(2);
    Tick();
    PressAndSettle(kBarRon);
    EXPECT_EQ(match->state, G::kStateWinShown);
    EXPECT_EQ(match->Winner(), &h);
    EXPECT_EQ(h.winningTile & kTileIdentityMask, Tile("5p"));
    EXPECT_GT(h.bestResult[kWordPoints], 0);
}

// The player list, the menu and the quit dialog opened from a claim offer come back to the bar
// with the offer still there, and the discarder gets no second turn.
TEST_F(MatchTurnsTest, OverlaysOpenedFromAClaimOfferReturnToTheOffer) {
    Player& h = match->Human();
    SetHand(h, kWaitsOn5p);
    Discard(2, "5p");
    StartClaims(2);
    Tick();
    ASSERT_EQ(match->state, G::kStateActionBar);

    PressAndSettle(kBarPlayerInfo);
    ASSERT_TRUE(TickUntil(G::kStateInfoRows, 30, false));
    Tick(false, true);
    for (int i = 0; i < 15 && match->state == G::kStateInfoOut; ++i) Tick();
    EXPECT_EQ(match->state, G::kStateActionBar);
    EXPECT_EQ(Bar()->open, 1);
    EXPECT_EQ(match->returnState, G::kStateTurnStart);
    EXPECT_EQ(match->turn, 2);

    PressAndSettle(kBarMenu);
    EXPECT_EQ(match->state, G::kStateMenu);
    Tick();  // the menu closes at once here
    EXPECT_EQ(match->state, G::kStateActionBar);
    EXPECT_EQ(Bar()->open, 1);
    EXPECT_EQ(match->returnState, G::kStateTurnStart);

    PressAndSettle(kBarQuit);
    ASSERT_EQ(match->state, G::kStateQuitDialog);
    WaitBarOut();
    mouse->logicalX = 472;  // "no"
    mouse->logicalY = 300;
    Click();
    EXPECT_EQ(match->state, G::kStateActionBar);
    EXPECT_EQ(match->returnState, G::kStateTurnStart);

    ASSERT_TRUE(WaitBarIn());
    EXPECT_EQ(Bar()->enable[8], 1) << "the ron is still offered";
    PressAndSettle(kBarRon);
    EXPECT_EQ(match->state, G::kStateWinShown);
    EXPECT_EQ(match->Winner(), &h);
    EXPECT_EQ(match->turn, 2);
}

// The player list opened from the tsumo offer in riichi with the automatic discard: closing it
// offers the tsumo again instead of discarding the winning tile.
TEST_F(MatchTurnsTest, ThePlayerListOpenedFromATsumoOfferKeepsTheOffer) {
    Player& h = match->Human();
    SetOptionField(kOptionAutoRiichiDiscard, kOptionAutoRiichiDiscard);
    SetHand(h, kWaitsOn5p);
    h.riichi = 1;
    table->Wall[table->NextDrawIndex] = Tile("2p");
    match->state = G::kStateHumanDraw;
    match->turn = h.seatIndex;
    Click();
    ASSERT_EQ(match->state, G::kStateHumanDiscard);
    Tick();
    ASSERT_EQ(match->state, G::kStateActionBar);
    PressAndSettle(kBarPlayerInfo);
    ASSERT_TRUE(TickUntil(G::kStateInfoRows, 30, false));
    Tick(false, true);
    for (int i = 0; i < 15 && match->state == G::kStateInfoOut; ++i) Tick();
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_EQ(h.CountDiscards(), 0) << "the winning tile is still in hand";
    EXPECT_EQ(h.furiten, 0);
    ASSERT_EQ(match->state, G::kStateActionBar);
    ASSERT_TRUE(WaitBarIn());
    EXPECT_EQ(Bar()->enable[7], 1) << "tsumo offered again";
    PressAndSettle(kBarTsumo);
    EXPECT_EQ(match->state, G::kStateWinShown);
    EXPECT_EQ(match->Winner(), &h);
}

// Five discards that mirror the dealer's: a computer seat wins at once; the human is asked.
TEST_F(MatchTurnsTest, MirrorDiscardWinForAComputerSeat) {
    SetOptionField(kOptionFiveDealerDiscards, kOptionFiveDealerDiscards);
    const char* row[5] = {"1m", "9m", "1p", "9p", "1s"};
    Player& dealer = match->Human();  // East
    Player& p1 = match->players[1];
    for (const char* t : row) Discard(0, t);
    for (const char* t : row) Discard(1, t);
    match->turn = p1.seatIndex;
    ASSERT_EQ(match->CheckMirrorDiscardWin(), 1);
    EXPECT_EQ(match->state, G::kStateWinShown);
    EXPECT_EQ(match->Winner(), &p1);
    EXPECT_EQ(table->LastDiscarder, &dealer);
    // Evaluated before it is settled: the result screen has its points and its hand.
    EXPECT_EQ(p1.bestResult[kWordMirrorDiscard], 1);
    EXPECT_EQ(p1.bestResult[kWordPoints], 8000);
    EXPECT_NE(p1.hand[0] & kTileFaceUp, 0u);
    const int sticks = table->RiichiSticks;
    ASSERT_TRUE(TickUntil(G::kStateWinSettled, 100));
    EXPECT_EQ(p1.pendingChange, 8000 + 1000 * sticks);
    EXPECT_EQ(dealer.pendingChange, -8000);
}

TEST_F(MatchTurnsTest, MirrorDiscardWinOfferedToTheHumanAcceptedOrDeclined) {
    SetOptionField(kOptionFiveDealerDiscards, kOptionFiveDealerDiscards);
    const int winds[4] = {2, 1, 3, 4};  // a computer seat deals
    // 0: declined on the bar, 1: accepted, 2: declined by table button B.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        const bool accept = way == 1;
        mouse->logicalX = 300;
        mouse->logicalY = 200;
        StartHand(winds);
        Player& h = match->Human();
        Player& dealer = match->players[1];
        const char* row[5] = {"1m", "9m", "1p", "9p", "1s"};
        for (const char* t : row) Discard(1, t);
        for (int i = 0; i < 4; ++i) Discard(0, row[i]);
        SetHand(h, "1s234m456p678s2299s");
        match->state = G::kStateHumanDiscard;
        match->turn = h.seatIndex;
        match->humanTsumo = 0;
        pick = SlotOf(h, "1s");
        Click();
        pick = 0;
        ASSERT_EQ(match->state, G::kStateMirrorOffer);
        EXPECT_EQ(match->returnState, G::kStateClaims);
        ASSERT_TRUE(WaitBarIn());
        EXPECT_EQ(Bar()->mode, 2);
        if (way == 2) {
            mouse->logicalX = 540;
            mouse->logicalY = 330;
            Tick(true);
            EXPECT_EQ(Bar()->open, 0);
        } else {
            PressBar(accept ? kBarMirrorAccept : kBarMirrorDecline);
            Tick();
        }
        if (accept) {
            EXPECT_EQ(match->state, G::kStateWinShown);
            EXPECT_EQ(match->Winner(), &h);
            EXPECT_EQ(table->LastDiscarder, &dealer);
            EXPECT_EQ(h.bestResult[kWordMirrorDiscard], 1);
            EXPECT_EQ(CountSounds("zrv_wav01.wav"), 1);
        } else {
            EXPECT_EQ(match->state, G::kStateClaims);
            EXPECT_EQ(match->Winner(), nullptr);
            WaitBarOut();  // the claims run once the bar is out
            EXPECT_EQ(match->state, G::kStateTurnStart);
            EXPECT_EQ(match->turn, h.seatIndex + 1);
        }
        EXPECT_EQ(Bar()->mode, 0);
    }
}

TEST_F(MatchTurnsTest, AbortiveDrawsAtTheTurnStart) {
    struct Case {
        const char* name;
        std::function<void(MatchGame&, TableState&)> setUp;
        int kind;  // 0: none
    };
    const std::vector<Case> cases = {
        {"four east winds", [](MatchGame& m, TableState&) {
             for (Player& p : m.players) p.discards[0] = kTileEast | kTileFaceUp;
         }, 4},
        {"four north winds", [](MatchGame& m, TableState&) {
             for (Player& p : m.players) p.discards[0] = kTileNorth | kTileFaceUp;
         }, 4},
        {"four white dragons", [](MatchGame& m, TableState&) {
             for (Player& p : m.players) p.discards[0] = kTileWhite | kTileFaceUp;
         }, 0},
        {"winds, one seat with two discards", [](MatchGame& m, TableState&) {
             for (Player& p : m.players) p.discards[0] = kTileEast | kTileFaceUp;
             m.players[2].discards[1] = kTileSouth | kTileFaceUp;
         }, 0},
        {"four kans by three seats", [](MatchGame& m, TableState& t) {
             t.ReplacementDraws = 4;
             m.players[1].kansMade = 2;
             m.players[2].kansMade = 1;
             m.players[3].kansMade = 1;
         }, 2},
        {"four kans by one seat", [](MatchGame& m, TableState& t) {
             t.ReplacementDraws = 4;
             m.players[3].kansMade = 4;
         }, 0},
        {"four riichi", [](MatchGame& m, TableState&) {
             for (Player& p : m.players) p.riichi = 1;
         }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartHand(nullptr);
        c.setUp(*match, *table);
        match->state = G::kStateTurnStart;
        match->turn = 0;
        Tick();
        if (c.kind == 0) {
            EXPECT_EQ(match->state, G::kStateHumanDraw);
            EXPECT_EQ(match->abortKind, 0);
        } else {
            EXPECT_EQ(match->state, G::kStateAbortiveShown);
            EXPECT_EQ(match->abortKind, c.kind);
        }
    }
}

TEST_F(MatchTurnsTest, NineKindsByOptionForTheComputerAndThroughTheBarForTheHuman) {
    const char* nine = "19m19p19s1234z234m";
    // A computer seat declares it only with the automatic setting.
    for (uint32_t option : {0x1000u, 0x2000u}) {
        SCOPED_TRACE(option);
        StartHand(nullptr);
        SetOptionField(kOptionNineTerminals, option);
        Player& p1 = match->players[1];
        SetHand(p1, std::string(nine) + "5z");
        match->state = G::kStateCpuDiscard;
        match->turn = p1.seatIndex;
        Tick();
        if (option == 0x1000) {
            EXPECT_EQ(match->state, G::kStateDrawShown);
            EXPECT_EQ(match->abortKind, 1);
        } else {
            EXPECT_EQ(p1.CountDiscards(), 1);
            EXPECT_EQ(match->abortKind, 0);
        }
    }
    // The human is asked in mode 1; drawing the hand is shown as a nine-kinds draw.
    for (int declare = 0; declare < 2; ++declare) {
        SCOPED_TRACE(declare);
        StartHand(nullptr);
        SetOptionField(kOptionNineTerminals, 0x2000);
        Player& h = match->Human();
        SetHand(h, nine);
        table->Wall[table->NextDrawIndex] = Tile("5z");
        match->state = G::kStateHumanDraw;
        match->turn = h.seatIndex;
        Click();
        ASSERT_EQ(match->state, G::kStateActionBar);
        EXPECT_EQ(Bar()->mode, 1);
        EXPECT_EQ(match->returnState, G::kStateHumanDiscard);
        PressAndSettle(declare ? kBarNineKindsDraw : kBarNineKindsPlayOn);
        EXPECT_EQ(match->state, declare ? G::kStateDrawShown : G::kStateHumanDiscard);
        EXPECT_EQ(match->abortKind, declare ? 1 : 0);
        EXPECT_EQ(Bar()->mode, 0);
    }
}

// With the automatic nine-kinds draw, a dealer whose first draw completes thirteen orphans is
// offered the tsumo, not an abortive draw; a hand that cannot win is still drawn.
TEST_F(MatchTurnsTest, TheAutomaticNineKindsDrawLeavesATsumoOnTheDrawToBeTaken) {
    const struct {
        const char* hand;
        const char* drawn;
        bool wins;
    } cases[] = {
        {"19m19p19s1234567z", "1m", true},   // thirteen orphans
        {"19m19p19s123456z2m", "5m", false},  // eleven kinds, no win
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawn);
        StartHand(nullptr);
        SetOptionField(kOptionNineTerminals, 0x1000);
        Player& h = match->Human();
        ASSERT_EQ(h.seatWind, 1);
        SetHand(h, c.hand);
        table->Wall[table->NextDrawIndex] = Tile(c.drawn);
        match->state = G::kStateHumanDraw;
        match->turn = h.seatIndex;
        Click();
        if (!c.wins) {
            EXPECT_EQ(match->state, G::kStateDrawShown);
            EXPECT_EQ(match->abortKind, 1);
            continue;
        }
        ASSERT_EQ(match->state, G::kStateHumanDiscard);
        EXPECT_EQ(match->abortKind, 0);
        EXPECT_EQ(match->humanTsumo, 1);
        Tick();
        PressAndSettle(kBarTsumo);
        EXPECT_EQ(match->state, G::kStateWinShown);
        EXPECT_EQ(match->Winner(), &h);
        EXPECT_GT(h.bestResult[kWordPoints], 0);
    }
}

// With the automatic nine-kinds draw, a human who lets the tsumo on the nine-kinds draw pass, or
// declares riichi instead, has the hand drawn by nine kinds, as a computer seat's would be.
TEST_F(MatchTurnsTest, TheAutomaticNineKindsDrawEndsTheHandWhenTheTsumoIsNotTaken) {
    const struct {
        const char* name;
        int code;
        int enableWord;
    } cases[] = {
        {"pass", kBarPass, 9},
        {"riichi", kBarRiichi, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartHand(nullptr);
        SetOptionField(kOptionNineTerminals, 0x1000);
        Player& h = match->Human();
        SetHand(h, "19m19p19s1234567z");
        table->Wall[table->NextDrawIndex] = Tile("1m");
        match->state = G::kStateHumanDraw;
        match->turn = h.seatIndex;
        Click();
        ASSERT_EQ(match->state, G::kStateHumanDiscard);
        Tick();
        ASSERT_TRUE(WaitBarIn());
        ASSERT_EQ(Bar()->enable[7], 1) << "the tsumo is offered";
        ASSERT_EQ(Bar()->enable[c.enableWord], 1);
        PressAndSettle(c.code);
        EXPECT_EQ(match->state, G::kStateDrawShown);
        EXPECT_EQ(match->abortKind, 1);
        EXPECT_EQ(h.riichi, 0);
        EXPECT_EQ(h.CountDiscards(), 0);
        EXPECT_EQ(match->Winner(), nullptr);
    }
}

// The table buttons beside the open bar: the wheel and button A change the score-panel setting
// and leave the offer open; button B closes the bar as a pass does, on a claim offer, on the
// human's own turn, on the nine-kinds question and on a tsumo the automatic nine-kinds draw
// ends the hand for.
TEST_F(MatchTurnsTest, TableButtonsWorkBesideTheOpenBar) {
    enum Offer { kRonInRiichi, kPonOffer, kOwnTurn, kNineKindsQuestion, kNineKindsTsumo };
    enum Input { kWheelUp, kWheelDown, kButtonA, kButtonB };
    const struct {
        const char* name;
        Offer offer;
        Input input;
        int setting;  // the score-panel setting after the tick, from 1
        int state;
        int turnStep;  // how far the turn moved
    } cases[] = {
        {"wheel up, ron offer", kRonInRiichi, kWheelUp, 2, G::kStateActionBar, 0},
        {"wheel down, ron offer", kRonInRiichi, kWheelDown, 0, G::kStateActionBar, 0},
        {"A, ron offer", kRonInRiichi, kButtonA, 2, G::kStateActionBar, 0},
        {"B, ron offer", kRonInRiichi, kButtonB, 0, G::kStateTurnStart, 1},
        {"B, pon offer", kPonOffer, kButtonB, 0, G::kStateTurnStart, 1},
        {"wheel up, own turn", kOwnTurn, kWheelUp, 2, G::kStateActionBar, 0},
        {"wheel down, own turn", kOwnTurn, kWheelDown, 0, G::kStateActionBar, 0},
        {"A, own turn", kOwnTurn, kButtonA, 2, G::kStateActionBar, 0},
        {"B, own turn", kOwnTurn, kButtonB, 0, G::kStateHumanDiscard, 0},
        {"B, nine-kinds question", kNineKindsQuestion, kButtonB, 0, G::kStateHumanDiscard, 0},
        {"B, tsumo on nine kinds", kNineKindsTsumo, kButtonB, 0, G::kStateDrawShown, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bar()->Reset();  // the bar an earlier case left open would hold the deal
        mouse->logicalX = 300;
        mouse->logicalY = 200;
        StartHand(nullptr);
        Player& h = match->Human();
        switch (c.offer) {
            case kRonInRiichi:
                SetHand(h, kWaitsOn5p);
                h.riichi = 1;
                Discard(3, "5p");
                StartClaims(3);
                Tick();
                break;
            case kPonOffer:
                SetHand(h, "55p19m19s1234567z");
                Discard(2, "5p");
                StartClaims(2);
                Tick();
                break;
            case kOwnTurn:
                SetHand(h, "234m345p456s678s59p");
                match->state = G::kStateHumanDiscard;
                match->turn = h.seatIndex;
                match->humanTsumo = 0;
                Tick(false, true);
                break;
            case kNineKindsQuestion:
            case kNineKindsTsumo:
                SetOptionField(kOptionNineTerminals, c.offer == kNineKindsTsumo ? 0x1000 : 0x2000);
                SetHand(h, c.offer == kNineKindsTsumo ? "19m19p19s1234567z" : "19m19p19s1234z234m");
                table->Wall[table->NextDrawIndex] = Tile(c.offer == kNineKindsTsumo ? "1m" : "5z");
                match->state = G::kStateHumanDraw;
                match->turn = h.seatIndex;
                Click();
                Tick();
                break;
        }
        ASSERT_TRUE(WaitBarIn());
        ASSERT_EQ(match->state, G::kStateActionBar);
        const int returnState = match->returnState;
        const int turn = match->turn;
        const int meldCount = h.GetMeldCount();
        match->viewWord = static_cast<uint16_t>((match->viewWord & 0xFF00) | 1);
        mouse->logicalX = c.input == kButtonA ? 510 : c.input == kButtonB ? 540 : 300;
        mouse->logicalY = c.input == kButtonA || c.input == kButtonB ? 330 : 200;
        mouse->wheel = c.input == kWheelUp ? 1 : c.input == kWheelDown ? -1 : 0;
        Tick(c.input == kButtonA || c.input == kButtonB);

        EXPECT_EQ(match->ViewSetting(), c.setting);
        EXPECT_EQ(match->state, c.state);
        EXPECT_EQ(match->turn - turn, c.turnStep);
        EXPECT_EQ(h.GetMeldCount(), meldCount) << "no call made";
        if (c.input != kButtonB) {
            EXPECT_EQ(Bar()->open, 1);
            EXPECT_EQ(match->returnState, returnState);
            // The bar still scrolls by the wheel.
            if (c.input == kWheelUp) {
                EXPECT_EQ(Bar()->scroll, -6.0f);
            }
            continue;
        }
        EXPECT_EQ(Bar()->open, 0);
        EXPECT_EQ(Bar()->mode, 0);
        EXPECT_NE(Bar()->pressedCode, kBarMenu) << "the bar slides out";
        EXPECT_EQ(h.ronFlag, 0);
        EXPECT_EQ(h.ponTile, 0) << "the call options are cleared";
        EXPECT_EQ(h.chiOptionCount, 0);
        EXPECT_EQ(h.kanOptionCount, 0);
        if (c.offer == kRonInRiichi) {
            EXPECT_EQ(h.furiten, 1) << "a passed ron in riichi";
        }
        if (returnState == G::kStateTurnStart) {
            EXPECT_EQ(match->claimsOpen, 0);
        }
        if (c.offer == kNineKindsTsumo) {
            EXPECT_EQ(match->abortKind, 1);
        }
        if (c.state == G::kStateHumanDiscard) {
            // The click that closed the bar does not open it again.
            Tick();
            EXPECT_EQ(Bar()->open, 0);
            EXPECT_EQ(match->state, G::kStateHumanDiscard);
        }
    }
}

// A full hand at a turn start is a fault, never an exhaustive draw.
TEST_F(MatchTurnsTest, ADrawRefusedByAFullHandIsNoExhaustiveDraw) {
    Player& p1 = match->players[1];
    SetHand(p1, std::string(kIdleHand) + "7z");
    match->state = G::kStateTurnStart;
    match->turn = p1.seatIndex;
    EXPECT_DEBUG_DEATH(Tick(), "hand is full");
#ifdef NDEBUG
    EXPECT_EQ(match->state, G::kStateCpuThink);
    EXPECT_GT(table->LiveTilesLeft, 0);
#endif
}

// The live wall runs out: the computer's and the human's turn both settle the draw.
TEST_F(MatchTurnsTest, AnEmptyLiveWallEndsTheHandAsAnExhaustiveDraw) {
    for (int human = 0; human < 2; ++human) {
        SCOPED_TRACE(human);
        StartHand(nullptr);
        table->LiveTilesLeft = 0;
        match->state = human ? G::kStateHumanDraw : G::kStateTurnStart;
        match->turn = human ? 0 : 1;
        Click();
        EXPECT_EQ(match->state, G::kStateDrawShown);
        for (const Player& p : match->players) EXPECT_EQ(p.CountHandTiles(), 13);
    }
}

}  // namespace
