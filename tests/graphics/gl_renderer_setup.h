#pragma once
// The GL drawing tests' window and renderer: a hidden 800x600 OpenGL window, and the renderer made
// on it on the OpenGL backend with the default options.

#include <SDL.h>

#include <string>

#include "graphics/renderer.h"
#include "options/config.h"
#include "platform/gpu.h"

namespace gl_test {

// The window, or null with what was missing in *why.
inline SDL_Window* OpenHiddenGlWindow(const char* title, std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = std::string("no video driver: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title, 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) *why = std::string("no OpenGL window: ") + SDL_GetError();
    return window;
}

// The renderer on the window, or null (shut down again) when no device can be made on it.
inline Renderer* CreateGlRenderer(SDL_Window* window) {
    platform::SetDefaultGpuBackend(platform::GpuBackend::OpenGL);
    Config::GetInstance()->LoadSystemOptions(nullptr);
    Renderer* renderer = Renderer::GetInstance();
    if (renderer->Create(window, 1) == 0) return renderer;
    renderer->Shutdown();
    return nullptr;
}

}  // namespace gl_test
