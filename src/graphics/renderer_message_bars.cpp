// The renderer's message bars over .pg8 pictures. Every message text goes through the one blank
// texture "MESSAGETEXTURE", so one message is on screen at a time.
#include <algorithm>

#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "options/config.h"

namespace {

constexpr const char* kMessageTexture = "MESSAGETEXTURE";
constexpr int kMessageFontHeight = 32;
constexpr int kCenterFontHeight = 60;
constexpr int kLineWidth = 44;

// The translucent strip runs from y0 to y1, while src and dst hold left, top, right, bottom. Each
// src and dst pair has the same size, so text is not stretched: rows 0..64 of the texture land on
// 32..96 for the one-line bar at the top.
struct Band {
    float y0, y1;
    int dst[4];
    int src[4];
};

Band BandFor(int top, int oneLine) {
    // Only exactly 1 selects the 64-pixel bar; 0, 2 or another value gets the 96-pixel one.
    const bool one = oneLine == 1;
    if (top) return one ? Band{16, 80, {8, 32, 808, 96}, {0, 0, 800, 64}} : Band{16, 112, {8, 32, 808, 128}, {0, 0, 800, 96}};
    return one ? Band{520, 584, {8, 536, 808, 600}, {0, 0, 800, 64}} : Band{488, 584, {8, 504, 808, 600}, {0, 0, 800, 96}};
}

// The cast drops the fraction: 0.5 gives 50 and 0.999 gives 99.
int AlphaPercent(float alpha) { return static_cast<int>(alpha * 100.0f); }

void DrawMessageTexture(SpriteRenderer& sprites, const int src[4], const int dst[4], float alpha) {
    TextureEntry* tex = TextureManager::GetInstance()->Get(kMessageTexture);
    // Without the texture only the text is left out; the callers have drawn the band by then.
    if (!tex) return;
    sprites.DrawRectInt({tex, src[0], src[1], src[2], src[3], dst[0], dst[1], dst[2], dst[3], AlphaPercent(alpha), 0,
                         100, 100});
}

}  // namespace

void Renderer::DrawMessageBand(float y0, float y1, float alpha) {
    platform::Device* dev = GetDevice();
    if (!dev) return;
    float x0 = 0.0f, x1 = 800.0f;
    // These vertices go straight to the device, not through the sprite renderer, so the
    // low-resolution scale has to be applied here. At a scale of 0.5 a band from 16 to 80 would
    // become 8 to 40.
    if (Config::GetInstance()->GetOption(kOptionLowResolution)) {
        x0 *= sprites.scale;
        x1 *= sprites.scale;
        y0 *= sprites.scale;
        y1 *= sprites.scale;
    }
    // Half the given alpha fills the top byte and the three colour bytes stay zero, which makes
    // the band black.
    const uint32_t color = static_cast<uint32_t>(AlphaByte(alpha * 0.5f)) << 24;
    const SpriteVertex v[4] = {{x0, y0, 0, 0, color, 0, 0, 0},
                               {x1, y0, 0, 0, color, 0, 0, 0},
                               {x0, y1, 0, 0, color, 0, 0, 0},
                               {x1, y1, 0, 0, color, 0, 0, 0}};
    dev->SetTexture(0, nullptr);
    dev->SetVertexShader(kSpriteFvf);
    dev->DrawPrimitiveUP(platform::PrimitiveType::TriangleStrip, 2, v, sizeof(SpriteVertex));
}

int Renderer::DrawMessageBar(int top, int oneLine, float alpha) {
    const Band b = BandFor(top, oneLine);
    DrawMessageBand(b.y0, b.y1, alpha);
    messageCanvas.UploadToMessageTexture();
    DrawMessageTexture(sprites, b.src, b.dst, alpha);
    return 1;
}

int Renderer::DrawMessageBarText(const char* text, int top, int oneLine, int all, float alpha) {
    const Band b = BandFor(top, oneLine);
    DrawMessageBand(b.y0, b.y1, alpha);
    // Typing comes before the texture is drawn, or a new character would show one call late.
    const int done = messageCanvas.DrawTextIncremental(text, kMessageFontHeight, all, kLineWidth);
    DrawMessageTexture(sprites, b.src, b.dst, alpha);
    return done;
}

void Renderer::DrawCenterMessageBar(const char* text, float alpha, const int* width) {
    if (!CheckDevice()) return;
    DrawMessageBand(262, 338, alpha);
    if (text) {
        centerMessageCanvas.ClearAndBlank();
        centerMessageCanvas.DrawTextIncremental(text, kCenterFontHeight, 1, kLineWidth);
    }
    if (width) {
        // The clamp keeps the centred rectangle within 0..800: a width of 300 gives 250..550 on
        // screen and columns 0..300 of the texture.
        const int w = std::clamp(*width, 0, 800);
        const int dst[4] = {400 - w / 2, 270, 400 + w / 2, 330};
        const int src[4] = {0, 0, w, 60};
        DrawMessageTexture(sprites, src, dst, alpha);
    } else {
        const int dst[4] = {8, 270, 808, 330};
        // Full width takes its 800 columns from column 32 on, not from 0 as the branch above does.
        const int src[4] = {32, 0, 832, 60};
        DrawMessageTexture(sprites, src, dst, alpha);
    }
    centerMessageCanvas.Clear();
}

// Only the canvas of the top and bottom bars is asked; text laid out by DrawCenterMessageBar does
// not affect the answer.
int Renderer::IsMessageComplete(const char* text) const { return messageCanvas.IsComplete(text); }

void Renderer::ResetTextCanvases() {
    messageCanvas.ClearAndBlank();
    centerMessageCanvas.ClearAndBlank();
}
