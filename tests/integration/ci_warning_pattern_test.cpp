// The pattern .ci/run fails a build on: every form a compiler or linker prints a warning in, wherever
// the checkout lies, and none of the other lines a build or a test run prints.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// True when the pattern matches the line (grep -E, as .ci/run uses it). The line goes through a pipe,
// so test processes running side by side share no file; the checkout's folder goes through the
// environment, so no quote or dollar in its path changes the command.
bool IsBuildWarning(const std::string& line) {
    setenv("ZORV_CHECKOUT", ZORV_SOURCE_DIR, 1);
    const std::string command = "bash -c '. \"$ZORV_CHECKOUT/.ci/build-warning\" && grep -Eq \"$build_warning\"'";
    FILE* pipe = popen(command.c_str(), "w");
    if (pipe == nullptr) {
        ADD_FAILURE() << command;
        return false;
    }
    std::fprintf(pipe, "%s\n", line.c_str());
    const int status = pclose(pipe);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) <= 1) << command;
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(CiBuildWarning, MatchesTheCompilersAndLinkersFormsWhereverTheCheckoutLies) {
    const char* warnings[] = {
        "src/app/a.cpp:1:13: warning: unused variable 'x' [-Wunused-variable]",
        "/work/main/src/app/a.cpp:12: warning: no newline at end of file",
        "a b/w.cpp:1:13: warning: unused variable",
        "/home/dev/my games/zorv/src/platform/window.h:40:5: warning: 'int f()' declared 'static'",
        "/usr/bin/ld: warning: libfoo.so.1, needed by libbar.so, not found",
        "/usr/bin/ld: /work/a b/build/x.o: warning: relocation in read-only section",
        "/usr/bin/ld.gold: warning: hidden symbol",
        "/work/a b/build/x.o:(.text+0x1c): warning: the use of `tmpnam' is dangerous",
        "libzorv_base.a(files.cpp.o):(.text+0x10): warning: gets is dangerous",
        "collect2: warning: something",
        "lto-wrapper: warning: using serial compilation of 3 LTRANS jobs",
        "c++: warning: argument unused during compilation",
        "clang++-14: warning: argument unused during compilation: '-pthread'",
        "<command-line>: warning: \"ZORV_X\" redefined",
        "<command line>:2:9: warning: 'ZORV_X' macro redefined [-Wmacro-redefined]",
        "cc1plus: warning: command-line option '-Wstrict-prototypes' is valid for C/ObjC but not for C++",
        "g++: warning: w.o: linker input file unused because linking not done",
        "/usr/bin/ld: warning: /work/a b/build/s.o: missing .note.GNU-stack section implies executable stack",
        "/usr/bin/ld: /work/a b/build/libx.a(r.o): warning: relocation in read-only section `.text'",
        "/usr/bin/ld:/work/a b/link.ld:2: warning: redeclaration of memory region `ram'",
        "ld:link.ld:2: warning: redeclaration of memory region `ram'",
        "ld.lld: warning: unknown -z value: foo",
        "/work/a b/build/x.o:x.cpp:function zorv::Foo::Bar(int): warning: the use of `tmpnam' is dangerous",
        "/work/a b/build/libx.a(u.o):u.c:function f: warning: the use of `tmpnam' is dangerous",
        "x.o:function f: warning: the use of `tmpnam' is dangerous",
        "/work/a b/build/x.o(.text+0x1): warning: the use of `tmpnam' is dangerous",
    };
    for (const char* line : warnings) EXPECT_TRUE(IsBuildWarning(line)) << line;
}

TEST(CiBuildWarning, LeavesOtherProgramsLinesAlone) {
    const char* others[] = {
        "libEGL warning: DRI2: failed to authenticate",
        "W: some package tool warning: nothing to do",
        "  a.cpp:1:13: warning: quoted in a test's own output",
        "[ 12%] Building CXX object src/app/CMakeFiles/zorv_app.dir/a b.cpp.o",
        "In file included from /work/a b/src/app/a.cpp:3:",
        "/work/a b/src/app/a.cpp:3:10: error: 'x' was not declared",
        "12/300 Test #12: WarningTest.Something ............   Passed    0.01 sec",
        "warning: a line of its own",
        "<command-line>: note: this is the location of the previous definition",
        "/usr/bin/ld: /work/a b/build/x.o: in function `zorv::Foo::Bar(int)':",
    };
    for (const char* line : others) EXPECT_FALSE(IsBuildWarning(line)) << line;
}

}  // namespace
