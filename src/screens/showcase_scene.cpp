/*
 * Runs a scene in which the player hovers a character, opens that character's item list and views
 * one picture. Update advances the state by one logic step and Render draws what belongs to it,
 * both sharing sceneFade and dim. Start has to come first. States 1 and 2 are the intro and the
 * choice of character, 3 and 4 the dialogue and the list, 5 to 8 the way into and out of the
 * picture, 9 and 10 the exit. Bubbles and music go through hooks that may be unset.
 */
#include "screens/showcase_scene.h"

#include <algorithm>
#include <vector>

#include "audio/sound_effect_player.h"
#include "characters/character_registry.h"
#include "characters/user_manager.h"
#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "input/mouse.h"
#include "options/config.h"
#include "platform/gpu.h"
#include "screens/gallery_picture.h"
#include "screens/screen_music.h"
#include "screens/scroll_arrow.h"
#include "screens/scrolling_background.h"

namespace {

constexpr Rect kExitRect{40, 464, 136, 560};
constexpr IntPoint kUpArrow[3] = {{368, 100}, {350, 120}, {386, 120}};
constexpr IntPoint kDownArrow[3] = {{368, 388}, {350, 408}, {386, 408}};

ShowcaseScene* g_instance = nullptr;

// Slots are 96-pixel squares 104 apart, so slot 2 spans y 248 to 344. DrawThumbnails repeats this
// spacing for their centres, and the two must change together.
constexpr Rect SlotRect(int i) { return Rect{40, 40 + 104 * i, 136, 136 + 104 * i}; }
// Rows are 30 high with a gap of 2. DrawItemList places the titles from the same 128 and 32.
constexpr Rect RowRect(int r) { return Rect{160, 128 + 32 * r, 576, 158 + 32 * r}; }

IntPoint Cursor() {
    const Mouse* m = Mouse::GetInstance();
    return {m->logicalX, m->logicalY};
}

int TopPlayerCharacter() {
    const ShowcaseHooks& h = ShowcaseScene::Hooks();
    return h.topPlayerCharacter ? h.topPlayerCharacter() : -1;
}

void AddLine(int characterId, int event, int slot) {
    // A negative id is dropped, which also covers the -1 of TopPlayerCharacter when no hook is
    // set.
    if (characterId >= 0 && ShowcaseScene::Hooks().addLine) ShowcaseScene::Hooks().addLine(characterId, event, slot, 1);
}

void UpdateBubbles() {
    if (ShowcaseScene::Hooks().updateBubbles) ShowcaseScene::Hooks().updateBubbles();
}

void CloseAllBubbles() {
    if (ShowcaseScene::Hooks().closeAllBubbles) ShowcaseScene::Hooks().closeAllBubbles();
}

void DrawBubbles(float alpha) {
    if (ShowcaseScene::Hooks().drawBubbles) ShowcaseScene::Hooks().drawBubbles(alpha);
}

void BlankList() {
    Renderer* renderer = Renderer::GetInstance();
    renderer->profileCanvas.Clear();
    renderer->profileCanvas.UploadTo(TextureManager::GetInstance()->Get(ShowcaseScene::kListTexture));
}

void DrawImage(const char* name, const float source[4], const float destination[4], float alpha) {
    if (alpha <= 0.0f) return;
    TextureEntry* entry = TextureManager::GetInstance()->Get(name);
    if (!entry) return;
    Renderer::GetInstance()->sprites.DrawAlphaF(entry, source, destination, std::min(alpha, 1.0f), 0, 100, 100);
}

}  // namespace

ShowcaseScene* ShowcaseScene::GetInstance() {
    if (g_instance == nullptr) g_instance = new ShowcaseScene();
    return g_instance;
}

// The scene goes with the window.
void ShowcaseScene::ForgetInstance() {
    // Pointers obtained from GetInstance are invalid after this; the next call builds a new scene.
    delete g_instance;
    g_instance = nullptr;
}

ShowcaseHooks& ShowcaseScene::Hooks() {
    static ShowcaseHooks hooks;
    return hooks;
}

