// The main window on a real X server (Xvfb): a window has its caption and system menu around an
// 800x600 client area, whatever the back buffer's size; full screen is borderless. What the
// window shows after each present is the back buffer, however little of it changed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gpu.h"
#include "platform/text_encoding.h"
#include "platform/window.h"
#include "platform/x11_errors.h"
#include "xvfb_server.h"

// After the rest: X's headers define short macro names that others use.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <epoxy/glx.h>

namespace {

using namespace platform;

intptr_t IgnoreMessages(const Message&) { return 0; }

class WindowStyleTest : public ::testing::Test {
protected:
    // One X server for the program; one the program's SDL cannot reach is replaced, a few times.
    static void SetUpTestSuite() {
        server_.Start("1024x768x24", [](const std::string& display) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return true;
        });
    }
    // A suite after this one starts a server of its own.
    static void TearDownTestSuite() { server_.Stop(); }
    void SetUp() override {
        if (server_.display().empty()) {
            if (std::getenv("CI") != nullptr) FAIL() << "Xvfb could not be started";
            GTEST_SKIP() << "no Xvfb on this system";
        }
        // As the program starts video: its X error handler first, so that SDL puts it back when
        // video ends, before the errors of its last requests are read.
        SurviveWindowSystemErrors();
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

    static inline xvfb_test::Server server_;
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

struct ColourV {
    float x, y, z, rhw;
    uint32_t diffuse;
};

// An opaque rectangle of one colour in back-buffer pixels.
void FillRect(Device& d, float x, float y, float w, float h, uint32_t colour) {
    d.SetTexture(0, nullptr);
    d.SetVertexShader(kFvfXyzRhw | kFvfDiffuse);
    const ColourV v[4] = {{x, y, 0, 1, colour}, {x + w, y, 0, 1, colour}, {x, y + h, 0, 1, colour}, {x + w, y + h, 0, 1, colour}};
    d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ColourV));
}

// A frame of stripes (so that no two rows or columns look alike) with sprites over it.
struct Sprite {
    float x, y, w, h;
    uint32_t colour;
};
void DrawScene(Device& d, uint32_t width, uint32_t height, const std::vector<Sprite>& sprites) {
    d.BeginScene();
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF203040, 1.0f, 0);
    d.SetRenderState(kRsLighting, 0);
    d.SetRenderState(kRsZEnable, 0);
    d.SetRenderState(kRsAlphaBlendEnable, 0);
    d.SetRenderState(kRsCullMode, kCullNone);
    for (uint32_t x = 0; x < width; x += 24) FillRect(d, float(x), 0, 9, float(height), 0xFF000000u | (x * 0x010305u & 0xFFFFFF));
    for (uint32_t y = 0; y < height; y += 20) FillRect(d, 0, float(y), float(width), 5, 0xFF000000u | (y * 0x050301u & 0xFFFFFF));
    for (const Sprite& s : sprites) FillRect(d, s.x, s.y, s.w, s.h, s.colour);
    d.EndScene();
}

