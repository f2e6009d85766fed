/*
 * Checks a yes/no dialog from two sides: the answer Update() gives to a click, and the quads that
 * Draw() and DrawInMatch() send to a null device. Input goes in through the shared Mouse and
 * through state, where 1 shows the dialog and 0 hides it. The drawing tests read back recorded
 * draw calls in order: full-screen dimming, dark area, picture strips, then a highlight if the
 * mouse is on a button. Calls are cleared before each draw so that the indexes start from the
 * dimming.
 */
#include "graphics/confirm_dialog.h"

#include "graphics_fixture.h"
#include "input/mouse.h"
#include "platform/image.h"

namespace {

// The ratio source is a plain function, so the value a test wants it to return is kept here.
float g_ratio = 0.0f;
float Ratio() { return g_ratio; }

class ConfirmDialogTest : public ::testing::Test {
protected:
    void TearDown() override {
        Mouse::DestroyInstance();
        // The source is set on the class, not on one dialog, so it would carry over into the next
        // test.
        ConfirmDialog::SetSlideRatioSource(nullptr);
    }
    // One update with a left click at (x, y).
    int ClickAt(int x, int y) {
        Mouse* mouse = Mouse::GetInstance();
        mouse->logicalX = x;
        mouse->logicalY = y;
        mouse->clickLeft = 1;
        const int answer = dialog_.Update();
        // Comes after Update(), which has to see the click while it is still set.
        mouse->ConsumeEvents();
        return answer;
    }
    ConfirmDialog dialog_;
};

// The rows step across each edge by one pixel. Yes (1) takes x 265 to 391 and no (2) takes x 409
// to 535, both with y 289 to 311; the edge values 264, 392, 408, 536, 288 and 312 answer nothing.
TEST_F(ConfirmDialogTest, AnswersOnlyStrictlyInsideAButton) {
    const struct {
        int x, y, answer;
    } cases[] = {
        {265, 289, 1}, {391, 311, 1}, {328, 300, 1}, {264, 300, 0}, {392, 300, 0}, {300, 288, 0},
        {300, 312, 0}, {400, 300, 0}, {408, 300, 0}, {409, 289, 2}, {535, 311, 2}, {536, 300, 0},
        {100, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Shown again for every row, because a row that was answered has hidden the dialog.
        dialog_.state = 1;
        EXPECT_EQ(ClickAt(c.x, c.y), c.answer);
        // An answer hides the dialog; a click elsewhere leaves it shown.
        EXPECT_EQ(dialog_.state, c.answer == 0 ? 1 : 0);
    }
}

// A shown dialog resets the cursor even without a click. A hidden one leaves both the cursor and
// the click alone, though (300, 300) is inside yes.
TEST_F(ConfirmDialogTest, SetsTheNormalCursorWithoutAClickAndIgnoresClicksWhileHidden) {
    Mouse* mouse = Mouse::GetInstance();
    mouse->cursorKind = kCursorWaitClick;
    dialog_.state = 1;
    EXPECT_EQ(dialog_.Update(), 0);
    EXPECT_EQ(mouse->cursorKind, kCursorNormal);

    // Hidden: nothing is answered, even a click on yes.
    dialog_.state = 0;
    mouse->cursorKind = kCursorWaitClick;
    EXPECT_EQ(ClickAt(300, 300), 0);
    EXPECT_EQ(dialog_.state, 0);
    EXPECT_EQ(mouse->cursorKind, kCursorWaitClick);
}

class ConfirmDialogDrawTest : public NullRendererTest {
protected:
    void TearDown() override {
        Mouse::DestroyInstance();
        ConfirmDialog::SetSlideRatioSource(nullptr);
        // The textures are dropped before the base class shuts down the renderer they were made
        // on.
        TextureManager::DeleteInstance();
        NullRendererTest::TearDown();
    }
    // Needs the renderer to exist already. The size matters: Quads() multiplies by the same 304
    // and 128 to turn texture coordinates back into picture pixels.
    void MakePicture() {
        platform::Image img;
        img.width = 304;
        img.height = 128;
        img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0xFFFFFFFF);
        auto png = platform::EncodePng(img);
        ASSERT_TRUE(TextureManager::GetInstance()->LoadFromMemory("zrvres47.png", png.data(), png.size(), 2));
    }
    struct Quad {
        float left, top, right, bottom, u0, v0, u1, v1;
        uint32_t alpha;
        const platform::Texture* texture;  // bound to stage 0 for the draw
    };
    // Vertices 0 and 3 are read as opposite corners, top left and bottom right, which is enough
    // for an unrotated quad.
    std::vector<Quad> Quads() {
        std::vector<Quad> out;
        for (const auto& call : CallsOf(platform::GpuCallKind::DrawPrimitive)) {
            auto v = Vertices(call);
            out.push_back({v[0].x, v[0].y, v[3].x, v[3].y, v[0].u * 304, v[0].v * 128, v[3].u * 304, v[3].v * 128,
                           v[0].diffuse >> 24, call.texture});
        }
        return out;
    }
    // Null while the picture is not loaded, so callers must tell that apart from a draw without a
    // texture.
    static const platform::Texture* Picture() {
        TextureEntry* e = TextureManager::GetInstance()->Get(ConfirmDialog::kPicture);
        return e && !e->pieces.empty() ? e->pieces[0].texture.get() : nullptr;
    }
    ConfirmDialog dialog_;
};

// The expected values fit a percent of 50 x (1 - ratio), with the ratio held to 0..1 and the alpha
// cut to a whole number. Ratio 0.3 gives 35 percent, and 35 x 255 / 100 = 89.25 becomes 89; ratio
// 1.5 acts as 1 and gives 0.
TEST_F(ConfirmDialogDrawTest, DimmingFollowsTheClampedSlideRatio) {
    ASSERT_TRUE(CreateRenderer());
    MakePicture();
    ConfirmDialog::SetSlideRatioSource(Ratio);
    dialog_.state = 1;
    const struct {
        float ratio;
        uint32_t alpha;  // of the full-screen dimming: (percent x 255) / 100
    } cases[] = {{0.0f, 127}, {1.0f, 0}, {0.5f, 63}, {1.5f, 0}, {-0.5f, 127}, {0.3f, 89}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        g_ratio = c.ratio;
        Dev()->ClearCalls();
        dialog_.DrawInMatch();
        auto quads = Quads();
        ASSERT_FALSE(quads.empty());
        EXPECT_EQ(quads[0].alpha, c.alpha);
        EXPECT_EQ(quads[0].left, 0.0f);
        EXPECT_EQ(quads[0].right, 800.0f);
    }
    // With no source (no action bar) the ratio is 0.
    ConfirmDialog::SetSlideRatioSource(nullptr);
    Dev()->ClearCalls();
    dialog_.Draw();
    EXPECT_EQ(Quads()[0].alpha, 127u);
}

TEST_F(ConfirmDialogDrawTest, VariantsStripsAndHover) {
    ASSERT_TRUE(CreateRenderer());
    MakePicture();
    Mouse* mouse = Mouse::GetInstance();
    dialog_.state = 1;

    // System-menu variant, mouse on no: dim, dark area at 50 %, question, buttons, no highlighted.
    mouse->logicalX = 450;
    mouse->logicalY = 300;
    Dev()->ClearCalls();
    EXPECT_EQ(dialog_.Draw(), 1);
    auto q = Quads();
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(q[1].alpha, 127u);
    EXPECT_FLOAT_EQ(q[1].left, 248.0f);
    EXPECT_FLOAT_EQ(q[1].bottom, 316.0f);
    // The picture's rows are the question at 0 to 32, the plain buttons from 64 and the lit
    // buttons from 96. Textured quads sit half a pixel further right and down than the fills,
    // hence 284.5 here against a whole 316 for the area's bottom.
    EXPECT_NEAR(q[2].v0, 0.0f, 1e-3f);
    EXPECT_NEAR(q[2].v1, 32.0f, 1e-3f);
    EXPECT_NEAR(q[3].v0, 64.0f, 1e-3f);
    EXPECT_NEAR(q[3].top, 284.5f, 1e-3f);
    EXPECT_NEAR(q[4].u0, 152.0f, 1e-3f);
    EXPECT_NEAR(q[4].v0, 96.0f, 1e-3f);
    // The lit half starts at picture column 152, and 248.5 + 152 = 400.5 puts it exactly over the
    // plain no button.
    EXPECT_NEAR(q[4].left, 400.5f, 1e-3f);

    // In-match variant, mouse on yes: area at 10 %, the body in one piece, yes highlighted.
    mouse->logicalX = 300;
    Dev()->ClearCalls();
    EXPECT_EQ(dialog_.DrawInMatch(), 0);
    q = Quads();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[1].alpha, 25u);
    // The in-match body is rows 32 to 96, one strip 64 pixels high, so this variant draws one quad
    // fewer than the system menu.
    EXPECT_NEAR(q[2].v0, 32.0f, 1e-3f);
    EXPECT_NEAR(q[2].v1, 96.0f, 1e-3f);
    EXPECT_NEAR(q[2].top, 252.5f, 1e-3f);
    EXPECT_NEAR(q[2].bottom, 316.5f, 1e-3f);
    EXPECT_NEAR(q[3].u0, 0.0f, 1e-3f);
    EXPECT_NEAR(q[3].u1, 152.0f, 1e-3f);
    EXPECT_NEAR(q[3].right, 400.5f, 1e-3f);

