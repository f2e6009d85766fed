/*
 * Browses characters and their picture titles and shows a chosen picture, as a machine of numbered
 * states stepped by Update. Browsing (2 to 4) and the title list (5) lead through fade-out, load
 * and fade-in (6 to 8) to the picture (9), then back by 10 and 11; 12 and 13 leave. GetFade moves
 * viewFade and Draw steps the intro and outro animations, while Update waits on both, so without
 * those two calls the state stands still. LoadTitles fills the text canvas, row extents and unlock
 * flags that DrawTitles later reads.
 */
#include "screens/gallery_screen.h"

#include <algorithm>
#include <vector>

#include "audio/sound_effect_player.h"
#include "characters/character_registry.h"
#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "input/mouse.h"
#include "options/config.h"
#include "platform/gpu.h"
#include "screens/gallery_picture.h"
#include "screens/scroll_arrow.h"
#include "screens/screen_music.h"
#include "screens/scrolling_background.h"

namespace {

constexpr IntPoint kUpArrow[3] = {{92, 8}, {110, 28}, {74, 28}};
constexpr IntPoint kDownArrow[3] = {{92, 592}, {74, 572}, {110, 572}};
constexpr IntPoint kListUpArrow[3] = {{368, 100}, {350, 120}, {386, 120}};
constexpr IntPoint kListDownArrow[3] = {{368, 388}, {350, 408}, {386, 408}};

// A function-local static exists from the first call on, so the runner can be set before any
// screen is made, and it outlives DestroyInstance.
GalleryScreen::LoadingRunner& Runner() {
    static GalleryScreen::LoadingRunner runner;
    return runner;
}

void PlaySound(const char* name) { SoundEffectPlayer::GetInstance()->Play(name); }

IntPoint Cursor() {
    const Mouse* m = Mouse::GetInstance();
    return {m->logicalX, m->logicalY};
}

// Slots of 96 units with 8 between them: slot 2 spans 248 to 344 vertically. Its centre, 296, is
// where DrawCarousel puts entry 2 at rest (88 + 104 * 2), so the pitch of 104 has to agree in both
// and with the scroll steps.
constexpr Rect SlotRect(int k) { return Rect{40, 40 + 104 * k, 136, 136 + 104 * k}; }
constexpr Rect RowRect(int i) { return Rect{160, 128 + 32 * i, 576, 158 + 32 * i}; }

void DrawImage(const char* name, const float source[4], const float destination[4], float alpha) {
    if (alpha <= 0.0f) return;
    TextureEntry* entry = TextureManager::GetInstance()->Get(name);
    if (!entry) return;
    Renderer::GetInstance()->sprites.DrawAlphaF(entry, source, destination, std::min(alpha, 1.0f), 0, 100, 100);
}

}  // namespace

std::unique_ptr<GalleryScreen> GalleryScreen::instance_;

void GalleryScreen::SetLoadingRunner(LoadingRunner runner) { Runner() = std::move(runner); }

GalleryScreen* GalleryScreen::GetInstance() {
    if (!instance_) instance_.reset(new GalleryScreen());
    return instance_.get();
}

void GalleryScreen::DestroyInstance() { instance_.reset(); }

void GalleryScreen::Enter() {
    state = 1;
    firstRow = hoveredRow = chosenItem = hoveredSlot = 0;
    portraitFade = 0.0f;
    carouselDim = 1.0f;
    downArrowHovered = upArrowHovered = listUpHovered = listDownHovered = 0;
    scrollOffset = 0.0f;
    Pg8Cache* cache = Pg8Cache::GetInstance();
    cache->Play(kIntro);
    cache->Play(kOutro);
    for (IntPoint& e : titleExtents) e = {};
    // The texture may hold another user's flags or another screen's text: list afresh.
    renderedCharacter = -1;
    carousel.clear();
    const int count = CharacterRegistry::GetInstance()->GetCount();
    for (int id = 0; id < std::min(count, kSlots); ++id) carousel.push_back(id);
}

// Scrolls the carousel on by one: the next character joins at the back while the first stays until
// state 3 has moved it out. Ids wrap, so with 7 characters 6 is followed by 0.
void GalleryScreen::Append() {
    const int count = CharacterRegistry::GetInstance()->GetCount();
    if (count <= 0 || carousel.empty()) return;
    carousel.push_back((carousel.back() + 1) % count);
    scrollOffset = 0.0f;
    // Clearing the hovered slot hides the titles while scrolling and makes the slot under a
    // resting cursor count as newly entered afterwards, since another character then sits there.
    hoveredSlot = 0;
    state = 3;
}

