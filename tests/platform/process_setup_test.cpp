#include "platform/process_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The software rasteriser's thread count, as the process set-up leaves it for the GL driver to read.
TEST(ProcessSetUp, SoftwareRasteriserThreadsAreTwoUnlessTheUserSetThem) {
    struct Case {
        const char* before;  // null: not set
        const char* after;
    };
    const Case cases[] = {{nullptr, "2"}, {"5", "5"}, {"1", "1"}};
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        // Each case in a fresh process, so that the test's own environment is left as it was.
        EXPECT_EXIT(
            {
                if (c.before)
                    setenv("LP_NUM_THREADS", c.before, 1);
                else
                    unsetenv("LP_NUM_THREADS");
                platform::SetUpProcess();
                const char* now = std::getenv("LP_NUM_THREADS");
                std::exit(now != nullptr && std::strcmp(now, c.after) == 0 ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << (c.before ? c.before : "unset");
    }
}

}  // namespace
