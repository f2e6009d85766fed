// The real program on a virtual X display: started beside a stand-in tree, its screen read back
// with xwd and checked for the stand-in colours, the mouse moved onto a menu item with xdotool,
// then ended from outside. Skips when Xvfb, xwd or xdotool is not installed (CI installs them).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "standin_tool.h"
#include "xvfb_server.h"

#ifndef ZORV_PROGRAM
#error "ZORV_PROGRAM must name the program"
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

uint32_t Big32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

// A 24- or 32-bit ZPixmap xwd dump; an empty picture when it is anything else.
Screenshot ReadXwd(const std::string& bytes) {
    Screenshot s;
    if (bytes.size() < 100) return s;
    const uint32_t headerSize = Big32(bytes, 0), format = Big32(bytes, 8), width = Big32(bytes, 16),
                   height = Big32(bytes, 20), byteOrder = Big32(bytes, 28), bpp = Big32(bytes, 44),
                   bytesPerLine = Big32(bytes, 48), colours = Big32(bytes, 76);
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    if (format != 2 || (bpp != 24 && bpp != 32) || width == 0 || height == 0 || width > 8192 || height > 8192) return s;
    const size_t pixelBytes = bpp / 8;
    if (size_t(bytesPerLine) < pixelBytes * width) return s;
    if (start + size_t(bytesPerLine) * height > bytes.size()) return s;
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(height);
    s.pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const size_t p = start + size_t(y) * bytesPerLine + size_t(x) * pixelBytes;
            const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data() + p);
            const size_t o = pixelBytes == 4 && byteOrder != 0 ? 1 : 0;
            const uint32_t v = byteOrder == 0 ? (uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0])
                                              : (uint32_t(b[o]) << 16 | uint32_t(b[o + 1]) << 8 | b[o + 2]);
            s.pixels[size_t(y) * width + x] = v;
        }
    }
    return s;
}

class XvfbSmokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("Xvfb") || !HaveTool("xwd") || !HaveTool("xdotool")) GTEST_SKIP() << "Xvfb, xwd or xdotool missing";
        char pattern[] = "/tmp/zorv-xvfb-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(standin_test::WriteStandinTree(dir_.string()));
        fs::copy_file(ZORV_PROGRAM, dir_ / "zorv");
        ASSERT_TRUE(xvfb_.Start("1280x720x24", [](const std::string& display) {
            return std::system(("DISPLAY=" + display + " xdotool getdisplaygeometry > /dev/null 2>&1").c_str()) == 0;
        })) << "Xvfb did not start";
    }
    void TearDown() override {
        if (game_ > 0) {
            kill(game_, SIGKILL);
            waitpid(game_, nullptr, 0);
        }
        xvfb_.Stop();
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    // A system file the program cannot write: every save point tells it in a box.
    void MakeSystemFileAFolder() const { fs::create_directory(dir_ / "zorv000.dat"); }
    void StartGame() {
        deadline_ = std::chrono::steady_clock::now() + 480s;
        game_ = fork();
        if (game_ == 0) {
            setenv("DISPLAY", xvfb_.display().c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            unsetenv("SDL_VIDEODRIVER");
            if (chdir(dir_.c_str()) != 0) _exit(122);
            if (!freopen((dir_ / "stderr.txt").c_str(), "w", stderr)) _exit(120);
            execl((dir_ / "zorv").c_str(), "zorv", static_cast<char*>(nullptr));
            _exit(121);
        }
    }
    std::string GameErrors() const {
        std::ifstream in(dir_ / "stderr.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool TraceHas(const std::string& line) const {
        std::ifstream in(dir_ / "zorv-test-trace.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str().find(line) != std::string::npos;
    }
    Screenshot Shot(const std::string& name) const {
        const fs::path file = dir_ / (name + ".xwd");
        std::system(("DISPLAY=" + xvfb_.display() + " xwd -root -silent > '" + file.string() + "'").c_str());
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return ReadXwd(s.str());
    }
    void MoveMouse(int x, int y) const {
        std::system(("DISPLAY=" + xvfb_.display() + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)).c_str());
    }
    // What a command prints on its standard output, run against the test's display.
    std::string Output(const std::string& command) const {
        std::string out;
        if (FILE* p = popen(("DISPLAY=" + xvfb_.display() + " " + command + " 2>/dev/null").c_str(), "r")) {
            char buf[256];
            while (fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        return out;
    }
    void Xdotool(const std::string& args) const { Output("xdotool " + args); }
    // The first mapped top-level window whose name begins with the given text; 0 when none.
    unsigned long WindowNamed(const std::string& name) const {
        return std::strtoul(Output("xdotool search --onlyvisible --name '^" + name + "'").c_str(), nullptr, 10);
    }
    unsigned long FocusWindow() const { return std::strtoul(Output("xdotool getwindowfocus -f").c_str(), nullptr, 10); }
    // Clicks OK on each message box as it comes, until none comes within the wait; the number
    // answered.
    int AnswerBoxes(std::chrono::milliseconds firstWait, std::chrono::milliseconds laterWait) {
        int answered = 0;
        for (auto wait = firstWait;; wait = laterWait) {
            const auto until = std::chrono::steady_clock::now() + wait;
            unsigned long box = 0;
            while ((box = WindowNamed("ZRV-ERROR")) == 0 && std::chrono::steady_clock::now() < until && !GameEnded())
                std::this_thread::sleep_for(100ms);
            if (box == 0) return answered;
            std::map<std::string, int> g;
            std::istringstream shell(Output("xdotool getwindowgeometry --shell " + std::to_string(box)));
            for (std::string line; std::getline(shell, line);)
                if (line.find('=') != std::string::npos) g[line.substr(0, line.find('='))] = std::atoi(line.c_str() + line.find('=') + 1);
            Click(g["X"] + g["WIDTH"] / 2, g["Y"] + g["HEIGHT"] - 26);
            ++answered;
            // A click that came too soon for the box is made again.
            const auto limit = std::chrono::steady_clock::now() + 5s;
            WaitFor([&] { return WindowNamed("ZRV-ERROR") != box || std::chrono::steady_clock::now() > limit; }, 100ms);
        }
    }
    // A click as a hand makes it: the pointer comes to rest over the place first, so that the
    // window under it has seen it arrive.
    void Click(int x, int y) const {
        Xdotool("mousemove " + std::to_string(x - 8) + " " + std::to_string(y - 4));
        std::this_thread::sleep_for(100ms);
        Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(200ms);
        Xdotool("click 1");
    }
    // Whether the program has ended; its exit status is kept.
    bool GameEnded() {
        int status = 0;
        if (game_ > 0 && waitpid(game_, &status, WNOHANG) == game_) {
            game_ = -1;
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        }
        return game_ <= 0;
    }
    // Polls until done() holds. Every wait is on what the test checks, however long a loaded
    // machine takes; it gives up only when the program has ended, or at a safety limit for the
    // whole test far beyond any load (below ctest's own time-out).
    template <class Done>
    bool WaitFor(Done done, std::chrono::milliseconds poll) {
        while (!done()) {
            if (GameEnded() || std::chrono::steady_clock::now() > deadline_) return done();
            std::this_thread::sleep_for(poll);
        }
        return true;
    }
    // Polls as WaitFor does until done() holds, for no longer than the limit.
    template <class Done>
    bool WaitWithin(std::chrono::seconds limit, Done done) {
        const auto until = std::chrono::steady_clock::now() + limit;
        return WaitFor([&] { return done() || std::chrono::steady_clock::now() > until; }, 100ms) && done();
    }
    // Presses Alt+F4 and answers each box that comes after it: true when the program ended
    // within a minute.
    bool EndedByAltF4() {
        Xdotool("key alt+F4");
        return WaitWithin(60s, [&] {
            AnswerBoxes(0ms, 0ms);
            return game_ <= 0;
        });
    }
    // Waits for the program's end; -1 when it has not ended by the safety limit.
    int WaitForExit() {
        while (!GameEnded()) {
            if (std::chrono::steady_clock::now() > deadline_) return -1;
            std::this_thread::sleep_for(50ms);
        }
        return exitStatus_;
    }
    // The screen point of a point of the 800x600 picture: full screen on the 16:9 display the
    // picture is scaled by 1.2 into the middle 960x720, black bars on either side.
    static int sx(int x) { return 160 + x * 6 / 5; }
    static int sy(int y) { return y * 6 / 5; }
    // The share of the sampled pixels of the rectangle close to the colour.
    static double Share(const Screenshot& s, int l, int t, int r, int b, uint32_t colour) {
        int near = 0, all = 0;
        for (int y = t; y < b; y += 4) {
            for (int x = l; x < r; x += 4) {
                const uint32_t p = s.At(x, y);
                int d = 0;
                for (int sh = 0; sh < 24; sh += 8) d += std::abs(int((p >> sh) & 0xFF) - int((colour >> sh) & 0xFF));
                near += d < 48;
                ++all;
            }
        }
        return all ? double(near) / all : 0.0;
    }
    fs::path dir_;
    xvfb_test::Server xvfb_;
    pid_t game_ = -1;
    int exitStatus_ = -1;
    std::chrono::steady_clock::time_point deadline_;
};

TEST_F(XvfbSmokeTest, TheTitleShowsItsStandInColoursAndASignalEndsTheProgram) {
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return TraceHas("first frame presented"); }, 50ms))
        << (game_ > 0 ? std::string("no first frame")
                       : "the program ended first with " + std::to_string(exitStatus_) + ": " + GameErrors());
    // Past the splash and the title's intro: the menu over the title's dark blue, black bars on
    // either side of the picture.
    Screenshot title;
    WaitFor(
        [&] {
            title = Shot("title");
            return title.width == 1280 && Share(title, sx(20), sy(20), sx(280), sy(580), 0x25254A) > 0.8 &&
                   Share(title, sx(292), sy(324), sx(508), sy(348), 0x24406A) > 0.5;
        },
        500ms);
    ASSERT_EQ(title.width, 1280);
    ASSERT_EQ(title.height, 720);
    EXPECT_GT(Share(title, sx(20), sy(20), sx(280), sy(580), 0x25254A), 0.8) << "title background, left";
    EXPECT_GT(Share(title, sx(520), sy(20), sx(780), sy(580), 0x25254A), 0.8) << "title background, right";
    EXPECT_GT(Share(title, sx(292), sy(324), sx(508), sy(348), 0x24406A), 0.5) << "login item";
    EXPECT_GT(Share(title, 0, 0, 156, 720, 0x000000), 0.99) << "left bar";
    EXPECT_GT(Share(title, 1124, 0, 1280, 720, 0x000000), 0.99) << "right bar";
    // The item under the mouse lights up: the window's pixels reach the picture's.
    MoveMouse(sx(400), sy(336));
    const bool lit = WaitFor(
        [&] {
            title = Shot("hover");
            return Share(title, sx(292), sy(324), sx(508), sy(348), 0x4C7CC8) > 0.5;
        },
        100ms);
    EXPECT_TRUE(lit) << "login item under the mouse";
    // A signal closes the window: the shutdown runs and the program ends with 0.
    ASSERT_TRUE(game_ > 0) << "the program ended before the signal";
    kill(game_, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_TRUE(TraceHas("shutdown"));
}

// Boxes in a row on a server with no window manager: a user made while no save can be written.
// After the boxes the game's window has the keyboard focus again, frames are presented again
// (the login panel lists the new user, the boxes' picture gone), a key reaches the game (Alt+F4
// closes it), and no X error came of the boxes: the shutdown runs and the program ends with 0.
TEST_F(XvfbSmokeTest, AfterMessageBoxesInARowTheGameHasTheKeyboardAndEndsWell) {
    MakeSystemFileAFolder();
    StartGame();
    const auto shown = [&](const char* name, auto test) {
        return WaitFor(
            [&] {
                AnswerBoxes(0ms, 0ms);  // boxes of the start-up, before the title or over it
                const Screenshot s = Shot(name);
                return s.width == 1280 && test(s);
            },
            300ms);
    };
    ASSERT_TRUE(shown("title", [&](const Screenshot& s) {
        return Share(s, sx(292), sy(324), sx(508), sy(348), 0x24406A) > 0.5 || Share(s, sx(292), sy(324), sx(508), sy(348), 0x4C7CC8) > 0.5;
    })) << "the title's login item; the program " << (game_ > 0 ? "runs" : "ended: " + GameErrors());
    // Login, create, a name and Return.
    Click(sx(400), sy(336));
    std::this_thread::sleep_for(1500ms);
    Click(sx(466), sy(416));
    std::this_thread::sleep_for(500ms);
    Xdotool("type --delay 60 Boxes");
    std::this_thread::sleep_for(300ms);
    Xdotool("key Return");
    const int boxes = AnswerBoxes(60s, 3s);
    EXPECT_GE(boxes, 1) << "a box tells the save failed";
    ASSERT_TRUE(game_ > 0) << "the program ended after the boxes with " << exitStatus_ << ": " << GameErrors();
    const unsigned long window = WindowNamed("ZORV");
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(WaitWithin(20s, [&] { return FocusWindow() == window; }))
        << "the keyboard focus is on window " << FocusWindow() << ", the game's is " << window;
    // The user list's first row holds the name in yellow; the boxes' white face has gone.
    EXPECT_TRUE(WaitWithin(20s, [&] {
        const Screenshot s = Shot("login");
        return s.width == 1280 && Share(s, sx(300), sy(82), sx(400), sy(96), 0xEFF001) > 0.01 &&
               Share(s, sx(100), sy(220), sx(700), sy(330), 0xFFFFFF) < 0.3;
    })) << "the login panel with the new user";
    // The shutdown's save tells its failure in a box too.
    ASSERT_TRUE(EndedByAltF4()) << "Alt+F4 ended the program";
    EXPECT_EQ(WaitForExit(), 0) << GameErrors();
    EXPECT_TRUE(TraceHas("shutdown"));
    EXPECT_EQ(GameErrors().find("X Error"), std::string::npos) << GameErrors();
    EXPECT_EQ(GameErrors().find("X error"), std::string::npos) << GameErrors();
}

// A box of the start (an empty user file is told as damaged) whose window another client
// closes, as a tool that closes windows does on a server with no window manager: the box counts
// as closed by its close button, the start goes on to the title with the keyboard on the game,
// and Alt+F4 ends it with 0. X errors of the box's gone window may be written (SDL's own
// requests on it), none of anything else.
TEST_F(XvfbSmokeTest, ABoxWhoseWindowIsClosedFromOutsideLetsTheGameGoOn) {
    fs::create_directory(dir_ / "UserData");
    std::ofstream(dir_ / "UserData" / "zorv.usr").close();
    StartGame();
    unsigned long box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = WindowNamed("ZRV-ERROR")) != 0; }, 100ms))
        << "the start's box; the program " << (game_ > 0 ? "runs" : "ended: " + GameErrors());
    std::this_thread::sleep_for(300ms);
    Xdotool("windowclose " + std::to_string(box));
    EXPECT_TRUE(WaitWithin(60s, [&] {
        const Screenshot s = Shot("title");
        return s.width == 1280 && (Share(s, sx(292), sy(324), sx(508), sy(348), 0x24406A) > 0.5 ||
                                   Share(s, sx(292), sy(324), sx(508), sy(348), 0x4C7CC8) > 0.5);
    })) << "the title's login item; the program " << (game_ > 0 ? "runs" : "ended: " + GameErrors());
    ASSERT_TRUE(game_ > 0) << "the program ended with " << exitStatus_ << ": " << GameErrors();
    EXPECT_EQ(WindowNamed("ZRV-ERROR"), 0u) << "a box is still up";
    const unsigned long window = WindowNamed("ZORV");
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(WaitWithin(20s, [&] { return FocusWindow() == window; }))
        << "the keyboard focus is on window " << FocusWindow() << ", the game's is " << window;
    ASSERT_TRUE(EndedByAltF4()) << "Alt+F4 ended the program";
    EXPECT_EQ(WaitForExit(), 0) << GameErrors();
    EXPECT_TRUE(TraceHas("shutdown"));
    char gone[32];
    std::snprintf(gone, sizeof gone, "resource 0x%lx)", box);
    std::istringstream lines(GameErrors());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("X error") != std::string::npos || line.find("X Error") != std::string::npos) {
            EXPECT_NE(line.find(gone), std::string::npos) << line;
        }
    }
}

}  // namespace
