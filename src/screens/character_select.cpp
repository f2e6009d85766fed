/*
 * Runs the character select screen as a state machine: an intro, picking with carousel scrolling,
 * a seat draw by dice, and an outro to the match or the title. Enter must come first; after that
 * Update handles input and state changes while Draw paints and steps the animations. Update waits
 * for those animations to finish, so the screen moves on only if both are called. The outcome is
 * stored in result early, but Update keeps returning kRunning until a done state is reached. Picks
 * live in chosen, and their order decides the places handed to the match.
 */
#include "screens/character_select.h"

#include <algorithm>
#include <string>

#include "audio/sound_effect_player.h"
#include "characters/character_registry.h"
#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "graphics/sprite_renderer.h"
#include "graphics/texture_manager.h"
#include "input/geometry.h"
#include "match/match_game.h"
#include "platform/random.h"
#include "platform/text_encoding.h"
#include "rules/table_state.h"
#include "screens/scroll_arrow.h"
#include "screens/scrolling_background.h"

namespace {

constexpr const char* kHoverSound = "zrv_wav21.wav";
constexpr const char* kPickSound = "zrv_wav41.wav";
constexpr const char* kUnpickSound = "zrv_wav42.wav";
constexpr const char* kDiceSound = "dice_e2.wav";

// Hit areas in logical coordinates. They lie over the arrows DrawCarousel places at (74, 8) and
// (74, 572), so arrow and triangle must be moved together.
const IntPoint kUpArrow[3] = {{92, 8}, {110, 28}, {74, 28}};
const IntPoint kDownArrow[3] = {{92, 592}, {74, 572}, {110, 572}};

void Play(const char* sound) { SoundEffectPlayer::GetInstance()->Play(sound); }

IntPoint Cursor() {
    const Mouse* m = Mouse::GetInstance();
    return {m->logicalX, m->logicalY};
}

// Squares of 96 pixels, one every 104: slot 1 spans 144 to 240 downwards. Their centres, (88, 88 +
// 104k) and (704, 144 + 104i), are the points where DrawCarousel puts the characters.
Rect SlotRect(int k) { return {40, 40 + 104 * k, 136, 136 + 104 * k}; }
Rect ChosenRect(int i) { return {656, 96 + 104 * i, 752, 192 + 104 * i}; }

void Sprite(const char* texture, float sl, float st, float sr, float sb, float dl, float dt, float dr, float db,
            float alpha) {
    TextureEntry* t = TextureManager::GetInstance()->Get(texture);
    // A texture that can't be had is skipped without an error, so the rest of the screen still
    // draws.
    if (!t) return;
    const float s[4] = {sl, st, sr, sb}, d[4] = {dl, dt, dr, db};
    Renderer::GetInstance()->sprites.DrawAlphaF(t, s, d, alpha, 0, 100, 100);
}

void DrawCharacter(int id, float x, float y, float alpha) {
    const platform::Vec2 at{x, y};
    CharacterRegistry::GetInstance()->PlayAnimation(id, -1, &at, alpha, nullptr);
}

}  // namespace

std::unique_ptr<CharacterSelect> CharacterSelect::instance_;

// Created on first use. After DestroyInstance the next call builds a fresh object, so a pointer
// kept from before must not be used again.
CharacterSelect* CharacterSelect::GetInstance() {
    if (!instance_) instance_.reset(new CharacterSelect());
    return instance_.get();
}

void CharacterSelect::DestroyInstance() { instance_.reset(); }

const char* CharacterSelect::ResourceAtlas() {
    // Converted once and kept in a static, which keeps the returned pointer valid for later calls.
    static const std::string name = platform::Utf8ToCp932("キャラセレクト用リソース.png");
    return name.c_str();
}

