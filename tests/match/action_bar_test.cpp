#include "match/action_bar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/confirm_dialog.h"
#include "graphics/graphics_fixture.h"
#include "input/mouse.h"
#include "platform/image.h"

namespace {

class ActionBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        bar_ = ActionBar::GetInstance();
        mouse_ = Mouse::GetInstance();
    }
    void TearDown() override {
        ActionBar::DestroyInstance();
        Mouse::DestroyInstance();
    }
    // Opens the bar and steps it until it has slid in; the number of steps taken.
    int OpenAndSlideIn() {
        bar_->open = 1;
        int steps = 0;
        while (!bar_->slidIn && steps < 100) {
            EXPECT_EQ(bar_->Update(), 0);
            ++steps;
        }
        return steps;
    }
    void MoveTo(int x, int y) {
        mouse_->logicalX = x;
        mouse_->logicalY = y;
    }
    // One step with a click at (x, y).
    int ClickAt(int x, int y, MouseButton button = kMouseLeft) {
        MoveTo(x, y);
        (button == kMouseLeft ? mouse_->clickLeft : mouse_->clickRight) = 1;
        const int code = bar_->Update();
        mouse_->ConsumeEvents();
        return code;
    }
    ActionBar* bar_ = nullptr;
    Mouse* mouse_ = nullptr;
};

TEST(ActionBarCells, CodeTableOfEveryMode) {
    const int full[10] = {11, 7, 16, 1, 2, 3, 4, 5, 6, 8};
    for (int cell = 0; cell < 10; ++cell) {
        EXPECT_EQ(ActionBar::CellCode(0, cell), full[cell]) << "cell " << cell;
        EXPECT_EQ(ActionBar::CellEnableWord(0, cell), cell);
    }
    const struct {
        int mode, cell, code;
    } twoButton[] = {{1, 0, 12}, {1, 1, 13}, {2, 0, 14}, {2, 1, 15}};
    for (const auto& c : twoButton) EXPECT_EQ(ActionBar::CellCode(c.mode, c.cell), c.code);
    for (int mode = 1; mode <= 2; ++mode) {
        for (int cell = 2; cell < 10; ++cell) EXPECT_EQ(ActionBar::CellCode(mode, cell), 0) << mode << "/" << cell;
    }
    EXPECT_EQ(ActionBar::CellCode(0, -1), 0);
    EXPECT_EQ(ActionBar::CellCode(0, 10), 0);
}

TEST(ActionBarCells, ExactEdgesBelongToNoCell) {
    const struct {
        int x, y, cell;
    } cases[] = {
        {1, 580, 0},   {79, 580, 0},  {80, 580, -1}, {81, 580, 1},  {0, 580, -1},  {799, 599, 9},
        {800, 580, -1}, {40, 560, -1}, {40, 561, 0},  {40, 600, -1}, {40, 599, 0},  {720, 580, -1},
        {721, 561, 9}, {400, 300, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ActionBar::CellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
}

TEST_F(ActionBarTest, SlidesInInSevenStepsThenReportsTheClickedEnabledCell) {
    EXPECT_EQ(OpenAndSlideIn(), 7);
    EXPECT_FLOAT_EQ(bar_->slide, 20.5f);
    EXPECT_EQ(bar_->open, 1);

    // A click on a cell's edge presses nothing and the bar stays open.
    EXPECT_EQ(ClickAt(80, 580), 0);
    EXPECT_EQ(ClickAt(120, 560), 0);
    EXPECT_EQ(bar_->open, 1);
    // Pon is disabled: clicking it does nothing.
    EXPECT_EQ(ClickAt(280, 580), 0);
    EXPECT_EQ(bar_->open, 1);

    const int words[10] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 1};
    bar_->SetEnableWords(words);
    MoveTo(280, 580);
    EXPECT_EQ(bar_->Update(), 0);
    EXPECT_EQ(bar_->pressedCode, kBarPon);  // the cell under the mouse
    EXPECT_EQ(mouse_->cursorKind, kCursorNormal);
    EXPECT_EQ(ClickAt(281, 599), kBarPon);
    EXPECT_EQ(bar_->open, 0);
    // Closed, the code stays while the bar slides out.
    EXPECT_EQ(bar_->Update(), kBarPon);
    EXPECT_EQ(bar_->pressedCode, kBarPon);
}

TEST_F(ActionBarTest, RightClickPassesFromAnywhereOnceIn) {
    bar_->open = 1;
    // Still sliding in: a right click does nothing.
    EXPECT_EQ(ClickAt(400, 300, kMouseRight), 0);
    EXPECT_EQ(bar_->open, 1);
    OpenAndSlideIn();
    EXPECT_EQ(ClickAt(400, 300, kMouseRight), kBarPass);
    EXPECT_EQ(bar_->open, 0);
    EXPECT_EQ(bar_->pressedCode, kBarPass);
    // A left click outside every cell does nothing.
    OpenAndSlideIn();
    EXPECT_EQ(ClickAt(400, 300), 0);
    EXPECT_EQ(bar_->open, 1);
}

TEST_F(ActionBarTest, TwoButtonModesAlwaysPressBothButtons) {
    const struct {
        int mode, x, code;
    } cases[] = {{1, 40, kBarNineKindsDraw}, {1, 120, kBarNineKindsPlayOn}, {2, 40, kBarMirrorAccept},
                 {2, 120, kBarMirrorDecline}, {1, 280, 0}, {2, 760, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " x " << c.x);
        bar_->Reset();
        // The action state of a seat with no offers at all.
        const int words[10] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 1};
        bar_->SetEnableWords(words);
        bar_->SetMode(c.mode);
        OpenAndSlideIn();
        EXPECT_EQ(ClickAt(c.x, 580), c.code);
        EXPECT_EQ(bar_->open, c.code == 0 ? 1 : 0);
    }
}

