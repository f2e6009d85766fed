/*
 * Shows a user's statistics as text pieces cut from one canvas, on two pages that cross-fade over
 * the title. Enter stores the record and has LayOut write every number, which records a rectangle
 * on the canvas in pieces and a screen position in places. Draw matches the two purely by order,
 * first the places of page 0 and then those of page 1. Each piece therefore needs exactly one
 * place, and page 0 must be laid out completely before page 1. Update runs the fades, the page
 * tabs and closing, and returns 1 at the end.
 */
#include "screens/records_screen.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "audio/sound_effect_player.h"
#include "characters/user_manager.h"
#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "graphics/sprite_renderer.h"
#include "graphics/texture_manager.h"
#include "input/geometry.h"
#include "input/mouse.h"
#include "screens/title_menu.h"

namespace {

constexpr int kFontSize = 16;
constexpr const char* kPageImages[2] = {"zorvr0302.png", "zorvr0303.png"};
// The character select's profile card uploads to a texture of the same name, so it holds whatever
// was written last.
constexpr const char* kCanvasTexture = "TEXTURE512_512";
// Values from the user file are held to a range in which every sum and share stays exact.
constexpr int64_t kMaxCount = 1000000000000LL;        // 10^12
// Points can be negative, so their range is symmetric, whereas a negative count is read as 0.
constexpr int64_t kMaxPoints = 1000000000000000LL;    // 10^15

int64_t Count(int64_t v) { return std::clamp<int64_t>(v, 0, kMaxCount); }
int64_t Points(int64_t v) { return std::clamp<int64_t>(v, -kMaxPoints, kMaxPoints); }

std::string Decimal(int64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%" PRId64, v);
    return buf;
}

IntPoint Cursor() {
    Mouse* m = Mouse::GetInstance();
    return {m->logicalX, m->logicalY};
}

}  // namespace

// Digits are taken one by one by multiplying the remainder by ten, so nothing is rounded up. With
// n = 0 the point remains: 12.0 gives "12.".
std::string FormatFixedDecimal(double v, int n) {
    char buf[64];
    std::string out;
    double frac;
    if (v >= 1.0) {
        const int64_t whole = static_cast<int64_t>(v);
        std::snprintf(buf, sizeof(buf), "%" PRId64 ".", whole);
        out = buf;
        frac = v - static_cast<double>(whole);
    } else {
        out = "  0.";
        frac = v;
    }
    for (int i = 0; i < n; ++i) {
        frac *= 10.0;
        // The clamp keeps each step to a single digit. A negative remainder gives zeros: -0.5 with
        // two decimals becomes "  0.00".
        const int digit = std::clamp(static_cast<int>(frac), 0, 9);
        out += static_cast<char>('0' + digit);
        frac -= digit;
    }
    return out;
}

std::string FormatShare(int64_t total, int64_t part) {
    total = Count(total);
    part = Count(part);
    if (total == 0) return "(--.--)";
    const int64_t hundredths = part * 10000 / total;  // at most 10^16: no overflow
    // A part of 0 ends here, and so does 1 of 20000, where 10000 / 20000 is 0.
    if (hundredths < 1) return "(00.00)";
    char buf[48];
    // 1 of 3 gives 3333 and shows "(33.33)"; 1 of 300 gives 33 and takes the other branch as "(
    // 0.33)". A part larger than the total passes 100 %.
    if (hundredths >= 100) {
        std::snprintf(buf, sizeof(buf), "(%" PRId64 ".%02d)", hundredths / 100, static_cast<int>(hundredths % 100));
    } else {
        std::snprintf(buf, sizeof(buf), "(  0.%02d)", static_cast<int>(hundredths));
    }
    return buf;
}

// Writes the text at the canvas cursor and stores its rectangle there for Draw. The caller must
// add a matching place.
void RecordsScreen::AddPiece(const std::string& text) {
    TextSurface& canvas = Renderer::GetInstance()->recordsCanvas;
    const TextPoint extent = canvas.MeasureText(text.c_str(), kFontSize);
    // A piece that would run past the canvas starts a new line.
    if (canvas.cursorX > 0 && canvas.cursorX + extent.x > canvas.Width()) canvas.NewLine(kFontSize);
    // Taken before the cursor advances: a piece that began right of x 432 ends its line, so the
    // next one starts on a new row.
    const int before = canvas.cursorX;
    pieces.push_back({canvas.cursorX, canvas.cursorY, canvas.cursorX + extent.x, canvas.cursorY + extent.y});
    canvas.TextOut(kFontSize, text.c_str());
    canvas.cursorX += extent.x;
    texts_.push_back(text);
    if (before > 432) canvas.NewLine(kFontSize);
}

