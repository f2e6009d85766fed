#pragma once
// The showcase after a match: the player picks one of the beaten characters handed in by the
// match, then one of its pictures; that picture is unlocked for the current user at once and
// shown with its event script. The player may also leave without choosing. The match steps it
// and draws it inside its own frames until the update reports 11.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <utility>

#include "input/geometry.h"

// What the showcase asks of the match and of the speech bubbles. Empty: no top player (-1), no
// bubbles, and a load that runs alone.
struct ShowcaseHooks {
    std::function<int()> topPlayerCharacter;
    std::function<void(int characterId, int speechEvent, int slot, int keep)> addLine;
    std::function<void()> updateBubbles;
    std::function<void()> closeAllBubbles;
    std::function<int()> bubbleCount;  // bubbles still queued, sliding ones included
    std::function<void(float alpha)> drawBubbles;
    std::function<void()> renderBubbleTexts;
    std::function<void()> clearBubbles;
    std::function<void(const std::function<void()>& load)> runLoading;
};

class ShowcaseScene {
public:
    static constexpr const char* kBackground = "zrvres49.png";
    static constexpr const char* kScrollTexture = "zrvres27.png";
    static constexpr const char* kIntro = "zrv_showcase01.pg8";
    static constexpr const char* kOutro = "zrv_showcase01b.pg8";
    static constexpr const char* kExit = "zrv_exit.pg8";
    static constexpr const char* kListTexture = "MESSAGETEXTURE";
    static constexpr const char* kMusic = "singlecircle.ogg";
    static constexpr int kRows = 8;
    static constexpr int kMaxItems = 256;
    static constexpr int kMaxCharacters = 4;
    static constexpr int kDone = 11;

    static ShowcaseScene* GetInstance();
    static void ForgetInstance();
    static ShowcaseHooks& Hooks();

    void Start(const int* ids, int count);
    int Update();
    void Render(float alpha);
    int GetSelectedCharacter() const;
    void RenderBubbleTexts();
    // After a reset, the bubbles and the list shown are written again; drawing calls it first,
    // so they are written after the match's own texts that share their textures.
    void RebuildTextsAfterReset();

    void UpdateFades();
    void UpdateSelection();
    void UpdateItemList();
    void LoadItemList(int characterId);
    void DrawItemList(float alpha);
    void DrawThumbnails(float alpha);

    int state = 0;
    int chosenSlot = 0;
    int chosenIndex = -1;
    int count = 0;
    int ids[kMaxCharacters] = {};
    int arrowHover[2] = {};
    int scroll = 0;
    int hoveredRow = 0;
    int hoveredItem = 0;
    int galleryCount = 0;
    float sceneFade = 0.0f;
    float dim = 1.0f;
    IntPoint rowExtents[kRows] = {};
    int status[kMaxItems] = {};
    std::list<std::pair<float, int>> fadingPortraits;  // alpha, id + 1
    uint32_t textsAtReset = 0;  // the reset count the texts were written at

private:
    ShowcaseScene() = default;
    int ChosenCharacter() const { return GetSelectedCharacter(); }
    void LoadPicture();
    void StopPicture();
    void DrawExit(float alpha);
};
