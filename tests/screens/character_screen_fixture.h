#pragma once
// The character select on the recording device: a scratch folder of characters written with the
// shared character-file writer, a fixed-metric font, a settable clock and the mouse set per step.

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "characters/characters_fixture.h"
#include "match/match_game.h"
#include "platform/clock.h"
#include "screens/character_select.h"
#include "screens/screen_fixture.h"
#include "screens/scrolling_background.h"

class CharacterScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        cwd_ = cwd;
        ASSERT_EQ(chdir(dir_.c_str()), 0);  // a loose "fan.txt" is looked up here
        FontCache::Clear();
        FontCache::SetFactory([](int h) { return platform::Font::CreateFixedMetric(h, h * 13 / 16, h, h / 2); });
        now_ = 1000;
        platform::SetClockSource([this] { return now_; });
        CharacterSelect::DestroyInstance();
        CharacterRegistry::DestroyInstance();
    }
    void TearDown() override {
        CharacterSelect::DestroyInstance();
        MatchGame::DestroyInstance();
        CharacterRegistry::DestroyInstance();
        ScrollingBackground::DestroyInstance();
        platform::SetClockSource(nullptr);
        FontCache::SetFactory(nullptr);
        FontCache::Clear();
        ASSERT_EQ(chdir(cwd_.c_str()), 0);
        ScreenTest::TearDown();
    }
    // n characters, ids 0..n-1 in folder order; each greets with "hello <id>" and id dots unless
    // told to stay silent.
    void AddCharacters(int n, const std::vector<int>& silent = {}) {
        for (int i = 0; i < n; ++i) {
            CharacterFileWriter w = MakeCharacter("id" + std::to_string(i));
            VoiceLineRecord& greeting = w.voices[SpeechBubbleQueue::kGreetingEvent];
            const bool quiet = std::find(silent.begin(), silent.end(), i) != silent.end();
            SetText(greeting.lines[3].text, 512, quiet ? "" : "hello " + std::to_string(i) + std::string(i, '.'));
            greeting.lines[3].mode = quiet ? 0 : 3;
            char folder[16];
            std::snprintf(folder, sizeof(folder), "c%02d", i);
            const std::string path = platform::JoinPath(dir_, folder);
            platform::CreateDirectory(path);
            ASSERT_TRUE(w.Write(platform::JoinPath(path, "c.ce8")));
        }
        ASSERT_EQ(CharacterRegistry::GetInstance()->ScanFolders(), n);
    }
    // Enters the screen and runs the intro step (the test tree has no intro animation).
    CharacterSelect* EnterSelecting() {
        CharacterSelect* s = CharacterSelect::GetInstance();
        s->Enter();
        Step(0, 0);
        EXPECT_EQ(s->state, CharacterSelect::kSelecting);
        PlayedSounds().clear();
        return s;
    }
public:
    static int Step(int x, int y, bool click = false, bool right = false, int wheel = 0) {
        MouseAt(x, y, click, right);
        Mouse::GetInstance()->wheel = wheel;
        const int r = CharacterSelect::GetInstance()->Update();
        EndStep();
        return r;
    }
protected:
    static std::vector<int> Carousel() {
        const auto& c = CharacterSelect::GetInstance()->carousel;
        return std::vector<int>(c.begin(), c.end());
    }
    uint32_t now_ = 1000;
    std::string cwd_;
};
