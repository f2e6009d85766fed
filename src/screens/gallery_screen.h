#pragma once
// The gallery: a carousel of every character; hovering one lists the titles of its pictures
// (unlocked ones in yellow), clicking opens the list for scrolling, and picking an unlocked title
// fades to black, loads the picture while a loading animation runs, shows it with its own event
// script and music, and fades back. A right click leaves; the update then reports 13.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "input/geometry.h"

class GalleryScreen {
public:
    static constexpr const char* kBackground = "zrvres23.png";
    static constexpr const char* kScrollTexture = "zrvres27.png";
    static constexpr const char* kIntro = "zrv_gallery01.pg8";
    static constexpr const char* kOutro = "zrv_gallery01b.pg8";
    static constexpr const char* kLoading = "nowload.pg8";
    static constexpr const char* kTitleTexture = "TEXTURE512_256";
    static constexpr int kRows = 8;
    static constexpr int kMaxItems = 256;
    static constexpr int kSlots = 5;
    static constexpr int kFinished = 13;

    // Runs the load while a loading animation is drawn on another thread; unset, the load runs
    // alone. The application fills it in.
    using LoadingRunner = std::function<void(const std::function<void()>& load)>;
    static void SetLoadingRunner(LoadingRunner runner);

    static GalleryScreen* GetInstance();
    static void DestroyInstance();

    void Enter();
    int Update();
    // The screen fade; advances the view fade once per drawn frame.
    float GetFade();
    void Draw(float alpha);

    void UpdateFade();
    void UpdateBrowse();
    void UpdateCarousel();
    void UpdateTitles();
    void LoadTitles(int characterId, bool force);
    void DrawCarousel(float alpha);
    void DrawTitles(float alpha);

    int state = 1;
    int downArrowHovered = 0, upArrowHovered = 0;
    int hoveredSlot = 0;
    int hoveredCharacter = 0;
    float portraitFade = 0.0f;
    int listUpHovered = 0, listDownHovered = 0;
    int firstRow = 0;
    int hoveredRow = 0;
    int chosenItem = 0;
    int itemCount = 0;
    float carouselDim = 1.0f;
    float viewFade = 0.0f;
    std::deque<int> carousel;
    IntPoint titleExtents[kRows] = {};
    int unlockedFlags[kMaxItems] = {};
    float scrollOffset = 0.0f;

    // The character whose titles the text texture holds (-1 none), and at which reset count.
    int renderedCharacter = -1;
    uint32_t renderedAtReset = 0;

private:
    GalleryScreen() = default;
    void Append();
    void Prepend();
    void LoadItem();
    void LeaveItem();
    static std::unique_ptr<GalleryScreen> instance_;
};
