// The .pg8 event script over arbitrary scripts: every 4 input bytes make one frame (a picture, or
// a command with its type and two parameters), byte 0 gives the click pattern, and the script runs
// for a few hundred logic steps on the fake clock. No step may leave the frames or stall.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/pg8_animation.h"
#include "graphics/pg8_writer.h"
#include "graphics/renderer.h"
#include "graphics/text_surface.h"
#include "input/mouse.h"
#include "options/config.h"
#include "platform/clock.h"
#include "platform/gpu.h"

namespace {

void SetUpRenderer() {
    FontCache::SetFactory([](int h) { return platform::Font::CreateFixedMetric(h, h * 3 / 4, h, h / 2); });
    platform::SetDefaultGpuBackend(platform::GpuBackend::Null);
    Config::GetInstance()->LoadSystemOptions(nullptr);
    Renderer::GetInstance()->Create(nullptr, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (SetUpRenderer(), true);
    (void)ready;
    if (size < 5 || size > 4 * 200 + 1) return 0;
    static platform::FakeClock clock(1000);
    Pg8Writer w;
    w.resources.AddImage("fuzz.png", {});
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
