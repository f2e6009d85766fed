#pragma once
// The backdrop shared by the character select, the gallery, the showcase and the match's result
// overlays: one image tiled over the screen, drifting left and down by a fixed step per logic
// step. Its position carries over from one screen to the next.

#include <cstdint>
#include <memory>

struct TextureEntry;
class SpriteRenderer;

class ScrollingBackground {
public:
    static ScrollingBackground* GetInstance();
    static void DestroyInstance();

    // One logic step: x -= 5, y += 5.
    void Step();
    // Tiles the texture over the screen at the alpha (0..1); nothing at alpha 0 or below.
    void Draw(TextureEntry* texture, float alpha);
    // The same, on a given sprite renderer (the renderer's own by default).
    void DrawWith(SpriteRenderer& sprites, TextureEntry* texture, float alpha);

    int32_t x = 0;
    int32_t y = 0;

private:
    ScrollingBackground() = default;
    static std::unique_ptr<ScrollingBackground> instance_;
};
