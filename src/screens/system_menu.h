#pragma once
// The system menu: the pages where the player edits the five option words. Two variants share
// the menu fields of `Config`: the title variant (five tabbed pages over the title menu) and the
// in-game variant (page 1 only over the dimmed table, with a yes/no box before the computer
// seats' hands are shown). The option store sits below graphics and audio, so the menu that
// draws and plays lives here and works on `Config::GetInstance()`.
//
// Every page is a table of rows; a row is a set of buttons writing values into one field of its
// word and the strip of the page's mark picture that shows the field's current value.

#include <cstdint>
#include <memory>

#include "graphics/confirm_dialog.h"
#include "input/geometry.h"

struct SystemMenuButton {
    Rect rect;
    uint32_t value;  // written into the row's field (0 clears it)
};

struct SystemMenuRow {
    uint32_t field;  // the bits of the word the row's buttons clear before writing their value
    int buttonCount;
    SystemMenuButton buttons[5];
    // The value mark: destination (markLeft, y)-(markRight, y+24), source x 0..markSourceRight,
    // source y firstCell + 24 * the index of the field's value among markValues.
    int y;
    int markLeft, markRight, markSourceRight;
    int firstCell;
    int markValueCount;
    uint32_t markValues[5];
    int otherIndex;  // the cell shown for a value not among markValues
    bool titleOnly;  // not clickable in the in-game page
};

struct SystemMenuPage {
    int word;  // 0..4
    const char* background;
    const char* marks;
    const SystemMenuRow* rows;
    int rowCount;
};

// The five title pages, then the in-game page 1.
const SystemMenuPage& SystemMenuPageTable(int page);  // page 1..5; 0 the in-game page 1

class SystemMenu {
public:
    static constexpr const char* kTabStrip = "zrvres33.png";
    static constexpr const char* kButtons = "zrvres44.png";
    static constexpr const char* kInGameBackground = "zrvres46.png";
    static constexpr Rect kButtonRects[4] = {
        {212, 548, 340, 580}, {356, 548, 484, 580}, {500, 548, 628, 580}, {644, 548, 772, 580}};

    static SystemMenu* GetInstance();
    static void DestroyInstance();

    // Config::OpenMenu, and the display mode in use is noted.
    void OpenMenu();
    // One logic step; 1 once the menu has faded out.
    int UpdateMenu();
    void DrawMenu(int alphaPercent);
    int UpdateMenuInGame();
    void DrawMenuInGame(int alphaPercent);

    void UpdateTabs();
    void UpdateButtons();
    void UpdateButtonsInGame();
    void UpdatePage(int page);  // 1..5, title variant
    void UpdatePage1InGame();
    // A click on a row's button: the row's field becomes the button's value. True when the field
    // changed.
    bool ClickSetBits(int word, const SystemMenuRow& row, const SystemMenuButton& button);
    void DrawTabs(int alphaPercent);
    void DrawButtons(int alphaPercent);
    void DrawPage(int page, int alphaPercent);  // 1..5; 0 the in-game page 1

    // The cell index a row's mark shows for the field's value.
    static int MarkIndex(const SystemMenuRow& row, uint32_t fieldValue);

    ConfirmDialog dialog;
    // Whether the display mode in use is the low-resolution one.
    bool lowResolutionInUse = false;
    // Whether the click that closed the menu (OK or a cancel) switched the display mode or
    // changed the resolution with the renderer's before-switch hook set: the shell's hook saves
    // the files just before such a change, with what the click chose, so the menu's own save
    // adds nothing for the same click unless something changed since.
    bool closingClickChangedDisplay = false;

private:
    SystemMenu() = default;
    void StepPageFades();
    // The steps both variants share: the cursor follows the mouse; the fade in, which opens the
    // controls at full strength; the fade out, true once it is done.
    static void FollowMouse();
    void StepFadeIn();
    static bool StepFadeOut();
    // The bottom button under the cursor, 1..4, or 0.
    static int HoveredButton();
    void PageClick(int page, bool inGame);
    // After a cancel or a reset: lights, music and sound effects follow word 0, and the display
    // mode is chosen again when the low-resolution bit no longer matches the mode in use.
    void ApplyWord0(bool resolution);
    void Close(bool commit);
    void Cancel(const char* sound);

    static std::unique_ptr<SystemMenu> instance_;
};
