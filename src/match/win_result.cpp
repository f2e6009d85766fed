/*
 * Draws the result of a won hand, first as overlay sprites and then as tiles seen from above.
 * DrawWinResult copies the winner's result words and yakuman slots, prints the totals, and passes
 * pairs of code and value to DrawYakuLine, which turns a code into a sheet cell. One counter runs
 * through those calls and picks the screen cell, so call order is list order. DrawHandView comes
 * last and sets its own view and world matrices; it restores the view and leaves the world matrix
 * at identity.
 */
#include "match/win_result.h"

#include <cmath>

#include "match/match_game.h"
#include "match/overlay_sprite.h"
#include "match/table_scene.h"
#include "rules/meld_record.h"
#include "rules/player.h"
#include "rules/table_state.h"

const char* const WinResult::kDigits = "zrvres26.png";
const char* const WinResult::kNames = "zrvres25.png";
const char* const WinResult::kMoreNames = "zrvres24.png";

namespace {

using S = OverlaySprite;

void Digit(TextureEntry* t, int d, float row, float left, float top, float right, int alpha) {
    const float sx = 24.0f * (d % 10);
    S::Percent(t, sx, row, sx + 24, row + 32, left, top, right, top + 32, alpha);
}

// A run of the regular list: codes and result words rise together.
struct LineRun {
    // Entry {129, 37, 29} stands for codes 129 to 157 reading result words 37 to 65.
    int code;
    int word;
    int count;
};
// The order here is the order on screen, not code order. The highest word read is 111, from {200,
// 108, 4}, so YakuResult has to hold at least 112 words.
constexpr LineRun kRegularLines[] = {
    {-1, 2, 1},   {-2, 3, 1},   {6, 11, 1},    {7, 12, 1},  {1, 6, 1},     {2, 7, 1},    {3, 8, 1},  {4, 9, 1},
    {5, 10, 1},   {8, 13, 1},   {9, 14, 1},    {10, 15, 1}, {11, 16, 1},   {12, 17, 1},  {129, 37, 29},
    {80, 67, 1},  {81, 66, 1},  {14, 19, 10},  {25, 29, 1}, {26, 30, 1},   {161, 69, 20}, {27, 31, 3},
    {181, 89, 9}, {30, 34, 1},  {31, 35, 1},   {190, 98, 10}, {32, 36, 1}, {200, 108, 4}, {13, 18, 1},
};

}  // namespace

TileCode WinResult::DoraOf(TileCode indicator) {
    const TileCode flags = indicator & 0xFFFF0000u;
    const uint32_t kind = TileKind(indicator), number = TileNumber(indicator);
    uint32_t next = number + 1;
    // Numbers count from 0, so the last tile of a suit is 8 and wraps to 0, while 4 gives 5; winds
    // wrap after 3 and dragons after 2.
    if (IsSuited(indicator) && number == 8) next = 0;
    else if (kind == kKindWinds && number == 3) next = 0;
    else if (kind == kKindDragons && number == 2) next = 0;
    return flags | kind | next;
}

int WinResult::LimitClassRow(int c) {
    if (c >= 1 && c <= 5) return 32 * c;
    if (c >= 257 && c <= 265) return 192 + 32 * (c - 257);
    if (c == 272) return 480;
    return -1;
}

void WinResult::LineCell(int n, float* x, float* y) {
    *x = n % 2 == 0 ? 64.0f : 416.0f;
    *y = 88.0f + 32.0f * static_cast<float>(n / 2);
}

