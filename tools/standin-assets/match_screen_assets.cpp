// Stand-in pictures of the match screen: every tile face, the round panel, the score panel with
// its seat-wind glyphs and placing badges, the letter font, the rule markers, the guidance button,
// the message window, the win result's digits and name cells, the result backgrounds and the two
// result animations. Flat colours with labels in the game's Gothic face (plain colours alone when
// no Japanese face is installed), at the sizes the drawing code cuts them to.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_encoding.h"
#include "resources/archive_writer.h"
#include "rules/yaku_tables.h"
#include "match_texts.h"
#include "standin_picture.h"

namespace {

using standin::AddAnimation;
using standin::Bytes;
using Ink = standin::Picture::Ink;
using standin::Picture;

constexpr uint32_t kClear = 0x00000000u;
const char* const kNumerals[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};

// A tile face, 64x86: the number above the suit's sign (the sign in its own ink), or one honour
// character, inside a grey rim that parts it from the tile beside it. The glyphs fill the face and
// their strokes are thickened, so that each stroke still shows where the table draws a face at a
// quarter of this size from its one texture level (the hand at low resolution). The number takes
// the upper two thirds; the face's lowest rows stay plain ground, as the screenshot tour finds a
// hand's faces by them.
Bytes TileFace(uint32_t background, const std::string& top, const std::string& bottom, uint32_t ink, uint32_t signInk) {
    Picture p(64, 86, background);
    p.Box(0, 0, 64, 86, background, 0xFF8C8470u);
    p.Box(1, 1, 63, 85, background, 0xFFB8B0A0u);
    if (bottom.empty()) {
        p.BoldLabel(0, 0, 64, 86, top, 54, ink, 2.0f);
    } else {
        p.BoldLabel(0, 3, 64, 55, top, 52, ink, 2.0f);
        p.BoldLabel(0, 53, 64, 79, bottom, 24, signInk, 1.5f);
    }
    return p.Png();
}

// Face backgrounds of the suits and the honours (the GL read-back test looks for them).
constexpr uint32_t kCharactersFace = 0xFFF4E4D8u;
constexpr uint32_t kCirclesFace = 0xFFDCE6F4u;
constexpr uint32_t kBambooFace = 0xFFDCF0DCu;
constexpr uint32_t kHonourFace = 0xFFF4F0E0u;
// A red five keeps its suit's ground and sign; its number is red.
constexpr uint32_t kRedFiveInk = 0xFFE00808u;

std::vector<std::pair<std::string, Bytes>> TileFaces() {
    std::vector<std::pair<std::string, Bytes>> out;
    const struct {
        int group;
        const char* sign;
        uint32_t face, ink;
    } suits[] = {{3, "萬", kCharactersFace, 0xFF801010u}, {4, "筒", kCirclesFace, 0xFF102080u}, {5, "索", kBambooFace, 0xFF106010u}};
    char name[32];
    for (const auto& s : suits) {
        for (int n = 1; n <= 9; ++n) {
            std::snprintf(name, sizeof(name), "mjtx0%d0%d.png", s.group, n);
            out.emplace_back(name, TileFace(s.face, kNumerals[n - 1], s.sign, s.ink, s.ink));
        }
        std::snprintf(name, sizeof(name), "mjtx0%d05b.png", s.group);
        out.emplace_back(name, TileFace(s.face, "五", s.sign, kRedFiveInk, s.ink));
    }
    // mjtx0201.png (East) is written with the tile model.
    out.emplace_back("mjtx0202.png", TileFace(kHonourFace, "南", "", 0xFF101010u, 0));
    out.emplace_back("mjtx0203.png", TileFace(kHonourFace, "西", "", 0xFF101010u, 0));
    out.emplace_back("mjtx0204.png", TileFace(kHonourFace, "北", "", 0xFF101010u, 0));
    out.emplace_back("mjtx0205.png", TileFace(kHonourFace, "", "", 0, 0));
    out.emplace_back("mjtx0205b.png", TileFace(0xFFF0E0A0u, "★", "", 0xFF806010u, 0));
    out.emplace_back("mjtx0206.png", TileFace(kHonourFace, "發", "", 0xFF106010u, 0));
    out.emplace_back("mjtx0207.png", TileFace(kHonourFace, "中", "", 0xFFD01010u, 0));
    return out;
}

}  // namespace