void RecordsScreen::AddNumber(int64_t value) { AddPiece(Decimal(value)); }

// Adds two pieces, so two places have to follow, as the line helper in LayOut does.
void RecordsScreen::AddCountAndRatio(int64_t total, int64_t part) {
    AddPiece(Decimal(Count(part)));
    AddPiece(FormatShare(total, part));
}

void RecordsScreen::AddDash() { AddPiece("----"); }

// The record is kept by pointer and read again after a device reset, so it must stay valid while
// the screen shows. Null shows a default UserRecord.
void RecordsScreen::Enter(const UserRecord* record) {
    state = 0;
    page = 0;
    pageAlpha[0] = pageAlpha[1] = 0.0f;
    closeHovered = 0;
    record_ = record;
    static const UserRecord kEmpty;
    LayOut(record ? *record : kEmpty);
}

void RecordsScreen::LayOut(const UserRecord& r) {
    Renderer* renderer = Renderer::GetInstance();
    TextSurface& canvas = renderer->recordsCanvas;
    // Everything is emptied first, because LayOut also runs again after a device reset and pieces
    // left over would shift the pairing with the places.
    pieces.clear();
    places[0].clear();
    places[1].clear();
    texts_.clear();
    canvas.Clear();
    canvas.cursorX = canvas.cursorY = 0;

    // Call it right after adding the piece it belongs to. x is the right edge of the text.
    auto place = [this](int p, int x, int y) { places[p].push_back({x, y}); };
    // A count at x1 and its share at x2.
    auto line = [&](int p, int64_t total, int64_t part, int x1, int x2, int y) {
        AddCountAndRatio(total, part);
        place(p, x1, y);
        place(p, x2, y);
    };

    // The name, then a new line.
    const std::string name(r.Name());
    AddPiece(name);
    canvas.NewLine(kFontSize);
    place(0, 288, 64);

    // Page 0.
    const int64_t matches = Count(r.matchesFinished);
    const int64_t hands = Count(r.handsPlayed);
    AddNumber(Points(r.totalFinalPoints));
    place(0, 376, 96);
    // This value comes from the user manager, not from the record passed in.
    AddNumber(Points(UserManager::GetInstance()->BestTotalScore()));
    place(0, 376, 112);
    AddNumber(hands);
    place(0, 664, 96);
    AddNumber(matches);
    place(0, 344, 144);
    for (int i = 0; i < 4; ++i) line(0, matches, r.matchesByLength[i], 344, 424, 160 + 16 * i);
    for (int i = 0; i < 4; ++i) line(0, matches, r.placings[i], 344, 424, 240 + 16 * i);
    // Without finished matches there is nothing to divide by. The other branch adds dashes at the
    // same four positions, so pieces and places stay paired.
    if (matches > 0) {
        const int64_t weighted = Count(r.placings[0]) + 2 * Count(r.placings[1]) + 3 * Count(r.placings[2]) +
                                 4 * Count(r.placings[3]);
        AddNumber(weighted / matches);
        place(0, 344, 304);
        AddNumber(Points(r.bestFinalPoints));
        place(0, 344, 336);
        AddNumber(Points(r.worstFinalPoints));
        place(0, 344, 352);
        AddNumber(Points(r.totalFinalPoints) / matches);
        place(0, 344, 368);
    } else {
        for (int y : {304, 336, 352, 368}) {
            AddDash();
            place(0, 344, y);
        }
    }
    // The sum of both kinds of win is the total for the win average below and for the shares on
    // page 1.
    const int64_t ownWins = Count(r.tsumoWins) + Count(r.ronWins);
    const int64_t otherWins = Count(r.otherWins);
    const int64_t draws = Count(r.exhaustiveDraws);
    line(0, hands, ownWins, 664, 744, 128);
    line(0, hands, r.tsumoWins, 664, 744, 144);
    line(0, hands, r.ronWins, 664, 744, 160);
    line(0, hands, otherWins, 664, 744, 176);
    // The total changes from line to line: deal-ins are a share of the others' wins, tenpai and
    // noten a share of the draws. With 40 wins by others and 10 deal-ins the share is "(25.00)",
    // however many hands were played.
    line(0, otherWins, r.dealtIn, 664, 744, 192);
    line(0, hands, draws, 664, 744, 208);
    line(0, draws, r.drawsTenpai, 664, 744, 224);
    line(0, draws, r.drawsNoten, 664, 744, 240);
    line(0, hands, r.negativeWins, 664, 744, 256);
    if (ownWins > 0) {
        AddNumber(Points(r.bestWinPoints));
        place(0, 664, 288);
        AddNumber(Points(r.winPointsSum) / ownWins);
        place(0, 664, 304);
    } else {
        for (int y : {288, 304}) {
            AddDash();
            place(0, 664, y);
        }
    }
    const int64_t riichi = Count(r.riichiCount);
    line(0, hands, riichi, 664, 744, 336);
    // Uses counter 11 in full, whereas page 1 shows it without the double-riichi wins.
    line(0, riichi, r.evaluationCounters[11], 664, 744, 352);
    const int64_t calls = Count(r.ponCount) + Count(r.chiCount) + Count(r.kanCount);
    AddNumber(calls);
    place(0, 664, 368);
    line(0, calls, r.ponCount, 664, 744, 384);
    line(0, calls, r.chiCount, 664, 744, 400);
    line(0, calls, r.kanCount, 664, 744, 416);

    // Page 1: every line a count with its share of the own wins.
    auto word = [&](int w) {
        const int64_t c = Count(r.evaluationCounters[w]);
        // Double-riichi wins have a line of their own, so they are taken off counter 11: 10 with 3
        // double gives 7. The floor of 0 covers a file in which the second number is larger.
        return w == 11 ? std::max<int64_t>(0, c - Count(r.doubleRiichiWins)) : c;
    };
    // Rows are 16 apart, so words 6 to 18 fill y 64 to 256. The rows at 272, 288 and 480 are left
    // free for words 67 and 66 and the double-riichi line further down.
    for (int w = 6; w <= 18; ++w) line(1, ownWins, word(w), 288, 352, 64 + 16 * (w - 6));
    for (int w = 19; w <= 28; ++w) line(1, ownWins, word(w), 288, 352, 320 + 16 * (w - 19));
    line(1, ownWins, word(29), 288, 352, 496);
    for (int w = 30; w <= 33; ++w) line(1, ownWins, word(w), 480, 544, 64 + 16 * (w - 30));
    for (int w = 34; w <= 36; ++w) line(1, ownWins, word(w), 480, 544, 144 + 16 * (w - 34));
    for (int s = 0; s <= 17; ++s) line(1, ownWins, r.yakumanCounters[s], 480, 544, 224 + 16 * s);
    for (int s = 18; s <= 23; ++s) line(1, ownWins, r.yakumanCounters[s], 688, 752, 64 + 16 * (s - 18));
    line(1, ownWins, r.doubleRiichiWins, 288, 352, 480);
    line(1, ownWins, word(66), 288, 352, 272);
    line(1, ownWins, word(67), 288, 352, 288);
    line(1, ownWins, word(68), 480, 544, 192);
    AddNumber(ownWins);
    place(1, 688, 496);
    int64_t localSum = 0;
    // Sums the remaining counters and leaves out 66, 67 and 68, which have their own lines. As
    // counters are added up, the share can pass 100 %: 12 over 10 own wins shows "(120.00)".
    for (int w = 37; w <= 111; ++w) {
        if (w != 66 && w != 67 && w != 68) localSum += word(w);
    }
    line(1, ownWins, localSum, 688, 752, 176);

    // The upload comes after the last piece, and the reset count stored with it lets Draw notice
    // when the canvas has been lost.
    canvas.UploadTo(TextureManager::GetInstance()->Get(kCanvasTexture));
    builtAtReset_ = renderer->resetCount;
}

