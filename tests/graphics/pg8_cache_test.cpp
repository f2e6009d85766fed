/*
 * Checks Pg8Cache, which keeps one shared Pg8Animation player per file name and loads it on first
 * use. The fixture writes anim.pg8 into a temporary working folder and connects the cache to the
 * renderer's device-loss hooks; the tests then drive the cache by name and look at the player, the
 * sprites, the texture references and the sound log. Two rules run through them: a file is parsed
 * outside the resource lock, and a name holds a single player with a single set of references.
 * Releasing drops the players but keeps their names, so a reload can bring them back.
 */
#include "graphics/pg8_cache.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "animation_fixture.h"
#include "platform/threads.h"

namespace {

// Its sample has four frames: frame 0 with a picture and the sound, frame 1 with a command, and
// frames 2 and 3 with the picture. One step from 0 therefore lands on 2.
class Pg8CacheTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        char tmpl[] = "/tmp/zorv_pg8_XXXXXX";
        dir_ = mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        Pg8Writer w;
        w.resources.AddImage("cache_a.png", Png(20, 10));
        w.resources.AddSound("cache.wav", std::vector<uint8_t>(30, 3));
        w.frames = {MakePictureFrame({MakeLayer(0), MakeLayer(1)}), MakeCommandFrame(3), MakePictureFrame({MakeLayer(0)}),
                    MakePictureFrame({MakeLayer(0)})};
        Write("anim.pg8", w.Build());
        // Lets a simulated device loss reach the cache: the first hook drops the players, the
        // second loads them again.
        Renderer::SetDeviceResourceHooks(
            DeviceResourceHolder::Pg8Animations, [] { Pg8Cache::GetInstance()->ReleaseAll(); },
            [] { Pg8Cache::GetInstance()->ReloadAll(); });
    }
    // Destroying the cache gives back its textures and sounds, so it comes before the base
    // teardown. The working folder is restored before dir_ is deleted.
    void TearDown() override {
        Pg8Cache::DestroyInstance();
        AnimationTest::TearDown();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    Pg8Cache* Cache() { return Pg8Cache::GetInstance(); }
    std::filesystem::path dir_, old_;
};

// The sound hooks below capture nothing and may run on several threads, so they report through
// these atomics and take the mutex to write the sound log.
std::atomic<int> g_soundLoads{0};
std::atomic<int> g_loadsUnderTheLock{0};
std::mutex g_logMutex;

// A file is read and parsed, and its resources decoded, without the resource lock, on first use,
// on an explicit load and on the reload after a device reset: the drawing threads are not held up.
TEST_F(Pg8CacheTest, FilesAreReadAndParsedWithoutTheResourceLock) {
    g_soundLoads = 0;
    g_loadsUnderTheLock = 0;
    // The sound is loaded in the middle of a parse, which makes this hook a good place to probe
    // whether the lock is held.
    GetPackedSoundHooks().loadFromMemory = [](const char*, const uint8_t*, size_t) {
        ++g_soundLoads;
        if (!ResourceLockIsFree()) ++g_loadsUnderTheLock;
        return 1;
    };
    Dev()->ClearCalls();
    Cache()->Draw("anim.pg8", 1.0f);
    EXPECT_EQ(Drawn().size(), 1u);
    Cache()->Load("anim.pg8");
    Cache()->ReleaseAll();
    Cache()->ReloadAll();
    // One load each for the first Draw, the explicit Load and ReloadAll. Load parses the file
    // again even though a player exists, yet the texture ends with one reference.
    EXPECT_EQ(g_soundLoads.load(), 3);
    EXPECT_EQ(g_loadsUnderTheLock.load(), 0);
    EXPECT_EQ(RefCount("cache_a.png"), 1);
    Dev()->ClearCalls();
    Cache()->Draw("anim.pg8", 1.0f);
    EXPECT_EQ(Drawn().size(), 1u);
}

