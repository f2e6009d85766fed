// Stand-in pictures of the match overlays: the action bar's two panels, the yes/no dialog, and
// the operation guidance with its close button. Flat colours with labels in the game's Gothic face
// (plain colours alone when no Japanese face is installed).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "match_texts.h"
#include "standin_picture.h"
#include "graphics/pg8_writer.h"
#include "graphics/resource_table_writer.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/text_encoding.h"
#include "resources/archive_writer.h"

namespace {

using standin::Bytes;
using standin::Picture;
using standin::AddAnimation;

constexpr uint32_t kOpaque = standin::kOpaque;

// Row colours of the bar's cells: enabled, disabled, under the mouse.
constexpr uint32_t kCellFill[3] = {0xFF2A4A7A, 0xFF303030, 0xFF5A8AD0};
constexpr uint32_t kCellText[3] = {0xFFFFFFFF, 0xFF707070, 0xFFFFFF80};
constexpr uint32_t kCellFrame = 0xFF101010;

void BarCell(Picture& p, int x, int y, int row, const char* label) {
    p.Box(x, y, x + 80, y + 40, kCellFill[row], kCellFrame);
    p.Label(x + 1, y + 1, x + 79, y + 39, label, 16, kCellText[row]);
}

// メニューパネル.png: ten cells in rows 0 (enabled), 40 (disabled), 80 (under the mouse); the
// nine-kinds buttons at x 640 and 720 in rows 120, 160, 200; a blank idle cell at (160, 40); the
// draw panels' frame at (320,120)-(560,240) and their labels in the cells left of it.
Bytes MenuPanel() {
    static const char* const kLabels[10] = {"終了", "メニュー", "情報", "ポン", "チー",
                                            "カン", "リーチ", "ツモ", "ロン", "パス"};
    Picture p(800, 240, kOpaque);
    const int rowOf[3] = {0, 1, 2};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 10; ++i) BarCell(p, 80 * i, 40 * r, rowOf[r], kLabels[i]);
    p.Box(160, 40, 240, 80, 0xFF181818, kCellFrame);  // info is never disabled: the idle cell
    for (int r = 0; r < 3; ++r) {
        BarCell(p, 640, 120 + 40 * r, r, "流局");
        BarCell(p, 720, 120 + 40 * r, r, "続行");
    }
    // The draw panels' frame and their six 160x40 labels.
    p.Box(320, 120, 560, 240, 0xFF202840, 0xFFC0C8E0);
    static const char* const kDrawLabels[6] = {"九種九牌", "四開槓", "四家立直", "四風連打", "流局", "流局"};
    for (int i = 0; i < 6; ++i) {
        const int x = 160 * (i / 3), y = 120 + 40 * (i % 3);
        p.Box(x, y, x + 160, y + 40, 0xFF303860, 0xFF8090C0);
        p.Label(x + 1, y + 1, x + 159, y + 39, kDrawLabels[i], 20, 0xFFFFFFFF);
    }
    return p.Png();
}

// zorvr0401.png: accept and decline of the mirror-discard win; texel (0, 0), which the idle cells
// stretch, is the dark frame.
Bytes MirrorPanel() {
    Picture p(160, 120, kOpaque);
    for (int r = 0; r < 3; ++r) {
        BarCell(p, 0, 40 * r, r, "和了");
        BarCell(p, 80, 40 * r, r, "見送り");
    }
    return p.Png();
}