TEST_F(ActionBarTest, WheelScrollsOnlyWhileInAndResetsWhenOut) {
    bar_->open = 1;
    mouse_->wheel = 1;
    bar_->Update();  // sliding in: the wheel is ignored
    EXPECT_EQ(bar_->scroll, 0.0f);
    OpenAndSlideIn();
    mouse_->wheel = -1;
    bar_->Update();
    EXPECT_EQ(bar_->scroll, 0.0f);  // never above 0
    mouse_->wheel = 1;
    for (int i = 0; i < 12; ++i) bar_->Update();
    EXPECT_EQ(bar_->scroll, -57.5f);  // never below -57.5
    mouse_->wheel = -1;
    bar_->Update();
    EXPECT_EQ(bar_->scroll, -51.5f);
    EXPECT_FLOAT_EQ(bar_->GetOffset(), -51.5f + 20.5f);

    mouse_->wheel = 0;
    ClickAt(400, 300, kMouseRight);
    bar_->Update();
    EXPECT_FLOAT_EQ(bar_->slide, 17.5f);
    // Closed: the offset follows the slide towards 0.
    EXPECT_FLOAT_EQ(bar_->GetOffset(), (17.5f / 20.5f) * (-51.5f + 20.5f));
    EXPECT_EQ(bar_->IsSliding(), 1);
    for (int i = 0; i < 10; ++i) bar_->Update();
    EXPECT_EQ(bar_->slide, 0.0f);
    EXPECT_EQ(bar_->scroll, 0.0f);
    EXPECT_EQ(bar_->GetOffset(), 0.0f);
    EXPECT_EQ(bar_->IsSliding(), 0);
}

TEST_F(ActionBarTest, TheSystemMenuCodeHoldsTheBarWhereItIs) {
    OpenAndSlideIn();
    EXPECT_EQ(ClickAt(120, 580), kBarMenu);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bar_->Update(), kBarMenu);
    EXPECT_EQ(bar_->slide, 20.5f);
    EXPECT_EQ(bar_->IsSliding(), 0);
    EXPECT_FLOAT_EQ(bar_->GetSlideRatio(), 1.0f);
    // Reopened when the menu closes: it is already in.
    MoveTo(400, 300);
    bar_->open = 1;
    EXPECT_EQ(bar_->Update(), 0);
    EXPECT_EQ(bar_->pressedCode, 0);
}


// ---- drawing on the recording null device ----