class WindowPresentTest : public WindowStyleTest {
protected:
    // The window's pixels as the X server holds them, 0xRRGGBB.
    static std::vector<uint32_t> WindowPixels(int* width, int* height) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        std::vector<uint32_t> px;
        if (!SDL_GetWindowWMInfo(MainSdlWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return px;
        Display* display = info.info.x11.display;
        XSync(display, False);
        XWindowAttributes attributes;
        XGetWindowAttributes(display, info.info.x11.window, &attributes);
        *width = attributes.width;
        *height = attributes.height;
        XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (!image) return px;
        px.resize(static_cast<size_t>(attributes.width) * attributes.height);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                px[static_cast<size_t>(y) * attributes.width + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
        XDestroyImage(image);
        return px;
    }
    // Paints a rectangle of the window through X, behind the GL device's back.
    static void PaintWindow(int x, int y, int w, int h, unsigned long colour) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(MainSdlWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return;
        Display* display = info.info.x11.display;
        GC gc = XCreateGC(display, info.info.x11.window, 0, nullptr);
        XSetForeground(display, gc, colour);
        XFillRectangle(display, info.info.x11.window, gc, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XFreeGC(display, gc);
        XSync(display, False);
    }
    static bool CanCopyPartOfTheBackBuffer() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(MainSdlWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return false;
        Display* display = info.info.x11.display;
        return epoxy_has_glx(display) && epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer");
    }
    // Shows the window and lets the server map it, so that it holds what is presented.
    void ShowWindow() {
        ShowMainWindow(true);
        Message msg;
        for (int i = 0; i < 20; ++i) {
            PeekMessage(&msg);
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (SDL_GetWindowWMInfo(MainSdlWindow(), &info)) XSync(info.info.x11.display, False);
        }
    }
    // The first pixel where the window differs from the back buffer, as text; empty when none.
    // The window's row and column 0 show the back buffer's row and column 1 (sprites never draw
    // row and column 0).
    std::string WindowAgainstBackBuffer() {
        std::vector<uint32_t> back;
        uint32_t bw = 0, bh = 0;
        if (!device_->ReadBackBuffer(&back, &bw, &bh)) return "no back buffer";
        int ww = 0, wh = 0;
        const std::vector<uint32_t> window = WindowPixels(&ww, &wh);
        if (window.empty() || ww != int(bw) || wh != int(bh)) return "window " + std::to_string(ww) + "x" + std::to_string(wh);
        for (size_t i = 0; i < back.size(); ++i) {
            const uint32_t want = back[std::max<size_t>(i / bw, 1) * bw + std::max<size_t>(i % bw, 1)] & 0xFFFFFF;
            if (want != window[i])
                return std::string("(") + std::to_string(i % bw) + ", " + std::to_string(i / bw) + ") shows " + std::to_string(window[i]) +
                       ", the back buffer holds " + std::to_string(want);
        }
        return std::string();
    }
};

TEST_F(WindowPresentTest, TheWindowShowsTheBackBufferAfterEveryPartlyChangedFrame) {
    ASSERT_TRUE(CreateDevice(true, 800, 600)) << SDL_GetError();
    ShowWindow();
    Device& d = *device_;
    // Frames that change in a small place: a sprite moving by a pixel, by many, to the edges
    // and off them; two sprites far apart changing at once; a frame the same as the one before.
    std::vector<std::vector<Sprite>> frames;
    const float kAt[][2] = {{100, 200}, {101, 200}, {102.5f, 200}, {130, 200}, {0, 200}, {780, 200}, {795, 200},
                            {810, 200}, {400, 0},   {403, 0},   {400, 592},   {400, 595}};
    for (const auto& at : kAt) frames.push_back({{at[0], at[1], 12, 10, 0xFFFF4020}});
    frames.push_back({{5, 5, 8, 8, 0xFF10FF10}, {770, 570, 20, 20, 0xFF1010FF}});
    frames.push_back({{6, 5, 8, 8, 0xFF10FF10}, {770, 571, 20, 20, 0xFFFF10FF}});
    frames.push_back(frames.back());
    frames.push_back({{0, 0, 800, 600, 0xFF808080}});  // the whole frame changes
    frames.push_back({{300, 0, 3, 600, 0xFF000000}});  // a tall thin change
    for (size_t i = 0; i < frames.size(); ++i) {
        DrawScene(d, 800, 600, frames[i]);
        ASSERT_EQ(d.Present(), kGpuOk);
        EXPECT_EQ(WindowAgainstBackBuffer(), "") << "frame " << i;
    }
    if (!CanCopyPartOfTheBackBuffer()) {
        if (std::getenv("CI") != nullptr) FAIL() << "no GLX_MESA_copy_sub_buffer";
        GTEST_SKIP() << "no GLX_MESA_copy_sub_buffer: every present is whole";
    }
    // A small change is shown by copying only its part: what X painted elsewhere stays, and the
    // changed part shows the back buffer.
    PaintWindow(600, 20, 30, 30, 0x00FF00);
    DrawScene(d, 800, 600, {{200, 400, 10, 10, 0xFFFFFFFF}});
    ASSERT_EQ(d.Present(), kGpuOk);
    int ww = 0, wh = 0;
    const std::vector<uint32_t> window = WindowPixels(&ww, &wh);
    ASSERT_EQ(window.size(), 800u * 600u);
    EXPECT_EQ(window[30 * 800 + 610], 0x00FF00u) << "the whole frame was presented";
    EXPECT_EQ(window[405 * 800 + 205], 0xFFFFFFu);
    // A window the system asks to paint again gets the whole of it.
    ShowMainWindow(true);
    ASSERT_EQ(d.Present(), kGpuOk);
    EXPECT_EQ(WindowAgainstBackBuffer(), "");
}

// A window made wider than the back buffer shows it between black bars, from the frame after
// the resize on, even when the frames that follow are all the same.
TEST_F(WindowPresentTest, AfterTheWindowIsResizedItShowsTheBackBufferBetweenBars) {
    // Resized before the device's first present, as a window manager may do when it places or
    // frames a new window.
    ASSERT_TRUE(CreateDevice(true, 800, 600)) << SDL_GetError();
    SDL_SetWindowSize(MainSdlWindow(), 900, 600);
    ShowWindow();
    Device& d = *device_;
    for (int frame = 0; frame < 3; ++frame) {
        DrawScene(d, 800, 600, {{100, 100, 12, 10, 0xFFFF4020}});
        ASSERT_EQ(d.Present(), kGpuOk);
        if (frame == 0) continue;  // the first present may reach the window before it has its new size
        std::vector<uint32_t> back;
        uint32_t bw = 0, bh = 0;
        ASSERT_TRUE(d.ReadBackBuffer(&back, &bw, &bh));
        int ww = 0, wh = 0;
        const std::vector<uint32_t> window = WindowPixels(&ww, &wh);
        ASSERT_EQ(ww, 900);
        ASSERT_EQ(wh, 600);
        size_t differing = 0, first = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 900; ++x) {
                const uint32_t want =
                    x < 50 || x >= 850 ? 0u : back[size_t(std::max(y, 1)) * 800 + size_t(std::max(x - 50, 1))] & 0xFFFFFF;
                if (window[static_cast<size_t>(y) * 900 + x] != want && differing++ == 0) first = static_cast<size_t>(y) * 900 + x;
            }
        EXPECT_EQ(differing, 0u) << "frame " << frame << ": first at (" << first % 900 << ", " << first / 900 << ")";
    }
}

// A back buffer of another size than the window is scaled into it, or set in it between bars: a
// partly changed frame shows the same pixels as presenting the whole of it.
TEST_F(WindowPresentTest, AScaledOrBarredPartlyChangedFrameShowsWhatAWholePresentShows) {
    const struct {
        bool windowed;
        uint32_t width, height;
        int windowWidth;  // the window made this wide after the device, or 0
    } kSetups[] = {{true, 640, 480, 0}, {false, 800, 600, 0}, {true, 800, 600, 900}, {true, 640, 480, 700}};
    for (const auto& setup : kSetups) {
        const std::string what = std::to_string(setup.width) + (setup.windowed ? " in a window " : " full screen ") +
                                 std::to_string(setup.windowWidth);
        ASSERT_TRUE(CreateDevice(setup.windowed, setup.width, setup.height)) << SDL_GetError();
        if (setup.windowWidth) SDL_SetWindowSize(MainSdlWindow(), setup.windowWidth, 600);
        ShowWindow();
        Device& d = *device_;
        // The first present may reach the window before it has its new size.
        DrawScene(d, setup.width, setup.height, {});
        ASSERT_EQ(d.Present(), kGpuOk);
        const float w = float(setup.width), h = float(setup.height);
        const std::vector<std::vector<Sprite>> frames = {{{100, 100, 12, 10, 0xFFFF4020}},
                                                         {{101, 100, 12, 10, 0xFFFF4020}},
                                                         {{103, 101, 12, 10, 0xFFFF4020}},
                                                         {{0, 0, 7, 7, 0xFF10FF10}, {w - 10, h - 10, 10, 10, 0xFF1010FF}},
                                                         {{1, 1, 7, 7, 0xFF10FF10}, {w - 7, h - 7, 7, 7, 0xFFFFFF10}}};
        for (size_t i = 0; i < frames.size(); ++i) {
            DrawScene(d, setup.width, setup.height, frames[i]);
            ASSERT_EQ(d.Present(), kGpuOk);
            int ww = 0, wh = 0;
            const std::vector<uint32_t> partly = WindowPixels(&ww, &wh);
            ASSERT_FALSE(partly.empty()) << what;
            ShowMainWindow(true);  // the next present is whole
            ASSERT_EQ(d.Present(), kGpuOk);
            const std::vector<uint32_t> whole = WindowPixels(&ww, &wh);
            ASSERT_EQ(whole.size(), partly.size()) << what;
            size_t differing = 0, first = 0;
            for (size_t p = 0; p < whole.size(); ++p)
                if (whole[p] != partly[p] && differing++ == 0) first = p;
            EXPECT_EQ(differing, 0u) << what << ", frame " << i << ": first at (" << first % ww << ", " << first / ww
                                     << ") of " << ww << "x" << wh;
        }
    }
}

// The colours of a band along each edge of the back buffer.
struct EdgeColours {
    uint32_t left, right, top, bottom;
};
constexpr int kEdgeBand = 8;
constexpr uint32_t kClearColour = 0xFF000000;
// A frame of a band along each edge (the rows' bands over the columns') around grey, from row and
// column `from` on (before them the clear colour stays, as where sprites never reach), with the
// rectangle changed, when there is one, filled with the colour changed.
void DrawEdgeBands(Device& d, uint32_t width, uint32_t height, const EdgeColours& c, const Vec4* changed,
                   uint32_t changedColour, int from = 0) {
    const float w = float(width), h = float(height), b = float(kEdgeBand), f = float(from);
    const Vec4 picture{f, f, w, h}, left{f, f, b, h}, right{w - b, f, w, h}, top{f, f, w, b}, bottom{f, h - b, w, h};
    d.BeginScene();
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, kClearColour, 1.0f, 0);
    d.Clear(1, &picture, kClearTarget, 0xFF404040, 1.0f, 0);
    d.Clear(1, &left, kClearTarget, c.left, 1.0f, 0);
    d.Clear(1, &right, kClearTarget, c.right, 1.0f, 0);
    d.Clear(1, &top, kClearTarget, c.top, 1.0f, 0);
    d.Clear(1, &bottom, kClearTarget, c.bottom, 1.0f, 0);
    // A line across each band at column and row 2, so that the picture's first columns and rows
    // are not all alike and a pixel showing texel 1 alone differs from one blending 1 and 2.
    const Vec4 column2{2, f, 3, h}, row2{f, 2, w, 3};
    d.Clear(1, &column2, kClearTarget, 0xFFF0F0F0, 1.0f, 0);
    d.Clear(1, &row2, kClearTarget, 0xFF101010, 1.0f, 0);
    if (changed) d.Clear(1, changed, kClearTarget, changedColour, 1.0f, 0);
    d.EndScene();
}

// The picture's four edge lines in the window (the letterbox rectangle r of a width x height
// back buffer) against the back buffer's edge texels (the left and top ones in column and row
// `from`): each window pixel on an edge must show the colour of the edge texel it maps to, away
// from the corners and from where the colour changes along the edge (there the filter blends
// two). Returns the first that does not, as text.
std::string EdgesAgainstBackBuffer(const std::vector<uint32_t>& window, int ww, const PresentRect& r,
                                   const std::vector<uint32_t>& back, int bw, int bh, int from) {
    const auto texel = [&](int x, int y) { return back[static_cast<size_t>(y) * bw + x] & 0xFFFFFF; };
    const auto pixel = [&](int x, int y) { return window[static_cast<size_t>(y) * ww + x]; };
    // The texel a pixel's centre maps to along an axis of n texels shown as m pixels.
    const auto mapTo = [](int p, int n, int m) { return std::clamp(int((p + 0.5) * n / m), 0, n - 1); };
    struct Edge {
        const char* name;
        bool vertical;  // a column of the window
        int windowLine, texelLine;
    } edges[] = {{"left", true, r.x, from},
                 {"right", true, r.x + r.width - 1, bw - 1},
                 {"top", false, r.y, from},
                 {"bottom", false, r.y + r.height - 1, bh - 1}};
    for (const Edge& e : edges) {
        const int pixels = e.vertical ? r.height : r.width, texels = e.vertical ? bh : bw;
        for (int p = 0; p < pixels; ++p) {
            const int t = mapTo(p, texels, pixels);
            if (t < kEdgeBand + 2 || t >= texels - kEdgeBand - 2) continue;
            const auto along = [&](int k) { return e.vertical ? texel(e.texelLine, k) : texel(k, e.texelLine); };
            // Where the edge changes colour nearby, the filter blends the two.
            if (along(t - 2) != along(t) || along(t + 2) != along(t)) continue;
            const int x = e.vertical ? e.windowLine : r.x + p, y = e.vertical ? r.y + p : e.windowLine;
            if (pixel(x, y) != along(t)) {
                char text[160];
                std::snprintf(text, sizeof text, "%s edge: (%d, %d) shows %06X, its edge texel holds %06X", e.name, x, y,
                              pixel(x, y), along(t));
                return text;
            }
        }
    }
    return std::string();
}

// The texels a window pixel's filter reads along an axis of n texels shown as m pixels, [*first,
// *last]: the present reads nothing before texel 1's centre (sprites never reach row and column
// 0), so the pixels before it show texel 1 alone.
void PresentedTexels(int p, int n, int m, int* first, int* last) {
    if (n == m) {
        *first = *last = std::max(p, 1);
        return;
    }
    // Twice m times the texel coordinate of the pixel's centre, texel centres on whole numbers.
    const int64_t u = int64_t(2 * p + 1) * n - m;
    if (u <= 2 * m) {
        *first = *last = 1;
        return;
    }
    *first = std::min(int(u / (2 * m)), n - 1);
    *last = std::min(u % (2 * m) ? *first + 1 : *first, n - 1);
}

// The two outermost lines along each edge of the picture in the window, corners and all: each
// pixel must lie, channel by channel, between the texels its filter reads (so no pixel on an
// edge shows the clear colour of row and column 0, nor a blend with it). Returns the first that
// does not, as text.
std::string EdgesShowOnlyThePicture(const std::vector<uint32_t>& window, int ww, const PresentRect& r,
                                    const std::vector<uint32_t>& back, int bw, int bh) {
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            if (x >= 2 && x < r.width - 2 && y >= 2 && y < r.height - 2) continue;
            int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            PresentedTexels(x, bw, r.width, &x1, &x2);
            PresentedTexels(y, bh, r.height, &y1, &y2);
            const uint32_t shown = window[static_cast<size_t>(r.y + y) * ww + r.x + x];
            for (int shift = 0; shift < 24; shift += 8) {
                int low = 255, high = 0;
                for (int ty = y1; ty <= y2; ++ty)
                    for (int tx = x1; tx <= x2; ++tx) {
                        const int v = int(back[static_cast<size_t>(ty) * bw + tx] >> shift & 0xFF);
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                const int v = int(shown >> shift & 0xFF);
                if (v < low || v > high) {
                    char text[200];
                    std::snprintf(text, sizeof text, "(%d, %d) shows %06X, its filter reads texels %d..%d, %d..%d",
                                  r.x + x, r.y + y, shown, x1, x2, y1, y2);
                    return text;
                }
            }
        }
    return std::string();
}

// The two texels a window pixel's filter blends along an axis of n texels shown as m pixels, and
// the second's weight in 1/(2m) steps: nothing is read before texel 1's centre.
void FilterWeights(int p, int n, int m, int* first, int* second, int64_t* weight) {
    if (n == m) {
        *first = *second = std::max(p, 1);
        *weight = 0;
        return;
    }
    const int64_t u = std::max<int64_t>(int64_t(2 * p + 1) * n - m, 2 * int64_t(m));
    *first = std::min(int(u / (2 * m)), n - 1);
    *second = std::min(*first + 1, n - 1);
    *weight = u % (2 * m);
}

// The outermost lines along each edge of the picture in the window, corners and all (as many as
// the scaling makes show texel 1 alone, and more): each pixel must show, channel by channel, the
// filter's blend of the texels it reads, within rounding. Returns the first that does not, as text.
std::string EdgesShowTheFilteredPicture(const std::vector<uint32_t>& window, int ww, const PresentRect& r,
                                        const std::vector<uint32_t>& back, int bw, int bh) {
    constexpr int kLines = 6, kRounding = 4;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            if (x >= kLines && x < r.width - kLines && y >= kLines && y < r.height - kLines) continue;
            int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            int64_t wx = 0, wy = 0;
            FilterWeights(x, bw, r.width, &x1, &x2, &wx);
            FilterWeights(y, bh, r.height, &y1, &y2, &wy);
            const int64_t sx = 2 * int64_t(r.width), sy = 2 * int64_t(r.height);
            const uint32_t shown = window[static_cast<size_t>(r.y + y) * ww + r.x + x];
            const auto at = [&](int tx, int ty, int shift) { return int64_t(back[size_t(ty) * bw + tx] >> shift & 0xFF); };
            for (int shift = 0; shift < 24; shift += 8) {
                const int64_t sum = ((sx - wx) * at(x1, y1, shift) + wx * at(x2, y1, shift)) * (sy - wy) +
                                    ((sx - wx) * at(x1, y2, shift) + wx * at(x2, y2, shift)) * wy;
                const double want = double(sum) / double(sx * sy);
                const int v = int(shown >> shift & 0xFF);
                if (v < want - kRounding || v > want + kRounding) {
                    char text[200];
                    std::snprintf(text, sizeof text, "(%d, %d) shows %06X, its filter makes %.1f of texels %d..%d, %d..%d at bit %d",
                                  r.x + x, r.y + y, shown, want, x1, x2, y1, y2, shift);
                    return text;
                }
            }
        }
    return std::string();
}

