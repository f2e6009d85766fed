/*
 * Checks playback of .pa8 animations by name through the Pa8Cache singleton, with good, missing
 * and damaged files. The tests write real files into a temporary working folder, play them by bare
 * name and count or measure the sprites that reached the test device. The cache keeps a position
 * for a name between calls, so the order of calls matters: the first play only loads, the next
 * ones draw a frame each, and the call after the last frame only restarts.
 */
#include "graphics/pa8_cache.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "animation_fixture.h"
#include "graphics/pa8_writer.h"

namespace {

// Animations and images as loose files in a folder of their own.
class Pa8Test : public AnimationTest {
protected:
    // The tests open files by bare name, so the working folder moves to a fresh one and the old
    // one is kept for TearDown. mkdtemp writes the chosen name into tmpl, which therefore has to
    // be a writable array.
    void SetUp() override {
        AnimationTest::SetUp();
        char tmpl[] = "/tmp/zorv_pa8_XXXXXX";
        dir_ = mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        Write("img.png", Png(64, 64));
    }
    // The cache is destroyed before the base fixture is torn down. The old working folder comes
    // back before dir_ is deleted, so the process is not left inside a removed folder.
    void TearDown() override {
        Pa8Cache::DestroyInstance();
        AnimationTest::TearDown();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // n frames; frame i cuts (0,0)-(8+i,8) from "img.png" to (-10,-10)-(10,10).
    static std::vector<uint8_t> Frames(int n, const char* image = "img.png") {
        Pa8Writer w;
        w.images = {image};
        // The source rectangle widens with i but the target stays 20 by 20, so the drawn size is
        // the same for each frame.
        for (int i = 0; i < n; ++i) w.frames.push_back(MakePa8Frame({MakePa8Layer(image, {0, 0, 8 + i, 8}, {-10, -10, 10, 10})}));
        return w.Build();
    }
    // Plays once; returns the result and the number of sprites drawn.
    std::pair<int, size_t> PlayOnce(const char* name, int dx = 0, int dy = 0) {
        Dev()->ClearCalls();
        int r = Pa8Cache::GetInstance()->PlayAt(name, dx, dy, 0);
        return {r, Drawn().size()};
    }
    std::filesystem::path dir_, old_;
};

TEST_F(Pa8Test, PassesDrawEveryFrameAndRestart) {
    Write("three.pa8", Frames(3));
    std::vector<std::pair<int, size_t>> got;
    for (int i = 0; i < 9; ++i) got.push_back(PlayOnce("three.pa8"));
    // Load only; frames 0, 1, 2 (the last returns 1); nothing (restart); 0, 1, 2; nothing.
    const std::vector<std::pair<int, size_t>> want = {{0, 0}, {0, 1}, {0, 1}, {1, 1}, {0, 0},
                                                      {0, 1}, {0, 1}, {1, 1}, {0, 0}};
    EXPECT_EQ(got, want);
}

TEST_F(Pa8Test, PlacementAlphaAndScale) {
    Write("one.pa8", Frames(1));
    // This call loads without drawing, so the sprite is looked for in the next one. The target
    // from -10 to 10 is centred on 0, which lands on (400.5, 300.5) with a width of 20.
    PlayOnce("one.pa8");
    Dev()->ClearCalls();
    Pa8Cache::GetInstance()->Play("one.pa8", 0);
    auto d = Drawn();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_FLOAT_EQ(d[0].centreX, 400.5f);
    EXPECT_FLOAT_EQ(d[0].centreY, 300.5f);
    EXPECT_FLOAT_EQ(d[0].width, 20.0f);
    EXPECT_EQ(d[0].color >> 24, 255u);
    Pa8Cache::GetInstance()->Play("one.pa8", 0);  // the restart call
    Dev()->ClearCalls();
    Pa8Cache::GetInstance()->PlayAt("one.pa8", 0, -470, 0);
    EXPECT_FLOAT_EQ(Drawn().at(0).centreY, 300.5f - 470.0f);
}

TEST_F(Pa8Test, RewindAndMissingFiles) {
    // Rewind does not load: a name the cache has not entered gives 0 and stays unentered.
    EXPECT_EQ(Pa8Cache::GetInstance()->Rewind("late.pa8"), 0);
    EXPECT_FALSE(Pa8Cache::GetInstance()->Find("late.pa8"));
    // A missing file is not entered, so a later play tries again.
    EXPECT_EQ(PlayOnce("late.pa8"), std::make_pair(0, size_t{0}));
    EXPECT_FALSE(Pa8Cache::GetInstance()->Find("late.pa8"));
    Write("late.pa8", Frames(2));
    PlayOnce("late.pa8");
    ASSERT_TRUE(Pa8Cache::GetInstance()->Find("late.pa8"));
    EXPECT_EQ(PlayOnce("late.pa8"), std::make_pair(0, size_t{1}));
    EXPECT_EQ(Pa8Cache::GetInstance()->Rewind("late.pa8"), 1);
    EXPECT_EQ(Pa8Cache::GetInstance()->Find("late.pa8")->current, 0);
}

TEST_F(Pa8Test, DamagedFilesAreRefusedOnceAndPlayAsEmpty) {
    auto good = Frames(2);
    // Takes the bytes by value, so each case damages its own copy and good stays whole.
    auto put = [](std::vector<uint8_t> b, size_t at, int32_t v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    // The image count sits at byte 64 and the frame count at 68. The good file stores 2 frames, so
    // a count of 3 asks for one too many, and 0x7FFFFFFF times the frame size overflows 32-bit
    // arithmetic.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"negative frame count", put(good, 68, -1)},
        {"frame count past the file", put(good, 68, 3)},
        {"huge frame count", put(good, 68, 0x7FFFFFFF)},
        {"negative image count", put(good, 64, -2)},
        {"image count past the table", put(good, 64, 257)},
        {"short of its frames", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"short of its table", std::vector<uint8_t>(good.begin(), good.begin() + 1000)},
        {"no frames", Frames(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one file name, so without a new cache the second case would get the
        // remembered result of the first.
        Pa8Cache::DestroyInstance();
        Write("bad.pa8", c.file);
        std::vector<std::pair<int, size_t>> got;
        for (int i = 0; i < 5; ++i) {
            got.push_back(PlayOnce("bad.pa8"));
            // Remembered: a good file put in its place is not read.
            if (i == 0) Write("bad.pa8", good);
        }
        // With no frames the cycle is two calls long: after the load, one call reports the end at
        // once with 1 and the next restarts with 0.
        const std::vector<std::pair<int, size_t>> want = {{0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}};
        EXPECT_EQ(got, want);
    }
}

TEST_F(Pa8Test, ImageNamesWithFoldersUseTheBareFileName) {
    Write("folder.pa8", Frames(1, "far\\away\\img.png"));
    PlayOnce("folder.pa8");
    EXPECT_EQ(PlayOnce("folder.pa8").second, 1u);
    EXPECT_EQ(TextureManager::GetInstance()->Entries().count("img.png"), 1u);
}

}  // namespace
