// Models: the load time of the five stand-in models (read from the stand-in archive, parsed and
// built), and the cost of one frame of 136 tiles (and of a frame of one) with planar shadows on the OpenGL backend
// (off-screen driver), each tile a separate model draw with its face looked up by name.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/model_cache.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "offscreen_renderer.h"
#include "options/config.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "resources/archive_writer.h"
#include "resources/resource_archive.h"

bool AddModelAssets(ArchiveWriter& archive);  // tools/standin-assets/model_assets.cpp

namespace {

const char* const kModels[] = {"雀牌.x", "点棒.x", "サイコロ.x", "table.x", "起家マーク.x"};

struct Scene {
    SDL_Window* window = nullptr;
    Renderer* renderer = nullptr;
    bool ok = false;
    std::string dir;

    Scene() {
        char tmpl[] = "/tmp/zorv_model_bench_XXXXXX";
        dir = mkdtemp(tmpl);
        ArchiveWriter archive;
        if (!AddModelAssets(archive) || !archive.Write(platform::JoinPath(dir, ResourceArchive::kArchiveName))) return;
        platform::SetExecutableDir(dir);
        window = OpenOffscreenWindow();
        if (!window || !CreateBenchRenderer(window, platform::GpuBackend::OpenGL, true)) return;
        renderer = Renderer::GetInstance();
        ok = true;
    }
    ~Scene() { std::filesystem::remove_all(dir); }
};

void BM_LoadFiveStandinModels(benchmark::State& state) {
    const Scene* s = SharedScene<Scene>(state);
    if (!s) return;
    std::string names[5];
    for (int i = 0; i < 5; ++i) names[i] = platform::Utf8ToCp932(kModels[i]);
    for (auto _ : state) {
        ModelCache* cache = ModelCache::GetInstance();
        for (const std::string& n : names) benchmark::DoNotOptimize(cache->GetModel(n.c_str()));
        state.PauseTiming();
        cache->ReleaseAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadFiveStandinModels)->Unit(benchmark::kMillisecond);

void BM_FrameTilesWithShadows(benchmark::State& state) {
    const Scene* s = SharedScene<Scene>(state);
    if (!s) return;
    Renderer* r = s->renderer;
    platform::Device* dev = GetDevice();
    const std::string tile = platform::Utf8ToCp932("雀牌.x");
    dev->SetTransform(platform::TransformType::View,
                      platform::MatrixLookAtLH({0, 50, -68}, {0, 0, -10}, {0, 1, 0}));
    for (auto _ : state) {
        if (!r->CheckDevice()) continue;
        ShowAnotherFrame(state, dev);
        dev->BeginScene();
        r->Clear(1);
        TextureManager* tm = TextureManager::GetInstance();
        XModel* m = ModelCache::GetInstance()->GetModel(tile.c_str())->model.get();
        float box[6];
        m->GetBoundingBox(box);
        for (int i = 0; i < state.range(0); ++i) {
            // Four rows of 34 lying face up, as on a full table.
            r->worldMatrix = platform::MatrixTranslation(-44, box[1], -30 + 12 * (i / 34));
            const float at[3] = {(box[0] - box[3]) * (i % 34), 0, 0}, euler[3] = {0, 0, 0};
            TextureEntry* placeholder = tm->Get("mjtx0201.png");
            TextureEntry* face = tm->Get(i % 2 ? "mjtx0005.png" : "mjtx0201.png");
            m->DrawWithMaterialAndTexture(placeholder, face, 100, nullptr, at, euler);
        }
        dev->EndScene();
        r->Present();
    }
}
// 1 tile: the frame's clear and present with one model draw, to subtract.
BENCHMARK(BM_FrameTilesWithShadows)->Arg(1)->Arg(136)->Unit(benchmark::kMillisecond);

}  // namespace