// Mirror of Append: the newcomer takes index 0 at once, which shifts the others down one slot, so
// the offset starts at -104 to keep them where they were on screen. Adding count before the modulo
// keeps the id from going negative: front 0 of 7 gives 6.
void GalleryScreen::Prepend() {
    const int count = CharacterRegistry::GetInstance()->GetCount();
    if (count <= 0 || carousel.empty()) return;
    carousel.push_front((carousel.front() - 1 + count) % count);
    scrollOffset = -104.0f;
    hoveredSlot = 0;
    state = 4;
}

int GalleryScreen::Update() {
    ScrollingBackground::GetInstance()->Step();
    if (state == 2) carouselDim = std::min(1.0f, carouselDim + 0.1f);
    if (state == 5) carouselDim = std::max(0.5f, carouselDim - 0.1f);
    Pg8Cache* cache = Pg8Cache::GetInstance();
    switch (state) {
        case 1:
            if (cache->IsFinished(kIntro)) state = 2;
            break;
        case 2: UpdateBrowse(); break;
        case 3:
            // Eight steps of 13 bring the offset to exactly -104, which the strict test lets pass,
            // so the row stands at its final place for one step. The ninth drops the first entry
            // and zeroes the offset together, which leaves the remaining entries where they were.
            scrollOffset -= 13.0f;
            if (scrollOffset < -104.0f) {
                if (!carousel.empty()) carousel.pop_front();
                scrollOffset = 0.0f;
                state = 2;
            }
            break;
        case 4:
            scrollOffset += 13.0f;
            if (scrollOffset > 0.0f) {
                if (!carousel.empty()) carousel.pop_back();
                scrollOffset = 0.0f;
                state = 2;
            }
            break;
        case 5: UpdateTitles(); break;
        case 6:
            if (viewFade >= 1.0f) state = 7;
            break;
        case 7: LoadItem(); break;
        case 8:
            // The carousel comes back undimmed.
            carouselDim = 1.0f;
            // The test is for below zero, as GetFade can overshoot while subtracting tenths;
            // pinning the value to 0 gives state 10 an exact start for its fade to black.
            if (viewFade < 0.0f) {
                viewFade = 0.0f;
                state = 9;
            }
            break;
        case 9:
            if (StepGalleryPicture(hoveredCharacter, chosenItem)) {
                cache->Play(kIntro);
                state = 10;
            }
            break;
        case 10:
            // The item stays loaded and drawn until black covers it; only then does LeaveItem stop
            // it.
            if (viewFade >= 1.0f) LeaveItem();
            break;
        case 11:
            if (viewFade >= 1.0f) state = 2;
            break;
        case 12:
            if (cache->IsFinished(kOutro)) state = 13;
            break;
        case 13: return kFinished;
        default: break;
    }
    return 0;
}

void GalleryScreen::UpdateBrowse() {
    UpdateCarousel();
    // UpdateCarousel may have started a scroll or opened the list in this same step; a right click
    // is then ignored.
    if (state == 2 && Mouse::GetInstance()->clickRight) {
        PlaySound("zrv_wav42.wav");
        state = 12;
        viewFade = 0.0f;
    }
}

