// Message boxes drawn by the program itself: a small window of its own with the text in the
// game's Gothic face, so Japanese lines read on any X server or desktop, whatever fonts and
// locale the window system brings. Where that window cannot be made the window system's simple
// box is used, and without either the text goes to stderr.

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/font.h"
#include "platform/text_encoding.h"
#include "platform/window.h"
#include "platform/x11_errors.h"

// After the rest: X's headers (which SDL's window-system header brings on X11) define short
// macro names that others use.
#include <SDL_syswm.h>

namespace platform {
namespace {

constexpr int kFontHeight = 16;
constexpr int kLineGap = 4;
constexpr int kMargin = 20;
constexpr int kIconSize = 32;
constexpr int kIconGap = 14;
constexpr int kMaxTextWidth = 600;
constexpr int kMinWidth = 300;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kBandPadding = 12;
constexpr uint32_t kPollMs = 10;  // between looks for the box's events

constexpr uint32_t kTextArea = 0xFFFFFFFF;
constexpr uint32_t kBand = 0xFFF0F0F0;
constexpr uint32_t kInk = 0xFF000000;
constexpr uint32_t kButtonFace = 0xFFE1E1E1;
constexpr uint32_t kButtonPressed = 0xFFCCE4F7;
constexpr uint32_t kButtonEdge = 0xFF0078D7;
constexpr uint32_t kIconRed = 0xFFE81123;

std::atomic<MessageBoxHook> g_messageBoxHook{nullptr};

const Font* BoxFont() {
    static std::unique_ptr<Font> font = Font::Create("ＭＳ ゴシック", kFontHeight);
    return font.get();
}

uint32_t Mix(uint32_t from, uint32_t to, int amount /* 0..255 */) {
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((from >> shift) & 0xFF), b = static_cast<int>((to >> shift) & 0xFF);
        out |= static_cast<uint32_t>(a + (b - a) * amount / 255) << shift;
    }
    return out;
}

void Fill(MessageBoxFace& f, int left, int top, int right, int bottom, uint32_t colour) {
    for (int y = std::max(0, top); y < std::min(f.height, bottom); ++y)
        for (int x = std::max(0, left); x < std::min(f.width, right); ++x) f.pixels[static_cast<size_t>(y) * f.width + x] = colour;
}

// Text in ink over whatever lies under it, one line of the font at (x, y).
void DrawTextLine(MessageBoxFace& f, const Font& font, int x, int y, std::u32string_view text, uint32_t ink) {
    const TextExtent extent = font.Extent(text);
    if (extent.cx <= 0) return;
    std::vector<uint32_t> cover(static_cast<size_t>(extent.cx) * extent.cy, 0);
    font.DrawLine(Canvas{cover.data(), extent.cx, extent.cy, extent.cx}, 0, 0, text);
    for (int row = 0; row < extent.cy; ++row) {
        for (int col = 0; col < extent.cx; ++col) {
            const int level = static_cast<int>(cover[static_cast<size_t>(row) * extent.cx + col] & 0xFF);
            const int px = x + col, py = y + row;
            if (level == 0 || px < 0 || py < 0 || px >= f.width || py >= f.height) continue;
            uint32_t& p = f.pixels[static_cast<size_t>(py) * f.width + px];
            p = Mix(p, ink, level);
        }
    }
}

// The error mark: a red disc with a white cross, smoothed by 4 x 4 samples a pixel.
void DrawErrorIcon(MessageBoxFace& f, int left, int top) {
    const float r = kIconSize / 2.0f, c = kIconSize / 2.0f;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            int disc = 0, cross = 0;
            for (int s = 0; s < 16; ++s) {
                const float sx = x + (s % 4 + 0.5f) / 4.0f - c, sy = y + (s / 4 + 0.5f) / 4.0f - c;
                if (sx * sx + sy * sy > r * r) continue;
                ++disc;
                // Two bars along the diagonals, 3 px thick, inside 45 % of the radius.
                const bool inside = std::fabs(sx) < r * 0.45f && std::fabs(sy) < r * 0.45f;
                if (inside && (std::fabs(sx - sy) < 2.2f || std::fabs(sx + sy) < 2.2f)) ++cross;
            }
            if (disc == 0) continue;
            uint32_t& p = f.pixels[static_cast<size_t>(top + y) * f.width + left + x];
            p = Mix(Mix(p, kIconRed, disc * 255 / 16), 0xFFFFFFFF, cross * 255 / 16);
        }
    }
}