// The first window pixel outside the picture's rectangle r that is not black, as text.
std::string BarsAreBlack(const std::vector<uint32_t>& window, int ww, int wh, const PresentRect& r) {
    for (int y = 0; y < wh; ++y)
        for (int x = 0; x < ww; ++x)
            if ((x < r.x || x >= r.x + r.width || y < r.y || y >= r.y + r.height) && window[size_t(y) * ww + x] != 0) {
                char text[120];
                std::snprintf(text, sizeof text, "bar pixel (%d, %d) shows %06X", x, y, window[size_t(y) * ww + x]);
                return text;
            }
    return std::string();
}

// A scaled or one-to-one picture covers the whole window: its edge rows and columns show the
// back buffer's edge texels, whether the frame was presented whole or only a part of it that
// touches an edge was. A picture drawn from row and column 1 on (row and column 0 left in the
// clear colour, as sprites leave them) reaches the window's edges too. The pixels along the edges
// show the filter's blend of the texels they read, and bars around a picture that does not fill
// the window stay black.
TEST_F(WindowPresentTest, ThePictureReachesEveryEdgeOfTheWindowWholeAndInPart) {
    const struct {
        bool windowed;
        uint32_t width, height;
        int windowWidth, windowHeight;  // the window made this size after the device, or 0
        bool inPart;                    // a small change is presented by copying only its part
    } kSetups[] = {{false, 800, 600, 0, 0, true},      // 25 texels make 32 pixels
                   {false, 640, 480, 0, 0, true},      // 5 make 8
                   {true, 800, 600, 0, 0, true},       // one to one
                   {true, 800, 600, 917, 688, false},  // no small whole ratio: presented whole
                   {true, 640, 480, 800, 600, true},
                   {false, 512, 384, 0, 0, true},      // 1 makes 2
                   {true, 800, 600, 1000, 760, true},  // 4 make 5, bars above and below
                   {true, 800, 600, 1000, 720, true},  // 5 make 6, bars left and right
                   {true, 800, 600, 640, 480, true}};  // 5 make 4
    const EdgeColours colours{0xFFE02010, 0xFF1020E0, 0xFF20D040, 0xFFE0D020};
    for (const auto& setup : kSetups)
        for (const int from : {0, 1}) {
            const std::string what = std::to_string(setup.width) + (setup.windowed ? " in a window " : " full screen ") +
                                     std::to_string(setup.windowWidth) + "x" + std::to_string(setup.windowHeight) +
                                     ", the picture from " + std::to_string(from);
            ASSERT_TRUE(CreateDevice(setup.windowed, setup.width, setup.height)) << SDL_GetError();
            if (setup.windowWidth) SDL_SetWindowSize(MainSdlWindow(), setup.windowWidth, setup.windowHeight);
            ShowWindow();
            Device& d = *device_;
            const float w = float(setup.width), h = float(setup.height), b = float(kEdgeBand), f = float(from);
            // Stretches of each edge, and a corner, changed alone in a frame.
            const Vec4 changes[] = {{f, 100, b, 160}, {w - b, 200, w, 260}, {300, f, 360, b}, {100, h - b, 170, h}, {f, f, 40, 30}};
            // The first present may reach the window before it has its new size; the second is whole.
            for (int i = 0; i < 2; ++i) {
                DrawEdgeBands(d, setup.width, setup.height, colours, nullptr, 0, from);
                ShowMainWindow(true);
                ASSERT_EQ(d.Present(), kGpuOk);
            }
            for (size_t i = 0; i <= std::size(changes); ++i) {
                const bool whole = i == 0;
                int ww = 0, wh = 0;
                WindowPixels(&ww, &wh);
                const PresentRect r = LetterboxRect(ww, wh, int(setup.width), int(setup.height));
                // A mark X paints in the middle stays where only a part is copied.
                const bool inPart = !whole && setup.inPart && CanCopyPartOfTheBackBuffer();
                if (inPart) PaintWindow(r.x + r.width / 2, r.y + r.height / 2, 2, 2, 0x00FF00);
                if (!whole) DrawEdgeBands(d, setup.width, setup.height, colours, &changes[i - 1], 0xFFFF00FF, from);
                ASSERT_EQ(d.Present(), kGpuOk);
                std::vector<uint32_t> back;
                uint32_t bw = 0, bh = 0;
                ASSERT_TRUE(d.ReadBackBuffer(&back, &bw, &bh));
                const std::vector<uint32_t> window = WindowPixels(&ww, &wh);
                ASSERT_EQ(window.size(), size_t(ww) * wh) << what;
                if (setup.windowWidth) {
                    ASSERT_EQ(std::make_pair(ww, wh), std::make_pair(setup.windowWidth, setup.windowHeight)) << what;
                }
                const std::string frame = what + (whole ? ", whole" : ", change " + std::to_string(i));
                if (inPart) {
                    EXPECT_EQ(window[size_t(r.y + r.height / 2) * ww + r.x + r.width / 2], 0x00FF00u)
                        << frame << ": presented whole";
                }
                EXPECT_EQ(EdgesAgainstBackBuffer(window, ww, r, back, int(bw), int(bh), from), "") << frame;
                EXPECT_EQ(EdgesShowOnlyThePicture(window, ww, r, back, int(bw), int(bh)), "") << frame;
                EXPECT_EQ(EdgesShowTheFilteredPicture(window, ww, r, back, int(bw), int(bh)), "") << frame;
                EXPECT_EQ(BarsAreBlack(window, ww, wh, r), "") << frame;
                // Back to the bands, shown whole.
                DrawEdgeBands(d, setup.width, setup.height, colours, nullptr, 0, from);
                ShowMainWindow(true);
                ASSERT_EQ(d.Present(), kGpuOk);
            }
        }
}