void WinResult::DrawYakuLine(int code, int value, int* counter) {
    // A zero value leaves the counter alone, so yaku that did not score leave no gap in the list.
    if (value == 0) return;
    float x, y;
    LineCell(*counter, &x, &y);
    *counter += 1;
    const int alpha = Renderer::GetInstance()->overlayAlpha;
    TextureEntry* names = S::Get(kNames);
    TextureEntry* more = S::Get(kMoreNames);
    TextureEntry* sheet = nullptr;
    float sx = 0, sy = 0;
    bool number = true;
    if (code == -1 || code == -2) {
        sheet = names, sx = 0, sy = 896, number = false;
    } else if (code == 6 && value == 2) {
        // This case has to stand before the 1..47 range, which would otherwise take code 6 and
        // show its usual label.
        sheet = names, sx = 0, sy = 736;
    } else if (code >= 1 && code <= 47) {
        sheet = names, sx = 224.0f * ((code - 1) / 28), sy = 32.0f * ((code - 1) % 28);
    } else if (code == 80 || code == 81) {
        sheet = names, sx = code == 80 ? 0.0f : 224.0f, sy = 928;
    } else if (code == 82) {
        sheet = names, sx = 0, sy = 960, number = false;
    } else if (code >= 129 && code <= 207) {
        sheet = more, sx = 224.0f * ((code - 129) / 32), sy = 32.0f * ((code - 129) % 32);
    } else if (code >= 257 && code <= 287) {
        sheet = names, sx = 224, sy = 128.0f + 32.0f * (code - 257), number = false;
    } else if (code >= 768 && code <= 815) {
        // Counting from 761 puts code 769 at index 8, source 448, 256; code 793 is index 32 and
        // starts the next column at 672, 0.
        sheet = more, sx = 448.0f + 224.0f * ((code - 761) / 32), sy = 32.0f * ((code - 761) % 32), number = false;
    } else {
        return;
    }
    S::Percent(sheet, sx, sy, sx + 224, sy + 32, x, y, x + 224, y + 32, alpha);
    if (!number) return;
    TextureEntry* digits = S::Get(kDigits);
    const float r = x + 224.0f;
    const int v = value < 0 ? -value : value;
    if (v >= 10) Digit(digits, (v / 10) % 10, 512, r + 32, y, r + 64, alpha);
    Digit(digits, v % 10, 512, r + 56, y, r + 80, alpha);
    S::Percent(digits, 0, 0, 32, 32, r + 80, y, r + 112, y + 32, alpha);
}

void WinResult::DrawWinResult(const MatchGame& match, int alpha) {
    const Player* winner = match.Winner();
    if (!winner) return;
    const YakuResult R = winner->bestResult;
    int Y[kYakumanSlots];
    for (int i = 0; i < kYakumanSlots; ++i) Y[i] = winner->yakumanSlots[i];
    TextureEntry* digits = S::Get(kDigits);

    // R[0] from 1 to 256 is a han count of which the last two digits show; from 257 up it selects
    // the yakuman list further down.
    if (R[0] > 0 && R[0] < 257) {
        const int han = R[0] % 100;
        if (han / 10 != 0) Digit(digits, han / 10, 512, 64, 416, 88, alpha);
        Digit(digits, han % 10, 512, 88, 416, 112, alpha);
        S::Percent(digits, 0, 0, 32, 32, 112, 416, 144, 448, alpha);
    }
    if (R[4] > 0) {
        if (R[4] > 99) Digit(digits, (R[4] / 100) % 10, 512, 160, 416, 184, alpha);
        if (R[4] > 9) Digit(digits, (R[4] / 10) % 10, 512, 184, 416, 208, alpha);
        Digit(digits, R[4] % 10, 512, 208, 416, 232, alpha);
        S::Percent(digits, 32, 0, 64, 32, 232, 416, 264, 448, alpha);
    }
    if (R[1] != 0) {
        const int row = LimitClassRow(R[1]);
        if (row >= 0) S::Percent(digits, 0, static_cast<float>(row), 240, row + 32.0f, 64, 448, 304, 480, alpha);
    }
    int counter = 0;
    if (R[0] < 257) {
        for (const LineRun& run : kRegularLines)
            for (int k = 0; k < run.count; ++k) DrawYakuLine(run.code + k, R[run.word + k], &counter);
    } else {
        // The first 24 slots are codes 257 to 280 and the next 42 are codes 769 to 810, so
        // kYakumanSlots must be at least 66.
        for (int k = 0; k < 24; ++k) DrawYakuLine(257 + k, Y[k], &counter);
        for (int k = 0; k < 42; ++k) DrawYakuLine(769 + k, Y[24 + k], &counter);
    }
    const DigitCells cells = DigitCells::Of(R[5]);
    const float row = R[5] >= 0 ? 544.0f : 576.0f;
    for (int i = 0; i < cells.count; ++i) {
        const float left = 712.0f - 24.0f * cells.position[i];
        Digit(digits, cells.digit[i], row, left, 416, left + 24, alpha);
    }
    const float signRight = 712.0f - 24.0f * cells.leftmost;
    const float signX = R[5] >= 0 ? 96.0f : 128.0f;
    S::Percent(digits, signX, 0, signX + 32, 32, signRight - 32, 416, signRight, 448, alpha);

    DrawHandView(match, alpha);
}

