// The front-end screens' short text lines: the user name under the title and on the records
// screen, the login screen's user list and its caption line.

#include <cstring>
#include <string>

#include "graphics/renderer.h"
#include "graphics/sprite_renderer.h"
#include "graphics/texture_manager.h"

namespace {

constexpr int kFontSize = 16;
constexpr uint32_t kCaptionColour = 0x00D300;
constexpr uint32_t kRowColour = 0xFFFFFF;
constexpr uint32_t kChosenRowColour = 0xFFFF00;
// The ten list rows are spread over these three textures as 4, 4 and 2 rows of 16 pixels. Building
// and drawing both walk the two tables in the same order, so they must change together.
constexpr const char* kListTextures[3] = {"SCORETEXTURE01", "SCORETEXTURE02", "SCORETEXTURE03"};
constexpr int kRowsPerTexture[3] = {4, 4, 2};

// Clamps alpha to 0..1, then truncates: 0.5 gives 127, where AlphaByte would round to 128.
uint32_t WithAlpha(uint32_t rgb, float alpha) {
    float a = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    return static_cast<uint32_t>(a * 255.0f) << 24 | (rgb & 0xFFFFFF);
}

}  // namespace

// The canvas is shared scratch space, so it is cleared before each use. Null or empty text still
// uploads, which wipes the previous caption from the texture.
void Renderer::BuildCaptionTexture(const char* text, const char* texture) {
    messageCanvas.Clear();
    if (text && text[0] != '\0') messageCanvas.DrawTextWrapped(text, kFontSize);
    messageCanvas.UploadTo(TextureManager::GetInstance()->Get(texture));
}

// Centred on x 400: a width of 224 is drawn from 288 to 512.
void Renderer::DrawCaption(int width, int /*height*/, float alpha, const char* texture) {
    TextureEntry* entry = TextureManager::GetInstance()->Get(texture);
    const float src[4] = {0.0f, 0.0f, static_cast<float>(width), 16.0f};
    const float half = static_cast<float>(width) / 2.0f;
    const float dst[4] = {400.0f - half, 356.0f, 400.0f + half, 372.0f};
    sprites.Draw(entry, src, dst, WithAlpha(kCaptionColour, alpha), 0, 100, 100, 0);
}

void Renderer::BuildLoginListTextures(const char (*names)[256], const char* caption) {
    int row = 0;
    for (int t = 0; t < 3; ++t) {
        std::string text;
        for (int i = 0; i < kRowsPerTexture[t]; ++i, ++row) {
            // When not null, names must hold ten entries. At most 255 bytes of each are taken, so
            // an entry without a NUL cannot run into the next one.
            if (names) text.append(names[row], strnlen(names[row], 255));
            // Each row ends on a line break once the text holds anything.
            if (!text.empty()) text += "\\\\";
        }
        messageCanvas.Clear();
        if (!text.empty()) messageCanvas.DrawTextWrapped(text.c_str(), kFontSize);
        messageCanvas.UploadTo(TextureManager::GetInstance()->Get(kListTextures[t]));
    }
    BuildCaptionTexture(caption);
}

void Renderer::DrawListCaption(float alpha) {
    TextureEntry* entry = TextureManager::GetInstance()->Get(kCaptionTexture);
    const float src[4] = {0.0f, 0.0f, 224.0f, 16.0f};
    const float dst[4] = {304.0f, 356.0f, 528.0f, 372.0f};
    sprites.Draw(entry, src, dst, WithAlpha(kCaptionColour, alpha), 0, 100, 100, 0);
}

// The source row restarts at 0 with each texture while the screen row runs on: row 5 is cut from y
// 16 of the second texture and drawn at y 160. A chosenRow outside 0..9 highlights nothing.
void Renderer::DrawLoginList(float alpha, int chosenRow) {
    float top = 80.0f;
    int row = 0;
    for (int t = 0; t < 3; ++t) {
        TextureEntry* entry = TextureManager::GetInstance()->Get(kListTextures[t]);
        float srcTop = 0.0f;
        for (int i = 0; i < kRowsPerTexture[t]; ++i, ++row) {
            const float src[4] = {0.0f, srcTop, 224.0f, srcTop + 16.0f};
            const float dst[4] = {304.0f, top, 528.0f, top + 16.0f};
            sprites.Draw(entry, src, dst, WithAlpha(row == chosenRow ? kChosenRowColour : kRowColour, alpha), 0, 100,
                         100, 0);
            srcTop += 16.0f;
            top += 16.0f;
        }
    }
    DrawListCaption(alpha);
}