// A back buffer only one texel wide (or high) still has a texel 1 along its other side: the
// window's first pixels along that side show it, as they do for every other size, and nothing of
// row or column 0 (left in another colour, as sprites leave them) shows anywhere.
TEST_F(WindowPresentTest, ABackBufferOfOneRowOrColumnShowsTexelOneAlongItsOtherSide) {
    const struct {
        uint32_t width, height;
    } kSizes[] = {{800, 1}, {1, 600}, {400, 1}, {1, 300}};
    constexpr uint32_t kPicture = 0xFF3080C0, kEdge = 0xFFF0E010;
    for (const auto& size : kSizes) {
        const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height);
        ASSERT_TRUE(CreateDevice(true, size.width, size.height)) << SDL_GetError();
        ShowWindow();
        Device& d = *device_;
        const float w = float(size.width), h = float(size.height);
        const Vec4 column0{0, 0, 1, h}, row0{0, 0, w, 1};
        d.BeginScene();
        d.Clear(0, nullptr, kClearTarget | kClearZBuffer, kPicture, 1.0f, 0);
        if (size.width > 1) d.Clear(1, &column0, kClearTarget, kEdge, 1.0f, 0);
        if (size.height > 1) d.Clear(1, &row0, kClearTarget, kEdge, 1.0f, 0);
        d.EndScene();
        ShowMainWindow(true);
        ASSERT_EQ(d.Present(), kGpuOk);
        int ww = 0, wh = 0;
        const std::vector<uint32_t> window = WindowPixels(&ww, &wh);
        ASSERT_EQ(window.size(), size_t(ww) * wh) << what;
        const PresentRect r = LetterboxRect(ww, wh, int(size.width), int(size.height));
        ASSERT_GT(r.width, 0) << what;
        ASSERT_GT(r.height, 0) << what;
        std::string first;
        for (int y = r.y; y < r.y + r.height && first.empty(); ++y)
            for (int x = r.x; x < r.x + r.width && first.empty(); ++x)
                if (window[size_t(y) * ww + x] != (kPicture & 0xFFFFFF)) {
                    char text[120];
                    std::snprintf(text, sizeof text, "(%d, %d) shows %06X", x, y, window[size_t(y) * ww + x]);
                    first = text;
                }
        EXPECT_EQ(first, "") << what << " in " << ww << "x" << wh;
        EXPECT_EQ(BarsAreBlack(window, ww, wh, r), "") << what;
    }
}