std::vector<TableButtonCell> RoundPanelButtonCells() {
    std::vector<TableButtonCell> cells;
    // The score panels drawn dark, light or not at all; the bar open (a click hides it) and closed
    // (a click brings it out).
    for (const char* state : {"濃い", "淡い", "なし"}) cells.push_back({"点数", state});
    for (const char* state : {"隠す", "出す"}) cells.push_back({"バー", state});
    for (int i = 0; i < 5; ++i) cells.push_back(cells[i]);
    return cells;
}

namespace {

// バックパネル.png, 336x120: the strip, the round winds and hand numbers, the buttons, digits.
Bytes RoundPanel() {
    Picture p(336, 120, kClear);
    p.Box(0, 0, 336, 32, 0xC0202830u, 0xFF8090A0u);
    p.Label(304, 0, 336, 32, "残", 16, 0xFFFFFFFFu);
    const char* const winds[4] = {"東", "南", "西", "北"};
    for (int i = 0; i < 4; ++i) {
        p.Box(32 * i, 32, 32 * i + 32, 64, 0xFF304060u, 0xFF8090A0u);
        p.Label(32 * i, 32, 32 * i + 32, 64, winds[i], 24, 0xFFFFFFFFu);
        p.Box(128 + 32 * i, 32, 160 + 32 * i, 64, 0xFF403060u, 0xFF8090A0u);
        p.Label(128 + 32 * i, 32, 160 + 32 * i, 64, std::to_string(i + 1), 24, 0xFFFFFFFFu);
    }
    const std::vector<TableButtonCell> buttons = RoundPanelButtonCells();
    for (int i = 0; i < 10; ++i) {
        const uint32_t fill = i < 5 ? 0xFF305070u : 0xFF6090C0u;
        p.Box(32 * i, 64, 32 * i + 32, 96, fill, 0xFFC0C8E0u);
        p.Label(32 * i, 65, 32 * i + 32, 80, buttons[i].subject, 14, 0xFFC0D0F0u);
        p.Label(32 * i, 80, 32 * i + 32, 95, buttons[i].state, 14, 0xFFFFFFFFu);
    }
    for (int d = 0; d < 10; ++d) p.Label(16 * d, 96, 16 * d + 16, 120, std::to_string(d), 20, 0xFFFFFF80u, Ink::kCoverage);
    return p.Png();
}

// キャラクター点数パネル.png, 288x224: the panel, the four seat-wind glyphs, the placing badges.
// The panel's top band, where the names are drawn in white, is dark; below it, where the player
// list writes points in black and the table's panels put outlined digits, it is light.
Bytes ScorePanel() {
    Picture p(288, 224, kClear);
    p.Box(0, 0, 288, 96, 0xE8D8E0F0u, 0xFFA0B0C0u);
    // The band the seat's name is written on, plain to its top edge.
    p.Fill(0, 0, 288, 32, 0xE0182030u);
    const char* const winds[4] = {"東", "南", "西", "北"};
    for (int i = 0; i < 4; ++i) {
        p.Box(64 * i, 96, 64 * i + 64, 160, 0xFF802020u, 0xFFFFFFFFu);
        p.Label(64 * i, 96, 64 * i + 64, 160, winds[i], 40, 0xFFFFFFFFu);
        p.Box(64 * i, 160, 64 * i + 64, 224, 0xFF806010u, 0xFFFFFFFFu);
        p.Label(64 * i, 160, 64 * i + 64, 224, std::to_string(i + 1) + "位", 24, 0xFFFFFFFFu);
    }
    return p.Png();
}

// キャラクター名用英文字フォント01.png, 256x96: the bytes 32 to 127 in 16x16 cells, white with a
// dark edge on clear, so that they read on light and dark panels alike; the cell of 126, (224,80),
// is the minus sign the score panels put left of a negative value. Each glyph keeps to the top 13
// rows of its cell: a greeting bubble in the lowest slot puts its name's cells at y 586-602, so
// the glyphs end above the screen's bottom edge.
Bytes LetterFont() {
    Picture p(256, 96, kClear);
    for (int c = 33; c < 127; ++c) {
        const int x = 16 * ((c - 32) % 16), y = 16 * ((c - 32) / 16);
        const char glyph = c == 126 ? '-' : static_cast<char>(c);
        p.Label(x, y, x + 16, y + 13, std::string(1, glyph), 13, 0xFFFFFFFFu, Ink::kCoverage);
    }
    // The edge: every clear texel beside a glyph's texel within its cell turns dark.
    const std::vector<uint32_t> glyphs = p.image.pixels;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 256; ++x) {
            if ((glyphs[static_cast<size_t>(y) * 256 + x] >> 24) >= 0x60) continue;
            int near = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx / 16 != x / 16 || ny / 16 != y / 16 || nx < 0 || ny < 0 || nx >= 256 || ny >= 96) continue;
                    near = std::max<int>(near, glyphs[static_cast<size_t>(ny) * 256 + nx] >> 24);
                }
            if (near >= 0x80) p.image.pixels[static_cast<size_t>(y) * 256 + x] = 0xE0101018u;
        }
    return p.Png();
}