// The owner in front with the keyboard again once the box is gone. Without a window manager
// nobody else gives it back: the box took the focus when it showed, and when it is destroyed the
// focus goes to no window at all, so no key reaches the game and it stays inactive. With one,
// the request to activate it goes to the manager as well.
void GiveBackFocus(SDL_Window* owner) {
    const uint32_t flags = SDL_GetWindowFlags(owner);
    if ((flags & SDL_WINDOW_SHOWN) == 0 || (flags & SDL_WINDOW_MINIMIZED) != 0) return;
    SDL_RaiseWindow(owner);
    SDL_SetWindowInputFocus(owner);
}

// The box's own window on X11 as it is now, or 0: what the window system says of it comes by
// that name. SDL may make the X window again (to draw it through its renderer, at the first
// draw), so the name is asked each time.
unsigned long XWindowOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) return info.info.x11.window;
#else
    (void)window;
#endif
    return 0;
}

// Whether the event tells that the X window was destroyed: by another client, say, as a tool
// that closes windows does. SDL itself tells no such thing of its windows.
bool TellsDestroyed(const SDL_Event& e, unsigned long xWindow) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (xWindow == 0 || e.type != SDL_SYSWMEVENT || e.syswm.msg == nullptr || e.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    return x.type == DestroyNotify && x.xdestroywindow.window == xWindow;
#else
    (void)e;
    (void)xWindow;
    return false;
#endif
}

// Lets SDL destroy a window whose X window is already gone. SDL hides a window before it
// destroys it, and on X11 it then waits for the window's UnmapNotify whenever it takes the
// window for mapped; asked of a window that no longer exists that answer is undefined, and the
// wait could last for ever. An UnmapNotify of the window put back in front of the connection's
// queue ends such a wait at once; where SDL does not wait, it is read later as an event of a
// window SDL no longer knows, which it passes over.
void EndWaitsOnGoneWindow(SDL_Window* window, unsigned long xWindow) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (xWindow == 0 || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XEvent unmap;
    std::memset(&unmap, 0, sizeof unmap);
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.display = info.info.x11.display;
    unmap.xunmap.event = xWindow;
    unmap.xunmap.window = xWindow;
    XPutBackEvent(info.info.x11.display, &unmap);
#else
    (void)window;
    (void)xWindow;
#endif
}

bool Inside(const MessageBoxFace& f, int x, int y) {
    return x >= f.buttonLeft && x < f.buttonRight && y >= f.buttonTop && y < f.buttonBottom;
}

