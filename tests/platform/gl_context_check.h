#pragma once
// What a GL test does when no OpenGL context can be made: on a developer's machine it skips;
// with the CI variable set it fails, so a broken GL stack cannot pass as green.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace gl_test {

inline bool RunningUnderCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
}

}  // namespace gl_test

// Skips the test, or fails it under CI, with the given message stream.
#define ZORV_GL_UNAVAILABLE(message)                               \
    do {                                                           \
        if (gl_test::RunningUnderCi()) {                           \
            FAIL() << "no OpenGL context under CI: " << message;   \
        } else {                                                   \
            GTEST_SKIP() << message;                               \
        }                                                          \
    } while (0)
