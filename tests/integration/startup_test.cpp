// Starts the real program beside a stand-in asset tree and ends it from outside.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "resources/archive_writer.h"
#include "resources/lzss_packer.h"
#include "resources/resource_archive.h"
#include "standin_tool.h"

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
        ASSERT_TRUE(standin_test::WriteStandinTree(dir_.string()));
        fs::copy_file(ZORV_PROGRAM, dir_ / "zorv");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Trace() const { return ReadText(dir_ / "zorv-test-trace.log"); }

    // Starts the program on the off-screen driver with stderr going to a file.
    pid_t Start() { return StartWith({{"SDL_VIDEODRIVER", "offscreen"}}); }

    // Starts the program with the given environment changes (an empty value removes the
    // variable), dummy audio and stderr going to a file.
    pid_t StartWith(const std::vector<std::pair<std::string, std::string>>& env) {
        pid_t pid = fork();
        if (pid == 0) {
            for (const auto& [name, value] : env) {
                if (value.empty())
                    unsetenv(name.c_str());
                else
                    setenv(name.c_str(), value.c_str(), 1);
            }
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

    // The option words of the system file beside the program; empty when there is none.
    std::vector<uint32_t> SystemFileWords() const {
        auto payload = LzssPacker::GetInstance()->LoadPackedFile(dir_.c_str(), "zorv000.dat", nullptr);
        std::vector<uint32_t> words;
        if (!payload || payload->size() != 276) return words;
        for (size_t i = 0; i < 5; ++i) {
            const uint8_t* b = payload->data() + 4 * i;
            words.push_back(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        }
        return words;
    }

    // Runs the program until its first frame, then ends it with a signal; the trace's lines.
    std::vector<std::string> RunUntilFirstFrameThenSignal(int sig);

    // Runs the program and expects the data-file error: its message on stderr and exit code 0.
    void ExpectDataFileError() {
        pid_t pid = Start();
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, 60s), 0);
        const std::string err = ReadText(dir_ / "stderr.txt");
        EXPECT_NE(err.find("ZRV-ERROR"), std::string::npos) << err;
        EXPECT_NE(err.find("再インストールを行ってください。"), std::string::npos) << err;
    }

    fs::path dir_;
};

const std::vector<uint32_t> kDefaultWords = {0x000B2052, 0x01844A02, 0x04000040, 0x40000DDD, 0x81FCF0EF};

// The trace's lines, without the "screen S O" notes of screen changes, which these tests do not
// follow.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("screen ", 0) != 0) lines.push_back(line);
    return lines;
}

// The program starts in full screen (the default options), presents frames from its logic step
// on the off-screen driver, and a signal closes the window: the shutdown runs once, exit code 0.
TEST_F(GameFolder, PresentsFramesThenSignalsCloseTheWindowAndShutDownOnce) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        fs::remove(dir_ / "zorv-test-trace.log");
        fs::remove(dir_ / "zorv-test-pictures.log");
        pid_t pid = Start();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForTrace("first frame presented", 60s)) << Trace() << ReadText(dir_ / "stderr.txt");
        std::this_thread::sleep_for(300ms);  // about ten logic steps
        kill(pid, sig);
        EXPECT_EQ(WaitForExit(pid, 60s), 0) << ReadText(dir_ / "stderr.txt");
        // The splash's first picture is noted once, apart from the trace.
        EXPECT_EQ(ReadText(dir_ / "zorv-test-pictures.log"), "first picture 1\n");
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

std::vector<std::string> GameFolder::RunUntilFirstFrameThenSignal(int sig) {
    fs::remove(dir_ / "zorv-test-trace.log");
    pid_t pid = Start();
    EXPECT_GT(pid, 0);
    if (pid <= 0) return {};
    EXPECT_TRUE(WaitForTrace("first frame presented", 60s)) << Trace() << ReadText(dir_ / "stderr.txt");
    kill(pid, sig);
    EXPECT_EQ(WaitForExit(pid, 60s), 0) << ReadText(dir_ / "stderr.txt");
    return Lines(Trace());
}