// Shows the face in a window of its own until OK, Return, Space, Escape or the window's close
// button ends it; a window that someone else destroys ends it as its close button would, so the
// game goes on (nothing could answer it any more). False when the window cannot be made (the
// caller then uses another way).
bool RunDrawnBox(std::string_view textUtf8, std::string_view captionUtf8, uint32_t flags, SDL_Window* owner) {
    MessageBoxFace face;
    if (!DrawMessageBoxFace(textUtf8, flags, false, &face)) return false;
    // Video started here stays up for the main window that may follow (some set-ups would not
    // start the same driver a second time); an invisible driver shows nobody a box.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // Around a video start of its own; a handler installed at another time (a test's, say)
        // is left in place.
        SurviveWindowSystemErrors();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        SurviveWindowSystemErrors();
    }
    if (HeadlessDisplay()) return false;
    // The box's pixels go straight to its window. By default SDL would draw them through an
    // OpenGL renderer, and for that destroy the box's window and make it again as an OpenGL one
    // at the first draw: a second window that lost what was set on the first.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (owner != nullptr) {
        int ox = 0, oy = 0, ow = 0, oh = 0;
        SDL_GetWindowPosition(owner, &ox, &oy);
        SDL_GetWindowSize(owner, &ow, &oh);
        x = ox + (ow - face.width) / 2;
        y = oy + (oh - face.height) / 2;
    }
    // The window system's own events, for the destruction of the box's window; those the
    // program did not ask for before are dropped again.
    const bool rawEventsWanted = SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY) == SDL_ENABLE;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    const std::string caption(captionUtf8);
    SDL_Window* box = SDL_CreateWindow(caption.c_str(), x, y, face.width, face.height,
                                       SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (box == nullptr) {
        if (!rawEventsWanted) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
        return false;
    }
    const uint32_t boxId = SDL_GetWindowID(box);
    bool pressed = false;
    bool drawn = false;
    bool gone = false;  // its X window was destroyed by someone else
    const auto present = [&] {
        SDL_Surface* target = SDL_GetWindowSurface(box);
        if (target == nullptr) return false;
        DrawMessageBoxFace(textUtf8, flags, pressed, &face);
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(face.pixels.data(), face.width, face.height, 32,
                                                                 face.width * 4, SDL_PIXELFORMAT_ARGB8888);
        const bool ok = source != nullptr && SDL_BlitSurface(source, nullptr, target, nullptr) == 0 &&
                        SDL_UpdateWindowSurface(box) == 0;
        SDL_FreeSurface(source);
        return ok;
    };
    // Drawn once before it shows: where SDL still makes the window again to draw it (its
    // environment asks for the renderer), that happens while nobody sees it, and a key or click
    // meant for the box goes to the window that is shown until the box is answered.
    drawn = present();
    if (owner != nullptr) SDL_SetWindowModalFor(box, owner);
    SDL_ShowWindow(box);
    SDL_RaiseWindow(box);
    if (drawn) drawn = present();
    // Input meant for the owner is dropped while the box shows, as for a disabled window; every
    // other event goes back into the queue afterwards.
    std::vector<SDL_Event> kept;
    std::deque<SDL_SysWMmsg> keptMessages;
    bool done = !drawn;
    while (!done) {
        // The events are polled, never waited for. While SDL waits it takes the newest window,
        // the box, as the one to wake, and every event added meanwhile sends the box a wake-up
        // on a display connection of SDL's own; the server may take that send after it has
        // destroyed the box on the main connection, and the error would end the program.
        SDL_Event e;
        if (SDL_PollEvent(&e) == 0) {
            SDL_Delay(kPollMs);
            continue;
        }
        switch (e.type) {
            case SDL_WINDOWEVENT:
                if (e.window.windowID != boxId) {
                    kept.push_back(e);
                } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    done = true;
                } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    present();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.windowID == boxId && e.button.button == SDL_BUTTON_LEFT && Inside(face, e.button.x, e.button.y)) {
                    pressed = true;
                    present();
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.windowID == boxId && e.button.button == SDL_BUTTON_LEFT && pressed) {
                    pressed = false;
                    if (Inside(face, e.button.x, e.button.y)) done = true;
                    else present();
                }
                break;
            case SDL_KEYDOWN:
                // The box has the keyboard even where the window system left it with the owner.
                switch (e.key.keysym.sym) {
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                    case SDLK_SPACE:
                    case SDLK_ESCAPE: done = true; break;
                    default: break;
                }
                break;
            case SDL_KEYUP:
            case SDL_TEXTINPUT:
            case SDL_TEXTEDITING:
            case SDL_MOUSEMOTION:
            case SDL_MOUSEWHEEL: break;
            case SDL_QUIT:
                kept.push_back(e);
                done = true;
                break;
            case SDL_SYSWMEVENT:
                // The X window SDL itself replaced at the first draw is not the box's any more.
                if (TellsDestroyed(e, XWindowOf(box))) done = gone = true;
                if (rawEventsWanted && e.syswm.msg != nullptr) {
                    // Its message lives in SDL's queue only until the next look at it.
                    keptMessages.push_back(*e.syswm.msg);
                    e.syswm.msg = &keptMessages.back();
                    kept.push_back(e);
                }
                break;
            default: kept.push_back(e); break;
        }
    }
    if (gone) EndWaitsOnGoneWindow(box, XWindowOf(box));
    SDL_DestroyWindow(box);
    if (!rawEventsWanted) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    for (SDL_Event& e : kept) SDL_PushEvent(&e);
    if (owner != nullptr) GiveBackFocus(owner);
    return drawn;
}

}  // namespace

