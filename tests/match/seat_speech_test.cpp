/*
 * Drives seat speech without a running match and checks what each seat shows, queues and pauses
 * for. The first fixture feeds SeatSpeech from a table of made-up lines, players speak through
 * Say, and Tick plays one frame of WaitSpeech over the four seats with or without a click. The
 * second fixture draws a line on a null renderer and looks at the texels of the message textures.
 * Both install the speech hook and a line source before a player speaks, and clear these globals
 * afterwards so that the next test starts without them.
 */
#include "match/seat_speech.h"

#include <map>
#include <string>
#include <utility>

#include "graphics/graphics_fixture.h"
#include "input/mouse.h"
#include "rules/player.h"

namespace {

constexpr int kQuiet = 90;  // an event whose line is empty

class SeatSpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        SeatSpeech::Install();
        // The source captures this fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        SeatSpeech::SetVoiceLineSource([this](int character, int event, int* animation, char* text) {
            ++fetches_;
            if (event == kQuiet) {
                *animation = 7;  // an animation without a text
                return;
            }
            auto it = lines_.find({character, event});
            // An unknown pair leaves both outputs as the caller set them, unlike a quiet event,
            // which does set an animation.
            if (it == lines_.end()) return;
            *animation = event;
            std::snprintf(text, 512, "%s", it->second.c_str());
        });
        for (int i = 0; i < 4; ++i) {
            seats_[i].characterId = i;
            seatTable_[i] = &seats_[i];
            // The text names its own origin: character 1 with event 2 gives "c1e2", so a line
            // shown at the wrong seat or out of order fails the comparison.
            for (int e : {2, 3, 5, 7, 12}) lines_[{i, e}] = std::string("c").append(std::to_string(i)).append("e").append(std::to_string(e));
        }
    }
    void TearDown() override {
        Player::Hooks().sayLine = nullptr;
        SeatSpeech::SetVoiceLineSource(nullptr);
        Mouse::DestroyInstance();
    }
    int Tick(bool click, int state = 5) {
        Mouse* mouse = Mouse::GetInstance();
        mouse->clickLeft = click ? 1 : 0;
        const int paused = SeatSpeech::WaitSpeech(seatTable_, state);
        // Read before ConsumeEvents, so that a cleared click can only come from WaitSpeech and not
        // from the end of the frame.
        const int clickLeft = mouse->clickLeft;
        mouse->ConsumeEvents();
        lastClickLeft_ = clickLeft;
        return paused;
    }
    std::map<std::pair<int, int>, std::string> lines_;
    Player seats_[4];
    Player* seatTable_[4] = {};
    int fetches_ = 0;
    int lastClickLeft_ = 0;
};

TEST_F(SeatSpeechTest, ASecondEventWaitsForTheClick) {
    Player& seat = seats_[1];
    seat.Say(2);
    seat.Say(3);
    EXPECT_STREQ(seat.speechText, "c1e2");
    EXPECT_EQ(seat.speechAnimation, 2);
    EXPECT_EQ(SeatSpeech::GetSpeechLength(seat), 4);
    // The first event went straight to the screen; just the second one waits in the queue.
    ASSERT_EQ(seat.speechQueue.size(), 1u);

    // Without a click the match waits, with the click-to-continue cursor, and the line's timer runs.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Tick(false), 1);
    EXPECT_EQ(Mouse::GetInstance()->cursorKind, kCursorWaitClick);
    // Three frames without a click at one step each give 3.0.
    EXPECT_EQ(seat.speechTimer, 3.0f);
    // The click shows the queued line (timer restarted) and is used up.
    EXPECT_EQ(Tick(true), 0);
    EXPECT_EQ(lastClickLeft_, 0);
    EXPECT_STREQ(seat.speechText, "c1e3");
    EXPECT_EQ(seat.speechTimer, 0.0f);
    // The line taken from the queue holds the match again until it gets a click of its own.
    EXPECT_EQ(Tick(false), 1);
    EXPECT_EQ(Tick(true), 0);
    EXPECT_STREQ(seat.speechText, "");
    EXPECT_EQ(seat.speechAnimation, -1);
    EXPECT_EQ(Tick(false), 0);  // nobody talks: no pause
}