void CharacterSelect::Enter() {
    chosen.clear();
    state = kIntro;
    seatDrawStep = 1;
    result = kRunning;
    currentCard = ProfileCard{};
    fadingCards.clear();
    dice[0] = dice[1] = 1;
    downArrowHovered = upArrowHovered = 0;
    hoveredSlot = 0;
    scrollOffset = 0.0f;
    Pg8Cache* cache = Pg8Cache::GetInstance();
    // Both animations are started here, but Draw steps only the one that fits the state, so the
    // outro is not stepped until an outro or done state.
    cache->Play(kIntroAnimation);
    cache->Play(kOutroAnimation);
    carousel.clear();
    // Up to five slots are filled with ids from 0. With no characters the carousel stays empty,
    // and the scroll functions then do nothing.
    const int count = std::min(CharacterRegistry::GetInstance()->GetCount(), 5);
    for (int id = 0; id < count; ++id) carousel.push_back(id);
    bubbles.Clear();
    // The bubbles and the card have just been emptied, so device resets up to now call for no
    // rewriting of texts.
    textsAtReset_ = Renderer::GetInstance()->resetCount;
}

int CharacterSelect::Update() {
    UpdateEffects();
    ScrollingBackground::GetInstance()->Step();
    bubbles.Update();
    Pg8Cache* cache = Pg8Cache::GetInstance();
    switch (state) {
        case kIntro:
            if (cache->IsFinished(kIntroAnimation)) state = kSelecting;
            break;
        case kSelecting: UpdateSelect(); break;
        case kSeatDraw:
            if (UpdateSeatDecision()) {
                state = kOutroToMatch;
                result = kResultStart;
            }
            break;
        case kOutroToMatch:
            if (cache->IsFinished(kOutroAnimation)) state = kDoneStart;
            break;
        case kOutroToTitle:
            if (cache->IsFinished(kOutroAnimation)) state = kDoneBack;
            break;
        case kScrollUp:
            scrollOffset -= kScrollStep;
            // The offset goes 0, -13, ... -104, and since -104 is not below the limit the ninth
            // step ends the scroll. The first entry is removed only now because it had to stay
            // drawable while it slid out.
            if (scrollOffset < -kSlotPitch) {
                if (!carousel.empty()) carousel.pop_front();
                scrollOffset = 0.0f;
                state = kSelecting;
            }
            break;
        case kScrollDown:
            scrollOffset += kScrollStep;
            // The mirror case starts at -104, reaches 0 on the eighth step and ends on the ninth,
            // dropping the extra entry at the bottom.
            if (scrollOffset > 0.0f) {
                if (!carousel.empty()) carousel.pop_back();
                scrollOffset = 0.0f;
                state = kSelecting;
            }
            break;
        case kDoneBack:
        // Nothing here leaves a done state, so the result is repeated on further calls until Enter
        // starts the screen again.
        case kDoneStart: return result;
        default: break;
    }
    return kRunning;
}

float CharacterSelect::GetFade() {
    Pg8Cache* cache = Pg8Cache::GetInstance();
    switch (state) {
        case kIntro: return cache->GetProgress(kIntroAnimation);
        case kOutroToMatch:
        case kOutroToTitle: return 1.0f - cache->GetProgress(kOutroAnimation);
        case kDoneBack:
        // Held at 0 after the outro, so the finished screen does not flash back to full strength.
        case kDoneStart: return 0.0f;
        default: return 1.0f;
    }
}

// The next character comes in at the bottom. Without characters there is nothing to rotate.
void CharacterSelect::ScrollTowardsUser() {
    const int count = CharacterRegistry::GetInstance()->GetCount();
    if (count <= 0 || carousel.empty()) return;
    // Ids wrap round: with 8 characters, 7 is followed by 0. The carousel holds one entry too many
    // until the scroll ends.
    carousel.push_back((carousel.back() + 1) % count);
    scrollOffset = 0.0f;
    hoveredSlot = 0;
    state = kScrollUp;
}

// The previous character comes in at the top.
void CharacterSelect::ScrollAwayFromUser() {
    const int count = CharacterRegistry::GetInstance()->GetCount();
    if (count <= 0 || carousel.empty()) return;
    carousel.push_front(carousel.front() <= 0 ? count - 1 : carousel.front() - 1);
    // The new front entry moves the others down one index, and starting at -104 cancels that, so
    // the old first character is still drawn at its old height and the motion begins without a
    // jump.
    scrollOffset = -static_cast<float>(kSlotPitch);
    hoveredSlot = 0;
    state = kScrollDown;
}

