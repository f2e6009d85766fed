#pragma once
// The drawing benchmarks' device: a hidden 800x600 OpenGL window on SDL's off-screen driver (the
// software rasteriser's drawing threads as many as the game has, through the benchmark program's
// start-up), the renderer made on it with the default options, and the scene a benchmark program
// draws.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "graphics/renderer.h"
#include "options/config.h"
#include "platform/gpu.h"

// The window, or null when there is no video device.
inline SDL_Window* OpenOffscreenWindow() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    return SDL_CreateWindow("bench", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

// The renderer on the backend (a null window for the recording device), planar shadows on when
// asked; false when it cannot be made.
inline bool CreateBenchRenderer(SDL_Window* window, platform::GpuBackend backend, bool shadows) {
    platform::SetDefaultGpuBackend(backend);
    Config::GetInstance()->LoadSystemOptions(nullptr);
    if (shadows) Config::GetInstance()->SetOption(kOptionShadows, 1);
    return Renderer::GetInstance()->Create(window, 1) == 0;
}

// The program's scene, made on first use and kept for every benchmark; null, with the benchmark
// marked skipped, when it could not be made (its `ok` is false).
template <class Scene>
const Scene* SharedScene(benchmark::State& state) {
    static Scene scene;
    if (scene.ok) return &scene;
    state.SkipWithError("no OpenGL device");
    return nullptr;
}

// The GL device draws a frame again only where it differs from the one it shows. Between the
// measured frames of a benchmark that draws the same frame each time, a frame of a clear to
// another colour (not measured) makes the next one be drawn whole.
inline void ShowAnotherFrame(platform::Device* dev) {
    static uint32_t colour = 0;
    dev->BeginScene();
    dev->Clear(0, nullptr, platform::kClearTarget | platform::kClearZBuffer, 0xFF000000u | ++colour, 1.0f, 0);
    dev->EndScene();
    dev->Present();
}
inline void ShowAnotherFrame(benchmark::State& state, platform::Device* dev) {
    state.PauseTiming();
    ShowAnotherFrame(dev);
    state.ResumeTiming();
}