// At most kMaxCharacters ids are taken, and the unused entries become -1. With a null list every
// id is -1, which LoadItemList treats as having no items.
void ShowcaseScene::Start(const int* characterIds, int n) {
    count = std::clamp(n, 0, kMaxCharacters);
    for (int i = 0; i < kMaxCharacters; ++i) ids[i] = i < count && characterIds ? characterIds[i] : -1;
    state = 1;
    // hoveredRow, hoveredItem and chosenSlot count from 1, with 0 for none, unlike chosenIndex,
    // which counts from 0.
    scroll = hoveredRow = hoveredItem = chosenSlot = 0;
    // No character is chosen until one is hovered; every lookup by the index checks it.
    chosenIndex = -1;
    galleryCount = 0;
    arrowHover[0] = arrowHover[1] = 0;
    fadingPortraits.clear();
    dim = 1.0f;
    sceneFade = 0.0f;
    std::fill(std::begin(status), std::end(status), 0);
    Pg8Cache* cache = Pg8Cache::GetInstance();
    cache->Play(kIntro);
    cache->Play(kOutro);
    cache->Play(kExit);
    cache->SetLoop(kExit, 1);
    for (IntPoint& e : rowExtents) e = {};
    if (Hooks().clearBubbles) Hooks().clearBubbles();
    textsAtReset = Renderer::GetInstance()->resetCount;
}

// chosenIndex survives the cursor leaving the slots, so this still names the last character
// hovered.
int ShowcaseScene::GetSelectedCharacter() const {
    if (chosenIndex < 0 || chosenIndex >= count) return -1;
    return ids[chosenIndex];
}

void ShowcaseScene::RenderBubbleTexts() {
    if (Hooks().renderBubbleTexts) Hooks().renderBubbleTexts();
}

// Acts once per device reset. Render calls it before drawing so that no blank text is shown.
void ShowcaseScene::RebuildTextsAfterReset() {
    const uint32_t resets = Renderer::GetInstance()->resetCount;
    if (resets == textsAtReset) return;
    textsAtReset = resets;
    RenderBubbleTexts();
    // The list's texture is also the picture's message texture: written only while it shows.
    if (chosenSlot != 0 && state >= 2 && state <= 5) LoadItemList(ChosenCharacter());
}

// Runs ahead of the state switch in Update, so it works with the state left by the previous step.
void ShowcaseScene::UpdateFades() {
    for (auto it = fadingPortraits.begin(); it != fadingPortraits.end();) {
        it->first -= 0.1f;
        // erase returns the next element, which keeps the iterator valid while entries are
        // removed.
        it = it->first <= 0.0f ? fadingPortraits.erase(it) : std::next(it);
    }
    Pg8Cache* cache = Pg8Cache::GetInstance();
    switch (state) {
        case 1: sceneFade = cache->GetProgress(kIntro); break;
        // dim falls to 0.5 while the list is open and climbs back to 1 here, each over about five
        // steps.
        case 2: dim = std::min(1.0f, dim + 0.1f); break;
        case 4:
            sceneFade = 1.0f;
            dim = std::max(0.5f, dim - 0.1f);
            break;
        case 5: sceneFade = 1.0f - cache->GetProgress(kOutro); break;
        // State 6 leaves the fade at 1. Clearing it here lets state 8 count up from 0.
        case 7:
        case 11: sceneFade = 0.0f; break;
        default: break;
    }
}

// The step that sets kDone still returns 0; the value is reported from the next call on.
int ShowcaseScene::Update() {
    ScrollingBackground::GetInstance()->Step();
    UpdateFades();
    Pg8Cache* cache = Pg8Cache::GetInstance();
    Mouse* mouse = Mouse::GetInstance();
    switch (state) {
        case 1:
            // The intro is stepped by DrawAndStep in Render, so this wait depends on frames being
            // drawn. The same holds for the outro in state 5.
            if (cache->IsFinished(kIntro)) state = 2;
            break;
        case 2: UpdateSelection(); break;
        case 3:
            UpdateBubbles();
            mouse->cursorKind = kCursorWaitClick;
            if (mouse->clickLeft) {
                state = 4;
                CloseAllBubbles();
            }
            break;
        case 4:
            UpdateItemList();
            UpdateBubbles();
            break;
        case 5:
            if (cache->IsFinished(kOutro)) {
                // Loading waits until the outro is over, and the picture then fades in from black
                // in state 6.
                LoadPicture();
                state = 6;
            }
            break;
        case 6:
            sceneFade += 0.1f;
            if (sceneFade > 1.0f) {
                sceneFade = 1.0f;
                state = 7;
            }
            break;
        case 7:
            if (StepGalleryPicture(ChosenCharacter(), hoveredItem)) {
                cache->Play(kIntro);
                state = 8;
            }
            break;
        case 8:
            // Here the fade counts up towards black, about 34 steps from 0, and the picture is
            // stopped after that, since Render draws it until then.
            sceneFade += 0.03f;
            if (sceneFade > 1.0f) {
                sceneFade = 0.0f;
                state = kDone;
                StopPicture();
            }
            break;
        case 9:
            UpdateBubbles();
            mouse->cursorKind = kCursorNormal;
            if (mouse->clickLeft) {
                state = 10;
                CloseAllBubbles();
            }
            break;
        case 10:
            UpdateBubbles();
            sceneFade -= 0.05f;
            if (sceneFade < 0.0f) {
                // The track is released once the fade is complete, about 20 steps after state 10
                // began at full strength.
                if (ScreenMusic().unload) ScreenMusic().unload(kMusic);
                sceneFade = 0.0f;
                state = kDone;
            }
            break;
        case kDone: return kDone;
        default: break;
    }
    return 0;
}

