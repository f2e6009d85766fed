#pragma once
// A renderer on the recording null device, with the option words at their defaults.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "options/config.h"
#include "graphics/renderer.h"
#include "graphics/sprite_renderer.h"
#include "graphics/texture_manager.h"
#include "platform/gpu.h"
#include "platform/image.h"
#include "platform/threads.h"
#include "platform/window.h"

// A w x h picture of the given colours, as a PNG file's bytes.
inline std::vector<uint8_t> PngOf(int w, int h, uint32_t (*colour)(int x, int y)) {
    platform::Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.pixels[static_cast<size_t>(y) * w + x] = colour(x, y);
    return platform::EncodePng(img);
}

// Whether the resource lock is free, seen from another thread (the caller may hold it).
inline bool ResourceLockIsFree() {
    bool free = false;
    std::thread([&] {
        if (platform::ResourceLock().try_lock()) {
            free = true;
            platform::ResourceLock().unlock();
        }
    }).join();
    return free;
}

// The texels with any alpha in a texture's first piece (its CPU copy): 0 when blank, -1 when
// there is no such texture.
inline int TextureInk(const char* name) {
    TextureEntry* e = TextureManager::GetInstance()->Get(name);
    if (!e || e->pieces.empty() || !e->pieces[0].texture) return -1;
    const platform::Texture* t = e->pieces[0].texture.get();
    int n = 0;
    for (uint32_t y = 0; y < t->Height(); ++y)
        for (uint32_t x = 0; x < t->Width(); ++x) n += (t->Texel(x, y) >> 24) != 0 ? 1 : 0;
    return n;
}

class NullRendererTest : public ::testing::Test {
protected:
    // Creates the renderer windowed on a null device with the given settings.
    bool CreateRenderer(const platform::NullDeviceConfig& config = {}, bool lowResolution = false) {
        platform::SetDefaultGpuBackend(platform::GpuBackend::Null);
        platform::SetDefaultNullDeviceConfig(config);
        Config::GetInstance()->LoadSystemOptions(nullptr);
        Config::GetInstance()->SetOption(kOptionLowResolution, lowResolution ? 1 : 0);
        renderer_ = Renderer::GetInstance();
        return renderer_->Create(nullptr, 1) == 0;
    }
    void TearDown() override {
        if (renderer_) renderer_->Shutdown();
        Renderer::ClearHooks();
        platform::ResetMessageQueue();
        platform::SetDefaultNullDeviceConfig({});
        Config::DestroyInstance();
    }
    platform::Device* Dev() { return GetDevice(); }
    // The calls of one kind recorded since the last ClearCalls.
    std::vector<platform::GpuCall> CallsOf(platform::GpuCallKind kind) {
        std::vector<platform::GpuCall> out;
        for (const auto& c : Dev()->Calls())
            if (c.kind == kind) out.push_back(c);
        return out;
    }
    static std::vector<SpriteVertex> Vertices(const platform::GpuCall& c) {
        std::vector<SpriteVertex> v(c.vertices.size() / sizeof(SpriteVertex));
        std::memcpy(v.data(), c.vertices.data(), v.size() * sizeof(SpriteVertex));
        return v;
    }
    Renderer* renderer_ = nullptr;
};
