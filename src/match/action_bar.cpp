/*
 * Runs the button strip as a small state machine stepped by Update: the owner sets open, the strip
 * slides in, the mouse picks a code, and a click clears open so that it slides out. pressedCode
 * holds the code under the cursor while the bar is live and the answer once it has closed.
 * CellCode and CellEnableWord serve both input and drawing, which keeps the lit cells and the
 * clickable ones in step.
 */
#include "match/action_bar.h"

#include "graphics/confirm_dialog.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "input/geometry.h"
#include "input/mouse.h"

namespace {

ActionBar* g_instance = nullptr;

// Codes of mode 0 by cell.
constexpr int kFullBarCodes[ActionBar::kCells] = {kBarQuit, kBarMenu,  kBarPlayerInfo, kBarPon,  kBarChi,
                                                 kBarKan,  kBarRiichi, kBarTsumo,     kBarRon, kBarPass};

// Reads g_instance directly instead of through GetInstance, so that a query from the dialog does
// not create the bar.
float SlideRatio() {
    return g_instance ? g_instance->GetSlideRatio() : 0.0f;
}

}  // namespace

const char* const ActionBar::kPanelTexture = "\x83\x81\x83\x6a\x83\x85\x81\x5b\x83\x70\x83\x6c\x83\x8b.png";  // メニューパネル.png
const char* const ActionBar::kMirrorTexture = "zorvr0401.png";

ActionBar* ActionBar::GetInstance() {
    if (!g_instance) {
        g_instance = new ActionBar();
        ConfirmDialog::SetSlideRatioSource(SlideRatio);
    }
    return g_instance;
}

void ActionBar::DestroyInstance() {
    // Unhooked before the delete, so that the dialog is not left with a callback for a bar that is
    // gone.
    ConfirmDialog::SetSlideRatioSource(nullptr);
    delete g_instance;
    g_instance = nullptr;
}

int ActionBar::CellCode(int mode, int cell) {
    if (cell < 0 || cell >= kCells) return 0;
    switch (mode) {
        case 0: return kFullBarCodes[cell];
        case 1: return cell == 0 ? kBarNineKindsDraw : cell == 1 ? kBarNineKindsPlayOn : 0;
        case 2: return cell == 0 ? kBarMirrorAccept : cell == 1 ? kBarMirrorDecline : 0;
        default: return 0;
    }
}

int ActionBar::CellEnableWord(int /*mode*/, int cell) { return cell; }

int ActionBar::CellAt(int x, int y) {
    for (int i = 0; i < kCells; ++i) {
        if (PointInRect({x, y}, {80 * i, 560, 80 * i + 80, 600})) return i;
    }
    return -1;
}

void ActionBar::Reset() {
    open = 0;
    pressedCode = 0;
    slide = 0.0f;
    scroll = 0.0f;
    mode = 0;
    slidIn = 0;
}

void ActionBar::SetEnableWords(const int words[kCells]) {
    for (int i = 0; i < kCells; ++i) enable[i] = words[i];
}

int ActionBar::Update() {
    Mouse* mouse = Mouse::GetInstance();
    if (!open) {
        // The system menu keeps the bar where it is until the menu closes.
        if (pressedCode != kBarMenu) {
            // Six steps take 20.5 down to 2.5 and the seventh clamps it at 0. Scroll is cleared
            // only then, because GetOffset still needs it on the way out.
            slidIn = 0;
            slide -= 3.0f;
            if (slide <= 0.0f) {
                slide = 0.0f;
                scroll = 0.0f;
            }
        }
        // The code outlives the slide: a closed bar keeps returning it until Reset or the next
        // slide-in clears it.
        return pressedCode;
    }
    if (!slidIn) {
        pressedCode = 0;
        slide += 3.0f;
        if (slide >= kSlideIn) {
            slide = kSlideIn;
            slidIn = 1;
        }
        return 0;
    }

    pressedCode = 0;
    HandleWheel(mouse->wheel);
    const int cell = CellAt(mouse->logicalX, mouse->logicalY);
    const int code = CellCode(mode, cell);
    // CellCode gives 0 for cell -1, and the short circuit then keeps enable from being read at -1.
    if (code != 0 && enable[CellEnableWord(mode, cell)] != 0) pressedCode = code;
    mouse->cursorKind = kCursorNormal;
    if (mouse->clickLeft && pressedCode != 0) {
        open = 0;
        return pressedCode;
    }
    if (mouse->clickRight) {
        open = 0;
        pressedCode = kBarPass;
        return kBarPass;
    }
    return 0;
}

int ActionBar::IsSliding() const { return pressedCode != kBarMenu && slide > 0.0f && slide < kSlideIn ? 1 : 0; }

float ActionBar::GetSlideRatio() const { return slide / kSlideIn; }

// Both formulas give scroll + 20.5 at full slide, so the tilt does not jump when a click closes
// the bar: with scroll at -6 both are 14.5. From there the closed form shrinks to 0 along with
// slide.
float ActionBar::GetOffset() const {
    if (open) return scroll + slide;
    return (slide / kSlideIn) * (scroll + kSlideIn);
}

void ActionBar::HandleWheel(int wheelStep) {
    if (!open || !slidIn) return;
    if (wheelStep == -1) {
        scroll += 6.0f;
        if (scroll > 0.0f) scroll = 0.0f;
    } else if (wheelStep == 1) {
        scroll -= 6.0f;
        if (scroll < kScrollMin) scroll = kScrollMin;
    }
}

void ActionBar::Draw() const {
    SpriteRenderer& sprites = Renderer::GetInstance()->sprites;
    const float t = slide;
    // Fully in, at 20.5, the top is 600 - 5 * 8 = 560, which matches the hit areas of CellAt. At
    // 15.5 it is 600, and at 0 it is 724, below the 600-unit screen.
    const float top = 600.0f - (t - 15.5f) * 8.0f;
    const float bottom = 640.0f - (t - 15.5f) * 7.2727275f;
    const float strip[4] = {0.0f, top, 800.0f, bottom};
    sprites.FillRect(strip, 50, 0x000000);

    TextureEntry* texture = TextureManager::GetInstance()->Get(mode == 2 ? kMirrorTexture : kPanelTexture);
    if (!texture) return;
    for (int i = 0; i < kCells; ++i) {
        const int code = CellCode(mode, i);
        const bool enabled = code != 0 && enable[CellEnableWord(mode, i)] != 0;
        const bool hovered = open && enabled && pressedCode == code;
        float sx = 0.0f, sy = 0.0f, sw = 80.0f, sh = 40.0f;
        if (mode == 0) {
            sx = 80.0f * i;
            sy = !enabled ? 40.0f : (hovered && i != 2) ? 80.0f : 0.0f;
        } else if (i < 2) {
            const float base = mode == 1 ? 120.0f : 0.0f;
            sx = mode == 1 ? 640.0f + 80.0f * i : 80.0f * i;
            sy = base + (!enabled ? 40.0f : hovered ? 80.0f : 0.0f);
        } else if (mode == 1) {
            sx = 160.0f;
            sy = 40.0f;
        } else {
            sw = 0.0f;  // idle cells of the two-button bar of the second texture: an empty source
            sh = 0.0f;
        }
        const float source[4] = {sx, sy, sx + sw, sy + sh};
        const float destination[4] = {80.0f * i, top, 80.0f * i + 80.0f, bottom};
        sprites.DrawAlphaF(texture, source, destination, 1.0f, 0, 100, 100);
    }
}
