/*
 * Sets up static state that the drawing and sound code reads, then lets a test compare what came
 * out. The font factory and sound hooks are put in place before the renderer is created, and
 * TearDown takes them out again before the base class shuts the renderer down. Sounds end up as
 * text lines in one shared log, and sprites are worked out afterwards from the vertices the null
 * device recorded.
 */
#pragma once
// A null-device renderer with fixed-metric fonts, a recorder of the sounds packed files register,
// play and release, and helpers that build images and read the sprites drawn.

#include <string>
#include <vector>

#include "graphics/pg8_writer.h"
#include "graphics/resource_table.h"
#include "graphics/text_surface.h"
#include "graphics_fixture.h"
#include "platform/image.h"

// Every sound call, in order: "load name size", "play name", "release name".
inline std::vector<std::string>& SoundLog() {
    // One log for the whole process, which lets the hook lambdas below reach it without capturing
    // anything.
    static std::vector<std::string> log;
    return log;
}

class AnimationTest : public NullRendererTest {
protected:
    void SetUp() override {
        FontCache::Clear();
        // The divisions are whole-number ones: a height of 24 passes 24, 19, 24 and 12.
        FontCache::SetFactory([](int h) { return platform::Font::CreateFixedMetric(h, h * 13 / 16, h, h / 2); });
        SoundLog().clear();
        PackedSoundHooks& hooks = GetPackedSoundHooks();
        hooks.loadFromMemory = [](const char* name, const uint8_t*, size_t size) {
            SoundLog().push_back("load " + std::string(name) + " " + std::to_string(size));
            return 1;
        };
        hooks.play = [](const char* name) {
            SoundLog().push_back("play " + std::string(name));
            return 1;
        };
        hooks.release = [](const char* name) {
            SoundLog().push_back("release " + std::string(name));
            return 1;
        };
        ASSERT_TRUE(CreateRenderer());
    }
    void TearDown() override {
        GetPackedSoundHooks() = PackedSoundHooks{};
        // The factory goes before the cache is emptied, so no fixed-metric font is left for a
        // later test.
        FontCache::SetFactory(nullptr);
        FontCache::Clear();
        NullRendererTest::TearDown();
    }

    static std::vector<uint8_t> Png(int w, int h, uint32_t argb = 0xFF336699) {
        platform::Image img;
        img.width = w;
        img.height = h;
        img.pixels.assign(static_cast<size_t>(w) * h, argb);
        return platform::EncodePng(img);
    }

    static std::vector<std::string> Plays() {
        std::vector<std::string> out;
        for (const std::string& s : SoundLog())
            if (s.rfind("play ", 0) == 0) out.push_back(s);
        return out;
    }

    // Gives 0 for a key that is not in the table, so a released texture and one that was never
    // loaded look the same.
    int RefCount(const char* key) {
        const auto& e = TextureManager::GetInstance()->Entries();
        auto it = e.find(key);
        return it == e.end() ? 0 : it->second.refCount;
    }

    // One drawn sprite: the texture bound, the quad's centre and its vertex colour.
    struct DrawnSprite {
        const platform::Texture* texture;
        float centreX, centreY;
        float width, height;
        uint32_t color;
        // Compares the floats exactly, so two sprites are equal only when drawn with identical
        // numbers.
        bool operator==(const DrawnSprite&) const = default;
    };
    // The centre is the mean of the vertices, while width and height are those of the upright box
    // around them. Corners (0,0), (10,0), (0,20), (10,20) give centre (5,10) and size 10 x 20; a
    // rotated quad keeps its centre but reports a larger box. Draws with fewer than four vertices
    // are skipped, and the colour is the first vertex's.
    std::vector<DrawnSprite> Drawn() {
        std::vector<DrawnSprite> out;
        for (const auto& c : Dev()->Calls()) {
            if (c.kind != platform::GpuCallKind::DrawPrimitive && c.kind != platform::GpuCallKind::DrawPrimitiveUP)
                continue;
            auto v = Vertices(c);
            if (v.size() < 4) continue;
            float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y, sx = 0, sy = 0;
            for (const auto& p : v) {
                sx += p.x;
                sy += p.y;
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            out.push_back({c.texture, sx / v.size(), sy / v.size(), maxX - minX, maxY - minY, v[0].diffuse});
        }
        return out;
    }
};