// zrvres53.png, 32x16: the two rule markers, white so that the drawing colour tints them.
Bytes RuleMarkers() {
    Picture p(32, 16, kClear);
    p.Box(1, 1, 15, 15, 0xFFFFFFFFu, 0xFF808080u);
    p.Box(17, 1, 31, 15, 0xFFFFFFFFu, 0xFF808080u);
    return p.Png();
}

Bytes GuideButton() {
    Picture p(38, 38, 0xFF304070u);
    p.Box(0, 0, 38, 38, 0xFF304070u, 0xFFFFFFFFu);
    p.Label(1, 1, 37, 37, "？", 24, 0xFFFFFFFFu);
    return p.Png();
}

// キャラクターメッセージウインドウ.png, 320x120.
Bytes MessageWindow() {
    Picture p(320, 120, kClear);
    // Opaque: a seat's window lies over its own score panel, the side seats' also over the round
    // panel, and the greeting bubbles over the chosen four; nothing under a window may show
    // between the letters of its line. The text is drawn black with a white edge; the roman-letter
    // name (glyphs in rows 102-115) on a dark band. The lowest greeting bubble puts the picture's
    // top at y 484, so the window ends at row 116, on the screen's bottom edge; below is clear.
    p.Box(0, 0, 320, 116, 0xFFF8F8F0u, 0xFF404860u);
    p.Box(2, 2, 318, 114, 0xFFF8F8F0u, 0xFF8090B0u);
    p.Fill(2, 100, 318, 115, 0xFF485070u);
    return p.Png();
}

