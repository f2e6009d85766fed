/*
 * Tiles an image over the 800x600 screen from an origin that Step moves and the single instance
 * keeps. Draw passes the renderer's own sprites to DrawWith, which wraps the origin to the size of
 * the image it is given.
 */
#include "screens/scrolling_background.h"

#include "graphics/renderer.h"
#include "graphics/sprite_renderer.h"
#include "graphics/texture_manager.h"
#include "input/geometry.h"

std::unique_ptr<ScrollingBackground> ScrollingBackground::instance_;

ScrollingBackground* ScrollingBackground::GetInstance() {
    if (!instance_) instance_.reset(new ScrollingBackground());
    return instance_.get();
}

void ScrollingBackground::DestroyInstance() { instance_.reset(); }

void ScrollingBackground::Step() {
    x -= 5;
    y += 5;
}

void ScrollingBackground::Draw(TextureEntry* texture, float alpha) {
    DrawWith(Renderer::GetInstance()->sprites, texture, alpha);
}

void ScrollingBackground::DrawWith(SpriteRenderer& sprites, TextureEntry* texture, float alpha) {
    if (alpha <= 0.0f) return;
    if (!texture) return;
    const int w = texture->imageWidth;
    const int h = texture->imageHeight;
    // A missing image (no size) has nothing to tile.
    if (w <= 0 || h <= 0) return;
    x %= w;  // C++ remainders take the dividend's sign
    y %= h;
    // The row and column at -1 cover the gap before a positive origin: with w 256 and x 100,
    // column -1 spans -156 to 100. The extra column at the right covers a negative x: at -255,
    // column 4 starts at 769.
    for (int i = -1; i <= 600 / h; ++i) {
        for (int j = -1; j <= 800 / w + 1; ++j) {
            const int left = x + j * w, top = y + i * h;
            const int right = left + w, bottom = top + h;
            if (right <= 0 || left >= 800 || bottom <= 0 || top >= 600) continue;
            FloatPoint corners[2] = {{float(left), float(top)}, {float(right), float(bottom)}};
            AdjustScreenPoints(corners, 2);
            const float src[4] = {0.0f, 0.0f, float(w), float(h)};
            const float dst[4] = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
            sprites.DrawAlphaF(texture, src, dst, alpha, 0, 100, 100);
        }
    }
}
