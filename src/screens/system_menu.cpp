/*
 * Runs the options menu in two forms, a tabbed one and a single-page one used during a match. The
 * menu's phase, fades, cursor and option words live in Config, so the methods here mostly read and
 * change that shared state. Each update copies the mouse position first, then handles the bottom
 * buttons, the tabs and the page rows. Clicks change currentWords and take effect at once; closing
 * either commits those words or reverts them. OpenMenu must come first, and an update returns 1
 * once the closing fade has ended.
 */
#include "screens/system_menu.h"

#include <cstring>

#include "audio/sound_effect_player.h"
#include "characters/user_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "input/mouse.h"
#include "options/config.h"

namespace {

// The top four bits that select each word in an option id.
constexpr uint32_t kWordSelectors[kOptionWordCount] = {0x00000000, 0x10000000, 0x20000000, 0x40000000, 0x80000000};
// The low 28 bits of a word hold its options; the top four are left to the selector, so
// comparisons mask them out.
constexpr uint32_t kValueBits = 0x0FFFFFFF;

// Tabs count from 1 and are 128 wide with a gap of 16: tab 1 spans 24 to 152, tab 2 spans 168 to
// 296.
constexpr Rect TabRect(int tab) { return Rect{24 + 144 * (tab - 1), 24, 152 + 144 * (tab - 1), 48}; }

void PlaySound(const char* name) { SoundEffectPlayer::GetInstance()->Play(name); }

IntPoint Cursor() {
    const Config* c = Config::GetInstance();
    return IntPoint{c->cursorX, c->cursorY};
}

// Draws nothing at zero alpha or when the texture is not found, and caps alpha at 100, so callers
// need no checks of their own.
void DrawPicture(const char* name, float l, float t, float r, float b, float sl, float st, float sr, float sb,
                 int alphaPercent) {
    if (alphaPercent <= 0) return;
    TextureEntry* entry = TextureManager::GetInstance()->Get(name);
    if (!entry) return;
    const float source[4] = {sl, st, sr, sb};
    const float destination[4] = {l, t, r, b};
    Renderer::GetInstance()->sprites.DrawAlphaPercent(entry, source, destination, alphaPercent > 100 ? 100 : alphaPercent,
                                                      0, 100, 100);
}

}  // namespace

std::unique_ptr<SystemMenu> SystemMenu::instance_;

SystemMenu* SystemMenu::GetInstance() {
    if (!instance_) instance_.reset(new SystemMenu());
    return instance_.get();
}

// Pointers obtained from GetInstance are invalid after this; the next GetInstance call builds a
// fresh menu.
void SystemMenu::DestroyInstance() { instance_.reset(); }

void SystemMenu::OpenMenu() {
    Config* config = Config::GetInstance();
    config->OpenMenu();
    config->hoveredButton = 0;
    for (int& fade : config->pageFades) fade = 0;
    dialog.state = 0;
    // Remembers the resolution setting the menu opened with, so that ApplyWord0 can tell a real
    // change from a repeated apply.
    lowResolutionInUse = config->GetOption(kOptionLowResolution) != 0;
    closingClickChangedDisplay = false;
}

// Cross-fades the pages: the current tab's page gains 4 per step while the others lose 4, so a
// full change takes 25 steps. Index i belongs to tab i + 1.
void SystemMenu::StepPageFades() {
    Config* config = Config::GetInstance();
    for (int i = 0; i < kOptionWordCount; ++i) {
        int& fade = config->pageFades[i];
        if (i + 1 == config->currentTab) {
            fade = fade + 4 > 100 ? 100 : fade + 4;
        } else {
            fade = fade - 4 < 0 ? 0 : fade - 4;
        }
    }
}

void SystemMenu::FollowMouse() {
    Config* config = Config::GetInstance();
    const Mouse* mouse = Mouse::GetInstance();
    config->cursorX = mouse->logicalX;
    config->cursorY = mouse->logicalY;
}

// Buttons and rows do not react until the fade has passed 100. Counting from 0, step 25 reaches
// 100 and step 26 switches to state 2.
void SystemMenu::StepFadeIn() {
    Config* config = Config::GetInstance();
    config->menuFade += 4;
    if (config->menuFade > 100) {
        config->menuFade = 100;
        config->menuState = 2;
    }
    StepPageFades();
}

// Reports true on the step that would go below 0, so a menu at 100 takes 26 steps to close. The
// state stays 4, and a further call would report true again.
bool SystemMenu::StepFadeOut() {
    Config* config = Config::GetInstance();
    config->menuFade -= 4;
    if (config->menuFade < 0) {
        config->menuFade = 0;
        return true;
    }
    return false;
}

