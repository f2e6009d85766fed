/*
 * Steps the guidance overlay through its fades with a mouse the tests control, and checks when it
 * closes and what it asks to have drawn. Step places the mouse and runs one Update, while two
 * hooks record the animation names advanced and the pictures drawn with their alpha. A test calls
 * Open first and then steps; a nonzero return from Update marks the end of the fade-out.
 */
#include "match/guidance_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/mouse.h"

namespace {

class GuidanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        overlay_ = GuidanceOverlay::GetInstance();
        GuidanceOverlay::Hooks().advanceWrap = [this](const char* name) { advanced_.push_back(name); };
        GuidanceOverlay::Hooks().draw = [this](const char* name, float alpha) { drawn_.push_back({name, alpha}); };
    }
    void TearDown() override {
        // The hooks hold a pointer to this fixture, so they must not outlast it.
        GuidanceOverlay::Hooks() = {};
        GuidanceOverlay::DestroyInstance();
        Mouse::DestroyInstance();
    }
    int Step(int x, int y, bool left = false, bool right = false) {
        Mouse* mouse = Mouse::GetInstance();
        mouse->logicalX = x;
        mouse->logicalY = y;
        mouse->clickLeft = left;
        mouse->clickRight = right;
        const int closed = overlay_->Update();
        // Clears the click, so that each call gives the overlay its own input and no click carries
        // over.
        mouse->ConsumeEvents();
        return closed;
    }
    GuidanceOverlay* overlay_ = nullptr;
    std::vector<std::string> advanced_;
    std::vector<std::pair<std::string, float>> drawn_;
};

TEST_F(GuidanceTest, TenStepsToFadeInAndTenToFadeOut) {
    overlay_->Open();
    EXPECT_EQ(overlay_->open, 1);
    int steps = 0;
    while (overlay_->phase == GuidanceOverlay::kFadingIn && steps < 50) {
        EXPECT_EQ(Step(100, 100), 0);
        ++steps;
    }
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(overlay_->alpha, 1.0f);
    EXPECT_EQ(overlay_->phase, GuidanceOverlay::kShown);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Step(100, 100), 0);  // stays shown without input

    // The close button, strictly inside (673,33)-(711,71).
    EXPECT_EQ(Step(673, 50, true), 0);
    EXPECT_EQ(overlay_->phase, GuidanceOverlay::kShown);
    EXPECT_EQ(Step(690, 50, true), 0);
    EXPECT_EQ(overlay_->phase, GuidanceOverlay::kFadingOut);
    // The click's own step counts as the first of the ten, so the loop runs nine more.
    steps = 1;
    int closed = 0;
    while (!closed && steps < 50) {
        closed = Step(690, 50);
        ++steps;
    }
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(overlay_->open, 0);
    EXPECT_EQ(overlay_->alpha, 0.0f);
    EXPECT_EQ(overlay_->phase, GuidanceOverlay::kFadingIn);
}

TEST_F(GuidanceTest, ARightClickClosesItEvenWhileFadingIn) {
    overlay_->Open();
    Step(100, 100);
    Step(100, 100);
    // Only two of the ten fade-in steps have run, so the fade-out starts from a low alpha and is
    // short.
    EXPECT_EQ(Step(100, 100, false, true), 0);
    EXPECT_EQ(overlay_->phase, GuidanceOverlay::kFadingOut);
    int steps = 0, closed = 0;
    while (!closed && steps < 50) {
        closed = Step(100, 100);
        ++steps;
    }
    EXPECT_EQ(closed, 1);
    EXPECT_LE(steps, 3);  // from the alpha it had reached
}

TEST_F(GuidanceTest, OpeningWhileOpenChangesNothing) {
    overlay_->Open();
    for (int i = 0; i < 4; ++i) Step(100, 100);
    Step(100, 100, false, true);
    // Taken during the fade-out: a second Open that restarted the overlay would show in this alpha
    // or in the phase.
    const float alpha = overlay_->alpha;
    overlay_->Open();
    EXPECT_EQ(overlay_->alpha, alpha);
    EXPECT_EQ(overlay_->phase, GuidanceOverlay::kFadingOut);
}

TEST_F(GuidanceTest, TheButtonAnimationFollowsTheMouseAndDrawingUsesTheAlpha) {
    overlay_->Open();
    Step(100, 100);
    Step(690, 50);
    Mouse::GetInstance()->cursorKind = kCursorWaitClick;
    Step(690, 50);
    EXPECT_EQ(Mouse::GetInstance()->cursorKind, kCursorNormal);
    Step(690, 50, true);
    Step(690, 50);
    // One advance per Step call, so entry 4 belongs to the fifth step, the one after the click.
    ASSERT_EQ(advanced_.size(), 5u);
    EXPECT_EQ(advanced_[0], GuidanceOverlay::kButtonNormal);
    EXPECT_EQ(advanced_[1], GuidanceOverlay::kButtonPoint);
    EXPECT_EQ(advanced_[3], GuidanceOverlay::kButtonPoint);  // the click comes after the choice
    EXPECT_EQ(advanced_[4], GuidanceOverlay::kButtonClick);

    const float alpha = overlay_->alpha;
    overlay_->Draw();
    // The picture is drawn before the button, which would otherwise be covered where they overlap.
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].first, GuidanceOverlay::kPicture);
    EXPECT_EQ(drawn_[1].first, GuidanceOverlay::kButtonClick);
    EXPECT_EQ(drawn_[0].second, alpha);
    EXPECT_EQ(overlay_->alpha, alpha);
}

}  // namespace
