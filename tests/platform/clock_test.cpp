#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, FakeClockDrivesTimeAndSleep) {
    {
        platform::FakeClock clock(0xFFFFFFF0u);
        EXPECT_EQ(platform::TimeGetTime(), 0xFFFFFFF0u);
        platform::Sleep(0x20);
        EXPECT_EQ(platform::TimeGetTime(), 0x10u);  // wraps like the 32-bit timer
        EXPECT_EQ(clock.Slept(), 0x20u);
    }
    // The real clock is back and moves forward.
    uint32_t a = platform::TimeGetTime();
    platform::Sleep(2);
    EXPECT_GE(platform::TimeGetTime() - a, 1u);
}

}  // namespace