// Keeps the title moving behind the pages. The records item uses its hover image, and Draw has to
// choose the same way or it would show animations that are not advanced here.
void RecordsScreen::AdvanceTitle() {
    Pg8Cache* cache = Pg8Cache::GetInstance();
    cache->AdvanceWrap(TitleMenu::LoopAnimation(), 1);
    for (int i = 0; i < TitleMenu::kItems; ++i) {
        const TitleMenu::ItemImages& item = TitleMenu::Item(i);
        cache->AdvanceWrap((i + 1 == kTitleRecords ? item.hover : item.normal).c_str(), 1);
    }
}

// Fading in takes about 20 steps, changing pages about 10.
int RecordsScreen::Update() {
    AdvanceTitle();
    Mouse* mouse = Mouse::GetInstance();
    switch (state) {
        case 0:
            pageAlpha[0] += 0.05f;
            if (pageAlpha[0] >= 1.0f) {
                pageAlpha[0] = 1.0f;
                state = 1;
            }
            return 0;
        case 1: {
            // Both references are bound before the tabs are tested, so a page chosen in this step
            // starts to fade in with the next one.
            float& shown = pageAlpha[page];
            float& other = pageAlpha[1 - page];
            shown = std::min(1.0f, shown + 0.1f);
            other = std::max(0.0f, other - 0.1f);
            const int before = page;
            // Hovering a tab is enough to change the page. The sound plays on a change only, not
            // while the cursor rests there.
            if (PointInRect(Cursor(), Rect{160, 24, 288, 48})) page = 0;
            if (PointInRect(Cursor(), Rect{304, 24, 432, 48})) page = 1;
            if (page != before) SoundEffectPlayer::GetInstance()->Play("zrv_wav30.wav");
            // A right click closes from anywhere, a left click only on the close button.
            if (mouse->clickRight) state = 2;
            closeHovered = PointInRect(Cursor(), Rect{648, 552, 776, 576});
            if (closeHovered) {
                mouse->cursorKind = kCursorNormal;
                if (mouse->clickLeft) state = 2;
            }
            return 0;
        }
        case 2:
            // Both pages fade, since a change of page may still be under way; the current page
            // decides when the screen ends.
            pageAlpha[0] = std::max(0.0f, pageAlpha[0] - 0.05f);
            pageAlpha[1] = std::max(0.0f, pageAlpha[1] - 0.05f);
            if (pageAlpha[page] <= 0.0f) {
                pageAlpha[page] = 0.0f;
                return 1;
            }
            return 0;
        default: return 0;
    }
}