void WinResult::DrawHandView(const MatchGame& match, int alpha) {
    Player* winner = match.Winner();
    platform::Device* dev = GetDevice();
    if (!winner || !dev) return;
    Renderer* renderer = Renderer::GetInstance();
    const platform::Vec4 screen{0, 0, 800, 600};
    // Depth goes back to the far value so that what was drawn before cannot hide these tiles; the
    // colours stay.
    dev->Clear(1, &screen, platform::kClearZBuffer, 0, 1.0f, 0);
    const platform::Matrix savedView = dev->GetTransform(platform::TransformType::View);
    // The camera looks straight down the y axis, so up has to be z; an up vector along y would be
    // parallel to the view and give no usable matrix.
    dev->SetTransform(platform::TransformType::View, platform::MatrixLookAtLH({0, 55, 0}, {0, 0, 0}, {0, 0, 1}));
    const TileMetrics m = TableScene::GetTileMetrics();
    static const float kFlat[3] = {0.0f, 0.0f, 0.0f};
    auto draw = [&](TileCode w, float x, float z) {
        const float at[3] = {x, 0.0f, z};
        return TableScene::DrawTile(w, at, kFlat, alpha);
    };

    renderer->worldMatrix = platform::MatrixTranslation(-25.0f, 0.0f, -18.0f);
    winner->ClearDrawFlags();
    float x = 0.0f;
    for (TileCode w : winner->hand) {
        const ModelBox box = draw(w, x, 0.0f);
        x += std::fabs(box[0] - box[3]);
    }
    x += 0.25f;
    if (winner->ronFlag && !winner->tsumoFlag) {
        draw(winner->winningTile, x, 0.0f);
        x += 0.25f;
    }
    // Moves x first and draws after, unlike the hand loop. A sideways tile is shifted by half the
    // difference of depth and width to line up its lower edge with the upright tiles: depth 4 and
    // width 3 give z = -0.5. The z is returned so that another tile can be placed against it.
    auto meldTile = [&](TileCode w) {
        float z = 0.0f;
        if ((w & kTileSideways) != 0) {
            x += 3.8f;
            z = (m.D - m.W) * -0.5f;
        } else {
            x += m.W;
        }
        draw(w, x, z);
        return z;
    };
    for (const MeldRecord& r : winner->melds) {
        switch (r.type) {
            case kMeldPon:
            case kMeldChi:
                // Drawn from the last word to the first while x grows, so tiles[0] ends up
                // rightmost.
                for (int k = 2; k >= 0; --k) meldTile(r.tiles[k]);
                break;
            case kMeldOpenKan:
            case kMeldConcealedKan:
                for (int k = 0; k < 4; ++k) meldTile(r.tiles[k]);
                break;
            case kMeldAddedKan:
                for (int k = 0; k < 4; ++k) {
                    const float z = meldTile(r.tiles[k]);
                    if ((r.tiles[k] & kTileSideways) != 0) {
                        // Same x, one tile width further in z. With the sideways tile at k = 1 the
                        // draws are words 0, 1, 1 again and 3, still four tiles.
                        draw(r.tiles[k], x, z + m.W);
                        ++k;  // the added tile stands for the next word; never a fifth word
                    }
                }
                break;
            default: continue;
        }
        x += 0.09f;
    }

    const TableState* table = TableState::GetInstance();
    renderer->worldMatrix = platform::MatrixTranslation(20.0f, 0.0f, -4.0f) * platform::MatrixScaling(0.75f, 0.75f, 0.75f);
    // With ExtraIndicators at 0 the limit is 14 and c runs 4, 6, 8, 10, 12, giving five tiles from
    // Wall words 130, 128, 126, 124 and 122.
    const int limit = table->ExtraIndicators + 14;
    x = 0.0f;
    for (int c = 4, word = 130; c < limit && word >= 0; c += 2, word -= 2) {
        const ModelBox box = draw(DoraOf(table->Wall[word]), x, 0.0f);
        x += std::fabs(box[0] - box[3]);
    }
    x = 0.0f;
    const float uraZ = -2.0f * m.Hz;
    for (int c = 4, word = 131; c < limit && word >= 1; c += 2, word -= 2) {
        const TileCode above = table->Wall[word - 1];
        const TileCode under = table->Wall[word];
        const bool revealed = (above & kTileFaceDown) == 0 && TableScene::TileFaceName(above) != nullptr;
        TileCode shown;
        // The under tile shows its dora when the tile above is face up with a known face and
        // bestResult[11] is set; otherwise it is drawn face down. DoraOf carries flags over, hence
        // the mask.
        if (revealed && winner->bestResult[11] != 0) shown = DoraOf(under) & ~kTileFaceDown;
        else shown = under | kTileFaceDown;
        const ModelBox box = draw(shown, x, uraZ);
        x += std::fabs(box[0] - box[3]);
    }
    renderer->worldMatrix = platform::Matrix::Identity();
    dev->SetTransform(platform::TransformType::View, savedView);
}