// The top-level window named title, found through a connection of its own; 0 when none is mapped.
Window FindMappedWindow(Display* display, const char* title) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(display, children[i], &name) && name != nullptr) {
            if (std::strcmp(name, title) == 0 && XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

// A message box over the main window shows on the X server exactly the face the program draws,
// its Japanese lines in the game's Gothic face, in front of the window; Return ends it.
TEST_F(WindowStyleTest, AMessageBoxShowsItsOwnFaceInFrontOfTheWindow) {
    ASSERT_TRUE(CreateDevice(true, 800, 600));
    ShowMainWindow(true);
    const std::string text = "ファイルを保存できませんでした。\n/tmp/UserData/zorv.usr\nPermission denied\n\n"
                             "内容はゲームの中に残っています。次の保存のときにもう一度書き込みます。";
    MessageBoxFace face;
    ASSERT_TRUE(DrawMessageBoxFace(text, kMbOk | kMbIconError, false, &face));
    std::atomic<int> outcome{0};  // 1 the box showed its face, -1 it did not within the wait
    std::thread watcher([&] {
        Display* display = XOpenDisplay(server_.display().c_str());
        if (display == nullptr) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int result = -1;
        while (std::chrono::steady_clock::now() < until && result < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const Window box = FindMappedWindow(display, "ZRV-ERROR");
            XWindowAttributes a;
            if (box == 0 || !XGetWindowAttributes(display, box, &a) || a.width != face.width || a.height != face.height)
                continue;
            // Read from the root: what is seen there, so the box is in front of the main window.
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(display, box, DefaultRootWindow(display), 0, 0, &x, &y, &child);
            XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(a.width),
                                      static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
            if (image == nullptr) continue;
            bool same = true;
            for (int py = 0; py < a.height && same; ++py)
                for (int px = 0; px < a.width && same; ++px)
                    same = (static_cast<uint32_t>(XGetPixel(image, px, py)) & 0xFFFFFF) ==
                           (face.pixels[static_cast<size_t>(py) * face.width + px] & 0xFFFFFF);
            XDestroyImage(image);
            if (same) result = 1;
        }
        XCloseDisplay(display);
        outcome = result;
        SDL_Event key;
        std::memset(&key, 0, sizeof key);
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_RETURN;
        SDL_PushEvent(&key);
    });
    EXPECT_EQ(MessageBox(Utf8ToCp932(text), "ZRV-ERROR", kMbOk | kMbIconError), kIdOk);
    watcher.join();
    EXPECT_EQ(outcome.load(), 1);
    // The glyphs are the face's own: every character of the text has one.
    EXPECT_GE(face.textLines, 5);
}


// The X window of an SDL window, and the display SDL talks to it on.
Window XWindowOf(SDL_Window* window, Display** display = nullptr) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    if (display != nullptr) *display = info.info.x11.display;
    return info.info.x11.window;
}

Window FocusOf(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

// The errors of the test's own X connection, kept apart from the program's. Xlib has one error
// handler for the whole process: this one takes the errors of the given connection and passes
// every other on to the handler it replaced, the program's.
class OwnXErrors {
public:
    explicit OwnXErrors(Display* own) {
        own_.store(own);
        count_.store(0);
        previous_ = XSetErrorHandler(Take);
    }
    ~OwnXErrors() {
        XSetErrorHandler(previous_);
        own_.store(nullptr);
    }
    static int Count() { return count_.load(); }

private:
    static int Take(Display* display, XErrorEvent* error) {
        if (display == own_.load()) {
            ++count_;
            return 0;
        }
        return previous_ != nullptr ? previous_(display, error) : 0;
    }
    static inline std::atomic<Display*> own_{nullptr};
    static inline std::atomic<int> count_{0};
    static inline XErrorHandler previous_ = nullptr;
};

// What a client of the test's own saw of one box: the top-level windows it saw map, from
// before the box was asked for until it was answered.
struct BoxSeen {
    int created = 0;            // top-level windows made, other than the program's main window
    int mapped = 0;             // top-level windows other than the program's main window
    bool keyDelivered = false;  // Return reached the first of them without an error
    bool closedByKey = false;   // and that window went away after it, with no other help
};

// Answers the first top-level window other than `main` that maps on the display with Return, a
// key press the server delivers to it from this client, as a keyboard's would be; the display
// watches the root's children from before the box is asked for. A box the key did not end is
// ended through the program's own queue after a while, so that the test goes on to tell it.
BoxSeen AnswerTheNextBox(Display* display, Window main, const std::atomic<bool>& boxReturned) {
    using Clock = std::chrono::steady_clock;
    BoxSeen seen;
    Window box = 0;
    bool sent = false, gone = false, helped = false;
    Clock::time_point mappedAt, sentAt;
    const auto read = [&] {
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == CreateNotify && e.xcreatewindow.window != main) {
                ++seen.created;
            } else if (e.type == MapNotify && e.xmap.window != main) {
                ++seen.mapped;
                if (box == 0) box = e.xmap.window, mappedAt = Clock::now();
            } else if (e.type == DestroyNotify && e.xdestroywindow.window == box && box != 0) {
                gone = true;
            }
        }
    };
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!boxReturned.load() && Clock::now() < until) {
        read();
        if (box != 0 && !sent && Clock::now() - mappedAt > std::chrono::milliseconds(100)) {
            const int before = OwnXErrors::Count();
            for (int type : {KeyPress, KeyRelease}) {
                XEvent e;
                std::memset(&e, 0, sizeof e);
                e.xkey.type = type;
                e.xkey.display = display;
                e.xkey.window = box;
                e.xkey.root = DefaultRootWindow(display);
                e.xkey.time = CurrentTime;
                e.xkey.same_screen = True;
                e.xkey.keycode = XKeysymToKeycode(display, XK_Return);
                XSendEvent(display, box, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
            }
            XSync(display, False);
            seen.keyDelivered = OwnXErrors::Count() == before;
            sent = true;
            sentAt = Clock::now();
        }
        if (sent && !helped && Clock::now() - sentAt > std::chrono::seconds(5)) {
            SDL_Event key;
            std::memset(&key, 0, sizeof key);
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_RETURN;
            SDL_PushEvent(&key);
            helped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The box's window went before the program's focus came back, so its end is in by now.
    XSync(display, False);
    read();
    seen.closedByKey = sent && gone && !helped;
    return seen;
}

// Reads the program's queue until the main window holds the X focus, as another client sees
// it, and the program was told it is active; false when that does not come within a while.
// *active carries the last activation the program was told.
bool FocusedAndActive(Display* watch, Window main, int* active) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        Message msg;
        while (PeekMessage(&msg)) {
            GetMessage(&msg);
            if (msg.kind == MessageKind::ActivateApp) *active = static_cast<int>(msg.wParam);
        }
        if (*active == 1 && FocusOf(watch) == main) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The wake-ups SDL sends while it waits for events: a client message of its own, sent over a
// second display connection to the newest window, which arrives on the main connection as an
// event. While a box is up the newest window is the box, so each one seen here was sent to a
// box, on a connection that keeps no order with the box's destruction on the main one: the
// server may take one after the box is gone, and that is an X error. Counted from the events
// SDL adds to its queue (each once: an event can be put back into the queue after a box).
class WakeUps {
public:
    explicit WakeUps(Display* own) {
        atom_ = XInternAtom(own, "_SDL_WAKEUP", False);
        serials_.clear();
        wasOn_ = SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY) == SDL_ENABLE;
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        SDL_AddEventWatch(See, nullptr);
    }
    ~WakeUps() {
        SDL_DelEventWatch(See, nullptr);
        if (!wasOn_) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    }
    static size_t Count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return serials_.size();
    }

private:
    static int See(void*, SDL_Event* e) {
        if (e->type != SDL_SYSWMEVENT || e->syswm.msg == nullptr || e->syswm.msg->subsystem != SDL_SYSWM_X11) return 0;
        const XEvent& x = e->syswm.msg->msg.x11.event;
        if (x.type == ClientMessage && x.xclient.message_type == atom_) {
            std::lock_guard<std::mutex> lock(mutex_);
            serials_.insert(x.xany.serial);
        }
        return 0;
    }
    static inline Atom atom_ = 0;
    static inline std::mutex mutex_;
    static inline std::set<unsigned long> serials_;
    bool wasOn_ = false;
};

