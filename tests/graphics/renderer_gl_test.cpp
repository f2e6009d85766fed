/*
 * Draws sprites, text, animations and fills through the renderer on a real OpenGL device and
 * judges them by the pixels read back. The fixture opens a hidden window, creates the renderer on
 * it and takes both down again. A typical frame checks the device, begins the scene, clears,
 * draws, ends the scene, reads the back buffer and then presents. Renderer, texture manager,
 * configuration and mouse are reached through singletons, so what one step sets or registers is
 * still there for the next. One test hands the context to a second thread, and one uses the
 * program's main window instead of the fixture.
 */
#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "graphics/gl_renderer_setup.h"
#include "graphics/pg8_animation.h"
#include "graphics/pg8_writer.h"
#include "graphics_fixture.h"
#include "input/mouse.h"
#include "platform/clock.h"
#include "platform/gl_context_check.h"
#include "platform/image.h"
#include "platform/text_encoding.h"

namespace {

// The whole stack on the OpenGL backend of an off-screen window.
class GlRendererTest : public NullRendererTest {
protected:
    // The base class's SetUp is not called: the renderer comes from the GL window here. The window
    // must exist first, since the renderer is created on it.
    void SetUp() override {
        std::string why;
        window_ = gl_test::OpenHiddenGlWindow("renderer test", &why);
        if (!window_) ZORV_GL_UNAVAILABLE(why);
        renderer_ = gl_test::CreateGlRenderer(window_);
        if (!renderer_) ZORV_GL_UNAVAILABLE("no OpenGL 3.3 core device on this system");
    }
    // GoogleTest runs this even when SetUp gave up early, so the window may still be null. The
    // base teardown goes first, while the window its device draws on still exists; the window and
    // the video subsystem follow.
    void TearDown() override {
        NullRendererTest::TearDown();
        platform::SetDefaultGpuBackend(platform::GpuBackend::OpenGL);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Returns the whole back buffer row by row, so pixel (x, y) is at y * w + x. Values are
    // 0xAARRGGBB, which makes the low byte, tested below for lit text, the blue part.
    std::vector<uint32_t> Read(uint32_t* w, uint32_t* h) {
        std::vector<uint32_t> px;
        EXPECT_TRUE(Dev()->ReadBackBuffer(&px, w, h));
        return px;
    }
    SDL_Window* window_ = nullptr;
};

// Squares of 4 by 4 pixels. (0, 0) gives 0 + 0, even, so 0xFF0040FF; (4, 0) gives 1 + 0, odd, so
// 0xFFFF8000. Both are opaque and neither is the black of the clear, so a missing pixel cannot
// pass for a drawn one.
uint32_t Checker(int x, int y) { return ((x / 4 + y / 4) % 2) ? 0xFFFF8000u : 0xFF0040FFu; }

TEST_F(GlRendererTest, SpriteAndTextThroughTheRenderer) {
    auto png = PngOf(32, 32, Checker);
    ASSERT_EQ(TextureManager::GetInstance()->LoadFromMemory("check.png", png.data(), png.size(), 2), 1);

    ASSERT_EQ(renderer_->CheckDevice(), 1);
    Dev()->BeginScene();
    renderer_->Clear(1);
    TextureEntry* e = TextureManager::GetInstance()->Get("check.png");
    const float src[4] = {0, 0, 32, 32}, dst[4] = {200, 100, 232, 132};
    ASSERT_EQ(renderer_->sprites.DrawAlphaF(e, src, dst, 1.0f, 0, 100, 100), 1);
    // Text typed into the message canvas and drawn from its texture in white.
    renderer_->messageCanvas.Clear();
    const std::string text = platform::Utf8ToCp932("麻雀");
    renderer_->messageCanvas.DrawTextIncremental(text.c_str(), 32, 1);
    TextureEntry* msg = TextureManager::GetInstance()->Get("MESSAGETEXTURE");
    renderer_->sprites.DrawRectInt({msg, 0, 0, 800, 96, 0, 400, 800, 496, 100, 0, 100, 100});
    Dev()->EndScene();
    uint32_t w = 0, h = 0;
    auto px = Read(&w, &h);
    ASSERT_EQ(w, 800u);
    // The sprite sent to (200, 100) is expected one pixel further right and down: its texel (0, 0)
    // is at (201, 101). The check after the loop finds row 100 still black.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(px[(101 + y) * 800 + 201 + x], Checker(x, y)) << x << "," << y;
    EXPECT_EQ(px[100 * 800 + 201], 0xFF000000u);
    int lit = 0;
    for (int y = 400; y < 440; ++y)
        for (int x = 0; x < 80; ++x) lit += (px[y * 800 + x] & 0xFF) > 0x80;
    EXPECT_GT(lit, 100);  // two kanji of 32 pixels
    // This point is inside the quad of the canvas (rows 400 to 496) but far right of the two
    // characters, so the unwritten part of the canvas must let the clear colour through.
    EXPECT_EQ(px[460 * 800 + 400], 0xFF000000u);
    EXPECT_EQ(renderer_->Present(), 1);
    // Once drawn, the image and the canvas's texture live in GL alone.
    EXPECT_FALSE(e->pieces[0].texture->HasCpuCopy());
    EXPECT_FALSE(msg->pieces[0].texture->HasCpuCopy());
}

// A text texture without its copy shows each text written into it, the empty one too, and after a
// device reset (which makes it blank) the text written again.
TEST_F(GlRendererTest, ATextTextureShowsEachTextWrittenWithoutItsCopy) {
    const std::string text = platform::Utf8ToCp932("麻雀");
    // Draws the canvas's texture as it stands and counts bright pixels over its whole 800 by 96
    // area. It writes no text itself, so the count depends only on what the step before it left in
    // the texture.
    auto litAfterDrawing = [&] {
        EXPECT_EQ(renderer_->CheckDevice(), 1);
        Dev()->BeginScene();
        renderer_->Clear(1);
        TextureEntry* msg = TextureManager::GetInstance()->Get("MESSAGETEXTURE");
        renderer_->sprites.DrawRectInt({msg, 0, 0, 800, 96, 0, 400, 800, 496, 100, 0, 100, 100});
        Dev()->EndScene();
        uint32_t w = 0, h = 0;
        auto px = Read(&w, &h);
        EXPECT_EQ(renderer_->Present(), 1);
        EXPECT_FALSE(msg->pieces[0].texture->HasCpuCopy());
        int lit = 0;
        for (int y = 400; y < 496; ++y)
            for (int x = 0; x < 800; ++x) lit += (px[y * 800 + x] & 0xFF) > 0x80;
        return lit;
    };
    // The order matters: each step starts from the texture the previous one left. "emptied" would
    // show old text if blanking did not reach the GPU, and "after a reset" follows a step with
    // visible text.
    const struct {
        const char* what;
        bool reset;
        std::string text;
        bool lit;
    } steps[] = {
        {"first text", false, text, true},
        {"emptied", false, "", false},
        {"written again", false, text, true},
        {"after a reset", true, "", false},
        {"written after the reset", false, text, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // A reset step writes nothing afterwards, so the draw shows the texture just as the reset
        // left it.
        if (step.reset) {
            renderer_->ResetDevice();
        } else {
            renderer_->messageCanvas.ClearAndBlank();
            if (!step.text.empty()) renderer_->messageCanvas.DrawTextIncremental(step.text.c_str(), 32, 1);
        }
        if (step.lit)
            EXPECT_GT(litAfterDrawing(), 100);
        else
            EXPECT_EQ(litAfterDrawing(), 0);
    }
}

// A picture packed in an animation holds no pixels until it is first drawn, and then draws as
// the same picture registered decoded does, at full and at low resolution.
TEST_F(GlRendererTest, APackedPictureIsDecodedWhenFirstDrawnWithTheSamePixels) {
    // The XOR varies the colour within each square, so a shifted or differently filtered picture
    // would differ. The largest term is 47 * 5 + 39 * 3 = 352, which fits in nine bits and leaves
    // the alpha byte at 0xFF.
    const auto png =
        PngOf(48, 40, [](int x, int y) { return Checker(x, y) ^ static_cast<uint32_t>(x * 5 + y * 3); });
    for (int low : {0, 1}) {
        SCOPED_TRACE(low);
        // Set before the animation is parsed and the second image is loaded, so both pictures are
        // registered under the same resolution option.
        Config::GetInstance()->SetOption(kOptionLowResolution, low);
        Pg8Writer w;
        w.resources.AddImage("packed.png", png);
        w.frames = {MakePictureFrame({})};
        const auto file = w.Build();
        Pg8Animation a;
        a.Parse(file.data(), file.size());
        TextureManager* tm = TextureManager::GetInstance();
        ASSERT_EQ(tm->LoadFromMemory("decoded.png", png.data(), png.size(), 0), 1);
        const platform::Texture* packed = tm->Entries().at("packed.png").pieces.at(0).texture.get();
        ASSERT_TRUE(packed);
        EXPECT_FALSE(packed->HasCpuCopy());

        ASSERT_EQ(renderer_->CheckDevice(), 1);
        Dev()->BeginScene();
        renderer_->Clear(1);
        // The two targets differ only in x. On a 512 by 384 buffer the scale is 0.64, so 100
        // becomes 64 and 300 becomes 192: both are whole pixels, and the two copies are sampled
        // alike.
        const float src[4] = {0, 0, 48, 40}, left[4] = {100, 100, 148, 140}, right[4] = {300, 100, 348, 140};
        ASSERT_EQ(renderer_->sprites.DrawAlphaF(tm->Get("packed.png"), src, left, 1.0f, 0, 100, 100), 1);
        ASSERT_EQ(renderer_->sprites.DrawAlphaF(tm->Get("decoded.png"), src, right, 1.0f, 0, 100, 100), 1);
        Dev()->EndScene();
        EXPECT_FALSE(packed->HasCpuCopy());
        uint32_t pw = 0, ph = 0;
        auto px = Read(&pw, &ph);
        const int scale = low ? 2 : 1;  // the low-resolution back buffer is 512 wide
        const int x0 = 100 * static_cast<int>(pw) / 800, x1 = 300 * static_cast<int>(pw) / 800;
        const int y0 = 100 * static_cast<int>(ph) / 600;
        int lit = 0;
        // The margin of two pixels takes in the edges, so a copy that is offset or larger by a
        // pixel fails too. At full size this compares 52 by 44 pixels, at low resolution 28 by 24.
        for (int y = y0 - 2; y < y0 + 40 / scale + 2; ++y)
            for (int x = -2; x < 48 / scale + 2; ++x) {
                ASSERT_EQ(px[y * pw + x0 + x], px[y * pw + x1 + x]) << x << "," << y;
                lit += px[y * pw + x0 + x] != 0xFF000000u;
            }
        // Two empty areas would also compare equal, so at least half the nominal area must be
        // drawn: more than 960 pixels at full size, more than 240 at low resolution.
        EXPECT_GT(lit, 40 * 48 / scale / scale / 2);
        renderer_->Present();
        // The next round registers its own picture under this name, at the other resolution.
        tm->Release("decoded.png");
    }
}

// An image loaded from a file whose GPU copy is given up is read from its file again when next
// drawn, with the same pixels; when the file has gone meanwhile it draws nothing.
TEST_F(GlRendererTest, AnImageFromAFileGivenUpIsReadAgainWhenNextDrawn) {
    const std::filesystem::path old = std::filesystem::current_path();
    char tmpl[] = "/tmp/zorv_refill_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    // The image is loaded by a relative name and read again by it later, so the working folder
    // must stay here until the last frame is drawn.
    std::filesystem::current_path(dir);
    const auto png = PngOf(48, 40, Checker);
    std::ofstream("loaded.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    TextureManager* tm = TextureManager::GetInstance();
    ASSERT_EQ(tm->Load("loaded.png", 0), 1);
    ASSERT_EQ(renderer_->CheckDevice(), 1);
    // The draw is expected to return 1 in all three calls, even the one after the file is gone;
    // only the pixels tell whether the picture was there.
    auto frame = [&] {
        Dev()->BeginScene();
        renderer_->Clear(1);
        const float src[4] = {0, 0, 48, 40}, dst[4] = {100, 100, 148, 140};
        EXPECT_EQ(renderer_->sprites.DrawAlphaF(tm->Get("loaded.png"), src, dst, 1.0f, 0, 100, 100), 1);
        Dev()->EndScene();
        uint32_t w = 0, h = 0;
        auto px = Read(&w, &h);
        renderer_->Present();
        return px;
    };
    const auto first = frame();
    // Pixel (110, 110) is in the square covering texels 8 to 11 both ways, so a shift of one pixel
    // does not change the expected colour.
    EXPECT_EQ(first[110 * 800 + 110], Checker(10, 10));
    // The limit is one past the current present count, so even an image drawn in the frame just
    // presented counts as not drawn since. The result 1 says that one texture was given up.
    EXPECT_EQ(Dev()->ReleaseFilledNotDrawnSince(Dev()->Presents() + 1), 1u);
    EXPECT_EQ(frame(), first);
    // Removed only after the refill has been seen to work; the second release then forces a read
    // that finds no file, and the clear colour remains.
    std::filesystem::remove("loaded.png");
    EXPECT_EQ(Dev()->ReleaseFilledNotDrawnSince(Dev()->Presents() + 1), 1u);
    EXPECT_EQ(frame()[110 * 800 + 110], 0xFF000000u);
    tm->Release("loaded.png");
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

TEST_F(GlRendererTest, LowResolutionBackBufferAndModeSwitch) {
    Config::GetInstance()->SetOption(kOptionLowResolution, 1);
    renderer_->ApplyResolution();
    EXPECT_EQ(Dev()->Params().backBufferWidth, 512u);
    ASSERT_EQ(renderer_->CheckDevice(), 1);
    Dev()->BeginScene();
    renderer_->Clear(1);
    renderer_->sprites.FillRect(nullptr, 100, 0xFFFFFF);  // the whole logical screen
    Dev()->EndScene();
    uint32_t w = 0, h = 0;
    auto px = Read(&w, &h);
    ASSERT_EQ(w, 512u);
    ASSERT_EQ(h, 384u);
    EXPECT_EQ(px[0], 0xFFFFFFFFu);
    // The last pixel of the buffer, 383 * 512 + 511 = 196607. With the first pixel it shows that
    // the logical screen is scaled to reach both opposite corners.
    EXPECT_EQ(px[383 * 512 + 511], 0xFFFFFFFFu);
    renderer_->Present();

    renderer_->ToggleFullscreen();
    ASSERT_TRUE(Dev());
    EXPECT_EQ(GetDeviceState().windowed, 0);
    EXPECT_EQ(Dev()->Params().backBufferWidth, 512u);
    renderer_->ToggleFullscreen();
    ASSERT_TRUE(Dev());
    EXPECT_EQ(GetDeviceState().windowed, 1);
    int cw = 0, ch = 0;
    // The window returns to 800 by 600 although the back buffer is 512 wide: the low resolution
    // applies to the buffer, not to the window.
    SDL_GetWindowSize(window_, &cw, &ch);
    EXPECT_EQ(cw, 800);
    EXPECT_EQ(ch, 600);
    // A mode switch that lost textures or registered them twice would change this count.
    EXPECT_EQ(TextureManager::GetInstance()->Entries().size(), 15u);
    EXPECT_EQ(renderer_->Present(), 1);
}

}  // namespace

namespace {

TEST_F(GlRendererTest, DrawingThreadTakesTheContextForItsFrames) {
    // A loading-screen style thread draws and presents frames, then the main thread draws again.
    // The main thread hands the context over, the drawing thread keeps it to its end.
    std::atomic<int> presented{0};
    // A GL context can be current in only one thread at a time, so it must be let go here before
    // the drawing thread starts.
    Dev()->ReleaseContext();
    std::thread t([&] {
        for (int i = 0; i < 3; ++i) {
            // A failed check skips the frame without counting it, so the count of 3 below also
            // proves that the thread got the device each time.
            if (!renderer_->CheckDevice()) continue;
            Dev()->BeginScene();
            Dev()->Clear(0, nullptr, platform::kClearTarget, 0xFF00FF00, 1.0f, 0);
            Dev()->EndScene();
            Dev()->Present();
            ++presented;
        }
    });
    // The main thread touches the device again only after the thread has ended and no longer holds
    // the context.
    t.join();
    EXPECT_EQ(presented, 3);
    uint32_t w = 0, h = 0;
    auto px = Read(&w, &h);
    EXPECT_EQ(px[300 * 800 + 400], 0xFF00FF00u);  // the thread's frame
    Dev()->BeginScene();
    renderer_->Clear(1);
    Dev()->EndScene();
    px = Read(&w, &h);
    EXPECT_EQ(px[300 * 800 + 400], 0xFF000000u);
}

// The device on the program's own main window.
TEST(GlMainWindow, RendererOnTheMainWindow) {
    ASSERT_TRUE(platform::OpenMainWindow([](const platform::Message&) -> intptr_t { return 0; }, 800, 600));
    platform::SetDefaultGpuBackend(platform::GpuBackend::OpenGL);
    Config::GetInstance()->LoadSystemOptions(nullptr);
    Renderer* r = Renderer::GetInstance();
    // Create returns 0 on success. There is no fixture here, so this early exit must shut down the
    // renderer and the window itself.
    if (r->Create(platform::MainSdlWindow(), 0) != 0) {
        r->Shutdown();
        platform::DestroyMainWindow();
        ZORV_GL_UNAVAILABLE("no OpenGL 3.3 core device on this system");
    }
    EXPECT_EQ(GetDeviceState().windowed, 0);
    r->ToggleFullscreen();  // start-up switches to a window when the option says so
    ASSERT_TRUE(GetDevice());
    EXPECT_EQ(GetDeviceState().windowed, 1);
    ASSERT_EQ(r->CheckDevice(), 1);
    GetDevice()->BeginScene();
    r->sprites.FillRect(nullptr, 100, 0x336699);
    GetDevice()->EndScene();
    EXPECT_EQ(r->Present(), 1);
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(GetDevice()->ReadBackBuffer(&px, &w, &h));
    // With an even height this is the first pixel of the middle row; at 800 by 600 the index
    // 240000 is row 300, column 0.
    EXPECT_EQ(px[w * h / 2], 0xFF336699u);
    // The renderer goes before the window its device was created on.
    r->Shutdown();
    Config::DestroyInstance();
    platform::DestroyMainWindow();
    platform::ResetMessageQueue();
}

// Title and caption go through the one message texture; both bars show in the same frame.
TEST_F(GlRendererTest, TitleBarAndCaptionBarShowInOneFrame) {
    platform::FakeClock clock(1000);
    Pg8Writer w;
    w.title = "TITLE";
    w.caption = "CAPTION TEXT";
    w.frames = {MakePictureFrame({})};
    auto file = w.Build();
    Pg8Animation a;
    a.Parse(file.data(), file.size());
    // Typing advances by ticks of 50 ms and a click completes the caption only together with a
    // tick, so 60 ms makes one due. This single click leaves the title phase on, which is why both
    // bars are still drawn.
    clock.Advance(60);
    Mouse::GetInstance()->clickLeft = 1;  // types the whole caption at once
    a.UpdateEvent();
    Mouse::GetInstance()->ConsumeEvents();
    ASSERT_TRUE(renderer_->IsMessageComplete(a.caption));

    ASSERT_EQ(renderer_->CheckDevice(), 1);
    Dev()->BeginScene();
    renderer_->Clear(1);
    a.DrawEvent(1.0f);
    Dev()->EndScene();
    uint32_t wpx = 0, hpx = 0;
    auto px = Read(&wpx, &hpx);
    ASSERT_EQ(wpx, 800u);
    // Counts bright pixels in rows y0 up to but not including y1, over the full width. The title
    // and caption rows must hold text, and the rows 120 to 249 above them must hold none.
    auto lit = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 800; ++x) n += (px[y * 800 + x] & 0xFF) > 0xC0;
        return n;
    };
    EXPECT_GT(lit(270, 330), 200);  // the title
    EXPECT_GT(lit(504, 584), 200);  // the caption
    EXPECT_EQ(lit(120, 250), 0);
    // The bands are black at half alpha over the black clear.
    EXPECT_EQ(px[265 * 800 + 799] & 0xFFFFFF, 0u);
    Mouse::DestroyInstance();
}

}  // namespace
