/*
 * Drives a queue of speech bubbles step by step and checks its timing, its position on screen and
 * the text textures of its slots. The fixture swaps the queue's window drawer for a lambda that
 * records each call, so Draw can be checked as plain numbers, while Update takes a bubble through
 * state 0 (sliding in), 1 (shown) and 2 (sliding out) until it leaves the queue. The last test
 * cuts text to a byte limit without splitting a double-byte character.
 */
#include "screens/speech_bubble_queue.h"

#include <cstring>

#include "screens/character_screen_fixture.h"

namespace {

struct Window {
    int slot, character, animation;
    float left, top, alpha;
};

class SpeechBubbleQueueTest : public CharacterScreenTest {
protected:
    void SetUp() override {
        CharacterScreenTest::SetUp();
        SpeechBubbleQueue::SetWindowDrawer([this](int slot, int character, int animation, float left, float top,
                                                  float alpha) {
            windows.push_back({slot, character, animation, left, top, alpha});
        });
    }
    void TearDown() override {
        // The drawer captured this fixture's `this`, so it has to go before the fixture does.
        SpeechBubbleQueue::SetWindowDrawer(nullptr);
        CharacterScreenTest::TearDown();
    }
    std::vector<Window> windows;
    SpeechBubbleQueue queue;
};

TEST_F(SpeechBubbleQueueTest, AGreetingSlidesInShowsAndSlidesOut) {
    AddCharacters(2);
    queue.AddGreeting(2, 1);
    ASSERT_EQ(queue.Size(), 1u);
    const SpeechBubble& b = queue.bubbles[0];
    EXPECT_STREQ(b.text, "hello 1.");
    EXPECT_EQ(b.y, 164.0f + 256.0f);
    EXPECT_EQ(b.animation, SpeechBubbleQueue::kGreetingEvent);
    int steps = 0;
    while (queue.bubbles[0].state == 0) queue.Update(), ++steps;
    // Progress grows by 10 a step and the state changes only once it is past 100: ten steps give
    // 100 with the bubble still in state 0, the eleventh gives 110.
    EXPECT_EQ(steps, 11);
    EXPECT_EQ(queue.bubbles[0].progress, 110);
    while (queue.bubbles[0].state == 1) queue.Update(), ++steps;
    EXPECT_EQ(steps, 11 + 81);
    EXPECT_EQ(queue.bubbles[0].progress, 100);
    while (queue.Size() > 0) queue.Update(), ++steps;
    EXPECT_EQ(steps, 11 + 81 + 21);
}

TEST_F(SpeechBubbleQueueTest, TheWindowIsAnchoredAtTheRectanglesTopLeftAndFadesWithProgress) {
    AddCharacters(1);
    queue.AddGreeting(0, 0);
    struct Case {
        int steps;  // updates before the draw
        float left, alpha;
    };
    // Left goes from 800 to 640 while progress goes from 0 to 100, 16 pixels a step: 5 steps give
    // 800 - 80 = 720 and alpha 0.5. At 11 steps progress is 110, yet both stay at their end
    // values.
    const Case cases[] = {{0, 800, 0.0f}, {5, 720, 0.5f}, {10, 640, 1.0f}, {11, 640, 1.0f}, {50, 640, 1.0f}};
    // The cases give total steps since the greeting was added, so they have to ascend; `done`
    // carries over between them.
    int done = 0;
    for (const Case& c : cases) {
        while (done < c.steps) queue.Update(), ++done;
        windows.clear();
        queue.Draw(0.5f);
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_FLOAT_EQ(windows[0].left, c.left) << c.steps;
        EXPECT_FLOAT_EQ(windows[0].top, 164.0f);
        EXPECT_FLOAT_EQ(windows[0].alpha, c.alpha * 0.5f) << c.steps;
    }
}

TEST_F(SpeechBubbleQueueTest, ClosingKeepAndMissingLines) {
    AddCharacters(3, {2});
    queue.AddGreeting(0, 2);  // no greeting line: no bubble
    EXPECT_EQ(queue.Size(), 0u);
    queue.AddGreeting(0, 0);
    queue.AddLine(1, 1, SpeechBubbleQueue::kGreetingEvent, 1);
    for (int i = 0; i < 3; ++i) queue.Update();
    // Closing while sliding in slides out from where it is.
    queue.CloseCharacter(0);
    EXPECT_EQ(queue.bubbles[0].state, 2);
    EXPECT_EQ(queue.bubbles[0].progress, 30);
    // These steps remove the closed bubble. The kept one has had 17 by then, more than the 11 it
    // needs to slide in, and moves to index 0.
    for (int i = 0; i < 14; ++i) queue.Update();
    ASSERT_EQ(queue.Size(), 1u);
    // The kept bubble stays shown until closed.
    for (int i = 0; i < 500; ++i) queue.Update();
    ASSERT_EQ(queue.Size(), 1u);
    EXPECT_EQ(queue.bubbles[0].state, 1);
    // Closed from 110 it takes one step more than a greeting that timed out at 100.
    queue.CloseAll();
    for (int i = 0; i < 21; ++i) queue.Update();
    EXPECT_EQ(queue.Size(), 1u);
    queue.Update();
    EXPECT_EQ(queue.Size(), 0u);
}

TEST_F(SpeechBubbleQueueTest, TwoBubblesInOneSlotShareItsTextureAndResetsRenderThemAgain) {
    AddCharacters(2);
    // Taken before any line is added, so the comparison with `first` proves that adding a greeting
    // renders its text.
    const uint64_t blank = TextureHash(SpeechBubbleQueue::TextureName(1));
    queue.AddGreeting(1, 0);
    const uint64_t first = TextureHash(SpeechBubbleQueue::TextureName(1));
    queue.AddGreeting(1, 1);
    const uint64_t second = TextureHash(SpeechBubbleQueue::TextureName(1));
    EXPECT_NE(blank, first);
    EXPECT_NE(first, second);
    EXPECT_EQ(queue.bubbles[0].slot, queue.bubbles[1].slot);
    // Rewriting the texts writes them in order: the later one is what the slot shows.
    queue.RenderTexts();
    EXPECT_EQ(TextureHash(SpeechBubbleQueue::TextureName(1)), second);
}

TEST(Cp932Prefix, CutsOnCharacterBoundaries) {
    struct Case {
        std::string text;
        size_t limit;
        std::string expected;
    };
    const std::string kanji = "\x88\x9f";  // one double-byte character
    const Case cases[] = {
        {"abc", 2, "ab"},
        {"a" + kanji, 2, "a"},
        {"a" + kanji, 3, "a" + kanji},
        {kanji + kanji, 3, kanji},
        {"ab\x88", 3, "ab\x88"},  // a lone lead byte at the end counts as one byte
    };
    for (const Case& c : cases) EXPECT_EQ(Cp932Prefix(c.text.c_str(), c.text.size(), c.limit), c.expected);
    // 510 single bytes and a double-byte character: cut before it at 511.
    const std::string line = std::string(510, 'x') + kanji;
    // The 511th byte would be the lead byte of the kanji, so the cut leaves it out and 510 bytes
    // remain.
    EXPECT_EQ(Cp932Prefix(line.c_str(), line.size(), SpeechBubble::kTextSize - 1), std::string(510, 'x'));
}

}  // namespace