// Ends video, so that SDL closes its display connections: the errors of its last requests on
// either of them, read only then, go to the program's handler, which writes them.
void CloseTheProgramsDisplayConnections() {
    DestroyMainWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A client of the test's own on the server that watches the root's children, as AnswerTheNextBox
// and DestroyTheNextBox read them; null when the display does not open.
Display* OpenRootWatcher(const std::string& name) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) return nullptr;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    return display;
}

// Shows an error box saying `utf8Text` while `client` (AnswerTheNextBox or DestroyTheNextBox)
// deals with it on a thread of its own through `display`; *answer is what MessageBox returned,
// the result what the client saw or did.
template <class Client>
auto BoxDealtWith(Client client, Display* display, Window main, const char* utf8Text, int* answer) {
    std::atomic<bool> returned{false};
    decltype(client(display, main, returned)) done;
    std::thread dealer([&] { done = client(display, main, returned); });
    *answer = MessageBox(Utf8ToCp932(utf8Text), "ZRV-ERROR", kMbOk | kMbIconError);
    returned = true;
    dealer.join();
    return done;
}

// Boxes in a row over the shown window with no window manager on the server. Each box takes the
// keyboard focus when it shows; once it is answered the window has the focus again, the
// program is told it is active again, and no X error came of the boxes (a wake-up sent to a box
// already destroyed, say): none is written up to the end of SDL's display connections, and no
// wake-up went to a box at all, since whether one becomes an error is the server's race.
TEST_F(WindowStyleTest, AfterEachMessageBoxTheWindowHasTheFocusAgainAndNoXErrorComes) {
    ASSERT_TRUE(CreateDevice(true, 800, 600));
    ShowMainWindow(true);
    Display* sdlDisplay = nullptr;
    const Window main = XWindowOf(MainSdlWindow(), &sdlDisplay);
    ASSERT_NE(main, 0u);
    Display* watch = XOpenDisplay(server_.display().c_str());
    ASSERT_NE(watch, nullptr);
    int active = 1;  // showing the window made the program active
    ASSERT_TRUE(FocusedAndActive(watch, main, &active)) << "the shown window has the focus before any box";
    // A client of the test's own watches the root's children; its errors are its own.
    Display* answerer = OpenRootWatcher(server_.display());
    ASSERT_NE(answerer, nullptr);
    const OwnXErrors ownErrors(answerer);
    const WakeUps wakeUps(watch);
    testing::internal::CaptureStderr();
    for (int box = 0; box < 4; ++box) {
        int answer = 0;
        const BoxSeen seen = BoxDealtWith(AnswerTheNextBox, answerer, main, "保存できませんでした。", &answer);
        EXPECT_EQ(answer, kIdOk);
        // One window from the moment the box shows until it is answered: a key or a click meant
        // for the box reaches it whenever it comes.
        EXPECT_EQ(seen.mapped, 1) << "box " << box << ": windows mapped";
        EXPECT_TRUE(seen.keyDelivered) << "box " << box << ": Return reached the box's window";
        EXPECT_TRUE(seen.closedByKey) << "box " << box << ": Return ended the box";
        EXPECT_TRUE(FocusedAndActive(watch, main, &active)) << "after box " << box << ": focus 0x" << std::hex
                                                            << FocusOf(watch) << ", window 0x" << main << std::dec
                                                            << ", active " << active;
    }
    XSync(sdlDisplay, False);
    // Everything the program's queue holds is in; then the connections end.
    Message msg;
    while (PeekMessage(&msg)) GetMessage(&msg);
    EXPECT_EQ(WakeUps::Count(), 0u) << "wake-ups sent to the boxes over SDL's second display connection";
    device_.reset();
    CloseTheProgramsDisplayConnections();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("X error"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("X Error"), std::string::npos) << errors;
    XCloseDisplay(watch);
    XCloseDisplay(answerer);
}

