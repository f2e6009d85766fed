// Stand-in layered and sprite animations: the splash "credit.pg8", the loading screen
// "nowload.pg8", the exit button "zrv_exit.pg8", the two mouse cursors and the four prompts of the
// event script, with the images the .pa8 files name. Every packed resource has a name of its own
// (texture names are global), every .pg8 ends on a picture frame, and the cursors have several
// frames. Labels use the game's Gothic face when one is installed.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "audio/wave_writer.h"
#include "graphics/pa8_writer.h"
#include "graphics/pg8_writer.h"
#include "graphics/resource_table_writer.h"
#include "resources/archive_writer.h"
#include "standin_picture.h"

namespace {

using standin::Bytes;
using Ink = standin::Picture::Ink;

// A stand-in picture that also draws cursor arrows and prompt triangles.
struct Sketch : standin::Picture {
    using Picture::Picture;
    // An arrow pointing up-left with its tip at (x, y), size s: a white body in a black frame.
    void Arrow(int x, int y, int s, uint32_t body) {
        for (int dy = 0; dy < s; ++dy)
            for (int dx = 0; dx <= dy * 2 / 3; ++dx) {
                const bool edge = dx == 0 || dx == dy * 2 / 3 || dy == s - 1;
                Put(x + dx, y + dy, edge ? 0xFF000000u : body);
            }
    }
    // A triangle pointing down, centred on x, between y and y + h.
    void Down(int cx, int y, int h, uint32_t colour) {
        for (int dy = 0; dy < h; ++dy)
            for (int dx = -(h - dy); dx <= h - dy; ++dx) Put(cx + dx, y + dy, colour);
    }

private:
    void Put(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < image.width && y < image.height)
            image.pixels[static_cast<size_t>(y) * image.width + x] = c;
    }
};

// A short chime of two decaying tones.
Bytes Chime() {
    constexpr int kRate = 22050;
    std::vector<int16_t> s(kRate / 2);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v = (std::sin(2 * std::numbers::pi * 660 * t) + std::sin(2 * std::numbers::pi * 990 * t)) *
                         std::exp(-t * 6.0) * 0.25;
        s[i] = static_cast<int16_t>(v * 32767.0);
    }
    return WaveWriter::Write(s, 1, kRate);
}

// The splash: the title fades in with a chime, holds, and fades out; a command frame in the
// middle is passed over.
Bytes Credit() {
    Pg8Writer w;
    w.title = "ZORV";
    Sketch logo(480, 160, 0xFF101830);
    logo.Fill(0, 0, 480, 4, 0xFFC0A040);
    logo.Fill(0, 156, 480, 160, 0xFFC0A040);
    logo.Label(0, 10, 480, 110, "ZORV", 80, 0xFFFFE8A0);
    logo.Label(0, 110, 480, 150, "麻雀  stand-in", 24, 0xFFA0B0D0);
    const int image = w.resources.AddImage("zrv_credit_logo.png", logo.Png());
    const int sound = w.resources.AddSound("zrv_credit_chime.wav", Chime());
    for (int i = 0; i <= 15; ++i) {
        FrameRecord f = MakePictureFrame({MakeLayer(image, 0, 0, i * 100 / 15)});
        if (i == 0) f.layers[1] = MakeLayer(sound);
        w.frames.push_back(f);
    }
    w.frames.push_back(MakeCommandFrame(3));
    for (int i = 0; i < 30; ++i) w.frames.push_back(MakePictureFrame({MakeLayer(image)}));
    for (int i = 15; i >= 0; --i) w.frames.push_back(MakePictureFrame({MakeLayer(image, 0, 0, i * 100 / 15)}));
    return w.Build();
}

// The loading screen: a label and a marker that turns about its own centre, looped.
Bytes NowLoading() {
    Pg8Writer w;
    Sketch text(320, 48, 0);
    text.Label(0, 0, 320, 48, "NOW LOADING", 32, 0xFFFFFFFF, Ink::kRaise);
    Sketch mark(32, 32, 0);
    mark.Fill(12, 0, 20, 14, 0xFFFFC040);
    mark.Fill(12, 18, 20, 32, 0xFF806020);
    const int t = w.resources.AddImage("zrv_nowload_text.png", text.Png(), 200, 240);
    const int m = w.resources.AddImage("zrv_nowload_mark.png", mark.Png(), 96, 240);
    for (int i = 0; i < 12; ++i)
        w.frames.push_back(MakePictureFrame({MakeLayer(t, 0, 0, 60 + (i < 6 ? i : 12 - i) * 8), MakeLayer(m, 0, 0, 100, 100, 100, i * 30)}));
    return w.Build();
}

// The showcase's exit button, in two shades: 88x88, centred on its hit area (40,464)-(136,560)
// where the showcase draws it, 312 left of and 212 below the screen centre.
Bytes ExitButton() {
    Pg8Writer w;
    int images[2];
    const uint32_t fills[2] = {0xFF304878, 0xFF4060A0};
    for (int i = 0; i < 2; ++i) {
        Sketch b(88, 88, 0xFFFFFFFF);
        b.Fill(2, 2, 86, 86, fills[i]);
        b.Label(2, 10, 86, 54, "戻る", 28, 0xFFFFFFFF);
        b.Label(2, 54, 86, 78, "EXIT", 16, 0xFFFFE080);
        images[i] = w.resources.AddImage(i == 0 ? "zrv_exit_button1.png" : "zrv_exit_button2.png", b.Png());
    }
    for (int i = 0; i < 8; ++i) w.frames.push_back(MakePictureFrame({MakeLayer(images[i / 4])}));
    return w.Build();
}