// The first start, without a system file, runs with the default words and the shutdown saves
// them; a system file with full screen clear gives a window, switched to before the window shows,
// and the next save keeps the mode.
TEST_F(GameFolder, SystemFileCarriesTheOptionsAcrossRuns) {
    ASSERT_FALSE(fs::exists(dir_ / "zorv000.dat"));
    std::vector<std::string> lines = RunUntilFirstFrameThenSignal(SIGTERM);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "device full screen");
    EXPECT_EQ(SystemFileWords(), kDefaultWords);

    std::vector<uint32_t> windowed = kDefaultWords;
    windowed[0] &= ~0x80000u;
    windowed[2] |= 0x1u;
    std::vector<uint8_t> payload(276, 0);
    for (size_t i = 0; i < 5; ++i)
        for (size_t b = 0; b < 4; ++b) payload[4 * i + b] = static_cast<uint8_t>(windowed[i] >> (8 * b));
    ASSERT_TRUE(LzssPacker::GetInstance()->SavePackedFile(dir_.c_str(), "zorv000.dat", payload.data(), payload.size()));
    lines = RunUntilFirstFrameThenSignal(SIGTERM);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "device windowed");
    EXPECT_EQ(SystemFileWords(), windowed);
}

TEST_F(GameFolder, MissingDataFileShowsTheErrorAndEndsWithZero) {
    fs::remove(dir_ / "zorvdat.pr6");
    ExpectDataFileError();
    EXPECT_FALSE(fs::exists(dir_ / "zorv-test-trace.log"));
}

// The bytes of a file.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Writes the archive again with one entry's content cut to its first half.
void DamageArchiveEntry(const fs::path& archive, const std::string& damaged) {
    const std::vector<uint8_t> image = ReadBytes(archive);
    ASSERT_GE(image.size(), 32u);
    const uint32_t count = image[0] | image[1] << 8 | image[2] << 16 | uint32_t{image[3]} << 24;
    ArchiveWriter writer;
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
        const char* field = reinterpret_cast<const char*>(image.data() + 32 + 272 * size_t{i});
        const std::string name(field, strnlen(field, 260));
        auto data = ResourceArchive::LoadFromArchiveImage(image.data(), image.size(), name);
        ASSERT_TRUE(data.has_value()) << name;
        if (name == damaged) {
            data->resize(data->size() / 2);
            found = true;
        }
        ASSERT_TRUE(writer.Add(name, *data));
    }
    ASSERT_TRUE(found) << damaged;
    ASSERT_TRUE(writer.Write(archive.string()));
}

// A resource archive without a readable directory is a damaged installation: the data-file
// error, exit code 0, and nothing started.
TEST_F(GameFolder, DamagedArchiveShowsTheDataFileError) {
    const fs::path archive = dir_ / "zorv1000.pr6";
    const std::vector<uint8_t> good = ReadBytes(archive);
    ASSERT_GT(good.size(), 100000u);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"directory cut", std::vector<uint8_t>(good.begin(), good.begin() + 1000)},
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"no entries", std::vector<uint8_t>(32, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(archive, c.bytes);
        ExpectDataFileError();
        EXPECT_FALSE(fs::exists(dir_ / "zorv-test-trace.log"));
    }
}

// A model of the match table that cannot be read is the data-file error before the title, not a
// match that cannot be played.
TEST_F(GameFolder, DamagedTableModelShowsTheDataFileErrorBeforeTheTitle) {
    DamageArchiveEntry(dir_ / "zorv1000.pr6", "\x90\x9d\x94\x76.x");  // 雀牌.x
    ExpectDataFileError();
    EXPECT_EQ(Trace().find("message loop"), std::string::npos) << Trace();
}

// A cursor animation that cannot be read leaves the system's pointer in its place; the game runs.
TEST_F(GameFolder, DamagedCursorFallsBackToTheSystemPointer) {
    DamageArchiveEntry(dir_ / "zorv1000.pr6", "zrv_cursor02.pa8");
    std::vector<std::string> lines = RunUntilFirstFrameThenSignal(SIGTERM);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "system pointer"), lines.end()) << Trace();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "first frame presented"), lines.end()) << Trace();
}

// Without a display the program says so on stderr and ends with a non-zero code; it never runs
// invisibly on the off-screen or dummy driver unless one was asked for by name.
TEST_F(GameFolder, NoDisplayIsReportedAndEndsNonZero) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> env;
    } cases[] = {
        {"no display, no driver named", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}},
        {"an X driver with no X server",
         {{"DISPLAY", ":987"}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}}},
        {"a display that is not there", {{"DISPLAY", ":987"}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir_ / "zorv-test-trace.log");
        pid_t pid = StartWith(c.env);
        ASSERT_GT(pid, 0);
        int code = WaitForExit(pid, 60s);
        EXPECT_GT(code, 0);
        EXPECT_LT(code, 256);  // an exit of its own, not a signal or the time limit
        std::string err = ReadText(dir_ / "stderr.txt");
        EXPECT_NE(err.find("display"), std::string::npos) << err;
        EXPECT_EQ(Trace().find("message loop"), std::string::npos) << Trace();
    }
}

}  // namespace
