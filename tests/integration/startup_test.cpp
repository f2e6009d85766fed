// Starts the real program beside a stand-in asset tree and ends it from outside.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A stand-in tree with the program copied into it; the program's test trace tells how far a run got.
class GameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zorv-integration-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::string cmd = std::string(ZORV_STANDIN_ASSETS) + " " + dir_.string() + " > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        fs::copy_file(ZORV_PROGRAM, dir_ / "zorv");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Trace() const { return ReadText(dir_ / "zorv-test-trace.log"); }

    // Starts the program on the off-screen driver with stderr going to a file.
    pid_t Start() {
        pid_t pid = fork();
        if (pid == 0) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::string err = (dir_ / "stderr.txt").string();
            if (!freopen(err.c_str(), "w", stderr)) _exit(120);
            std::string program = (dir_ / "zorv").string();
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(121);
        }
        return pid;
    }

    // Waits for the program's end; -1 when it has not ended in time (it is then killed).
    static int WaitForExit(pid_t pid, std::chrono::seconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            std::this_thread::sleep_for(20ms);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }

    bool WaitForTrace(const std::string& text, std::chrono::seconds limit) const {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Trace().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    fs::path dir_;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The program starts in full screen (the default options), presents frames from its logic step
// on the off-screen driver, and a signal closes the window: the shutdown runs once, exit code 0.
TEST_F(GameFolder, PresentsFramesThenSignalsCloseTheWindowAndShutDownOnce) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        fs::remove(dir_ / "zorv-test-trace.log");
        pid_t pid = Start();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForTrace("first frame presented", 60s)) << Trace() << ReadText(dir_ / "stderr.txt");
        std::this_thread::sleep_for(300ms);  // about ten logic steps
        kill(pid, sig);
        EXPECT_EQ(WaitForExit(pid, 60s), 0) << ReadText(dir_ / "stderr.txt");
        std::vector<std::string> lines = Lines(Trace());
        ASSERT_EQ(lines.size(), 5u) << Trace();
        EXPECT_EQ(lines[0], "device full screen");
        EXPECT_EQ(lines[1], "message loop");
        EXPECT_EQ(lines[2], "first frame presented");
        EXPECT_EQ(lines[3], "shutdown");
        int frames = 0;
        ASSERT_EQ(std::sscanf(lines[4].c_str(), "frames presented %d", &frames), 1) << lines[4];
        EXPECT_GE(frames, 2);
    }
}

TEST_F(GameFolder, MissingDataFileShowsTheErrorAndEndsWithZero) {
    fs::remove(dir_ / "zorvdat.pr6");
    pid_t pid = Start();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, 60s), 0);
    std::string err = ReadText(dir_ / "stderr.txt");
    EXPECT_NE(err.find("ZRV-ERROR"), std::string::npos) << err;
    EXPECT_NE(err.find("再インストールを行ってください。"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir_ / "zorv-test-trace.log"));
}

}  // namespace