int SystemMenu::UpdateMenu() {
    Config* config = Config::GetInstance();
    // The hit tests below read the cursor from Config, so it must be refreshed before them.
    FollowMouse();
    switch (config->menuState) {
        case 1: StepFadeIn(); break;
        case 2:
            UpdateButtons();
            // A button or right click that closed the menu leaves the rest of the step to nothing.
            if (config->menuState == 2) {
                // Tabs go before the page, so a tab entered in this step already receives the
                // click.
                UpdateTabs();
                UpdatePage(config->currentTab);
            }
            StepPageFades();
            break;
        case 4: return StepFadeOut() ? 1 : 0;
        default: break;
    }
    return 0;
}

int SystemMenu::UpdateMenuInGame() {
    Config* config = Config::GetInstance();
    FollowMouse();
    switch (config->menuState) {
        case 1: StepFadeIn(); break;
        case 2:
            UpdateButtonsInGame();
            if (config->menuState == 2) UpdatePage1InGame();
            StepPageFades();
            break;
        case 3:
            // Only the yes/no box reacts; a right click is not a cancel here.
            switch (dialog.Update()) {
                // The option is set here and not by the row click, which only opened the box.
                // confirmedFlag lets later clicks on that row through without asking.
                case ConfirmDialog::kYes:
                    config->SetOption(kOptionShowAllHands, 1);
                    config->confirmedFlag = 1;
                    config->menuState = 2;
                    break;
                case ConfirmDialog::kNo: config->menuState = 2; break;
                default: break;
            }
            break;
        case 4: return StepFadeOut() ? 1 : 0;
        default: break;
    }
    return 0;
}

// Hovering is enough to switch tabs. Skipping the current tab keeps the sound from repeating while
// the cursor rests on it.
void SystemMenu::UpdateTabs() {
    Config* config = Config::GetInstance();
    for (int tab = 1; tab <= kOptionWordCount; ++tab) {
        if (tab != config->currentTab && PointInRect(Cursor(), TabRect(tab))) {
            config->currentTab = tab;
            PlaySound("zrv_wav30.wav");
            return;
        }
    }
}

// Passes the settings in word 0 on to the light, music, sound and display code. It can run after
// any click, because a hook that is not set is skipped and the resolution is applied only when it
// differs from the one in use.
void SystemMenu::ApplyWord0(bool resolution) {
    Config* config = Config::GetInstance();
    const ConfigApplyHooks& hooks = Config::ApplyHooks();
    const uint32_t lighting = config->GetOption(kOptionLighting);
    // Any other content of the lighting field, such as no bit set, leaves the current light mode
    // alone.
    if ((lighting == kOptionLightingThree || lighting == kOptionLightingTwo || lighting == kOptionLightingOne) &&
        hooks.setLightMode) {
        hooks.setLightMode(lighting);
    }
    if (config->GetOption(kOptionMusic)) {
        if (hooks.enableMusic) hooks.enableMusic();
    } else if (hooks.disableMusic) {
        hooks.disableMusic();
    }
    if (hooks.setSoundEffectsEnabled) hooks.setSoundEffectsEnabled(config->GetOption(kOptionSoundEffects) ? 1 : 0);
    const bool low = config->GetOption(kOptionLowResolution) != 0;
    if (resolution && low != lowResolutionInUse) {
        lowResolutionInUse = low;
        Renderer::GetInstance()->ApplyResolution();
    }
}

// Starts the closing fade, first committing the words if asked. The hook's run count is compared
// before and after to learn whether this close led to a display switch.
void SystemMenu::Close(bool commit) {
    Config* config = Config::GetInstance();
    const int displayChanges = Renderer::BeforeDisplaySwitchHookRuns();
    if (commit) {
        std::memcpy(config->committedWords, config->currentWords, sizeof(config->committedWords));
        // The user's record takes the words before the display switch, whose save must hold them
        // should the switch fail and end the program.
        UserManager::GetInstance()->StoreSettings();
        if (config->GetOption(kOptionFullScreen)) {
            Renderer::GetInstance()->SwitchToFullscreen();
        } else {
            Renderer::GetInstance()->SwitchToWindowed();
        }
    }
    config->menuState = 4;
    closingClickChangedDisplay = Renderer::BeforeDisplaySwitchHookRuns() != displayChanges;
}

void SystemMenu::Cancel(const char* sound) {
    const int displayChanges = Renderer::BeforeDisplaySwitchHookRuns();
    PlaySound(sound);
    // Restores the words before ApplyWord0 reads them, so that changes already in effect while the
    // menu was open are undone.
    Config::GetInstance()->RevertAndApply();
    ApplyWord0(true);
    Close(false);
    // Close measured only its own part. Comparing with the count taken at the top also covers a
    // switch made while reverting.
    closingClickChangedDisplay = Renderer::BeforeDisplaySwitchHookRuns() != displayChanges;
}