// What a client of the test's own did to one box: the window it destroyed, and whether the box
// had to be ended through the program's queue after all.
struct DestroyedBox {
    Window destroyed = 0;
    bool helped = false;
};

// Destroys the first top-level window other than `main` that maps on the display, a moment
// after it maps, as a tool that closes windows does; the display watches the root's children
// from before the box is asked for. A box still up after a while is ended through the
// program's own queue, so that the test goes on to tell it.
DestroyedBox DestroyTheNextBox(Display* display, Window main, const std::atomic<bool>& boxReturned) {
    using Clock = std::chrono::steady_clock;
    DestroyedBox done;
    const auto until = Clock::now() + std::chrono::seconds(20);
    Window box = 0;
    Clock::time_point mappedAt;
    while (!boxReturned.load() && Clock::now() < until) {
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == MapNotify && e.xmap.window != main && box == 0) box = e.xmap.window, mappedAt = Clock::now();
        }
        if (box != 0 && done.destroyed == 0 && Clock::now() - mappedAt > std::chrono::milliseconds(100)) {
            XDestroyWindow(display, box);
            XSync(display, False);
            done.destroyed = box;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!boxReturned.load()) {
        done.helped = true;
        SDL_Event key;
        std::memset(&key, 0, sizeof key);
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_RETURN;
        SDL_PushEvent(&key);
    }
    return done;
}

// A box whose window another client destroys (a tool that closes windows, with no window
// manager to ask) counts as answered by its close button: MessageBox returns what that button
// returns, the owner stays shown and has the focus again, and the program goes on (the next
// box is answered as ever). A box of the start, before the main window is there, lets the
// start go on to show the window with the focus. X errors may be written, each of SDL's own
// requests on the box's window that was gone, and none of anything else.
TEST_F(WindowStyleTest, ABoxWhoseWindowIsDestroyedFromOutsideIsClosedAndTheProgramGoesOn) {
    for (const bool owner : {true, false}) {
        const std::string what = owner ? "over the shown window" : "before the main window";
        if (owner) {
            if (!MainWindowExists()) {
                ASSERT_TRUE(OpenMainWindow(IgnoreMessages, 800, 600)) << SDL_GetError();
            }
            ASSERT_TRUE(CreateDevice(true, 800, 600));
            ShowMainWindow(true);
        } else {
            device_.reset();
            DestroyMainWindow();
        }
        Display* watch = XOpenDisplay(server_.display().c_str());
        ASSERT_NE(watch, nullptr);
        int active = 1;
        if (owner) {
            ASSERT_TRUE(FocusedAndActive(watch, XWindowOf(MainSdlWindow()), &active)) << what;
        }
        Display* closer = OpenRootWatcher(server_.display());
        ASSERT_NE(closer, nullptr);
        const OwnXErrors ownErrors(closer);
        const Window main = owner ? XWindowOf(MainSdlWindow()) : 0;
        testing::internal::CaptureStderr();
        int answer = 0;
        const DestroyedBox gone = BoxDealtWith(DestroyTheNextBox, closer, main, "保存できませんでした。", &answer);
        EXPECT_EQ(answer, kIdOk) << what << ": the close button's answer";
        EXPECT_NE(gone.destroyed, 0u) << what << ": the box's window was destroyed";
        EXPECT_FALSE(gone.helped) << what << ": the box went on after its window was destroyed";
        if (!owner) {
            // The start goes on: the main window is made and shown.
            ASSERT_TRUE(OpenMainWindow(IgnoreMessages, 800, 600)) << SDL_GetError();
            ASSERT_TRUE(CreateDevice(true, 800, 600));
            ShowMainWindow(true);
            active = 1;
        }
        const Window shown = XWindowOf(MainSdlWindow());
        XWindowAttributes a;
        std::memset(&a, 0, sizeof a);
        EXPECT_TRUE(XGetWindowAttributes(watch, shown, &a) && a.map_state == IsViewable) << what << ": the main window is shown";
        EXPECT_TRUE(FocusedAndActive(watch, shown, &active))
            << what << ": focus 0x" << std::hex << FocusOf(watch) << ", window 0x" << shown << std::dec << ", active " << active;
        // The program goes on: the next box comes and Return ends it.
        int nextAnswer = 0;
        const BoxSeen seen = BoxDealtWith(AnswerTheNextBox, closer, shown, "保存できませんでした。", &nextAnswer);
        EXPECT_EQ(nextAnswer, kIdOk);
        EXPECT_TRUE(seen.closedByKey) << what << ": Return ended the next box";
        EXPECT_TRUE(FocusedAndActive(watch, shown, &active)) << what << ": the focus after the next box";
        Display* sdlDisplay = nullptr;
        XWindowOf(MainSdlWindow(), &sdlDisplay);
        if (sdlDisplay != nullptr) XSync(sdlDisplay, False);
        const std::string errors = testing::internal::GetCapturedStderr();
        // Every error written is one of SDL's requests on the destroyed box's window.
        char resource[32];
        std::snprintf(resource, sizeof resource, "resource 0x%lx)", static_cast<unsigned long>(gone.destroyed));
        std::istringstream lines(errors);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("X error") != std::string::npos || line.find("X Error") != std::string::npos) {
                EXPECT_NE(line.find(resource), std::string::npos) << what << ": " << line;
            }
        }
        XCloseDisplay(watch);
        XCloseDisplay(closer);
    }
}