bool DrawMessageBoxFace(std::string_view textUtf8, uint32_t flags, bool buttonPressed, MessageBoxFace* out) {
    const Font* font = BoxFont();
    if (font == nullptr || out == nullptr) return false;
    const std::vector<std::u32string> lines = font->BreakLines(Utf8ToUtf32(textUtf8), kMaxTextWidth);
    const int lineHeight = font->Metrics().height + kLineGap;
    int textWidth = 0;
    for (const std::u32string& line : lines) textWidth = std::max(textWidth, font->Extent(line).cx);
    const int textHeight = static_cast<int>(lines.size()) * lineHeight - (lines.empty() ? 0 : kLineGap);
    const bool icon = (flags & kMbIconError) != 0;
    const int textLeft = kMargin + (icon ? kIconSize + kIconGap : 0);
    const int areaHeight = kMargin * 2 + std::max(textHeight, icon ? kIconSize : 0);
    const int bandHeight = kButtonHeight + 2 * kBandPadding;

    MessageBoxFace& f = *out;
    f.width = std::max({kMinWidth, textLeft + textWidth + kMargin, kButtonWidth + 2 * kMargin});
    f.height = areaHeight + bandHeight;
    f.pixels.assign(static_cast<size_t>(f.width) * f.height, kTextArea);
    f.textLines = static_cast<int>(lines.size());
    Fill(f, 0, areaHeight, f.width, f.height, kBand);
    if (icon) DrawErrorIcon(f, kMargin, kMargin);
    // The text sits level with the icon's middle when it is shorter than the icon.
    int y = kMargin + std::max(0, (icon ? kIconSize : 0) - textHeight) / 2;
    for (const std::u32string& line : lines) {
        DrawTextLine(f, *font, textLeft, y, line, kInk);
        y += lineHeight;
    }
    f.buttonLeft = (f.width - kButtonWidth) / 2;
    f.buttonTop = areaHeight + kBandPadding;
    f.buttonRight = f.buttonLeft + kButtonWidth;
    f.buttonBottom = f.buttonTop + kButtonHeight;
    Fill(f, f.buttonLeft, f.buttonTop, f.buttonRight, f.buttonBottom, kButtonEdge);
    Fill(f, f.buttonLeft + 1, f.buttonTop + 1, f.buttonRight - 1, f.buttonBottom - 1,
         buttonPressed ? kButtonPressed : kButtonFace);
    const std::u32string ok = U"OK";
    const TextExtent okExtent = font->Extent(ok);
    DrawTextLine(f, *font, f.buttonLeft + (kButtonWidth - okExtent.cx) / 2,
                 f.buttonTop + (kButtonHeight - okExtent.cy) / 2, ok, kInk);
    return true;
}

void SetMessageBoxHook(MessageBoxHook hook) { g_messageBoxHook.store(hook); }

int MessageBox(std::string_view textCp932, std::string_view captionCp932, uint32_t flags) {
    if (MessageBoxHook hook = g_messageBoxHook.load()) return hook(textCp932, captionCp932, flags);
    std::string text = Cp932ToUtf8(textCp932);
    std::string caption = Cp932ToUtf8(captionCp932);
    if (!HeadlessDisplay()) {
        if (RunDrawnBox(text, caption, flags, MainSdlWindow())) return kIdOk;
        uint32_t kind = (flags & kMbIconError) != 0 ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        if (SDL_ShowSimpleMessageBox(kind, caption.c_str(), text.c_str(), MainSdlWindow()) == 0) return kIdOk;
    }
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return kIdOk;
}

}  // namespace platform
