#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/text_surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A small canvas and glyphs of 8-15 pixels: every layout still walks the whole text, while
    // the pixel work, which the sanitizers make costly, stays bounded by the canvas.
    static TextSurface* canvas = [] {
        FontCache::SetFactory([](int h) { return platform::Font::CreateFixedMetric(h, h * 3 / 4, h, h / 2); });
        auto* c = new TextSurface;
        c->Init(nullptr, 32, 64, 32);
        return c;
    }();
    // The game's texts live in 256-byte buffers.
    if (size > 256) return 0;
    // The layouts stop at the first NUL, as the game's fixed text buffers do.
    std::string text(reinterpret_cast<const char*>(data), size);
    const int height = size ? 8 + data[0] % 8 : 12;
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
