// ctest gives every test program SDL's headless drivers together, over whatever the caller's
// environment holds: a program told to draw offscreen is also told to play into the dummy driver.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(HeadlessEnvironment, OffscreenVideoComesWithDummyAudio) {
    const char* video = std::getenv("SDL_VIDEODRIVER");
    if (video == nullptr || std::string(video) != "offscreen") GTEST_SKIP() << "not started with the test environment";
    const char* audio = std::getenv("SDL_AUDIODRIVER");
    ASSERT_NE(audio, nullptr);
    EXPECT_STREQ(audio, "dummy");
}

}  // namespace