void ShowcaseScene::UpdateSelection() {
    Mouse* mouse = Mouse::GetInstance();
    const IntPoint cursor = Cursor();
    for (int i = 0; i < count; ++i) {
        // The first slot under the cursor ends the method, so the exit button and the clearing of
        // the choice are reached only when no slot is hovered.
        if (!PointInRect(cursor, SlotRect(i))) continue;
        // The list is loaded and the sound played on a change of slot only, not in every step the
        // cursor rests there.
        if (i + 1 != chosenSlot) {
            SoundEffectPlayer::GetInstance()->Play("zrv_wav21.wav");
            // The old portrait is handed over to fade out as its id plus one. This must happen
            // before chosenSlot is overwritten below.
            if (chosenSlot != 0) fadingPortraits.push_back({1.0f, ids[chosenSlot - 1] + 1});
            LoadItemList(ids[i]);
        }
        chosenSlot = i + 1;
        chosenIndex = i;
        mouse->cursorKind = kCursorNormal;
        // galleryCount already belongs to this slot, because LoadItemList ran above if the slot
        // changed. A character without items cannot be opened.
        if (mouse->clickLeft && galleryCount > 0) {
            AddLine(TopPlayerCharacter(), 28, 0);
            AddLine(ids[i], 29, 2);
            state = 3;
        }
        return;
    }
    Pg8Cache* cache = Pg8Cache::GetInstance();
    if (PointInRect(cursor, kExitRect)) {
        cache->Step(kExit);
        cache->SetLoop(kExit, 1);
        mouse->cursorKind = kCursorNormal;
        if (mouse->clickLeft) {
            AddLine(TopPlayerCharacter(), 36, 0);
            // With a bubble on screen the scene waits for a click in state 9; otherwise it starts
            // to fade out directly.
            state = Hooks().bubbleCount && Hooks().bubbleCount() > 0 ? 9 : 10;
        }
    } else {
        cache->SetLoop(kExit, 0);
    }
    // The cursor has left the slots: the portrait fades out and the list is blanked, but
    // chosenIndex keeps its value.
    if (chosenSlot != 0) {
        fadingPortraits.push_back({1.0f, ids[chosenSlot - 1] + 1});
        BlankList();
        chosenSlot = 0;
    }
}

void ShowcaseScene::UpdateItemList() {
    Mouse* mouse = Mouse::GetInstance();
    if (mouse->clickRight) {
        // Reset before the reload, because LoadItemList draws the titles starting at scroll.
        scroll = 0;
        state = 2;
        // The list shows its top rows again.
        LoadItemList(ChosenCharacter());
        return;
    }
    arrowHover[0] = arrowHover[1] = 0;
    const IntPoint cursor = Cursor();
    if (scroll > 0 && PointInTriangle(cursor, kUpArrow)) {
        arrowHover[0] = 1;
        mouse->cursorKind = kCursorNormal;
        if (mouse->clickLeft) {
            --scroll;
            LoadItemList(ChosenCharacter());
        }
    }
    // Scrolling stops when the last item reaches the bottom row: with kRows + 3 items, scroll ends
    // at 3.
    if (galleryCount - kRows > scroll && PointInTriangle(cursor, kDownArrow)) {
        arrowHover[1] = 1;
        mouse->cursorKind = kCursorNormal;
        if (mouse->clickLeft) {
            ++scroll;
            LoadItemList(ChosenCharacter());
        }
    }
    for (int r = 0; r < kRows; ++r) {
        if (!PointInRect(cursor, RowRect(r))) continue;
        hoveredRow = r + 1;
        // The item number counts from 1: with scroll 2 the top row is item 3, whose status is
        // status[2]. It keeps its value when the cursor leaves the rows.
        hoveredItem = scroll + r + 1;
        mouse->cursorKind = kCursorNormal;
        // Rows can lie past the end of the list, so the range is tested before status is read. An
        // item with status 0 cannot be opened.
        if (mouse->clickLeft && hoveredItem >= 1 && hoveredItem <= galleryCount && status[hoveredItem - 1] != 0) {
            const int id = ChosenCharacter();
            CharacterRegistry::GetInstance()->UnlockGalleryItem(id, hoveredItem);
            // The unlock reaches the user file at once, so closing the window while the picture
            // shows loses nothing.
            UserManager* users = UserManager::GetInstance();
            users->ExportCollection();
            users->SaveAll();
            state = 5;
        }
        return;
    }
}