void CharacterSelect::UpdateSelect() {
    Mouse* mouse = Mouse::GetInstance();
    const bool haveCharacters = CharacterRegistry::GetInstance()->GetCount() > 0 && !carousel.empty();
    // The wheel takes precedence and returns at once, so a click in the same frame can't land on
    // slots that have just changed.
    if (haveCharacters && mouse->wheel < 0) {
        ScrollTowardsUser();
        return;
    }
    if (haveCharacters && mouse->wheel > 0) {
        ScrollAwayFromUser();
        return;
    }
    const IntPoint cursor = Cursor();
    if (PointInTriangle(cursor, kDownArrow)) {
        // The flag remembers the last frame, so the sound plays on entering the arrow and not on
        // every frame over it.
        if (!downArrowHovered) Play(kHoverSound);
        downArrowHovered = 1;
        mouse->cursorKind = kCursorNormal;
        if (mouse->clickLeft && haveCharacters) {
            ScrollTowardsUser();
            return;
        }
    } else {
        downArrowHovered = 0;
    }
    if (PointInTriangle(cursor, kUpArrow)) {
        if (!upArrowHovered) Play(kHoverSound);
        upArrowHovered = 1;
        mouse->cursorKind = kCursorNormal;
        if (mouse->clickLeft && haveCharacters) {
            ScrollAwayFromUser();
            return;
        }
    } else {
        upArrowHovered = 0;
    }
    HandleCarouselMouse();
    HandleChosenClick();
    HandleRightClick();
    // Checked after all three handlers, so a right click in the same frame can still take back the
    // fourth pick before the match is set up.
    if (static_cast<int>(chosen.size()) == kMaxChosen) {
        int ids[kMaxChosen];
        for (int i = 0; i < kMaxChosen; ++i) ids[i] = chosen[i];
        MatchGame* match = MatchGame::GetInstance();
        match->SetCharacters(ids);
        match->Begin();
        // The card is dropped outright instead of being moved to fadingCards, so it vanishes as
        // the seat draw starts.
        currentCard = ProfileCard{};
        hoveredSlot = 0;
        state = kSeatDraw;
        result = kResultSeatDraw;
    }
}

void CharacterSelect::HandleCarouselMouse() {
    const IntPoint cursor = Cursor();
    int slot = -1;
    for (int k = 0; k < static_cast<int>(carousel.size()); ++k) {
        if (PointInRect(cursor, SlotRect(k))) {
            slot = k;
            break;
        }
    }
    if (slot < 0) {
        // Leaving a slot takes two frames: the first only clears hoveredSlot, the second sends the
        // card to fade. Crossing the 8-pixel gap between slots quickly therefore keeps the card.
        if (hoveredSlot != 0) {
            hoveredSlot = 0;
        } else if (currentCard.character != 0) {
            fadingCards.push_back(currentCard);
            currentCard = ProfileCard{};
        }
        return;
    }
    const int id = carousel[slot];
    if (slot + 1 != hoveredSlot) {
        Play(kHoverSound);
        // Cards store id + 1 because 0 means no card. Returning to the character already shown
        // keeps its card and skips the rebuild.
        if (currentCard.character != id + 1) {
            if (currentCard.character != 0) fadingCards.push_back(currentCard);
            currentCard.character = id + 1;
            currentCard.slide = 0.0f;
            BuildProfileCard(id);
        }
    }
    hoveredSlot = slot + 1;
    Mouse* mouse = Mouse::GetInstance();
    mouse->cursorKind = kCursorNormal;
    // A character can be picked once only, and it may stand in several slots when few are
    // installed, so the search goes by id and not by slot.
    if (mouse->clickLeft && static_cast<int>(chosen.size()) < kMaxChosen &&
        std::find(chosen.begin(), chosen.end(), id) == chosen.end()) {
        Play(kPickSound);
        // The size before push_back is the place this pick is about to take, so the greeting must
        // be added first.
        bubbles.AddGreeting(static_cast<int>(chosen.size()), id);
        chosen.push_back(id);
    }
}

