#include "screens/scroll_arrow.h"

#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "screens/character_select.h"

// The atlas row 128-148 holds up, down, up hovered and down hovered, 36 units apart.
void DrawScrollArrow(bool down, bool hovered, float left, float top, float alpha) {
    TextureEntry* atlas = TextureManager::GetInstance()->Get(CharacterSelect::ResourceAtlas());
    if (!atlas) return;
    const float sx = (down ? 36.0f : 0.0f) + (hovered ? 72.0f : 0.0f);
    const float source[4] = {sx, 128, sx + 36, 148};
    const float destination[4] = {left, top, left + 36, top + 20};
    Renderer::GetInstance()->sprites.DrawAlphaF(atlas, source, destination, alpha, 0, 100, 100);
}