// Replaces the list data and its texture for one character, from the current scroll position. Call
// it after each change of scroll or character; a negative id leaves an empty list.
void ShowcaseScene::LoadItemList(int characterId) {
    const CharacterRegistry* registry = CharacterRegistry::GetInstance();
    Renderer* renderer = Renderer::GetInstance();
    TextSurface& canvas = renderer->profileCanvas;
    const int total = characterId < 0 ? 0 : registry->GetGalleryCount(characterId);
    galleryCount = std::clamp(total, 0, kMaxItems);
    canvas.Clear();
    // Nothing of the previous character's list may stay selectable or shown.
    std::fill(std::begin(status), std::end(status), 0);
    for (IntPoint& e : rowExtents) e = {};
    if (galleryCount > 0) {
        // The scratch list has room for every item the registry counts, and at least kMaxItems so
        // that the copy below stays in range when there are fewer.
        std::vector<int> statuses(static_cast<size_t>(std::max(total, kMaxItems)), 0);
        registry->GetGalleryStatus(characterId, statuses.data());
        std::copy(statuses.begin(), statuses.begin() + kMaxItems, status);
        // Fills rowExtents with the size of each visible title, which DrawItemList needs to cut
        // the rows out of the texture.
        DrawGalleryTitles(canvas, characterId, total, galleryCount, scroll, kRows, rowExtents);
    }
    canvas.UploadTo(TextureManager::GetInstance()->Get(kListTexture));
}

// hoveredItem names the picture from here to StopPicture. It stays fixed because UpdateItemList,
// which changes it, runs in state 4 only.
void ShowcaseScene::LoadPicture() { StartGalleryPicture(kMusic, ChosenCharacter(), hoveredItem, Hooks().runLoading); }

void ShowcaseScene::StopPicture() { StopGalleryPicture(ChosenCharacter(), hoveredItem); }

void ShowcaseScene::DrawExit(float alpha) { Pg8Cache::GetInstance()->DrawAt(kExit, Pg8Offset{-312.0f, 212.0f}, alpha); }

void ShowcaseScene::DrawThumbnails(float a) {
    const CharacterRegistry* registry = CharacterRegistry::GetInstance();
    for (int i = 0; i < count; ++i) {
        const platform::Vec2 position{88.0f, 88.0f + 104.0f * static_cast<float>(i)};
        registry->PlayAnimation(ids[i], -1, &position, a, nullptr);
    }
    const platform::Vec2 portrait{600.0f, 300.0f};
    // Doubling cancels the dimming: with the list open a is halved, so the thumbnails darken while
    // the large portrait stays at full alpha.
    if (chosenSlot != 0) registry->PlayIdleAnimation(ids[chosenSlot - 1], &portrait, std::min(2.0f * a, 1.0f), nullptr);
    for (const auto& [alpha, idPlusOne] : fadingPortraits) {
        registry->PlayIdleAnimation(idPlusOne - 1, &portrait, a * alpha, nullptr);
    }
}

