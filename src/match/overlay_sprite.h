#pragma once
// Small helpers shared by the match's 2D overlays: one sprite cut from a texture, in logical
// 800x600 units, and the digit layout of the right-aligned counters.

#include <cstdint>

#include "graphics/renderer.h"
#include "graphics/sprite_renderer.h"
#include "graphics/texture_manager.h"

class OverlaySprite {
public:
    static TextureEntry* Get(const char* name) { return TextureManager::GetInstance()->Get(name); }
    // A one-piece sprite draws with the texture bound to stage 0, which TextureManager::Get binds:
    // an entry fetched earlier is bound again before each of its draws.
    static void Bind(TextureEntry* t) {
        platform::Device* dev = GetDevice();
        if (t && dev && !t->pieces.empty()) dev->SetTexture(0, t->pieces[0].texture.get());
    }
    // SpriteRenderer::DrawAlphaPercent of source (sl,st)-(sr,sb) to (dl,dt)-(dr,db).
    static void Percent(TextureEntry* t, float sl, float st, float sr, float sb, float dl, float dt, float dr,
                        float db, int alpha) {
        if (!t) return;
        Bind(t);
        const float s[4] = {sl, st, sr, sb}, d[4] = {dl, dt, dr, db};
        Renderer::GetInstance()->sprites.DrawAlphaPercent(t, s, d, alpha, 0, 100, 100);
    }
    // SpriteRenderer::DrawAlphaF, alpha 0..1.
    static void Fraction(TextureEntry* t, float sl, float st, float sr, float sb, float dl, float dt, float dr,
                         float db, float alpha) {
        if (!t) return;
        Bind(t);
        const float s[4] = {sl, st, sr, sb}, d[4] = {dl, dt, dr, db};
        Renderer::GetInstance()->sprites.DrawAlphaF(t, s, d, alpha, 0, 100, 100);
    }
    // SpriteRenderer::Draw in an ARGB colour.
    static void Coloured(TextureEntry* t, float sl, float st, float sr, float sb, float dl, float dt, float dr,
                         float db, uint32_t argb) {
        if (!t) return;
        Bind(t);
        const float s[4] = {sl, st, sr, sb}, d[4] = {dl, dt, dr, db};
        Renderer::GetInstance()->sprites.Draw(t, s, d, argb, 0, 100, 100, 0);
    }
    // A black veil over the whole screen.
    static void Veil(int alphaPercent) {
        static const float kScreen[4] = {0.0f, 0.0f, 800.0f, 600.0f};
        Renderer::GetInstance()->sprites.FillRect(kScreen, alphaPercent, 0x000000);
    }
};

// The cells of a right-aligned number: position 0 is the units cell, 1 the tens and so on.
struct DigitCells {
    static constexpr int kMax = 6;
    int count = 0;
    int position[kMax] = {};
    int digit[kMax] = {};
    int leftmost = 0;  // position of the leftmost drawn cell
    bool negative = false;

    // Units always; tens unless the value is 0 (always with tensAlways); hundreds and up only
    // when |value| reaches 100, 1000, ... A skipped cell does not move the next one. Every digit is
    // taken mod 10, so a value past the six cells shows its low six digits.
    static DigitCells Of(int64_t value, bool tensAlways = false) {
        DigitCells c;
        c.negative = value < 0;
        const int64_t v = value < 0 ? -value : value;
        int64_t place = 1;
        for (int k = 0; k < kMax; ++k, place *= 10) {
            bool shown;
            if (k == 0) shown = true;
            else if (k == 1) shown = tensAlways || value != 0;
            else shown = v >= place;
            if (!shown) continue;
            c.position[c.count] = k;
            c.digit[c.count] = static_cast<int>((v / place) % 10);
            c.leftmost = k;
            ++c.count;
        }
        return c;
    }
};

// A two-digit counter: at most 99; the tens digit only when it is not 0.
struct TwoDigits {
    int tens = 0;
    int units = 0;
    bool showTens = false;
    static TwoDigits Of(int value) {
        TwoDigits t;
        const int v = value < 0 ? 0 : (value > 99 ? 99 : value);
        t.tens = v / 10;
        t.units = v % 10;
        t.showTens = t.tens != 0;
        return t;
    }
};
