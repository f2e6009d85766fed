/*
 * Runs the title screen as a small state machine and tells its caller which item was clicked.
 * Update plays the intro in state 1; in state 2 it advances the loop, picks the item pictures and
 * hit-tests the cursor. A click returns the item number once and enters state 3, where Update
 * reports nothing until ReturnToMenu or Reset changes the state. The pictures and the hit test
 * apply the same login rule, so an item shown as OFF cannot be chosen. Draw follows the same state
 * and refreshes the user name's texture when needed.
 */
#include "screens/title_menu.h"

#include "audio/sound_effect_player.h"
#include "characters/user_manager.h"
#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "input/geometry.h"
#include "input/mouse.h"
#include "platform/text_encoding.h"

#include <vector>

namespace {

// hasOff marks the items that need a user: without an OFF picture an item stays available to
// everybody.
struct ItemSource {
    const char* stem;  // the file name between "ZORVタイトル画面" and the form
    bool hasOff;
    int left, top, right, bottom;
};
constexpr ItemSource kItemSources[TitleMenu::kItems] = {
    {"ログイン", false, 288, 320, 512, 352},      {"プレイゲーム", true, 288, 384, 512, 416},
    {"コレクション", true, 288, 416, 512, 448},    {"レコード", true, 288, 448, 512, 480},
    {"システムメニュー", true, 288, 480, 512, 512}, {"QUIT", false, 288, 512, 512, 544},
};

std::string Name(const std::string& utf8) { return platform::Utf8ToCp932(utf8); }

}  // namespace

const TitleMenu::ItemImages& TitleMenu::Item(int index) {
    // Built on the first call and kept until exit, so the names are converted once and the
    // returned references stay valid.
    static const std::vector<ItemImages> items = [] {
        std::vector<ItemImages> out;
        for (const ItemSource& src : kItemSources) {
            const std::string stem = std::string("ZORVタイトル画面") + src.stem;
            out.push_back({Name(stem + "通常.pg8"), Name(stem + "ポイント.pg8"), src.hasOff ? Name(stem + "OFF.pg8") : "",
                           src.left, src.top, src.right, src.bottom});
        }
        return out;
    }();
    // An index outside 0..5 still yields an item: -1 gives entry 0, and 6 wraps to entry 0.
    return items[static_cast<size_t>(index < 0 ? 0 : index % kItems)];
}

const char* TitleMenu::IntroAnimation() {
    // The string is static because the caller receives a pointer into it.
    static const std::string name = Name("ZORVタイトルアニメ起動時.pg8");
    return name.c_str();
}

const char* TitleMenu::LoopAnimation() {
    static const std::string name = Name("ZORVタイトルアニメ.pg8");
    return name.c_str();
}

std::unique_ptr<TitleMenu> TitleMenu::instance_;

bool TitleUserLoggedIn() { return UserManager::GetInstance()->CurrentUser() != nullptr; }

TitleMenu* TitleMenu::GetInstance() {
    if (!instance_) instance_.reset(new TitleMenu());
    return instance_.get();
}

void TitleMenu::DestroyInstance() { instance_.reset(); }

// Each item's image: the hover image for the hovered item (when asked), the OFF image for items
// that need a user while nobody is logged in, else the normal image.
void TitleMenu::SetImages(bool hoverFromState) {
    const bool loggedIn = TitleUserLoggedIn();
    for (int i = 0; i < kItems; ++i) {
        const ItemImages& item = Item(i);
        // Tested before the hover, so an unavailable item keeps its OFF picture under the cursor.
        if (!item.off.empty() && !loggedIn) {
            images[i] = item.off;
        } else if (hoverFromState && hoveredItem == i + 1) {
            images[i] = item.hover;
        } else {
            images[i] = item.normal;
        }
    }
}

void TitleMenu::Reset() {
    state = 1;
    hoveredItem = 0;
    SetImages(false);
}

void TitleMenu::ReturnToMenu() { state = 2; }

