// One whole match frame: the table, 136 tiles with their shadows, the round and score panels and
// a seat's speech window, built and presented on the OpenGL backend (off-screen driver, software
// rasteriser) and on the recording null device; and a typical frame of play on the GL backend,
// the one after a discard that also changed a hand tile. Each backend's device is made once for
// every benchmark and repetition on it, and has drawn untimed warm-up frames of both kinds first.
// The off-screen driver has no partial present, so every GL frame here is presented whole, the
// typical one too; the game on an X display presents only the changed part of such a frame.

#include <SDL.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_main.h"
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

// The context switches of the whole process so far, the rasteriser's threads included: each time
// a thread waits for another or is woken, as the rasteriser's threads are for every pass of
// drawing.
double ContextSwitches() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_nvcsw) + double(u.ru_nivcsw);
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

// Waits until the device has drawn what it was sent. The rasteriser's threads may still be
// drawing a frame after its present returns, so a timed frame waits for its own draws. compare.sh
// builds this file also against an older device without a wait that reads nothing; there the
// whole buffer is read back instead, which costs the read (about 0.8 ms a frame at 800x600).
template <class D>
void WaitForDrawingOf(D& d) {
    if constexpr (requires { d.WaitForDrawing(); }) {
        d.WaitForDrawing();
    } else {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        d.ReadBackBuffer(&px, &w, &h);
    }
}

// Untimed frames drawn on a new device before any is timed, of each kind: enough for every shader
// to be compiled, every texture sent and the driver's buffers grown to a frame's size.
constexpr int kWarmUpFrames = 10;

struct Scene {
    platform::GpuBackend backend;
    SDL_Window* window = nullptr;
    std::string dir;
    bool ok = false;
    explicit Scene(platform::GpuBackend b) : backend(b) {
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
        WarmUp();
        ok = true;
    }
    ~Scene() {
        MatchGame::DestroyInstance();
        Renderer::GetInstance()->Shutdown();
        match_screen_scene::RemoveStandInArchive(dir);
        if (window) SDL_DestroyWindow(window);
    }
    // Whole frames, then typical ones; the table is left as laid out, and the last frame drawn.
    void WarmUp() {
        MatchGame* match = MatchGame::GetInstance();
        platform::Device* dev = GetDevice();
        for (int i = 0; i < kWarmUpFrames; ++i) {
            if (backend == platform::GpuBackend::OpenGL) ShowAnotherFrame(dev);
            MatchFrames::RenderTableFrame(*match);
            dev->ClearCalls();
        }
        for (int i = 0; i < 2 * kWarmUpFrames; ++i) {
            match_screen_scene::DiscardAndChangeHandTile(*match, i % 2 == 0);
            MatchFrames::RenderTableFrame(*match);
            dev->ClearCalls();
        }
        WaitForLastFrame(dev);
    }
    // Waits for the last frame to be drawn; the back buffer's size, where asked.
    static void WaitForLastFrame(platform::Device* dev, uint32_t* width = nullptr, uint32_t* height = nullptr) {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        dev->ReadBackBuffer(&px, &w, &h);
        if (width) *width = w;
        if (height) *height = h;
    }
};

// Printed beside every GL figure.
constexpr const char* kPresentedWhole = "every frame presented whole (no partial present off screen)";

// The scene on the backend, made on first use; the renderer is one, so making the other backend's
// scene ends this one first. Null, with the benchmark marked skipped, when it could not be made.
Scene* SceneOn(benchmark::State& state, platform::GpuBackend backend) {
    if (backend == platform::GpuBackend::OpenGL) state.SetLabel(kPresentedWhole);
    static std::unique_ptr<Scene> scene;
    if (!scene) AfterBenchmarks([] { scene.reset(); });
    if (!scene || scene->backend != backend) {
        scene.reset();
        scene = std::make_unique<Scene>(backend);
    }
    if (scene->ok) return scene.get();
    state.SkipWithError("no device");
    return nullptr;
}

// The counters of a benchmark whose frames are each drawn over the one before: the whole
// process's CPU time and context switches, the share of the screen redrawn and the GL draws sent,
// a frame; taken from where it is made to the last frame, which Report waits for.
struct FrameCounters {
    double cpu = ProcessCpuMs();
    double switches = ContextSwitches();
    uint64_t redrawn, draws;
    explicit FrameCounters(platform::Device& dev) : redrawn(RedrawnPixelsOf(dev)), draws(SentDrawsOf(dev)) {}
    void Report(benchmark::State& state, platform::Device* dev) const {
        uint32_t w = 0, h = 0;
        Scene::WaitForLastFrame(dev, &w, &h);
        const double n = double(state.iterations());
        if (n <= 0) return;
        state.counters["cpu_all_ms"] = (ProcessCpuMs() - cpu) / n;
        state.counters["switches"] = (ContextSwitches() - switches) / n;
        if (kCountsDraws<platform::Device> && w > 0 && h > 0)
            state.counters["redrawn"] = double(RedrawnPixelsOf(*dev) - redrawn) / n / (double(w) * h);  // of the screen
        if (kCountsDraws<platform::Device>) state.counters["draws"] = double(SentDrawsOf(*dev) - draws) / n;
    }
};

