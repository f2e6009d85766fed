// Building one frame on the OpenGL backend (off-screen driver): 200 sprites from one texture and
// 1,000 glyphs of text laid out on a canvas, copied into a texture and drawn. Reports the CPU
// time of the drawing thread per frame.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "options/config.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "offscreen_renderer.h"
#include "platform/image.h"
#include "platform/text_encoding.h"

namespace {

struct Scene {
    SDL_Window* window = nullptr;
    Renderer* renderer = nullptr;
    bool ok = false;
    std::string text;

    Scene() {
        window = OpenOffscreenWindow();
        if (!window || !CreateBenchRenderer(window, platform::GpuBackend::OpenGL, false)) return;
        renderer = Renderer::GetInstance();
        platform::Image img;
        img.width = 256;
        img.height = 256;
        img.pixels.resize(256 * 256);
        for (int i = 0; i < 256 * 256; ++i) img.pixels[i] = 0x80000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        auto png = platform::EncodePng(img);
        TextureManager::GetInstance()->LoadFromMemory("bench.png", png.data(), png.size(), 2);
        // 1,000 characters: kana, kanji and letters, with a line break mark now and then.
        const char* pieces[] = {"麻雀の対局を", "始めます。", "ABC", "リーチ！", "\\\\"};
        std::string utf8;
        int glyphs = 0;
        for (int i = 0; glyphs < 1000; ++i) {
            std::string p = pieces[i % 5];
            glyphs += static_cast<int>(platform::Utf8ToUtf32(p).size());
            utf8 += p;
        }
        text = platform::Utf8ToCp932(utf8);
        ok = true;
    }
};

void BM_Frame200SpritesAnd1000Glyphs(benchmark::State& state) {
    const Scene* s = SharedScene<Scene>(state);
    if (!s) return;
    Renderer* r = s->renderer;
    platform::Device* dev = GetDevice();
    for (auto _ : state) {
        if (!r->CheckDevice()) continue;
        dev->BeginScene();
        r->Clear(1);
        TextureEntry* e = TextureManager::GetInstance()->Get("bench.png");
        for (int i = 0; i < 200; ++i) {
            const float src[4] = {0, 0, 64, 64};
            const float dst[4] = {float(i % 20) * 40, float(i / 20) * 60, float(i % 20) * 40 + 64, float(i / 20) * 60 + 64};
            r->sprites.Draw(e, src, dst, 0xC0FFFFFF, (i * 7) % 360, 100, 100, 0);
        }
        r->recordsCanvas.Clear();
        r->recordsCanvas.DrawTextWrapped(s->text.c_str(), 12);
        TextureEntry* t = TextureManager::GetInstance()->Get("TEXTURE512_512");
        r->recordsCanvas.UploadTo(t);
        const float src[4] = {0, 0, 512, 512}, dst[4] = {0, 0, 512, 512};
        r->sprites.DrawAlphaF(t, src, dst, 1.0f, 0, 100, 100);
        dev->EndScene();
        r->Present();
    }
}
BENCHMARK(BM_Frame200SpritesAnd1000Glyphs)->Unit(benchmark::kMillisecond);

}  // namespace