// Where the environment asks SDL for its renderer, SDL makes the box's window again at the
// first draw, while it is still hidden, and destroys the first: that destruction is SDL's own
// and no answer. The box waits for Return there as anywhere, and a destroy from outside of the
// window it shows ends it as its close button would.
TEST_F(WindowStyleTest, ABoxWaitsForItsAnswerHoweverSdlDrawsIt) {
    struct Environment {
        Environment() {
            const char* was = std::getenv("SDL_FRAMEBUFFER_ACCELERATION");
            if (was != nullptr) previous = was, had = true;
        }
        ~Environment() {
            if (had) setenv("SDL_FRAMEBUFFER_ACCELERATION", previous.c_str(), 1);
            else unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        }
        std::string previous;
        bool had = false;
    } const environment;
    const struct {
        const char* what;
        const char* acceleration;  // SDL_FRAMEBUFFER_ACCELERATION, or unset
        int created;               // the windows SDL makes for one box
    } cases[] = {
        {"drawn straight to its window", nullptr, 1},
        {"drawn through the renderer the environment asks for", "1", 2},
    };
    for (const auto& c : cases) {
        // SDL chooses how boxes are drawn once a video start, at the first.
        device_.reset();
        DestroyMainWindow();
        ResetMessageQueue();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (c.acceleration != nullptr) setenv("SDL_FRAMEBUFFER_ACCELERATION", c.acceleration, 1);
        else unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        SurviveWindowSystemErrors();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_TRUE(OpenMainWindow(IgnoreMessages, 800, 600)) << SDL_GetError();
        ASSERT_TRUE(CreateDevice(true, 800, 600));
        ShowMainWindow(true);
        const Window main = XWindowOf(MainSdlWindow());
        Display* watch = XOpenDisplay(server_.display().c_str());
        ASSERT_NE(watch, nullptr);
        int active = 1;
        ASSERT_TRUE(FocusedAndActive(watch, main, &active)) << c.what;
        Display* other = OpenRootWatcher(server_.display());
        ASSERT_NE(other, nullptr);
        const OwnXErrors ownErrors(other);

        int answer = 0;
        const BoxSeen seen = BoxDealtWith(AnswerTheNextBox, other, main, "保存できませんでした。", &answer);
        EXPECT_EQ(answer, kIdOk);
        EXPECT_EQ(seen.created, c.created) << c.what << ": windows made for the box";
        EXPECT_EQ(seen.mapped, 1) << c.what << ": windows mapped";
        EXPECT_TRUE(seen.closedByKey) << c.what << ": the box waited for Return, and Return ended it";
        EXPECT_TRUE(FocusedAndActive(watch, main, &active)) << c.what << ": the focus after the box";

        const DestroyedBox gone = BoxDealtWith(DestroyTheNextBox, other, main, "保存できませんでした。", &answer);
        EXPECT_EQ(answer, kIdOk);
        EXPECT_NE(gone.destroyed, 0u) << c.what << ": the box's window was destroyed";
        EXPECT_FALSE(gone.helped) << c.what << ": the box went on after its window was destroyed";
        EXPECT_TRUE(FocusedAndActive(watch, main, &active)) << c.what << ": the focus after the destroyed box";
        XCloseDisplay(watch);
        XCloseDisplay(other);
    }
}

// The program's own video start, by the main window or by a box of the start, keeps the
// program's X error handler for the end of video: SDL puts back the handler it found at its
// start before it closes its display connection, and the errors read only at that close (of
// requests on a window that is gone, say) are written and survived, where Xlib's own handler
// would end the program.
TEST_F(WindowStyleTest, AnXErrorReadWhenVideoEndsIsSurvivedAfterTheProgramsOwnVideoStart) {
    const struct {
        const char* what;
        bool byBox;
    } cases[] = {
        {"video started by the main window", false},
        {"video started by a box of the start", true},
    };
    for (const auto& c : cases) {
        device_.reset();
        DestroyMainWindow();
        ResetMessageQueue();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // As at the program's start: Xlib's own handler, which ends the program.
        XSetErrorHandler(nullptr);
        if (c.byBox) {
            Display* answerer = OpenRootWatcher(server_.display());
            ASSERT_NE(answerer, nullptr);
            int answer = 0;
            const BoxSeen seen = BoxDealtWith(AnswerTheNextBox, answerer, 0, "ファイルを読み込めませんでした。", &answer);
            EXPECT_EQ(answer, kIdOk);
            XCloseDisplay(answerer);
            EXPECT_TRUE(seen.closedByKey) << c.what << ": Return ended the box";
            ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << c.what;
        }
        ASSERT_TRUE(OpenMainWindow(IgnoreMessages, 800, 600)) << c.what << ": " << SDL_GetError();
        Display* display = nullptr;
        ASSERT_NE(XWindowOf(MainSdlWindow(), &display), 0u) << c.what;
        DestroyMainWindow();
        // Requests left in the connection's buffer: their error is read when SDL closes it.
        testing::internal::CaptureStderr();
        const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow(display, gone);
        XRaiseWindow(display, gone);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        const std::string errors = testing::internal::GetCapturedStderr();
        char resource[32];
        std::snprintf(resource, sizeof resource, "resource 0x%lx)", static_cast<unsigned long>(gone));
        EXPECT_NE(errors.find("X error survived: BadWindow"), std::string::npos) << c.what << ": " << errors;
        EXPECT_NE(errors.find(resource), std::string::npos) << c.what << ": " << errors;
        // Video again for the next case and the fixture's end.
        ASSERT_TRUE(OpenMainWindow(IgnoreMessages, 800, 600)) << c.what << ": " << SDL_GetError();
    }
}

// Requests on a window the server has already destroyed: each error is written to stderr and
// the program goes on, where Xlib's own handler would end it.
TEST_F(WindowStyleTest, AnXErrorIsWrittenToStderrAndSurvived) {
    Display* display = nullptr;
    const Window main = XWindowOf(MainSdlWindow(), &display);
    ASSERT_NE(main, 0u);
    const struct {
        const char* what;
        void (*request)(Display*, Window);
        const char* error;
    } cases[] = {
        {"an event sent to it",
         [](Display* d, Window w) {
             XEvent e;
             std::memset(&e, 0, sizeof e);
             e.xclient.type = ClientMessage;
             e.xclient.window = w;
             e.xclient.format = 32;
             XSendEvent(d, w, False, NoEventMask, &e);
         },
         "BadWindow"},
        {"raised", [](Display* d, Window w) { XRaiseWindow(d, w); }, "BadWindow"},
        {"given the focus", [](Display* d, Window w) { XSetInputFocus(d, w, RevertToNone, CurrentTime); }, "BadWindow"},
    };
    for (const auto& c : cases) {
        const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow(display, gone);
        XSync(display, False);
        testing::internal::CaptureStderr();
        c.request(display, gone);
        XSync(display, False);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("X error"), std::string::npos) << c.what << ": " << errors;
        EXPECT_NE(errors.find(c.error), std::string::npos) << c.what << ": " << errors;
        // The program's connection goes on: the next request is answered, and rightly.
        XWindowAttributes a;
        std::memset(&a, 0, sizeof a);
        EXPECT_NE(XGetWindowAttributes(display, main, &a), 0) << c.what << ": no answer after the error";
        EXPECT_EQ(std::make_pair(a.width, a.height), std::make_pair(800, 600)) << c.what << ": the main window's size";
    }
}

}  // namespace