// zrvres26.png, 256x608: han and fu glyphs and the signs in row 0, the limit classes at 32-511,
// the digit rows at 512 (han and fu), 544 (points) and 576 (negative points).
Bytes ResultDigits() {
    Picture p(256, 608, kClear);
    const char* const glyphs[5] = {"翻", "符", "", "＋", "－"};
    for (int i = 0; i < 5; ++i) {
        if (*glyphs[i] == '\0') continue;
        p.Label(32 * i, 0, 32 * i + 32, 32, glyphs[i], 26, 0xFFFFFFFFu, Ink::kCoverage);
    }
    const char* const classes[15] = {"満貫", "跳満", "倍満", "三倍満", "役満", "役満", "ダブル役満", "トリプル役満",
                                     "四倍役満", "五倍役満", "六倍役満", "七倍役満", "八倍役満", "九倍役満", "数え役満"};
    for (int i = 0; i < 15; ++i) {
        const int y = 32 + 32 * i;
        p.Box(0, y, 240, y + 32, 0xC0602020u, 0xFFFFD080u);
        p.Label(0, y, 240, y + 32, classes[i], 24, 0xFFFFFFFFu);
    }
    const uint32_t rows[3] = {0xFFFFFFFFu, 0xFFFFE060u, 0xFFFF6060u};
    for (int r = 0; r < 3; ++r)
        for (int d = 0; d < 10; ++d)
            p.Label(24 * d, 512 + 32 * r, 24 * d + 24, 544 + 32 * r, std::to_string(d), 28, rows[r], Ink::kCoverage);
    return p.Png();
}

// A sheet of 224x32 name cells, opaque so that the names read over the veiled table.
constexpr uint32_t kNameCellFill = 0xFF2C3A58u;
void NameCell(Picture& p, int x, int y, const std::string& label) {
    p.Box(x, y, x + 224, y + 32, kNameCellFill, 0xFFB0A070u);
    p.FitLabel(x + 4, y, x + 220, y + 32, label, 20, 0xFFFFFFFFu);
}

// The names of yaku lines 1-47 (empty where no line has the code): line code c shows result word
// c + 5 up to 23 and c + 4 from 25 on; the cell of code 24 holds double riichi.
const char* const kYakuLineNames[47] = {
    "門前清自摸和", "平和", "断ヤオ九", "一盃口", "翻牌", "立直", "一発", "嶺上開花", "槍槓", "",
    "海底摸月", "河底撈魚", "ドラ", "対々和", "全帯ヤオ", "三色同順", "一気通貫", "三色同刻", "混老頭", "三暗刻",
    "三槓子", "小三元", "七対子", "ダブル立直", "三連刻", "一色三順", "二盃口", "混一色", "純全帯ヤオ", "人和",
    "", "清一色", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
};

// The yakuman of slots 0-23 (line codes 257-280): the twenty of the target-yaku table, then the
// four doubles.
std::string YakumanName(int slot) {
    static const char* const kDoubles[4] = {"純正九連宝燈", "国士無双十三面", "四暗刻単騎", "四連刻と雀頭"};
    if (slot >= 20) return kDoubles[slot - 20];
    const char* name = kTargetYakuNames[21 + slot];
    return platform::Cp932ToUtf8(std::string_view(name, strnlen(name, kTargetYakuNameBytes)));
}

// Local yaku entry e's name as "fan.txt" has it, without the han in brackets at its end (the
// line shows the han itself).
std::string LocalYakuName(int entry) {
    const char* name = kLocalYakuNames[entry];
    std::string utf8 = platform::Cp932ToUtf8(std::string_view(name, strnlen(name, kLocalYakuNameBytes)));
    const size_t open = utf8.rfind('(');
    if (open != std::string::npos && open > 0 && utf8.back() == ')') utf8.erase(open);
    return utf8;
}

// The local-yaku line codes 129-203: local entries 0-28 from 129, 29-62 from 161, the multi-kan
// rinshan of word 103 at 195, entries 63-70 from 196. Empty for a code no line uses.
std::string LocalYakuLineName(int code) {
    if (code >= 129 && code <= 157) return LocalYakuName(code - 129);
    if (code >= 161 && code <= 194) return LocalYakuName(code - 132);
    if (code == 195) return "連槓開花";
    if (code >= 196 && code <= 203) return LocalYakuName(code - 133);
    return "";
}