void GalleryScreen::UpdateCarousel() {
    Mouse* mouse = Mouse::GetInstance();
    // With no character there is nothing to scroll or hover; the screen can only be left.
    if (carousel.empty()) return;
    if (mouse->wheel < 0) return Append();
    if (mouse->wheel > 0) return Prepend();
    const IntPoint cursor = Cursor();
    if (PointInTriangle(cursor, kDownArrow)) {
        if (!downArrowHovered) PlaySound("zrv_wav21.wav");
        downArrowHovered = 1;
        mouse->cursorKind = kCursorNormal;
        if (mouse->clickLeft) return Append();
    } else {
        downArrowHovered = 0;
    }
    if (PointInTriangle(cursor, kUpArrow)) {
        if (!upArrowHovered) PlaySound("zrv_wav21.wav");
        upArrowHovered = 1;
        mouse->cursorKind = kCursorNormal;
        if (mouse->clickLeft) return Prepend();
    } else {
        upArrowHovered = 0;
    }
    for (int k = 0; k < static_cast<int>(carousel.size()); ++k) {
        if (!PointInRect(cursor, SlotRect(k))) continue;
        if (k + 1 != hoveredSlot) {
            portraitFade = 0.0f;
            // Listed before the click test below, as that reads the itemCount set here; a
            // character without pictures cannot be opened. Unforced, the call redraws the text
            // only for another character or after a reset.
            LoadTitles(carousel[k], false);
            PlaySound("zrv_wav21.wav");
        }
        hoveredSlot = k + 1;
        hoveredCharacter = carousel[k];
        mouse->cursorKind = kCursorNormal;
        if (mouse->clickLeft && itemCount > 0) {
            state = 5;
            PlaySound("zrv_wav41.wav");
        }
        return;
    }
    hoveredSlot = 0;
}

void GalleryScreen::UpdateTitles() {
    Mouse* mouse = Mouse::GetInstance();
    const IntPoint cursor = Cursor();
    if (firstRow > 0 && PointInTriangle(cursor, kListUpArrow)) {
        if (!listUpHovered) PlaySound("zrv_wav21.wav");
        listUpHovered = 1;
        mouse->cursorKind = kCursorNormal;
        if (mouse->clickLeft) {
            --firstRow;
            // The character is unchanged, so without force LoadTitles would keep the rows drawn
            // for the old firstRow.
            LoadTitles(hoveredCharacter, true);
        }
    } else {
        listUpHovered = 0;
    }
    // With 10 titles and 8 rows the list can move down while firstRow is below 2, which ends it on
    // titles 3 to 10.
    if (itemCount - kRows > firstRow && PointInTriangle(cursor, kListDownArrow)) {
        if (!listDownHovered) PlaySound("zrv_wav21.wav");
        listDownHovered = 1;
        mouse->cursorKind = kCursorNormal;
        if (mouse->clickLeft) {
            ++firstRow;
            LoadTitles(hoveredCharacter, true);
        }
    } else {
        listDownHovered = 0;
    }
    for (int i = 0; i < kRows; ++i) {
        if (!PointInRect(cursor, RowRect(i))) continue;
        if (i + 1 != hoveredRow) PlaySound("zrv_wav21.wav");
        hoveredRow = i + 1;
        // Items count from 1, flags from 0: with firstRow 2, the third row gives item 5 and flag
        // 4. A row past the end of a short list can still be hovered, so the click tests the range
        // before it reads the flag.
        chosenItem = firstRow + i + 1;
        mouse->cursorKind = kCursorNormal;
        if (mouse->clickLeft && chosenItem >= 1 && chosenItem <= itemCount) {
            if (unlockedFlags[chosenItem - 1]) {
                PlaySound("zrv_wav41.wav");
                // viewFade is still 1 from the list; left so, a step before the next GetFade would
                // take state 6 as finished and load at once.
                viewFade = 0.0f;
                state = 6;
            } else {
                PlaySound("zrv_wav20.wav");
            }
        }
        return;
    }
    if (mouse->clickRight) {
        firstRow = 0;
        state = 2;
        // The rows shown must be the top rows again.
        LoadTitles(hoveredCharacter, true);
    }
}

// Lists a character's titles from firstRow on. The canvas is redrawn if it holds another
// character, predates a reset or force is set; the upload to the texture happens on every call
// that finds titles.
void GalleryScreen::LoadTitles(int characterId, bool force) {
    const CharacterRegistry* registry = CharacterRegistry::GetInstance();
    Renderer* renderer = Renderer::GetInstance();
    itemCount = std::clamp(registry->GetGalleryCount(characterId), 0, kMaxItems);
    const bool fresh = characterId == renderedCharacter && renderedAtReset == renderer->resetCount;
    if (!fresh || force) {
        for (IntPoint& e : titleExtents) e = {};
        renderedCharacter = characterId;
        renderedAtReset = renderer->resetCount;
        TextSurface& canvas = renderer->profileCanvas;
        canvas.Clear();
        if (itemCount > 0) {
            const int count = registry->GetGalleryCount(characterId);
            // The registry is handed room for its full count even above kMaxItems, and at least
            // kMaxItems for the copy below: for 300 pictures the buffer holds 300 flags, of which
            // the first 256 are kept.
            std::vector<int> flags(static_cast<size_t>(std::max(count, kMaxItems)), 0);
            registry->GetUnlockedFlags(characterId, flags.data());
            std::copy(flags.begin(), flags.begin() + kMaxItems, unlockedFlags);
            DrawGalleryTitles(canvas, characterId, count, itemCount, firstRow, kRows, titleExtents);
        } else {
            std::fill(std::begin(unlockedFlags), std::end(unlockedFlags), 0);
        }
    }
    if (itemCount > 0) renderer->profileCanvas.UploadTo(TextureManager::GetInstance()->Get(kTitleTexture));
}