// Returns 1 to 4 for the button under the cursor, or 0 for none.
int SystemMenu::HoveredButton() {
    int hovered = 0;
    for (int k = 0; k < 4; ++k) {
        if (PointInRect(Cursor(), kButtonRects[k])) hovered = k + 1;
    }
    return hovered;
}

// Button 1 resets the current tab's word, 2 resets all words, 3 commits and closes, 4 cancels. The
// two resets leave the menu open and uncommitted, so a cancel still undoes them. A left click on a
// button takes precedence over a right click in the same step.
void SystemMenu::UpdateButtons() {
    Config* config = Config::GetInstance();
    const Mouse* mouse = Mouse::GetInstance();
    config->hoveredButton = HoveredButton();
    if (config->hoveredButton != 0 && mouse->clickLeft) {
        uint32_t defaults[kOptionWordCount];
        Config::GetDefaults(defaults);
        switch (config->hoveredButton) {
            case 1:
                config->currentWords[config->currentTab - 1] = defaults[config->currentTab - 1];
                PlaySound("zrv_wav34.wav");
                ApplyWord0(true);
                break;
            case 2:
                std::memcpy(config->currentWords, defaults, sizeof(defaults));
                PlaySound("zrv_wav34.wav");
                ApplyWord0(true);
                break;
            case 3:
                PlaySound("zrv_wav32.wav");
                Close(true);
                break;
            case 4: Cancel("zrv_wav32.wav"); break;
            default: break;
        }
        return;
    }
    if (mouse->clickRight) Cancel("ZORV_SE_CANSEL.WAV");
}

void SystemMenu::UpdateButtonsInGame() {
    Config* config = Config::GetInstance();
    const Mouse* mouse = Mouse::GetInstance();
    config->hoveredButton = HoveredButton();
    if (config->hoveredButton != 0 && mouse->clickLeft) {
        uint32_t defaults[kOptionWordCount];
        Config::GetDefaults(defaults);
        switch (config->hoveredButton) {
            case 1:
            case 2:
                // The tab is always 1 here: both reset word 0 only.
                config->currentWords[0] = defaults[0];
                PlaySound("zrv_wav34.wav");
                ApplyWord0(true);
                break;
            case 3: {
                PlaySound("zrv_wav32.wav");
                Close(true);
                // As the title menu's exit does: the user keeps these settings at the next login
                // (unless the save before this click's display switch holds them already).
                UserManager* users = UserManager::GetInstance();
                // The save is skipped only when the display switched during this click and the
                // user data has not changed since the last save.
                if (!closingClickChangedDisplay || !users->UnchangedSinceLastSave()) users->SaveAll();
                break;
            }
            case 4: Cancel("zrv_wav32.wav"); break;
            default: break;
        }
        return;
    }
    if (mouse->clickRight) Cancel("zrv_wav32.wav");
}

// Treats a row as a group of exclusive choices: the whole field is cleared, then the button's bits
// are set. With field 0x30 holding 0x10, a button of value 0x20 goes through 0 to 0x20. A button
// of value 0 just clears the field. Clicking the choice already active changes nothing and stays
// silent.
bool SystemMenu::ClickSetBits(int word, const SystemMenuRow& row, const SystemMenuButton& button) {
    if (word < 0 || word >= kOptionWordCount) return false;
    Config* config = Config::GetInstance();
    const uint32_t before = config->currentWords[word] & kValueBits;
    config->SetOption(kWordSelectors[word] | row.field, 0);
    if (button.value != 0) config->SetOption(kWordSelectors[word] | button.value, 1);
    const bool changed = (config->currentWords[word] & kValueBits) != before;
    if (changed) PlaySound("zrv_wav31.wav");
    return changed;
}

void SystemMenu::PageClick(int page, bool inGame) {
    Config* config = Config::GetInstance();
    Mouse* mouse = Mouse::GetInstance();
    mouse->cursorKind = kCursorNormal;
    if (!mouse->clickLeft) return;
    // Table 0 is the in-game page; the title pages use tables 1 to 5.
    const SystemMenuPage& table = SystemMenuPageTable(inGame ? 0 : page);
    for (int r = 0; r < table.rowCount; ++r) {
        const SystemMenuRow& row = table.rows[r];
        if (inGame && row.titleOnly) continue;
        for (int b = 0; b < row.buttonCount; ++b) {
            const SystemMenuButton& button = row.buttons[b];
            if (!PointInRect(Cursor(), button.rect)) continue;
            // Turning the option off has value 0 and needs no confirmation.
            if (inGame && table.word == 0 && row.field == kOptionShowAllHands && button.value != 0 &&
                config->confirmedFlag == 0) {
                // Showing the computer seats' hands asks first, once per match.
                dialog.state = 1;
                config->menuState = 3;
                // The word stays untouched until the box is answered with yes.
                continue;
            }
            ClickSetBits(table.word, row, button);
        }
    }
    // Runs after any left click on a word 0 page, even one that hit no button.
    if (table.word == 0) ApplyWord0(true);
}