void CharacterSelect::HandleChosenClick() {
    Mouse* mouse = Mouse::GetInstance();
    const IntPoint cursor = Cursor();
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (!PointInRect(cursor, ChosenRect(static_cast<int>(i)))) continue;
        mouse->cursorKind = kCursorNormal;
        if (!mouse->clickLeft) continue;
        // The bubble is closed before the erase, while chosen[i] still names the character being
        // removed.
        bubbles.CloseCharacter(chosen[i]);
        chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(i));
        Play(kUnpickSound);
        // One click takes back one pick; the picks behind it have moved up a place.
        return;
    }
}

void CharacterSelect::HandleRightClick() {
    if (!Mouse::GetInstance()->clickRight) return;
    Play(kUnpickSound);
    // Each right click takes back the latest pick; only with none left does it leave for the
    // title.
    if (!chosen.empty()) {
        bubbles.CloseCharacter(chosen.back());
        chosen.pop_back();
    } else {
        state = kOutroToTitle;
        result = kResultBack;
    }
}

void CharacterSelect::Draw(float alpha) {
    // Has to come before any drawing, so that texts lost with the device's textures are written
    // again before they are shown.
    RebuildTextsAfterReset();
    if (TextureEntry* bg = TextureManager::GetInstance()->Get(kBackground)) {
        const float w = static_cast<float>(bg->imageWidth), h = static_cast<float>(bg->imageHeight);
        // Both edges shift by the same half pixel, so the picture keeps its full size of w by h.
        Sprite(kBackground, 0, 0, w, h, -0.5f, -0.5f, w - 0.5f, h - 0.5f, alpha);
    }
    ScrollingBackground::GetInstance()->Draw(TextureManager::GetInstance()->Get(kScrollTile), alpha);
    Pg8Cache* cache = Pg8Cache::GetInstance();
    switch (state) {
        case kIntro:
        case kSelecting:
        case kSeatDraw:
        case kScrollUp:
        case kScrollDown: cache->DrawAndStep(kIntroAnimation); break;
        default: cache->DrawAndStep(kOutroAnimation); break;
    }
    DrawCarousel(alpha);
    switch (state) {
        case kSelecting:
        case kSeatDraw:
        case kOutroToMatch:
        case kScrollUp:
        case kScrollDown: bubbles.Draw(alpha); break;
        default: break;
    }
    if (state == kSeatDraw) {
        DrawDice(alpha);
        DrawSeatWinds(alpha);
    }
}

void CharacterSelect::DrawCarousel(float alpha) {
    // DrawProfileCard takes no alpha from the screen, so the current card is held back until the
    // fade is complete.
    if (currentCard.character != 0 && alpha >= 1.0f) DrawProfileCard(currentCard);
    DrawScrollArrow(false, upArrowHovered != 0, 74, 8, alpha);
    DrawScrollArrow(true, downArrowHovered != 0, 74, 572, alpha);
    const bool scrolling = state == kScrollUp || state == kScrollDown;
    const float offset = scrolling ? scrollOffset : 0.0f;
    // Runs from 0 at offset -104 to 1 at offset 0 and serves both directions: at -52 the first and
    // last entries are each drawn at 0.5. Update resets the offset in the step that passes a
    // limit, so the value stays within 0 to 1.
    const float incoming = (offset + kSlotPitch) / kSlotPitch;
    const size_t n = carousel.size();
    for (size_t i = 0; i < n; ++i) {
        float a = alpha;
        if (scrolling && i == 0) a = incoming;
        else if (scrolling && i + 1 == n) a = 1.0f - incoming;
        DrawCharacter(carousel[i], 88.0f, 88.0f + offset + kSlotPitch * static_cast<float>(i), a);
    }
    for (size_t i = 0; i < chosen.size(); ++i)
        DrawCharacter(chosen[i], 704.0f, 144.0f + kSlotPitch * static_cast<float>(i), alpha);
    for (const ProfileCard& card : fadingCards) DrawProfileCard(card);
}

