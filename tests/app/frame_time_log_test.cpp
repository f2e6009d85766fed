/*
 * Checks the frame time log against a real temporary file by comparing the file's whole text with
 * the expected lines. The fixture makes an empty file for each of its tests and deletes it
 * afterwards, so the text holds just what that test logged. Unusable paths are tested without the
 * fixture.
 */
#include "app/frame_time_log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FrameTimeLogTest : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zorv_frame_times_XXXXXX";
        const int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        // mkstemp also opens the file, but just its unique name is needed here.
        close(fd);
        path_ = tmpl;
    }
    void TearDown() override { std::remove(path_.c_str()); }
    std::string path_;
};

TEST_F(FrameTimeLogTest, EachFrameIsALineOfItsTimeRedrawnShareAndDrawsReadableAtOnce) {
    FrameTimeLog log(path_.c_str());
    ASSERT_TRUE(log.Active());
    log.Add(12.5, 480000, 480000, 212);
    EXPECT_EQ(ReadAll(path_), "12.500 1.0000 212\n");  // before the log closes
    log.Add(1.25, 4800, 480000, 18);
    // The share is the second argument over the third, as 4800 / 480000 = 0.0100 above; a zero
    // total must give 0.0000.
    log.Add(0.5, 100, 0, 1);  // no back buffer known: no share
    EXPECT_EQ(ReadAll(path_), "12.500 1.0000 212\n1.250 0.0100 18\n0.500 0.0000 1\n");
}

TEST_F(FrameTimeLogTest, AnotherRunAppendsToTheFile) {
    { FrameTimeLog(path_.c_str()).Add(2.0, 1, 2, 3); }
    { FrameTimeLog(path_.c_str()).Add(4.0, 2, 2, 5); }
    EXPECT_EQ(ReadAll(path_), "2.000 0.5000 3\n4.000 1.0000 5\n");
}

TEST(FrameTimeLog, WithoutAPathNothingIsLogged) {
    for (const char* path : {static_cast<const char*>(nullptr), "", "/nonexistent-folder/frames.log"}) {
        FrameTimeLog log(path);
        EXPECT_FALSE(log.Active()) << (path ? path : "null");
        log.Add(1.0, 1, 1, 1);  // harmless
    }
}

}  // namespace