void SystemMenu::UpdatePage(int page) {
    if (page < 1 || page > kOptionWordCount) return;
    PageClick(page, false);
}

void SystemMenu::UpdatePage1InGame() { PageClick(1, true); }

// Finds which mark cell stands for the field's present bits; a combination not listed falls back
// to the row's otherIndex.
int SystemMenu::MarkIndex(const SystemMenuRow& row, uint32_t fieldValue) {
    for (int i = 0; i < row.markValueCount; ++i) {
        if (row.markValues[i] == fieldValue) return i;
    }
    return row.otherIndex;
}

void SystemMenu::DrawTabs(int alphaPercent) {
    TextureEntry* entry = TextureManager::GetInstance()->Get(kTabStrip);
    if (!entry || alphaPercent <= 0) return;
    const float w = static_cast<float>(entry->imageWidth), h = static_cast<float>(entry->imageHeight);
    DrawPicture(kTabStrip, 0, 0, w, h, 0, 0, w, h, alphaPercent);
}

void SystemMenu::DrawButtons(int alphaPercent) {
    // These positions are separate from kButtonRects, which the hit test uses, so moving a button
    // means changing both.
    static const float kDest[4][2] = {{212, 356}, {356, 500}, {500, 644}, {644, 780}};
    static const float kSource[4][2] = {{0, 144}, {144, 288}, {288, 432}, {432, 568}};
    const int hovered = Config::GetInstance()->hoveredButton;
    for (int k = 0; k < 4; ++k) {
        // The hovered button takes its picture from the second 32-pixel row of the texture.
        const float top = hovered == k + 1 ? 32.0f : 0.0f;
        DrawPicture(kButtons, kDest[k][0], 548, kDest[k][1], 580, kSource[k][0], top, kSource[k][1], top + 32,
                    alphaPercent);
    }
}

void SystemMenu::DrawPage(int page, int alphaPercent) {
    if (alphaPercent <= 0) return;
    const SystemMenuPage& table = SystemMenuPageTable(page);
    DrawPicture(table.background, 0, 0, 800, 600, 0, 0, 800, 600, alphaPercent);
    const uint32_t word = Config::GetInstance()->currentWords[table.word];
    for (int r = 0; r < table.rowCount; ++r) {
        const SystemMenuRow& row = table.rows[r];
        // Mark cells are stacked 24 pixels apart: firstCell 48 with index 2 reads rows 96 to 120.
        // Masking with the row's field keeps other options in the word from affecting the match.
        const float top = static_cast<float>(row.firstCell + 24 * MarkIndex(row, word & row.field));
        DrawPicture(table.marks, row.markLeft, row.y, row.markRight, row.y + 24, 0, top, row.markSourceRight, top + 24,
                    alphaPercent);
    }
}

void SystemMenu::DrawMenu(int alphaPercent) {
    const Config* config = Config::GetInstance();
    // Fades multiply as percentages: alpha 100 with menuFade 50 gives 50, and a page fade of 40
    // then gives 20. During a tab change, each page whose fade is above 0 is drawn, higher tabs on
    // top.
    const int a = alphaPercent * config->menuFade / 100;
    DrawTabs(a);
    DrawButtons(a);
    for (int page = 1; page <= kOptionWordCount; ++page) {
        const int fade = config->pageFades[page - 1];
        if (fade > 0) DrawPage(page, a * fade / 100);
    }
}

void SystemMenu::DrawMenuInGame(int alphaPercent) {
    const Config* config = Config::GetInstance();
    // Darkens the match behind the menu; the value follows menuFade up to 50 and ignores
    // alphaPercent. It must be drawn before the buttons and page so that they stay bright.
    Renderer::GetInstance()->sprites.FillRect(nullptr, config->menuFade / 2, 0x000000);
    const int a = alphaPercent * config->menuFade / 100;
    DrawButtons(a);
    DrawPage(0, a * config->pageFades[0] / 100);
    // Drawn last so that the yes/no box lies over the page.
    dialog.Draw();
}
