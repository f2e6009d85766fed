#pragma once
// Test helpers for the match: a fresh option store, table, mouse and match with headless hooks,
// a fake clock, stand-in characters, a recording of sounds and statistics, and table widgets
// that a test drives directly (a bar that opens and closes at once, dice that settle on the
// third step, a guidance that closes at once).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/cpu_opponents.h"
#include "input/mouse.h"
#include "match/match_game.h"
#include "options/config.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "rules/player.h"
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

// The fake action bar: open until a test presses a code; the code stays after it closes.
struct FakeBar {
    int open = 0;
    int mode = 0;
    int pressedCode = 0;
    int pending = 0;  // the code the next step closes the bar with
    int enable[10] = {};
    int opened = 0;   // times opened
};

struct FakeDice {
    int steps = 0;
    int thrown = 0;
    int visible = 0;
    int sum = 7;
};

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
        ph.sayLine = [](Player& seat, int event) {
            if (ActiveRecording()) ActiveRecording()->lines.push_back({seat.characterId, event});
            if (!speechOn_) return;
            std::snprintf(seat.speechText, sizeof(seat.speechText), "line %d", event);
            seat.speechTimer = 0.0f;
        };
        ph.recordWin = [](Player&, Player*, int, int) {
            if (ActiveRecording()) ActiveRecording()->winRecords += 1;
        };
        MatchHooks& h = MatchGame::Hooks();
        h.playSound = [](const char* name) {
            if (ActiveRecording()) ActiveRecording()->sounds.push_back(name);
        };
        h.pickHandTile = [this] { return pick; };
        h.countCall = [](int code) {
            if (ActiveRecording()) ActiveRecording()->calls.push_back(code);
        };
        h.recordExhaustiveDraw = [](int) {
            if (ActiveRecording()) ActiveRecording()->drawRecords += 1;
        };
        h.guidanceSeen = [this] { return guidanceSeen; };
        h.setGuidanceSeen = [this] { guidanceSeen = 1; };
        h.speakNext = [](Player& seat) {
            seat.speechText[0] = '\0';
            seat.speechAnimation = -1;
            // Queued events show one after the other.
            while (!seat.speechQueue.empty() && seat.speechText[0] == '\0') {
                const int e = seat.speechQueue.front();
                seat.speechQueue.pop_front();
                seat.Say(e);
            }
        };
        MatchWidgets& w = h.widgets;
        w.barUpdate = [this] {
            if (bar.open && bar.pending != 0) {
                bar.open = 0;
                bar.pressedCode = bar.pending;
                bar.pending = 0;
                return bar.pressedCode;
            }
            if (bar.open) bar.pressedCode = 0;
            return bar.open ? 0 : bar.pressedCode;
        };
        w.barIsOpen = [this] { return bar.open; };
        w.barIsSliding = [] { return 0; };
        w.barSetMode = [this](int m) { bar.mode = m; };
        w.barMode = [this] { return bar.mode; };
        w.barMarkOpen = [this] {
            bar.open = 1;
            bar.opened += 1;
        };
        w.barPressedCode = [this] { return bar.pressedCode; };
        w.barSetEnable = [this](const int e[10]) { std::memcpy(bar.enable, e, sizeof(bar.enable)); };
        w.barReset = [this] { bar = FakeBar{}; };
        w.diceThrow = [this] {
            dice.steps = 0;
            dice.thrown += 1;
            dice.visible = 1;
        };
        w.diceUpdate = [this] { return ++dice.steps >= 3 ? 1 : 0; };
        w.diceSum = [this] { return dice.sum; };
        w.diceHide = [this] { dice.visible = 0; };
        w.guidanceOpen = [this] { rec.guidanceOpened += 1; };
        w.guidanceUpdate = [this] { return guidanceCloses; };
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

    // One logic tick with the given mouse events, which the step then clears.
    int Tick(bool left = false, bool right = false) {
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

    // The bar closes with this code on the next tick.
    void PressBar(int code) { bar.pending = code; }

    // Runs from the fade-in through the dice and the deal to the first turn start.
    void DealFirstHand() {
        ASSERT_TRUE(TickUntil(MatchGame::kStateTurnStart)) << "state " << match->state;
    }

    int CountSounds(const std::string& name) const {
        int n = 0;
        for (const std::string& s : rec.sounds) n += s == name ? 1 : 0;
        return n;
    }

    static void SetOptionField(OptionId field, uint32_t value) {
        Config* config = Config::GetInstance();
        const int word = OptionWordIndex(field);
        config->currentWords[word] &= ~(field & 0x0FFFFFFFu);
        config->currentWords[word] |= (value & 0x0FFFFFFFu);
    }

    static inline bool speechOn_ = false;
    std::unique_ptr<platform::FakeClock> clock_;
    MatchGame* match = nullptr;
    Mouse* mouse = nullptr;
    TableState* table = nullptr;
    Recording rec;
    FakeBar bar;
    FakeDice dice;
    int pick = 0;
    int guidanceSeen = 1;
    int guidanceCloses = 1;
};

}  // namespace match_test
