#pragma once
// The full-screen picture that explains the controls of the match. It fades in, shows an animated
// close button, and fades out when the button or a right click closes it.

#include <functional>

// The .pg8 animations the overlay plays, by file name, replaceable by tests. Unset entries go to
// the .pg8 cache.
struct GuidanceAnimationHooks {
    // Moves the named animation on by one frame, back to frame 0 past its end.
    std::function<void(const char* name)> advanceWrap;
    std::function<void(const char* name, float alpha)> draw;
};

class GuidanceOverlay {
public:
    enum Phase : int { kFadingIn = 1, kShown = 2, kFadingOut = 3 };

    static const char* const kPicture;
    static const char* const kButtonNormal;
    static const char* const kButtonPoint;
    static const char* const kButtonClick;

    static GuidanceOverlay* GetInstance();
    static void DestroyInstance();
    static GuidanceAnimationHooks& Hooks();

    // Starts the fade-in; nothing when already open.
    void Open();
    // One logic step: 1 on the step the overlay has closed, else 0.
    int Update();
    // Draws the picture and the close button with the current alpha; changes nothing.
    void Draw() const;

    int open = 0;
    int phase = kFadingIn;
    float alpha = 0.0f;
    const char* buttonAnimation = kButtonNormal;

private:
    GuidanceOverlay() = default;
};