void RecordsScreen::Draw() {
    Renderer* renderer = Renderer::GetInstance();
    if (renderer->CheckDevice() == 0) return;
    // The canvas is blank again after a reset: lay the pieces out once more.
    if (builtAtReset_ != renderer->resetCount) {
        static const UserRecord kEmpty;
        LayOut(record_ ? *record_ : kEmpty);
    }
    platform::Device* dev = GetDevice();
    dev->BeginScene();
    renderer->Clear(1);
    // The stronger page sets how far the title recedes: at 1 its background is at half alpha and
    // its items are gone.
    const float m = std::max(pageAlpha[0], pageAlpha[1]);
    Pg8Cache* cache = Pg8Cache::GetInstance();
    cache->Draw(TitleMenu::LoopAnimation(), 1.0f - 0.5f * m);
    for (int i = 0; i < TitleMenu::kItems; ++i) {
        const TitleMenu::ItemImages& item = TitleMenu::Item(i);
        cache->Draw((i + 1 == kTitleRecords ? item.hover : item.normal).c_str(), 1.0f - m);
    }
    // The title's own user-name texture, written again by it when the name or the device changed.
    TitleMenu::GetInstance()->DrawUserName(1.0f - m);

    TextureManager* textures = TextureManager::GetInstance();
    const float full[4] = {0.0f, 0.0f, 800.0f, 600.0f};
    for (int p = 0; p < 2; ++p) renderer->sprites.DrawAlphaF(textures->Get(kPageImages[p]), full, full, pageAlpha[p], 0, 100, 100);
    if (closeHovered) {
        // The highlight is cut from the second page's image whichever page is showing, and drawn
        // in place with a yellow tint.
        const float area[4] = {648.0f, 552.0f, 776.0f, 576.0f};
        renderer->sprites.Draw(textures->Get(kPageImages[1]), area, area,
                               static_cast<uint32_t>(AlphaByte(m)) << 24 | 0xFFFF7F, 0, 100, 100, 0);
    }
    TextureEntry* canvas = textures->Get(kCanvasTexture);
    // This index runs on across both pages and must not restart for page 1.
    size_t piece = 0;
    for (int p = 0; p < 2; ++p) {
        for (const Place& at : places[p]) {
            if (piece >= pieces.size()) break;
            const PieceRect& r = pieces[piece++];
            const float src[4] = {float(r.left), float(r.top), float(r.right), float(r.bottom)};
            const float w = float(r.right - r.left), h = float(r.bottom - r.top);
            // Places hold the right edge, so numbers line up on the right: a piece 40 wide at x
            // 344 covers 304 to 344.
            const float dst[4] = {float(at.x) - w, float(at.y), float(at.x), float(at.y) + h};
            renderer->sprites.DrawAlphaF(canvas, src, dst, pageAlpha[p], 0, 100, 100);
        }
    }
    dev->EndScene();
    renderer->Present();
}
