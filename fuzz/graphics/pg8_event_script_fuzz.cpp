// The .pg8 event script over arbitrary scripts: every 4 input bytes make one frame (a picture, or
// a command with its type and two parameters), byte 0 gives the click pattern, and the script runs
// for a few hundred logic steps on the fake clock. No step may leave the frames or stall. Scripts
// hold at most 32 frames and are drawn every 16 steps.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/pa8_writer.h"

#include "graphics/pg8_animation.h"
#include "graphics/pg8_writer.h"
#include "graphics/renderer.h"
#include "graphics/text_surface.h"
#include "graphics/texture_manager.h"
#include "input/mouse.h"
#include "options/config.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "platform/image.h"

namespace {

std::vector<uint8_t>& Png() {
    static std::vector<uint8_t> png;
    return png;
}

void SetUpRenderer() {
    FontCache::SetFactory([](int h) { return platform::Font::CreateFixedMetric(h, h * 3 / 4, h, h / 2); });
    platform::SetDefaultGpuBackend(platform::GpuBackend::Null);
    Config::GetInstance()->LoadSystemOptions(nullptr);
    Renderer::GetInstance()->Create(nullptr, 1);
    // The null device would keep every draw call for the whole run, growing by every input's draws.
    GetDevice()->SetRecording(false);
    // The message bar's texture shrunk to a corner: blanking and filling it on every message is
    // pixel work the same for every script, which would otherwise take most of each input's time.
    TextureManager* textures = TextureManager::GetInstance();
    while (textures->Entries().count("MESSAGETEXTURE") != 0) textures->Release("MESSAGETEXTURE");
    textures->CreateBlank("MESSAGETEXTURE", 64, 16, 2, 0);
}

void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A scratch working folder with the script's prompts and a 2x2 picture, so that every picture and
// prompt draws instead of being looked for again on disk at each draw.
void SetUpFiles() {
    char pattern[] = "/tmp/zorv-fuzz-script-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) return;
    platform::SetExecutableDir(pattern);
    platform::Image image;
    image.width = image.height = 2;
    image.pixels.assign(4, 0xFF808080u);
    Png() = platform::EncodePng(image);
    Write("fuzz.png", Png());
    for (const char* prompt : {"zrv_hitanykey_d.pa8", "zrv_hitanykey_u.pa8", "zrv_charge.pa8", "zrv_countdown.pa8"}) {
        Pa8Writer w;
        w.images = {"fuzz.png"};
        w.frames = {MakePa8Frame({MakePa8Layer("fuzz.png", {0, 0, 2, 2}, {-1, -1, 1, 1})}),
                    MakePa8Frame({MakePa8Layer("fuzz.png", {0, 0, 2, 2}, {0, 0, 2, 2})})};
        Write(prompt, w.Build());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (SetUpFiles(), SetUpRenderer(), true);
    (void)ready;
    if (size < 5 || size > 4 * 32 + 1) return 0;
    static platform::FakeClock clock(1000);
    Pg8Writer w;
    w.resources.AddImage("fuzz.png", Png());
    for (size_t i = 1; i + 4 <= size; i += 4) {
        if (data[i] & 1) {
            w.frames.push_back(MakePictureFrame({MakeLayer(0)}));
        } else {
            const int32_t p4 = static_cast<int8_t>(data[i + 3]);
            w.frames.push_back(MakeCommandFrame(data[i + 1] % 14, data[i + 2] & 1, p4, (data[i + 2] & 2) ? "ab" : ""));
        }
    }
    const std::vector<uint8_t> file = w.Build();
    Pg8Animation a;
    a.Parse(file.data(), file.size());
    Mouse* mouse = Mouse::GetInstance();
    for (int step = 0; step < 300; ++step) {
        clock.Advance(30);
        mouse->clickLeft = step == 0 || ((data[0] >> (step % 8)) & 1);
        a.UpdateEvent();
        if (step % 16 == 0) a.DrawEvent(1.0f);
        mouse->ConsumeEvents();
        if (a.current < 0 || a.current > a.frameCount) __builtin_trap();
    }
    return 0;
}