int TitleMenu::Update() {
    Pg8Cache* cache = Pg8Cache::GetInstance();
    Mouse* mouse = Mouse::GetInstance();
    switch (state) {
        case 1:
            cache->Advance(IntroAnimation(), 1);
            if (cache->IsFinished(IntroAnimation())) {
                SetImages(false);
                state = 2;
            }
            mouse->cursorKind = kCursorNormal;
            if (mouse->clickLeft) {
                // A click skips the intro; it is not a menu choice in the same step.
                SetImages(false);
                state = 2;
            }
            return 0;
        case 2:
            cache->AdvanceWrap(LoopAnimation(), 1);
            // hoveredItem still holds the previous step's result, since HitTestItems runs last;
            // the hover picture follows one step after the cursor enters.
            SetImages(true);
            for (const std::string& image : images) cache->AdvanceWrap(image.c_str(), 1);
            return HitTestItems();
        case 3:
            hoveredItem = 0;
            return 0;
        default: return 0;
    }
}

int TitleMenu::HitTestItems() {
    // Kept so that the hover sound plays on entering an item, not on each step spent over it.
    const int previous = hoveredItem;
    hoveredItem = 0;
    Mouse* mouse = Mouse::GetInstance();
    const IntPoint cursor{mouse->logicalX, mouse->logicalY};
    const bool loggedIn = TitleUserLoggedIn();
    for (int i = 0; i < kItems; ++i) {
        const ItemImages& item = Item(i);
        if (!item.off.empty() && !loggedIn) continue;
        if (PointInRect(cursor, Rect{item.left, item.top, item.right, item.bottom})) {
            hoveredItem = i + 1;
            break;
        }
    }
    if (hoveredItem != 0 && hoveredItem != previous) SoundEffectPlayer::GetInstance()->Play("zrv_wav21.wav");
    if (hoveredItem == 0) return 0;
    mouse->cursorKind = kCursorNormal;
    if (!mouse->clickLeft) return 0;
    SoundEffectPlayer::GetInstance()->Play("ZRQ_SE_SELECT.WAV");
    // Leaving state 2 here is what keeps the same click from being reported twice.
    state = 3;
    return hoveredItem;
}

void TitleMenu::Draw(float alpha) {
    // At zero alpha the name's texture is not refreshed either.
    if (alpha <= 0.0f) return;
    Pg8Cache* cache = Pg8Cache::GetInstance();
    switch (state) {
        case 1: cache->Draw(IntroAnimation(), 1.0f); return;
        case 2:
            cache->Draw(LoopAnimation(), 1.0f);
            for (const std::string& image : images) cache->Draw(image.c_str(), 1.0f);
            break;
        default:
            // After a choice the background stays at full strength while the items and the name
            // take alpha, so the menu can fade over it.
            cache->Draw(UserManager::GetInstance()->UserCount() > 0 ? LoopAnimation() : IntroAnimation(), 1.0f);
            for (const std::string& image : images) cache->Draw(image.c_str(), alpha);
            break;
    }
    DrawUserName(alpha);
}

// The name lives in a texture of its own, written again only when it changed or the device's
// textures were reset, so other screens' texts in the shared caption texture stay intact.
void TitleMenu::DrawUserName(float alpha) {
    Renderer* renderer = Renderer::GetInstance();
    char name[256] = {};
    UserManager::GetInstance()->GetCurrentName(name, sizeof(name));
    // built_ covers the first call, when an empty name would equal the empty builtName_ and no
    // texture would be written.
    if (!built_ || builtName_ != name || builtAtReset_ != renderer->resetCount) {
        renderer->BuildCaptionTexture(name, Renderer::kTitleNameTexture);
        builtName_ = name;
        builtAtReset_ = renderer->resetCount;
        built_ = true;
        // Measured together with the texture, so position and picture belong to the same name.
        builtExtent_ = renderer->messageCanvas.MeasureTextWrapped(name, 16);
    }
    renderer->DrawCaption(builtExtent_.x, builtExtent_.y, alpha, Renderer::kTitleNameTexture);
}