void ShowcaseScene::DrawItemList(float a) {
    SpriteRenderer& sprites = Renderer::GetInstance()->sprites;
    for (int r = 0; r < kRows; ++r) {
        const Rect rc = RowRect(r);
        const float rect[4] = {float(rc.left), float(rc.top), float(rc.right), float(rc.bottom)};
        sprites.FillRect(rect, static_cast<int>(a * 50.0f), 0x000000);
    }
    TextureEntry* texture = TextureManager::GetInstance()->Get(kListTexture);
    if (texture) {
        // Titles are stacked in the texture without gaps, so top must grow by each height, even
        // for a row that is not drawn.
        int top = 0;
        for (int r = 0; r < kRows && scroll + r < galleryCount; ++r) {
            const IntPoint e = rowExtents[r];
            const int s = status[scroll + r];
            float alpha = 0.7f * a;
            uint32_t rgb = 0xFFFFFF;
            // Items with status 0 stay white at 0.7 whether hovered or not. The others are
            // coloured, at full alpha under the cursor and half elsewhere, with yellow for status
            // 2.
            if (s != 0) {
                rgb = s == 2 ? 0xFFFF00 : 0x80FF00;
                alpha = hoveredRow == r + 1 ? a : 0.5f * a;
            }
            // Centres the title in the 416-pixel row: one 200 wide starts at 160 + 108 = 268.
            const float left = 160.0f + static_cast<float>(416 - e.x) / 2.0f;
            const float source[4] = {0, float(top), float(e.x), float(top + e.y)};
            const float destination[4] = {left, float(128 + 32 * r), left + float(e.x), float(128 + 32 * r + e.y)};
            const uint32_t colour = static_cast<uint32_t>(AlphaByte(std::clamp(alpha, 0.0f, 1.0f))) << 24 | rgb;
            if (e.x > 0 && e.y > 0) sprites.Draw(texture, source, destination, colour, 0, 100, 100, 0);
            top += e.y;
        }
    }
    DrawScrollArrow(false, arrowHover[0] != 0, 350, 100, a);
    DrawScrollArrow(true, arrowHover[1] != 0, 350, 388, a);
}

void ShowcaseScene::Render(float a) {
    RebuildTextsAfterReset();
    const float s = sceneFade;
    Pg8Cache* cache = Pg8Cache::GetInstance();
    // The backdrop is left out once the picture has faded in, and also while it fades to black.
    if (state != 7 && state != 8 && state != kDone) {
        if (TextureEntry* bg = TextureManager::GetInstance()->Get(kBackground)) {
            const float w = static_cast<float>(bg->imageWidth), h = static_cast<float>(bg->imageHeight);
            const float source[4] = {0, 0, w, h};
            const float destination[4] = {-0.5f, -0.5f, w - 0.5f, h - 0.5f};
            DrawImage(kBackground, source, destination, a * s);
        }
        ScrollingBackground::GetInstance()->Draw(TextureManager::GetInstance()->Get(kScrollTexture), a * s);
    }
    const CharacterRegistry* registry = CharacterRegistry::GetInstance();
    SpriteRenderer& sprites = Renderer::GetInstance()->sprites;
    switch (state) {
        case 1:
        case 2:
            cache->DrawAndStep(kIntro);
            DrawThumbnails(a);
            DrawExit(a);
            if (state == 2) DrawItemList(a);
            break;
        case 3:
        case 4:
        case 9:
            cache->Draw(kIntro, 1.0f);
            // Only the characters are dimmed here; the list and the bubbles keep the full alpha.
            DrawThumbnails(a * dim);
            DrawItemList(a);
            DrawBubbles(a);
            if (state == 4) DrawExit(a);
            break;
        case 5:
            cache->DrawAndStep(kOutro);
            DrawItemList(a * s);
            DrawBubbles(a);
            break;
        case 6:
            registry->DrawGalleryItem(ChosenCharacter(), hoveredItem, 1.0f);
            // The black cover thins as the fade rises: at 0.25 it has strength 75. State 8 uses
            // the fade itself, so there the cover thickens.
            sprites.FillRect(nullptr, static_cast<int>(std::clamp(1.0f - s, 0.0f, 1.0f) * 100.0f), 0x000000);
            break;
        case 7: registry->DrawGalleryItem(ChosenCharacter(), hoveredItem, 1.0f); break;
        case 8:
            Renderer::GetInstance()->Clear(1);
            registry->DrawGalleryItem(ChosenCharacter(), hoveredItem, 1.0f);
            sprites.FillRect(nullptr, static_cast<int>(std::clamp(s, 0.0f, 1.0f) * 100.0f), 0x000000);
            break;
        case 10:
            DrawExit(a);
            // Thumbnails and list follow sceneFade on the way out, while the exit button keeps the
            // caller's alpha.
            DrawThumbnails(s);
            DrawItemList(s);
            break;
        default: break;
    }
}
