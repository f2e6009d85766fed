/*
 * Fades in a panel over the title, lets a user be picked, created or deleted, and fades out again.
 * Update runs four states: fade in, list, name entry and fade out; HandleMouse serves the list,
 * and its return value picks the next state. OnChar collects the typed name byte by byte in CP932
 * and acts only in name entry, where Enter and the create button both end in TryCreateTypedUser.
 * Names are shown through textures built by RefreshNames and RedrawCaption, which Draw has rebuilt
 * after a device reset.
 */
#include "screens/login_screen.h"

#include <algorithm>

#include "characters/user_manager.h"
#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "input/geometry.h"
#include "input/mouse.h"
#include "platform/text_encoding.h"
#include "screens/title_menu.h"

#include <vector>

namespace {

struct ButtonRect {
    std::string normal;
    std::string hover;
    std::string off;  // empty: never off
    Rect rect;
};

// The four buttons' pictures, named in CP932 as the archive holds them.
const ButtonRect& ButtonPictures(int index) {
    struct Source {
        const char* stem;
        bool hasOff;
        Rect rect;
    };
    static const Source kSources[4] = {
        {"セレクト", true, {272, 400, 396, 432}},
        {"クリエイト", true, {404, 400, 528, 432}},
        {"デリート", true, {272, 448, 396, 480}},
        {"キャンセル", false, {404, 448, 528, 480}},
    };
    // Built once and kept for the rest of the run, so the c_str pointers that ButtonImage and Draw
    // take from it stay valid. The entries follow the button numbers, which start at 1: button n
    // is entry n - 1.
    static const std::vector<ButtonRect> buttons = [] {
        std::vector<ButtonRect> out;
        for (const Source& src : kSources) {
            const std::string stem = std::string("ZORVログイン画面") + src.stem;
            out.push_back({platform::Utf8ToCp932(stem + "通常.pg8"), platform::Utf8ToCp932(stem + "ポイント.pg8"),
                           src.hasOff ? platform::Utf8ToCp932(stem + "OFF.pg8") : std::string(), src.rect});
        }
        return out;
    }();
    return buttons[static_cast<size_t>(index)];
}

const char* Panel() {
    static const std::string name = platform::Utf8ToCp932("ZORVログイン画面バック.pg8");
    return name.c_str();
}

IntPoint Cursor() {
    Mouse* m = Mouse::GetInstance();
    return {m->logicalX, m->logicalY};
}

bool InButton(int button) { return PointInRect(Cursor(), ButtonPictures(button - 1).rect) != 0; }

// CP932 trail bytes leave out 0x7F but overlap ASCII letters and the lead bytes, so a byte's role
// depends on what came before it.
bool IsTrailByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
bool IsPrintableSingle(uint8_t b) { return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF); }

// The first user row holding the cursor (single-click rows lie 4 units below the double-click
// rows), or -1.
int RowAt(int users, int topOffset) {
    const IntPoint c = Cursor();
    for (int i = 0; i < std::min(users, LoginScreen::kListedUsers); ++i) {
        // Rows are 16 high: with topOffset 84, row 1 covers 100 to 116. Users past kListedUsers
        // cannot be hit.
        if (PointInRect(c, Rect{304, topOffset + 16 * i, 496, topOffset + 16 + 16 * i})) return i;
    }
    return -1;
}

}  // namespace

std::unique_ptr<LoginScreen> LoginScreen::instance_;

LoginScreen* LoginScreen::GetInstance() {
    if (!instance_) instance_.reset(new LoginScreen());
    return instance_.get();
}

void LoginScreen::DestroyInstance() { instance_.reset(); }

// Made on first use, which may come before the screen is shown: it writes no texture until it is
// entered, as the list's textures are shared with other screens.
LoginScreen::LoginScreen() {
    for (int b = 0; b < 4; ++b) buttonImages[b] = ButtonPictures(b).normal;
}

int LoginScreen::UserCount() const { return UserManager::GetInstance()->UserCount(); }

void LoginScreen::Enter() {
    state = 1;
    alpha = 0.0f;
    UserManager* users = UserManager::GetInstance();
    chosenUser = -1;
    if (users->UserCount() > 0) {
        char name[256] = {};
        users->GetCurrentName(name, sizeof(name));
        // Without a current name nobody is chosen, which -1 stands for throughout the screen.
        chosenUser = name[0] ? users->FindByName(name) : -1;
    }
    RefreshNames();
}

void LoginScreen::RefreshNames() {
    char names[kListedUsers][256] = {};
    char current[256] = {};
    UserManager::GetInstance()->GetNames(names, kListedUsers);
    UserManager::GetInstance()->GetCurrentName(current, sizeof(current));
    Renderer* renderer = Renderer::GetInstance();
    renderer->BuildLoginListTextures(names, current);
    builtAtReset_ = renderer->resetCount;
}

// The caption line shows the typed name during name entry.
void LoginScreen::RedrawCaption() { Renderer::GetInstance()->BuildCaptionTexture(TypedName().c_str()); }