// zrvres25.png, 448x1120: yaku 1-47 in two columns of 28, the double riichi cell, the penalty,
// the dora cells and the yakuman names in the second column from y 128.
Bytes YakuNames() {
    Picture p(448, 1120, kClear);
    for (int code = 1; code <= 47; ++code)
        if (*kYakuLineNames[code - 1]) NameCell(p, 224 * ((code - 1) / 28), 32 * ((code - 1) % 28), kYakuLineNames[code - 1]);
    NameCell(p, 0, 896, "チョンボ");
    NameCell(p, 0, 928, "七筒一索ドラ");
    NameCell(p, 224, 928, "七筒九萬ドラ");
    NameCell(p, 0, 960, "流し満貫");
    for (int slot = 0; slot < 24; ++slot) NameCell(p, 224, 128 + 32 * slot, YakumanName(slot));
    return p.Png();
}

// zrvres24.png, 896x1024: local yaku 129-207 in columns of 32, local yakuman 768-815 from x 448
// (line code 769 + k is local entry 71 + k).
Bytes LocalYakuNames() {
    Picture p(896, 1024, kClear);
    for (int code = 129; code <= 207; ++code) {
        const std::string name = LocalYakuLineName(code);
        if (!name.empty()) NameCell(p, 224 * ((code - 129) / 32), 32 * ((code - 129) % 32), name);
    }
    for (int code = 769; code <= 810; ++code)
        NameCell(p, 448 + 224 * ((code - 761) / 32), 32 * ((code - 761) % 32), LocalYakuName(code - 698));
    return p.Png();
}

Bytes ResultBackground() {
    Picture p(800, 600, 0xFF141C30u);
    p.Label(0, 520, 800, 580, "対局結果", 40, 0xFF8090C0u);
    return p.Png();
}

Bytes ResultTile() {
    Picture p(128, 128, 0x00000000u);
    p.Fill(0, 0, 64, 64, 0x20FFFFFFu);
    p.Fill(64, 64, 128, 128, 0x20FFFFFFu);
    return p.Png();
}

// A result animation: a banner that grows in over a few picture frames, at y 4-44 above the
// standings' first row (its text from y 47).
bool ResultAnimation(ArchiveWriter& archive, const char* file, const char* image, bool fadingIn) {
    constexpr int kFrames = 8;
    std::vector<std::pair<std::string, Bytes>> frames;
    for (int i = 0; i < kFrames; ++i) {
        const int step = fadingIn ? i + 1 : kFrames - i;
        Picture p(400, 40, kClear);
        p.Box(0, 0, 50 * step, 40, 0xC0304070u, 0xFFFFFFFFu);
        p.Label(0, 0, 400, 40, "最終結果", 28, 0xFFFFFFFFu);
        frames.emplace_back(std::string(image) + std::to_string(i) + ".png", p.Png());
    }
    return AddAnimation(archive, file, frames, 0.0f, -276.0f);
}

}  // namespace

bool AddMatchScreenAssets(ArchiveWriter& archive) {
    for (auto& [name, png] : TileFaces())
        if (!archive.Add(name, png)) return false;
    const struct {
        const char* utf8Name;
        Bytes bytes;
    } files[] = {
        {"バックパネル.png", RoundPanel()},
        {"キャラクター点数パネル.png", ScorePanel()},
        {"キャラクター名用英文字フォント01.png", LetterFont()},
        {"zrvres53.png", RuleMarkers()},
        {"zvqr0406.png", GuideButton()},
        {"キャラクターメッセージウインドウ.png", MessageWindow()},
        {"zrvres26.png", ResultDigits()},
        {"zrvres25.png", YakuNames()},
        {"zrvres24.png", LocalYakuNames()},
        {"zrvres22.png", ResultBackground()},
        {"zrvres27.png", ResultTile()},
    };
    for (const auto& f : files)
        if (f.bytes.empty() || !archive.Add(platform::Utf8ToCp932(f.utf8Name), f.bytes)) return false;
    return ResultAnimation(archive, "zrv_result01.pg8", "zrv_result_in", true) &&
           ResultAnimation(archive, "zrv_result01b.pg8", "zrv_result_out", false);
}
