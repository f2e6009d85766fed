#include "app/main_window.h"

#include <cstdio>
#include <string>

#include "options/config.h"
#include "input/mouse.h"
#include "app/win_main.h"
#include "audio/bgm_manager.h"
#include "graphics/renderer.h"

namespace {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;

int g_applicationActive = 0;
// The last value the system's cursor counter returned: the cursor is hidden at most once and
// shown again at most once.
int g_cursorDisplayCount = 0;
CharacterInputHook g_characterInput = nullptr;
bool g_systemPointer = false;

// The renderer rebuilds its device in the other mode, then the mode it is now in goes into the
// options (a failed rebuild leaves the old mode). The mode is a machine-wide setting: it goes
// into the committed words as well, so the system file keeps it for the next start and a later
// login does not undo it.
void ToggleDisplayMode() {
    Renderer::GetInstance()->ToggleFullscreen();
    int fullscreen = GetDeviceState().windowed == 0 ? 1 : 0;
    Config* config = Config::GetInstance();
    config->SetOption(kOptionFullScreen, fullscreen);
    if (fullscreen != 0) {
        config->committedWords[0] |= kOptionFullScreen;
    } else {
        config->committedWords[0] &= ~kOptionFullScreen;
    }
}

}  // namespace

int ApplicationActive() { return g_applicationActive; }

void SetCharacterInputHook(CharacterInputHook hook) { g_characterInput = hook; }

void SetSystemPointer(bool on) {
    g_systemPointer = on;
    if (on && g_cursorDisplayCount < 0) g_cursorDisplayCount = platform::ShowCursor(true);
}

bool SystemPointer() { return g_systemPointer; }

int CreateMainWindow() {
    if (!platform::OpenMainWindow(MainWndProc, kClientWidth, kClientHeight)) return 0;
    platform::SetMainWindowText("ZORV\x81\x69" "0.0.0.0\x81\x6A");  // full-width parentheses
    std::string title = "ZORV";
    uint16_t version[4];
    if (platform::GetFileVersion(version)) {
        char text[64];
        std::snprintf(text, sizeof text, "(%d.%d.%d.%d)", version[0], version[1], version[2], version[3]);
        title += text;
    }
    platform::SetMainWindowText(title);
    return 1;
}

intptr_t MainWndProc(const platform::Message& msg) {
    using platform::MessageKind;
    switch (msg.kind) {
        case MessageKind::Destroy:
            RunShutdownSequence();
            platform::PostQuitMessage(0);
            return 0;
        case MessageKind::EraseBackground: return 0;
        case MessageKind::ActivateApp:
            g_applicationActive = static_cast<int>(msg.wParam);
            if (g_applicationActive != 0) {
                BgmManager::GetInstance()->Unmute();
            } else {
                BgmManager::GetInstance()->Mute();
            }
            break;
        case MessageKind::SetCursor:
            if (!g_systemPointer) platform::SetNoCursor();
            break;
        case MessageKind::NcMouseMove:
            Mouse::GetInstance()->OnNonClientMove();
            if (g_cursorDisplayCount < 0) g_cursorDisplayCount = platform::ShowCursor(true);
            break;
        case MessageKind::MouseMove:
            Mouse::GetInstance()->OnMove(platform::PointX(msg.lParam), platform::PointY(msg.lParam));
            if (g_cursorDisplayCount > -1 && !g_systemPointer) g_cursorDisplayCount = platform::ShowCursor(false);
            break;
        case MessageKind::LButtonDown: Mouse::GetInstance()->OnButtonDown(kMouseLeft); break;
        case MessageKind::LButtonUp: Mouse::GetInstance()->OnButtonUp(kMouseLeft); break;
        case MessageKind::LButtonDblClk: Mouse::GetInstance()->OnDoubleClick(kMouseLeft); break;
        case MessageKind::RButtonDown: Mouse::GetInstance()->OnButtonDown(kMouseRight); break;
        case MessageKind::RButtonUp: Mouse::GetInstance()->OnButtonUp(kMouseRight); break;
        case MessageKind::RButtonDblClk: Mouse::GetInstance()->OnDoubleClick(kMouseRight); break;
        case MessageKind::MButtonDown: Mouse::GetInstance()->OnButtonDown(kMouseMiddle); break;
        case MessageKind::MButtonUp: Mouse::GetInstance()->OnButtonUp(kMouseMiddle); break;
        case MessageKind::MButtonDblClk: Mouse::GetInstance()->OnDoubleClick(kMouseMiddle); break;
        case MessageKind::MouseWheel: Mouse::GetInstance()->SetWheel(platform::HighWord(msg.wParam)); break;
        case MessageKind::Char:
            // Auto-repeated characters are ignored: holding a key types it once.
            if (!platform::IsRepeat(msg.lParam) && g_characterInput != nullptr) {
                g_characterInput(msg.wParam, msg.lParam);
            }
            break;
        case MessageKind::SysKeyDown:
            if (msg.wParam == platform::kVkReturn) ToggleDisplayMode();
            break;
        default: break;
    }
    return platform::DefWindowProc(msg);
}
