// A lit box above the table on the OpenGL backend: its shadow is one even patch.

#include <SDL.h>

#include <map>
#include <string>

#include "graphics/gl_renderer_setup.h"
#include "graphics/x_model.h"
#include "model_fixture.h"
#include "platform/gl_context_check.h"

namespace {

using namespace platform;

class XModelGlTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        std::string why;
        window_ = gl_test::OpenHiddenGlWindow("model test", &why);
        if (!window_) ZORV_GL_UNAVAILABLE(why);
        renderer_ = gl_test::CreateGlRenderer(window_);
        if (!renderer_) ZORV_GL_UNAVAILABLE("no OpenGL 3.3 core device on this system");
    }
    void TearDown() override {
        ModelTest::TearDown();
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window_ = nullptr;
};

std::unique_ptr<XModel> Box(const char* file, const Vec3& lo, const Vec3& hi, float r, float g, float b) {
    XMeshDesc d = XBoxMesh("box", lo, hi, nullptr, nullptr);
    XMaterialDesc m;
    m.diffuse[0] = r, m.diffuse[1] = g, m.diffuse[2] = b;
    d.materials = {m};
    d.uvs.clear();
    ModelTest::WriteFile(file, WriteXText({XHeaderObject(), XMeshObject(d)}));
    auto model = std::make_unique<XModel>();
    EXPECT_EQ(model->Load(file), 1);
    return model;
}

TEST_F(XModelGlTest, LitBoxCastsAnEvenShadowOnTheTable) {
    Config::GetInstance()->SetOption(kOptionShadows, 1);
    auto table = Box("table.x", {-60, -2, -60}, {60, 0, 60}, 0.2f, 0.8f, 0.2f);
    auto box = Box("box.x", {-3, -1, -3}, {3, 1, 3}, 0.9f, 0.9f, 0.9f);
    Device* dev = Dev();
    dev->SetTransform(TransformType::View, MatrixLookAtLH({0, 60, -45}, {0, 0, 5}, {0, 1, 0}));
    ASSERT_EQ(renderer_->CheckDevice(), 1);
    dev->BeginScene();
    renderer_->Clear(1);
    const float origin[3] = {0, 0, 0}, lifted[3] = {0, 12, 0};
    table->Draw(origin);
    box->DrawWithShadow(lifted, nullptr);
    dev->EndScene();
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(dev->ReadBackBuffer(&px, &w, &h));
    ASSERT_EQ(w, 800u);

    // The table is lit straight from above: one colour everywhere it shows.
    std::map<uint32_t, int> colours;
    for (uint32_t p : px) ++colours[p];
    const uint32_t tableColour = px[static_cast<size_t>(h - 5) * w + w / 2];
    const auto g = [](uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); };
    ASSERT_GT(g(tableColour), 0x60);
    // The shadow's colour: the table's darkened by an alpha of 0.15 of black, once.
    uint32_t shadowColour = 0;
    int best = 0;
    for (auto [c, n] : colours) {
        if (c == tableColour) continue;
        if (std::abs(g(c) - g(tableColour) * 85 / 100) <= 2 && n > best) {
            best = n;
            shadowColour = c;
        }
    }
    ASSERT_GT(best, 1000) << "no shadow found";
    // Seen at an angle the patch is a trapezoid. Each of its rows is one unbroken run of the
    // shadow's colour: no speckle of the table showing through, and no second darkening where
    // faces overlap.
    int y0 = h, y1 = -1, rows = 0, off = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (px[y * w + x] == shadowColour) y0 = std::min<int>(y0, y), y1 = std::max<int>(y1, y);
    ASSERT_GT(y1 - y0, 20);
    for (int y = y0 + 2; y <= y1 - 2; ++y) {
        const uint32_t* row = &px[static_cast<size_t>(y) * w];
        int first = -1, last = -1;
        for (uint32_t x = 0; x < w; ++x)
            if (row[x] == shadowColour) {
                if (first < 0) first = static_cast<int>(x);
                last = static_cast<int>(x);
            }
        if (first < 0) continue;
        ++rows;
        for (int x = first; x <= last; ++x) off += row[x] != shadowColour;
    }
    EXPECT_GT(rows, 20);
    EXPECT_EQ(off, 0);
    EXPECT_EQ(renderer_->Present(), 1);
}

}  // namespace