class ActionBarDrawTest : public NullRendererTest {
protected:
    void TearDown() override {
        ActionBar::DestroyInstance();
        Mouse::DestroyInstance();
        TextureManager::DeleteInstance();
        NullRendererTest::TearDown();
    }
    void MakeTexture(const char* name, int w, int h) {
        platform::Image img;
        img.width = w;
        img.height = h;
        img.pixels.assign(static_cast<size_t>(w) * h, 0xFF808080);
        auto png = platform::EncodePng(img);
        ASSERT_TRUE(TextureManager::GetInstance()->LoadFromMemory(name, png.data(), png.size(), 2));
    }
    // The sprite quads drawn: their top-left texel and destination top-left.
    struct Quad {
        float u, v, x, y, bottom;
        uint32_t diffuse;
    };
    std::vector<Quad> Quads(float textureWidth, float textureHeight) {
        std::vector<Quad> out;
        for (const auto& call : CallsOf(platform::GpuCallKind::DrawPrimitive)) {
            auto v = Vertices(call);
            out.push_back({v[0].u * textureWidth, v[0].v * textureHeight, v[0].x, v[0].y, v[2].y, v[0].diffuse});
        }
        return out;
    }
};

TEST_F(ActionBarDrawTest, CellsShowEnabledHoveredAndDisabledRows) {
    ASSERT_TRUE(CreateRenderer());
    MakeTexture("\x83\x81\x83\x6a\x83\x85\x81\x5b\x83\x70\x83\x6c\x83\x8b.png", 800, 240);
    ActionBar* bar = ActionBar::GetInstance();
    Mouse* mouse = Mouse::GetInstance();
    const int words[10] = {1, 1, 1, 1, 0, 1, 0, 0, 0, 1};
    bar->SetEnableWords(words);
    bar->open = 1;
    bar->slide = 20.5f;
    bar->slidIn = 1;
    mouse->logicalX = 280;  // over pon
    mouse->logicalY = 580;
    bar->Update();
    const ActionBar before = *bar;

    Dev()->ClearCalls();
    bar->Draw();
    auto quads = Quads(800, 240);
    ASSERT_EQ(quads.size(), 11u);  // the strip and ten cells
    // The strip: black at 50 percent over the cells' heights.
    EXPECT_EQ(quads[0].diffuse, 0x7F000000u);
    EXPECT_NEAR(quads[0].y, 560.0f, 1e-3f);
    EXPECT_NEAR(quads[0].bottom, 640.0f - 5.0f * 7.2727275f, 1e-3f);
    const float rows[10] = {0, 0, 0, 80, 40, 0, 40, 40, 40, 0};
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(quads[i + 1].u, 80.0f * i, 1e-3f) << "cell " << i;
        EXPECT_NEAR(quads[i + 1].v, rows[i], 1e-3f) << "cell " << i;
        EXPECT_NEAR(quads[i + 1].x, 80.0f * i + 0.5f, 1e-3f) << "cell " << i;
    }
    // Drawing changes nothing.
    EXPECT_EQ(bar->pressedCode, before.pressedCode);
    EXPECT_EQ(bar->slide, before.slide);
    EXPECT_EQ(bar->open, before.open);

    // Mode 1: the two buttons from the right of the panel, the idle cells from (160, 40).
    bar->SetMode(1);
    mouse->logicalX = 120;
    bar->Update();
    Dev()->ClearCalls();
    bar->Draw();
    quads = Quads(800, 240);
    ASSERT_EQ(quads.size(), 11u);
    EXPECT_NEAR(quads[1].u, 640.0f, 1e-3f);
    EXPECT_NEAR(quads[1].v, 120.0f, 1e-3f);
    EXPECT_NEAR(quads[2].u, 720.0f, 1e-3f);
    EXPECT_NEAR(quads[2].v, 200.0f, 1e-3f);  // under the mouse
    EXPECT_NEAR(quads[5].u, 160.0f, 1e-3f);
    EXPECT_NEAR(quads[5].v, 40.0f, 1e-3f);
}

TEST_F(ActionBarDrawTest, OutOfSightTheStripLiesBelowTheScreen) {
    ASSERT_TRUE(CreateRenderer());
    ActionBar* bar = ActionBar::GetInstance();
    Dev()->ClearCalls();
    bar->Draw();  // slide 0, and no panel texture: only the strip
    auto quads = Quads(1, 1);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_GT(quads[0].y, 600.0f);
}

}  // namespace