// After a device reset or a display switch the fixed-name textures are blank: write them again.
void LoginScreen::EnsureTexts() {
    if (builtAtReset_ == Renderer::GetInstance()->resetCount) return;
    RefreshNames();
    // RefreshNames passes the current user's name to the renderer, so the typed caption is written
    // after it.
    if (state == 3) RedrawCaption();
}

// False leaves the screen in name entry with the typed text kept, so it can be corrected; true
// returns to the list with the new user selected.
bool LoginScreen::TryCreateTypedUser() {
    // A name that ends on a lead byte still waiting for its trail byte is not a name yet.
    if (!atCharBoundary) return false;
    UserManager* users = UserManager::GetInstance();
    const std::string name = TypedName();
    if (!users->IsValidNewName(name.c_str())) return false;
    {
        // Creating and logging in the new user is one save point.
        UserManager::SaveHold hold;
        if (!users->CreateUser(name.c_str())) return false;
        // Relies on a new user being added at the end of the list.
        chosenUser = users->UserCount() - 1;
        users->SelectAt(chosenUser);
    }
    RefreshNames();
    state = 2;
    return true;
}

// Returns 1 in the step where the fade-out reaches 0, otherwise 0; the state is then already back
// at 1, so a further call would fade the panel in again.
int LoginScreen::Update() {
    Mouse* mouse = Mouse::GetInstance();
    switch (state) {
        case 1:
            alpha += 0.1f;
            if (alpha >= 1.0f) {  // ten steps of 0.1 never sum to exactly 1
                alpha = 1.0f;
                state = 2;
            }
            return 0;
        case 2: {
            const int r = HandleMouse();
            if (r == -1) state = 4;
            if (r == 1) state = 3;
            return 0;
        }
        case 3:
            mouse->cursorKind = kCursorNormal;
            if (mouse->clickLeft) {
                if (InButton(kCreate)) {
                    TryCreateTypedUser();
                } else if (InButton(kCancel)) {
                    state = 2;
                    typedName.clear();
                    atCharBoundary = 1;
                    RefreshNames();
                }
            }
            return 0;
        case 4:
            alpha -= 0.1f;
            if (alpha <= 0.0f) {
                alpha = 0.0f;
                state = 1;
                return 1;
            }
            return 0;
        default: return 0;
    }
}

// Returns -1 to leave the screen, 1 to start name entry and 0 to stay. A double click on a row is
// settled before single clicks, and it selects the user and leaves in one go.
int LoginScreen::HandleMouse() {
    UserManager* users = UserManager::GetInstance();
    Mouse* mouse = Mouse::GetInstance();
    const int count = UserCount();

    // Found afresh in each step; a button that cannot act, such as create at the limit, is not
    // marked and so gets no hover picture here.
    hoveredButton = kNone;
    for (int b = kSelect; b <= kCancel; ++b) {
        if (b == kCreate && count >= kCreateLimit) continue;
        if (b == kDelete && count < 1) continue;
        if (InButton(b)) hoveredButton = b;
    }

    if (mouse->doubleClickLeft) {
        const int row = RowAt(count, 80);
        if (row >= 0) {
            chosenUser = row;
            users->SelectAt(row);
            return -1;
        }
    }

    mouse->cursorKind = kCursorNormal;
    if (mouse->clickLeft) {
        const int row = RowAt(count, 84);
        if (row >= 0) {
            chosenUser = row;
            users->SelectAt(row);
            RefreshNames();
        }
        if (InButton(kSelect) && chosenUser >= 0 && chosenUser < count) {
            users->SelectAt(chosenUser);
            return -1;
        }
        if (InButton(kCreate) && count < kCreateLimit) {
            atCharBoundary = 1;
            typedName.clear();
            Renderer::GetInstance()->BuildCaptionTexture("");
            return 1;
        }
        if (InButton(kDelete) && count >= 1 && chosenUser >= 0 && chosenUser < count) {
            {
                UserManager::SaveHold hold;  // deleting and logging out is one save point
                users->DeleteAt(chosenUser);
                // The index would now point at another user or past the end, so the choice is
                // dropped.
                chosenUser = -1;
                users->Logout();
            }
            RefreshNames();
        }
        if (InButton(kCancel)) {
            users->Logout();
            chosenUser = -1;
            return -1;
        }
    }
    UpdateButtonImages();
    return 0;
}

// The off picture wins over hovering; a button without one falls back to its normal or hover
// picture.
const char* LoginScreen::ButtonImage(int button, bool off) const {
    const ButtonRect& b = ButtonPictures(button - 1);
    if (off && !b.off.empty()) return b.off.c_str();
    return (hoveredButton == button ? b.hover : b.normal).c_str();
}

