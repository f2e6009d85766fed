#pragma once
// The title screen: an intro animation, then a menu of six items over a looping animation, with
// the logged-in user's name below it. Its update returns the item chosen to the application.

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/text_surface.h"

enum TitleMenuItem : int {
    kTitleNone = 0,
    kTitleLogin = 1,
    kTitlePlay = 2,
    kTitleCollection = 3,
    kTitleRecords = 4,
    kTitleSystemMenu = 5,
    kTitleQuit = 6,
};

class TitleMenu {
public:
    static constexpr int kItems = 6;
    // Every picture is a .pg8 of the cache, named in CP932 as the archive holds it.
    struct ItemImages {
        std::string normal;
        std::string hover;
        std::string off;  // empty: always available
        int left, top, right, bottom;
    };
    static const ItemImages& Item(int index);  // index 0..5 for items 1..6
    static const char* IntroAnimation();
    static const char* LoopAnimation();

    static TitleMenu* GetInstance();
    static void DestroyInstance();

    void Reset();
    void ReturnToMenu();
    int Update();
    void Draw(float alpha);
    int HitTestItems();
    // The logged-in user's name under the title (also drawn behind the records screen).
    void DrawUserName(float alpha);

    int state = 1;         // 1 intro, 2 menu, 3 item chosen
    int hoveredItem = 0;
    std::string images[kItems];

private:
    TitleMenu() = default;
    void SetImages(bool hoverFromState);

    // The user name last written into its texture, and when (the renderer's reset count).
    std::string builtName_;
    uint32_t builtAtReset_ = 0;
    bool built_ = false;
    TextPoint builtExtent_;  // the name's measured extent, with the texture

    static std::unique_ptr<TitleMenu> instance_;
};

// Whether a user is logged in (a current user record exists).
bool TitleUserLoggedIn();