    // Between the buttons nothing is highlighted.
    mouse->logicalX = 400;
    Dev()->ClearCalls();
    EXPECT_EQ(dialog_.DrawInMatch(), 0);
    EXPECT_EQ(Quads().size(), 3u);
    EXPECT_EQ(dialog_.state, 1);  // drawing changes nothing
}

// The two fills are drawn without a texture, and everything after them from the picture: the
// fill over the dialog area must not leave the strips blank.
TEST_F(ConfirmDialogDrawTest, StripsAreDrawnFromThePictureAfterTheFills) {
    ASSERT_TRUE(CreateRenderer());
    MakePicture();
    Mouse* mouse = Mouse::GetInstance();
    mouse->logicalY = 300;
    dialog_.state = 1;
    const struct {
        const char* what;
        bool inMatch;
        int mouseX;
        size_t quads;
    } cases[] = {
        {"system menu", false, 100, 4}, {"system menu, yes lit", false, 300, 5},
        {"in match", true, 100, 3},     {"in match, no lit", true, 450, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mouse->logicalX = c.mouseX;
        Dev()->ClearCalls();
        if (c.inMatch) {
            dialog_.DrawInMatch();
        } else {
            dialog_.Draw();
        }
        const auto q = Quads();
        ASSERT_EQ(q.size(), c.quads);
        // Without this check a missing picture would make the comparison below pass for strips
        // drawn with no texture, as both sides would be null.
        ASSERT_NE(Picture(), nullptr);
        for (size_t i = 0; i < q.size(); ++i) EXPECT_EQ(q[i].texture, i < 2 ? nullptr : Picture()) << i;
    }
}

// A new dialog starts hidden, so the first draw records nothing. MakePicture() is left out on
// purpose: once shown, the dialog still dims the screen but returns 0 and draws no area or strips.
TEST_F(ConfirmDialogDrawTest, DrawsNothingWhileHiddenAndOnlyTheDimmingWithoutThePicture) {
    ASSERT_TRUE(CreateRenderer());
    Dev()->ClearCalls();
    EXPECT_EQ(dialog_.Draw(), 0);
    EXPECT_TRUE(Quads().empty());
    dialog_.state = 1;
    EXPECT_EQ(dialog_.Draw(), 0);  // "zrvres47.png" is missing
    EXPECT_EQ(Quads().size(), 1u);
}

}  // namespace