void LoginScreen::UpdateButtonImages() {
    const int count = UserCount();
    for (int b = kSelect; b <= kCancel; ++b) {
        bool off = false;
        if (count == 0) off = b == kSelect || b == kDelete;
        // The two conditions cannot meet while kCreateLimit is above 0, so this assignment does
        // not undo the one before.
        if (count >= kCreateLimit) off = b == kCreate;
        buttonImages[b - 1] = ButtonImage(b, off);
        Pg8Cache::GetInstance()->AdvanceWrap(buttonImages[b - 1].c_str(), 1);
    }
}

// A double-byte character arrives as two calls: the lead byte is stored and clears atCharBoundary,
// and a later call has to bring its trail byte. The caption is redrawn once the pair is complete.
void LoginScreen::OnChar(unsigned code) {
    if (state != 3) return;
    const uint8_t byte = static_cast<uint8_t>(code);
    if ((code == 8 || code == 13) && !atCharBoundary) {
        // The waiting lead byte goes first; the key then acts on whole characters.
        if (!typedName.empty()) typedName.pop_back();
        atCharBoundary = 1;
    }
    if (code == 8) {
        // Find the last character by walking from the first byte.
        size_t last = 0, i = 0;
        // A trail byte can look like a lead byte or a letter, so the end alone does not tell where
        // the last character starts. For the hex bytes 41 83 5C, i goes 0, 1, 3 and last ends at
        // 1; erasing from there removes both bytes of the pair and keeps 41.
        while (i < typedName.size()) {
            last = i;
            i += platform::IsCp932LeadByte(typedName[i]) && i + 1 < typedName.size() ? 2 : 1;
        }
        if (!typedName.empty()) typedName.erase(typedName.begin() + last, typedName.end());
        RedrawCaption();
        return;
    }
    if (code == 13) {
        TryCreateTypedUser();
        return;
    }
    if (code > 0xFF) return;
    // The length is tested only between characters, so the trail byte of a pair already begun
    // still gets in.
    if (typedName.size() > kNameBytes && atCharBoundary) return;
    if (!atCharBoundary) {
        // The trail byte of a double-byte character.
        if (!IsTrailByte(byte)) return;
        typedName.push_back(byte);
        atCharBoundary = 1;
        RedrawCaption();
        return;
    }
    if (platform::IsCp932LeadByte(byte)) {
        typedName.push_back(byte);
        atCharBoundary = 0;
        return;
    }
    // A lone backslash would read as half of the list's line-break mark.
    if (!IsPrintableSingle(byte) || byte == 0x5C) return;
    typedName.push_back(byte);
    RedrawCaption();
}

void LoginScreen::Draw() {
    EnsureTexts();
    Pg8Cache* cache = Pg8Cache::GetInstance();
    Renderer* renderer = Renderer::GetInstance();
    const int count = UserCount();
    const bool loggedIn = TitleUserLoggedIn();

    // The title behind the panel.
    cache->Draw(count > 0 ? TitleMenu::LoopAnimation() : TitleMenu::IntroAnimation(), 1.0f);
    for (int i = 0; i < TitleMenu::kItems; ++i) {
        const TitleMenu::ItemImages& item = TitleMenu::Item(i);
        // The first item is drawn highlighted; the others use their off picture, if they have one,
        // while nobody is logged in.
        const std::string& image = i == 0 ? item.hover : (!item.off.empty() && !loggedIn ? item.off : item.normal);
        cache->Draw(image.c_str(), 1.0f);
    }
    // The title darkens to half as the panel fades in.
    renderer->sprites.FillRect(nullptr, static_cast<int>(alpha * 50.0f), 0x000000);
    cache->Draw(Panel(), alpha);

    if (state == 3) {
        if (count < kCreateLimit) {
            cache->Draw(ButtonPictures(0).off.c_str(), alpha);
            cache->Draw(ButtonPictures(2).off.c_str(), alpha);
            cache->Draw(ButtonPictures(1).hover.c_str(), alpha);
            cache->Draw(ButtonPictures(3).normal.c_str(), alpha);
        }
        const std::string typed = TypedName();
        const TextPoint extent = renderer->messageCanvas.MeasureText(typed.c_str(), 16);
        // The caret is a block 8 wide straight after the text: a name measuring 24 across puts it
        // from 328 to 336. 304 is also the left edge of the rows in RowAt.
        const float caret[4] = {304.0f + extent.x, 356.0f, 312.0f + extent.x, 356.0f + extent.y};
        renderer->sprites.FillRect(caret, 100, 0x00D500);
    } else {
        const bool chosen = chosenUser >= 0 && count >= 1;
        // Selecting and deleting need a chosen user, so both show as off without one, even if
        // users exist.
        cache->Draw(ButtonImage(kSelect, !chosen), alpha);
        cache->Draw(ButtonImage(kCreate, count >= kCreateLimit), alpha);
        cache->Draw(ButtonImage(kDelete, !chosen), alpha);
        cache->Draw(ButtonImage(kCancel, false), alpha);
    }
    renderer->DrawLoginList(alpha, chosenUser);
}
