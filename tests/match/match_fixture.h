#pragma once
// Test helpers for the match: a fresh option store, table, mouse and match with headless hooks,
// a fake clock, stand-in characters with voice lines, a recording of sounds and statistics, a
// picking seam the test sets, and a bar press that clicks the cell of a code once the bar is in.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/cpu_opponents.h"
#include "input/mouse.h"
#include "match/action_bar.h"
#include "match/dice_pair.h"
#include "match/hand_tile_picker.h"
#include "match/match_game.h"
#include "match/seat_speech.h"
#include "options/config.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "rules/player.h"
#include "rules/rules_fixture.h"
#include "rules/table_state.h"
#include "rules/tile_code.h"

namespace match_test {

// The stand-in characters: ids 0-9, every hand-strength grade and tendency.
inline CharacterParams StandInParams(int id) {
    CharacterParams p;
    p[CharacterParams::kLocalYaku0] = (id * 7) % 71;
    p[CharacterParams::kLocalYaku0 + 1] = (id * 13 + 5) % 113;
    p[CharacterParams::kLocalYaku0 + 2] = (id * 29 + 11) % 113;
    p[CharacterParams::kGrade] = id % 5;
    p[CharacterParams::kTanyaoChanta] = (id / 2) % 5;
    p[CharacterParams::kPinfuToitoi] = (id + 1) % 5;
    p[CharacterParams::kAimingScale] = (id * 3) % 5;
    for (int k = 0; k < CharacterParams::kPreferencePairCount; ++k) {
        p[CharacterParams::kPreferencePairs + 2 * k] = 1 + (id * 5 + k * 7) % 40;
        p[CharacterParams::kPreferencePairs + 2 * k + 1] = (id + k) % 4;
    }
    return p;
}

struct Recording {
    std::vector<std::string> sounds;
    int winRecords = 0;
    int drawRecords = 0;
    std::vector<int> calls;
    int guidanceOpened = 0;
    std::vector<std::pair<int, int>> lines;  // (character id, speech event)
};

inline Recording*& ActiveRecording() {
    static Recording* r = nullptr;
    return r;
}

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_.reset();
        clock_ = std::make_unique<platform::FakeClock>(12345);
        platform::Srand(1);
        Config::DestroyInstance();
        TableState::DestroyInstance();
        Mouse::DestroyInstance();
        MatchGame::DestroyInstance();
        Player::Hooks() = PlayerHooks{};
        MatchGame::Hooks() = MatchHooks{};
        ActiveRecording() = &rec;
        InstallHooks();
        match = MatchGame::GetInstance();
        mouse = Mouse::GetInstance();
        table = TableState::GetInstance();
    }

    void TearDown() override {
        MatchGame::DestroyInstance();
        MatchGame::Hooks() = MatchHooks{};
        Player::Hooks() = PlayerHooks{};
        HandTilePicker::SetProvider({});
        SeatSpeech::SetVoiceLineSource({});
        DicePair::Hooks() = DiceHooks{};
        ActiveRecording() = nullptr;
        TableState::DestroyInstance();
        Mouse::DestroyInstance();
        Config::DestroyInstance();
        clock_.reset();
    }

    void InstallHooks() {
        InstallCpuOpponents();
        PlayerHooks& ph = Player::Hooks();
        ph.lookupCharacter = [](int id, char* name, CharacterParams* params) {
            if (id < 0 || id >= 10) return 0;
            std::snprintf(name, 32, "c%d", id);
            *params = StandInParams(id);
            return 1;
        };
        SeatSpeech::Install();
        SeatSpeech::SetVoiceLineSource([](int id, int event, int*, char* text) {
            if (ActiveRecording()) ActiveRecording()->lines.push_back({id, event});
            if (speechOn_) std::snprintf(text, 32, "line %d", event);
        });
        ph.recordWin = [](Player&, Player*, int, int) {
            if (ActiveRecording()) ActiveRecording()->winRecords += 1;
        };
        MatchHooks& h = MatchGame::Hooks();
        h.playSound = [](const char* name) {
            if (ActiveRecording()) ActiveRecording()->sounds.push_back(name);
        };
        h.countCall = [](int code) {
            if (ActiveRecording()) ActiveRecording()->calls.push_back(code);
        };
        h.recordExhaustiveDraw = [](int) {
            if (ActiveRecording()) ActiveRecording()->drawRecords += 1;
        };
        h.guidanceSeen = [this] { return guidanceSeen; };
        h.setGuidanceSeen = [this] { guidanceSeen = 1; };
        HandTilePicker::SetProvider([this](const TileCode*) { return pick; });
        DicePair::Hooks().playSound = [](const char* name) {
            if (ActiveRecording()) ActiveRecording()->sounds.push_back(name);
        };
    }

    // Begins a match with the stand-in characters and the given seat winds (1-4 per player).
    void BeginMatch(const int characters[4] = nullptr, const int winds[4] = nullptr) {
        static const int kDefaultCharacters[4] = {0, 1, 2, 3};
        static const int kDefaultWinds[4] = {1, 2, 3, 4};
        match->Begin();
        match->SetCharacters(characters ? characters : kDefaultCharacters);
        const int* w = winds ? winds : kDefaultWinds;
        for (int i = 0; i < 4; ++i) match->players[i].SetSeatWind(kTileEast + (w[i] - 1));
        match->UpdateSeatPositions();
    }

    ActionBar* Bar() { return ActionBar::GetInstance(); }

    // The centre of the bar cell that gives `code` in the bar's mode; false when none does.
    bool CellOf(int code, int* x, int* y) {
        for (int cell = 0; cell < ActionBar::kCells; ++cell) {
            if (ActionBar::CellCode(Bar()->mode, cell) == code) {
                *x = 80 * cell + 40;
                *y = 580;
                return true;
            }
        }
        return false;
    }

    // One logic tick with the given mouse events, which the step then clears. A pending bar
    // press clicks its cell once the bar has slid in.
    int Tick(bool left = false, bool right = false) {
        if (pendingCode_ != 0 && Bar()->open && Bar()->slidIn) {
            int x = 0, y = 0;
            if (CellOf(pendingCode_, &x, &y)) {
                mouse->logicalX = x;
                mouse->logicalY = y;
                left = true;
                right = false;
            }
            pendingCode_ = 0;
        }
        mouse->clickLeft = left ? 1 : 0;
        mouse->clickRight = right ? 1 : 0;
        const int r = match->Update();
        mouse->ConsumeEvents();
        clock_->Advance(30);
        return r;
    }
    int Click() { return Tick(true, false); }

    // Ticks without input until the state is one of the listed, at most n ticks.
    bool TickUntil(int wanted, int n = 2000, bool click = true) {
        for (int i = 0; i < n; ++i) {
            if (match->state == wanted) return true;
            Tick(click);
        }
        return match->state == wanted;
    }

    // The bar's cell for this code is clicked once the bar is in.
    void PressBar(int code) { pendingCode_ = code; }

    // Ticks until the bar is open and in.
    bool WaitBarIn(int n = 50) {
        for (int i = 0; i < n && !(Bar()->open && Bar()->slidIn); ++i) Tick();
        return Bar()->open && Bar()->slidIn;
    }

    // Ticks until the bar has closed and slid out (the menu keeps it where it is).
    void WaitBarOut(int n = 50) {
        for (int i = 0; i < n && (Bar()->open || (Bar()->slide > 0.0f && Bar()->pressedCode != kBarMenu)); ++i) Tick();
    }

    // Runs from the fade-in through the dice and the deal to the first turn start.
    void DealFirstHand() {
        ASSERT_TRUE(TickUntil(MatchGame::kStateTurnStart)) << "state " << match->state;
    }

    int CountSounds(const std::string& name) const {
        int n = 0;
        for (const std::string& s : rec.sounds) n += s == name ? 1 : 0;
        return n;
    }

    static void SetOptionField(OptionId field, uint32_t value) { rules_test::SetOptionField(field, value); }

    static inline bool speechOn_ = false;
    std::unique_ptr<platform::FakeClock> clock_;
    MatchGame* match = nullptr;
    Mouse* mouse = nullptr;
    TableState* table = nullptr;
    Recording rec;
    int pick = 0;
    int guidanceSeen = 1;
    int pendingCode_ = 0;
};

}  // namespace match_test