// Two threads that load one name at once each read and parse it; the first to register keeps its
// player, and the other's is dropped with the references it took.
TEST_F(Pg8CacheTest, TwoThreadsLoadingOneNameKeepOnePlayerAndOneSetOfReferences) {
    g_soundLoads = 0;
    GetPackedSoundHooks().loadFromMemory = [](const char* name, const uint8_t*, size_t) {
        {
            // The inner block frees the mutex before the wait below. If it were held, the second
            // thread would block here and the two parses could not meet.
            std::lock_guard<std::mutex> lock(g_logMutex);
            SoundLog().push_back("load " + std::string(name));
        }
        // Both parses meet here, unless one of them holds the other up (a bounded wait, no timing).
        ++g_soundLoads;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // If parsing were serialised, the other thread could not get here; the deadline then ends
        // the wait, and the test fails on its counts and does not hang.
        while (g_soundLoads.load() < 2 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 1;
    };
    GetPackedSoundHooks().release = [](const char* name) {
        std::lock_guard<std::mutex> lock(g_logMutex);
        SoundLog().push_back("release " + std::string(name));
        return 1;
    };
    // Neither query draws, but both load the file on first use, which is enough to start two
    // parses.
    std::thread first([&] { Cache()->IsFinished("anim.pg8"); });
    std::thread second([&] { Cache()->GetProgress("anim.pg8"); });
    first.join();
    second.join();
    EXPECT_EQ(g_soundLoads.load(), 2);  // both read and parsed the file at once
    EXPECT_EQ(Cache()->Size(), 1u);
    ASSERT_NE(Cache()->Find("anim.pg8"), nullptr);
    EXPECT_EQ(RefCount("cache_a.png"), 1);
    // The single release belongs to the player that lost the race. The log is read without the
    // mutex because both threads have been joined.
    EXPECT_EQ(SoundLog(), (std::vector<std::string>{"load cache.wav", "load cache.wav", "release cache.wav"}));
    // Removes the player that was kept, so the last texture reference and the second sound load
    // are given back too.
    Pg8Cache::DestroyInstance();
    EXPECT_FALSE(TextureManager::GetInstance()->Entries().count("cache_a.png"));
    EXPECT_EQ(SoundLog().back(), "release cache.wav");
}

TEST_F(Pg8CacheTest, FirstUseLoadsAndCallersShareThePlayer) {
    Dev()->ClearCalls();
    Cache()->Draw("anim.pg8", 1.0f);
    EXPECT_EQ(Drawn().size(), 1u);
    EXPECT_EQ(Plays(), (std::vector<std::string>{"play cache.wav"}));
    // Stepping in one screen moves the other's position; Play restarts from frame 0.
    Cache()->Step("anim.pg8");
    EXPECT_EQ(Cache()->Find("anim.pg8")->current, 2);
    // Position 2 over the last index 3; the command frame still counts in the index.
    EXPECT_FLOAT_EQ(Cache()->GetProgress("anim.pg8"), 2.0f / 3.0f);
    Cache()->Step("anim.pg8");
    EXPECT_TRUE(Cache()->IsFinished("anim.pg8"));
    Cache()->Play("anim.pg8");
    EXPECT_EQ(Cache()->Find("anim.pg8")->current, 0);
    Cache()->SetLoop("anim.pg8", 1);
    // Advance stops at the last frame even with looping on. Only AdvanceWrap goes from 3 back to
    // 0.
    Cache()->Advance("anim.pg8", 10);
    EXPECT_EQ(Cache()->Find("anim.pg8")->current, 3);
    Cache()->AdvanceWrap("anim.pg8", 1);
    EXPECT_EQ(Cache()->Find("anim.pg8")->current, 0);
    Dev()->ClearCalls();
    Cache()->DrawAt("anim.pg8", {30.0f, 0.0f}, 1.0f);
    EXPECT_FLOAT_EQ(Drawn().at(0).centreX, 430.5f);
}

TEST_F(Pg8CacheTest, UnreadableNamesStayEmpty) {
    Write("bad.pg8", {1, 2, 3});
    for (const char* name : {"missing.pg8", "bad.pg8"}) {
        SCOPED_TRACE(name);
        Dev()->ClearCalls();
        // A name that cannot be read still gets a player, one with no frames. It reports itself
        // finished at once, so a caller waiting for the end does not wait for ever.
        EXPECT_EQ(Cache()->DrawAndStep(name), 1);
        EXPECT_TRUE(Cache()->IsFinished(name));
        EXPECT_EQ(Cache()->GetProgress(name), 1.0f);
        EXPECT_TRUE(Drawn().empty());
        ASSERT_TRUE(Cache()->Find(name));
        EXPECT_EQ(Cache()->Find(name)->frameCount, 0);
    }
}

TEST_F(Pg8CacheTest, DeviceLossReleasesAndReloadsEveryPlayer) {
    Cache()->Play("anim.pg8");
    Cache()->SetLoop("anim.pg8", 1);
    Cache()->Step("anim.pg8");
    EXPECT_EQ(RefCount("cache_a.png"), 1);
    SoundLog().clear();

    Dev()->SimulateLoss(true);
    ASSERT_EQ(renderer_->CheckDevice(), 1);
    // Looked up only after the reset: ReleaseAll drops the player, so a pointer taken before it
    // must not be used again. The new player starts at frame 0 with looping off, and callers have
    // to set both anew.
    Pg8Animation* a = Cache()->Find("anim.pg8");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->current, 0);
    EXPECT_EQ(a->loop, 0);
    EXPECT_EQ(a->frameCount, 4);
    EXPECT_EQ(RefCount("cache_a.png"), 1);
    EXPECT_EQ(SoundLog(), (std::vector<std::string>{"release cache.wav", "load cache.wav 30"}));
    Dev()->ClearCalls();
    EXPECT_EQ(renderer_->RenderAnimationFrame("anim.pg8"), 1);
    EXPECT_EQ(Drawn().size(), 1u);
    // The call drew frame 0 and stepped past command frame 1. The pointer is still good because
    // nothing was reloaded in between.
    EXPECT_EQ(a->current, 2);
}

