// The main window's style on a real X server (Xvfb): a window has its caption and system menu
// around an 800x600 client area, whatever the back buffer's size; full screen is borderless.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gpu.h"
#include "platform/window.h"

namespace {

using namespace platform;

intptr_t IgnoreMessages(const Message&) { return 0; }

class WindowStyleTest : public ::testing::Test {
protected:
    // One X server for the program, on a display number drawn from the process id (servers that
    // pick the lowest free number race each other when started at once). A server that does not
    // answer is replaced, a few times.
    static void SetUpTestSuite() {
        for (int attempt = 0; attempt < 8 && display_.empty(); ++attempt) {
            const int number = 100 + (static_cast<int>(getpid()) * 7 + attempt * 131) % 800;
            if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) continue;
            StartServer(number);
            if (display_.empty()) continue;
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                return;
            }
            TearDownTestSuite();
            display_.clear();
        }
    }
    static void StartServer(int number) {
        int fds[2];
        if (pipe(fds) != 0) return;
        server_ = fork();
        if (server_ == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            char display[16];
            std::snprintf(display, sizeof display, ":%d", number);
            // -noreset: the server would otherwise restart, refusing clients meanwhile, each time
            // its last client leaves.
            execlp("Xvfb", "Xvfb", display, "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[16] = {};
        ssize_t n = server_ > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
        close(fds[0]);
        if (n <= 0) {
            TearDownTestSuite();
            return;
        }
        char display[16];
        std::snprintf(display, sizeof display, ":%d", number);
        display_ = display;
    }
    static void TearDownTestSuite() {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
        server_ = -1;
    }
    void SetUp() override {
        if (display_.empty()) {
            if (std::getenv("CI") != nullptr) FAIL() << "Xvfb could not be started";
            GTEST_SKIP() << "no Xvfb on this system";
        }
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
        ASSERT_TRUE(OpenMainWindow(IgnoreMessages, 800, 600)) << SDL_GetError();
        adapter_ = Adapter::Create(GpuBackend::OpenGL);
    }
    void TearDown() override {
        device_.reset();
        DestroyMainWindow();
        ResetMessageQueue();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool CreateDevice(bool windowed, uint32_t width, uint32_t height) {
        device_.reset();
        PresentParams pp;
        pp.backBufferWidth = width;
        pp.backBufferHeight = height;
        pp.windowed = windowed;
        pp.enableAutoDepthStencil = true;
        device_ = adapter_->CreateDevice(DeviceType::Hal, MainSdlWindow(), pp);
        if (device_) SDL_PumpEvents();
        return device_ != nullptr;
    }
    static uint32_t Flags() { return SDL_GetWindowFlags(MainSdlWindow()); }

    static inline pid_t server_ = -1;
    static inline std::string display_;
    std::unique_ptr<Adapter> adapter_;
    std::unique_ptr<Device> device_;
};

TEST_F(WindowStyleTest, WindowedHasItsFrameFullScreenIsBorderless) {
    const struct {
        bool windowed;
        uint32_t width, height;
    } steps[] = {{false, 800, 600}, {true, 800, 600}, {false, 640, 480}, {true, 640, 480}, {true, 512, 384}};
    for (const auto& s : steps) {
        ASSERT_TRUE(CreateDevice(s.windowed, s.width, s.height)) << SDL_GetError();
        const std::string what = (s.windowed ? "window " : "full screen ") + std::to_string(s.width);
        if (s.windowed) {
            EXPECT_EQ(Flags() & SDL_WINDOW_FULLSCREEN, 0u) << what;
            EXPECT_EQ(Flags() & SDL_WINDOW_BORDERLESS, 0u) << what;
            int w = 0, h = 0;
            SDL_GetWindowSize(MainSdlWindow(), &w, &h);
            EXPECT_EQ(w, 800) << what;
            EXPECT_EQ(h, 600) << what;
        } else {
            EXPECT_NE(Flags() & SDL_WINDOW_FULLSCREEN, 0u) << what;
            EXPECT_NE(Flags() & SDL_WINDOW_BORDERLESS, 0u) << what;
        }
    }
}

}  // namespace
