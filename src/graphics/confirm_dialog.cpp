/*
 * Asks a yes/no question for as long as state is nonzero. Update turns a left click on a button
 * into an answer and clears state, so each answer is returned once and both updating and drawing
 * then stop. Drawing dims the screen, lays the picture over it and highlights the button under the
 * pointer, testing the same two rectangles as Update so that the highlight matches what a click
 * would choose.
 */
#include "graphics/confirm_dialog.h"

#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "input/geometry.h"
#include "input/mouse.h"

namespace {

float (*g_slideRatioSource)() = nullptr;

// Left, top, right, bottom in logical mouse coordinates. These lie inside the drawn buttons: Yes
// is drawn from x 248 to 400 but reacts from 264 to 392.
constexpr Rect kYesRect{264, 288, 392, 312};
constexpr Rect kNoRect{408, 288, 536, 312};

float SlideRatio() {
    const float ratio = g_slideRatioSource ? g_slideRatioSource() : 0.0f;
    if (!(ratio > 0.0f)) return 0.0f;  // also catches NaN
    return ratio > 1.0f ? 1.0f : ratio;
}

IntPoint MousePoint() {
    const Mouse* mouse = Mouse::GetInstance();
    return {mouse->logicalX, mouse->logicalY};
}

}  // namespace

void ConfirmDialog::SetSlideRatioSource(float (*source)()) { g_slideRatioSource = source; }

int ConfirmDialog::Update() {
    if (state == 0) return kNoAnswer;
    Mouse* mouse = Mouse::GetInstance();
    const IntPoint point{mouse->logicalX, mouse->logicalY};
    mouse->cursorKind = kCursorNormal;
    // A click outside both buttons also gives no answer and leaves the question open.
    if (!mouse->clickLeft) return kNoAnswer;
    if (PointInRect(point, kYesRect)) {
        state = 0;
        return kYes;
    }
    if (PointInRect(point, kNoRect)) {
        state = 0;
        return kNo;
    }
    return kNoAnswer;
}

int ConfirmDialog::Draw() const { return DrawVariant(false); }

int ConfirmDialog::DrawInMatch() const { return DrawVariant(true); }

// Returns 1 only when the No highlight was drawn; 0 covers Yes, neither button, a closed dialog
// and a missing picture.
int ConfirmDialog::DrawVariant(bool inMatch) const {
    if (state == 0) return 0;
    SpriteRenderer& sprites = Renderer::GetInstance()->sprites;
    // The amount falls from 50 at ratio 0 through 25 at 0.5 to 0 at 1; the clamp in SlideRatio
    // keeps it in that range.
    sprites.FillRect(nullptr, 50 - static_cast<int>(SlideRatio() * 50.0f), 0x000000);

    TextureManager* textures = TextureManager::GetInstance();
    if (!textures->Get(ConfirmDialog::kPicture)) return 0;
    const float area[4] = {248, 252, 552, 316};
    sprites.FillRect(area, inMatch ? 10 : 50, 0x000000);
    // The fill leaves no texture bound: the picture is bound again for the strips drawn from it.
    TextureEntry* picture = textures->Get(ConfirmDialog::kPicture);
    if (!picture) return 0;
    // The match variant takes question and buttons as one strip, rows 32 to 96. The other joins
    // rows 0 to 32 with the same button rows, 64 to 96, skipping the match question between them.
    if (inMatch) {
        const float source[4] = {0, 32, 304, 96};
        sprites.DrawAlphaPercent(picture, source, area, 100, 0, 100, 100);
    } else {
        const float questionSource[4] = {0, 0, 304, 32};
        const float question[4] = {248, 252, 552, 284};
        const float buttonsSource[4] = {0, 64, 304, 96};
        const float buttons[4] = {248, 284, 552, 316};
        sprites.DrawAlphaPercent(picture, questionSource, question, 100, 0, 100, 100);
        sprites.DrawAlphaPercent(picture, buttonsSource, buttons, 100, 0, 100, 100);
    }

    // Drawn last so that the highlighted half, from rows 96 to 128, covers the plain button.
    const IntPoint point = MousePoint();
    if (PointInRect(point, kYesRect)) {
        const float source[4] = {0, 96, 152, 128};
        const float destination[4] = {248, 284, 400, 316};
        sprites.DrawAlphaPercent(picture, source, destination, 100, 0, 100, 100);
        return 0;
    }
    if (PointInRect(point, kNoRect)) {
        const float source[4] = {152, 96, 304, 128};
        const float destination[4] = {400, 284, 552, 316};
        sprites.DrawAlphaPercent(picture, source, destination, 100, 0, 100, 100);
        return 1;
    }
    return 0;
}
