/*
 * Draws a character's gallery titles and runs one gallery picture from opening to closing. After
 * StartGalleryPicture, StepGalleryPicture is called until it returns true, and StopGalleryPicture
 * then ends the item. Start switches texture addressing to clamp and Stop puts it back to wrap, so
 * the two must be paired.
 */
#include "screens/gallery_picture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "characters/character_registry.h"
#include "graphics/renderer.h"
#include "graphics/text_surface.h"
#include "graphics/texture_manager.h"
#include "input/mouse.h"
#include "options/config.h"
#include "platform/gpu.h"
#include "screens/screen_music.h"

namespace {

constexpr int kTitleSlot = 256;
constexpr int kTitleFont = 24;

void SetTextureAddressing(uint32_t mode) {
    if (platform::Device* dev = GetDevice()) {
        dev->SetTextureStageState(0, platform::kTssAddressU, mode);
        dev->SetTextureStageState(0, platform::kTssAddressV, mode);
    }
}

}  // namespace

void DrawGalleryTitles(TextSurface& canvas, int characterId, int total, int listed, int firstRow, int rows,
                       IntPoint* extents) {
    // Sized for the whole list and not just the visible rows, because firstRow indexes into it.
    std::vector<char> titles(static_cast<size_t>(total) * kTitleSlot, 0);
    CharacterRegistry::GetInstance()->ListGalleryTitles(characterId, titles.data());
    std::string text;
    // With 10 listed, firstRow 8 and 5 rows, 2 titles are shown; a firstRow past the end gives 0.
    // The caller's extents must have room for rows entries.
    const int shown = std::clamp(listed - firstRow, 0, rows);
    for (int d = 0; d < shown; ++d) {
        const char* slot = titles.data() + static_cast<size_t>(firstRow + d) * kTitleSlot;
        const std::string title(slot, strnlen(slot, kTitleSlot - 1));
        text += title;
        const TextPoint extent = canvas.MeasureTextWrapped(title.c_str(), kTitleFont, static_cast<int>(title.size()));
        extents[d] = {extent.x, extent.y};
    }
    canvas.DrawTextWrapped(text.c_str(), kTitleFont, static_cast<int>(text.size()));
}

void StartGalleryPicture(const char* music, int characterId, int item, const GalleryLoadRunner& runner) {
    PlayScreenMusic(music);
    if (Config::GetInstance()->GetOption(kOptionLowResolution)) {
        TextureManager::GetInstance()->ReleaseLevel(0);
        Renderer::GetInstance()->ResetDevice();
    }
    SetTextureAddressing(platform::kTaddressClamp);
    // The ids are captured by value, so a runner may call this after the function has returned.
    const auto load = [characterId, item] { CharacterRegistry::GetInstance()->StartGalleryItem(characterId, item); };
    if (runner) {
        runner(load);
    } else {
        load();
    }
}

bool StepGalleryPicture(int characterId, int item) {
    const CharacterRegistry* registry = CharacterRegistry::GetInstance();
    Mouse* mouse = Mouse::GetInstance();
    // Read before the update, so a left click in the very frame the picture finishes does not
    // close it. A right click closes it at any time.
    const bool finished = registry->IsGalleryItemFinished(characterId, item) != 0;
    registry->UpdateGalleryItem(characterId, item);
    if (registry->IsGalleryItemFinished(characterId, item)) mouse->cursorKind = kCursorWaitClick;
    if ((finished && mouse->clickLeft) || mouse->clickRight) {
        mouse->cursorKind = kCursorNormal;
        return true;
    }
    return false;
}

bool StopGalleryPicture(int characterId, int item) {
    CharacterRegistry::GetInstance()->StopGalleryItem(characterId, item);
    SetTextureAddressing(platform::kTaddressWrap);
    // True tells the caller that the device was reset.
    if (!Config::GetInstance()->GetOption(kOptionLowResolution)) return false;
    Renderer::GetInstance()->ResetDevice();
    return true;
}