// A cursor sheet of four cells of 32x32, the arrow's tip at the top-left of each; the second
// cursor adds a blinking mark asking for a click.
Bytes CursorSheet(bool waitClick) {
    Sketch s(128, 32, 0);
    const uint32_t shades[4] = {0xFFFFFFFF, 0xFFE8F0FF, 0xFFD0E0FF, 0xFFE8F0FF};
    for (int c = 0; c < 4; ++c) {
        s.Arrow(c * 32, 0, 22, shades[c]);
        if (waitClick && c % 2 == 0) s.Down(c * 32 + 22, 20, 8, 0xFFFFC040);
    }
    return s.Png();
}

// The mouse hands the cursor over at (x - 387, y - 285) from the screen centre, so a cell drawn
// from (-13, -15) puts the arrow's tip under the pointer.
Bytes CursorAnimation(const char* image) {
    Pa8Writer w;
    w.images = {image};
    for (int i = 0; i < 16; ++i) {
        const int c = i / 4;
        w.frames.push_back(MakePa8Frame({MakePa8Layer(image, {c * 32, 0, c * 32 + 32, 32}, {-13, -15, 19, 17})}));
    }
    return w.Build();
}

// The click prompt at the right of the bottom message bar, bobbing; the top one is the same
// prompt moved up by the script.
Bytes ClickPrompt(const char* image) {
    Pa8Writer w;
    w.images = {image};
    for (int i = 0; i < 12; ++i) {
        const int bob = i < 6 ? i : 12 - i;
        w.frames.push_back(MakePa8Frame({MakePa8Layer(image, {0, 0, 32, 24}, {340, 252 + bob, 372, 276 + bob})}));
    }
    return w.Build();
}

Bytes PromptImage(uint32_t colour) {
    Sketch s(32, 24, 0);
    s.Down(16, 4, 16, colour);
    return s.Png();
}

// The charge gauge fills up over its frames.
Bytes ChargeAnimation() {
    Pa8Writer w;
    w.images = {"zrv_charge.png"};
    for (int i = 1; i <= 20; ++i) {
        const int width = i * 10;
        w.frames.push_back(MakePa8Frame({MakePa8Layer("zrv_charge.png", {0, 0, 200, 24}, {-104, 146, 104, 178}, 60),
                                         MakePa8Layer("zrv_charge.png", {0, 24, width, 48}, {-100, 150, -100 + width, 174})}));
    }
    return w.Build();
}

Bytes ChargeImage() {
    Sketch s(200, 48, 0);
    s.Fill(0, 0, 200, 24, 0xFF202020);
    s.Fill(0, 24, 200, 48, 0xFFF0A020);
    return s.Png();
}

// The countdown: 3, 2, 1, each for ten frames, growing from half size.
Bytes CountdownAnimation() {
    Pa8Writer w;
    w.images = {"zrv_countdown.png"};
    for (int d = 0; d < 3; ++d)
        for (int i = 0; i < 10; ++i)
            w.frames.push_back(MakePa8Frame({MakePa8Layer("zrv_countdown.png", {d * 96, 0, d * 96 + 96, 96},
                                                          {-48, -48, 48, 48}, 100, 0, 0.5f + i * 0.05f)}));
    return w.Build();
}

Bytes CountdownImage() {
    Sketch s(288, 96, 0);
    const char* digits[3] = {"3", "2", "1"};
    for (int d = 0; d < 3; ++d) s.Label(d * 96, 0, d * 96 + 96, 96, digits[d], 80, 0xFFFFFFFF, Ink::kRaise);
    return s.Png();
}

}  // namespace

bool AddAnimationAssets(ArchiveWriter& archive) {
    const std::pair<const char*, Bytes> files[] = {
        {"credit.pg8", Credit()},
        {"nowload.pg8", NowLoading()},
        {"zrv_exit.pg8", ExitButton()},
        {"zrv_cursor01.png", CursorSheet(false)},
        {"zrv_cursor02.png", CursorSheet(true)},
        {"zrv_cursor01.pa8", CursorAnimation("zrv_cursor01.png")},
        {"zrv_cursor02.pa8", CursorAnimation("zrv_cursor02.png")},
        {"zrv_hitanykey_d.png", PromptImage(0xFFFFFFFF)},
        {"zrv_hitanykey_u.png", PromptImage(0xFFFFE080)},
        {"zrv_hitanykey_d.pa8", ClickPrompt("zrv_hitanykey_d.png")},
        {"zrv_hitanykey_u.pa8", ClickPrompt("zrv_hitanykey_u.png")},
        {"zrv_charge.png", ChargeImage()},
        {"zrv_charge.pa8", ChargeAnimation()},
        {"zrv_countdown.png", CountdownImage()},
        {"zrv_countdown.pa8", CountdownAnimation()},
    };
    for (const auto& [name, bytes] : files)
        if (bytes.empty() || !archive.Add(name, bytes)) return false;
    return true;
}
