#pragma once
// The character select screen: a vertical carousel of every installed character from which the
// player picks four (the first plays the human's seat), the hovered character's profile card,
// greeting bubbles, then the seat draw with dice before the match starts. It also draws the
// profile cut-in over the table during a match.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "input/mouse.h"
#include "screens/speech_bubble_queue.h"

struct CharacterParams;

struct ProfileCard {
    float alpha = 0.0f;
    int32_t character = 0;  // character id + 1; 0: no card
    float slide = 0.0f;     // 0..100 entering, 100 in place; fading cards go on past 100
};

class CharacterSelect {
public:
    static constexpr int kFanTexts = 226;
    static constexpr int kFanTextSize = 256;
    static constexpr int kProfileTextSize = 2048;
    static constexpr int kMaxChosen = 4;
    static constexpr int kSlotPitch = 104;
    static constexpr int kScrollStep = 13;

    enum State : int {
        kIntro = 1,
        kSelecting = 2,
        kSeatDraw = 3,
        kOutroToMatch = 4,
        kOutroToTitle = 5,
        kScrollUp = 6,
        kScrollDown = 7,
        kDoneBack = 8,
        kDoneStart = 9,
    };
    enum Result : int { kRunning = 0, kResultSeatDraw = 3, kResultStart = 4, kResultBack = 5 };

    static CharacterSelect* GetInstance();
    static void DestroyInstance();

    static const char* ResourceAtlas();  // キャラセレクト用リソース.png
    static constexpr const char* kBackground = "zrvres21.png";
    static constexpr const char* kScrollTile = "zrvres27.png";
    static constexpr const char* kIntroAnimation = "zrv_sele01.pg8";
    static constexpr const char* kOutroAnimation = "zrv_sele01b.pg8";
    static constexpr const char* kBanner = "zvqr0201.png";
    static constexpr const char* kPanel = "zvqr0202.png";
    static constexpr const char* kWindMarkers = "zvqr0203.png";

    // --- screen ---
    void Enter();
    int Update();
    float GetFade();
    void Draw(float alpha);
    void UpdateSelect();
    void HandleCarouselMouse();
    void HandleChosenClick();
    void HandleRightClick();
    void DrawCarousel(float alpha);

    // --- profile card and local-yaku texts ---
    void LoadFanText();
    void BuildProfileText(const CharacterParams& params, char* buffer) const;  // 2048 bytes
    void BuildProfileCard(int characterId);
    void UpdateEffects();
    void DrawProfileCard(const ProfileCard& card) const;
    void DrawCutIn(int characterId, int t) const;
    // Writes the bubble and card texts again when the device's textures were released since they
    // were written (device reset, display switch).
    void RebuildTextsAfterReset();

    // --- seat draw ---
    int UpdateSeatDecision();
    std::pair<int, int> RollDice() const;
    void DrawDice(float alpha) const;
    void DrawSeatWinds(float alpha) const;

    int32_t state = kIntro;
    int32_t result = kRunning;
    int32_t seatDrawStep = 1;
    std::vector<int32_t> chosen;
    int32_t downArrowHovered = 0;
    int32_t upArrowHovered = 0;
    int32_t hoveredSlot = 0;
    std::deque<int32_t> carousel;
    ProfileCard currentCard;
    std::vector<ProfileCard> fadingCards;
    ClickTimer clickTimer{1000, 0};
    int32_t dice[2] = {1, 1};
    char fanText[kFanTexts][kFanTextSize] = {};
    int32_t cardNameWidth = 0;
    int32_t cardNameHeight = 0;
    std::deque<std::pair<int32_t, int32_t>> profileLineExtents;
    float scrollOffset = 0.0f;
    SpeechBubbleQueue bubbles;

private:
    CharacterSelect() = default;
    void ScrollTowardsUser();
    void ScrollAwayFromUser();
    void DrawCardElements(float alpha, float dx, float portraitX, float portraitAlpha, int characterId) const;

    // The character whose card textures were built last, and the renderer's reset count when the
    // texts were last written.
    int builtCharacter_ = -1;
    uint32_t textsAtReset_ = 0;

    static std::unique_ptr<CharacterSelect> instance_;
};