// zrvres47.png: two question strips, the buttons, and the buttons highlighted.
Bytes ConfirmPicture() {
    Picture p(304, 128, 0xFF202840);
    p.Box(0, 0, 304, 32, 0xFF202840, 0xFF8090C0);
    p.Label(0, 0, 304, 32, "手牌を表示しますか？", 16, 0xFFFFFFFF);
    p.Box(0, 32, 304, 64, 0xFF202840, 0xFF8090C0);
    p.Label(0, 32, 304, 64, "対局を終了しますか？", 16, 0xFFFFFFFF);
    for (int row = 0; row < 2; ++row) {
        const int y = 64 + 32 * row;
        const uint32_t fill = row == 0 ? 0xFF304070 : 0xFF6080D0;
        p.Box(16, y + 4, 144, y + 28, fill, 0xFFC0C8E0);
        p.Label(16, y + 4, 144, y + 28, "はい", 16, 0xFFFFFFFF);
        p.Box(160, y + 4, 288, y + 28, fill, 0xFFC0C8E0);
        p.Label(160, y + 4, 288, y + 28, "いいえ", 16, 0xFFFFFFFF);
    }
    return p.Png();
}

}  // namespace

std::vector<std::string> GuidanceLines() {
    return {
        "牌をクリック：その牌を捨てる",
        "右クリック：アクションバーを出す／隠す",
        "アクションバー：ポン・チー・カン・リーチ・ツモ・ロン・パス",
        "中央の「点数」ボタン：点数パネルを「濃い」「淡い」「なし」に切り替え",
        "中央の「バー」ボタン：アクションバーを出す／隠す",
        "ホイール・中クリック：点数パネルの切り替え（バーが出ている間はバーも動く）",
        "Z／X：カメラを遠く／近く",
        "←／→：カメラを傾ける　↑／↓：カメラを回す",
        "台詞が出ている間はクリックで進む",
    };
}

namespace {

Bytes GuidancePicture() {
    // The table shows dimmed round the box; the box is opaque, so nothing shows between letters.
    Picture p(800, 600, 0xE0101828);
    p.Box(60, 40, 740, 560, 0xFF182440, 0xFF8090C0);
    p.Label(60, 60, 740, 100, "操作ガイダンス", 28, 0xFFFFFFFF);
    int y = 120;
    for (const std::string& line : GuidanceLines()) {
        p.FitLabel(80, y, 720, y + 36, line, 20, 0xFFE0E8FF);
        y += 46;
    }
    return p.Png();
}

// A 38x38 close button in two shades, one per frame, so it pulses.
Bytes CloseButton(uint32_t fill, uint32_t text) {
    Picture p(38, 38, fill | kOpaque);
    p.Box(0, 0, 38, 38, fill | kOpaque, 0xFFFFFFFF);
    p.Label(1, 1, 37, 37, "×", 24, text);
    return p.Png();
}

}  // namespace

bool AddMatchOverlayAssets(ArchiveWriter& archive) {
    if (!archive.Add(platform::Utf8ToCp932("メニューパネル.png"), MenuPanel())) return false;
    if (!archive.Add("zorvr0401.png", MirrorPanel())) return false;
    if (!archive.Add("zrvres47.png", ConfirmPicture())) return false;

    // The close button's centre (692, 52) from the screen centre.
    const float bx = 292.0f, by = -248.0f;
    struct Button {
        const char* file;
        const char* image;
        uint32_t fillA, fillB, text;
    } buttons[] = {
        {"ZORVガイダンス終了ボタン通常.pg8", "zrv_guide_close_normal", 0x304070, 0x3A4C80, 0xFFFFFFFF},
        {"ZORVガイダンス終了ボタンポイント.pg8", "zrv_guide_close_point", 0x6080D0, 0x7090E0, 0xFFFFFF80},
        {"ZORVガイダンス終了ボタンクリック.pg8", "zrv_guide_close_click", 0xA03030, 0xC04040, 0xFFFFFFFF},
    };
    for (const Button& b : buttons) {
        const std::string base = b.image;
        if (!AddAnimation(archive, b.file,
                          {{base + "1.png", CloseButton(b.fillA, b.text)}, {base + "2.png", CloseButton(b.fillB, b.text)}},
                          bx, by))
            return false;
    }
    return AddAnimation(archive, "ZORV操作ガイダンス.pg8", {{"zrv_guide_picture.png", GuidancePicture()}}, 0.0f, 0.0f);
}
