#pragma once
// The small yes/no box shown by the in-game system menu and by the match. Its owner shows it by
// setting the state word, calls Update in the logic step and one of the draw operations in the
// frame; a click on either button hides it.

#include <cstdint>

class ConfirmDialog {
public:
    enum Answer : int { kNoAnswer = 0, kYes = 1, kNo = 2 };
    static constexpr const char* kPicture = "zrvres47.png";

    // The in-game action bar's slide ratio, which the full-screen dimming follows. The bar fills
    // it in; unset, the ratio is 0.
    static void SetSlideRatioSource(float (*source)());

    // 1 yes clicked, 2 no clicked, 0 otherwise (always 0 while hidden).
    int Update();
    // The system-menu variant; 0 when hidden or the picture is missing, else 1 when the no
    // button is highlighted and 0 otherwise.
    int Draw() const;
    // The in-match variant, with the same result.
    int DrawInMatch() const;

    int32_t state = 0;  // 0 hidden, any other value shown

private:
    int DrawVariant(bool inMatch) const;
};
