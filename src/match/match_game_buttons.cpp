// MatchGame: table buttons A and B and the guidance button: the mouse's position they read, their
// hover marks and clicks, the wheel and button A stepping the score panels' setting, and the view
// toggles holding those marks and that setting for the score panels to draw.

#include "match/match_game.h"
#include "input/geometry.h"

namespace {

constexpr Rect kTableButtonA{496, 320, 528, 352};
constexpr Rect kTableButtonB{528, 320, 560, 352};
constexpr Rect kGuideButton{733, 29, 771, 67};
constexpr uint16_t kHoverButtonA = 0x8000;
constexpr uint16_t kHoverGuide = 0x0800;
constexpr uint16_t kHoverButtonB = 0x8000;

}  // namespace

IntPoint MatchGame::MousePoint() {
    const Mouse* m = Mouse::GetInstance();
    return IntPoint{m->logicalX, m->logicalY};
}

// ---------------------------------------------------------------------------------------------
// Table buttons

void MatchGame::RefreshButtonHover() {
    const IntPoint at = MousePoint();
    viewWord &= static_cast<uint16_t>(~(kHoverButtonA | kHoverGuide));
    viewWordB &= static_cast<uint16_t>(~kHoverButtonB);
    if (PointInRect(at, kTableButtonA)) viewWord |= kHoverButtonA;
    if (PointInRect(at, kTableButtonB)) viewWordB |= kHoverButtonB;
    if (PointInRect(at, kGuideButton)) viewWord |= kHoverGuide;
}

bool MatchGame::ClickedTableButtonB() {
    if (!PointInRect(MousePoint(), kTableButtonB) || !LeftClick()) return false;
    if (ViewSetting() == 1) viewWord = static_cast<uint16_t>(viewWord & 0xFF00);
    return true;
}

int MatchGame::UpdateTableButtons() {
    Mouse* mouse = Mouse::GetInstance();
    const IntPoint at = MousePoint();
    const int setting = ViewSetting();
    if (mouse->wheel > 0) viewWord = static_cast<uint16_t>((viewWord & 0xFF00) | ((setting + 1) % 3));
    if (mouse->wheel < 0) viewWord = static_cast<uint16_t>((viewWord & 0xFF00) | ((setting + 2) % 3));
    if (PointInRect(at, kTableButtonA) && LeftClick()) {
        viewWord = static_cast<uint16_t>((viewWord & 0xFF00) | ((ViewSetting() + 1) % 3));
        return 1;
    }
    if (ClickedTableButtonB()) return 2;
    return 0;
}

int MatchGame::UpdateGuideButton() {
    if (!PointInRect(MousePoint(), kGuideButton)) return 0;
    return LeftClick() ? 3 : 0;
}

void MatchGame::GetViewToggles(uint16_t* a, uint16_t* b) const {
    if (a != nullptr) *a = viewWord;
    if (b != nullptr) *b = viewWordB;
}
