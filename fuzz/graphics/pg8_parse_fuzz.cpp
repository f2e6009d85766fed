// .pg8 parse and a few play steps. The input is laid over a valid file: byte 0 picks the version
// and looping, bytes 1-4 the frame count, the next 1136 bytes the first four table entries, and
// the rest follows the table (packed resources, then frames). The last bytes give the clicks of
// the event-script steps; the first step clicks the title away.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/pg8_animation.h"
#include "graphics/pg8_writer.h"
#include "graphics/renderer.h"
#include "graphics/text_surface.h"
#include "input/mouse.h"
#include "options/config.h"
#include "platform/gpu.h"

namespace {

void SetUpRenderer() {
    FontCache::SetFactory([](int h) { return platform::Font::CreateFixedMetric(h, h * 3 / 4, h, h / 2); });
    platform::SetDefaultGpuBackend(platform::GpuBackend::Null);
    Config::GetInstance()->LoadSystemOptions(nullptr);
    Renderer::GetInstance()->Create(nullptr, 1);
    // The null device would keep every draw call for the whole run, growing by every input's draws.
    GetDevice()->SetRecording(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (SetUpRenderer(), true);
    (void)ready;
    if (size < 5) return 0;
    Pg8Writer w;
    w.oldVersion = (data[0] & 1) != 0;
    w.title = "t";
    std::vector<uint8_t> file = w.Build();
    std::memcpy(file.data() + 256, data + 1, 4);
    size_t at = 5;
    const size_t entries = std::min<size_t>(size - at, 4 * ResourceTableEntry::kSize);
    std::memcpy(file.data() + Pg8Animation::kTableOffset, data + at, entries);
    at += entries;
    file.insert(file.end(), data + at, data + size);

    Pg8Animation a;
    a.Parse(file.data(), file.size());
    a.Start((data[0] & 2) ? 1 : 0);
    // The message bars redraw whole text canvases, so the event script is drawn in a few steps only.
    for (int i = 0; i < 8; ++i) {
        a.DrawAndStep();
        a.Draw(0.5f);
        a.IsFinished();
        a.GetProgress();
        Mouse::GetInstance()->clickLeft = i == 0 || (data[size - 1 - i % 4] >> (i % 8) & 1);
        a.UpdateEvent();
        if (i % 4 == 3) a.DrawEvent(1.0f);
        a.Advance(data[0] >> 4);
        a.AdvanceWrap(1);
    }
    a.ReleaseResources();
    return 0;
}
