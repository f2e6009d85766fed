// The stand-in tree's animations and cursors play through the caches: every .pg8 reaches a last
// picture frame, every .pa8 draws its images, and the cursors have several frames.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "graphics/pa8_cache.h"
#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "graphics/text_surface.h"
#include "graphics/texture_manager.h"
#include "options/config.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "resources/resource_archive.h"
#include "standin_tool.h"


namespace {

class StandinAnimationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zorv_standin_anim_XXXXXX";
        dir_ = mkdtemp(tmpl);
        ASSERT_TRUE(standin_test::WriteStandinTree(dir_));
        platform::SetExecutableDir(dir_);
        FontCache::SetFactory([](int h) { return platform::Font::CreateFixedMetric(h, h * 3 / 4, h, h / 2); });
        platform::SetDefaultGpuBackend(platform::GpuBackend::Null);
        Config::GetInstance()->LoadSystemOptions(nullptr);
        renderer_ = Renderer::GetInstance();
        ASSERT_EQ(renderer_->Create(nullptr, 1), 0);
    }
    void TearDown() override {
        Pg8Cache::DestroyInstance();
        Pa8Cache::DestroyInstance();
        // GoogleTest runs TearDown even after a failed assertion in SetUp, when renderer_ may
        // still be null.
        if (renderer_) renderer_->Shutdown();
        FontCache::SetFactory(nullptr);
        Config::DestroyInstance();
        ResourceArchive::DestroyInstance();
        platform::SetExecutableDir("");
        std::filesystem::remove_all(dir_);
    }
    size_t Draws() {
        size_t n = 0;
        for (const auto& c : GetDevice()->Calls())
            n += c.kind == platform::GpuCallKind::DrawPrimitiveUP || c.kind == platform::GpuCallKind::DrawPrimitive;
        return n;
    }
    std::string dir_;
    Renderer* renderer_ = nullptr;
};

TEST_F(StandinAnimationsTest, AnimationsEndOnAPictureAndPackUniqueNames) {
    // Declared outside the loop so that an image name is also unique across the three files, not
    // just within one.
    std::set<std::string> names;
    for (const char* file : {"credit.pg8", "nowload.pg8", "zrv_exit.pg8"}) {
        SCOPED_TRACE(file);
        Pg8Cache* cache = Pg8Cache::GetInstance();
        cache->Play(file);
        Pg8Animation* a = cache->Find(file);
        ASSERT_TRUE(a);
        ASSERT_GT(a->frameCount, 1);
        EXPECT_TRUE(a->IsPictureFrame(a->frameCount - 1));
        EXPECT_FALSE(a->resources.RegisteredImages().empty());
        for (const std::string& n : a->resources.RegisteredImages()) EXPECT_TRUE(names.insert(n).second) << n;
        GetDevice()->ClearCalls();
        int steps = 0;
        // The cap turns an animation that never finishes into a failed check below instead of a
        // hung test.
        while (!cache->IsFinished(file) && steps < 1000) {
            EXPECT_EQ(renderer_->RenderAnimationFrame(file), 1);
            ++steps;
        }
        EXPECT_LT(steps, 1000);
        EXPECT_GT(Draws(), 0u);
    }
}

TEST_F(StandinAnimationsTest, SpriteAnimationsDrawTheirImages) {
    for (const char* file : {"zrv_cursor01.pa8", "zrv_cursor02.pa8", "zrv_hitanykey_d.pa8", "zrv_hitanykey_u.pa8",
                             "zrv_charge.pa8", "zrv_countdown.pa8"}) {
        SCOPED_TRACE(file);
        Pa8Cache* cache = Pa8Cache::GetInstance();
        ASSERT_EQ(cache->Load(file), 1);
        Pa8Animation* a = cache->Find(file);
        ASSERT_TRUE(a);
        EXPECT_FALSE(a->refused);
        EXPECT_GT(a->frameCount, 1);
        GetDevice()->ClearCalls();
        int calls = 0;
        while (cache->Play(file, 0) == 0 && calls < 1000) ++calls;
        // The call that ends the loop returns non-zero and is not counted, hence the + 1: with 8
        // frames, seven calls return 0, the eighth ends it, and calls is 7.
        EXPECT_EQ(calls + 1, a->frameCount);
        // This is a total over the run, averaging at least one draw per frame.
        EXPECT_GE(Draws(), static_cast<size_t>(a->frameCount));
    }
}

}  // namespace
