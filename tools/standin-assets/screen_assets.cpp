// Stand-in pictures of the title menu, the login screen and the records pages: flat colours with
// labels, each item placed on the rectangle its screen tests.

#include "screen_assets.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/pg8_writer.h"
#include "graphics/resource_table_writer.h"
#include "platform/text_encoding.h"
#include "resources/archive_writer.h"
#include "standin_picture.h"

namespace {

using standin::AddAnimation;
using standin::Bytes;
using standin::Picture;

struct Item {
    const char* stem;  // file stem; "通常", "ポイント" and "OFF" follow
    const char* label;
    int left, top, right, bottom;
    bool hasOff;
};

// A button in one of its three forms.
Bytes Button(int w, int h, const char* label, int form) {
    static const uint32_t kFill[3] = {0xFF24406A, 0xFF4C7CC8, 0xFF303030};
    static const uint32_t kText[3] = {0xFFFFFFFF, 0xFFFFFF80, 0xFF707070};
    Picture p(w, h, kFill[form]);
    p.Box(0, 0, w, h, kFill[form], 0xFFC0C8E0);
    p.Label(1, 1, w - 1, h - 1, label, 18, kText[form]);
    return p.Png();
}

// Each item's three forms as one-frame animations centred on its rectangle.
bool AddItems(ArchiveWriter& archive, const char* prefix, const Item* items, int count, const char* imagePrefix) {
    static const char* const kForms[3] = {"通常", "ポイント", "OFF"};
    for (int i = 0; i < count; ++i) {
        const Item& it = items[i];
        const int w = it.right - it.left, h = it.bottom - it.top;
        const float x = (it.left + it.right) / 2.0f - 400.0f, y = (it.top + it.bottom) / 2.0f - 300.0f;
        for (int form = 0; form < (it.hasOff ? 3 : 2); ++form) {
            const std::string file = std::string(prefix) + it.stem + kForms[form] + ".pg8";
            const std::string image = std::string(imagePrefix) + std::to_string(i) + "_" + std::to_string(form);
            if (!AddAnimation(archive, file, {{image, Button(w, h, it.label, form)}}, x, y)) return false;
        }
    }
    return true;
}

Bytes TitleBackground(int frame, int frames, const char* caption) {
    const uint32_t g = 0x20 + 0x30 * frame / frames;
    Picture p(800, 600, 0xFF000000u | (g / 2) << 16 | (g / 2) << 8 | g);
    p.Label(100, 120, 700, 220, "ZORV", 63, 0xFFE8D8A0);
    p.Label(100, 220, 700, 260, caption, 20, 0xFFB0B8D0);
    return p.Png();
}

// A soft round glint for the title's loop.
Bytes Glint() {
    Picture p(16, 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float dx = x - 7.5f, dy = y - 7.5f;
            const float a = std::max(0.0f, 1.0f - (dx * dx + dy * dy) / 64.0f);
            p.image.pixels[static_cast<size_t>(y) * 16 + x] = static_cast<uint32_t>(a * 255.0f) << 24 | 0xFFF0C0u;
        }
    return p.Png();
}

// The loop: the last picture of the intro, still, with a glint running under the caption, as a
// title's loop moves a little over a picture that stays.
bool AddTitleLoop(ArchiveWriter& archive) {
    Pg8Writer w;
    const int background = w.resources.AddImage("title_loop", TitleBackground(8, 8, "麻雀"));
    const int glint = w.resources.AddImage("title_glint", Glint());
    if (background < 0 || glint < 0) return false;
    for (int f = 0; f < 32; ++f)
        w.frames.push_back(MakePictureFrame({MakeLayer(background), MakeLayer(glint, -240.0f + 15.0f * f, -36.0f)}));
    return archive.Add(platform::Utf8ToCp932("ZORVタイトルアニメ.pg8"), w.Build());
}

bool AddTitle(ArchiveWriter& archive) {
    std::vector<std::pair<std::string, Bytes>> intro;
    for (int f = 0; f < 8; ++f) intro.push_back({"title_intro_" + std::to_string(f), TitleBackground(f, 8, "麻雀")});
    if (!AddAnimation(archive, "ZORVタイトルアニメ起動時.pg8", intro, 0, 0)) return false;
    if (!AddTitleLoop(archive)) return false;
    static const Item kItems[] = {
        {"ログイン", "ログイン", 288, 320, 512, 352, false},
        {"プレイゲーム", "プレイゲーム", 288, 384, 512, 416, true},
        {"コレクション", "コレクション", 288, 416, 512, 448, true},
        {"レコード", "レコード", 288, 448, 512, 480, true},
        {"システムメニュー", "システムメニュー", 288, 480, 512, 512, true},
        {"QUIT", "QUIT", 288, 512, 512, 544, false},
    };
    return AddItems(archive, "ZORVタイトル画面", kItems, 6, "title_item_");
}

bool AddLogin(ArchiveWriter& archive) {
    // The panel, (256,36)-(544,552), opaque over the title's logo and its whole menu (to y 544):
    // the list area of rows y 80..240, the caption line at y 356..372 and the buttons below.
    Picture panel(288, 516, 0xFF182030);
    panel.Box(0, 0, 288, 516, 0xFF182030, 0xFF8090C0);
    panel.Label(0, 4, 288, 38, "ユーザー", 20, 0xFFFFFFFF);
    panel.Box(40, 40, 280, 208, 0xFF0C1018, 0xFF506080);
    panel.Box(40, 316, 280, 340, 0xFF0C1018, 0xFF506080);
    if (!AddAnimation(archive, "ZORVログイン画面バック.pg8", {{"login_panel", panel.Png()}}, 0.0f, -6.0f))
        return false;
    static const Item kButtons[] = {
        {"セレクト", "セレクト", 272, 400, 396, 432, true},
        {"クリエイト", "クリエイト", 404, 400, 528, 432, true},
        {"デリート", "デリート", 272, 448, 396, 480, true},
        {"キャンセル", "キャンセル", 404, 448, 528, 480, false},
    };
    return AddItems(archive, "ZORVログイン画面", kButtons, 4, "login_button_");
}

// A row name of the records pages: the text, its top and the right end of its cell (left of the
// number the screen places there).
struct RecordsRow {
    const char* name;
    int top, left, right;
};

const RecordsRow kRecordsRows0[] = {
    {"ユーザー", 64, 24, 92},  // the name ends at 288; twelve full-width characters at size 16 reach back to 96
    {"合計得点", 96, 24, 300},
    {"全ユーザーの最高合計得点", 112, 24, 300},  // the best of every user, not only this one
    {"対局数", 144, 24, 290},
    {"東風戦", 160, 24, 290},
    {"東南戦", 176, 24, 290},
    {"東北戦", 192, 24, 290},
    {"一荘戦", 208, 24, 290},
    {"1位", 240, 24, 290},
    {"2位", 256, 24, 290},
    {"3位", 272, 24, 290},
    {"4位", 288, 24, 290},
    {"平均順位", 304, 24, 290},
    {"最高得点", 336, 24, 290},
    {"最低得点", 352, 24, 290},
    {"平均得点", 368, 24, 290},
    {"局数", 96, 440, 606},
    {"和了", 128, 440, 606},
    {"ツモ和了", 144, 440, 606},
    {"ロン和了", 160, 440, 606},
    {"他家の和了", 176, 440, 606},
    {"放銃", 192, 440, 606},
    {"流局", 208, 440, 606},
    {"流局時の聴牌", 224, 440, 606},
    {"流局時の不聴", 240, 440, 606},
    {"マイナス和了", 256, 440, 606},
    {"最高和了点", 288, 440, 606},
    {"平均和了点", 304, 440, 606},
    {"リーチ", 336, 440, 606},
    {"リーチ和了", 352, 440, 606},
    {"鳴き", 368, 440, 606},
    {"ポン", 384, 440, 606},
    {"チー", 400, 440, 606},
    {"カン", 416, 440, 606},
};

// Page 1: the yaku counted by result word (words 6-36, 66-68) and yakuman slot (0-23). Words 15
// and 35 belong to no yaku; their rows are the spare ones.
const char* const kWordNames[31] = {
    "門前清自摸和", "平和", "断ヤオ九", "一盃口", "翻牌", "立直", "一発", "嶺上開花", "槍槓", "予備の役",
    "海底摸月", "河底撈魚", "ドラ", "対々和", "全帯ヤオ", "三色同順", "一気通貫", "三色同刻", "混老頭", "三暗刻",
    "三槓子", "小三元", "七対子", "三連刻", "一色三順", "二盃口", "混一色", "純全帯ヤオ", "人和", "予備の役", "清一色",
};
const char* const kYakumanNames[24] = {
    "国士無双", "四暗刻", "大三元", "小四喜", "字一色", "清老頭", "緑一色", "四槓子",
    "九連宝燈", "地和", "人和(役満)", "八連荘", "十三不搭", "大車輪", "小車輪", "四連刻",
    "四連大宝", "加賀百万石", "大四喜", "天和", "純正九連宝燈", "国士無双十三面", "四暗刻単騎", "四連刻と雀頭",
};

std::vector<RecordsRow> RecordsRows1() {
    std::vector<RecordsRow> rows;
    const int left1 = 24, right1 = 268, left2 = 360, right2 = 464, left3 = 556, right3 = 668;
    for (int w = 6; w <= 18; ++w) rows.push_back({kWordNames[w - 6], 64 + 16 * (w - 6), left1, right1});
    rows.push_back({"七筒九萬ドラ", 272, left1, right1});
    rows.push_back({"七筒一索ドラ", 288, left1, right1});
    for (int w = 19; w <= 28; ++w) rows.push_back({kWordNames[w - 6], 320 + 16 * (w - 19), left1, right1});
    rows.push_back({"ダブル立直", 480, left1, right1});
    rows.push_back({kWordNames[29 - 6], 496, left1, right1});
    for (int w = 30; w <= 33; ++w) rows.push_back({kWordNames[w - 6], 64 + 16 * (w - 30), left2, right2});
    for (int w = 34; w <= 36; ++w) rows.push_back({kWordNames[w - 6], 144 + 16 * (w - 34), left2, right2});
    rows.push_back({"同捨て和了", 192, left2, right2});
    for (int k = 0; k < 18; ++k) rows.push_back({kYakumanNames[k], 224 + 16 * k, left2, right2});
    for (int k = 18; k < 24; ++k) rows.push_back({kYakumanNames[k], 64 + 16 * (k - 18), left3, right3});
    rows.push_back({"ローカル役", 176, left3, right3});
    rows.push_back({"和了数", 496, left3, right3});
    return rows;
}

}  // namespace

