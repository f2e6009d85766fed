// The real program on a virtual X display: started beside a stand-in tree, its screen read back
// with xwd and checked for the stand-in colours, then ended from outside. Skips when Xvfb or xwd
// is not installed (CI installs it).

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
        if (!HaveTool("Xvfb") || !HaveTool("xwd")) GTEST_SKIP() << "Xvfb or xwd missing";
        char pattern[] = "/tmp/zorv-xvfb-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const std::string cmd = std::string("'") + ZORV_STANDIN_ASSETS + "' '" + dir_.string() + "' > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        fs::copy_file(ZORV_PROGRAM, dir_ / "zorv");
        // A display number of our own, from the process id.
        display_ = ":" + std::to_string(100 + getpid() % 800);
        xvfb_ = fork();
        if (xvfb_ == 0) {
            if (!freopen("/dev/null", "w", stderr)) _exit(120);
            execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(121);
        }
        for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + display_.substr(1)); ++i) std::this_thread::sleep_for(50ms);
    }
    void TearDown() override {
        if (game_ > 0) {
            kill(game_, SIGKILL);
            waitpid(game_, nullptr, 0);
        }
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    void StartGame() {
        game_ = fork();
        if (game_ == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            unsetenv("SDL_VIDEODRIVER");
            if (chdir(dir_.c_str()) != 0) _exit(122);
            if (!freopen((dir_ / "stderr.txt").c_str(), "w", stderr)) _exit(120);
            execl((dir_ / "zorv").c_str(), "zorv", static_cast<char*>(nullptr));
            _exit(121);
        }
    }
    bool TraceHas(const std::string& line) const {
        std::ifstream in(dir_ / "zorv-test-trace.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str().find(line) != std::string::npos;
    }
    Screenshot Shot(const std::string& name) const {
        const fs::path file = dir_ / (name + ".xwd");
        std::system(("DISPLAY=" + display_ + " xwd -root -silent > '" + file.string() + "'").c_str());
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return ReadXwd(s.str());
    }
    // Waits for the program's end; -1 when it has not ended in time.
    int WaitForExit(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(game_, &status, WNOHANG) == game_) {
                game_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }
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
    std::string display_;
    pid_t xvfb_ = -1, game_ = -1;
};

TEST_F(XvfbSmokeTest, TheTitleShowsItsStandInColoursAndASignalEndsTheProgram) {
    StartGame();
    for (int i = 0; i < 600 && !TraceHas("first frame presented"); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(TraceHas("first frame presented"));
    // Past the splash and the title's intro: the menu over the title's dark blue, the window's
    // 800x600 in the display's corner.
    Screenshot title;
    for (int i = 0; i < 60; ++i) {
        title = Shot("title");
        if (title.width == 1024 && Share(title, 20, 300, 280, 580, 0x25254A) > 0.8 &&
            Share(title, 372, 246, 654, 282, 0x24406A) > 0.5)
            break;
        std::this_thread::sleep_for(500ms);
    }
    ASSERT_EQ(title.width, 1024);
    EXPECT_GT(Share(title, 20, 300, 280, 580, 0x25254A), 0.8) << "title background";
    EXPECT_GT(Share(title, 372, 246, 654, 282, 0x24406A), 0.5) << "login item";
    EXPECT_GT(Share(title, 0, 620, 1024, 768, 0x000000), 0.99) << "outside the window";
    // A signal closes the window: the shutdown runs and the program ends with 0.
    kill(game_, SIGTERM);
    EXPECT_EQ(WaitForExit(30s), 0);
    EXPECT_TRUE(TraceHas("shutdown"));
}

}  // namespace