TEST_F(SeatSpeechTest, EverySeatMovesOnTogetherToItsOwnNextLine) {
    seats_[0].Say(5);
    seats_[0].Say(7);
    seats_[2].Say(7);
    seats_[2].Say(12);
    seats_[3].Say(2);
    // One click serves the whole table: seat 0 goes from 5 to 7, seat 2 from 7 to 12, and seat 3
    // falls silent. The result is 0 although new lines are up, because the frame of the click does
    // not pause.
    EXPECT_EQ(Tick(true), 0);
    EXPECT_STREQ(seats_[0].speechText, "c0e7");
    EXPECT_STREQ(seats_[2].speechText, "c2e12");
    EXPECT_STREQ(seats_[3].speechText, "");  // had nothing queued
    EXPECT_STREQ(seats_[1].speechText, "");
}

TEST_F(SeatSpeechTest, QueuedEventsWithoutALineAreSkipped) {
    Player& seat = seats_[2];
    seat.Say(5);
    // More silent events than any fixed number of tries, then one with a line.
    for (int i = 0; i < 14; ++i) seat.Say(kQuiet);
    seat.Say(12);
    seat.Say(kQuiet);
    EXPECT_EQ(Tick(true), 0);
    EXPECT_STREQ(seat.speechText, "c2e12");
    EXPECT_EQ(seat.speechAnimation, 12);
    // The click passed 14 silent events and stopped at event 12, so the silent one behind it is
    // still queued.
    ASSERT_EQ(seat.speechQueue.size(), 1u);
    EXPECT_EQ(Tick(true), 0);
    EXPECT_STREQ(seat.speechText, "");
    EXPECT_EQ(seat.speechAnimation, -1);  // an empty line leaves no animation behind
    EXPECT_TRUE(seat.speechQueue.empty());
    // An empty queue gives -1 and no event number.
    EXPECT_EQ(SeatSpeech::PopSpeech(seat), -1);
}

TEST_F(SeatSpeechTest, ALineTheCharacterLacksNeitherShowsNorPauses) {
    Player& seat = seats_[0];
    // With no line on show the event is tried at once and dropped, so it neither queues nor blocks
    // the next one.
    seat.Say(kQuiet);
    EXPECT_STREQ(seat.speechText, "");
    EXPECT_EQ(seat.speechAnimation, -1);
    EXPECT_TRUE(seat.speechQueue.empty());
    seat.Say(40);  // no such line at all
    EXPECT_EQ(Tick(false), 0);
    // The next event shows at once.
    seat.Say(3);
    EXPECT_STREQ(seat.speechText, "c0e3");
}

TEST_F(SeatSpeechTest, NoPauseDuringTheFinalStandingsAndTheShowcase) {
    seats_[1].Say(2);
    // In these states the timer stands still as well, and the line stays up; state 21 just below
    // them pauses as usual.
    for (int state : {22, 23, 24}) {
        EXPECT_EQ(Tick(false, state), 0) << state;
        EXPECT_EQ(seats_[1].speechTimer, 0.0f);
    }
    EXPECT_STREQ(seats_[1].speechText, "c1e2");
    EXPECT_EQ(Tick(false, 21), 1);
}

class SeatSpeechRenderTest : public NullRendererTest {
protected:
    void TearDown() override {
        SeatSpeech::SetVoiceLineSource(nullptr);
        Player::Hooks().sayLine = nullptr;
        FontCache::SetFactory(nullptr);
        FontCache::Clear();
        TextureManager::DeleteInstance();
        NullRendererTest::TearDown();
    }
    // Looks for a texel with a non-zero top byte, the alpha, in the first piece of the named
    // 256x128 texture; false means nothing was drawn there.
    static bool AnyAlpha(const char* name) {
        platform::Texture* t = TextureManager::GetInstance()->Get(name)->pieces[0].texture.get();
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x)
                if (t->Texel(x, y) >> 24) return true;
        return false;
    }
};

TEST_F(SeatSpeechRenderTest, TheLineGoesIntoTheTextureOfTheSeatsTablePosition) {
    FontCache::Clear();
    FontCache::SetFactory([](int) { return platform::Font::CreateFixedMetric(16, 13, 16, 8); });
    ASSERT_TRUE(CreateRenderer());
    SeatSpeech::Install();
    SeatSpeech::SetVoiceLineSource([](int, int, int* animation, char* text) {
        *animation = 1;
        std::snprintf(text, 512, "ron!");
    });
    Player seat;
    // Positions count from 0 and texture names from 1, so position 2 must write to
    // MESSAGE256_128_3 and leave the other three blank.
    seat.tablePosition = 2;
    seat.Say(7);
    EXPECT_TRUE(AnyAlpha("MESSAGE256_128_3"));
    EXPECT_FALSE(AnyAlpha("MESSAGE256_128_1"));
    EXPECT_FALSE(AnyAlpha("MESSAGE256_128_2"));
    EXPECT_FALSE(AnyAlpha("MESSAGE256_128_4"));
}

}  // namespace