void GalleryScreen::LoadItem() {
    StartGalleryPicture("singlecircle.ogg", hoveredCharacter, chosenItem, Runner());
    state = 8;
}

// Called once the screen is black. The outro was run through on the way into the picture and is
// played anew for its next use; the intro's progress drives viewFade in state 11, which brings the
// carousel back.
void GalleryScreen::LeaveItem() {
    viewFade = 1.0f;
    state = 11;
    Pg8Cache* cache = Pg8Cache::GetInstance();
    cache->Play(kOutro);
    cache->Play(kIntro);
    // In low resolution the device reset blanked the titles' texture.
    if (StopGalleryPicture(hoveredCharacter, chosenItem)) LoadTitles(hoveredCharacter, true);
    PlayScreenMusic("select.ogg");
}

// Moves viewFade for the current state and returns the fade of the whole screen, which can differ
// from 1 only in states 1, 12 and 13. The fades of states 8 and 10 advance per call: at 0.03 a
// call, state 10 takes 34 calls from 0 to full black.
float GalleryScreen::GetFade() {
    Pg8Cache* cache = Pg8Cache::GetInstance();
    switch (state) {
        case 1: viewFade = cache->GetProgress(kIntro); break;
        case 2:
        case 3:
        case 4:
        case 5:
        case 7: viewFade = 1.0f; break;
        case 6: viewFade = cache->GetProgress(kOutro); break;
        case 8: viewFade -= 0.1f; break;
        case 10: viewFade = std::min(1.0f, viewFade + 0.03f); break;
        case 11: viewFade = cache->GetProgress(kIntro); break;
        case 12: viewFade = 1.0f - cache->GetProgress(kOutro); break;
        case 13: viewFade = 0.0f; break;
        default: break;
    }
    switch (state) {
        case 1: return cache->GetProgress(kIntro);
        case 12: return 1.0f - cache->GetProgress(kOutro);
        case 13: return 0.0f;
        default: return 1.0f;
    }
}

void GalleryScreen::Draw(float a) {
    // A reset blanks the titles' texture: the list shown is written again, after whatever the
    // screens drawn before this one wrote.
    const bool titlesShown = (state >= 2 && state <= 5) || state == 12;
    if (titlesShown && renderedCharacter >= 0 && renderedAtReset != Renderer::GetInstance()->resetCount)
        LoadTitles(renderedCharacter, true);
    const float v = viewFade;
    Pg8Cache* cache = Pg8Cache::GetInstance();
    TextureEntry* background = TextureManager::GetInstance()->Get(kBackground);
    auto drawBackground = [&](float imageAlpha, float scrollAlpha) {
        if (background) {
            const float w = static_cast<float>(background->imageWidth), h = static_cast<float>(background->imageHeight);
            const float source[4] = {0, 0, w, h};
            const float destination[4] = {-0.5f, -0.5f, w - 0.5f, h - 0.5f};
            DrawImage(kBackground, source, destination, imageAlpha);
        }
        ScrollingBackground::GetInstance()->Draw(TextureManager::GetInstance()->Get(kScrollTexture), scrollAlpha);
    };
    if (state <= 5 || state >= 11) drawBackground(a * v, a * v);
    if (state == 6) drawBackground((1.0f - v) * a, (1.0f - v) * a * v);
    const CharacterRegistry* registry = CharacterRegistry::GetInstance();
    SpriteRenderer& sprites = Renderer::GetInstance()->sprites;
    switch (state) {
        case 1:
            cache->DrawAndStep(kIntro);
            DrawCarousel(a);
            break;
        case 2:
        case 3:
        case 4:
            cache->DrawAndStep(kIntro);
            DrawCarousel(a);
            DrawTitles(a);
            break;
        case 5:
            cache->DrawAndStep(kIntro);
            DrawCarousel(a * carouselDim);
            DrawTitles(a);
            break;
        case 6:
            cache->DrawAndStep(kOutro);
            DrawCarousel((1.0f - v) * carouselDim * a);
            break;
        case 8:
            registry->DrawGalleryItem(hoveredCharacter, chosenItem, 1.0f);
            // GetFade can take v below 0 before Update pins it, hence the clamp; a v of 0.4 lays
            // black at 40 over the picture.
            sprites.FillRect(nullptr, static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 100.0f), 0x000000);
            break;
        case 9: registry->DrawGalleryItem(hoveredCharacter, chosenItem, 1.0f); break;
        case 10:
            Renderer::GetInstance()->Clear(1);
            registry->DrawGalleryItem(hoveredCharacter, chosenItem, 1.0f);
            sprites.FillRect(nullptr, static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 100.0f), 0x000000);
            break;
        case 11:
            cache->DrawAndStep(kIntro);
            DrawCarousel(v * carouselDim * a);
            break;
        case 12:
            cache->DrawAndStep(kOutro);
            DrawCarousel(a);
            DrawTitles(a);
            break;
        case 13: cache->DrawAndStep(kOutro); break;
        default: break;
    }
}