// ---- seat draw ----

std::pair<int, int> CharacterSelect::RollDice() const {
    const int first = platform::Rand() % 6 + 1;
    const int second = platform::Rand() % 6 + 1;
    return {first, second};
}

int CharacterSelect::UpdateSeatDecision() {
    MatchGame* match = MatchGame::GetInstance();
    Mouse* mouse = Mouse::GetInstance();
    // New faces are rolled on each call until the timer elapses; the last roll is the one that
    // counts, and its sum of 2 to 12 turns the seats.
    auto roll = [&] {
        const auto [a, b] = RollDice();
        dice[0] = a;
        dice[1] = b;
        if (clickTimer.Elapsed()) {
            match->RotateSeats(dice[0] + dice[1]);
            ++seatDrawStep;
        } else {
            Play(kDiceSound);
        }
    };
    switch (seatDrawStep) {
        case 1:
            match->Begin();
            clickTimer = ClickTimer{500, 0};
            seatDrawStep = 2;
            break;
        case 2:
            match->Begin();
            // The winds are shuffled before the first seat is shown one, and the steps after this
            // reveal the remaining seats.
            TableState::GetInstance()->ShuffleSeatWinds();
            match->SetSeatWind(1);
            seatDrawStep = 3;
            break;
        case 3:
        case 4:
        case 5:
            if (clickTimer.Elapsed()) {
                // Steps 3, 4 and 5 serve seats 2, 3 and 4, one each time the timer elapses.
                match->SetSeatWind(seatDrawStep - 1);
                ++seatDrawStep;
            }
            break;
        case 6:
            if (clickTimer.Elapsed()) {
                clickTimer = ClickTimer{2000, 0};
                seatDrawStep = 7;
            }
            break;
        case 7:
        case 9: roll(); break;
        case 8:
            // The first roll's result stays on screen until a click, which starts the timer for
            // the second roll.
            mouse->cursorKind = kCursorWaitClick;
            if (mouse->clickLeft) {
                clickTimer = ClickTimer{2000, 0};
                seatDrawStep = 9;
            }
            break;
        case 10:
            mouse->cursorKind = kCursorWaitClick;
            if (mouse->clickLeft) seatDrawStep = 11;
            break;
        case 11:
            match->UpdateSeatPositions();
            // Back to the first step before reporting completion, so another draw starts from the
            // beginning.
            seatDrawStep = 1;
            return 1;
        default: seatDrawStep = 1; break;
    }
    return 0;
}

void CharacterSelect::DrawDice(float alpha) const {
    const char* atlas = ResourceAtlas();
    for (int i = 0; i < 2; ++i) {
        // The clamp keeps the source inside the six 32-pixel faces; a 3 reads columns 64 to 96.
        const int v = std::clamp(static_cast<int>(dice[i]), 1, 6);
        const float left = i == 0 ? 672.0f : 712.0f;
        Sprite(atlas, (v - 1) * 32.0f, 96, v * 32.0f, 128, left, 32, left + 32, 64, alpha);
    }
}

void CharacterSelect::DrawSeatWinds(float /*alpha*/) const {
    Renderer::GetInstance()->Clear(0);
    const MatchGame* match = MatchGame::GetInstance();
    for (int s = 1; s <= 4; ++s) {
        const int wind = match->GetSeatWind(s);
        // Only the four wind tiles have a marker.
        if (wind < 0x200 || wind > 0x203) continue;
        const float sx = 48.0f * static_cast<float>(wind - 0x200);
        // 24 pixels below the top of the 96-pixel picture in the same row, which centres the
        // 48-pixel marker beside it: seat 1 starts at 120, seat 3 at 328.
        const float top = 120.0f + 104.0f * static_cast<float>(s - 1);
        Sprite(kWindMarkers, sx, 0, sx + 48, 48, 584, top, 632, top + 48, 1.0f);
    }
}
