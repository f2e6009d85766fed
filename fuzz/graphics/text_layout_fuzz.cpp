#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/text_surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TextSurface* canvas = [] {
        FontCache::SetFactory([](int h) { return platform::Font::CreateFixedMetric(h, h * 3 / 4, h, h / 2); });
        auto* c = new TextSurface;
        c->Init(nullptr, 32, 256, 128);
        return c;
    }();
    if (size > 600) return 0;
    // The layouts stop at the first NUL, as the game's fixed text buffers do.
    std::string text(reinterpret_cast<const char*>(data), size);
    const int height = size ? 8 + data[0] % 24 : 16;
    canvas->Clear();
    canvas->DrawTextWrapped(text.c_str(), height, 1 + (size % 90));
    canvas->MeasureTextWrapped(text.c_str(), height);
    canvas->Clear();
    canvas->DrawTextWidth80(text.c_str(), height);
    canvas->Clear();
    canvas->TextOut(height, text.c_str());
    canvas->DrawTextBox(text.c_str(), 200, 100, height);
    canvas->DrawTextBoxAdvance(1, text.c_str(), 100, 120, height);
    canvas->MeasureText(text.c_str(), height);
    return 0;
}