std::vector<RecordsRowText> RecordsRowTexts(int page) {
    const std::vector<RecordsRow> rows =
        page == 0 ? std::vector<RecordsRow>(std::begin(kRecordsRows0), std::end(kRecordsRows0)) : RecordsRows1();
    std::vector<RecordsRowText> out;
    for (const RecordsRow& r : rows) out.push_back({r.name, r.top, r.left, r.right});
    return out;
}

namespace {

Bytes RecordsPage(int page) {
    // The screen dims the title to half behind the page: the plain ground is a veil that lets it
    // through, and every row, every number the screen places and every button lies on opaque
    // tables, so nothing of the title shows between their letters.
    const uint32_t ground = page == 0 ? 0x101830u : 0x181030u, opaque = 0xFF000000u | ground;
    Picture p(800, 600, 0x90000000u | ground);
    struct Table {
        int left, top, right, bottom;
    };
    // Page 0: the match counts (names from x 24, shares to x 424) and the hand counts (names from
    // x 440, shares to x 744); page 1: the three columns of yaku, their shares at x 352, 544, 752.
    static const Table kTables0[] = {{16, 56, 432, 392}, {432, 88, 760, 440}};
    static const Table kTables1[] = {{16, 56, 356, 520}, {356, 56, 548, 520}, {548, 56, 760, 520}};
    if (page == 0)
        for (const Table& t : kTables0) p.Box(t.left, t.top, t.right, t.bottom, opaque, 0xFF405080);
    else
        for (const Table& t : kTables1) p.Box(t.left, t.top, t.right, t.bottom, opaque, 0xFF405080);
    p.Box(160, 24, 288, 48, page == 0 ? 0xFF4C7CC8 : 0xFF24406A, 0xFFC0C8E0);
    p.Label(160, 24, 288, 48, "成績", 16, 0xFFFFFFFF);
    p.Box(304, 24, 432, 48, page == 1 ? 0xFF4C7CC8 : 0xFF24406A, 0xFFC0C8E0);
    p.Label(304, 24, 432, 48, "役", 16, 0xFFFFFFFF);
    p.Fill(444, 24, 640, 48, opaque);
    p.Label(448, 24, 640, 48, "タブにマウスを重ねて切り替え", 12, 0xFF90A0C0, Picture::Align::kLeft);
    const std::vector<RecordsRow> rows =
        page == 0 ? std::vector<RecordsRow>(std::begin(kRecordsRows0), std::end(kRecordsRows0)) : RecordsRows1();
    for (const RecordsRow& r : rows) p.FitLabel(r.left, r.top, r.right, r.top + 16, r.name, 14, 0xFFB8C8F0, Picture::Align::kRight);
    p.Box(648, 552, 776, 576, 0xFF24406A, 0xFFC0C8E0);
    p.Label(648, 552, 776, 576, "閉じる", 16, 0xFFFFFFFF);
    p.Fill(440, 552, 644, 576, opaque);
    p.Label(440, 552, 640, 576, "右クリックでも閉じる", 12, 0xFF90A0C0, Picture::Align::kRight);
    return p.Png();
}

}  // namespace

bool AddScreenAssets(ArchiveWriter& archive) {
    if (!AddTitle(archive) || !AddLogin(archive)) return false;
    return archive.Add("zorvr0302.png", RecordsPage(0)) && archive.Add("zorvr0303.png", RecordsPage(1));
}
