// One whole match frame: the table, 136 tiles with their shadows, the round and score panels and
// a seat's speech window, built and presented on the OpenGL backend (off-screen driver, software
// rasteriser) and on the recording null device; and a typical frame of play on the GL backend,
// the one after a discard that also changed a hand tile.

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include <benchmark/benchmark.h>

#include "graphics/renderer.h"
#include "input/mouse.h"
#include "match/hand_tile_picker.h"
#include "match/match_frames.h"
#include "match/table_camera.h"
#include "match_screen_scene.h"
#include "offscreen_renderer.h"
#include "options/config.h"
#include "platform/gpu.h"

namespace {

// The CPU time of the whole process, the rasteriser's threads included, in milliseconds.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The device's counters of redrawn pixels and GL draws sent, where it keeps them; compare.sh builds
// this file also against an older device without them, whose frames then report no such counter.
template <class D>
constexpr bool kCountsDraws = requires(D& d) {
    d.RedrawnPixels();
    d.SentDraws();
};
template <class D>
uint64_t RedrawnPixelsOf(D& d) {
    if constexpr (kCountsDraws<D>)
        return d.RedrawnPixels();
    else
        return 0;
}
template <class D>
uint64_t SentDrawsOf(D& d) {
    if constexpr (kCountsDraws<D>)
        return d.SentDraws();
    else
        return 0;
}

struct Scene {
    SDL_Window* window = nullptr;
    std::string dir;
    bool ok = false;
    explicit Scene(platform::GpuBackend backend) {
        dir = match_screen_scene::WriteStandInArchive();
        if (dir.empty()) return;
        if (backend == platform::GpuBackend::OpenGL && !(window = OpenOffscreenWindow())) return;
        if (!CreateBenchRenderer(window, backend, true)) return;
        HandTilePicker::SetProvider([](const TileCode*) { return 0; });
        TableCamera::SetKeySource([](uint32_t) { return false; });
        MatchGame* match = MatchGame::GetInstance();
        match_screen_scene::LayOutTable(*match);
        Player& talker = match->players[1];
        std::strcpy(talker.speechText, "Ron!");
        talker.speechAnimation = 0;
        talker.speechTimer = 20.0f;
        Mouse::GetInstance()->logicalX = 400;
        Mouse::GetInstance()->logicalY = 300;
        ok = true;
    }
    ~Scene() {
        MatchGame::DestroyInstance();
        Renderer::GetInstance()->Shutdown();
        match_screen_scene::RemoveStandInArchive(dir);
        if (window) SDL_DestroyWindow(window);
    }
};

// The frames alternate between the table before and after a discard and a changed hand tile,
// each drawn over the one before it.
void BM_TypicalMatchFrameGl(benchmark::State& state) {
    Scene scene(platform::GpuBackend::OpenGL);
    if (!scene.ok) {
        state.SkipWithError("no device");
        return;
    }
    MatchGame* match = MatchGame::GetInstance();
    platform::Device* dev = GetDevice();
    MatchFrames::RenderTableFrame(*match);
    bool after = false;
    const double cpuBefore = ProcessCpuMs();
    const uint64_t before = RedrawnPixelsOf(*dev), drawsBefore = SentDrawsOf(*dev);
    for (auto _ : state) {
        after = !after;
        match_screen_scene::DiscardAndChangeHandTile(*match, after);
        MatchFrames::RenderTableFrame(*match);
    }
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    dev->ReadBackBuffer(&px, &w, &h);  // waits for the last frame to finish
    if (state.iterations() > 0)
        state.counters["cpu_all_ms"] = (ProcessCpuMs() - cpuBefore) / double(state.iterations());
    if (kCountsDraws<platform::Device> && state.iterations() > 0 && w > 0 && h > 0)
        state.counters["redrawn"] =
            double(RedrawnPixelsOf(*dev) - before) / double(state.iterations()) / (double(w) * h);  // of the screen
    if (kCountsDraws<platform::Device> && state.iterations() > 0)
        state.counters["draws"] = double(SentDrawsOf(*dev) - drawsBefore) / double(state.iterations());
}

void RunFrames(benchmark::State& state, platform::GpuBackend backend) {
    Scene scene(backend);
    if (!scene.ok) {
        state.SkipWithError("no device");
        return;
    }
    MatchGame* match = MatchGame::GetInstance();
    platform::Device* dev = GetDevice();
    uint64_t draws = 0;
    for (auto _ : state) {
        if (backend == platform::GpuBackend::Null)
            dev->ClearCalls();
        else
            ShowAnotherFrame(state, dev);
        const uint64_t before = SentDrawsOf(*dev);
        MatchFrames::RenderTableFrame(*match);
        draws += SentDrawsOf(*dev) - before;
    }
    if (kCountsDraws<platform::Device> && backend == platform::GpuBackend::OpenGL && state.iterations() > 0)
        state.counters["draws"] = double(draws) / double(state.iterations());  // sent to GL a frame
    if (backend == platform::GpuBackend::OpenGL) {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        dev->ReadBackBuffer(&px, &w, &h);  // waits for the last frame to finish
    }
}

void BM_MatchFrameGl(benchmark::State& state) { RunFrames(state, platform::GpuBackend::OpenGL); }
void BM_MatchFrameRecording(benchmark::State& state) { RunFrames(state, platform::GpuBackend::Null); }

BENCHMARK(BM_MatchFrameGl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypicalMatchFrameGl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchFrameRecording)->Unit(benchmark::kMillisecond);

}  // namespace