// The frames alternate between the table before and after a discard and a changed hand tile,
// each drawn over the one before it.
void BM_TypicalMatchFrameGl(benchmark::State& state) {
    if (!SceneOn(state, platform::GpuBackend::OpenGL)) return;
    MatchGame* match = MatchGame::GetInstance();
    platform::Device* dev = GetDevice();
    MatchFrames::RenderTableFrame(*match);
    bool after = false;
    const FrameCounters counters(*dev);
    for (auto _ : state) {
        after = !after;
        match_screen_scene::DiscardAndChangeHandTile(*match, after);
        MatchFrames::RenderTableFrame(*match);
    }
    counters.Report(state, dev);
    // The next benchmark meets the table as laid out.
    match_screen_scene::DiscardAndChangeHandTile(*match, false);
}

void RunFrames(benchmark::State& state, platform::GpuBackend backend) {
    if (!SceneOn(state, backend)) return;
    MatchGame* match = MatchGame::GetInstance();
    platform::Device* dev = GetDevice();
    uint64_t draws = 0;
    double untimed = 0;  // the untimed frames' CPU time of the whole process, rasteriser included
    double switches = 0;  // the timed frames' context switches
    for (auto _ : state) {
        if (backend == platform::GpuBackend::Null) {
            dev->ClearCalls();
        } else {
            state.PauseTiming();
            const double start = ProcessCpuMs();
            ShowAnotherFrame(dev);
            WaitForDrawingOf(*dev);
            untimed += ProcessCpuMs() - start;
            state.ResumeTiming();
        }
        const uint64_t before = SentDrawsOf(*dev);
        const double switchesBefore = ContextSwitches();
        MatchFrames::RenderTableFrame(*match);
        draws += SentDrawsOf(*dev) - before;
        // The frame's time holds all of its drawing, none of it left to the untimed frame after.
        if (backend == platform::GpuBackend::OpenGL) WaitForDrawingOf(*dev);
        switches += ContextSwitches() - switchesBefore;
    }
    if (kCountsDraws<platform::Device> && backend == platform::GpuBackend::OpenGL && state.iterations() > 0)
        state.counters["draws"] = double(draws) / double(state.iterations());  // sent to GL a frame
    if (backend == platform::GpuBackend::OpenGL && state.iterations() > 0) {
        state.counters["untimed_cpu_ms"] = untimed / double(state.iterations());  // the clear between frames
        state.counters["switches"] = switches / double(state.iterations());
    }
    if (backend == platform::GpuBackend::OpenGL) Scene::WaitForLastFrame(dev);
}

// A whole frame as the game draws one when the camera moves: each frame is drawn over the one
// before it, the camera turned a little between them, so that the device compares it with a
// frame of the same draws.
void BM_MatchFrameCameraMoveGl(benchmark::State& state) {
    if (!SceneOn(state, platform::GpuBackend::OpenGL)) return;
    MatchGame* match = MatchGame::GetInstance();
    platform::Device* dev = GetDevice();
    TableCamera* camera = TableCamera::GetInstance();
    const float turn = camera->turn;
    const FrameCounters counters(*dev);
    bool turned = false;
    for (auto _ : state) {
        turned = !turned;
        camera->turn = turned ? turn + 0.5f : turn;
        MatchFrames::RenderTableFrame(*match);
    }
    counters.Report(state, dev);
    // The next benchmark meets the table as laid out.
    camera->turn = turn;
}

// The frames of a hand fade, as the game draws them at each deal's end: the table and its panels
// under a black veil over the whole screen that darkens from frame to frame.
void BM_HandFadeFrameGl(benchmark::State& state) {
    if (!SceneOn(state, platform::GpuBackend::OpenGL)) return;
    MatchGame* match = MatchGame::GetInstance();
    platform::Device* dev = GetDevice();
    const int counter = match->counter;
    const FrameCounters counters(*dev);
    int step = 0;
    for (auto _ : state) {
        match->counter = 10 + step++ % 80;
        MatchFrames::RenderHandFadeFrame(*match);
    }
    counters.Report(state, dev);
    // The next benchmark meets the table as laid out.
    match->counter = counter;
}

void BM_MatchFrameGl(benchmark::State& state) { RunFrames(state, platform::GpuBackend::OpenGL); }
void BM_MatchFrameRecording(benchmark::State& state) { RunFrames(state, platform::GpuBackend::Null); }

BENCHMARK(BM_MatchFrameGl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypicalMatchFrameGl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchFrameCameraMoveGl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandFadeFrameGl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchFrameRecording)->Unit(benchmark::kMillisecond);

}  // namespace