TEST_F(Pg8CacheTest, EveryOperationCopesWithAReleasedPlayer) {
    Cache()->Play("anim.pg8");
    // The name stays known without a player. Unlike an unknown name, it is not loaded on use: the
    // calls below do nothing or report the end until ReloadAll or Load runs.
    Cache()->ReleaseAll();
    EXPECT_EQ(Cache()->Find("anim.pg8"), nullptr);
    EXPECT_EQ(RefCount("cache_a.png"), 0);
    Dev()->ClearCalls();
    Cache()->Play("anim.pg8");
    Cache()->SetLoop("anim.pg8", 1);
    Cache()->Step("anim.pg8");
    Cache()->Advance("anim.pg8", 1);
    Cache()->AdvanceWrap("anim.pg8", 1);
    Cache()->Draw("anim.pg8", 1.0f);
    Cache()->DrawAt("anim.pg8", {}, 1.0f);
    EXPECT_EQ(Cache()->DrawAndStep("anim.pg8"), 1);
    EXPECT_TRUE(Cache()->IsFinished("anim.pg8"));
    EXPECT_EQ(Cache()->GetProgress("anim.pg8"), 1.0f);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(Cache()->Find("anim.pg8"), nullptr);
    // Reloading twice keeps one player and one reference per name.
    Cache()->ReloadAll();
    Cache()->ReloadAll();
    EXPECT_EQ(RefCount("cache_a.png"), 1);
    // An explicit load swaps in a fresh player, and the old one's reference must go with it or the
    // count would reach 2.
    Cache()->Load("anim.pg8");
    EXPECT_EQ(RefCount("cache_a.png"), 1);
    EXPECT_EQ(Cache()->Size(), 1u);
}

}  // namespace

namespace {

// The gallery scan reads only the header of a picture file.
TEST_F(Pg8CacheTest, ReadHeaderTakesTitleCaptionAndKind) {
    Pg8Writer w;
    w.title = "picture";
    w.caption = "words";
    w.kind = 4;
    w.resources.AddImage("header_only.png", Png(4, 4));
    w.frames = {MakePictureFrame({MakeLayer(0)})};
    Write("gallery.pg8", w.Build());
    Pg8Animation a;
    // Both buffers match the 256-byte title and caption fields of the file.
    char title[256], caption[256];
    int32_t kindPlusOne = 0;
    EXPECT_EQ(a.ReadHeader("gallery.pg8", title, caption, &kindPlusOne), 1);
    EXPECT_STREQ(title, "picture");
    EXPECT_STREQ(caption, "words");
    EXPECT_EQ(kindPlusOne, 5);
    EXPECT_EQ(a.header.frameCount, 1);
    // The count from the file stays in header, while the player's own frameCount remains 0, so
    // drawing or stepping cannot index frames that were not loaded.
    EXPECT_EQ(a.frameCount, 0);  // no frames were read
    EXPECT_EQ(RefCount("header_only.png"), 0);
}

}  // namespace
