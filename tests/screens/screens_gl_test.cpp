// The title menu, the login screen, the records screen and the character select drawn on the
// OpenGL backend of an off-screen window over the stand-in pictures, read back and checked against
// the pictures' colours.

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "characters/character_registry.h"
#include "graphics/gl_renderer_setup.h"
#include "graphics/graphics_fixture.h"
#include "graphics/pg8_cache.h"
#include "platform/gl_context_check.h"
#include "resources/archive_writer.h"
#include "resources/resource_archive.h"
#include "screens/character_select.h"
#include "screens/login_screen.h"
#include "screens/records_screen.h"
#include "screens/screen_fixture.h"
#include "screens/scrolling_background.h"
#include "screens/title_menu.h"

bool AddScreenAssets(ArchiveWriter& archive);           // tools/standin-assets/screen_assets.cpp
bool AddCharacterSelectAssets(ArchiveWriter& archive);  // tools/standin-assets/character_select_assets.cpp

namespace {

// The tests run the real screens and sample single pixels of the 800x600 back buffer, so a
// button's fill colour tells which form it was drawn in.
class ScreensGlTest : public NullRendererTest {
protected:
    void SetUp() override {
        std::string why;
        window_ = gl_test::OpenHiddenGlWindow("screens test", &why);
        if (!window_) ZORV_GL_UNAVAILABLE(why);
        char tmpl[] = "/tmp/zorv_screens_gl_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ArchiveWriter archive;
        ASSERT_TRUE(AddScreenAssets(archive) && AddCharacterSelectAssets(archive));
        ASSERT_TRUE(archive.Write(platform::JoinPath(dir_, "zorv1000.pr6")));
        platform::SetExecutableDir(dir_);
        // An archive instance left by an earlier test would not have been opened from this test's
        // folder.
        ResourceArchive::DestroyInstance();
        renderer_ = gl_test::CreateGlRenderer(window_);
        if (!renderer_) ZORV_GL_UNAVAILABLE("no OpenGL 3.3 core device on this system");
        UserManager::DiscardInstance();
        Mouse::DestroyInstance();
        // Parks the cursor far outside the 800x600 picture, so no button is drawn hovered and the
        // tests can expect the normal fill.
        Mouse::GetInstance()->logicalX = -1000;
        Mouse::GetInstance()->logicalY = -1000;
    }
    // gtest runs this even when SetUp stopped early, which is why dir_ and window_ are tested
    // before use. A singleton left standing here would carry its state into the next test.
    void TearDown() override {
        TitleMenu::DestroyInstance();
        LoginScreen::DestroyInstance();
        CharacterSelect::DestroyInstance();
        CharacterRegistry::DestroyInstance();
        ScrollingBackground::DestroyInstance();
        UserManager::DiscardInstance();
        Mouse::DestroyInstance();
        Pg8Cache::DestroyInstance();
        NullRendererTest::TearDown();
        ResourceArchive::DestroyInstance();
        platform::SetExecutableDir("");
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
        platform::SetDefaultGpuBackend(platform::GpuBackend::OpenGL);
        // The renderer was created on this window, so the window goes only after the base
        // teardown.
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // One scene of the given drawing, then the back buffer.
    std::vector<uint32_t> Frame(const std::function<void()>& draw) {
        Dev()->BeginScene();
        renderer_->Clear(1);
        draw();
        Dev()->EndScene();
        return ReadBack();
    }
    // A function that returns a value cannot use ASSERT, so a failed read is recorded and the test
    // goes on.
    std::vector<uint32_t> ReadBack() {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(Dev()->ReadBackBuffer(&px, &w, &h));
        EXPECT_EQ(w, 800u);
        EXPECT_EQ(h, 600u);
        // A wrong size is replaced by 480000 zero pixels, which keeps the fixed 800-wide indexing
        // of Near and Hex in range.
        if (w != 800u || h != 600u) px.assign(800 * 600, 0);
        return px;
    }
    // Whether the pixel at (x, y) is the colour, within a small tolerance for filtering.
    static bool Near(const std::vector<uint32_t>& px, int x, int y, uint32_t rgb) {
        // Rows are 800 pixels long: (300, 336) is element 336 x 800 + 300 = 269100. Callers must
        // keep x below 800 and y below 600.
        const uint32_t c = px[static_cast<size_t>(y) * 800 + x];
        for (int shift : {16, 8, 0}) {
            // Compared as signed numbers, so a darker pixel does not wrap round. A difference of 6
            // passes and 7 fails: 0x24 is 36, so 30 to 42 match.
            if (std::abs(static_cast<int>(c >> shift & 0xFF) - static_cast<int>(rgb >> shift & 0xFF)) > 6) return false;
        }
        return true;
    }
    static std::string Hex(const std::vector<uint32_t>& px, int x, int y) {
        char buf[16];
        std::snprintf(buf, sizeof(buf), "%06X", px[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF);
        return buf;
    }
    SDL_Window* window_ = nullptr;
    std::string dir_;
};

// The stand-in buttons: normal, hover and off fills.
constexpr uint32_t kNormal = 0x24406A, kHover = 0x4C7CC8, kOff = 0x303030;

TEST_F(ScreensGlTest, TitleMenuShowsItsItemsInTheirForms) {
    TitleMenu* title = TitleMenu::GetInstance();
    title->Reset();
    Mouse::GetInstance()->clickLeft = 1;  // skips the intro
    title->Update();
    Mouse::GetInstance()->ConsumeEvents();
    ASSERT_EQ(title->state, 2);
    const auto px = Frame([&] { title->Draw(1.0f); });
    EXPECT_TRUE(Near(px, 300, 336, kNormal)) << Hex(px, 300, 336);  // login
    EXPECT_TRUE(Near(px, 300, 400, kOff)) << Hex(px, 300, 400);     // play, nobody logged in
    EXPECT_TRUE(Near(px, 300, 528, kNormal)) << Hex(px, 300, 528);  // quit
}

TEST_F(ScreensGlTest, LoginScreenShowsItsButtonsOverTheTitle) {
    LoginScreen* login = LoginScreen::GetInstance();
    login->Enter();
    // The limit of 12 turns a screen that never leaves state 1 into a failed assertion instead of
    // an endless loop.
    for (int i = 0; i < 12 && login->state == 1; ++i) {
        login->Update();
        Mouse::GetInstance()->ConsumeEvents();
    }
    ASSERT_EQ(login->state, 2);
    const auto px = Frame([&] { login->Draw(); });
    EXPECT_TRUE(Near(px, 280, 416, kOff)) << Hex(px, 280, 416);     // select, no user
    EXPECT_TRUE(Near(px, 412, 416, kNormal)) << Hex(px, 412, 416);  // create
    EXPECT_TRUE(Near(px, 412, 464, kNormal)) << Hex(px, 412, 464);  // cancel
}

TEST_F(ScreensGlTest, RecordsScreenShowsItsFirstPage) {
    ASSERT_TRUE(UserManager::GetInstance()->CreateUser("gl"));
    UserManager::GetInstance()->SelectAt(0);
    // A local object rather than a singleton, so it is gone before TearDown discards the user
    // manager whose current user it was given.
    RecordsScreen records;
    records.Enter(UserManager::GetInstance()->CurrentUser());
    for (int i = 0; i < 25 && records.state == 0; ++i) {
        records.Update();
        Mouse::GetInstance()->ConsumeEvents();
    }
    ASSERT_EQ(records.state, 1);
    // Unlike the other screens, this one is drawn without Frame, so the test itself opens no scene
    // and clears nothing before reading back.
    records.Draw();
    const auto px = ReadBack();
    EXPECT_TRUE(Near(px, 170, 28, kHover)) << Hex(px, 170, 28);   // the first page's own tab
    EXPECT_TRUE(Near(px, 314, 28, kNormal)) << Hex(px, 314, 28);  // the other tab
    EXPECT_TRUE(Near(px, 656, 556, kNormal)) << Hex(px, 656, 556);  // close
}

TEST_F(ScreensGlTest, CharacterSelectShowsItsBackdropAndArrows) {
    CharacterSelect* select = CharacterSelect::GetInstance();
    // No Update runs between Enter and Draw, so this is the screen's first picture. The arrows are
    // sampled 12 pixels from the top and from the bottom, 600 - 12 = 588.
    select->Enter();
    const auto px = Frame([&] { select->Draw(1.0f); });
    EXPECT_TRUE(Near(px, 660, 100, 0x202C44)) << Hex(px, 660, 100);  // the first chosen place
    EXPECT_TRUE(Near(px, 78, 12, kNormal)) << Hex(px, 78, 12);       // the up arrow
    EXPECT_TRUE(Near(px, 78, 588, kNormal)) << Hex(px, 78, 588);     // the down arrow
}

}  // namespace
