#pragma once
// The whole-frame GL tests' fixture: a hidden OpenGL window, the stand-in archive and the renderer
// on that window, with the hand picker and the camera keys held still; after each test the match's
// singletons, the renderer, the archive and the window are undone again. Also the writer of a
// read-back frame as a PNG where a variable asks for it.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/gl_renderer_setup.h"
#include "graphics/graphics_fixture.h"
#include "graphics/model_cache.h"
#include "graphics/pg8_cache.h"
#include "match/action_bar.h"
#include "match/dice_pair.h"
#include "match/hand_tile_picker.h"
#include "match/table_camera.h"
#include "match_screen_scene.h"
#include "platform/gl_context_check.h"
#include "platform/image.h"

namespace match_screen_gl {

class MatchScreenGlFixture : public NullRendererTest {
protected:
    explicit MatchScreenGlFixture(const char* windowTitle) : windowTitle_(windowTitle) {}

    void SetUp() override {
        std::string why;
        window_ = gl_test::OpenHiddenGlWindow(windowTitle_, &why);
        if (!window_) ZORV_GL_UNAVAILABLE(why);
        dir_ = match_screen_scene::WriteStandInArchive();
        ASSERT_FALSE(dir_.empty());
        renderer_ = CreateRendererOnWindow();
        if (!renderer_) ZORV_GL_UNAVAILABLE("no OpenGL 3.3 core device on this system");
        HandTilePicker::SetProvider([](const TileCode*) { return 0; });
        TableCamera::SetKeySource([](uint32_t) { return false; });
    }
    void TearDown() override {
        MatchGame::DestroyInstance();
        HandTilePicker::SetProvider({});
        TableCamera::SetKeySource({});
        TableCamera::DestroyInstance();
        ActionBar::DestroyInstance();
        DicePair::DestroyInstance();
        ModelCache::DestroyInstance();
        Pg8Cache::DestroyInstance();
        TableState::DestroyInstance();
        Mouse::DestroyInstance();
        NullRendererTest::TearDown();
        match_screen_scene::RemoveStandInArchive(dir_);
        platform::SetDefaultGpuBackend(platform::GpuBackend::OpenGL);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The renderer on window_ with the default options, or null (shut down again) when no device
    // can be made there.
    virtual Renderer* CreateRendererOnWindow() { return gl_test::CreateGlRenderer(window_); }

    SDL_Window* window_ = nullptr;
    std::string dir_;

private:
    const char* windowTitle_;
};

// With the environment variable set, the frame is written to the file it names as an opaque PNG.
inline void DumpIfAsked(const char* variable, const std::vector<uint32_t>& px, uint32_t w, uint32_t h) {
    const char* out = std::getenv(variable);
    if (!out) return;
    platform::Image img;
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    img.pixels = px;
    for (uint32_t& p : img.pixels) p |= 0xFF000000u;
    const auto png = platform::EncodePng(img);
    if (FILE* f = std::fopen(out, "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
}

}  // namespace match_screen_gl
