// The stand-in asset tool writes the overlay pictures under the names the overlays draw.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/confirm_dialog.h"
#include "graphics/graphics_fixture.h"
#include "graphics/pg8_animation.h"
#include "graphics/pg8_cache.h"
#include "input/mouse.h"
#include "match/action_bar.h"
#include "match/guidance_overlay.h"
#include "match/score_panels.h"
#include "platform/files.h"
#include "platform/image.h"
#include "resources/resource_archive.h"
#include "standin_tool.h"


namespace {

class OverlayAssetsTest : public NullRendererTest {
protected:
    void SetUp() override {
        // mkdtemp writes the unique suffix into this buffer, so it must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/zorv_overlay_assets_XXXXXX";
        dir_ = mkdtemp(tmpl);
        ASSERT_TRUE(standin_test::WriteStandinTree(dir_));
        platform::SetExecutableDir(dir_);
    }
    void TearDown() override {
        GuidanceOverlay::DestroyInstance();
        Pg8Cache::DestroyInstance();
        Mouse::DestroyInstance();
        ResourceArchive::DestroyInstance();
        TextureManager::DeleteInstance();
        platform::SetExecutableDir("");
        std::filesystem::remove_all(dir_);
        NullRendererTest::TearDown();
    }
    std::string dir_;
};

TEST_F(OverlayAssetsTest, PanelsDialogAndGuidanceAreThere) {
    const struct {
        const char* name;
        int width, height;
    } pictures[] = {
        {ActionBar::kPanelTexture, 800, 240},
        {ActionBar::kMirrorTexture, 160, 120},
        {ConfirmDialog::kPicture, 304, 128},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        // Reading and decoding the bytes needs no device, so the renderer is only created further
        // down, for the animations.
        auto bytes = ResourceArchive::GetInstance()->LoadFile(p.name);
        ASSERT_TRUE(bytes.has_value());
        auto image = platform::DecodePng(bytes->data(), bytes->size());
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, p.width);
        EXPECT_EQ(image->height, p.height);
    }

    ASSERT_TRUE(CreateRenderer());
    for (const char* name : {GuidanceOverlay::kPicture, GuidanceOverlay::kButtonNormal, GuidanceOverlay::kButtonPoint,
                             GuidanceOverlay::kButtonClick}) {
        SCOPED_TRACE(name);
        Pg8Animation animation;
        animation.Load(name);
        ASSERT_GE(animation.frameCount, 1);
        EXPECT_TRUE(animation.IsPictureFrame(0));
        // Drops whatever loading recorded, so that the count below covers this one Draw.
        Dev()->ClearCalls();
        animation.Draw(1.0f);
        EXPECT_EQ(CallsOf(platform::GpuCallKind::DrawPrimitive).size(), 1u);
    }
}

TEST_F(OverlayAssetsTest, TheGuidancePlaysThroughTheAnimationCache) {
    ASSERT_TRUE(CreateRenderer());
    GuidanceOverlay* overlay = GuidanceOverlay::GetInstance();
    Mouse* mouse = Mouse::GetInstance();
    // Far from the close button, which is drawn from about x 674, so the overlay plays the
    // button's normal animation and not its pointed-at one.
    mouse->logicalX = 100;
    mouse->logicalY = 100;
    overlay->Open();
    overlay->Update();
    Pg8Animation* button = Pg8Cache::GetInstance()->Find(GuidanceOverlay::kButtonNormal);
    ASSERT_NE(button, nullptr);
    // The first Update has already moved the button on from frame 0; the pointer is kept to watch
    // the same cached entry wrap round.
    EXPECT_EQ(button->current, 1);
    overlay->Update();
    EXPECT_EQ(button->current, 0);  // two frames: back to the first past the end

    Dev()->ClearCalls();
    overlay->Draw();
    auto draws = CallsOf(platform::GpuCallKind::DrawPrimitive);
    ASSERT_EQ(draws.size(), 2u);  // the picture, then the close button
    auto v = Vertices(draws[1]);
    // Quads sit half a pixel up and left of their logical place, so 673.5 and 33.5 stand for a
    // button at (674, 34).
    EXPECT_NEAR(v[0].x, 673.5f, 1e-3f);
    EXPECT_NEAR(v[0].y, 33.5f, 1e-3f);
    // The top byte of a vertex colour is its alpha, so the button must be drawn at the overlay's
    // own opacity.
    EXPECT_EQ(v[0].diffuse >> 24, AlphaByte(overlay->alpha));
}

// The score panels draw a negative value's sign from the letter font's cell (224,80).
TEST_F(OverlayAssetsTest, TheLetterFontsMinusCellHoldsAMinus) {
    auto bytes = ResourceArchive::GetInstance()->LoadFile(ScorePanels::kLetterFont);
    ASSERT_TRUE(bytes.has_value());
    auto image = platform::DecodePng(bytes->data(), bytes->size());
    ASSERT_TRUE(image.has_value());
    // The cell reader below assumes rows of 256 pixels and reads down to row 95, so both sizes
    // must hold before it runs.
    ASSERT_EQ(image->width, 256);
    ASSERT_EQ(image->height, 96);
    const auto cell = [&](int left, int top) {
        std::vector<uint32_t> alpha;
        for (int y = top; y < top + 16; ++y)
            for (int x = left; x < left + 16; ++x) alpha.push_back(image->pixels[static_cast<size_t>(y) * 256 + x] >> 24);
        return alpha;
    };
    // Cells are 16 pixels square and start at the space, code 32: the hyphen is 45, so its cell
    // starts at 16 * 13 = 208 in the top row.
    const std::vector<uint32_t> hyphen = cell(16 * ('-' - 32), 0);
    // A blank hyphen would match a blank minus cell and prove nothing, so the test is skipped
    // then.
    if (std::all_of(hyphen.begin(), hyphen.end(), [](uint32_t a) { return a == 0; }))
        GTEST_SKIP() << "no face for the labels on this system";
    // Compares alpha only, pixel by pixel; a difference in colour would not show.
    EXPECT_EQ(cell(224, 80), hyphen);
}

}  // namespace
