// The screenshot walk's scripted human: what it knows of its hand decides when it takes a ron (a
// furiten ron costs a penalty), when it declares riichi and what it folds with. The cases live
// beside this file in Python, as the walk does.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

TEST(ScreenshotsWalk, DecidesRonRiichiAndFoldingByWhatItSawOfItsHand) {
    const std::string command = std::string("python3 '") + ZORV_SOURCE_DIR +
                                "/tests/integration/screenshots_play_check.py' '" + ZORV_SOURCE_DIR +
                                "/scripts/screenshots'";
    const int status = std::system(command.c_str());
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << " (its failed cases are on stderr)";
}