void GalleryScreen::DrawCarousel(float a) {
    const CharacterRegistry* registry = CharacterRegistry::GetInstance();
    const int n = static_cast<int>(carousel.size());
    // While scrolling, the two end entries cross-fade by how far the row has moved: at -26 edge is
    // 0.75, so the first shows at 0.75 and the last at 0.25. State 4 runs the same formula from
    // the other end, its new first entry growing from 0.
    const float edge = (scrollOffset + 104.0f) / 104.0f;
    for (int i = 0; i < n; ++i) {
        float alpha = a;
        if (state == 3 || state == 4) {
            if (i == 0) alpha = a * edge;
            else if (i == n - 1) alpha = a * (1.0f - edge);
        }
        const platform::Vec2 position{88.0f, 88.0f + scrollOffset + 104.0f * static_cast<float>(i)};
        registry->PlayAnimation(carousel[i], -1, &position, alpha, nullptr);
    }
    DrawScrollArrow(false, upArrowHovered != 0, 74, 8, a);
    DrawScrollArrow(true, downArrowHovered != 0, 74, 572, a);
}

void GalleryScreen::DrawTitles(float a) {
    SpriteRenderer& sprites = Renderer::GetInstance()->sprites;
    for (int i = 0; i < kRows; ++i) {
        const Rect r = RowRect(i);
        const float rect[4] = {float(r.left), float(r.top), float(r.right), float(r.bottom)};
        sprites.FillRect(rect, static_cast<int>(a * 50.0f), 0x000000);
    }
    TextureEntry* texture = TextureManager::GetInstance()->Get(kTitleTexture);
    if (hoveredSlot != 0 && texture) {
        int top = 0;
        // Rows lie in the texture one below another by their recorded heights, so top adds up even
        // for a row that is not drawn, while on screen they keep the pitch of 32. A title 200 wide
        // is centred with its left edge at 160 + (416 - 200) / 2 = 268.
        for (int i = 0; i < kRows && firstRow + i < itemCount; ++i) {
            const IntPoint e = titleExtents[i];
            const float left = 160.0f + static_cast<float>(416 - e.x) / 2.0f;
            const float source[4] = {0, float(top), float(e.x), float(top + e.y)};
            const float destination[4] = {left, float(128 + 32 * i), left + float(e.x), float(128 + 32 * i + e.y)};
            uint32_t colour = 0xB2FFFFFF;
            if (unlockedFlags[firstRow + i]) colour = hoveredRow == i + 1 ? 0xFFFFFF00 : 0xCCFFFF00;
            if (e.x > 0 && e.y > 0) sprites.Draw(texture, source, destination, colour, 0, 100, 100, 0);
            top += e.y;
        }
    }
    DrawScrollArrow(false, listUpHovered != 0, 350, 100, a);
    DrawScrollArrow(true, listDownHovered != 0, 350, 388, a);
}
